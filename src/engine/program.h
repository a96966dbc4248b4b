#pragma once
// Per-pixel programs: what a fragment program is on a graphics card, here a
// function object the CPU backend calls for each span of pixels a draw covers.
// A program reads the draw's texture and an optional second ("mask") texture
// through samplers, the interpolated texture coordinate and vertex colour, and
// named uniforms, and writes one premultiplied colour per pixel, which is then
// blended like any drawn colour.
//
// Programs are shared, kept by name in the ProgramCache; what differs per node
// (uniform values, the mask texture) lives in a Uniforms object of the draw.
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/texture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Named values for a program, and its mask texture.
class Uniforms : public Ref {
  public:
    static Uniforms* create();

    void setFloat(const std::string& name, float value) { set(name, {value, 0, 0, 0}, 1); }
    void setVec2(const std::string& name, Vec2 value) { set(name, {value.x, value.y, 0, 0}, 2); }
    void setVec3(const std::string& name, float x, float y, float z) { set(name, {x, y, z, 0}, 3); }
    void setVec4(const std::string& name, float x, float y, float z, float w) {
        set(name, {x, y, z, w}, 4);
    }
    bool has(const std::string& name) const { return find(name) != nullptr; }
    float getFloat(const std::string& name, float fallback = 0) const;
    Vec2 getVec2(const std::string& name, Vec2 fallback = {}) const;
    // All four components (unset ones 0), or the fallback when the name is missing.
    std::array<float, 4> getVec4(const std::string& name, std::array<float, 4> fallback = {}) const;

    void setMaskTexture(Texture* texture) { mask_ = texture; }
    Texture* maskTexture() const { return mask_.get(); }

  private:
    Uniforms() = default;
    struct Entry {
        std::string name;
        std::array<float, 4> value;
        int count;
    };
    void set(const std::string& name, std::array<float, 4> value, int count);
    const Entry* find(const std::string& name) const;

    std::vector<Entry> entries_;
    RefPtr<Texture> mask_;
};

// Reads a texture as a program does: clamped to the edge of a rectangle of texels
// (the whole texture unless narrowed), nearest or bilinear as the texture says.
// Without a texture every read answers opaque white, as an untextured draw shows.
class Sampler {
  public:
    Sampler() = default;
    explicit Sampler(const Texture* texture);
    // Reads clamp to texels [x0, x1) x [y0, y1) (clipped to the texture).
    Sampler(const Texture* texture, int x0, int y0, int x1, int y1);
    // Reads a picture directly (it must outlive the sampler).
    Sampler(const Image& image, TextureFilter filter, int x0, int y0, int x1, int y1);

    bool valid() const { return pixels_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    TextureFilter filter() const { return filter_; }

    Color4B texel(int x, int y) const;
    // Normalised coordinates: (0, 0) is the first stored texel's corner.
    Color4B sample(float u, float v) const;
    // Texel coordinates in 16.16 fixed point, texel centres at +0.5.
    uint32_t sampleFixedNearest(int32_t x, int32_t y) const;
    uint32_t sampleFixedBilinear(int32_t x, int32_t y) const;

    // Raw access for the kernels.
    const uint32_t* pixels() const { return pixels_; }
    int stridePixels() const { return stride_; }
    int clampX0() const { return x0_; }
    int clampY0() const { return y0_; }
    int clampX1() const { return x1_; }
    int clampY1() const { return y1_; }

  private:
    const uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    TextureFilter filter_ = TextureFilter::Bilinear;
};

// One horizontal run of pixels of a draw, handed to a program.
struct FragmentSpan {
    int count = 0;    // pixels in the span, left to right
    int x = 0, y = 0; // target pixel of the first one (stored row)
    Vec2 texCoord;    // normalised texture coordinate at the first pixel's centre
    Vec2 texCoordStep;
    Color4F color; // interpolated vertex colour (0..1) at the first pixel's centre
    Color4F colorStep;
    const Sampler* texture = nullptr;
    const Sampler* mask = nullptr;
    const Uniforms* uniforms = nullptr;
    const void* detail = nullptr; // the backend's exact stepping state, when it made the span

    // What the engine draws without a program: texture times vertex colour, exactly
    // as the backend computes it.
    void standard(Color4B* out) const;
};

using ShadeFunction = std::function<void(const FragmentSpan& span, Color4B* out)>;

class Program : public Ref {
  public:
    // Autoreleased; null without a name or a function.
    static Program* create(std::string name, ShadeFunction shade);

    const std::string& name() const { return name_; }
    void shade(const FragmentSpan& span, Color4B* out) const { shade_(span, out); }

  private:
    Program(std::string name, ShadeFunction shade)
        : name_(std::move(name)), shade_(std::move(shade)) {}
    std::string name_;
    ShadeFunction shade_;
};

// Programs by name, for the life of the process (engine thread only).
class ProgramCache {
  public:
    static ProgramCache& instance();

    Program* get(const std::string& name) const;
    // Keeps the first program of a name: answers the cached one, which may differ
    // from the one passed.
    Program* add(Program* program);

    // The grey look of disabled nodes: c = colour x texture; grey = 0.299 c.r +
    // 0.587 c.g + 0.114 c.b; output (grey, grey, grey, c.a).
    Program* gray();

  private:
    std::vector<RefPtr<Program>> programs_;
};

constexpr const char* kProgramGray = "gray";

} // namespace eng
