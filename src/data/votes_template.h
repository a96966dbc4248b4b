#pragma once
// The girls of the school ranking with their starting votes. Row "020" is the
// heroine; her votes are the default of her kept vote count.
#include "data/config_data_template.h"

#include <cstdint>
#include <string>

struct VotesTemplate {
    std::string id;   // "001" ... "020"
    std::string name; // the girl's asset name ("npc005", "tina")
    int32_t votes = 0;
    std::string rankImage; // the ranking picture of the top three, else empty

    static void InitData();
};
