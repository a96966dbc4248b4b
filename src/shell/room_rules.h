#pragma once
// What differs from room to room in the frame every room shares: the star
// factor, which buttons of the top bar a room shows from the start, its praise
// voice, its analytics name, its music, whether it carries an advertising
// banner, and the rooms the not-enough-stars dialog suggests. Plain tables,
// no engine state.
#include "shell/game_number.h"

#include <string>
#include <string_view>
#include <vector>

namespace RoomRules {

// Stars the player gets for each star a room hands out: 4 in the spa, the
// hair salon and the nail salon, 5 at the make-up table and in the wardrobe,
// 15 in the training room, 1 elsewhere.
int starFactor(GameNumber room);

// The top bar ("ui") of a room when it is set up: the base hides "next",
// "finish", "reset", "camera", "wholehand", "applyToAll" and "gift", then
// shows `shown`; when `cameraTo` is not empty, "camera" is moved to where that
// node stands; with `hideMap`, "map" is hidden too.
struct TopBar {
    std::vector<std::string> shown;
    std::string cameraTo;
    bool hideMap = false;
};
TopBar topBar(GameNumber room);
// The nodes the base hides first, in that order.
const std::vector<std::string>& hiddenTopBarNodes();

// The praise voice a room plays on every fourth completed step, and the voices
// during which it waits. An empty voice: the room has none.
struct PraiseVoice {
    std::string voice;
    std::vector<std::string> notWhilePlaying;
};
PraiseVoice praiseVoice(GameNumber room);

// The analytics event a room sends when it starts ("spa", "map" ...); empty
// for rooms that send none.
std::string analyticsName(GameNumber room);

// Whether the room's music is the current stage's (the stage, the vote and the
// match) rather than its own.
bool playsStageMusic(GameNumber room);
// The room's own music key: "BGM:" and the number in three digits.
std::string musicKey(GameNumber room);

// Rooms with an advertising banner area: 2, 4, 6, 7, 8, 11 and 15.
bool hasAdsBanner(GameNumber room);
// Whether the store the game was installed from shows no advertising
// ("Huawei_InTouch").
bool isAdvertisingOff(std::string_view storeName);

// The rooms where stars can be earned, as the not-enough-stars dialog offers
// them: 2, 4, 6, 3, 5, 10, without the wardrobe (6) when the player is in it.
std::vector<GameNumber> suggestedRooms(GameNumber current);
// The message key that suggests a room: "tips:game" and its number in three digits.
std::string suggestionMessageKey(GameNumber room);

} // namespace RoomRules
