#pragma once
// Shared set-up of the preloader tests: a folder of files on a file-utilities instance of its
// own (or the sample pack), a texture cache over it, a preloader on both whose skeleton phase is
// recorded, and a log of the start and completion notices and of the callbacks, with the frame
// each came in.
//
// step() waits until the preloader's workers have finished what they had (parsing, pictures,
// skeletons), then runs one frame: so every test counts frames exactly, whatever the machine.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"
#include "framework/kv_layer_json_preload.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace preloadtest {

// One call of the skeleton phase, with the pictures the texture cache held at that moment.
struct SkeletonLoad {
    std::string json;
    std::string atlas;
    std::vector<std::string> cachedTextures;
};

struct Notice {
    std::string what; // "start:<tag>", "complete:<tag>", "callback:<tag>:<file>"
    uint64_t frame;
};

class PreloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        files.setAssetRoot(dir.str());
        auto& events = director().eventDispatcher();
        events.addCustomEventListener(KVLayerJsonPreload::kStartNotification,
                                      [this](eng::EventCustom* e) {
                                          ++starts;
                                          record("start:" + tagOf(e->userData()));
                                      });
        events.addCustomEventListener(KVLayerJsonPreload::kCompleteNotification,
                                      [this](eng::EventCustom* e) {
                                          ++completions;
                                          record("complete:" + tagOf(e->userData()));
                                      });
    }
    void TearDown() override {
        preload_ = nullptr; // joins the workers
        director().reset();
    }

    static eng::Director& director() { return eng::Director::instance(); }

    // Reads from the sample pack instead of the test's folder.
    void useAssetPack() { files.setAssetRoot(KV_ASSET_DIR); }

    // The preloader of this test, made on first use.
    KVLayerJsonPreload* preload() {
        if (!preload_) {
            KVLayerJsonPreload::Services services;
            services.files = &files;
            services.textures = &textures;
            services.loadSkeleton = [this](const std::string& json,
                                           const std::string& atlas) -> eng::RefPtr<eng::Ref> {
                std::vector<std::string> cached = textures.keys();
                for (std::string& key : cached)
                    if (key.rfind(root(), 0) == 0) key.erase(0, root().size());
                std::lock_guard<std::mutex> lock(loadsMutex);
                skeletonLoads.push_back({json, atlas, std::move(cached)});
                return nullptr;
            };
            preload_ = KVLayerJsonPreload::create(std::move(services));
        }
        return preload_.get();
    }

    // Distinct user data that prints as a name.
    void* tag(const char* name) { return &tags.emplace_back(name); }
    static std::string tagOf(void* data) {
        return data ? *static_cast<std::string*>(data) : std::string("-");
    }
    PreloadCallback callbackLogging() {
        return [this](const std::string& file, void* data) {
            record("callback:" + tagOf(data) + ":" + file);
        };
    }
    void record(std::string what) {
        notices.push_back({std::move(what), director().totalFrames()});
    }
    std::vector<std::string> noticeTexts() const {
        std::vector<std::string> out;
        for (const Notice& n : notices)
            out.push_back(n.what);
        return out;
    }
    // Index of the first notice with that text, -1 when none.
    int indexOf(const std::string& what) const {
        for (size_t i = 0; i < notices.size(); ++i)
            if (notices[i].what == what) return int(i);
        return -1;
    }
    const Notice* find(const std::string& what) const {
        int i = indexOf(what);
        return i < 0 ? nullptr : &notices[size_t(i)];
    }

    // One frame once the workers are idle.
    void step() {
        preload()->waitForWorkers();
        director().advanceFixedFrames(1);
    }
    // Steps until every start has its completion and nothing is left to do; answers the
    // frames it took (fails past `limit`).
    int settle(int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (starts == completions && preload()->getTaskCount() == 0 &&
                !director().scheduler().isScheduled(preload(), "onAsyncLoadImageAllCompleted"))
                return i;
        }
        ADD_FAILURE() << "the preloads did not settle in " << limit << " frames";
        return limit;
    }

    // Files of the test's folder.
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
    void writePicture(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        eng::Image image(2, 2, false);
        image.setPixel(0, 0, eng::Color4B(255, 0, 0, 255));
        ASSERT_TRUE(image.saveToFile(dir.file(name))) << name;
    }
    // The folder the texture cache keys start with (its keys are full paths).
    std::string root() const {
        std::string r = files.assetRoot();
        if (!r.empty() && r.back() != '/') r += '/';
        return r;
    }
    // The texture cache's keys, relative to the asset root.
    std::vector<std::string> cachedTextures() const {
        std::vector<std::string> keys = textures.keys();
        for (std::string& key : keys)
            if (key.rfind(root(), 0) == 0) key.erase(0, root().size());
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    testsupport::TempDir dir;
    eng::FileUtils files;
    eng::TextureCache textures{&files, &director().scheduler()};
    std::mutex loadsMutex;
    std::vector<SkeletonLoad> skeletonLoads;
    std::vector<Notice> notices;
    int starts = 0;
    int completions = 0;

  private:
    std::deque<std::string> tags;
    eng::RefPtr<KVLayerJsonPreload> preload_;
};

} // namespace preloadtest
