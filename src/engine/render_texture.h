#pragma once
// A node that is a picture you can draw into: a render target of its own (one
// point per pixel) and a sprite showing it. Drawing goes through the engine
// thread's renderer (sharedRenderer): begin (or begin with a clear), visit
// nodes into it, end.
//
// By default end() draws at once, so the pixels are there when it returns. In the
// queued mode end() only leaves the drawing in the renderer's queue, in the order
// it was made, until the renderer is flushed (flush(), or the next frame); a
// painter that flushes after every stroke sees the same pictures.
//
// The pixels are stored bottom row first, as graphics cards store what they
// render: the sprite shows them flipped vertically (upright on screen), and
// newImage/readImage answer them upright. The node has no content size of its
// own; the sprite is centred on its origin.
//
//     eng::RenderTexture* rt = eng::RenderTexture::create(300, 600);
//     rt->beginWithClear(0, 0, 0, 0);
//     rt->renderNode(brush);               // the brush's own transform, as a root
//     rt->end();                            // drawn now
//     eng::Image picture = rt->newImage();  // upright
#include "engine/image.h"
#include "engine/node.h"
#include "engine/render_target.h"
#include "engine/sprite.h"

#include <string>

namespace eng {

class Renderer;

class RenderTexture : public Node {
  public:
    // Transparent pixels; null (with a log line) for a size below 1.
    static RenderTexture* create(int pixelsWide, int pixelsHigh);
    bool initWithSize(int pixelsWide, int pixelsHigh);

    RenderTarget* target() const { return target_.get(); }
    Texture* texture() const { return target_ ? target_->texture() : nullptr; }
    // Shows the picture (flipped vertically, as the pixels are stored bottom row first).
    Sprite* sprite() const { return sprite_.get(); }
    int pixelsWide() const { return target_->pixelsWide(); }
    int pixelsHigh() const { return target_->pixelsHigh(); }

    // --- drawing into it ------------------------------------------------------------------
    void begin();
    // Components 0..1, written as given.
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(const Color4F& color) {
        beginWithClear(color.r, color.g, color.b, color.a);
    }
    void end();
    // Every pixel becomes the colour (queued like a drawing).
    void clear(float r, float g, float b, float a);
    // Visits a node and its subtree into the texture as a root: with its own
    // transform only, or under the given one. Between begin and end.
    void renderNode(Node* node);
    void renderNode(Node* node, const AffineTransform& parentToWorld);

    bool isQueued() const { return queued_; }
    void setQueued(bool queued) { queued_ = queued; }
    // Runs what is queued in the renderer now.
    void flush();

    // The renderer drawing goes through (the engine thread's unless set; tests set their own).
    Renderer& renderer() const;
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }

    // --- pixels ----------------------------------------------------------------------------
    // Upright; queued drawing is finished first.
    Image newImage();
    void readImage(Image& into);
    // The picture of an upright image (its size too).
    bool setImage(const Image& upright);
    // PNG or JPEG by the extension; a relative path goes into the writable folder.
    bool saveToFile(const std::string& path, bool keepAlpha = true);

    void visit(Renderer& renderer, const AffineTransform& parentToWorld,
               uint32_t parentFlags) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    RenderTexture();

  private:
    RefPtr<RenderTarget> target_;
    RefPtr<Sprite> sprite_;
    Renderer* renderer_ = nullptr;
    bool queued_ = false;
    int open_ = 0; // begins without their end
};

} // namespace eng
