/*
 * Implements small steps for action sequences: instant changes to a node or a sound, and a delay
 * of random length. Each clone is built from the stored parameters alone, so a copy starts without
 * a target. The enabled and user tag steps look up the target's framework part when they run and
 * do nothing if there is none.
 */
#include "framework/kv_actions.h"

#include "engine/node.h"
#include "framework/kv_base.h"
#include "platform/kv_utils_sound.h"
#include "platform/kv_utils_time.h"

namespace {

// The flag separates "no node was given" from "the given node has gone", which look alike in the
// weak pointer. In the second case the result is null and the action does nothing, instead of
// changing its target by mistake.
eng::Node* chosen(const eng::WeakPtr<eng::Node>& node, bool hasNode, eng::Node* target) {
    return hasNode ? node.get() : target;
}

} // namespace

KVActionShow* KVActionShow::create(eng::Node* node) {
    return eng::autoreleased(new KVActionShow(node));
}

KVActionShow* KVActionShow::clone() const {
    // The fields are copied one by one because create(node_.get()) would lose the flag once the
    // node has gone, and the copy would then act on its target.
    auto* copy = new KVActionShow(nullptr);
    copy->node_ = node_;
    copy->hasNode_ = hasNode_;
    return eng::autoreleased(copy);
}

void KVActionShow::execute() {
    if (eng::Node* node = chosen(node_, hasNode_, target())) node->setVisible(true);
}

KVActionHide* KVActionHide::create(eng::Node* node) {
    return eng::autoreleased(new KVActionHide(node));
}

KVActionHide* KVActionHide::clone() const {
    // Copies the flag along with the weak pointer, for the same reason as in KVActionShow.
    auto* copy = new KVActionHide(nullptr);
    copy->node_ = node_;
    copy->hasNode_ = hasNode_;
    return eng::autoreleased(copy);
}

void KVActionHide::execute() {
    if (eng::Node* node = chosen(node_, hasNode_, target())) node->setVisible(false);
}

KVActionSetZOrder* KVActionSetZOrder::create(int zOrder) {
    return eng::autoreleased(new KVActionSetZOrder(zOrder));
}

KVActionSetZOrder* KVActionSetZOrder::clone() const {
    return create(zOrder_);
}

void KVActionSetZOrder::execute() {
    if (target()) target()->setLocalZOrder(zOrder_);
}

KVActionSetEnabled* KVActionSetEnabled::create(bool enabled, bool recursive) {
    return eng::autoreleased(new KVActionSetEnabled(enabled, recursive));
}

KVActionSetEnabled* KVActionSetEnabled::clone() const {
    return create(enabled_, recursive_);
}

void KVActionSetEnabled::execute() {
    if (KVBase* kv = KVBase::convertToKVBase(target())) kv->setEnabled(enabled_, recursive_);
}

KVActionSetUserTag* KVActionSetUserTag::create(float tag) {
    return eng::autoreleased(new KVActionSetUserTag(tag));
}

KVActionSetUserTag* KVActionSetUserTag::clone() const {
    return create(tag_);
}

void KVActionSetUserTag::execute() {
    if (KVBase* kv = KVBase::convertToKVBase(target())) kv->setUserTag(tag_);
}

KVActionStopEffect* KVActionStopEffect::create(unsigned effectId) {
    return eng::autoreleased(new KVActionStopEffect(effectId));
}

KVActionStopEffect* KVActionStopEffect::clone() const {
    return create(effectId_);
}

void KVActionStopEffect::execute() {
    KVUtils::stopEffect(int(effectId_));
}

KVActionDelayTimeRandom::KVActionDelayTimeRandom(float minSeconds, float maxSeconds)
    : min_(minSeconds), max_(maxSeconds) {
    // Gives the action a valid duration before it is ever started.
    draw();
}

KVActionDelayTimeRandom* KVActionDelayTimeRandom::create(float minSeconds, float maxSeconds) {
    return eng::autoreleased(new KVActionDelayTimeRandom(minSeconds, maxSeconds));
}

KVActionDelayTimeRandom* KVActionDelayTimeRandom::clone() const {
    // The copy draws its own length, so it usually differs from this one's.
    return create(min_, max_);
}

void KVActionDelayTimeRandom::draw() {
    // A range that is empty or reversed draws nothing: the delay is min.
    const int steps = max_ > min_ ? int((max_ - min_) * 10000) : 0;
    const int drawn = steps > 0 ? KVUtils::randomInt(steps) : 0;
    // Works in steps of a ten-thousandth of a second: for a range of 1 to 1.5 there are 5000
    // steps, and a draw of 2500 gives 1.25 seconds. A range narrower than one step is cut to 0
    // steps and gives min.
    setDuration(min_ + float(drawn) / 10000.0f);
}

void KVActionDelayTimeRandom::startWithTarget(eng::Node* target) {
    // Drawn before the base class starts, so that the run begins with the new duration; a repeated
    // delay thus varies from round to round.
    draw();
    eng::ActionInterval::startWithTarget(target);
}
