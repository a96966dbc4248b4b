/*
 * Fills the garment table with eight fixed rows, unless beginFill() declines.
 */
#include "data/cloth_template.h"

#include <memory>

void ClothTemplate::InitData() {
    using Table = ConfigDataTemplate<ClothTemplate>;
    if (!Table::beginFill()) return;
    static constexpr const char* kRows[][3] = {
        {"001", "kilt:013", "2:3:1"},     {"002", "kilt:004", "4:3:2"},
        {"003", "kilt:010", "2:4:1"},     {"004", "kilt:018", "3:1:5"},
        {"005", "maxiskit:011", "3:3:3"}, {"006", "maxiskit:005", "5:5:4"},
        {"007", "maxiskit:018", "2:6:4"}, {"008", "maxiskit:013", "3:4:3"},
    };
    // The id serves as both the table key and the row's first field; the braces follow the
    // struct's field order, and isMade keeps its default of false.
    for (const auto& r : kRows)
        Table::insertRow(r[0], std::make_unique<ClothTemplate>(ClothTemplate{r[0], r[1], r[2]}));
}
