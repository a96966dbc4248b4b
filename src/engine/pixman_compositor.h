#pragma once
// The compositing library behind the CPU backend: small owners for its images
// and regions, and the translation of our blend functions into its operators.
// Used by the backend only.
//
// Our pixels are RGBA bytes; the library is told they are its a8r8g8b8 words,
// so it sees red and blue swapped. Every operator we hand it treats the three
// colour channels alike, so the bytes come out the same; only colours we pass it
// (solid sources and masks) are swapped to match.
#include "engine/blend.h"
#include "engine/image.h"
#include "engine/raster_geometry.h"

#include <pixman.h>

#include <optional>
#include <utility>
#include <vector>

namespace eng::pixmanx {

using raster::PixelBox;

class ImageRef {
  public:
    ImageRef() = default;
    explicit ImageRef(pixman_image_t* image) : p_(image) {}
    ImageRef(ImageRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ImageRef& operator=(ImageRef&& o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
    ~ImageRef() {
        if (p_) pixman_image_unref(p_);
    }
    pixman_image_t* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    pixman_image_t* p_ = nullptr;
};

class Region {
  public:
    Region() { pixman_region32_init(&r_); }
    explicit Region(const PixelBox& box) {
        if (box.empty())
            pixman_region32_init(&r_);
        else
            pixman_region32_init_rect(&r_, box.x0, box.y0, unsigned(box.x1 - box.x0),
                                      unsigned(box.y1 - box.y0));
    }
    Region(const Region& o) {
        pixman_region32_init(&r_);
        pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
    }
    Region& operator=(const Region& o) {
        if (this != &o) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
        return *this;
    }
    ~Region() { pixman_region32_fini(&r_); }

    // Rows of spans, one box each, sorted top to bottom (as the spans come).
    void setBoxes(const std::vector<pixman_box32_t>& boxes) {
        pixman_region32_fini(&r_);
        if (boxes.empty() || !pixman_region32_init_rects(&r_, boxes.data(), int(boxes.size())))
            pixman_region32_init(&r_);
    }
    void intersect(const Region& o) {
        pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
    }
    void intersect(const PixelBox& box) { intersect(Region(box)); }
    // Everything of `bounds` not in this region.
    void invertWithin(const PixelBox& bounds) {
        pixman_box32_t b{bounds.x0, bounds.y0, bounds.x1, bounds.y1};
        pixman_region32_t out;
        pixman_region32_init(&out);
        pixman_region32_inverse(&out, &r_, &b);
        pixman_region32_fini(&r_);
        r_ = out;
    }

    bool empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }
    int count() const { return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&r_)); }
    const pixman_box32_t* boxes(int* n) const {
        return pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), n);
    }
    PixelBox extents() const {
        const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
        return {e->x1, e->y1, e->x2, e->y2};
    }
    bool isRect() const { return count() <= 1; }
    pixman_region32_t* get() { return &r_; }

  private:
    pixman_region32_t r_;
};

// A writable view of a picture's pixels.
inline ImageRef wrap(Image& image) {
    return ImageRef(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width(), image.height(),
                                             reinterpret_cast<uint32_t*>(image.data()),
                                             int(image.stride())));
}

// A read-only view of a rectangle of texels; its own (0, 0) is the box's corner.
inline ImageRef wrapBox(const Image& image, const PixelBox& box) {
    auto* base =
        const_cast<uint8_t*>(image.data()) + size_t(box.y0) * image.stride() + size_t(box.x0) * 4;
    return ImageRef(pixman_image_create_bits(PIXMAN_a8r8g8b8, box.x1 - box.x0, box.y1 - box.y0,
                                             reinterpret_cast<uint32_t*>(base),
                                             int(image.stride())));
}

inline pixman_color_t color(Color4B c) {
    // Red and blue trade places, as the library reads our bytes.
    return {uint16_t(c.b * 257), uint16_t(c.g * 257), uint16_t(c.r * 257), uint16_t(c.a * 257)};
}

inline ImageRef solid(Color4B c) {
    pixman_color_t pc = color(c);
    return ImageRef(pixman_image_create_solid_fill(&pc));
}

// The Porter-Duff operator that computes exactly `func` with the add equation.
inline std::optional<pixman_op_t> porterDuffOp(BlendFunc func) {
    using namespace gl;
    struct Entry {
        uint32_t src, dst;
        pixman_op_t op;
    };
    static constexpr Entry table[] = {
        {kZero, kZero, PIXMAN_OP_CLEAR},
        {kOne, kZero, PIXMAN_OP_SRC},
        {kZero, kOne, PIXMAN_OP_DST},
        {kOne, kOneMinusSrcAlpha, PIXMAN_OP_OVER},
        {kOneMinusDstAlpha, kOne, PIXMAN_OP_OVER_REVERSE},
        {kDstAlpha, kZero, PIXMAN_OP_IN},
        {kZero, kSrcAlpha, PIXMAN_OP_IN_REVERSE},
        {kOneMinusDstAlpha, kZero, PIXMAN_OP_OUT},
        {kZero, kOneMinusSrcAlpha, PIXMAN_OP_OUT_REVERSE},
        {kDstAlpha, kOneMinusSrcAlpha, PIXMAN_OP_ATOP},
        {kOneMinusDstAlpha, kSrcAlpha, PIXMAN_OP_ATOP_REVERSE},
        {kOneMinusDstAlpha, kOneMinusSrcAlpha, PIXMAN_OP_XOR},
        {kOne, kOne, PIXMAN_OP_ADD},
    };
    for (const Entry& e : table)
        if (e.src == func.src && e.dst == func.dst) return e.op;
    return std::nullopt;
}

// Target pixel coordinates to source texel coordinates: x' = a x + c y + tx, ...
inline pixman_transform_t transform(double a, double b, double c, double d, double tx, double ty) {
    pixman_transform_t t;
    t.matrix[0][0] = pixman_double_to_fixed(a);
    t.matrix[0][1] = pixman_double_to_fixed(c);
    t.matrix[0][2] = pixman_double_to_fixed(tx);
    t.matrix[1][0] = pixman_double_to_fixed(b);
    t.matrix[1][1] = pixman_double_to_fixed(d);
    t.matrix[1][2] = pixman_double_to_fixed(ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

} // namespace eng::pixmanx
