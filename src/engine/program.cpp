/*
 * Supplies what a per-pixel program works with: named uniform values, texture reads, the standard
 * colour of a span, and a cache of programs by name. A program's function receives a FragmentSpan,
 * reads its samplers and uniforms, and writes one colour per pixel; it may call standard() first
 * and alter the result, as the grey program does. Uniform and program look-ups are linear searches
 * by name, and both stores hold a name at most once.
 */
#include "engine/program.h"

#include "engine/log.h"
#include "engine/raster_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

// ---- Uniforms

Uniforms* Uniforms::create() {
    return createAutoreleased(new Uniforms, [](Uniforms*) { return true; });
}

// Setting an existing name replaces its value and count in place, so names stay unique. Adding a
// name may move the entries, so a pointer from find() must not be kept across a call.
void Uniforms::set(const std::string& name, std::array<float, 4> value, int count) {
    for (Entry& e : entries_)
        if (e.name == name) {
            e.value = value;
            e.count = count;
            return;
        }
    entries_.push_back({name, value, count});
}

const Uniforms::Entry* Uniforms::find(const std::string& name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

float Uniforms::getFloat(const std::string& name, float fallback) const {
    const Entry* e = find(name);
    return e ? e->value[0] : fallback;
}

// The stored count is not checked: a uniform set as the single float 2 reads here as (2, 0).
Vec2 Uniforms::getVec2(const std::string& name, Vec2 fallback) const {
    const Entry* e = find(name);
    return e ? Vec2{e->value[0], e->value[1]} : fallback;
}

std::array<float, 4> Uniforms::getVec4(const std::string& name,
                                       std::array<float, 4> fallback) const {
    const Entry* e = find(name);
    return e ? e->value : fallback;
}

// ---- Sampler

Sampler::Sampler(const Texture* texture)
    : Sampler(texture, 0, 0, texture ? texture->pixelsWide() : 0,
              texture ? texture->pixelsHigh() : 0) {}

Sampler::Sampler(const Texture* texture, int x0, int y0, int x1, int y1) {
    // Without a texture the members keep their defaults, and the null pixels_ makes reads answer
    // opaque white.
    if (texture) *this = Sampler(texture->image(), texture->filter(), x0, y0, x1, y1);
}

Sampler::Sampler(const Image& image, TextureFilter filter, int x0, int y0, int x1, int y1) {
    if (image.empty()) return;
    // The pixels are borrowed, not copied.
    pixels_ = reinterpret_cast<const uint32_t*>(image.data());
    width_ = image.width();
    height_ = image.height();
    stride_ = image.width();
    filter_ = filter;
    // The lower corner is fixed first because the upper one is clamped against it. That leaves at
    // least one texel to read: with width 64, a range of 70 to 80 becomes 63 to 64.
    x0_ = std::clamp(x0, 0, width_ - 1);
    y0_ = std::clamp(y0, 0, height_ - 1);
    x1_ = std::clamp(x1, x0_ + 1, width_);
    y1_ = std::clamp(y1, y0_ + 1, height_);
}

Color4B Sampler::texel(int x, int y) const {
    if (!pixels_) return {255, 255, 255, 255};
    return raster::unpack(
        pixels_[std::clamp(y, y0_, y1_ - 1) * stride_ + std::clamp(x, x0_, x1_ - 1)]);
}

uint32_t Sampler::sampleFixedNearest(int32_t x, int32_t y) const {
    if (!pixels_) return 0xFFFFFFFFu;
    return raster::fetchNearest(*this, x, y);
}

uint32_t Sampler::sampleFixedBilinear(int32_t x, int32_t y) const {
    if (!pixels_) return 0xFFFFFFFFu;
    return raster::fetchBilinear(*this, x, y);
}

Color4B Sampler::sample(float u, float v) const {
    if (!pixels_) return {255, 255, 255, 255};
    // Coordinates scale by the full image size even when the sampler is narrowed to a rectangle.
    // At width 64, u = 0.5 is texel coordinate 32 in either case.
    int32_t fx = raster::toFixed(double(u) * width_);
    int32_t fy = raster::toFixed(double(v) * height_);
    return raster::unpack(filter_ == TextureFilter::Nearest ? sampleFixedNearest(fx, fy)
                                                            : sampleFixedBilinear(fx, fy));
}

// ---- FragmentSpan

void FragmentSpan::standard(Color4B* out) const {
    // A non-null detail is handed to the kernel as the backend's stepping state, so spans built by
    // hand must leave it null.
    if (detail) {
        raster::standardSpan(*this, out);
        return;
    }
    // Made by hand (tests, programs calling programs): step the float values.
    for (int i = 0; i < count; ++i) {
        // Each pixel is computed from the start value and its index rather than by repeated
        // addition, so rounding errors do not build up along the span.
        Vec2 uv = texCoord + texCoordStep * float(i);
        Color4B t = texture ? texture->sample(uv.x, uv.y) : Color4B(255, 255, 255, 255);
        Color4F c{color.r + colorStep.r * i, color.g + colorStep.g * i, color.b + colorStep.b * i,
                  color.a + colorStep.a * i};
        Color4B vc = c.toColor4B();
        out[i] = {mulUn8(t.r, vc.r), mulUn8(t.g, vc.g), mulUn8(t.b, vc.b), mulUn8(t.a, vc.a)};
    }
}

// ---- Program and cache

Program* Program::create(std::string name, ShadeFunction shade) {
    if (name.empty() || !shade) {
        ENG_WARN("Program", "a program needs a name and a function");
        return nullptr;
    }
    return createAutoreleased(new Program(std::move(name), std::move(shade)),
                              [](Program*) { return true; });
}

ProgramCache& ProgramCache::instance() {
    static ProgramCache cache;
    return cache;
}

Program* ProgramCache::get(const std::string& name) const {
    for (const auto& p : programs_)
        if (p->name() == name) return p.get();
    return nullptr;
}

// The cache keeps a reference to what it stores, so an autoreleased program stays alive. Callers
// should use the returned pointer, as theirs may not be the one kept.
Program* ProgramCache::add(Program* program) {
    if (!program) return nullptr;
    if (Program* existing = get(program->name())) return existing;
    programs_.emplace_back(program);
    return program;
}

// Built on first use and found by name afterwards.
Program* ProgramCache::gray() {
    if (Program* existing = get(kProgramGray)) return existing;
    return add(Program::create(kProgramGray, [](const FragmentSpan& span, Color4B* out) {
        // The order matters: the kernel turns the colours already in out to grey in place.
        span.standard(out);
        static_assert(sizeof(Color4B) == 4, "colours are packed RGBA bytes");
        raster::grayscaleSpan(reinterpret_cast<uint8_t*>(out), span.count);
    }));
}

} // namespace eng
