#pragma once
// KVButton: an image view with a title label, a click sound, a click animation
// and an idle animation. The animations run as engine actions with fixed tags
// on the button; their scales are relative to the scale the button had when
// its entering transition finished.
//
//     KVButton* ok = KVButton::create("ui/ok.png");
//     ok->setTitle("OK");
//     ok->setClickSoundName("button01");   // a registered sound effect
//     ok->setClickAniType(KVButton::ClickAniType::Bounce);
//     ok->setOnClick([](eng::Node*, KVTouchEvent*) { ... });   // the event may be null
#include "engine/label.h"
#include "framework/kv_sprite_image_view.h"

#include <string>

class KVButton : public KVSpriteImageView {
  public:
    enum class ClickAniType : int { None = 0, Bounce = 1, Press = 2 };
    enum class NormalAniType : int { None = 0, PeriodicBounce = 1, Breathe = 2, Wobble = 3 };

    // Engine action tags on the button.
    static constexpr int kTagClickBounce = 6387;
    static constexpr int kTagIdle = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagPressSquash = 6390;
    static constexpr int kTagReleaseBounce = 6391;

    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const std::string& name) {
        s_defaultClickSoundName = name;
    }

    static KVButton* create();
    // Null when the picture cannot be read.
    static KVButton* create(const std::string& fileName);

    // --- title ------------------------------------------------------------------------
    // Shown only when not empty.
    void setTitle(const std::string& text);
    // The first title only: a TrueType label with that colour.
    void setTitle(const std::string& text, const std::string& fontFile, float fontSize,
                  const eng::Color3B& color);
    void setTitleSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                            const eng::Color3B& color);
    void setTitleFont(const std::string& fontFile);
    void setTitleFontSize(float size);
    void setTitleColor(const eng::Color3B& color);
    eng::Label* getTitleControl() const { return title_.get(); }

    // --- sound and animations -------------------------------------------------------
    void setClickSoundName(const std::string& name) { clickSoundName_ = name; }
    const std::string& getClickSoundName() const { return clickSoundName_; }
    void setClickAniType(ClickAniType type);
    ClickAniType getClickAniType() const { return clickAniType_; }
    void setNormalAniType(NormalAniType type);
    NormalAniType getNormalAniType() const { return normalAniType_; }
    bool isPressed() const { return pressed_; }

    void playNormalAni();
    void playClickAniScale();
    // Hops up and down every few seconds; a second call replaces the first, and
    // stopping it puts the button back where it was.
    void playJumpAni();
    void stopJumpAni();

    // --- behaviour -------------------------------------------------------------------
    void doEventClick(eng::Node* node, KVTouchEvent* event) override;
    bool doEventTouchAble(eng::Node* node, KVTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, KVTouchEvent* event) override;
    void doEventTouchEnded(eng::Node* node, KVTouchEvent* event) override;
    void onEnterTransitionDidFinish() override;
    void setContentSize(const eng::Size& size) override;

    bool init() override;
    KVButton() = default;

  protected:
    ~KVButton() override = default;

  private:
    eng::Label* ensureTitle();
    void centreTitle();
    void squash();
    void releaseBounce();

    ClickAniType clickAniType_ = s_defaultClickAniType;
    NormalAniType normalAniType_ = s_defaultNormalAniType;
    std::string clickSoundName_ = s_defaultClickSoundName;
    eng::RefPtr<eng::Label> title_;
    bool pressed_ = false;
    bool jumping_ = false;
    eng::Vec2 jumpHome_;
};
