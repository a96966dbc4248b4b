#pragma once
// One girl of the school ranking.
#include <string>

struct NPCVotesInfo {
    std::string id; // "001" ... "020"; "020" is the heroine
    int votes = 0;
};
