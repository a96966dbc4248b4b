/*
 * Stores a picture as rows of four bytes per pixel and offers the steps packing needs: finding the
 * visible part, cutting it out, turning it and copying it onto a page. Cropping and turning return
 * new pictures, while copying changes the target in place.
 */
#include "core/image.h"

#include <algorithm>
#include <cstring>

namespace assetgen {

Image::Image(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {}

// Any alpha above 0 counts as visible. The limits start inverted, so a picture with no visible
// pixel leaves maxX at -1 and gives an empty rectangle.
IntRect Image::opaqueBounds() const {
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (at(x, y)[3] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// Nothing is clipped here: the caller must pass a rectangle that lies inside the picture.
Image Image::cropped(const IntRect& rect) const {
    Image out(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(out.at(0, y), at(rect.x, rect.y + y), static_cast<size_t>(rect.width) * 4);
    return out;
}

Image Image::rotatedCounterClockwise() const {
    // Source (x, y) lands at (y, width - 1 - x).
    Image out(height_, width_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            std::memcpy(out.at(y, width_ - 1 - x), at(x, y), 4);
    return out;
}

// Overwrites the target, alpha included, without blending. Parts outside are cut off: with x at
// -2, copying starts at source column 2.
void Image::copyFrom(const Image& source, int x, int y) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width_, x + source.width()), y1 = std::min(height_, y + source.height());
    // A negative width would turn into a huge byte count below; a negative height just skips the
    // loop.
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row)
        std::memcpy(at(x0, row), source.at(x0 - x, row - y), static_cast<size_t>(x1 - x0) * 4);
}

} // namespace assetgen
