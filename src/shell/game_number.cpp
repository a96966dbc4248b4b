/*
 * Translates between scene numbers and names through one table that is filled on first use. Both
 * directions fall back to the number written in the name, so unlisted scenes still convert.
 */
#include "shell/game_number.h"

#include "platform/kv_utils_strings.h"

namespace Common {

std::map<GameNumber, std::string> s_gameNamesMap;

namespace {
bool s_gameNamesFilled = false;
}

std::string getGameName(GameNumber number) {
    if (!s_gameNamesFilled) {
        s_gameNamesFilled = true;
        s_gameNamesMap = {
            {kGameWelcome, "P001Welcome"}, {kGameSpa, "P002Spa"},
            {kGameHair, "P003Hair"},       {kGameMakeup, "P004Makeup"},
            {kGameNail, "P005Nail"},       {kGameDressUp, "P006DressUp"},
            {kGameStage, "P007Stage"},     {kGameClothing, "P008Clothing"},
            {kGameStudio, "P009Studio"},   {kGameTraining, "P010Training"},
            {kGameDoorway, "P011Doorway"}, {kGameVoting, "P012Voting"},
            {kGameMatch, "P013Match"},     {kGameStory, "P014Story"},
            {kGameMap, "P015Map"},
        };
    }
    // Looks up with find because operator[] would add an empty entry for an unlisted number.
    auto it = s_gameNamesMap.find(number);
    if (it != s_gameNamesMap.end()) return it->second;
    return KVUtils::stringAddInt("P", number, 3);
}

GameNumber getGameNumber(std::string_view name) {
    // Called only to make sure the table is filled; the result is dropped.
    getGameName(kGameWelcome);
    for (const auto& [number, text] : s_gameNamesMap)
        if (text == name) return number;
    if (name.empty()) return GameNumber{0};
    // The digits after the first character, as far as they go.
    long long value = 0;
    bool negative = false;
    // Starts after the first character, whatever it is, and stops at the first non-digit: "P016"
    // gives 16, "P012x" gives 12, "P-5" gives -5 and "P" alone gives 0.
    size_t i = 1;
    if (i < name.size() && (name[i] == '-' || name[i] == '+')) negative = name[i++] == '-';
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && value < 1'000'000'000; ++i)
        value = value * 10 + (name[i] - '0');
    return GameNumber{static_cast<int>(negative ? -value : value)};
}

} // namespace Common
