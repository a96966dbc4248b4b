// Any bytes as a Bezier path file: read through the path reader (which keeps
// what it read, so the cache is cleared for each input), then every curve as
// its action sequence, closed and open, run on a node of a running scene.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/kv_utils_paths.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Stage {
    eng::Scene* scene = nullptr;
    std::string file;
    Stage() {
        eng::setLogSink([](eng::LogLevel, std::string_view, std::string_view) {});
        eng::Clock::instance().reset();
        eng::Director& director = eng::Director::instance();
        director.reset();
        scene = eng::Scene::create();
        scene->retain();
        director.runWithScene(scene);
        director.advanceFixedFrames(1);
        file = eng::FileUtils::instance().writablePath() + "bezier_fuzz.plist";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage stage;
    eng::FileUtils::instance().writeFile(
        stage.file, std::string_view(reinterpret_cast<const char*>(data), size));
    KVUtils::clearBezierPlistCache();
    const KVUtils::BezierPath& path = KVUtils::preReadBezierPlist(stage.file);
    for (bool closed : {false, true}) {
        eng::RefVector<eng::Sequence> curves = KVUtils::bezierActions(path, 0.05f, closed);
        for (const auto& curve : curves) {
            eng::Node* node = eng::Node::create();
            stage.scene->addChild(node);
            node->runAction(curve.get());
        }
        eng::Director::instance().advanceFixedFrames(4);
        stage.scene->removeAllChildren();
    }
    eng::Director::instance().advanceFixedFrames(1);
    return 0;
}
