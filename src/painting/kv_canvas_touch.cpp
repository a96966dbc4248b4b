// KVCanvas: strokes from touches, its own touch handling, undo and random colours.
#include "engine/log.h"
#include "engine/texture.h"
#include "painting/kv_canvas.h"
#include "platform/kv_utils_time.h"

#include <algorithm>
#include <string>

namespace {

// Points of a smooth stroke closer than this to the last one are dropped.
constexpr float kSmoothMinDistance = 5.0f;

void logLine(const char* operation, const std::string& message) {
    ENG_LOG("KVUtils", "%s: %s", operation, message.c_str());
}

} // namespace

// --- strokes from touches --------------------------------------------------------------

eng::Vec2 KVCanvas::touchPoint(const eng::Touch& touch) const {
    // With the canvas shown at twice its size, an offset of 10 moves the point 10 canvas pixels
    // when added after the conversion, but only 5 when added before it.
    eng::Vec2 p = offsetInNodeSpace_ ? convertTouchToNodeSpace(touch) + touchDrawOffset_
                                     : convertToNodeSpace(touch.location() + touchDrawOffset_);
    // The flip comes after the offset, so an upward offset moves a flipped point down. On a canvas
    // 512 high, y 100 becomes 412.
    if (flipY_) p.y = float(height_) - p.y;
    return p;
}

void KVCanvas::setTouchDrawOffset(const eng::Vec2& offset, bool inNodeSpace) {
    touchDrawOffset_ = offset;
    offsetInNodeSpace_ = inNodeSpace;
}

// The order matters: the undo picture is taken before the first stamp, so undoing removes the
// whole stroke, and the pen's colour is saved before stamping can advance it, so the smooth redraw
// at the end can start from the same colour. onBegan_ runs ahead of all of this, onBeganAfter_
// once the first point is drawn.
void KVCanvas::doTouchBegan(const eng::Touch* touch) {
    if (!pen_ || !touch) return;
    touchDrawing_ = true;
    if (onBegan_) onBegan_(this, touch);
    if (undoEnabled_) pushUndo();
    lastPoint_ = touchPoint(*touch);
    if (smoothStroke_) {
        strokePoints_.clear();
        smoothPoints_.clear();
        strokePoints_.push_back(lastPoint_);
        pen_->backupPenColor();
    }
    beginContinuousLine(true);
    beginDraw();
    drawPoint(lastPoint_);
    endDraw();
    if (onBeganAfter_) onBeganAfter_(this, touch);
}

void KVCanvas::doTouchMoved(const eng::Touch* touch) {
    // A move belongs to a stroke that began.
    if (!pen_ || !touch || dotsOnly_ || !touchDrawing_) return;
    const eng::Vec2 p = touchPoint(*touch);
    if (smoothStroke_) {
        // lastPoint_ stays put when a move is dropped, so slow movement adds up: 3 pixels are
        // ignored, and 3 more the same way make 6 and are taken. onDrawing_ is not called for
        // dropped moves.
        if (p.distance(lastPoint_) < kSmoothMinDistance) return;
        strokePoints_.push_back(p);
    }
    beginDraw();
    drawLine(lastPoint_, p);
    endDraw();
    lastPoint_ = p;
    if (onDrawing_) onDrawing_(this, touch);
}

void KVCanvas::doTouchEnded(const eng::Touch* touch) {
    if (!touchDrawing_) return;
    if (!pen_) {
        // touchBegan refuses new strokes while this is set, so it is cleared even when the pen was
        // taken away in the middle of a stroke.
        touchDrawing_ = false;
        return;
    }
    endContinuousLine(true);
    // touchDrawing_ is still true during the callback, so isTouchDrawing answers yes there.
    if (onEnd_) onEnd_(this, touch);
    touchDrawing_ = false;
}

// Every call sets all three modes, so a mode left out is turned off. The listener is registered
// here only for a running canvas; otherwise autoAddTouchEventListener reads the flag. Disabling
// leaves a registered listener in place, and touchBegan then hands touches to KVLayer.
void KVCanvas::setTouchDrawEnabled(bool enabled, bool previewOnly, bool smoothStroke,
                                   bool dotsOnly) {
    touchDrawEnabled_ = enabled;
    previewOnly_ = previewOnly;
    smoothStroke_ = smoothStroke;
    dotsOnly_ = dotsOnly;
    if (enabled && isRunning() && isAutoRegisterTouchEventListener())
        addTouchEventListener(true, isZoomAble() || isRotateAble());
}

void KVCanvas::autoAddTouchEventListener() {
    if (!isAutoRegisterTouchEventListener()) return;
    addTouchEventListener(isClickAble() || isMoveAble() || touchDrawEnabled_,
                          isZoomAble() || isRotateAble());
}

bool KVCanvas::touchBegan(eng::Touch* touch) {
    if (!touchDrawEnabled_) return KVLayer::touchBegan(touch);
    // One stroke at a time: a second finger is not taken.
    if (!touch || !isEnabled() || touchDrawing_) return false;
    // The test uses the point the stroke would start from, offset and flip included, not the
    // finger's raw place.
    if (!touchDrawOutside_ && !touchRect_.containsPoint(touchPoint(*touch))) return false;
    // The result is ignored: a drawing canvas takes the touch whatever the layer answers.
    KVLayer::touchBegan(touch);
    doTouchBegan(touch);
    return true;
}

void KVCanvas::touchMoved(eng::Touch* touch) {
    KVLayer::touchMoved(touch);
    if (touchDrawEnabled_) doTouchMoved(touch);
}

void KVCanvas::touchEnded(eng::Touch* touch) {
    KVLayer::touchEnded(touch);
    if (touchDrawEnabled_) doTouchEnded(touch);
}

void KVCanvas::touchCancelled(eng::Touch* touch) {
    KVLayer::touchCancelled(touch);
    // The framework part ends only touches it took itself; the stroke ends here.
    if (touchDrawEnabled_) doTouchEnded(touch);
}

// --- undo ----------------------------------------------------------------------------------

void KVCanvas::doEventUndoChanged(CanvasUndoType type) {
    if (onUndoChanged_) onUndoChanged_(this, type);
}

// Enabling again replaces the whole stack with `images`. Given 5 images and a limit of 3, the
// first two are dropped and the newest three stay. No undo callback is sent.
void KVCanvas::setEnableUndo(bool enabled, int limit, std::vector<eng::Image> images) {
    if (!enabled) {
        undoEnabled_ = false;
        releaseUndoTextures();
        return;
    }
    undoEnabled_ = true;
    undoLimit_ = std::max(1, limit);
    undoImages_.assign(std::make_move_iterator(images.begin()),
                       std::make_move_iterator(images.end()));
    while (int(undoImages_.size()) > undoLimit_)
        undoImages_.pop_front();
}

void KVCanvas::pushUndo() {
    eng::Image picture = getCanvasImageNew();
    if (picture.empty()) {
        ENG_WARN("KVUtils", "%s: %s", "pushUndo", "get render image failed.");
        return;
    }
    CanvasUndoType type = CanvasUndoPushed;
    // The limit is raised to at least one because undoLimit_ is 0 until undo is enabled, and
    // pushUndo can be called directly before that. With a limit of 10 and 10 pictures kept, the
    // oldest goes before the new one is added.
    if (!undoImages_.empty() && int(undoImages_.size()) >= std::max(1, undoLimit_)) {
        undoImages_.pop_front();
        logLine("pushUndo", "pop first: " + std::to_string(undoImages_.size()));
        type = CanvasUndoPushedDroppingOldest;
    }
    undoImages_.push_back(std::move(picture));
    logLine("pushUndo", "push undo: " + std::to_string(undoImages_.size()));
    doEventUndoChanged(type);
}

bool KVCanvas::undo() {
    if (undoImages_.empty()) return false;
    mainRender_->flush(); // drawing still queued would land on the restored picture
    if (!mainRender_->setImage(undoImages_.back())) {
        ENG_WARN("KVUtils", "%s: %s", "undo", "the kept picture could not be restored");
        return false;
    }
    mainRender_->texture()->setFilter(eng::TextureFilter::Bilinear);
    // Dropped only after it was restored, so a failed undo keeps the picture for another try.
    undoImages_.pop_back();
    logLine("undo", "undo: " + std::to_string(undoImages_.size()));
    doEventUndoChanged(CanvasUndoUndone);
    return true;
}

void KVCanvas::clearUndo(bool notify) {
    releaseUndoTextures();
    if (notify) doEventUndoChanged(CanvasUndoCleared);
}

// --- random colours ------------------------------------------------------------------------

void KVCanvas::clearWithRandomColor() {
    eng::Color3B c;
    if (randomColors_.empty())
        c = {uint8_t(KVUtils::randomInt(256)), uint8_t(KVUtils::randomInt(256)),
             uint8_t(KVUtils::randomInt(256))};
    else
        c = randomColors_[size_t(KVUtils::randomInt(int(randomColors_.size())))];
    // Bytes become components from 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
}
