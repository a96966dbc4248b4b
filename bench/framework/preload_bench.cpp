// Preloading a room's whole layout tree, the sample pack's showcase (two layouts, about twenty
// pictures, a skeleton with its atlas page, a nested layout), through the process-wide
// preloader with frames ticked as fast as they come, beside the bare work on one thread in the
// same run: reading and parsing the same layout files, reading and decoding the same pictures,
// reading the atlas and building the skeleton data. Both start from empty caches.
// Counters: ratio = ours / bare, of the medians over the passes (goal: at most 1.3), and each
// side's median in milliseconds.
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/json.h"
#include "engine/texture_cache.h"
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_preload_info.h"
#include "framework/kv_preload_scan.h"
#include "framework/kv_skeleton_data_cache.h"
#include "platform/kv_utils_strings.h"
#include "skeleton/atlas.h"
#include "skeleton/engine_atlas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kLayout = "showcase/showcase.json";

using Clock = std::chrono::steady_clock;
double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// What the tree needs, found once beforehand (not timed).
struct Tree {
    std::vector<std::string> layouts;
    std::set<std::string> pictures;
    std::vector<std::pair<std::string, std::string>> skeletons;
};

Tree collectTree() {
    Tree tree;
    std::vector<std::string> pending = {kLayout};
    while (!pending.empty()) {
        std::string layout = pending.back();
        pending.pop_back();
        tree.layouts.push_back(layout);
        PreloadJsonResourceInfo info;
        KVPreloadScan::scanLayoutFile(layout, info);
        tree.pictures.insert(info.images.begin(), info.images.end());
        for (const auto& [json, atlas] : info.skeletons)
            tree.skeletons.emplace_back(json, atlas);
        pending.insert(pending.end(), info.nestedLayouts.begin(), info.nestedLayouts.end());
    }
    return tree;
}

// The same files read, parsed and decoded one after the other on this thread. The pictures
// are kept until the pass is over, as a cache keeps them (not freed one by one, which would let
// every decode reuse the last one's memory).
size_t bareLoad(const Tree& tree, std::vector<eng::Image>& pictures) {
    eng::FileUtils& files = eng::FileUtils::instance();
    size_t work = 0;
    for (const std::string& layout : tree.layouts) {
        auto doc = eng::JsonDocument::parse(files.getStringFromFile(layout));
        work += doc ? doc->root().size() : 0;
    }
    for (const std::string& picture : tree.pictures) {
        pictures.push_back(eng::Image::decode(files.getDataFromFile(picture)));
        work += size_t(pictures.back().width());
    }
    for (const auto& [json, atlasFile] : tree.skeletons) {
        // The page is among the pictures above: the atlas only names it here.
        auto atlas =
            skel::Atlas::parse(files.getStringFromFile(atlasFile), KVUtils::getFilePath(atlasFile),
                               [](const std::string&) { return skel::PageTexture{}; });
        auto data = skel::readEngineSkeleton(json, atlas.get());
        work += data ? 1 : 0;
    }
    return work;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void emptyCaches() {
    KVSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::TextureCache::instance().removeAllTextures();
}

// Ours: one preload of the tree, frames ticked until every start has completed.
void preloadTree(int& starts, int& completions) {
    KVLayerJsonPreload* preload = KVLayerJsonPreload::getInstance();
    const int before = completions;
    preload->asyncPreload(kLayout, nullptr, {});
    eng::Director& director = eng::Director::instance();
    while (completions - before < 2 || completions < starts || preload->getTaskCount() > 0) {
        director.tick(1 / 60.0f);
        std::this_thread::yield();
    }
}

void BM_PreloadLayoutTreeBesideBareLoad(benchmark::State& state) {
    eng::FileUtils::instance().setAssetRoot(KV_ASSET_DIR);
    const Tree tree = collectTree();
    if (tree.pictures.empty() || tree.skeletons.empty() || tree.layouts.size() < 2) {
        state.SkipWithError("the sample pack's showcase is missing");
        return;
    }
    int starts = 0, completions = 0;
    auto& events = eng::Director::instance().eventDispatcher();
    events.addCustomEventListener(KVLayerJsonPreload::kStartNotification,
                                  [&](eng::EventCustom*) { ++starts; });
    events.addCustomEventListener(KVLayerJsonPreload::kCompleteNotification,
                                  [&](eng::EventCustom*) { ++completions; });

    std::vector<double> ours, bare;
    for (auto _ : state) {
        // Each side in turn from empty caches, so machine noise hits both alike.
        emptyCaches();
        auto t0 = Clock::now();
        preloadTree(starts, completions);
        auto t1 = Clock::now();
        emptyCaches();
        std::vector<eng::Image> pictures;
        pictures.reserve(tree.pictures.size());
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(bareLoad(tree, pictures));
        auto t3 = Clock::now();
        ours.push_back(millis(t1 - t0));
        bare.push_back(millis(t3 - t2));
    }
    emptyCaches();
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    // Medians: a stray slow pass on a shared machine says nothing about either side.
    state.counters["ours_ms"] = median(ours);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(ours) / median(bare);
    state.counters["pictures"] = static_cast<double>(tree.pictures.size());
}
BENCHMARK(BM_PreloadLayoutTreeBesideBareLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.5);

} // namespace
