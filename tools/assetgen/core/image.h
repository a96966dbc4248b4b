#pragma once
// A plain RGBA picture in memory: 8 bits a component, straight alpha, rows top
// to bottom. What pictures are drawn into, packed from and written out as.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const IntRect&) const = default;
};

class Image {
  public:
    Image() = default;
    Image(int width, int height); // fully transparent

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }

    // The four bytes of a pixel; the point must lie inside.
    uint8_t* at(int x, int y) { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    }

    // The smallest rectangle holding every pixel with non-zero alpha (empty
    // when there is none).
    IntRect opaqueBounds() const;
    // A copy of a rectangle that lies inside.
    Image cropped(const IntRect& rect) const;
    // Turned a quarter turn counter-clockwise: the top-left corner ends at the
    // bottom-left, so width and height swap.
    Image rotatedCounterClockwise() const;
    // Copies `source` with its top-left corner at (x, y), clipped to this picture.
    void copyFrom(const Image& source, int x, int y);

    bool operator==(const Image&) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace assetgen
