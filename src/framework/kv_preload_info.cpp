/*
 * Gathers what a request needs without duplicates: the sets and the map drop repeats, and empty
 * paths are refused before they get in. The request and its collection can each own the other
 * through a unique_ptr, so their destructors are defined here, where both types are complete.
 */
#include "framework/kv_preload_info.h"

#include "engine/file_utils.h"

PreloadInfo::PreloadInfo() = default;
PreloadInfo::~PreloadInfo() = default;

// The pointer is not owned: file utilities passed in must outlive this collection and whatever it
// is moved into.
PreloadJsonResourceInfo::PreloadJsonResourceInfo(const eng::FileUtils* files)
    : files_(files ? files : &eng::FileUtils::instance()) {}

PreloadJsonResourceInfo::~PreloadJsonResourceInfo() = default;
PreloadJsonResourceInfo::PreloadJsonResourceInfo(PreloadJsonResourceInfo&&) noexcept = default;
PreloadJsonResourceInfo&
PreloadJsonResourceInfo::operator=(PreloadJsonResourceInfo&&) noexcept = default;

bool PreloadJsonResourceInfo::addImage(std::string_view path) {
    if (path.empty()) return false;
    // Looking in the set first saves the file check for a picture already found; a missing one is
    // checked again each time.
    if (images.find(path) != images.end()) return true;
    // Only files that are there: a missing picture is never asked of the texture cache.
    if (!files_->isFileExist(path)) return false;
    images.emplace(path);
    return true;
}

void PreloadJsonResourceInfo::addSkeleton(std::string_view jsonFile, std::string_view atlasFile) {
    if (jsonFile.empty()) return;
    skeletons.emplace(std::string(jsonFile), std::string(atlasFile)); // keeps the first atlas
}

bool PreloadJsonResourceInfo::hasSkeleton(std::string_view jsonFile) const {
    return skeletons.find(jsonFile) != skeletons.end();
}

void PreloadJsonResourceInfo::addNestedLayout(std::string_view layoutFile) {
    if (!layoutFile.empty()) nestedLayouts.emplace(layoutFile);
}
