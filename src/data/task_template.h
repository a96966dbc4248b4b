#pragma once
// The heroine's dress tasks: which garments fit each.
#include "data/config_data_template.h"

#include <string>

struct TaskTemplate {
    std::string id;   // "001" ... "003"
    std::string name; // "ladies", "princess", "fashion"
    // Garment kinds separated by ','; each is the kind, '|', and the fitting item
    // numbers separated by ':' ("maxiskit|001:003,kilt|001:006").
    std::string dresses;

    static void InitData();
};
