// Any bytes as a particle file: read as a room reads one (the plist reader,
// the dictionary, an embedded compressed picture), the system added to a
// running scene and played and drawn for half a second on the fixed clock.
// A file that gives no system must have said why.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/frame_renderer.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/view.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

unsigned g_lines = 0;

eng::Scene* stage() {
    static eng::Scene* scene = [] {
        eng::setLogSink([](eng::LogLevel, std::string_view, std::string_view) { ++g_lines; });
        eng::Clock::instance().reset();
        eng::Director& director = eng::Director::instance();
        director.reset();
        director.view().setFrameSize({96, 128});
        director.view().setDesignResolutionSize(384, 512, eng::ResolutionPolicy::ShowAll);
        eng::FrameRenderer::instance().attach();
        eng::Scene* s = eng::Scene::create();
        s->retain();
        director.runWithScene(s);
        director.advanceFixedFrames(1);
        return s;
    }();
    return scene;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Scene* scene = stage();
    static const std::string file =
        eng::FileUtils::instance().writablePath() + "particle_fuzz.plist";
    eng::FileUtils::instance().writeFile(
        file, std::string_view(reinterpret_cast<const char*>(data), size));
    const unsigned before = g_lines;
    eng::ParticleSystem* particles = eng::ParticleSystem::create(file);
    if (!particles) {
        if (g_lines == before) {
            std::fprintf(stderr, "a particle file was refused without a log line\n");
            std::abort();
        }
        eng::Director::instance().advanceFixedFrames(1);
        return 0;
    }
    particles->setPosition(192, 256);
    scene->addChild(particles);
    eng::Director::instance().advanceFixedFrames(30);
    particles->stopSystem();
    eng::Director::instance().advanceFixedFrames(2);
    particles->removeFromParent();
    eng::Director::instance().advanceFixedFrames(1);
    // Embedded pictures are cached under their names: one input's stay out of the next.
    eng::TextureCache::instance().removeUnusedTextures();
    return 0;
}
