#pragma once
// HNSnapshotLayerJson: the camera panel. A modal dialog whose content is a
// layout file showing a photo: the window flashes like a camera ("aniFlash"),
// the panel comes in ("aniShow") while the mask fades in, and it leaves with
// "aniClose" while the mask fades out, removing itself 0.1 s after that.
//
//     eng::Texture* photo = KVUtils::captureScreen(scene, true);
//     HNSnapshotLayerJson* panel =
//         HNSnapshotLayerJson::snapShow("game/json/snapshot_portrait.json", photo, nullptr, 0);
//     if (panel) panel->setOnButtonClick([](eng::Node* node, KVTouchEvent*) { ... node->name() ...
//     });
//
// The layout holds "mainLayer" (the body), "pic" (the photo area: the photo
// fills its content size), "bg" (the body's picture: the panel shrinks until
// it fits the visible area), an optional "close" (tag 3104; it closes the
// panel), action buttons named "button..." and a "frame" round the photo.
// The body is stretched so that the photo keeps the proportions of the
// picture; the close and action buttons keep their look.
//
// However the panel closes (the close button, Back), the button callback hears
// one click on "close", with no touch event. Engine thread only.
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_touch_event.h"

#include <string>

namespace eng {
class Texture;
}
class KVLayerJson;
class KVSprite;

class HNSnapshotLayerJson : public HNModalDialog {
  public:
    static constexpr const char* kMainLayerName = "mainLayer";
    static constexpr const char* kPictureName = "pic";
    static constexpr const char* kBackgroundName = "bg";
    static constexpr const char* kCloseName = "close";
    static constexpr const char* kButtonPrefix = "button";
    static constexpr const char* kFrameName = "frame";
    static constexpr const char* kFlashAnimation = "aniFlash";
    static constexpr const char* kShowAnimation = "aniShow";
    static constexpr const char* kCloseAnimation = "aniClose";
    static constexpr uint8_t kButtonPressedOpacity = 128;
    static constexpr float kRemoveAfterClose = 0.1f;

    // A panel on the texture (autoreleased, hidden), or null when the layout
    // cannot be read, lacks "mainLayer" or "pic", or there is no texture.
    static HNSnapshotLayerJson* create(const std::string& layoutFile, eng::Texture* texture);
    // Creates the panel, adds it to `parent` (the running scene when null) at
    // zOrder and shows it (zoom type). Null when it cannot be made or placed.
    static HNSnapshotLayerJson* snapShow(const std::string& layoutFile, eng::Texture* texture,
                                         eng::Node* parent, int zOrder);
    // On a picture file, which becomes the last screenshot (so the panel's
    // actions save that picture). This form always goes to the running scene
    // at z-order 0, whatever parent and zOrder say.
    static HNSnapshotLayerJson* snapShow(const std::string& layoutFile,
                                         const std::string& pictureFile, eng::Node* parent,
                                         int zOrder);

    // The callback of every interactive "button..." node (also called for
    // "close" when the panel closes). Each such button with children is
    // touched over itself and its first child's box (its label), and dims to
    // half opacity while pressed.
    void setOnButtonClick(KVTouchCallback callback);
    const KVTouchCallback& getOnButtonClick() const { return onButtonClick_; }
    KVLayerJson* getLayerJson() const { return layout_.get(); }
    KVSprite* getPictureSprite() const { return picture_.get(); }
    // Sets the text of the layout's label of that name, if it has one.
    void setButtonLabelString(const std::string& labelName, const std::string& text);

    // --- the dialog's steps ---------------------------------------------------------------
    void doEventClosed() override;
    // Nothing: the close animation's end takes the panel away.
    void doCloseHide() override;
    void doShowAnimation(int type) override;
    void doCloseAnimation(int type) override;
    // Nothing at first: the mask fades in with "aniShow", after the flash.
    void doShowMaskLayer() override;
    void doHideMaskLayer() override;
    virtual bool init(const std::string& layoutFile, eng::Texture* texture);
    using HNModalDialog::init;

    HNSnapshotLayerJson() = default;

  protected:
    ~HNSnapshotLayerJson() override = default;

  private:
    // "aniShow" with the mask, then shown.
    void showPanel();
    // Gone (or hidden, for a panel that does not remove itself) 0.1 s later.
    void finishClosing();
    // Scales the node's x and y scales by kx and ky.
    static void keepLook(eng::Node* node, float kx, float ky);

    eng::RefPtr<KVLayerJson> layout_;
    eng::RefPtr<KVSprite> picture_;
    KVTouchCallback onButtonClick_;
    bool closing_ = false;
};
