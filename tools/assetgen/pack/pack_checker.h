#pragma once
// The lint: checks a pack folder (ours or one made by artists) against the
// manifest. Every file of the manifest must be there and readable as its kind,
// with every name the manifest lists (a node also of the listed kind), and
// every file an asset names must be in the folder.
#include "pack/manifest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct CheckReport {
    std::vector<std::string> problems; // one line each, "<path>: <what>"
    size_t filesChecked = 0;
    bool ok() const { return problems.empty(); }
};

CheckReport checkPack(const Manifest& manifest, const std::filesystem::path& folder);

} // namespace assetgen
