#pragma once
// The skeleton slots of each of the salon's hair pieces that take its colour.
// Every slot name ends in a texture tag beginning with 't', which the salon
// swaps for a colour letter to find the recoloured texture.
#include "data/config_data_template.h"

#include <string>

struct HairSlot {
    std::string id;    // the hair piece's index, "1" ... "6"
    std::string slots; // slot names separated by ':'
    std::string extra; // empty in every row
    std::string order; // the row's position from 0, "0" ... "5"

    static void InitData();
};
