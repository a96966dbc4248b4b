/*
 * Fills the task table with its three built-in rows.
 */
#include "data/task_template.h"

#include <memory>

void TaskTemplate::InitData() {
    using Table = ConfigDataTemplate<TaskTemplate>;
    if (!Table::beginFill()) return;
    // The order inside the last column matters: getTaskDress cuts at the first comma and takes the
    // part before it as the long dresses, without checking the kind.
    static constexpr const char* kRows[][3] = {
        {"001", "ladies", "maxiskit|001:003:004:011:013:014,kilt|001:006:009:011:016:019"},
        {"002", "princess",
         "maxiskit|002:005:009:010:015:017:019,kilt|005:007:008:010:015:017:018:020"},
        {"003", "fashion", "maxiskit|006:007:008:012:016:018:020,kilt|002:003:004:012:013:014"},
    };
    for (const auto& r : kRows)
        Table::insertRow(r[0], std::make_unique<TaskTemplate>(TaskTemplate{r[0], r[1], r[2]}));
}
