/*
 * Fits a design resolution into the device frame, and turns the host's raw touches and keys into
 * events for the director's dispatcher. The frame size and the design size may arrive in either
 * order; once a design size is set, a change of either recomputes the scales and the viewport,
 * which the coordinate conversions read. A touch lives in one map under the host's raw id from
 * begin until end or cancel. Its position is converted when it arrives, so a later resolution
 * change does not move stored touches.
 */
#include "engine/view.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"

#include <algorithm>
#include <cmath>

namespace eng {

View::View() = default;

// Fingers still down are dropped without an event; cancelAllTouches is the call that tells
// listeners.
void View::reset() {
    touches_.clear();
    frameSize_ = {};
    designSize_ = {};
    hasDesignSize_ = false;
    policy_ = ResolutionPolicy::ShowAll;
    scaleX_ = scaleY_ = 1;
    viewport_ = {};
}

void View::setFrameSize(const Size& pixels) {
    frameSize_ = pixels;
    if (hasDesignSize_)
        updateDesignResolution();
    else
        viewport_ = {0, 0, pixels.width, pixels.height};
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // An unusable size leaves the previous design size and policy in force, and keeps zero out of
    // the divisions in updateDesignResolution.
    if (width <= 0 || height <= 0) {
        ENG_ERROR("engine", "design resolution %.1f x %.1f is not usable", width, height);
        return;
    }
    designSize_ = {width, height};
    policy_ = policy;
    hasDesignSize_ = true;
    updateDesignResolution();
}

// With a 960 x 640 design on a 1920 x 1080 frame the raw scales are 2 and 1.6875. NoBorder takes
// 2, so the design area is 1280 pixels high and the viewport starts at y = -100; ShowAll takes
// 1.6875 and leaves bars of 150 pixels left and right.
void View::updateDesignResolution() {
    // A zero frame would give zero scales, and frameToDesign and visibleSize divide by them.
    if (frameSize_.width <= 0 || frameSize_.height <= 0) {
        scaleX_ = scaleY_ = 1;
        viewport_ = {0, 0, designSize_.width, designSize_.height};
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::ExactFit:
        break;
    case ResolutionPolicy::NoBorder:
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::ShowAll:
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::FixedHeight:
        scaleX_ = scaleY_;
        // The given width is replaced, rounded up so that the design area reaches both frame
        // edges: a height of 640 on a 1920 x 1080 frame gives 1920 / 1.6875, so 1138.
        designSize_.width = std::ceil(frameSize_.width / scaleX_);
        break;
    case ResolutionPolicy::FixedWidth:
        scaleY_ = scaleX_;
        designSize_.height = std::ceil(frameSize_.height / scaleY_);
        break;
    }
    float w = designSize_.width * scaleX_;
    float h = designSize_.height * scaleY_;
    viewport_ = {(frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h};
}

Size View::visibleSize() const {
    if (hasDesignSize_ && policy_ == ResolutionPolicy::NoBorder)
        return {frameSize_.width / scaleX_, frameSize_.height / scaleY_};
    return designSize_.empty() ? frameSize_ : designSize_;
}

// Half of what is cropped: a 960 x 640 design showing 960 x 540 points starts at (0, 50).
Vec2 View::visibleOrigin() const {
    if (hasDesignSize_ && policy_ == ResolutionPolicy::NoBorder) {
        Size visible = visibleSize();
        return {(designSize_.width - visible.width) / 2, (designSize_.height - visible.height) / 2};
    }
    return {};
}

// The subtraction from the height flips y. In the 1920 x 1080 NoBorder case, pixel y 0 gives 640 -
// 100 / 2 = 590, the top of the visible area (50 + 540).
Vec2 View::frameToDesign(Vec2 pixel) const {
    float height = designSize_.empty() ? frameSize_.height : designSize_.height;
    return {(pixel.x - viewport_.origin.x) / scaleX_,
            height - (pixel.y - viewport_.origin.y) / scaleY_};
}

Vec2 View::designToFrame(Vec2 point) const {
    float height = designSize_.empty() ? frameSize_.height : designSize_.height;
    return {point.x * scaleX_ + viewport_.origin.x,
            (height - point.y) * scaleY_ + viewport_.origin.y};
}

int View::freeSlot() const {
    for (int slot = 0; slot < kMaxTouches; ++slot) {
        bool used = std::any_of(touches_.begin(), touches_.end(),
                                [slot](const auto& entry) { return entry.second.id() == slot; });
        if (!used) return slot;
    }
    return -1;
}

void View::handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    std::vector<intptr_t> began;
    for (int i = 0; i < count; ++i) {
        if (touches_.count(ids[i])) continue; // already down: the host repeated itself
        int slot = freeSlot();
        // A finger without a slot gets no entry, so its later moves and its end are skipped as
        // unknown ids.
        if (slot < 0) continue;
        Vec2 pixel{xs[i], ys[i]};
        touches_.emplace(ids[i], Touch(slot, frameToDesign(pixel), pixel));
        began.push_back(ids[i]);
    }
    if (began.empty()) return;
    std::vector<Touch*> list;
    for (intptr_t id : began)
        list.push_back(&touches_.at(id));
    EventTouch event(TouchPhase::Began, std::move(list));
    Director::instance().eventDispatcher().dispatchEvent(&event);
}

void View::handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> list;
    for (int i = 0; i < count; ++i) {
        auto it = touches_.find(ids[i]);
        if (it == touches_.end()) continue;
        Vec2 pixel{xs[i], ys[i]};
        it->second.moveTo(frameToDesign(pixel), pixel);
        list.push_back(&it->second);
    }
    if (list.empty()) return;
    EventTouch event(TouchPhase::Moved, std::move(list));
    Director::instance().eventDispatcher().dispatchEvent(&event);
}

void View::finishTouches(TouchPhase phase, int count, const intptr_t ids[], const float xs[],
                         const float ys[]) {
    // Copies carry the last position; the finger's slot is free again at once.
    std::vector<Touch> copies;
    for (int i = 0; i < count; ++i) {
        auto it = touches_.find(ids[i]);
        if (it == touches_.end()) continue;
        Vec2 pixel{xs[i], ys[i]};
        it->second.moveTo(frameToDesign(pixel), pixel);
        copies.push_back(it->second);
        // Erased before the dispatch, so listeners already see the lower activeTouchCount.
        touches_.erase(it);
    }
    if (copies.empty()) return;
    std::vector<Touch*> list;
    // Pointers are taken only once the vector is full, since growing it would move the copies.
    for (Touch& t : copies)
        list.push_back(&t);
    EventTouch event(phase, std::move(list));
    Director::instance().eventDispatcher().dispatchEvent(&event);
}

void View::handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    finishTouches(TouchPhase::Ended, count, ids, xs, ys);
}

void View::handleTouchesCancel(int count, const intptr_t ids[], const float xs[],
                               const float ys[]) {
    finishTouches(TouchPhase::Cancelled, count, ids, xs, ys);
}

// The ids and positions are copied out first because finishTouches erases from the map that this
// loop walks.
void View::cancelAllTouches() {
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    for (auto& [id, touch] : touches_) {
        ids.push_back(id);
        xs.push_back(touch.locationInView().x);
        ys.push_back(touch.locationInView().y);
    }
    if (!ids.empty())
        handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

void View::handleKey(KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    Director::instance().eventDispatcher().dispatchEvent(&event);
}

} // namespace eng
