/*
 * Creates render targets with a fixed row order and translates between that order and upright
 * pictures. Coordinates go through the projection and then, for top-first storage, a vertical
 * mirror; whole pictures are flipped for bottom-first storage instead. The size is read from the
 * texture, so replacing the picture can change it.
 */
#include "engine/render_target.h"

#include "engine/log.h"

#include <algorithm>

namespace eng {

Projection Projection::noBorder(Size designSize, Size framePixels) {
    Projection p;
    if (designSize.empty() || framePixels.empty()) return p;
    // The larger ratio covers the frame on both axes. A 400x300 design in an 800x450 frame has
    // ratios 2 and 1.5, so scale is 2, the visible part is 400x225 and origin is (0, 37.5).
    p.scale =
        std::max(framePixels.width / designSize.width, framePixels.height / designSize.height);
    p.origin = {(designSize.width - framePixels.width / p.scale) / 2,
                (designSize.height - framePixels.height / p.scale) / 2};
    return p;
}

RenderTarget* RenderTarget::make(int w, int h, RowOrder order) {
    if (w <= 0 || h <= 0) {
        ENG_WARN("RenderTarget", "cannot make a %dx%d target", w, h);
        return nullptr;
    }
    Texture* texture = Texture::create(w, h);
    if (!texture) return nullptr;
    // Nothing is left to initialise, so the callable just succeeds and the helper does the
    // autorelease.
    return createAutoreleased(new RenderTarget(texture, order), [](RenderTarget*) { return true; });
}

RenderTarget* RenderTarget::create(int pixelsWide, int pixelsHigh) {
    return make(pixelsWide, pixelsHigh, RowOrder::BottomFirst);
}

RenderTarget* RenderTarget::createFrameBuffer(int pixelsWide, int pixelsHigh) {
    return make(pixelsWide, pixelsHigh, RowOrder::TopFirst);
}

AffineTransform RenderTarget::pointsToStorage() const {
    AffineTransform device = projection_.toDeviceTransform();
    // The right-hand transform applies first, so the mirror works on device pixels: in a target
    // 100 high, device y 30 becomes 70.
    if (order_ == RowOrder::BottomFirst) return device;
    // Rows counted from the top: y becomes height - y.
    return AffineTransform{1, 0, 0, -1, 0, float(pixelsHigh())} * device;
}

Image RenderTarget::readImage() const {
    const Image& stored = texture_->image();
    return order_ == RowOrder::BottomFirst ? stored.flippedVertical() : stored;
}

void RenderTarget::readImage(Image& into) const {
    into = readImage();
}

bool RenderTarget::setImage(const Image& upright) {
    // A vertical flip undoes itself, so the flip used for reading also serves for writing.
    return setStoredImage(order_ == RowOrder::BottomFirst ? upright.flippedVertical() : upright);
}

bool RenderTarget::setStoredImage(Image stored) {
    // Refused before the texture is touched, so the old picture stays.
    if (stored.empty()) {
        ENG_WARN("RenderTarget", "refusing an empty picture");
        return false;
    }
    return texture_->replaceImage(std::move(stored));
}

void RenderTarget::fill(Color4B color) {
    texture_->pixelsForWriting().fill(color);
}

bool RenderTarget::saveToFile(const std::string& path, bool keepAlpha) const {
    return readImage().saveToFile(path, keepAlpha);
}

} // namespace eng
