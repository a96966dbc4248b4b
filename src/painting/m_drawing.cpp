/*
 * Paints on a render that stands in for a hidden sprite. Touches passed to the doCanvasTouch
 * methods draw strokes on an invisible canvas, and update, throttled while a stroke is on, has
 * composite apply them: the strokes first erase the render, then the current sprite, cut to their
 * shape in effectRender_, is laid on top. The render must come first from initRender or
 * initRenderWithSprite, since strokes are ignored without it. A tool is set up before each stroke,
 * because the end of the touch clears the canvas, the offset, the current sprite and the
 * erase-only and wash modes.
 */
#include "painting/m_drawing.h"

#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "engine/frame_renderer.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "platform/kv_utils_time.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kWashOpacity = 50;
constexpr float kWashScale = 3.0f;
constexpr float kWashStampScale = 8.0f;
constexpr float kWashInterval = 0.2f;
constexpr int kWashActionTag = 0x3A5;
const eng::Vec2 kWashParked{-1000, -1000};

// Scales what is already there by one minus the stroke's alpha: an alpha of 0.25 leaves 75
// percent.
constexpr eng::BlendFunc kErase{eng::gl::kZero, eng::gl::kOneMinusSrcAlpha};
// The reverse: an alpha of 0.25 leaves 25 percent, and where nothing was stroked nothing stays.
constexpr eng::BlendFunc kMask{eng::gl::kZero, eng::gl::kSrcAlpha};

void logLine(const char* operation, const std::string& message) {
    ENG_WARN("KVUtils", "%s: %s", operation, message.c_str());
}

void flushRenderer() {
    eng::sharedRenderer().flush();
}

} // namespace

MDrawing::MDrawing() = default;

MDrawing::~MDrawing() {
    // The wash repeats on the wash sprite, which lives in the parent.
    if (washSprite_) washSprite_->stopActionByTag(kWashActionTag);
}

MDrawing* MDrawing::createWithSprite(KVSprite* targetSprite) {
    if (!targetSprite) {
        logLine("MDrawing", "no sprite to paint on");
        return nullptr;
    }
    return eng::createAutoreleased(new MDrawing,
                                   [&](MDrawing* d) { return d->initWithSprite(targetSprite); });
}

bool MDrawing::initWithSprite(KVSprite* targetSprite) {
    if (!KVLayer::init()) return false;
    // The render, the canvas and effectRender_ are added to the sprite's parent, not to this
    // layer, so a parent must exist already.
    if (!targetSprite->parent()) {
        logLine("MDrawing", "the sprite to paint on is in no scene: nowhere to put the drawing");
        return false;
    }
    target_ = targetSprite;
    parent_ = targetSprite->parent();
    const eng::Rect box = targetSprite->boundingBox();
    const eng::Size size = targetSprite->contentSize();
    // Two units of margin on each side: an unscaled 100 by 60 sprite whose box starts at (50, 40)
    // gives a rect at (48, 38) measuring 104 by 64.
    drawingRect_ = {box.origin.x - 2, box.origin.y - 2, size.width + 4, size.height + 4};
    initCanvas();
    if (!canvas_ || !effectRender_) return false;
    // The layer's own part takes touches only while a stroke is on.
    setEnabled(false, true);
    scheduleUpdate();
    return true;
}

void MDrawing::initCanvas() {
    eng::Node* parent = parent_.get();
    const int w = int(drawingRect_.size.width), h = int(drawingRect_.size.height);
    const eng::Vec2 centre{drawingRect_.midX(), drawingRect_.midY()};
    canvas_ = KVCanvas::create(w, h);
    if (!canvas_) return;
    canvas_->setIgnoreAnchorPointForPosition(false);
    canvas_->setAnchorPoint({0.5f, 0.5f});
    canvas_->setPosition(centre);
    canvas_->setTouchDrawEnabled(false, false, false, false);
    canvas_->setTouchDrawOutside(false);
    parent->addChild(canvas_.get(), kCanvasZ);
    // Home position in the parent; composite moves the canvas into a render's space and puts it
    // back from this.
    canvasPosition_ = canvas_->position();
    canvas_->setVisible(false);
    if (KVPen* pen = KVPen::create(kDefaultPenFile)) {
        pen->setPenSize(kDefaultPenSize);
        canvas_->setPen(pen);
    }

    effectRender_ = eng::RenderTexture::create(w, h);
    if (!effectRender_) return;
    effectRender_->texture()->setFilter(eng::TextureFilter::Bilinear);
    effectRender_->setQueued(KVCanvas::isUseRenderQueueMode());
    effectRender_->setPosition(centre);
    effectRender_->setVisible(false);
    parent->addChild(effectRender_.get());
}

// --- the render --------------------------------------------------------------------

void MDrawing::drawInitialPicture() {
    render_->beginWithClear(0, 0, 0, 0);
    // A sprite given to initRenderWithSprite wins, then the target showing the mask file; with
    // neither, the render starts fully transparent.
    KVSprite* source = renderSprite_       ? renderSprite_.get()
                       : maskFile_.empty() ? nullptr
                                           : target_.get();
    if (source == target_.get() && target_->getSpriteFileName() != maskFile_)
        target_->loadSpriteTexture(maskFile_, false, true);
    if (source) {
        // Into render space, shown for the moment, then back and hidden again.
        const eng::Vec2 kept = source->position();
        source->setPosition(kept - drawingRect_.origin);
        source->setVisible(true);
        render_->renderNode(source);
        source->setPosition(kept);
        source->setVisible(false);
    }
    render_->end();
    flushRenderer();
}

// True only when a new render was made and still needs its first picture. A cached one keeps the
// paint it already holds, so the callers must not redraw it; on failure the previous render_ stays
// in place.
bool MDrawing::prepareRender(const std::string& key, bool cached) {
    eng::RefPtr<eng::RenderTexture> render = cached ? MUtils::getRenderData(key) : nullptr;
    bool fresh = false;
    if (!render) {
        render =
            eng::RenderTexture::create(int(drawingRect_.size.width), int(drawingRect_.size.height));
        if (!render) {
            logLine("initRender", "the render could not be made");
            return false;
        }
        render->setQueued(KVCanvas::isUseRenderQueueMode());
        if (cached) MUtils::addRenderData(key, render.get());
        fresh = true;
    }
    render_ = render;
    render_->texture()->setFilter(eng::TextureFilter::Bilinear);
    render_->setPosition(drawingRect_.midX(), drawingRect_.midY());
    render_->setVisible(true);
    eng::Node* parent = parent_.get();
    if (!parent) return fresh;
    // A render reused from the cache may still sit in this parent (a second
    // initRender) or in another one: it is added once, here.
    if (render_->parent() == parent) {
        parent->reorderChild(render_.get(), target_->localZOrder());
    } else {
        if (render_->parent()) render_->removeFromParentAndCleanup(false);
        parent->addChild(render_.get(), target_->localZOrder());
    }
    return fresh;
}

void MDrawing::initRender(const std::string& key, const std::string& maskFile, bool cached) {
    maskFile_ = maskFile;
    // Only one source may be set, as reset reads it again later to redraw the first picture.
    renderSprite_.reset();
    target_->setVisible(false);
    if (prepareRender(key, cached)) drawInitialPicture();
}

void MDrawing::initRenderWithSprite(const std::string& key, KVSprite* sprite, bool cached) {
    maskFile_.clear();
    renderSprite_ = sprite;
    target_->setVisible(false);
    if (sprite) sprite->setVisible(false);
    if (prepareRender(key, cached)) drawInitialPicture();
}

void MDrawing::reset() {
    // Discards the paint by drawing the first picture again; a cached render loses it for later
    // users of the same key too.
    if (render_) drawInitialPicture();
}

// --- the tool --------------------------------------------------------------------------

void MDrawing::setCanvasPen(const std::string& penFile, const eng::Vec2& offset, float penSize) {
    // If the brush cannot be read the previous pen stays, yet the offset and the active flag are
    // still set.
    if (KVPen* pen = KVPen::create(penFile)) {
        pen->setPenSize(penSize);
        canvas_->setPen(pen);
    }
    setDrawingOffset(offset);
    drawingActive_ = true;
}

void MDrawing::setDrawingOffset(const eng::Vec2& offset) {
    const eng::Node* parent = parent_.get();
    // The offset is divided by the parent's scale: (30, 0) under a scale of 1.5 becomes (20, 0). A
    // missing parent or a zero scale counts as 1, which avoids a division by zero.
    const float scale = parent && parent->scale() != 0 ? parent->scale() : 1.0f;
    drawingOffset_ = offset / scale;
    canvas_->setTouchDrawOffset(drawingOffset_, true);
}

void MDrawing::setCurSpriteImage(KVSprite* sprite) {
    curSpriteImage_ = sprite;
}

KVSprite* MDrawing::getSpriteClone() {
    KVBase* copy = target_->clone(true, true);
    auto* sprite = copy ? dynamic_cast<KVSprite*>(copy->nodeInstance()) : nullptr;
    if (!sprite) return nullptr;
    sprite->setVisible(true);
    // drawCanvasEffectToRender places the sprite by its saved position, so moving the clone later
    // does not shift the painted picture.
    sprite->saveCurrentPosition();
    return sprite;
}

void MDrawing::setWashModeEnable(bool on) {
    eng::Node* parent = parent_.get();
    if (!washSprite_ && parent) {
        washSprite_ = KVSprite::create(kWashPenFile);
        if (washSprite_) {
            washSprite_->setOpacity(kWashOpacity);
            washSprite_->setScale(kWashScale);
            washSprite_->setVisible(false);
            washSprite_->setPosition(kWashParked);
            parent->addChild(washSprite_.get());
        } else {
            logLine("setWashModeEnable", std::string("no wash brush \"") + kWashPenFile + "\"");
        }
    }
    washMode_ = on;
    if (!washSprite_) return;
    // Switching on twice would otherwise leave two repeats stamping side by side.
    washSprite_->stopAllActions();
    if (on) {
        // The action belongs to a sprite in the parent and may outlast this drawing, hence a weak
        // reference checked at each call. The delay comes first, so the first stamp falls 0.2
        // seconds after switching on.
        eng::WeakPtr<MDrawing> self(this);
        eng::Action* repeat = eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(kWashInterval), eng::CallFunc::create([self] {
                 if (MDrawing* d = self.get(); d && d->washMode_) d->washStamp();
             })}));
        repeat->setTag(kWashActionTag);
        washSprite_->runAction(repeat);
    } else {
        washSprite_->setVisible(false);
        washSprite_->setPosition(kWashParked);
    }
}

void MDrawing::washStamp() {
    KVSprite* wash = washSprite_.get();
    const eng::Vec2 kept = wash->position();
    wash->setScale(kWashStampScale);
    wash->setVisible(true);
    wash->setPosition(kept - drawingRect_.origin);
    eng::RenderTexture* canvasRender = canvas_->getRender();
    // A begin without a clear adds the stamp to the strokes already there, so the next composite
    // treats it as one of them.
    canvasRender->begin();
    canvasRender->renderNode(wash);
    canvasRender->end();
    flushRenderer();
    wash->setPosition(kept);
    wash->setVisible(false);
    wash->setScale(kWashScale);
}

// --- strokes ---------------------------------------------------------------------------

eng::Vec2 MDrawing::canvasToParent(const eng::Vec2& p) const {
    const eng::Node* parent = parent_.get();
    const eng::Vec2 world = canvas_->convertToWorldSpace(p);
    return parent ? parent->convertToNodeSpace(world) : world;
}

void MDrawing::doCanvasTouchBegan(const eng::Touch* touch) {
    if (!render_) {
        // Nothing to paint on yet: the stroke does nothing.
        logLine("doCanvasTouchBegan", "a stroke before initRender is ignored");
        return;
    }
    setEnabled(true, true);
    if (!touch) return;
    effectiveDrawing_ = false;
    canvas_->doTouchBegan(touch);
}

void MDrawing::doCanvasTouchMoved(const eng::Touch* touch) {
    if (!touch || !render_) return;
    canvas_->doTouchMoved(touch);
    // The same offset the canvas was given, so the wash sprite and the bounds test follow the
    // brush, not the finger.
    const eng::Vec2 p = canvas_->convertTouchToNodeSpace(*touch) + drawingOffset_;
    if (washMode_ && washSprite_) {
        const eng::Node* washParent = washSprite_->parent();
        const eng::Vec2 world = canvas_->convertToWorldSpace(p);
        washSprite_->setPosition(washParent ? washParent->convertToNodeSpace(world) : world);
    }
    if (!drawingRect_.containsPoint(canvasToParent(p))) return;
    effectiveDrawing_ = true;
    if (!soundKey_.empty() && !Common::sound.isPlaying(soundKey_)) Common::sound.play(soundKey_);
}

void MDrawing::doCanvasTouchEnded(const eng::Touch* touch) {
    if (touch) canvas_->doTouchEnded(touch);
    drawingActive_ = false;
    effectiveDrawing_ = false;
    if (washMode_) setWashModeEnable(false);
    eraseOnly = false;
    setDrawingOffset({0, 0});
    setEnabled(false, true);
    curSpriteImage_.reset();
    effectRender_->clear(0, 0, 0, 0);
    // Strokes left here would be applied again by the next stroke's first composite.
    canvas_->clear(0, 0, 0, 0);
    flushRenderer();
}

void MDrawing::setEffectiveDrawing(bool effective, float delay) {
    if (delay <= 0) {
        effectiveDrawing_ = effective;
        return;
    }
    runActionDelay(delay, [this, effective] { effectiveDrawing_ = effective; });
}

// --- compositing -----------------------------------------------------------------------

int64_t MDrawing::compositeIntervalMs(float dt) {
    // 200 ms, longer when frames take longer than a 16th of a second's share.
    const double slow = double(dt) * 1000.0 * 0.0625 - 1.0;
    // A 16 ms frame gives 16 * 0.0625 - 1 = 0, so 200 ms; a 32 ms frame gives 1, so 600 ms.
    // Shorter frames never go below 200.
    return int64_t(200.0 + std::max(0.0, slow * 400.0));
}

void MDrawing::update(float dt) {
    if (!isEnabled()) return;
    if (!KVUtils::canClick(kThrottleKey, compositeIntervalMs(dt))) return;
    if (!drawingActive_) return;
    composite();
}

void MDrawing::composite() {
    // No render yet: nothing to apply the strokes to.
    if (!render_ || !canvas_) return;
    canvas_->setVisible(true);
    if (eraseOnly) {
        drawCanvasEffectToRender(render_.get(), false, nullptr);
    } else {
        // Erasing first lets the sprite replace the old paint instead of only covering it. While
        // the strokes stay on the canvas each pass erases again: an alpha of 0.5 leaves 50
        // percent, then 25.
        if (!skipErase) drawCanvasEffectToRender(render_.get(), false, nullptr);
        if (eng::Node* parent = parent_.get(); parent && effectRender_->parent() == parent)
            parent->reorderChild(effectRender_.get(), render_->localZOrder());
        if (curSpriteImage_)
            drawCanvasEffectToRender(effectRender_.get(), true, curSpriteImage_.get());
    }
    canvas_->setPosition(canvasPosition_);
    canvas_->setVisible(false);

    // What was painted through goes onto the render.
    const eng::Vec2 kept = effectRender_->position();
    effectRender_->setVisible(true);
    // Both renders were made the same size, so a centre at half that size, (52, 32) for 104 by 64,
    // lays one exactly over the other.
    effectRender_->setPosition(canvas_->contentSize().width / 2, canvas_->contentSize().height / 2);
    render_->begin();
    render_->renderNode(effectRender_.get());
    render_->end();
    flushRenderer();
    effectRender_->setPosition(kept);
    effectRender_->setVisible(false);
}

void MDrawing::drawCanvasEffectToRender(eng::RenderTexture* target, bool maskMode,
                                        KVSprite* sprite) {
    // Into the target's space: its bottom-left corner at (0, 0).
    const eng::Vec2 toTarget =
        eng::Vec2{float(target->pixelsWide()) / 2, float(target->pixelsHigh()) / 2} -
        target->position();
    // For a 104 by 64 render centred at (100, 70) the shift is (52, 32) - (100, 70) = (-48, -38),
    // which brings a canvas at (100, 70) to (52, 32).
    canvas_->setPosition(canvasPosition_ + toTarget);
    eng::Sprite* stroke = canvas_->getCanvasSprite();
    if (!maskMode) {
        // The target keeps only (1 - stroke alpha) of itself.
        stroke->setBlendFunc(kErase);
        target->begin();
        target->renderNode(canvas_.get());
        target->end();
    } else {
        // The sprite survives only where the strokes are, in proportion to their alpha.
        target->beginWithClear(0, 0, 0, 0);
        if (sprite) {
            const eng::Vec2 kept = sprite->position();
            sprite->setPosition(sprite->getSavedPosition() + toTarget);
            target->renderNode(sprite);
            sprite->setPosition(kept);
        }
        // The mask must come after the sprite, since it scales what the target already holds.
        stroke->setBlendFunc(kMask);
        target->renderNode(canvas_.get());
        target->end();
    }
    flushRenderer();
    // The canvas sprite keeps its blend function between draws, so the normal one is put back.
    stroke->setBlendFunc(eng::BlendFunc::premultipliedAlpha());
}

void MDrawing::onExit() {
    if (washSprite_) washSprite_->stopActionByTag(kWashActionTag);
    // The repeat is gone, so the flag goes with it; setWashModeEnable must be called again to
    // resume.
    washMode_ = false;
    KVLayer::onExit();
}
