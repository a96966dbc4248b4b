/*
 * Collects areas as AreaRegistration objects are constructed and runs them on a pack in name
 * order; areas of equal name keep their registration order.
 */
#include "pack/area_registry.h"

#include <algorithm>

namespace assetgen {
namespace {
// Built on first use, so registrations made by static objects in other files find it ready.
std::vector<Area>& areas() {
    static std::vector<Area> list;
    return list;
}
} // namespace

AreaRegistration::AreaRegistration(const char* name, AreaFunction describe) {
    areas().push_back({name, describe});
}

std::vector<Area> registeredAreas() {
    std::vector<Area> sorted = areas();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Area& a, const Area& b) { return a.name < b.name; });
    return sorted;
}

void describeAreas(Pack& pack, const std::string& only) {
    for (const Area& a : registeredAreas()) {
        if (!only.empty() && a.name != only) continue;
        pack.beginArea(a.name);
        a.describe(pack);
    }
    pack.beginArea("");
}

} // namespace assetgen
