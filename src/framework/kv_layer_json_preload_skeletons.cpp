// The preloader's link to the skeleton data cache.
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_skeleton_data_cache.h"
#include "skeleton/texture_registry.h"

void KVLayerJsonPreload::prepareSkeletonCache() {
    KVSkeletonDataCache::getInstance();
    skel::TextureRegistry::instance(); // atlas pages are looked up here first
}

KVLayerJsonPreload::SkeletonLoader KVLayerJsonPreload::skeletonCacheLoader() {
    return [](const std::string& jsonFile, const std::string& atlasFile) -> eng::RefPtr<eng::Ref> {
        return KVSkeletonDataCache::getInstance()->addSkeletonData(jsonFile, atlasFile);
    };
}

void KVLayerJsonPreload::installAsSkeletonCacheLoader() {
    // The process-wide preloader lives as long as the process: the cache may keep `this`.
    KVSkeletonDataCache::getInstance()->setAsyncLoader(
        [this](const std::string& jsonFile, const std::string& atlasFile, void* user,
               KVSkeletonDataCache::AsyncDone done) {
            asyncPreloadSpine(
                jsonFile, atlasFile, user,
                [atlasFile, done = std::move(done)](const std::string& json, void* userData) {
                    if (done) done(json, atlasFile, userData);
                });
        });
}
