#pragma once
// Skeleton JSON from a skeleton description, with the names it holds (bones,
// slots, skins, animations, events) and the faults found on the way (a slot on
// an unknown bone, a bone listed before its parent, an attachment whose region
// has no picture ...).
#include "core/asset_names.h"
#include "core/layout_writer.h"
#include "core/skeleton.h"

#include <string>

namespace assetgen {

WrittenText writeSkeletonJson(const Skeleton& skeleton);

// The atlas region names the attachments use, each once, in first-use order.
std::vector<std::string> regionsUsed(const Skeleton& skeleton);

} // namespace assetgen
