/*
 * Fills the hair-piece table with its six fixed rows, unless they already match the current
 * language name.
 */
#include "data/hair_slot.h"

#include <memory>

void HairSlot::InitData() {
    using Table = ConfigDataTemplate<HairSlot>;
    if (!Table::beginFill()) return;
    static constexpr const char* kRows[][3] = {
        {"1", "a_1_t1:b_7_t1", "0"},          {"2", "a_2_t2:b_8_t2:b_9_t3", "1"},
        {"3", "a_3_t3:b_10_t4:b_11_t5", "2"}, {"4", "a_4_t4:b_12_t6", "3"},
        {"5", "a_5_t5:b_13_t7", "4"},         {"6", "a_6_t6", "5"},
    };
    // The first column serves as both look-up key and id.
    for (const auto& r : kRows)
        Table::insertRow(r[0], std::make_unique<HairSlot>(HairSlot{r[0], r[1], "", r[2]}));
}
