#pragma once
// What the renderer draws into: the frame buffer, or a render texture's pixels.
//
// Draw commands are in design points with y up. The projection turns them into
// device pixels of the target (y up from its bottom edge); the target then keeps
// its rows in one of two orders:
//  - the frame buffer keeps the top row first, like a picture;
//  - a render texture keeps the bottom row first, as graphics cards store what
//    they render: its texture is upside down as a picture, so a sprite showing it
//    flips it vertically, and reading it back as a picture flips it upright.
// Both orders are explicit here (storedBottomRowFirst, readImage, storedImage), so
// code that paints on render textures can rely on them.
#include "engine/image.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/texture.h"

#include <string>

namespace eng {

// Design points to device pixels: device = (point - origin) * scale.
struct Projection {
    float scale = 1;
    Vec2 origin; // the design point at the target's bottom-left corner

    // Scaled uniformly to cover the frame, the excess cropped equally on both
    // sides: origin is then the visible origin, half the cropped excess.
    static Projection noBorder(Size designSize, Size framePixels);

    Size visibleSize(Size framePixels) const {
        return {framePixels.width / scale, framePixels.height / scale};
    }
    Vec2 toDevice(Vec2 p) const { return (p - origin) * scale; }
    AffineTransform toDeviceTransform() const {
        return {scale, 0, 0, scale, -origin.x * scale, -origin.y * scale};
    }
    constexpr bool operator==(const Projection&) const = default;
};

enum class RowOrder {
    TopFirst,    // the frame buffer
    BottomFirst, // render textures
};

class RenderTarget : public Ref {
  public:
    // A render texture of premultiplied transparent pixels; null for a size below 1.
    static RenderTarget* create(int pixelsWide, int pixelsHigh);
    static RenderTarget* createFrameBuffer(int pixelsWide, int pixelsHigh);

    int pixelsWide() const { return texture_->pixelsWide(); }
    int pixelsHigh() const { return texture_->pixelsHigh(); }
    RowOrder rowOrder() const { return order_; }
    bool storedBottomRowFirst() const { return order_ == RowOrder::BottomFirst; }

    // The pixels as stored (a render texture's bottom row first). Drawing into the
    // target changes this texture; a sprite showing it must flip it vertically.
    Texture* texture() const { return texture_.get(); }

    const Projection& projection() const { return projection_; }
    void setProjection(const Projection& projection) { projection_ = projection; }
    // Design points to stored pixel coordinates (x right, rows in storage order).
    AffineTransform pointsToStorage() const;

    // Upright (top row first), whatever the storage order.
    Image readImage() const;
    // Into an existing image, which takes the target's size.
    void readImage(Image& into) const;
    Image storedImage() const { return texture_->image(); }

    // Gives the target the pixels of an upright picture (and its size).
    bool setImage(const Image& upright);
    bool setStoredImage(Image stored);

    // Immediately, bypassing any queued drawing: every pixel becomes `color`.
    void fill(Color4B color);

    // Saves the upright picture; the extension chooses PNG or JPEG.
    bool saveToFile(const std::string& path, bool keepAlpha = true) const;

  private:
    RenderTarget(Texture* texture, RowOrder order) : texture_(texture), order_(order) {}
    static RenderTarget* make(int w, int h, RowOrder order);

    RefPtr<Texture> texture_;
    RowOrder order_;
    Projection projection_;
};

} // namespace eng
