// The preloader's link to the skeleton data cache.
#include "engine/log.h"
#include "framework/kv_layer_json_preload.h"

void KVLayerJsonPreload::prepareSkeletonCache() {}

KVLayerJsonPreload::SkeletonLoader KVLayerJsonPreload::skeletonCacheLoader() {
    return [](const std::string& jsonFile, const std::string&) {
        ENG_WARN("KVUtils", "preload: no skeleton data cache for %s", jsonFile.c_str());
    };
}

void KVLayerJsonPreload::installAsSkeletonCacheLoader() {}
