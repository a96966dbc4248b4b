/*
 * One-shot actions that change their node's visibility, position or parent, or call a function.
 * Each one supplies execute(), which the base class calls only while a target is set, so the
 * target is used here without a null check. Clones are built from the stored parameters and start
 * with no run state.
 */
#include "engine/action_instant.h"

#include "engine/node.h"

namespace eng {

Show* Show::create() {
    return autoreleased(new Show);
}
Show* Show::clone() const {
    return create();
}
void Show::execute() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide);
}
Hide* Hide::clone() const {
    return create();
}
void Hide::execute() {
    target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility);
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
void ToggleVisibility::execute() {
    // Reads the visibility when it runs, so the result depends on what earlier actions did.
    target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& position) {
    return autoreleased(new Place(position));
}
Place* Place::clone() const {
    return create(position_);
}
void Place::execute() {
    target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return autoreleased(new RemoveSelf(cleanup));
}
RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
void RemoveSelf::execute() {
    target_->removeFromParentAndCleanup(cleanup_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* action = new CallFunc;
    action->fn_ = std::move(fn);
    return autoreleased(action);
}

CallFunc* CallFunc::create(std::function<void(Node*)> fn) {
    auto* action = new CallFunc;
    action->fnWithNode_ = std::move(fn);
    return autoreleased(action);
}

// Copies both function slots, so one clone serves either form of create().
CallFunc* CallFunc::clone() const {
    auto* action = new CallFunc;
    action->fn_ = fn_;
    action->fnWithNode_ = fnWithNode_;
    return autoreleased(action);
}

void CallFunc::execute() {
    // The target may lose this action while the function runs; keep it for the call.
    Node* node = target_;
    // The function without an argument wins if both are set; with two empty ones the action simply
    // finishes.
    if (fn_)
        fn_();
    else if (fnWithNode_)
        fnWithNode_(node);
}

} // namespace eng
