#pragma once
// HNModalDialog: puts an interactive node (the content, usually a layout
// layer) on screen as a modal dialog. A black mask fades in over the whole
// window, the content pops in (bounce or zoom), every touch outside the
// content is swallowed, and Back presses the content's close button (tag
// 3103, else 3104) or closes the dialog.
//
//     HNModalDialog* dialog = HNModalDialog::create(panel, true);   // removed after closing
//     scene->addChild(dialog, 1001);
//     dialog->setOnDialogClose([](HNModalDialog*) { ... });
//     dialog->show(HNModalDialogAnimationTypeBounce);
//     ...
//     dialog->close(-1);   // with the animation it was shown with
//
// hidden (after create) -> showing -> shown (show animation over) -> closing
// (content disabled; the dialog hides 0.6 s later, and with auto remove leaves
// its parent 0.7 s later) -> hidden again. Closing twice, or before showing,
// does nothing. Engine thread only.
#include "engine/color_layer.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer.h"

#include <cstdint>
#include <functional>

enum HNModalDialogAnimationType : int {
    HNModalDialogAnimationTypeBounce = 1,
    HNModalDialogAnimationTypeZoom = 2,
};

class HNModalDialog : public KVLayer {
  public:
    using DialogCallback = std::function<void(HNModalDialog*)>;

    static constexpr int kContentZOrder = 100;
    static constexpr int kMaskZOrder = 1;
    static constexpr uint8_t kDefaultMaskOpacity = 150;
    static constexpr float kDefaultMaskDuration = 0.5f;
    static constexpr float kHideDelay = 0.6f;
    static constexpr float kRemoveDelay = 0.7f;

    // Null when the content is null or the layer cannot be set up.
    static HNModalDialog* create(KVBase* content, bool autoRemove);

    void show(HNModalDialogAnimationType type) { show(static_cast<int>(type)); }
    virtual void show(int type);
    // -1: the type the dialog was shown with.
    virtual void close(int type);

    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && shown_; }
    eng::Node* getContentNode() const;
    KVBase* getContent() const { return content_; }
    eng::ColorLayer* getMaskLayer() const { return mask_.get(); }
    HNToolbar* getBackKeyToolbar() const { return backKeyToolbar_.get(); }

    void setOnDialogShown(DialogCallback cb) { onDialogShown_ = std::move(cb); }
    void setOnDialogClose(DialogCallback cb) { onDialogClose_ = std::move(cb); }
    // Taps outside the content. Shares its slot with setClickOutsideClose: the
    // last call wins.
    void setOnClickOutside(KVTouchCallback cb);
    // true: a tap outside does what Back does; false: taps outside do nothing.
    void setClickOutsideClose(bool on);
    // true (the default): Back reaches the dialog; false: it does not.
    void setKeyEscapeClose(bool on);
    void setMaskOpacity(uint8_t opacity) { maskOpacity_ = opacity; }
    uint8_t getMaskOpacity() const { return maskOpacity_; }
    void setMaskDuration(float seconds) { maskDuration_ = seconds; }
    float getMaskDuration() const { return maskDuration_; }
    bool isAutoRemove() const { return autoRemove_; }

    // --- steps a derived dialog may replace ---------------------------------------
    virtual void doEventClosed();
    // Presses the content's close button (3103, else 3104) when it has a click
    // callback and can be pressed, else closes with the shown animation.
    virtual void invokeOrClose();
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();
    virtual bool init(KVBase* content, bool autoRemove);
    using KVLayer::init;

    // Takes a touch only outside the content, while shown and enabled.
    bool touchBegan(eng::Touch* touch) override;

    HNModalDialog() = default;

  protected:
    ~HNModalDialog() override = default;

  private:
    // The content's framework part, and its node (held, in case someone takes
    // it out of the dialog).
    KVBase* content_ = nullptr;
    eng::RefPtr<eng::Node> contentNode_;
    eng::RefPtr<eng::ColorLayer> mask_;
    uint8_t maskOpacity_ = kDefaultMaskOpacity;
    float maskDuration_ = kDefaultMaskDuration;
    bool autoRemove_ = false;
    bool shown_ = false;
    int showType_ = HNModalDialogAnimationTypeBounce;
    eng::WeakPtr<HNToolbar> backKeyToolbar_;
    DialogCallback onDialogShown_;
    DialogCallback onDialogClose_;
};
