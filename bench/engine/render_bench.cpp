// The CPU renderer beside pixman called directly for the same composites.
//
// Each benchmark runs our path (commands through the renderer into the target)
// and the reference in turns within one run, so machine noise hits both alike,
// and reports both rates and their ratio as counters:
//  - textured quads, alpha blended: "ratio" = our rate / pixman's (goal >= 0.9);
//  - our own kernels (meshes, programs) against pixman's nearest OVER of the same
//    area: "ratio" goal >= 0.5 (and bilinear meshes against pixman's bilinear OVER);
//  - a whole frame of ten full-screen layers of sprites at 1080 x 1920:
//    "time_ratio" = our time / pixman's (goal <= 1.2).
#include "engine/renderer.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using eng::Color4B;

// Times the engine's renderer against pixman on equal work: a benchmark prepares a frame buffer,
// textures and two closures, and compare calls the closures alternately and turns their summed
// times into counters. Both closures draw into the same storage, because wrap gives pixman a view
// of the frame buffer's own pixels, not a copy. Images, transforms and masks are made before the
// timed loop and released after it. Engine points run upwards while storage rows run downwards, so
// the reference side has to flip y itself.
constexpr int kFrameW = 1080, kFrameH = 1920;

// A typical sprite: an opaque middle, a soft edge, transparent corners (premultiplied).
eng::RefPtr<eng::Texture> spriteTexture(int size, uint8_t hue) {
    eng::Image image(size, size, true);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel centre from the middle, as a fraction of the radius. Up to 0.8
            // the sprite is opaque, then alpha falls in a line to 0 at the rim: d = 0.85 gives a =
            // 0.75 and A = 191. Corners lie beyond 1 and get 0.
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            double a = d < 0.8 ? 1.0 : (d < 1.0 ? (1.0 - d) / 0.2 : 0.0);
            auto A = uint8_t(a * 255 + 0.5);
            // The uint8_t casts let the colour ramps wrap at 256. Each channel is multiplied by A
            // because pixman's OVER expects premultiplied source pixels.
            image.setPixel(x, y,
                           {eng::mulUn8(uint8_t(hue + x), A), eng::mulUn8(uint8_t(y), A),
                            eng::mulUn8(uint8_t(255 - hue), A), A});
        }
    eng::RefPtr<eng::Texture> t = eng::Texture::create(std::move(image));
    t->setFilter(eng::TextureFilter::Bilinear);
    return t;
}

// Builds an upright rectangle with (x, y) as its bottom left corner. Texture v is 0 along the top
// edge, so image row 0 is shown at the top although y grows upwards.
eng::Quad quadOf(float x, float y, float w, float h, Color4B color = {255, 255, 255, 255}) {
    eng::Quad q;
    q.tl = {{x, y + h}, {0, 0}, color};
    q.bl = {{x, y}, {0, 1}, color};
    q.tr = {{x + w, y + h}, {1, 0}, color};
    q.br = {{x + w, y}, {1, 1}, color};
    return q;
}

// The pixman image only refers to the pixels, so the eng::Image must outlive it and its storage
// must not move. The const_cast is there because pixman takes a non-const pointer for sources too;
// an image is written only when it is passed as the destination. The stride is in bytes.
pixman_image_t* wrap(const eng::Image& image) {
    return pixman_image_create_bits(
        PIXMAN_a8r8g8b8, image.width(), image.height(),
        const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(image.data())),
        int(image.stride()));
}

// Target pixels to texels for a quad of size s texels drawn as `toStorage`.
pixman_transform_t inverseOf(const eng::AffineTransform& toStorage) {
    // pixman asks, for each destination pixel, where to sample the source, so it needs the inverse
    // of the drawing transform.
    eng::AffineTransform inv = toStorage.inverted();
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    // pixman's matrix is stored by rows in 16.16 fixed point: x' = a*x + c*y + tx in row 0 and y'
    // = b*x + d*y + ty in row 1. The identity set above supplies the last row, 0 0 1.
    t.matrix[0][0] = pixman_double_to_fixed(inv.a);
    t.matrix[0][1] = pixman_double_to_fixed(inv.c);
    t.matrix[0][2] = pixman_double_to_fixed(inv.tx);
    t.matrix[1][0] = pixman_double_to_fixed(inv.b);
    t.matrix[1][1] = pixman_double_to_fixed(inv.d);
    t.matrix[1][2] = pixman_double_to_fixed(inv.ty);
    return t;
}

// Takes turns between the two, and reports rates and the ratio.
void compare(benchmark::State& state, double pixelsPerRound, const std::function<void()>& ours,
             const std::function<void()>& reference, bool timeRatio = false) {
    // Seconds summed over all iterations. Google Benchmark's own time for the loop covers both
    // closures together, so only these sums tell the two apart.
    double tOurs = 0, tRef = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        reference();
        auto t2 = Clock::now();
        tOurs += std::chrono::duration<double>(t1 - t0).count();
        tRef += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    // Millions of pixels per second: 262144 pixels a round, 100 rounds in 0.1 s, give 262.1. The
    // counter names matter, since the table program sorts them by "ours" and "pixman".
    state.counters["ours_MPps"] = pixelsPerRound * n / tOurs / 1e6;
    state.counters["pixman_MPps"] = pixelsPerRound * n / tRef / 1e6;
    // The pixel count cancels out of a quotient of rates, so our rate over pixman's is tRef /
    // tOurs: 1.8 ms against our 2 ms gives 0.9. The time ratio is the inverse, so there a lower
    // value is better.
    if (timeRatio)
        state.counters["time_ratio"] = tOurs / tRef;
    else
        state.counters["ratio"] = tRef / tOurs;
}

struct QuadCase {
    const char* name;
    float scale;
    float degrees;
    Color4B color;
};

// One big alpha-blended sprite into the frame buffer, through the renderer and directly.
void quadBenchmark(benchmark::State& state, QuadCase c) {
    eng::Renderer renderer;
    eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(kFrameW, kFrameH);
    fb->fill({30, 40, 50, 255});
    const int size = 512;
    auto sprite = spriteTexture(size, 40);
    // Centred in the frame; node space is the sprite's own, 0..size.
    eng::AffineTransform toWorld =
        eng::AffineTransform::translation(kFrameW / 2.0f, kFrameH / 2.0f) *
        eng::AffineTransform::rotation(eng::degreesToRadians(c.degrees)) *
        eng::AffineTransform::scaling(c.scale, c.scale) *
        eng::AffineTransform::translation(-size / 2.0f, -size / 2.0f);
    eng::DrawState st;
    st.texture = sprite;
    const eng::Quad q = quadOf(0, 0, float(size), float(size), c.color);
    // Captures by reference, so everything named here must live until compare returns. Nothing is
    // cleared between rounds; both sides keep blending onto the same picture.
    auto ours = [&] {
        renderer.begin(fb.get());
        renderer.addQuad(0, toWorld, q, st);
        renderer.end();
        renderer.flush();
    };

    // The reference: the same composites, images made once. Node space maps to texels
    // with y flipped (the top edge shows row 0), then into top-first storage.
    eng::Image& pixels = fb->texture()->pixelsForWriting();
    // Wrapped once for the whole run, which relies on the frame buffer keeping the same pixel
    // storage while the renderer draws into it.
    pixman_image_t* dst = wrap(pixels);
    pixman_image_t* src = wrap(sprite->image());
    // Read from right to left: texel row 0 goes to node y 512 and row 512 to node y 0, then into
    // the world, then into storage.
    const eng::AffineTransform texToStorage =
        fb->pointsToStorage() * toWorld * eng::AffineTransform{1, 0, 0, -1, 0, float(size)};
    // At scale 1 without rotation texels and pixels match one to one, so the source is left
    // without transform or filter.
    const bool upright = c.degrees == 0 && c.scale == 1;
    pixman_transform_t t = inverseOf(texToStorage);
    if (!upright) {
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    // With PAD, bilinear samples just outside the picture take the edge texel; pixman's default
    // would blend in transparent black there.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    eng::Rect bounds = texToStorage.apply(eng::Rect(0, 0, float(size), float(size)));
    // ceil(v - 0.5) is the first pixel whose centre is at or past v. Edges at 10.3 and 12.7 give
    // 10 and 13, so pixels 10, 11 and 12 are drawn. The end is exclusive.
    int x0 = int(std::ceil(bounds.minX() - 0.5)), y0 = int(std::ceil(bounds.minY() - 0.5));
    int x1 = int(std::ceil(bounds.maxX() - 0.5)), y1 = int(std::ceil(bounds.maxY() - 0.5));
    // A rotated quad is limited to its own pixels by a clip region of row spans.
    pixman_region32_t region;
    // Done in every case, so that the fini at the end has a valid region even when no rows are
    // added.
    pixman_region32_init(&region);
    if (c.degrees != 0) {
        std::vector<pixman_box32_t> rows;
        // The corners go round the outline in order, so p[i] and p[(i + 1) % 4] are always the
        // ends of one edge.
        eng::Vec2 p[4] = {texToStorage.apply(eng::Vec2(0, 0)),
                          texToStorage.apply(eng::Vec2(float(size), 0)),
                          texToStorage.apply(eng::Vec2(float(size), float(size))),
                          texToStorage.apply(eng::Vec2(0, float(size)))};
        for (int y = y0; y < y1; ++y) {
            // lo and hi start the wrong way round, so a row that meets no edge ends with r below l
            // and adds no box.
            double yc = y + 0.5, lo = 1e9, hi = -1e9;
            for (int i = 0; i < 4; ++i) {
                eng::Vec2 a = p[i], b = p[(i + 1) % 4];
                // Each edge includes its lower y and excludes its higher one, so a row through a
                // corner is not left between two edges. A horizontal edge passes neither test,
                // which also keeps the division below from dividing by zero.
                if ((yc >= a.y && yc < b.y) || (yc >= b.y && yc < a.y)) {
                    // Where the edge crosses the row's centre line: from (10, 0) to (20, 10) at yc
                    // = 2.5 this is 12.5.
                    double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
                    lo = std::min(lo, x), hi = std::max(hi, x);
                }
            }
            // The same centre rule as for the bounds, applied to each row.
            int l = int(std::ceil(lo - 0.5)), r = int(std::ceil(hi - 0.5));
            if (r > l) rows.push_back({l, y, r, y + 1});
        }
        // pixman copies the boxes into the region, so rows may go out of scope here.
        pixman_region32_init_rects(&region, rows.data(), int(rows.size()));
    }
    const bool tinted = !(c.color == Color4B(255, 255, 255, 255));
    // Multiplying by 257 widens 8 bits to pixman's 16: 255 becomes 65535 and 230 becomes 59110.
    pixman_color_t alpha{0, 0, 0, uint16_t(c.color.a * 257)};
    // pixman's red field takes the tint's blue and its blue field the red, for pixels that hold
    // these two channels the other way round from PIXMAN_a8r8g8b8.
    pixman_color_t tint{uint16_t(c.color.b * 257), uint16_t(c.color.g * 257),
                        uint16_t(c.color.r * 257), uint16_t(c.color.a * 257)};
    pixman_image_t* alphaMask = pixman_image_create_solid_fill(&alpha);
    pixman_image_t* tintMask = pixman_image_create_solid_fill(&tint);
    // Makes each mask channel scale its own source channel; without it pixman would use the mask's
    // alpha alone and the tint would lose its colour.
    pixman_image_set_component_alpha(tintMask, 1);
    auto reference = [&] {
        // The clip belongs to the destination image. Setting and removing it falls inside the
        // timed call, so it counts towards pixman's time.
        if (c.degrees != 0) pixman_image_set_clip_region32(dst, &region);
        // A transform already takes frame coordinates to texels, so the source position is then
        // the frame position itself. Without one the sprite's origin must be subtracted: with tx =
        // 284 and x0 = 284 reading starts at texel 0.
        const int sx = upright ? x0 - int(std::lround(texToStorage.tx)) : x0;
        const int sy = upright ? y0 - int(std::lround(texToStorage.ty)) : y0;
        // A tinted OVER takes two passes. The first scales the target by 1 - source alpha * tint
        // alpha, the second adds source * tint per channel. One OVER with a component alpha mask
        // would fade the target by a different amount in each channel. For an opaque texel and
        // tint alpha 230 the target keeps 25/255.
        if (tinted) {
            pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, src, alphaMask, dst, sx, sy, 0, 0, x0,
                                     y0, x1 - x0, y1 - y0);
            pixman_image_composite32(PIXMAN_OP_ADD, src, tintMask, dst, sx, sy, 0, 0, x0, y0,
                                     x1 - x0, y1 - y0);
        } else {
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, sx, sy, 0, 0, x0, y0,
                                     x1 - x0, y1 - y0);
        }
        if (c.degrees != 0) pixman_image_set_clip_region32(dst, nullptr);
    };
    // Rotation leaves the area unchanged, so only the scale enters, squared.
    const double area = double(size) * size * c.scale * c.scale;
    compare(state, area, ours, reference);
    state.SetLabel(c.name);
    // Unref frees pixman's own objects; the pixels still belong to the sprite and the frame
    // buffer.
    pixman_region32_fini(&region);
    pixman_image_unref(alphaMask);
    pixman_image_unref(tintMask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void BM_QuadUntransformed(benchmark::State& s) {
    quadBenchmark(s, {"untransformed", 1, 0, {255, 255, 255, 255}});
}
// 512 * 1.40625 is 720, so the sprite covers a whole number of pixels.
void BM_QuadScaledBilinear(benchmark::State& s) {
    quadBenchmark(s, {"scaled 1.4 bilinear", 1.40625f, 0, {255, 255, 255, 255}});
}
// The side is 614.4 pixels, and at 30 degrees the box around it is about 839 wide, which still
// fits the 1080 of the frame.
void BM_QuadRotatedBilinear(benchmark::State& s) {
    quadBenchmark(s, {"rotated 30 bilinear", 1.2f, 30, {255, 255, 255, 255}});
}
// The colour channels stay at or below the alpha of 230, as a premultiplied tint requires.
void BM_QuadTinted(benchmark::State& s) {
    quadBenchmark(s, {"tinted", 1, 0, {200, 120, 60, 230}});
}
BENCHMARK(BM_QuadUntransformed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadScaledBilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadRotatedBilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadTinted)->Unit(benchmark::kMicrosecond);

// ---- Our own kernels against pixman's nearest OVER of the same area.

enum class OwnCase {
    MeshNearest,
    MeshBilinear,
    MeshVertexColours,
    GreyProgram,
    // The one case where pixman samples bilinearly too. MeshBilinear sets our bilinear sampling
    // against pixman's nearest, so their ratios are not comparable.
    MeshBilinearVsBilinear
};

// Draws one 512 texel sprite at 1.5 times its size, 768 pixels square, by the path that the case
// selects, against a plain pixman OVER of the same square. Vertex colours and the grey program
// affect our side only, so here just the area is the same and not the resulting picture.
void ownKernelBenchmark(benchmark::State& state, OwnCase which) {
    eng::Renderer renderer;
    eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(kFrameW, kFrameH);
    fb->fill({30, 40, 50, 255});
    const int size = 512;
    const float scale = 1.5f;
    auto sprite = spriteTexture(size, 90);
    const bool bilinear =
        which == OwnCase::MeshBilinear || which == OwnCase::MeshBilinearVsBilinear;
    // Needed for the nearest cases because spriteTexture hands out bilinear textures. It steers
    // our renderer only; pixman's filter is set separately below.
    sprite->setFilter(bilinear ? eng::TextureFilter::Bilinear : eng::TextureFilter::Nearest);
    const float x = 100, y = 300, w = size * scale;
    eng::Quad q = quadOf(x, y, w, w);
    eng::DrawState st;
    st.texture = sprite;
    // This order is what the indices rely on: 0, 1, 2 and 2, 1, 3 are two triangles sharing the
    // diagonal from bottom left to top right.
    std::vector<eng::Vertex> verts = {q.tl, q.bl, q.tr, q.br};
    if (which == OwnCase::MeshVertexColours) {
        // Tinting two opposite corners makes the colour vary across both triangles, so it has to
        // be interpolated.
        verts[0].color = {255, 200, 200, 255};
        verts[3].color = {200, 200, 255, 255};
    }
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    if (which == OwnCase::GreyProgram) st.program = eng::ProgramCache::instance().gray();
    auto ours = [&] {
        renderer.begin(fb.get());
        // The grey case goes in as a quad, the others as triangles. The corners are already in
        // world positions, hence the identity transform.
        if (which == OwnCase::GreyProgram)
            renderer.addQuad(0, eng::AffineTransform(), q, st);
        else
            renderer.addTriangles(0, eng::AffineTransform(), verts, indices, st);
        renderer.end();
        renderer.flush();
    };
    eng::Image& pixels = fb->texture()->pixelsForWriting();
    pixman_image_t* dst = wrap(pixels);
    pixman_image_t* src = wrap(sprite->image());
    pixman_transform_t t;
    // A pure scale is enough, because the composite below starts at source 0, 0: target pixel n of
    // the square reads around texel n / 1.5.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(1 / scale),
                                pixman_double_to_fixed(1 / scale));
    pixman_image_set_transform(src, &t);
    // The yardstick is pixman's nearest OVER; for context, one case compares bilinear
    // with bilinear.
    pixman_image_set_filter(src,
                            which == OwnCase::MeshBilinearVsBilinear ? PIXMAN_FILTER_BILINEAR
                                                                     : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    // Turns the bottom edge at y = 300 into a first row counted from the top: 1920 - (300 + 768) =
    // 852.
    const int dx = int(x), dy = int(kFrameH - (y + w)), n = int(w);
    auto reference = [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, dx, dy, n, n);
    };
    compare(state, double(n) * n, ours, reference);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void BM_OwnMeshNearest(benchmark::State& s) {
    ownKernelBenchmark(s, OwnCase::MeshNearest);
}
void BM_OwnMeshBilinear(benchmark::State& s) {
    ownKernelBenchmark(s, OwnCase::MeshBilinear);
}
void BM_OwnMeshVertexColours(benchmark::State& s) {
    ownKernelBenchmark(s, OwnCase::MeshVertexColours);
}
void BM_OwnGreyProgram(benchmark::State& s) {
    ownKernelBenchmark(s, OwnCase::GreyProgram);
}
void BM_OwnMeshBilinearVsPixmanBilinear(benchmark::State& s) {
    ownKernelBenchmark(s, OwnCase::MeshBilinearVsBilinear);
}
BENCHMARK(BM_OwnMeshNearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnMeshBilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnMeshVertexColours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnGreyProgram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnMeshBilinearVsPixmanBilinear)->Unit(benchmark::kMicrosecond);

// ---- A whole frame: ten full-screen layers of sprites, design 768 x 1363 shown on
// a 1080 x 1920 phone (no-border projection), each layer a grid of 4 x 6 sprites.

void BM_FrameTenLayers(benchmark::State& state) {
    const eng::Size design{768, 1363};
    eng::Renderer renderer;
    eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(kFrameW, kFrameH);
    fb->setProjection(eng::Projection::noBorder(design, {float(kFrameW), float(kFrameH)}));
    // 4 * 6 * 10 makes 240 sprites. Each cell is 192 by about 227.2 points, so the square pictures
    // are stretched differently in x and y.
    const int cols = 4, rows = 6, layers = 10, size = 256;
    std::vector<eng::RefPtr<eng::Texture>> textures;
    for (int i = 0; i < layers; ++i)
        textures.push_back(spriteTexture(size, uint8_t(i * 25)));
    const float cw = design.width / cols, ch = design.height / rows;
    struct Sprite {
        eng::AffineTransform toWorld;
        int layer;
    };
    std::vector<Sprite> sprites;
    // Layers are the outer loop, so the list runs from back to front. The reference depends on
    // that, as it composites simply in list order.
    for (int l = 0; l < layers; ++l)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                sprites.push_back({eng::AffineTransform::translation(c * cw + l, r * ch + l) *
                                       eng::AffineTransform::scaling(cw / size, ch / size),
                                   l});
    const eng::Quad q = quadOf(0, 0, float(size), float(size));
    auto ours = [&] {
        // Clears to opaque black inside the timed call, matching the pixman_fill of the reference.
        renderer.beginWithClear(fb.get(), {0, 0, 0, 1});
        for (const Sprite& s : sprites) {
            eng::DrawState st;
            st.texture = textures[size_t(s.layer)];
            renderer.addQuad(float(s.layer), s.toWorld, q, st);
        }
        renderer.end();
        renderer.flush();
    };

    eng::Image& pixels = fb->texture()->pixelsForWriting();
    pixman_image_t* dst = wrap(pixels);
    // Holds the one reference to src, released after the run, and the target rectangle with
    // exclusive ends.
    struct Composite {
        pixman_image_t* src;
        int x0, y0, x1, y1;
    };
    std::vector<Composite> composites;
    for (const Sprite& s : sprites) {
        const eng::AffineTransform texToStorage =
            fb->pointsToStorage() * s.toWorld * eng::AffineTransform{1, 0, 0, -1, 0, float(size)};
        // Each sprite needs its own pixman image although 24 of them share a texture, because the
        // transform is a property of the image.
        pixman_image_t* src = wrap(textures[size_t(s.layer)]->image());
        pixman_transform_t t = inverseOf(texToStorage);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        eng::Rect b = texToStorage.apply(eng::Rect(0, 0, float(size), float(size)));
        // Layer l is shifted by l points, so outer sprites can reach past the frame. Cutting the
        // rectangle doesn't move the picture, since the same x0 and y0 also serve as source
        // position and go through the transform.
        int x0 = std::max(0, int(std::ceil(b.minX() - 0.5))),
            y0 = std::max(0, int(std::ceil(b.minY() - 0.5)));
        int x1 = std::min(kFrameW, int(std::ceil(b.maxX() - 0.5))),
            y1 = std::min(kFrameH, int(std::ceil(b.maxY() - 0.5)));
        composites.push_back({src, x0, y0, x1, y1});
    }
    const uint32_t black = 0xFF000000u;
    auto reference = [&] {
        // pixman_fill counts its stride in 32-bit words, hence the division by 4.
        pixman_fill(reinterpret_cast<uint32_t*>(pixels.data()), int(pixels.stride() / 4), 32, 0, 0,
                    kFrameW, kFrameH, black);
        for (const Composite& c : composites)
            pixman_image_composite32(PIXMAN_OP_OVER, c.src, nullptr, dst, c.x0, c.y0, 0, 0, c.x0,
                                     c.y0, c.x1 - c.x0, c.y1 - c.y0);
    };
    // Counts every layer as one full frame, 20736000 pixels a round, and asks for the time ratio.
    compare(state, double(kFrameW) * kFrameH * layers, ours, reference, true);
    for (const Composite& c : composites)
        pixman_image_unref(c.src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_FrameTenLayers)->Unit(benchmark::kMillisecond);

// Many small sprites (a particle system's worth): what each command costs beside
// the composite itself. Same ratio as the quads: our rate / pixman's.
void BM_ManySmallSprites(benchmark::State& state) {
    eng::Renderer renderer;
    eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(kFrameW, kFrameH);
    const int size = 32, count = 2000;
    auto sprite = spriteTexture(size, 120);
    std::vector<eng::Vec2> at;
    // A fixed seed gives the same positions in every run, so results can be compared. The unsigned
    // arithmetic wraps by definition.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // x stays within 0..1047 and y within 0..1887, so no sprite of 32 pixels is cut by the frame.
    // Whole positions let pixman copy without a transform.
    for (int i = 0; i < count; ++i)
        at.push_back({float(next() % (kFrameW - size)), float(next() % (kFrameH - size))});
    // With all four channels equal the tint is a plain fade, so the reference needs only one OVER
    // with an alpha mask and no second pass.
    const eng::Quad q = quadOf(0, 0, float(size), float(size), {200, 200, 200, 200});
    eng::DrawState st;
    st.texture = sprite;
    auto ours = [&] {
        renderer.begin(fb.get());
        for (const eng::Vec2& p : at)
            renderer.addQuad(0, eng::AffineTransform::translation(p.x, p.y), q, st);
        renderer.end();
        renderer.flush();
    };
    eng::Image& pixels = fb->texture()->pixelsForWriting();
    pixman_image_t* dst = wrap(pixels);
    pixman_image_t* src = wrap(sprite->image());
    pixman_color_t alpha{0, 0, 0, 200 * 257};
    pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
    auto reference = [&] {
        for (const eng::Vec2& p : at) {
            // p is the bottom left corner in upward points: p.y = 0 gives row 1888, the top row of
            // a sprite standing on the lower edge.
            const int x = int(p.x), y = kFrameH - int(p.y) - size;
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, x, y, size, size);
        }
    };
    compare(state, double(size) * size * count, ours, reference);
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_ManySmallSprites)->Unit(benchmark::kMicrosecond);

} // namespace
