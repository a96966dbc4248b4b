/*
 * Connects the atlas and skeleton readers, which work on text, to the engine's files and pictures.
 * An atlas file becomes text, and Atlas::parse turns that into pages, calling back for the picture
 * object and pixel size of a page path. Skeleton JSON takes a similar way through SkeletonJson,
 * with the atlas supplying the picture regions. A failure comes back as null, with a reason if the
 * caller passed an error string.
 */
#include "skeleton/engine_atlas.h"

#include "engine/file_utils.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "skeleton/file_text.h"
#include "skeleton/skeleton_json.h"
#include "skeleton/texture_registry.h"

#include <vector>

namespace skel {
namespace {

// Holds what it hands out until the atlas has taken its own references, so a purge of the
// texture cache on another thread cannot free a page picture in between.
struct EnginePages {
    std::vector<eng::RefPtr<eng::Ref>> held;

    PageTexture operator()(const std::string& path) {
        eng::RefPtr<eng::Ref> object = TextureRegistry::instance().find(path);
        if (!object) object = eng::TextureCache::instance().acquireImage(path).get();
        if (!object) return {};
        PageTexture page{object.get(), 0, 0};
        // An object that is not an engine texture still becomes the page's picture, but its size
        // stays 0 by 0.
        if (auto* texture = dynamic_cast<eng::Texture*>(object.get())) {
            page.width = texture->pixelsWide();
            page.height = texture->pixelsHigh();
        }
        held.push_back(std::move(object));
        return page;
    }
};

} // namespace

std::unique_ptr<Atlas> parseEngineAtlas(std::string_view text, std::string_view folder,
                                        std::string* error) {
    // The lambda captures this by reference, so the references gather here, in an object that
    // outlives the parse call, and not in a copy of the functor.
    EnginePages pages;
    return Atlas::parse(
        text, folder, [&](const std::string& path) { return pages(path); }, error);
}

std::unique_ptr<Atlas> readEngineAtlas(const std::string& atlasFile, std::string* error) {
    std::string text;
    if (atlasFile.empty() || !eng::FileUtils::instance().readFile(atlasFile, text)) {
        if (error) *error = "cannot read atlas file '" + atlasFile + "'";
        return nullptr;
    }
    return parseEngineAtlas(text, folderOf(atlasFile), error);
}

std::shared_ptr<SkeletonData> readEngineSkeleton(const std::string& jsonFile, const Atlas* atlas,
                                                 float scale, std::string* error) {
    std::string text;
    if (jsonFile.empty() || !eng::FileUtils::instance().readFile(jsonFile, text)) {
        if (error) *error = "cannot read skeleton file '" + jsonFile + "'";
        return nullptr;
    }
    SkeletonJson reader(atlas);
    reader.setScale(scale);
    auto data = reader.read(text);
    if (!data && error) *error = jsonFile + ": " + reader.error();
    return data;
}

} // namespace skel
