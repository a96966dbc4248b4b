#pragma once
// The catalogue of the game's scenes: numbers 1 to 15 and their names, the
// vocabulary the loading screen, the scene base and the analytics share.
// Engine thread only.
#include <map>
#include <string>
#include <string_view>

// A scene's number. Values outside 1..15 may occur (an unknown room name).
enum GameNumber : int {
    kGameWelcome = 1,   // P001
    kGameSpa = 2,       // P002
    kGameHair = 3,      // P003
    kGameMakeup = 4,    // P004
    kGameNail = 5,      // P005
    kGameDressUp = 6,   // P006
    kGameStage = 7,     // P007
    kGameClothing = 8,  // P008
    kGameStudio = 9,    // P009
    kGameTraining = 10, // P010
    kGameDoorway = 11,  // P011
    kGameVoting = 12,   // P012
    kGameMatch = 13,    // P013
    kGameStory = 14,    // P014
    kGameMap = 15,      // P015
};

namespace Common {

// Number to name, filled on the first getGameName and never changed afterwards.
extern std::map<GameNumber, std::string> s_gameNamesMap;

// "P001Welcome" ... "P015Map"; any other number gives "P" and the number in
// three digits (16 gives "P016").
std::string getGameName(GameNumber number);
// The number whose name is exactly `name`; otherwise the decimal number written
// after the first character ("P016" gives 16), 0 when there is none.
GameNumber getGameNumber(std::string_view name);

} // namespace Common
