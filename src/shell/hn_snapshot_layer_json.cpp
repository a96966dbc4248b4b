/*
 * Shows a photo in a panel built from a layout file and takes that panel through flash, entry,
 * closing and removal. init fits photo, body and buttons to one another once. After that the flash
 * hands over to the entry in its last-frame callback, and the close animation hands over to the
 * removal in the same way; a missing animation is skipped by calling the next step directly.
 * closing_ is shared by these steps and keeps a late callback from showing a panel that is already
 * leaving.
 */
#include "shell/hn_snapshot_layer_json.h"

#include "engine/actions.h"
#include "engine/blend.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_layer.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils_capture.h"

#include <algorithm>

namespace {

constexpr const char* kTag = "KVUtils";

bool startsWith(const std::string& text, const char* prefix) {
    return std::string_view(text).starts_with(prefix);
}

// The node's content rectangle in world space.
eng::Rect worldRectOf(eng::Node* node) {
    // A KVBase reports its own world rectangle; for a plain node the content size goes through the
    // world transform, so the scales of its ancestors count.
    if (KVBase* kv = KVBase::convertToKVBase(node)) return kv->getContentRectInWorld();
    return node->nodeToWorldTransform().apply(eng::Rect{{0, 0}, node->contentSize()});
}

} // namespace

HNSnapshotLayerJson* HNSnapshotLayerJson::create(const std::string& layoutFile,
                                                 eng::Texture* texture) {
    return eng::createAutoreleased(new HNSnapshotLayerJson(), [&](HNSnapshotLayerJson* panel) {
        return panel->init(layoutFile, texture);
    });
}

HNSnapshotLayerJson* HNSnapshotLayerJson::snapShow(const std::string& layoutFile,
                                                   eng::Texture* texture, eng::Node* parent,
                                                   int zOrder) {
    // Without a parent a scene must already be running. This is settled before create, so no panel
    // is built that has nowhere to go.
    if (!parent) parent = eng::Director::instance().runningScene();
    if (!parent) {
        ENG_WARN(kTag, "%s: %s", "snapShow", "no scene to show the panel in");
        return nullptr;
    }
    HNSnapshotLayerJson* panel = create(layoutFile, texture);
    if (!panel) return nullptr;
    parent->addChild(panel, zOrder);
    panel->show(HNModalDialogAnimationTypeZoom);
    return panel;
}

HNSnapshotLayerJson* HNSnapshotLayerJson::snapShow(const std::string& layoutFile,
                                                   const std::string& pictureFile,
                                                   eng::Node* parent, int zOrder) {
    (void)parent;
    (void)zOrder;
    return snapShow(layoutFile, KVUtils::captureScreenFromFile(pictureFile), nullptr, 0);
}

bool HNSnapshotLayerJson::init(const std::string& layoutFile, eng::Texture* texture) {
    if (!texture) {
        ENG_WARN(kTag, "%s: %s", "HNSnapshotLayerJson", "no picture to show");
        return false;
    }
    layout_ = KVLayerJson::create(layoutFile);
    if (!layout_) return false;
    eng::Node* mainLayer = layout_->getSubNode(kMainLayerName);
    KVLayer* pic = layout_->getSubLayer(kPictureName);
    // Both nodes are dereferenced below, so a layout without either one is refused here.
    if (!mainLayer || !pic) {
        ENG_WARN(kTag, "%s: %s lacks \"%s\" or \"%s\"", "HNSnapshotLayerJson", layoutFile.c_str(),
                 kMainLayerName, kPictureName);
        return false;
    }
    const eng::Size window = eng::Director::instance().winSize();
    layout_->setAnchorPoint({0.5f, 0.5f});
    // The anchor must count in the position, or the layout would not be centred on the window.
    layout_->setIgnoreAnchorPointForPosition(false);
    layout_->setPosition(window.width / 2, window.height / 2);

    // The photo fills the area, drawn opaque.
    if (pic->hasProtectedNode()) pic->getProtectedNode()->removeAllChildren();
    picture_ = KVSprite::createWithTexture(texture);
    if (!picture_) return false;
    // Anchored at its bottom left corner, the photo covers the area exactly once it is scaled to
    // the area's size.
    picture_->setAnchorPoint({0, 0});
    // Source times one plus destination times zero: the photo replaces what lies behind it even
    // where its alpha is below 1.
    picture_->setBlendFunc({eng::gl::kOne, eng::gl::kZero});
    picture_->setOpacityModifyRGB(true);
    const eng::Size area = pic->contentSize();
    // Each axis gets its own scale, which distorts the photo for now. An area of 600 by 400 and a
    // picture of 1200 by 1000 give 0.5 and 0.4.
    const float pictureScaleX = area.width / static_cast<float>(texture->pixelsWide());
    const float pictureScaleY = area.height / static_cast<float>(texture->pixelsHigh());
    picture_->setScale(pictureScaleX, pictureScaleY);

    // The body stretches so the photo keeps the picture's proportions...
    const float oldScaleX = mainLayer->scaleX(), oldScaleY = mainLayer->scaleY();
    // Only the longer side of the area is changed. In the example the body's x scale becomes 0.4 /
    // 0.5 = 0.8, so with a y scale of 1 the photo shows 480 by 400, which is the picture's 1.2 to
    // 1.
    if (area.width > area.height)
        mainLayer->setScaleX(pictureScaleY / pictureScaleX);
    else
        mainLayer->setScaleY(pictureScaleX / pictureScaleY);
    // The inverse of the stretch: 1 / 0.8 = 1.25 in the example, and a button scaled by 1.25
    // inside a body scaled by 0.8 looks as before. Taken before the fit below, so the buttons
    // still shrink with the panel.
    const float kx = oldScaleX / mainLayer->scaleX();
    const float ky = oldScaleY / mainLayer->scaleY();

    // ... and its buttons do not.
    if (eng::Node* close = layout_->getSubNode(kCloseName)) {
        keepLook(close, kx, ky);
        close->setTag(HNToolbar::kTagSnapshotClose);
        if (KVBase* kv = KVBase::convertToKVBase(close)) {
            // The panel owns the layout and so this button; a strong reference in the callback
            // would form a cycle and keep the panel alive.
            eng::WeakPtr<HNSnapshotLayerJson> self(this);
            kv->setOnClick([self](eng::Node*, KVTouchEvent*) {
                if (HNSnapshotLayerJson* panel = self.get()) panel->close(-1);
            });
        }
    }
    for (int i = 0; i < layout_->getSubNodeCount(); ++i) {
        if (!startsWith(layout_->getSubKeyByIndex(i), kButtonPrefix)) continue;
        if (eng::Node* button = layout_->getSubNodeByIndex(i)) keepLook(button, kx, ky);
    }
    pic->addChild(picture_.get());

    // The whole body on screen.
    if (eng::Node* bg = layout_->getSubNode(kBackgroundName)) {
        // Measured after the stretch, so that the body's new scale is part of the size.
        const eng::Rect rect = worldRectOf(bg);
        const eng::Size visible = eng::Director::instance().visibleSize();
        float fit = 1;
        if (rect.size.width > visible.width)
            fit = visible.width / rect.size.width;
        else if (rect.size.height > visible.height)
            fit = visible.height / rect.size.height;
        // One factor for both axes keeps the proportions set above. A background 960 wide in a
        // visible width of 768 gives 0.8; one that fits leaves the factor at 1, so a panel is
        // never enlarged.
        mainLayer->setScale(mainLayer->scaleX() * fit, mainLayer->scaleY() * fit);
    }
    return HNModalDialog::init(layout_.get(), true);
}

void HNSnapshotLayerJson::keepLook(eng::Node* node, float kx, float ky) {
    node->setScale(node->scaleX() * kx, node->scaleY() * ky);
}

void HNSnapshotLayerJson::setOnButtonClick(KVTouchCallback callback) {
    // Stored as well as set on the buttons, because doEventClosed calls it for the close button.
    onButtonClick_ = std::move(callback);
    for (int i = 0; i < layout_->getSubNodeCount(); ++i) {
        if (!startsWith(layout_->getSubKeyByIndex(i), kButtonPrefix)) continue;
        eng::Node* node = layout_->getSubNodeByIndex(i);
        KVBase* button = KVBase::convertToKVBase(node);
        if (!button) continue;
        if (!node->children().empty()) {
            // The button and its label are one target.
            node->sortAllChildren();
            // The touch area is the union of the button's box and its first child's box after
            // sorting. A button of 200 by 80 with a label of 260 by 40 at (-10, 20) gives left
            // -10, bottom 0, right 250 and top 80, so a rectangle of 260 by 80.
            const eng::Rect own = button->getContentRectInNode();
            const eng::Rect child = node->children().front()->boundingBox();
            const float left = std::min(0.0f, child.origin.x);
            const float bottom = std::min(0.0f, child.origin.y);
            const float right = std::max(own.size.width, child.origin.x + child.size.width);
            const float top = std::max(own.size.height, child.origin.y + child.size.height);
            button->setCustomizeTouchRect({{left, bottom}, {right - left, top - bottom}}, true);
        }
        button->setEffectOpacity(kButtonPressedOpacity);
        button->setOnClick(onButtonClick_);
    }
}

void HNSnapshotLayerJson::setButtonLabelString(const std::string& labelName,
                                               const std::string& text) {
    if (eng::Label* label = layout_->getSubLabel(labelName)) label->setString(text);
}

// --- showing ---------------------------------------------------------------------------

void HNSnapshotLayerJson::doShowMaskLayer() {}

void HNSnapshotLayerJson::doShowAnimation(int type) {
    (void)type;
    // Reset here so that a panel that was hidden rather than removed can be shown again.
    closing_ = false;
    layout_->setVisible(true);
    eng::WeakPtr<HNSnapshotLayerJson> self(this);
    KVActionTimeline* flash = layout_->playAnimation(kFlashAnimation, true, false);
    if (!flash) {
        showPanel();
        return;
    }
    flash->setLastFrameCallback([self] {
        if (HNSnapshotLayerJson* panel = self.get()) panel->showPanel();
    });
}

void HNSnapshotLayerJson::showPanel() {
    // The flash may reach its last frame after closing has begun; going on would start the entry
    // over the close animation.
    if (closing_) return;
    // Set before the mask starts, so that its fade lasts as long as the entry animation.
    setMaskDuration(layout_->getAnimationDuration(kShowAnimation));
    // Calls the base version by name, since this class's override does nothing.
    HNModalDialog::doShowMaskLayer();
    eng::WeakPtr<HNSnapshotLayerJson> self(this);
    KVActionTimeline* rise = layout_->playAnimation(kShowAnimation, true, false);
    if (!rise) {
        onDialogShown();
        return;
    }
    rise->setLastFrameCallback([self] {
        HNSnapshotLayerJson* panel = self.get();
        // Closing during the entry must not report the panel as shown.
        if (panel && !panel->closing_) panel->onDialogShown();
    });
}

// --- closing ---------------------------------------------------------------------------

void HNSnapshotLayerJson::doHideMaskLayer() {
    setMaskDuration(layout_->getAnimationDuration(kCloseAnimation));
    HNModalDialog::doHideMaskLayer();
}

void HNSnapshotLayerJson::doEventClosed() {
    // The base step or the callback may drop the last other reference to the panel, whose members
    // are still used below.
    eng::RefPtr<HNSnapshotLayerJson> keep(this);
    HNModalDialog::doEventClosed();
    eng::Node* close = layout_->getSubNode(kCloseName);
    if (close && onButtonClick_) {
        // A copy, because the callback may call setOnButtonClick and replace the member while it
        // runs. It must accept a null event.
        KVTouchCallback callback = onButtonClick_;
        eng::RefPtr<eng::Node> keepClose(close);
        callback(close, nullptr);
    }
}

void HNSnapshotLayerJson::doCloseHide() {}

void HNSnapshotLayerJson::doCloseAnimation(int type) {
    (void)type;
    // Set before the animation starts, so that entry callbacks still pending see it.
    closing_ = true;
    eng::WeakPtr<HNSnapshotLayerJson> self(this);
    KVActionTimeline* fall = layout_->playAnimation(kCloseAnimation, true, false);
    // Without a close animation the panel must still go away, so the last step runs at once.
    if (!fall) {
        finishClosing();
        return;
    }
    fall->setLastFrameCallback([self] {
        if (HNSnapshotLayerJson* panel = self.get()) panel->finishClosing();
    });
}

void HNSnapshotLayerJson::finishClosing() {
    // A panel that does not remove itself is only hidden and stays in its parent, ready for
    // another show.
    eng::FiniteTimeAction* end =
        isAutoRemove() ? static_cast<eng::FiniteTimeAction*>(eng::RemoveSelf::create(true))
                       : eng::Hide::create();
    runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveAfterClose), end));
}
