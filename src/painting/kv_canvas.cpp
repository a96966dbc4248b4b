/*
 * Holds a picture in a render texture and routes what a pen paints either straight into it or
 * through a hidden buffer first. A stroke runs beginContinuousLine, then pairs of beginDraw and
 * endDraw around the draw calls, then endContinuousLine; beginDraw picks the render from the pen
 * and the stroke modes, and endDraw closes what it opened and, in queue mode, flushes. The
 * temporary render's visibility doubles as the mark that a stroke used the buffer, which
 * endContinuousLine tests before merging or discarding it. A new size replaces the renders and
 * carries the picture over.
 */
#include "painting/kv_canvas.h"

#include "engine/frame_renderer.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "painting/kv_pen_double.h"
#include "painting/stroke_geometry.h"

namespace {

constexpr int kMainZ = 0;
constexpr int kTemporaryZ = 10;
constexpr int kPenRenderZ[2] = {98, 99};
constexpr int kPenZ = 100;

void logLine(const char* operation, const std::string& message) {
    ENG_WARN("KVUtils", "%s: %s", operation, message.c_str());
}

} // namespace

KVCanvas::KVCanvas() = default;

KVCanvas::~KVCanvas() = default;

KVCanvas* KVCanvas::create(int width, int height) {
    return eng::createAutoreleased(new KVCanvas,
                                   [&](KVCanvas* c) { return c->initWithSize(width, height); });
}

// The renders are made by setCanvasSize, and most other methods use mainRender_ without checking
// it, so a canvas has to pass through here before it is used.
bool KVCanvas::initWithSize(int width, int height) {
    if (!KVLayer::init()) return false;
    return setCanvasSize(width, height);
}

// --- the picture -------------------------------------------------------------------

eng::RenderTexture* KVCanvas::makeRender(int width, int height, int zOrder, bool visible) {
    eng::RenderTexture* render = eng::RenderTexture::create(width, height);
    if (!render) return nullptr;
    render->texture()->setFilter(eng::TextureFilter::Bilinear);
    render->setQueued(s_useRenderQueueMode);
    // The picture is centred on the render's position: exact halves keep its
    // pixels on the canvas's pixels for odd sizes too.
    render->setPosition(float(width) / 2, float(height) / 2);
    render->setVisible(visible);
    addChild(render, zOrder);
    return render;
}

bool KVCanvas::setCanvasSize(int width, int height) {
    if (mainRender_ && width == width_ && height == height_) return true;
    if (width < 1 || height < 1) {
        logLine("KVCanvas", "a canvas needs at least one pixel each way");
        return false;
    }
    // Holds the old picture alive while it is copied, since removeChild below gives up the
    // canvas's hold on it as a child.
    eng::RefPtr<eng::RenderTexture> old = mainRender_;
    eng::RefPtr<eng::RenderTexture> main = makeRender(width, height, kMainZ, true);
    if (!main) return false;
    width_ = width;
    height_ = height;
    // Resets any custom touch rectangle, so an owner that narrows it has to set it again after a
    // change of size.
    touchRect_ = {0, 0, float(width), float(height)};
    setContentSize({float(width), float(height)});
    if (old) {
        // The old picture, centred in the new one.
        const eng::Vec2 kept = old->position();
        // Equal margins on both sides: a 100 pixel wide picture moved into a 200 pixel one is
        // centred at 100 and covers 50 to 150. A smaller canvas crops both sides alike.
        old->setPosition(float(width) / 2, float(height) / 2);
        main->begin();
        main->renderNode(old.get());
        main->end();
        // The queued copy reads the old render's texture, so it is carried out before that render
        // is moved back and dropped.
        eng::sharedRenderer().flush();
        old->setPosition(kept);
        removeChild(old.get());
    }
    mainRender_ = main;
    if (tempRender_) removeChild(tempRender_.get());
    tempRender_ = makeRender(width, height, kTemporaryZ, false);
    // Pen renders are made again at the new size by the next double-pen stroke.
    for (auto& r : penRenders_) {
        if (r) removeChild(r.get());
        r.reset();
    }
    return tempRender_ != nullptr;
}

eng::Sprite* KVCanvas::getCanvasSprite() const {
    return mainRender_ ? mainRender_->sprite() : nullptr;
}

void KVCanvas::clear(float r, float g, float b, float a) {
    // Without queueing the clear runs at once, so drawing still waiting in the queue is finished
    // first; otherwise it would land on the cleared picture.
    if (!s_useRenderQueueMode) eng::sharedRenderer().flush();
    mainRender_->clear(r, g, b, a);
}

eng::Image KVCanvas::getCanvasImageNew() {
    return mainRender_->newImage();
}

void KVCanvas::readCanvasImage(eng::Image& into) {
    mainRender_->readImage(into);
}

// Shows and moves the node only for the copy, then puts both back, because the buffers are
// normally hidden children of the canvas. Centring on the target lets the sizes differ, as cloneTo
// needs. It does not flush; callers do that themselves.
void KVCanvas::drawRenderInto(eng::RenderTexture* target, eng::RenderTexture* node) {
    const bool visible = node->isVisible();
    const eng::Vec2 kept = node->position();
    node->setVisible(true);
    node->setPosition(float(target->pixelsWide()) / 2, float(target->pixelsHigh()) / 2);
    target->begin();
    target->renderNode(node);
    target->end();
    node->setPosition(kept);
    node->setVisible(visible);
}

// --- the pen -------------------------------------------------------------------------

void KVCanvas::setPen(KVPen* pen) {
    if (pen == pen_.get()) return;
    if (pen_) removeChild(pen_.get());
    // Takes its reference before the pen leaves another parent below, so that parent letting go
    // cannot destroy it. Cleanup is off there because the pen is only moving.
    pen_ = pen;
    if (!pen) return;
    if (pen->parent()) pen->removeFromParentAndCleanup(false);
    addChild(pen, kPenZ);
}

// --- drawing -------------------------------------------------------------------------

void KVCanvas::beginDraw() {
    if (!pen_) return;
    if (pen_->isDoublePen() && pen_->isContinuousLine() && penRenders_[0]) {
        // The two brushes stamp into their own renders (KVPen::setLineRender).
        openDraws_.push_back({nullptr, true});
        return;
    }
    // Only an open continuous line is buffered, and only in the preview and smooth modes. A plain
    // stroke, or a line drawn from code outside a stroke, goes straight into the picture.
    eng::RenderTexture* target = pen_->isContinuousLine() && (previewOnly_ || smoothStroke_)
                                     ? tempRender_.get()
                                     : mainRender_.get();
    target->setQueued(s_useRenderQueueMode);
    target->begin();
    // The target is remembered rather than worked out again in endDraw, so a pen or mode changed
    // in between still closes the render that was opened.
    openDraws_.push_back({target, false});
}

void KVCanvas::endDraw() {
    if (openDraws_.empty()) return;
    OpenDraw open = openDraws_.back();
    openDraws_.pop_back();
    if (open.target) open.target->end();
    // The preview is rebuilt from both pen renders on every endDraw, hence the clear: drawing them
    // again over the last preview would make translucent strokes denser each time.
    if (open.doublePen) {
        // The preview shows the outer stroke with the inner one over it.
        tempRender_->clear(0, 0, 0, 0);
        for (auto& r : penRenders_)
            if (r) drawRenderInto(tempRender_.get(), r.get());
    }
    if (s_useRenderQueueMode) {
        eng::sharedRenderer().flush();
        if (pen_) pen_->resetBatch();
    }
}

void KVCanvas::drawLine(const eng::Vec2& from, const eng::Vec2& to) {
    if (pen_ && !openDraws_.empty()) pen_->drawLine(from, to);
}

void KVCanvas::drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                          const eng::Vec2& p3) {
    if (pen_ && !openDraws_.empty()) pen_->drawBezier(p0, c1, c2, p3);
}

void KVCanvas::drawSmoothLine(const std::vector<eng::Vec2>& points, float tension) {
    if (pen_ && !openDraws_.empty()) pen_->drawSmoothLine(points, tension);
}

void KVCanvas::ensurePenRenders() {
    for (int i = 0; i < 2; ++i) {
        if (!penRenders_[i]) penRenders_[i] = makeRender(width_, height_, kPenRenderZ[i], false);
        // Renders are kept from stroke to stroke, so the previous stroke's pixels are wiped here,
        // whether the render is new or reused.
        if (penRenders_[i]) penRenders_[i]->clear(0, 0, 0, 0);
    }
}

// The pen renders are made and handed to the pen before its line begins, so that the first
// beginDraw already finds them. A plain touch stroke leaves the temporary render hidden, and
// endContinuousLine then has nothing to merge.
void KVCanvas::beginContinuousLine(bool fromTouch) {
    if (!pen_) return;
    const bool doublePen = pen_->isDoublePen();
    if (doublePen) {
        ensurePenRenders();
        static_cast<KVPenDouble*>(pen_.get())
            ->setPenRender(penRenders_[0].get(), penRenders_[1].get());
    }
    if (doublePen || !fromTouch || previewOnly_ || smoothStroke_) {
        tempRender_->clear(0, 0, 0, 0);
        tempRender_->setVisible(true);
    }
    pen_->beginDrawContinuousLine();
}

// `commit` only decides whether a smooth stroke is redrawn through its key points; the buffer goes
// into the picture unless previewOnly_ is set.
void KVCanvas::endContinuousLine(bool commit) {
    if (!pen_) return;
    if (tempRender_->isVisible()) {
        if (commit && smoothStroke_ && !previewOnly_) {
            // The stroke again, through its key points as one smooth line.
            pen_->restorePenColor();
            smoothPoints_ = stroke::keyPoints(strokePoints_);
            // Closing and reopening the line makes the pen forget its last stamp, so the redrawn
            // stroke starts afresh at its first point. Reopening also keeps beginDraw pointed at
            // the buffer, which is cleared of the raw stroke first.
            pen_->endDrawContinuousLine();
            pen_->beginDrawContinuousLine();
            tempRender_->clear(0, 0, 0, 0);
            for (auto& r : penRenders_)
                if (r && pen_->isDoublePen()) r->clear(0, 0, 0, 0);
            beginDraw();
            drawSmoothLine(smoothPoints_, 0);
            endDraw();
        }
        if (!previewOnly_) {
            drawRenderInto(mainRender_.get(), tempRender_.get());
            eng::sharedRenderer().flush();
        }
        tempRender_->setVisible(false);
    }
    // The pen's closing call may stamp, and a stamp needs an open render target, so it runs
    // between beginDraw and endDraw here.
    if (pen_->isPenAutoRotate()) {
        // A tap of a turning pen leaves its one stamp now.
        beginDraw();
        pen_->endDrawContinuousLine();
        endDraw();
    } else {
        pen_->endDrawContinuousLine();
    }
    // Detached last, because the closing call above may still draw into the pen renders.
    if (pen_->isDoublePen()) static_cast<KVPenDouble*>(pen_.get())->setPenRender(nullptr, nullptr);
}

void KVCanvas::drawSprite(eng::Node* sprite, const eng::Vec2& position) {
    if (!sprite) return;
    const eng::Vec2 kept = sprite->position();
    sprite->setPosition(position);
    mainRender_->begin();
    mainRender_->renderNode(sprite);
    mainRender_->end();
    // Flushed before the node goes back to its own position, so the stamp is finished while the
    // node still stands where it was drawn.
    eng::sharedRenderer().flush();
    sprite->setPosition(kept);
}

void KVCanvas::beginRenderVisit() {
    mainRender_->setQueued(s_useRenderQueueMode);
    mainRender_->begin();
}

void KVCanvas::endRenderVisit(bool flush) {
    mainRender_->end();
    if (flush) eng::sharedRenderer().flush();
}

void KVCanvas::cloneTo(KVCanvas* target) {
    if (!target || target == this) return;
    // The copy is blended and may be smaller than the target, so the target is emptied first or
    // its old picture would show through and around it. That clear is also why cloning onto itself
    // is refused above.
    target->mainRender_->beginWithClear(0, 0, 0, 0);
    target->mainRender_->end();
    drawRenderInto(target->mainRender_.get(), mainRender_.get());
    eng::sharedRenderer().flush();
    target->setPen(pen_ ? pen_->clone() : nullptr);
}

KVBase* KVCanvas::clone(bool copyTouch, bool cloneEngineChildren) {
    (void)cloneEngineChildren; // the renders and the pen are the canvas's own
    KVCanvas* copy = create(width_, height_);
    if (!copy) return nullptr;
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    KVBase::copyProperties(this, copy, copyTouch);
    copy->setTouchDrawEnabled(touchDrawEnabled_, previewOnly_, smoothStroke_, dotsOnly_);
    // Set after create, which made the rectangle the whole picture.
    copy->touchRect_ = touchRect_;
    copy->touchDrawOffset_ = touchDrawOffset_;
    copy->offsetInNodeSpace_ = offsetInNodeSpace_;
    copy->touchDrawOutside_ = touchDrawOutside_;
    copy->flipY_ = flipY_;
    copy->randomColors_ = randomColors_;
    if (copyTouch) {
        copy->onBegan_ = onBegan_;
        copy->onBeganAfter_ = onBeganAfter_;
        copy->onDrawing_ = onDrawing_;
        copy->onEnd_ = onEnd_;
        copy->onUndoChanged_ = onUndoChanged_;
    }
    cloneTo(copy);
    return copy;
}
