/*
 * Draws a scene into an off-screen target through one shared renderer. Once attached, the
 * director's hook hands over the scene for each frame; it is drawn into a kept frame buffer,
 * counted, and shown to the listeners. A screen capture takes the same drawing path but into a
 * target of its own. Both size their target from the view and fit the design area to it with a
 * projection.
 */
#include "engine/frame_renderer.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "engine/view.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// The fade's colour: a rectangle of the overlay's size in its displayed colour.
void paintOverlay(Renderer& renderer, const Node& overlay, const AffineTransform& nodeToWorld) {
    // The rectangle lies in the overlay's own space, from (0, 0) up to its content size;
    // nodeToWorld places it. The colour is multiplied by the opacity, as premultiplied blending
    // expects, and a fully transparent overlay adds no quad.
    const Size size = overlay.contentSize();
    const uint8_t a = overlay.displayedOpacity();
    if (size.empty() || a == 0) return;
    const Color3B c = overlay.displayedColor();
    const Color4B color{mulUn8(c.r, a), mulUn8(c.g, a), mulUn8(c.b, a), a};
    Quad q;
    q.tl = {{0, size.height}, {}, color};
    q.bl = {{0, 0}, {}, color};
    q.tr = {{size.width, size.height}, {}, color};
    q.br = {{size.width, 0}, {}, color};
    renderer.addQuad(overlay.globalZOrder(), nodeToWorld, q, DrawState{});
}

} // namespace

FrameRenderer& FrameRenderer::instance() {
    // Never deleted, so the hook's captured pointer stays valid until the process ends.
    static FrameRenderer* renderer = new FrameRenderer;
    return *renderer;
}

Renderer& sharedRenderer() {
    return FrameRenderer::instance().renderer();
}

FrameRenderer::FrameRenderer() : renderer_(std::make_unique<Renderer>()) {
    // Set here as well as in attach(), so fades can be painted by code that only uses
    // sharedRenderer().
    TransitionScene::setOverlayPainter(paintOverlay);
}

void FrameRenderer::attach() {
    Director::instance().setRenderHook([this](Scene& scene) { renderScene(scene); });
    TransitionScene::setOverlayPainter(paintOverlay);
    attached_ = true;
}

void FrameRenderer::detach() {
    Director::instance().setRenderHook(nullptr);
    attached_ = false;
}

bool FrameRenderer::isAttached() const {
    return attached_;
}

Size FrameRenderer::framePixels() const {
    // Fractions of a pixel are cut off: a frame 1079.6 wide gives 1079.
    Size frame = Director::instance().view().frameSize();
    if (frame.empty()) return {float(kDefaultFrameWidth), float(kDefaultFrameHeight)};
    return {std::floor(frame.width), std::floor(frame.height)};
}

Projection FrameRenderer::projectionFor(Size framePixels) const {
    const View& view = Director::instance().view();
    Projection p;
    const Size design = view.designResolutionSize();
    if (design.empty()) return p; // one point per pixel
    if (view.frameSize() == framePixels) {
        // The view's own fit: the design area lies at the viewport, scaled by the view.
        p.scale = view.scaleX();
        const Rect& viewport = view.viewportRect();
        // The viewport's offset is in pixels and the origin in design points, hence the division.
        // With a viewport 240 pixels up and a scale of 2 the origin is -120, so design point 0
        // lands on pixel 240.
        p.origin = {-viewport.origin.x / p.scale, -viewport.origin.y / p.scale};
        return p;
    }
    // A frame the view does not know (the default phone): covered without borders.
    return Projection::noBorder(design, framePixels);
}

void FrameRenderer::draw(Scene& scene, RenderTarget& target) {
    // The projection follows the target's real size and is set before the renderer begins on it.
    target.setProjection(projectionFor({float(target.pixelsWide()), float(target.pixelsHigh())}));
    renderer_->beginWithClear(&target, clearColor_);
    // Every transform is worked out again: a node drawn into a render texture in
    // between keeps the transform of that draw otherwise.
    scene.visit(*renderer_, AffineTransform::identity(), kFlagTransformDirty);
    renderer_->end();
    renderer_->flush();
}

void FrameRenderer::renderScene(Scene& scene) {
    const Size size = framePixels();
    const int w = int(size.width), h = int(size.height);
    // The buffer is kept from frame to frame and replaced only when the size changes. If creation
    // fails, frame_ is null, nothing is counted or reported, and the next call tries again.
    if (!frame_ || frame_->pixelsWide() != w || frame_->pixelsHigh() != h) {
        frame_ = RenderTarget::createFrameBuffer(w, h);
        if (!frame_) return;
    }
    draw(scene, *frame_);
    ++framesRendered_;
    // With the copy, a listener removed during this round is still called once more, and one added
    // now first hears of the next frame.
    auto listeners = listeners_; // a listener may remove itself
    for (auto& [id, listener] : listeners)
        listener(*frame_);
}

Image FrameRenderer::readFrame() const {
    return frame_ ? frame_->readImage() : Image();
}

Image FrameRenderer::captureScreen() {
    Scene* scene = Director::instance().runningScene();
    if (!scene) {
        ENG_WARN("FrameRenderer", "no running scene to capture");
        return {};
    }
    const Size size = framePixels();
    RefPtr<RenderTarget> target =
        RenderTarget::createFrameBuffer(int(size.width), int(size.height));
    if (!target) return {};
    // Keeps the scene alive through the drawing, even if something in the visit makes the director
    // let go of it.
    RefPtr<Scene> hold(scene);
    // Going through draw() alone leaves the frame count and the listeners out of it.
    draw(*scene, *target);
    return target->readImage();
}

// Ids start at 1, so 0 can stand for "not added"; removing 0 or an unknown id does nothing.
int FrameRenderer::addFrameListener(std::function<void(const RenderTarget&)> listener) {
    if (!listener) return 0;
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void FrameRenderer::removeFrameListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

} // namespace eng
