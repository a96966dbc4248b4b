/*
 * Makes textures from pixel images and later swaps or patches those pixels; bad input is refused
 * before anything changes, and the version grows only when a change went through.
 */
#include "engine/texture.h"

#include "engine/log.h"

#include <cstring>

namespace eng {

Texture* Texture::create(Image image) {
    if (image.empty()) {
        ENG_WARN("Texture", "cannot make a texture from an empty picture");
        return nullptr;
    }
    return createAutoreleased(new Texture(std::move(image)), [](Texture*) { return true; });
}

Texture* Texture::create(int pixelsWide, int pixelsHigh) {
    return create(Image(pixelsWide, pixelsHigh, true));
}

bool Texture::replaceImage(Image image) {
    if (image.empty()) {
        ENG_WARN("Texture", "texture \"%s\": refusing an empty picture", key_.c_str());
        return false;
    }
    image_ = std::move(image);
    ++version_;
    return true;
}

bool Texture::updateSubImage(const uint8_t* rgba, size_t stride, int x, int y, int w, int h) {
    // Subtracting the size instead of adding it to x keeps the test clear of integer overflow. In
    // a texture 100 wide, a 30 wide piece may start at x 70 at most; one wider than the texture
    // makes the right side negative, so no x passes.
    if (!rgba || w <= 0 || h <= 0 || x < 0 || y < 0 || x > pixelsWide() - w ||
        y > pixelsHigh() - h || stride < size_t(w) * 4) {
        ENG_WARN("Texture", "texture \"%s\" (%dx%d): sub-image %dx%d at (%d, %d) refused",
                 key_.c_str(), pixelsWide(), pixelsHigh(), w, h, x, y);
        return false;
    }
    for (int r = 0; r < h; ++r)
        std::memcpy(image_.row(y + r) + size_t(x) * 4, rgba + size_t(r) * stride, size_t(w) * 4);
    ++version_;
    return true;
}

bool Texture::updateSubImage(const Image& source, int x, int y) {
    return updateSubImage(source.data(), source.stride(), x, y, source.width(), source.height());
}

} // namespace eng
