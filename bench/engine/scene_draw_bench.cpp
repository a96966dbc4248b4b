// The densest test scene drawn the way the game draws: ten full-screen layers of
// sprites (each a grid of 4 x 6 bilinear sprites scaled from 256 x 256 pictures),
// design 768 x 1363 on a 1080 x 1920 phone, as a scene of layer and sprite nodes
// that the director ticks and the frame renderer draws (scheduler, visit, draw
// list, clear, flush, autorelease drain: the whole frame).
//
// Beside it, in turns within the same run so machine noise hits both alike, the
// same composites called directly on pixman: the clear and one bilinear OVER per
// sprite, which is the floor of what the frame must draw. "time_ratio" is the
// frame's time over the floor's (goal: at most 1.2).
#include "engine/director.h"
#include "engine/frame_renderer.h"
#include "engine/layer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/view.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using eng::Color4B;

constexpr int kFrameW = 1080, kFrameH = 1920;
constexpr int kLayers = 10, kCols = 4, kRows = 6, kSize = 256;

// An opaque middle, a soft edge, transparent corners (premultiplied).
eng::RefPtr<eng::Texture> spriteTexture(uint8_t hue) {
    eng::Image image(kSize, kSize, true);
    const double r = kSize / 2.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const double a = d < 0.8 ? 1.0 : (d < 1.0 ? (1.0 - d) / 0.2 : 0.0);
            const auto A = uint8_t(a * 255 + 0.5);
            image.setPixel(x, y,
                           {eng::mulUn8(uint8_t(hue + x), A), eng::mulUn8(uint8_t(y), A),
                            eng::mulUn8(uint8_t(255 - hue), A), A});
        }
    return eng::Texture::create(std::move(image));
}

pixman_image_t* wrap(const eng::Image& image) {
    return pixman_image_create_bits(
        PIXMAN_a8r8g8b8, image.width(), image.height(),
        const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(image.data())),
        int(image.stride()));
}

pixman_transform_t inverseOf(const eng::AffineTransform& toStorage) {
    const eng::AffineTransform inv = toStorage.inverted();
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(inv.a);
    t.matrix[0][1] = pixman_double_to_fixed(inv.c);
    t.matrix[0][2] = pixman_double_to_fixed(inv.tx);
    t.matrix[1][0] = pixman_double_to_fixed(inv.b);
    t.matrix[1][1] = pixman_double_to_fixed(inv.d);
    t.matrix[1][2] = pixman_double_to_fixed(inv.ty);
    return t;
}

void BM_SceneFrameTenLayers(benchmark::State& state) {
    eng::Director& director = eng::Director::instance();
    director.reset();
    director.view().setFrameSize({float(kFrameW), float(kFrameH)});
    director.view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
    eng::FrameRenderer& frames = eng::FrameRenderer::instance();
    frames.attach();

    std::vector<eng::RefPtr<eng::Texture>> textures;
    for (int i = 0; i < kLayers; ++i)
        textures.push_back(spriteTexture(uint8_t(i * 25)));
    const float cw = 768.0f / kCols, ch = 1363.0f / kRows;
    eng::Scene* scene = eng::Scene::create();
    std::vector<eng::AffineTransform> toWorld;
    std::vector<int> layerOf;
    for (int l = 0; l < kLayers; ++l) {
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer, l);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                eng::Sprite* s = eng::Sprite::createWithTexture(textures[size_t(l)].get());
                s->setAnchorPoint({0, 0});
                s->setPosition(c * cw + l, r * ch + l);
                s->setScale(cw / kSize, ch / kSize);
                layer->addChild(s);
                toWorld.push_back(eng::AffineTransform::translation(c * cw + l, r * ch + l) *
                                  eng::AffineTransform::scaling(cw / kSize, ch / kSize));
                layerOf.push_back(l);
            }
    }
    director.runWithScene(scene);
    director.advanceFixedFrames(1); // the scene enters and the frame buffer is made

    // The floor: the same composites into a frame of the same size and projection.
    eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(kFrameW, kFrameH);
    fb->setProjection(frames.projectionFor({float(kFrameW), float(kFrameH)}));
    eng::Image& pixels = fb->texture()->pixelsForWriting();
    pixman_image_t* dst = wrap(pixels);
    struct Composite {
        pixman_image_t* src;
        int x0, y0, x1, y1;
    };
    std::vector<Composite> composites;
    for (size_t i = 0; i < toWorld.size(); ++i) {
        const eng::AffineTransform texToStorage =
            fb->pointsToStorage() * toWorld[i] * eng::AffineTransform{1, 0, 0, -1, 0, float(kSize)};
        pixman_image_t* src = wrap(textures[size_t(layerOf[i])]->image());
        pixman_transform_t t = inverseOf(texToStorage);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        const eng::Rect b = texToStorage.apply(eng::Rect(0, 0, float(kSize), float(kSize)));
        const int x0 = std::max(0, int(std::ceil(b.minX() - 0.5)));
        const int y0 = std::max(0, int(std::ceil(b.minY() - 0.5)));
        const int x1 = std::min(kFrameW, int(std::ceil(b.maxX() - 0.5)));
        const int y1 = std::min(kFrameH, int(std::ceil(b.maxY() - 0.5)));
        composites.push_back({src, x0, y0, x1, y1});
    }
    auto floor = [&] {
        pixman_fill(reinterpret_cast<uint32_t*>(pixels.data()), int(pixels.stride() / 4), 32, 0, 0,
                    kFrameW, kFrameH, 0xFF000000u);
        for (const Composite& c : composites)
            pixman_image_composite32(PIXMAN_OP_OVER, c.src, nullptr, dst, c.x0, c.y0, 0, 0, c.x0,
                                     c.y0, c.x1 - c.x0, c.y1 - c.y0);
    };

    double tFrame = 0, tFloor = 0;
    const uint64_t before = frames.framesRendered();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        director.advanceFixedFrames(1);
        const auto t1 = Clock::now();
        floor();
        const auto t2 = Clock::now();
        tFrame += std::chrono::duration<double>(t1 - t0).count();
        tFloor += std::chrono::duration<double>(t2 - t1).count();
    }
    if (frames.framesRendered() - before != uint64_t(state.iterations()))
        state.SkipWithError("the director did not draw every tick");
    const double n = double(state.iterations());
    state.counters["frame_ms"] = tFrame / n * 1e3;
    state.counters["floor_ms"] = tFloor / n * 1e3;
    state.counters["time_ratio"] = tFrame / tFloor;
    // The two pictures are the same composites (up to the last bit of the sampling
    // positions, which the two compute in different precision): a frame that differs
    // more is a broken benchmark.
    const eng::Image frame = frames.readFrame(), direct = fb->readImage();
    int worst = 0;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
            const Color4B a = frame.pixel(x, y), b = direct.pixel(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                              std::abs(a.a - b.a)});
        }
    state.counters["max_difference"] = worst;
    if (worst > 8) state.SkipWithError("the frame differs from the direct composites");

    for (const Composite& c : composites)
        pixman_image_unref(c.src);
    pixman_image_unref(dst);
    director.reset();
}
BENCHMARK(BM_SceneFrameTenLayers)->Unit(benchmark::kMillisecond);

} // namespace
