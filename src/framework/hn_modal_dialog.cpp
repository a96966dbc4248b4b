/*
 * Wraps a content node and a black mask in one layer and drives both through showing and closing.
 * Setup leaves the dialog hidden and the content disabled; show restores the content's saved
 * enabled state, then starts the mask fade and the content's animation. Closing disables the
 * content again, and that flag is what guards against a second close. Hiding and removal run as
 * timed actions on the dialog itself, while the pop animations run on the content node.
 */
#include "framework/hn_modal_dialog.h"

#include "engine/actions.h"
#include "engine/color_layer.h"
#include "engine/director.h"
#include "framework/hn_toolbar.h"
#include "platform/kv_utils_nodes.h"

namespace {

eng::Rect windowRect() {
    return {{0, 0}, eng::Director::instance().winSize()};
}

} // namespace

HNModalDialog* HNModalDialog::create(KVBase* content, bool autoRemove) {
    return eng::createAutoreleased(new HNModalDialog(), [content, autoRemove](HNModalDialog* d) {
        return d->init(content, autoRemove);
    });
}

bool HNModalDialog::init(KVBase* content, bool autoRemove) {
    if (!content || !content->nodeInstance()) return false;
    if (!KVLayer::init()) return false;
    autoRemove_ = autoRemove;
    shown_ = false;
    maskOpacity_ = kDefaultMaskOpacity;
    maskDuration_ = kDefaultMaskDuration;
    setVisible(false);

    // The dialog takes every touch of the window that the content does not.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(windowRect(), false);

    mask_ = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 0});
    if (!mask_) return false;
    addChild(mask_.get(), kMaskZOrder);

    content_ = content;
    contentNode_ = content->nodeInstance();
    // The show animation measures from this saved scale, so the content needs its final scale
    // before create: at 0.8 it pops in from 0.4 and settles at 0.8.
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    // Nothing inside reacts until the dialog is shown.
    content->saveCurrentEnabled(true);
    // The enabled state is saved before this line so that show can bring it back as it was.
    content->setEnabled(false, true);
    // contentNode_ already holds a reference, so leaving the old parent cannot destroy the
    // content.
    if (contentNode_->parent()) contentNode_->removeFromParentAndCleanup(false);
    addChild(contentNode_.get(), kContentZOrder);

    setKeyEscapeClose(true);
    return true;
}

eng::Node* HNModalDialog::getContentNode() const {
    return contentNode_.get();
}

// --- click outside, Back ---------------------------------------------------------

void HNModalDialog::setOnClickOutside(KVTouchCallback cb) {
    setOnClick(std::move(cb));
    // Taps outside are swallowed with or without a callback.
    setClickAble(true);
}

void HNModalDialog::setClickOutsideClose(bool on) {
    if (on)
        setOnClickOutside([this](eng::Node*, KVTouchEvent*) { invokeOrClose(); });
    else
        setOnClickOutside({});
}

void HNModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        // A second toolbar would be a second listener for the same key. The weak pointer turns
        // null if the toolbar is gone, and then a new one is made.
        if (backKeyToolbar_) return;
        HNToolbar* bar = HNToolbar::createBackKey([this] { invokeOrClose(); });
        if (!bar) return;
        addChild(bar, -1);
        backKeyToolbar_ = bar;
    } else if (HNToolbar* bar = backKeyToolbar_.get()) {
        bar->removeFromParent();
        backKeyToolbar_ = nullptr;
    }
}

void HNModalDialog::invokeOrClose() {
    // What the button does may take the dialog away.
    eng::RefPtr<HNModalDialog> keep(this);
    eng::Node* button = nullptr;
    if (contentNode_) {
        button = contentNode_->childByTag(HNToolbar::kTagBack);
        if (!button) button = contentNode_->childByTag(HNToolbar::kTagSnapshotClose);
    }
    KVBase* kv = convertToKVBase(button);
    // Without a button, or with one that has no click callback, Back closes the dialog directly.
    if (!kv || !kv->getOnClick()) {
        close(-1);
        return;
    }
    // A button that is disabled or hidden blocks Back: neither its callback nor close runs.
    if (!kv->isEnabled() || !KVUtils::isVisibleInParent(button)) return;
    // Called through a copy, with the button retained, because the callback may replace itself or
    // remove the button.
    KVTouchCallback onClick = kv->getOnClick();
    eng::RefPtr<eng::Node> keepButton(button);
    onClick(button, nullptr);
}

// Refusing a touch on the content leaves it to the content's own handling; what remains goes to
// the layer, which swallows it.
bool HNModalDialog::touchBegan(eng::Touch* touch) {
    if (!touch || !isVisible() || !isEnabled()) return false;
    if (content_ && content_->containsTouchLocation(touch)) return false;
    return KVLayer::touchBegan(touch);
}

// --- showing ---------------------------------------------------------------------

void HNModalDialog::show(int type) {
    // A closing dialog stays visible until its delayed hide, so a show during that time is ignored
    // too.
    if (isVisible()) return;
    showType_ = type;
    shown_ = false;
    // The content stays hidden until the Show action that starts each animation, after its start
    // scale is set.
    contentNode_->setVisible(false);
    content_->restoreSavedEnabled(true);
    setVisible(true);

    // The mask covers the window, whatever the dialog's own place.
    const eng::Rect inDialog = worldToNodeTransform().apply(windowRect());
    // The window rectangle is converted to the dialog's own space: an unscaled dialog at (100, 50)
    // needs its mask at (-100, -50).
    mask_->setPosition(inDialog.origin);
    mask_->setContentSize(inDialog.size);

    doShowMaskLayer();
    doShowAnimation(type);
}

void HNModalDialog::doShowMaskLayer() {
    mask_->stopAllActions();
    mask_->runAction(eng::FadeTo::create(maskDuration_, maskOpacity_));
}

void HNModalDialog::doShowAnimation(int type) {
    const float s = content_->getSavedScale();
    eng::Node* node = contentNode_.get();
    node->stopAllActions();
    node->setScale(s * 0.5f);
    content_->runActionFadeInSavedOpacity(0.3f, 0, false);
    eng::CallFunc* shown = eng::CallFunc::create([this] { onDialogShown(); });
    if (type == HNModalDialogAnimationTypeZoom) {
        node->runAction(eng::Sequence::create(
            eng::Show::create(),
            eng::EaseAction::create(eng::ScaleTo::create(0.5f, s), eng::Easing::BackOut), shown));
    } else if (type == HNModalDialogAnimationTypeBounce) {
        // For a saved scale of 1 the content goes from 0.5 to 1.2, then 0.8, then 1, and the shown
        // callback comes after 0.4 s.
        node->runAction(eng::Sequence::create(
            eng::Show::create(), eng::ScaleTo::create(0.2f, s * 1.2f),
            eng::ScaleTo::create(0.1f, s * 0.8f), eng::ScaleTo::create(0.1f, s), shown));
    } else {
        // No animation of that kind: the content simply appears.
        node->setScale(s);
        node->runAction(eng::Sequence::create(eng::Show::create(), shown));
    }
}

void HNModalDialog::onDialogShown() {
    shown_ = true;
    if (onDialogShown_) {
        DialogCallback cb = onDialogShown_;
        cb(this);
    }
}

// --- closing ---------------------------------------------------------------------

void HNModalDialog::close(int type) {
    // Content is disabled from create until show and again from the first close, so calls in those
    // states end here.
    if (!content_ || !content_->isEnabled()) return;
    eng::RefPtr<HNModalDialog> keep(this);
    content_->setEnabled(false, true);
    // Must come before doCloseHide, which queues the hide and the removal on this same node.
    stopAllActions();
    doHideMaskLayer();
    // The close callback runs while the dialog is still visible and before the content's closing
    // animation starts; `keep` holds the dialog if the callback lets go of it.
    doEventClosed();
    doCloseHide();
    doCloseAnimation(type == -1 ? showType_ : type);
}

void HNModalDialog::doHideMaskLayer() {
    mask_->stopAllActions();
    mask_->runAction(eng::FadeTo::create(maskDuration_, 0));
}

void HNModalDialog::doEventClosed() {
    if (onDialogClose_) {
        DialogCallback cb = onDialogClose_;
        cb(this);
    }
}

// The delays leave room for the closing animations, 0.5 s for zoom and 0.4 s for bounce. A mask
// duration above kHideDelay is cut short by the hide.
void HNModalDialog::doCloseHide() {
    runAction(eng::Sequence::create(eng::DelayTime::create(kHideDelay), eng::Hide::create()));
    if (autoRemove_)
        runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelay),
                                        eng::RemoveSelf::create(true)));
}

void HNModalDialog::doCloseAnimation(int type) {
    const float s = content_->getSavedScale();
    eng::Node* node = contentNode_.get();
    node->stopAllActions();
    if (type == HNModalDialogAnimationTypeZoom) {
        content_->runActionFadeOut(0.2f, 0.3f, false);
        node->runAction(eng::Sequence::create(
            eng::Spawn::create(
                eng::FadeOut::create(0.5f),
                eng::EaseAction::create(eng::ScaleTo::create(0.5f, 0.5f), eng::Easing::BackIn)),
            eng::Hide::create()));
    } else if (type == HNModalDialogAnimationTypeBounce) {
        content_->runActionFadeOut(0.2f, 0.2f, false);
        node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, s * 1.3f),
                                              eng::ScaleTo::create(0.2f, s * 0.1f),
                                              eng::Hide::create()));
    } else {
        node->setVisible(false);
    }
}
