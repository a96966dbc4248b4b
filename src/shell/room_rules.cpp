/*
 * Answers per-room questions from fixed switches, with a default for rooms that need nothing
 * special. The functions keep no state between calls, so they can be asked in any order; a new
 * room gets the defaults until it is added to each switch that concerns it.
 */
#include "shell/room_rules.h"

#include "platform/kv_utils_strings.h"

namespace RoomRules {

int starFactor(GameNumber room) {
    switch (room) {
    case kGameSpa:
    case kGameHair:
    case kGameNail:
        return 4;
    case kGameMakeup:
    case kGameDressUp:
        return 5;
    case kGameTraining:
        return 15;
    default:
        return 1;
    }
}

TopBar topBar(GameNumber room) {
    switch (room) {
    case kGameSpa:
    case kGameHair:
        // "camera" is not among the shown names here, so it is given the place of "reset" but
        // stays hidden at set-up.
        return {{"gift"}, "reset", false};
    case kGameMakeup:
    case kGameDressUp:
        return {{"gift", "reset", "camera"}, "", false};
    case kGameNail:
        return {{"gift", "camera"}, "reset", false};
    case kGameStage:
    case kGameVoting:
        return {{}, "", true};
    case kGameStudio:
        return {{}, "gift", false};
    case kGameTraining:
        return {{"gift"}, "", false};
    default:
        // Empty lists and hideMap false: no button is shown again and "map" is left alone.
        return {};
    }
}

const std::vector<std::string>& hiddenTopBarNodes() {
    // Every name topBar() lists as shown must also be here, or that button would not start hidden
    // in the other rooms. "map" is absent because hideMap governs it.
    static const std::vector<std::string> nodes = {"next",      "finish",     "reset", "camera",
                                                   "wholehand", "applyToAll", "gift"};
    return nodes;
}

PraiseVoice praiseVoice(GameNumber room) {
    switch (room) {
    case kGameSpa:
        // The voice stands in its own waiting list as well, so the praise does not start over
        // itself.
        return {"Spa:002", {"Spa:002", "Spa:003"}};
    case kGameMakeup:
        return {"Makeup:002", {"Makeup:002", "Makeup:001"}};
    case kGameNail:
        return {"Nail:001", {"Nail:001"}};
    case kGameDressUp:
        return {"DressUp:002", {"DressUp:002", "DressUp:001"}};
    default:
        return {};
    }
}

std::string analyticsName(GameNumber room) {
    switch (room) {
    case kGameSpa:
        return "spa";
    case kGameHair:
        return "hair";
    case kGameMakeup:
        return "makeUp";
    case kGameNail:
        return "nail";
    case kGameDressUp:
        return "dressUp";
    case kGameStage:
        return "stage";
    case kGameStudio:
        return "shooting";
    case kGameTraining:
        return "training";
    case kGameDoorway:
        return "galadoor";
    case kGameMatch:
        return "match";
    case kGameStory:
        return "story";
    case kGameMap:
        return "map";
    default:
        return {};
    }
}

bool playsStageMusic(GameNumber room) {
    return room == kGameStage || room == kGameVoting || room == kGameMatch;
}

std::string musicKey(GameNumber room) {
    // Padded to three digits: room 2 gives "BGM:002".
    return KVUtils::stringAddInt("BGM:", room, 3);
}

bool hasAdsBanner(GameNumber room) {
    switch (room) {
    case kGameSpa:
    case kGameMakeup:
    case kGameDressUp:
    case kGameStage:
    case kGameClothing:
    case kGameDoorway:
    case kGameMap:
        return true;
    default:
        return false;
    }
}

bool isAdvertisingOff(std::string_view storeName) {
    // An exact, case-sensitive match; any other store name, the empty one included, leaves
    // advertising on.
    return storeName == "Huawei_InTouch";
}

std::vector<GameNumber> suggestedRooms(GameNumber current) {
    std::vector<GameNumber> rooms = {kGameSpa, kGameMakeup};
    // Added before the insert below so that the wardrobe keeps third place. From the wardrobe the
    // list is 2, 4, 3, 5, 10; other rooms are not filtered out, so the spa still suggests itself.
    if (current != kGameDressUp) rooms.push_back(kGameDressUp);
    rooms.insert(rooms.end(), {kGameHair, kGameNail, kGameTraining});
    return rooms;
}

std::string suggestionMessageKey(GameNumber room) {
    return KVUtils::stringAddInt("tips:game", room, 3);
}

} // namespace RoomRules
