#pragma once
// Atlases and skeleton files as the game reads them: files are found through the engine's file
// utilities (search paths), and a page picture is the object registered under the page's path
// in the named-picture registry (texture_registry.h), else the texture cache's picture of that
// file. Safe on worker threads: both look-ups lock, and each page keeps its own reference.
#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"

#include <memory>
#include <string>
#include <string_view>

namespace skel {

// Null, with the reason in `error`, when the file cannot be read or is no atlas.
std::unique_ptr<Atlas> readEngineAtlas(const std::string& atlasFile, std::string* error = nullptr);
// Atlas text with page names relative to `folder` ("" for none).
std::unique_ptr<Atlas> parseEngineAtlas(std::string_view text, std::string_view folder,
                                        std::string* error = nullptr);

// Skeleton data from a JSON file, with pictures from the atlas (which may be null); positions
// and sizes times `scale`. Null, with the reader's reason in `error`, when there is no data.
std::shared_ptr<SkeletonData> readEngineSkeleton(const std::string& jsonFile, const Atlas* atlas,
                                                 float scale = 1, std::string* error = nullptr);

} // namespace skel
