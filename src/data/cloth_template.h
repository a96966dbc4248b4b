#pragma once
// The garments the clothing studio tailors from cloth pieces.
#include "data/config_data_template.h"

#include <string>

struct ClothTemplate {
    std::string id;     // "001" ... "008"
    std::string cloth;  // garment kind, ':', item number ("kilt:013")
    std::string pieces; // Fastener, Material and Drawing pieces needed ("2:3:1")
    // Never set: whether a garment has been made is kept with the player's progress.
    bool isMade = false;

    static void InitData();
};
