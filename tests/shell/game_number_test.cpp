/*
 * Checks the mapping between game numbers and scene names in both directions, for the fifteen
 * known names and for input outside them.
 */
#include "shell/game_number.h"

#include <gtest/gtest.h>

namespace {

TEST(GameNames, EveryNumberHasItsNameAndOthersTheNumberedForm) {
    const char* names[] = {"P001Welcome", "P002Spa",      "P003Hair",    "P004Makeup",
                           "P005Nail",    "P006DressUp",  "P007Stage",   "P008Clothing",
                           "P009Studio",  "P010Training", "P011Doorway", "P012Voting",
                           "P013Match",   "P014Story",    "P015Map"};
    for (int n = 1; n <= 15; ++n) {
        // Numbers start at 1 and the array at 0, so 13 is compared with names[12], "P013Match".
        EXPECT_EQ(Common::getGameName(GameNumber{n}), names[n - 1]);
        EXPECT_EQ(Common::getGameNumber(names[n - 1]), n);
    }
    EXPECT_EQ(Common::s_gameNamesMap.size(), 15u);
    EXPECT_EQ(Common::getGameName(GameNumber{16}), "P016");
    EXPECT_EQ(Common::getGameName(GameNumber{0}), "P000");
    // Three digits are the least width, not the most: 16 is padded to "P016", while 1234 keeps all
    // four.
    EXPECT_EQ(Common::getGameName(GameNumber{1234}), "P1234");
}

TEST(GameNames, UnknownNamesGiveTheDigitsAfterTheFirstCharacter) {
    struct Case {
        const char* name;
        int number;
    };
    // The first character is skipped whatever it is and reading stops after the digits, so
    // "X009room" gives 9; with no digit in second place the result is 0.
    const Case cases[] = {
        {"P013Match", 13}, {"P007", 7}, {"P016", 16}, {"X009room", 9},
        {"abc", 0},        {"", 0},     {"P", 0},     {"p013match", 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Common::getGameNumber(c.name), c.number) << '"' << c.name << '"';
}

} // namespace
