#pragma once
// The play records several rooms share: how a girl is dressed and how the stage
// is decorated. Item ids are three-digit texts ("001"); empty means nothing of
// that kind.
#include <string>

// The dressing of the heroine (and, in the voting and the match, of the rival
// girls). The field order is the record's: thirteen item ids, then three ints.
struct MModelInfo {
    std::string reservedId1; // not used by the game; kept empty
    std::string skinId;      // a rival girl's skin tone, "002" ... "006"; empty for the heroine
    std::string eyeId;       // the eye style chosen in the make-up room
    std::string hairId;
    std::string maxiskitId;  // long dress
    std::string kiltId;      // skirt outfit
    std::string reservedId2; // not used; kept empty
    std::string shoeId;
    std::string tiaraId;
    std::string necklaceId;
    std::string earringsId;
    std::string reservedId3; // not used; kept empty
    std::string propId;
    int modelGameId = 0; // set by MUtils::setModelGameId
    int friendId = 0;    // the partner chosen in the party doorway, 1 to 4
    int reservedInt = 0; // not used

    bool operator==(const MModelInfo&) const = default;
};

// The decorated stage: item ids of its floor, gate, light and wall pictures and
// the key of its background music.
struct MStageInfo {
    std::string floorId;
    std::string gateId;
    std::string lightId;
    std::string wallId;
    std::string musicKey;

    bool operator==(const MStageInfo&) const = default;
};
