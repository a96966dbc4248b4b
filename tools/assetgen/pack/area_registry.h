#pragma once
// Pack areas register themselves: one file under packs/ per area, each with
//
//   ASSETGEN_AREA(spa) {
//       pack.placeholder("game/03_spa/bubble001.png", 64, 64);
//       ...
//   }
//
// Areas run in the order of their names, whatever order the program's static
// constructors ran in, so the pack does not depend on link order.
#include "pack/pack.h"

#include <string>
#include <vector>

namespace assetgen {

using AreaFunction = void (*)(Pack& pack);

struct Area {
    std::string name;
    AreaFunction describe = nullptr;
};

class AreaRegistration {
  public:
    AreaRegistration(const char* name, AreaFunction describe);
};

// Every registered area, sorted by name.
std::vector<Area> registeredAreas();
// Runs every area on the pack (`only`: just the area of that name).
void describeAreas(Pack& pack, const std::string& only = {});

} // namespace assetgen

#define ASSETGEN_AREA(id)                                                                          \
    static void assetgenArea_##id(::assetgen::Pack& pack);                                         \
    static const ::assetgen::AreaRegistration assetgenAreaRegistration_##id(#id,                   \
                                                                            &assetgenArea_##id);   \
    static void assetgenArea_##id(::assetgen::Pack& pack)
