// Loading and building the largest layout of the sample pack (KVLayerJson::create:
// reading, parsing, every node, the nested layouts and the timeline) beside the
// bare parse of the same bytes through the JSON reader, in the same run. The
// pictures, fonts and skeleton data are in their caches first, as they are
// after the preloader has run for a room. Goal: ratio <= 3. after_load_ratio
// shows what building costs once the file itself is read and parsed.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/view.h"
#include "framework/kv_layer_json.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 200;
constexpr int kChunk = 10; // the two loops take turns, so machine noise hits both alike

// The build's sample pack beside the benchmark program (build/bench/x -> build/assets).
fs::path packFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path().parent_path() / "assets";
}

// The largest file of the pack (under a folder of it) that is a layout of
// either format, relative to the pack.
std::string largestLayout(const fs::path& pack, const std::string& under) {
    std::string best;
    uintmax_t bestSize = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(pack / under, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const uintmax_t size = entry.file_size();
        if (size <= bestSize) continue;
        const std::string name = fs::relative(entry.path(), pack).generic_string();
        auto json = KVLayerJson::readJsonFromFile(name);
        if (!json) continue;
        const eng::JsonValue root = json->root();
        if (!KVLayerJson::isJson1x(root) && !root["Content"]["Content"]["ObjectData"].isObject())
            continue;
        best = name;
        bestSize = size;
    }
    return best;
}

void layoutBuildBesideParse(benchmark::State& state, const std::string& under) {
    using Clock = std::chrono::steady_clock;
    eng::setLogSink([](eng::LogLevel, std::string_view, std::string_view) {});
    const fs::path pack = packFolder();
    eng::FileUtils::instance().setAssetRoot(pack.string());
    eng::Clock::instance().reset();
    auto& director = eng::Director::instance();
    director.reset();
    director.view().setFrameSize({768, 1363});
    director.view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::ShowAll);
    director.runWithScene(eng::Scene::create());
    director.advanceFixedFrames(1);

    const std::string file = largestLayout(pack, under);
    const std::string bytes = KVLayerJson::readJsonFileData(file);
    if (file.empty() || bytes.empty()) {
        state.SkipWithError("no layout in the sample pack");
        return;
    }
    int nodes = 0;
    { // warm the caches
        eng::AutoreleasePool pool;
        KVLayerJson* layout = KVLayerJson::create(file);
        if (!layout) {
            state.SkipWithError("the largest layout does not load");
            return;
        }
        nodes = layout->getSubNodeCount();
    }

    for (auto _ : state) {
        Clock::duration buildTime{}, parseTime{}, loadTime{};
        size_t parsed = 0;
        for (int done = 0; done < kRounds; done += kChunk) {
            for (int i = 0; i < kChunk; ++i) {
                eng::AutoreleasePool pool; // the layout goes with it, outside the timing
                const auto t0 = Clock::now();
                KVLayerJson* layout = KVLayerJson::create(file);
                buildTime += Clock::now() - t0;
                benchmark::DoNotOptimize(layout);
            }
            const auto t1 = Clock::now();
            for (int i = 0; i < kChunk; ++i) {
                auto json = eng::JsonDocument::parse(bytes);
                parsed += json ? json->root().size() : 0;
            }
            parseTime += Clock::now() - t1;
            // The file's own reading and parsing as the build does it, for the
            // share of the build that comes after them.
            const auto t2 = Clock::now();
            for (int i = 0; i < kChunk; ++i) {
                auto json = KVLayerJson::readJsonFromFile(file);
                parsed += json ? json->root().size() : 0;
            }
            loadTime += Clock::now() - t2;
        }
        benchmark::DoNotOptimize(parsed);
        const double buildUs =
            std::chrono::duration<double, std::micro>(buildTime).count() / kRounds;
        const double parseUs =
            std::chrono::duration<double, std::micro>(parseTime).count() / kRounds;
        const double loadUs =
            std::chrono::duration<double, std::micro>(loadTime).count() / kRounds;
        state.counters["build_us"] = buildUs;
        state.counters["parse_us"] = parseUs;
        state.counters["load_us"] = loadUs;
        state.counters["ratio"] = buildUs / parseUs;
        // What the build costs beyond reading and parsing its own file (the nested
        // layouts' files included), against the same parse.
        state.counters["after_load_ratio"] = (buildUs - loadUs) / parseUs;
        state.counters["nodes"] = nodes;
        state.counters["kbytes"] = static_cast<double>(bytes.size()) / 1024.0;
        state.SetIterationTime(std::chrono::duration<double>(buildTime).count());
    }
    state.SetLabel(file);
    director.reset();
    eng::setLogSink({});
}
// The largest layout of the whole pack (the goal), and of the rooms' own files.
BENCHMARK_CAPTURE(layoutBuildBesideParse, largest, std::string())
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layoutBuildBesideParse, room, std::string("game"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
