// A pen's stroke beside pixman called directly for the same stamps.
//
// A 64-pixel brush stamped at every pixel of a 2,000-pixel stroke (a square of
// 500-pixel sides) on a 1024 x 1024 canvas: ours goes through the canvas and
// the pen (one sprite draw per stamp, queued on the renderer and flushed at
// endDraw); the reference composites the brush at the same places into the
// same pixels with pixman (OVER of the premultiplied brush, the picture's rows
// in their stored order). Both run in turns within one run and write into the
// same picture; before timing, the reference is checked to leave exactly the
// pixels the pen leaves.
//
// Counters: "time_ratio" = our time / the reference's (goal <= 1.2).
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "painting/kv_canvas.h"
#include "painting/kv_pen.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCanvas = 1024, kBrush = 64;

// A soft round brush: opaque middle, soft edge, transparent corners (straight colour).
eng::Image brushPicture() {
    eng::Image image(kBrush, kBrush, false);
    const double r = kBrush / 2.0;
    for (int y = 0; y < kBrush; ++y)
        for (int x = 0; x < kBrush; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const double a = d < 0.6 ? 1.0 : d < 1.0 ? (1.0 - d) / 0.4 : 0.0;
            image.setPixel(x, y, {230, 120, 160, uint8_t(a * 255 + 0.5)});
        }
    return image;
}

pixman_image_t* wrap(const eng::Image& image) {
    return pixman_image_create_bits(
        PIXMAN_a8r8g8b8, image.width(), image.height(),
        const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(image.data())),
        int(image.stride()));
}

void BM_BrushStroke(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv_stroke_bench";
    std::filesystem::create_directories(dir);
    if (!brushPicture().saveToFile((dir / "brush.png").string())) {
        state.SkipWithError("the brush picture could not be written");
        return;
    }
    eng::FileUtils::instance().setAssetRoot(dir.string());

    eng::RefPtr<KVCanvas> canvas = KVCanvas::create(kCanvas, kCanvas);
    eng::RefPtr<KVPen> pen = KVPen::create("brush.png");
    if (!canvas || !pen) {
        state.SkipWithError("no canvas or no pen");
        return;
    }
    pen->setDrawStep(1);
    canvas->setPen(pen.get());
    const std::vector<eng::Vec2> path = {
        {262, 262}, {762, 262}, {762, 762}, {262, 762}, {262, 262}};
    auto ours = [&] {
        canvas->beginContinuousLine(true);
        canvas->beginDraw();
        for (size_t i = 1; i < path.size(); ++i)
            canvas->drawLine(path[i - 1], path[i]);
        canvas->endDraw();
        canvas->endContinuousLine(true);
    };
    // The stamps the pen leaves: every pixel of each side, the first point too.
    std::vector<eng::Vec2> stamps{path[0]};
    for (size_t i = 1; i < path.size(); ++i)
        for (int t = 1; t <= 500; ++t)
            stamps.push_back(path[i - 1] + (path[i] - path[i - 1]) * float(t) / 500.0f);

    // The reference: the brush composited over the picture at every stamp,
    // pixman called directly. The picture is stored bottom row first, so the
    // brush goes in with its last row first: flipped once, here.
    const eng::Image brush = pen->getPenSprite()->texture()->image().flippedVertical();
    eng::Image& pixels = canvas->getRender()->texture()->pixelsForWriting();
    pixman_image_t* dst = wrap(pixels);
    pixman_image_t* src = wrap(brush);
    auto reference = [&] {
        for (const eng::Vec2& p : stamps)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0,
                                     int(p.x) - kBrush / 2, int(p.y) - kBrush / 2, kBrush, kBrush);
    };

    // The reference must leave the very pixels the pen leaves.
    canvas->clear(0, 0, 0, 0);
    ours();
    const eng::Image byPen = canvas->getRender()->target()->storedImage();
    canvas->getRender()->target()->fill({0, 0, 0, 0});
    reference();
    if (!(canvas->getRender()->target()->storedImage() == byPen)) {
        state.SkipWithError("the reference composites other pixels than the pen");
        pixman_image_unref(src);
        pixman_image_unref(dst);
        return;
    }

    double tOurs = 0, tRef = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        tOurs += std::chrono::duration<double>(t1 - t0).count();
        tRef += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["stamps"] = double(stamps.size());
    state.counters["ours_us"] = tOurs / n * 1e6;
    state.counters["pixman_us"] = tRef / n * 1e6;
    state.counters["time_ratio"] = tOurs / tRef;
    pixman_image_unref(src);
    pixman_image_unref(dst);
    canvas = nullptr;
    pen = nullptr;
    eng::Director::instance().reset();
    eng::TextureCache::instance().removeAllTextures();
    eng::FileUtils::instance().setAssetRoot("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond);

} // namespace
