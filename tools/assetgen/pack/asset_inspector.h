#pragma once
// Reads an asset file the way the game will, far enough to list the names in
// it that code looks up (the nodes a layout's loader registers, with their
// kinds; its animations; a skeleton's bones, slots, skins, animations and
// events; atlas regions; sprite frames; message keys; font glyphs) and the
// files it names. Broken input gives `readable` false and a reason.
#include "core/asset_names.h"
#include "pack/manifest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Inspection {
    bool readable = false;
    std::string problem; // why it is not readable
    std::vector<AssetName> names;
    // Files it names, relative to the pack's root.
    std::vector<std::string> references;
    // Names of files that would reach outside the pack ("../x", "/etc/x").
    std::vector<std::string> unsafeReferences;
};

Inspection inspectAsset(AssetKind kind, const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace assetgen
