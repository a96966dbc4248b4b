#pragma once
// Writes a layout description in the editor's current JSON format, with its
// timelines and named ranges, and reports the node and range names it wrote
// (those the loader will register) and the files it names.
#include "core/asset_names.h"
#include "core/layout.h"

#include <string>

namespace assetgen {

struct WrittenText {
    std::string text;
    AssetFacts facts;
};

WrittenText writeLayout(const Layout& layout);

// The skeleton atlas the loader pairs with a JSON path: the first ".json"
// replaced by ".atlas".
std::string atlasPathFor(const std::string& jsonPath);

} // namespace assetgen
