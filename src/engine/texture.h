#pragma once
// A picture ready for drawing: the pixels (an eng::Image, normally premultiplied),
// their size, how they are sampled, and the key a texture cache knows it by.
// Texture coordinates (0, 0) are the first stored row's first pixel, (1, 1) the
// far corner of the last row.
#include "engine/image.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

enum class TextureFilter {
    Nearest,
    Bilinear, // "anti-aliased": the default
};

class Texture : public Ref {
  public:
    // Autoreleased, or null (with a log line) for an empty image.
    static Texture* create(Image image);
    // Transparent premultiplied pixels.
    static Texture* create(int pixelsWide, int pixelsHigh);

    int pixelsWide() const { return image_.width(); }
    int pixelsHigh() const { return image_.height(); }
    // In points; one point per pixel.
    Size contentSize() const { return {float(image_.width()), float(image_.height())}; }
    bool hasPremultipliedAlpha() const { return image_.premultiplied(); }

    const Image& image() const { return image_; }
    // For whoever draws into the texture (render targets); counts as a change.
    Image& pixelsForWriting() {
        ++version_;
        return image_;
    }
    // Replaces all pixels (and the size); an empty image is refused.
    bool replaceImage(Image image);

    // Copies w x h RGBA pixels (rows `stride` bytes apart) into the rectangle at (x, y),
    // as they are. A rectangle that does not lie inside the texture is refused.
    bool updateSubImage(const uint8_t* rgba, size_t stride, int x, int y, int w, int h);
    bool updateSubImage(const Image& source, int x, int y);

    TextureFilter filter() const { return filter_; }
    void setFilter(TextureFilter filter) { filter_ = filter; }

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }

    // Grows with every change of the pixels.
    uint64_t version() const { return version_; }

  private:
    explicit Texture(Image image) : image_(std::move(image)) {}

    Image image_;
    TextureFilter filter_ = TextureFilter::Bilinear;
    std::string key_;
    uint64_t version_ = 1;
};

} // namespace eng
