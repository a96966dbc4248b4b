/*
 * Implements the keyframe kinds, each with its own effect on entry. For kinds that tween, onEnter
 * writes the keyframe's own value and stores the difference to the next keyframe, and apply later
 * adds a share of that difference, so apply relies on onEnter having run first. Visibility,
 * z-order, event and picture keyframes act on entry and store no difference. Where no node is
 * bound, the write to it is skipped. Clones copy the base properties and the value but not the
 * stored difference, which the next entry works out again.
 */
#include "engine/timeline_frames.h"

#include "engine/action_timeline.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/sprite_frame_cache.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Hands the new frame to the autorelease pool, so a caller that wants to keep it must hold its own
// reference.
template <class T>
T* make() {
    auto* frame = new T();
    frame->autorelease();
    return frame;
}

// The next keyframe when this one tweens towards it: same kind only.
template <class T>
const T* tweenTarget(const TimelineFrame& self, TimelineFrame* next) {
    // The cast gives null for a missing next keyframe and for one of another kind, so the callers
    // then store a zero difference and the value holds.
    return self.isTween() ? dynamic_cast<const T*>(next) : nullptr;
}

// Rounds and limits to a byte: from 200 with delta -100 at 0.25 gives 175. Should percent pass 1,
// as with 250 plus 10 at 1.5, 265 is held at 255 instead of wrapping to 9.
uint8_t channel(int from, int delta, float percent) {
    const long value = std::lround(static_cast<float>(from) + static_cast<float>(delta) * percent);
    return static_cast<uint8_t>(std::clamp(value, 0L, 255L));
}

} // namespace

// --- visibility ----------------------------------------------------------------

VisibleFrame* VisibleFrame::create() {
    return make<VisibleFrame>();
}

void VisibleFrame::onEnter(TimelineFrame*, int) {
    if (Node* n = node()) n->setVisible(visible_);
}

VisibleFrame* VisibleFrame::clone() const {
    VisibleFrame* copy = create();
    copy->cloneProperties(*this);
    copy->visible_ = visible_;
    return copy;
}

// --- position --------------------------------------------------------------------

PositionFrame* PositionFrame::create() {
    return make<PositionFrame>();
}

void PositionFrame::onEnter(TimelineFrame* next, int) {
    const auto* to = tweenTarget<PositionFrame>(*this, next);
    // Reset to zero without a target, so a difference left from an earlier entry cannot move the
    // node.
    delta_ = to ? to->position_ - position_ : Vec2{};
    if (Node* n = node()) n->setPosition(position_);
}

void PositionFrame::apply(float percent) {
    if (Node* n = node()) n->setPosition(position_ + delta_ * percent);
}

PositionFrame* PositionFrame::clone() const {
    PositionFrame* copy = create();
    copy->cloneProperties(*this);
    copy->position_ = position_;
    return copy;
}

// --- scale -----------------------------------------------------------------------

ScaleFrame* ScaleFrame::create() {
    return make<ScaleFrame>();
}

void ScaleFrame::onEnter(TimelineFrame* next, int) {
    const auto* to = tweenTarget<ScaleFrame>(*this, next);
    deltaX_ = to ? to->scaleX_ - scaleX_ : 0;
    deltaY_ = to ? to->scaleY_ - scaleY_ : 0;
    if (Node* n = node()) n->setScale(scaleX_, scaleY_);
}

void ScaleFrame::apply(float percent) {
    if (Node* n = node()) n->setScale(scaleX_ + deltaX_ * percent, scaleY_ + deltaY_ * percent);
}

ScaleFrame* ScaleFrame::clone() const {
    ScaleFrame* copy = create();
    copy->cloneProperties(*this);
    copy->scaleX_ = scaleX_;
    copy->scaleY_ = scaleY_;
    return copy;
}

// --- x and y rotation ---------------------------------------------------------

RotationSkewFrame* RotationSkewFrame::create() {
    return make<RotationSkewFrame>();
}

void RotationSkewFrame::onEnter(TimelineFrame* next, int) {
    const auto* to = tweenTarget<RotationSkewFrame>(*this, next);
    // The angles are subtracted as they stand, with no shortest way round: from 350 to 10 the
    // difference is -340, and the node turns back through 180 at the halfway point.
    deltaX_ = to ? to->rotationX_ - rotationX_ : 0;
    deltaY_ = to ? to->rotationY_ - rotationY_ : 0;
    if (Node* n = node()) {
        n->setRotationSkewX(rotationX_);
        n->setRotationSkewY(rotationY_);
    }
}

void RotationSkewFrame::apply(float percent) {
    if (Node* n = node()) {
        n->setRotationSkewX(rotationX_ + deltaX_ * percent);
        n->setRotationSkewY(rotationY_ + deltaY_ * percent);
    }
}

RotationSkewFrame* RotationSkewFrame::clone() const {
    RotationSkewFrame* copy = create();
    copy->cloneProperties(*this);
    copy->rotationX_ = rotationX_;
    copy->rotationY_ = rotationY_;
    return copy;
}

// --- colour ----------------------------------------------------------------------

ColorFrame* ColorFrame::create() {
    return make<ColorFrame>();
}

void ColorFrame::onEnter(TimelineFrame* next, int) {
    const auto* to = tweenTarget<ColorFrame>(*this, next);
    // Channels are subtracted one by one and the result may be negative, as from 200 to 50, which
    // gives -150; at percent 0.5 apply then sets 125.
    deltaR_ = to ? to->color_.r - color_.r : 0;
    deltaG_ = to ? to->color_.g - color_.g : 0;
    deltaB_ = to ? to->color_.b - color_.b : 0;
    if (Node* n = node()) n->setColor(color_);
}

void ColorFrame::apply(float percent) {
    if (Node* n = node())
        n->setColor({channel(color_.r, deltaR_, percent), channel(color_.g, deltaG_, percent),
                     channel(color_.b, deltaB_, percent)});
}

ColorFrame* ColorFrame::clone() const {
    ColorFrame* copy = create();
    copy->cloneProperties(*this);
    copy->color_ = color_;
    return copy;
}

// --- opacity ---------------------------------------------------------------------

AlphaFrame* AlphaFrame::create() {
    return make<AlphaFrame>();
}

void AlphaFrame::onEnter(TimelineFrame* next, int) {
    const auto* to = tweenTarget<AlphaFrame>(*this, next);
    delta_ = to ? to->alpha_ - alpha_ : 0;
    if (Node* n = node()) n->setOpacity(alpha_);
}

void AlphaFrame::apply(float percent) {
    // Opacity shares the rounding helper with colour: from 255 to 0 at 0.5 gives 127.5, which
    // rounds away from zero to 128.
    if (Node* n = node()) n->setOpacity(channel(alpha_, delta_, percent));
}

AlphaFrame* AlphaFrame::clone() const {
    AlphaFrame* copy = create();
    copy->cloneProperties(*this);
    copy->alpha_ = alpha_;
    return copy;
}

// --- anchor point ----------------------------------------------------------------

AnchorPointFrame* AnchorPointFrame::create() {
    return make<AnchorPointFrame>();
}

void AnchorPointFrame::onEnter(TimelineFrame* next, int) {
    const auto* to = tweenTarget<AnchorPointFrame>(*this, next);
    delta_ = to ? to->anchor_ - anchor_ : Vec2{};
    if (Node* n = node()) n->setAnchorPoint(anchor_);
}

void AnchorPointFrame::apply(float percent) {
    if (Node* n = node()) n->setAnchorPoint(anchor_ + delta_ * percent);
}

AnchorPointFrame* AnchorPointFrame::clone() const {
    AnchorPointFrame* copy = create();
    copy->cloneProperties(*this);
    copy->anchor_ = anchor_;
    return copy;
}

// --- z-order ---------------------------------------------------------------------

ZOrderFrame* ZOrderFrame::create() {
    return make<ZOrderFrame>();
}

void ZOrderFrame::onEnter(TimelineFrame*, int) {
    if (Node* n = node()) n->setLocalZOrder(zOrder_);
}

ZOrderFrame* ZOrderFrame::clone() const {
    ZOrderFrame* copy = create();
    copy->cloneProperties(*this);
    copy->zOrder_ = zOrder_;
    return copy;
}

// --- event -----------------------------------------------------------------------

EventFrame* EventFrame::create() {
    return make<EventFrame>();
}

void EventFrame::onEnter(TimelineFrame*, int currentFrameIndex) {
    // Fires only when playback stands on this very index. A jump to 15 enters a keyframe at 10
    // with 15 and stays silent, while playing from 5 to 15 enters it with 10 and fires.
    if (currentFrameIndex != frameIndex()) return;
    if (ActionTimeline* owner = actionTimeline()) owner->emitFrameEvent(this);
}

EventFrame* EventFrame::clone() const {
    EventFrame* copy = create();
    copy->cloneProperties(*this);
    copy->event_ = event_;
    return copy;
}

// --- picture ---------------------------------------------------------------------

TextureFrame* TextureFrame::create() {
    return make<TextureFrame>();
}

void TextureFrame::onEnter(TimelineFrame*, int) {
    auto* sprite = dynamic_cast<Sprite*>(node());
    if (!sprite || textureName_.empty()) return;
    // Saved here and put back below, so changing the picture leaves the blend function as it was.
    const BlendFunc blend = sprite->blendFunc();
    // The sprite frame cache is asked first; a name unknown there is tried as a texture, and if
    // that fails too a warning is logged.
    if (SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(textureName_))
        sprite->setSpriteFrame(frame);
    else if (!sprite->setTexture(textureName_))
        ENG_WARN("Timeline", "no picture \"%s\" for frame %d", textureName_.c_str(), frameIndex());
    sprite->setBlendFunc(blend);
}

TextureFrame* TextureFrame::clone() const {
    TextureFrame* copy = create();
    copy->cloneProperties(*this);
    copy->textureName_ = textureName_;
    return copy;
}

} // namespace eng
