#pragma once
// What the layout fuzz targets share: a running scene on the fixed clock, the
// sample pack as the asset root (so inputs may name its pictures, fonts,
// skeletons and nested layouts), a file the input is written to, and a count
// of the log lines, since a layout that cannot be built must say why.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/view.h"
#include "framework/kv_layer_json.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace layoutfuzz {

class Stage {
  public:
    Stage() {
        eng::setLogSink([this](eng::LogLevel, std::string_view, std::string_view) { ++lines_; });
        auto& files = eng::FileUtils::instance();
        files.setAssetRoot(packFolder());
        folder_ = files.writablePath() + "/layout_fuzz/";
        std::filesystem::create_directories(folder_);
        files.setSearchPaths({folder_});
        eng::Clock::instance().reset();
        auto& director = eng::Director::instance();
        director.reset();
        director.view().setFrameSize({768, 1024});
        director.view().setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ShowAll);
        scene_ = eng::Scene::create();
        director.runWithScene(scene_);
        director.advanceFixedFrames(1);
    }

    // Writes the input as the layout file; answers its name.
    std::string write(const uint8_t* data, size_t size) {
        eng::FileUtils::instance().writeFile(
            folder_ + kFile, std::string_view(reinterpret_cast<const char*>(data), size));
        return kFile;
    }

    // Loads the file as a room does; a layout that is not built must have said why.
    KVLayerJson* load(const std::string& file) {
        const unsigned before = lines_;
        KVLayerJson* layout = KVLayerJson::create(file);
        if (!layout && lines_ == before) {
            std::fprintf(stderr, "a layout was refused without a log line\n");
            std::abort();
        }
        if (layout) scene_->addChild(layout);
        return layout;
    }

    // Every entry of the registry through every look-up.
    static void lookUpAll(KVLayerJson* layout) {
        for (int i = -1; i <= layout->getSubNodeCount(); ++i) {
            const std::string key = layout->getSubKeyByIndex(i);
            (void)layout->getSubNodeByIndex(i);
            (void)layout->getSubNodeIndexByKey(key);
            (void)layout->getSubKeyByNode(layout->getSubNode(key));
            (void)layout->getSubBase(key);
            (void)layout->getSubSprite(key);
            (void)layout->getSubButton(key);
            (void)layout->getSubImageView(key);
            (void)layout->getSubLayer(key);
            (void)layout->getSubLabel(key);
            (void)layout->getSubSkeleton(key);
            (void)layout->getSubScrollLayer(key);
            (void)layout->getSubParticle(key);
            (void)layout->getSubTMXTiledMap(key);
            if (KVLayerJson* nested = layout->getSubLayerJson(key)) (void)nested->getSubNodeCount();
        }
    }

    static void frames(int n) { eng::Director::instance().advanceFixedFrames(n); }

    // Takes the layout off the stage and lets what it held go.
    static void drop(KVLayerJson* layout) {
        layout->removeFromParent();
        frames(1);
    }

  private:
    static constexpr const char* kFile = "input.json";

    // The build's sample pack beside the fuzz program (build/fuzz/x -> build/assets).
    static std::string packFolder() {
        if (const char* set = std::getenv("KV_FUZZ_ASSETS")) return set;
        std::error_code error;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return {};
        return (exe.parent_path().parent_path() / "assets").string();
    }

    std::atomic<unsigned> lines_{0};
    std::string folder_;
    eng::Scene* scene_ = nullptr;
};

} // namespace layoutfuzz
