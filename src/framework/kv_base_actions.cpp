// KVBase: saved properties, their restoring, and the action shortcuts.
#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "engine/action_interval.h"
#include "engine/node.h"
#include "framework/kv_actions.h"
#include "framework/kv_base.h"

#include <cmath>

// --- saving --------------------------------------------------------------------

void KVBase::saveCurrentPosition() {
    savedPosition_ = node_->position();
}

void KVBase::saveCurrentScale() {
    // The two axes are kept apart, so a node that is stretched or flipped on one axis gets its
    // exact shape back.
    savedScaleX_ = node_->scaleX();
    savedScaleY_ = node_->scaleY();
}

void KVBase::saveCurrentZOrder() {
    savedZOrder_ = node_->localZOrder();
}

void KVBase::saveCurrentGlobalZOrder() {
    // The cast drops the fraction: an order of 2.5 is stored as 2 and comes back from
    // restoreSavedGlobalZOrder as 2.0. Only whole orders survive the round trip.
    savedGlobalZOrder_ = int(node_->globalZOrder());
}

void KVBase::saveCurrentRotation() {
    savedRotation_ = node_->rotation();
}

void KVBase::saveCurrentVisible() {
    savedVisible_ = node_->isVisible();
}

void KVBase::saveCurrentOpacity() {
    savedOpacity_ = node_->opacity();
}

void KVBase::saveCurrentEnabled(bool recursive) {
    savedEnabled_ = isEnabled();
    if (!recursive) return;
    // Each KVBase child records its own state and passes the call on, so a mixed subtree is
    // remembered node by node. The branch ends at a child that is not a KVBase, since
    // convertToKVBase gives null there.
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children)
        if (KVBase* kv = convertToKVBase(child.get())) kv->saveCurrentEnabled(true);
}

void KVBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentRotation();
    saveCurrentVisible();
    // Only this node's own state is taken. A later restoreSavedEnabled(true) also reads the
    // children's saved values, so call saveCurrentEnabled(true) before it when the whole subtree
    // is to come back.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

void KVBase::setSavedEnabled(bool enabled, bool recursive) {
    savedEnabled_ = enabled;
    if (!recursive) return;
    // This only writes a field and runs no code of the child, so the list can be walked in place,
    // without the local copy the other walks take.
    for (const auto& child : node_->children())
        if (KVBase* kv = convertToKVBase(child.get())) kv->savedEnabled_ = enabled;
}

// --- restoring -----------------------------------------------------------------

void KVBase::restoreSavedPosition(float duration) {
    // A duration of zero or less sets the position at once. Neither branch stops actions already
    // running, so an earlier move still under way goes on writing the position too.
    if (duration > 0)
        node_->runAction(eng::MoveTo::create(duration, savedPosition_));
    else
        node_->setPosition(savedPosition_);
}

void KVBase::restoreSavedScale(float duration) {
    if (duration > 0) {
        node_->runAction(eng::ScaleTo::create(duration, savedScaleX_, savedScaleY_));
    } else {
        node_->setScaleX(savedScaleX_);
        node_->setScaleY(savedScaleY_);
    }
}

void KVBase::restoreSavedRotation(float duration) {
    if (duration > 0)
        node_->runAction(eng::RotateTo::create(duration, savedRotation_));
    else
        node_->setRotation(savedRotation_);
}

void KVBase::restoreSavedOpacity(float duration) {
    if (duration > 0)
        node_->runAction(eng::FadeTo::create(duration, savedOpacity_));
    else
        node_->setOpacity(savedOpacity_);
}

void KVBase::restoreSavedZOrder() {
    node_->setLocalZOrder(savedZOrder_);
}

void KVBase::restoreSavedGlobalZOrder() {
    node_->setGlobalZOrder(float(savedGlobalZOrder_));
}

void KVBase::restoreSavedVisible() {
    node_->setVisible(savedVisible_);
}

void KVBase::restoreSavedEnabled(bool recursive) {
    // False keeps setEnabled to this node. The children are not given this node's value; in a
    // recursive call each one restores what it saved itself.
    setEnabled(savedEnabled_, false);
    if (!recursive) return;
    // The loop walks its own copy of the list, so it stays valid even if something run by
    // setEnabled adds or removes children.
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children)
        if (KVBase* kv = convertToKVBase(child.get())) kv->restoreSavedEnabled(true);
}

void KVBase::restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter,
                                  bool recursive, float delay, std::function<void()> done) {
    // The first step applies enabledBefore ahead of the delay, so that state holds through both
    // the wait and the move; enabledAfter follows once the node has arrived. Unlike the version
    // with only a duration, this one goes through actions even when duration is zero.
    std::vector<eng::FiniteTimeAction*> steps{KVActionSetEnabled::create(enabledBefore, recursive),
                                              eng::DelayTime::create(delay),
                                              eng::MoveTo::create(duration, savedPosition_),
                                              KVActionSetEnabled::create(enabledAfter, recursive)};
    // Added last, so the callback finds the node in place with enabledAfter applied, and a state
    // it sets itself is not overwritten by this sequence.
    if (done) steps.push_back(eng::CallFunc::create(std::move(done)));
    node_->runAction(eng::Sequence::create(steps));
}

// --- shortcuts -----------------------------------------------------------------

eng::Action* KVBase::runActionMoveTo(float duration, const eng::Vec2& position, float delay) {
    eng::FiniteTimeAction* move = eng::MoveTo::create(duration, position);
    // The action returned is the one that was started: the whole sequence with a delay, the bare
    // move without. Stopping it therefore cancels the wait as well.
    if (delay > 0)
        return node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), move));
    return node_->runAction(move);
}

eng::Action* KVBase::runActionMoveIn(float duration, const eng::Vec2& offset, float delay) {
    // The current position becomes the end of the move, so the node must already stand at its
    // final place. At (100, 50) with offset (0, -200) it jumps to (100, -150), stays hidden for
    // the delay, then appears and moves back to (100, 50). A second call halfway would take the
    // halfway point as the goal.
    const eng::Vec2 p = node_->position();
    node_->setPosition(p + offset);
    node_->setVisible(false);
    return node_->runAction(eng::Sequence::create(
        eng::DelayTime::create(delay), eng::Show::create(), eng::MoveTo::create(duration, p)));
}

eng::Action* KVBase::runActionMoveOut(float duration, const eng::Vec2& offset, float delay) {
    const eng::Vec2 p = node_->position();
    // Place comes after Hide, so the jump back is not seen. The node ends hidden at its starting
    // position, ready for runActionMoveIn, which reads its goal from there.
    return node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                                  eng::MoveTo::create(duration, p + offset),
                                                  eng::Hide::create(), eng::Place::create(p)));
}

eng::Action* KVBase::runActionDelay(float delay, std::function<void()> fn) {
    return node_->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(std::move(fn))));
}

eng::Action* KVBase::runActionRepeat(float delay, unsigned times, std::function<void()> fn) {
    // The delay belongs to the repeated part, so it comes before each call: with delay 0.5 and
    // times 3, fn runs at about 0.5, 1.0 and 1.5 seconds.
    return node_->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(std::move(fn))),
        times));
}

eng::Action* KVBase::runActionRepeatForever(float delay, std::function<void()> fn) {
    // As in runActionRepeat, the first call waits for one delay. The action has no end of its own;
    // keep the returned pointer or stop the node's actions to finish it.
    return node_->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(delay), eng::CallFunc::create(std::move(fn)))));
}

eng::Action* KVBase::runActionDelayRemoveSelf(float delay) {
    return node_->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::RemoveSelf::create(true)));
}

// --- fading --------------------------------------------------------------------

void KVBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions) {
    // A target of 0 or more does not reset the opacity in fadeNodeTo, so it is cleared here. This
    // happens at once, which keeps an already visible node transparent during the delay.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopActions);
}

void KVBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                           bool stopActions) {
    // Every node reached returns to its own level: a child at 128 and another at 255 both start
    // from 0 and end at 128 and 255.
    runActionFadeTo(duration, -1, delay, show, depth, stopActions);
}

void KVBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                         bool stopActions) {
    // Each KVBase reached uses its own savedOpacity_, so the children need their opacity saved as
    // well; saveCurrentProperties on the parent covers the parent alone.
    runActionFadeTo(duration, -2, delay, show, depth, stopActions);
}

void KVBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions) {
    const bool cascades = node_->isCascadeOpacityEnabled();
    // A layer that does not cascade its opacity has no fade of its own. It leaves that to its
    // children and waits delay + duration before hiding, so with 0.5 and 0.3 it goes at 0.8, when
    // they are done.
    if (instanceType_ != KVInstanceTypeLayer || cascades) {
        if (stopActions) node_->stopAllActions();
        node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                               eng::FadeOut::create(duration),
                                               hide ? eng::Hide::create() : nullptr));
    } else if (hide) {
        // The children do the fading; the layer only goes at the end.
        node_->runAction(
            eng::Sequence::create(eng::DelayTime::create(delay + duration), eng::Hide::create()));
    }
    // A cascading node hands its opacity down, so its one fade covers the subtree; fading the
    // children too would darken them twice.
    if (cascades) return;
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children) {
        if (KVBase* kv = convertToKVBase(child.get())) {
            // For KVBase descendants depth limits the hiding, not the fading. With depth 1 the
            // children fade and hide, while the grandchildren fade but stay visible.
            kv->runActionFadeOut(duration, delay, depth > 0 ? hide : false, depth - 1, stopActions);
        } else if (child->isVisible()) {
            if (stopActions) child->stopAllActions();
            child->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                                   eng::FadeOut::create(duration),
                                                   hide ? eng::Hide::create() : nullptr));
        }
    }
}

namespace {

// The fade of one node toward target (-1 its current opacity, -2 `saved`; a
// negative target starts from 0).
void fadeNodeTo(eng::Node* node, float duration, int target, uint8_t saved, float delay, bool show,
                bool stopActions) {
    // Stopping comes first, since stopAllActions after runAction would also end the new fade.
    if (stopActions) node->stopAllActions();
    uint8_t to;
    if (target < 0) {
        // The opacity must be read before it is set to 0 below, or target -1 would fade to
        // nothing. During an unfinished fade it is the level of that moment, say 120, that becomes
        // the goal. Other negative targets keep their low byte: -3 gives 253.
        to = target == -1 ? node->opacity() : target == -2 ? saved : uint8_t(target & 0xFF);
        node->setOpacity(0);
    } else {
        to = uint8_t(target > 255 ? 255 : target);
    }
    // Without show an empty delay fills the slot, so the sequence has the same three steps either
    // way. The cast gives both branches of the conditional a common type.
    eng::FiniteTimeAction* showing =
        show ? static_cast<eng::FiniteTimeAction*>(eng::Show::create()) : eng::DelayTime::create(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), showing,
                                          eng::FadeTo::create(duration, to)));
}

} // namespace

void KVBase::runActionFadeTo(float duration, int target, float delay, bool show, int depth,
                             bool stopActions) {
    const bool cascades = node_->isCascadeOpacityEnabled();
    if (instanceType_ != KVInstanceTypeLayer || cascades) {
        fadeNodeTo(node_, duration, target, savedOpacity_, delay, show, stopActions);
    } else if (show && !node_->isVisible()) {
        // Visibility is checked now, not after the delay: a layer visible at this moment gets no
        // Show, even if it is hidden in the meantime.
        node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create()));
    }
    if (cascades) return;
    // Depth counts the levels that may be shown; the fade itself goes on below them. With depth 1
    // hidden children appear, and hidden grandchildren fade without being shown.
    const bool childShow = depth > 0 ? show : false;
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children) {
        // Plain nodes have no savedOpacity_, so 255 stands in for it and target -2 brings them to
        // full opacity.
        if (KVBase* kv = convertToKVBase(child.get()))
            kv->runActionFadeTo(duration, target, delay, childShow, depth - 1, stopActions);
        else
            fadeNodeTo(child.get(), duration, target, 255, delay, childShow, stopActions);
    }
}
