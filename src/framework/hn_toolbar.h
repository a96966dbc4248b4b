#pragma once
// HNToolbar: a layer of buttons that reports every click to one callback, owns
// the music on/off button (tag 3102), and turns the phone's Back and Menu keys
// into button presses. A toolbar without buttons is a plain Back-key listener.
//
//     HNToolbar* bar = HNToolbar::create([](eng::Node* button, KVTouchEvent*) { ... });
//     bar->addButton("ui/back.png", 60, 1300, HNToolbar::kTagBack);
//     bar->addButton("", 700, 1300, HNToolbar::kTagMusic);   // the default music pictures
//     scene->addChild(bar, 10);
//
//     // Back alone:
//     addChild(HNToolbar::createBackKey([] { Loading::gotoScene(kGameMap, nullptr); }));
//
// Back presses the button tagged 3103, else 3105, else 3104, then calls the
// on-back-key callback. Key presses are debounced by one 800 ms window shared by
// every toolbar; since keys reach the top-most toolbar first, one press acts on
// the top-most visible toolbar only (an open dialog before the scene below it).
// Engine thread only.
#include "framework/kv_button.h"
#include "framework/kv_layer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class EventListenerKeyboard;
enum class KeyCode : int;
} // namespace eng

class HNToolbar : public KVLayer {
  public:
    // Buttons with a fixed role across the game.
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagBack = 3103;
    static constexpr int kTagSnapshotClose = 3104;
    static constexpr int kTagHome = 3105;

    // Presses closer together than this (or exactly this far apart) count once.
    static constexpr int64_t kKeyDebounceMillis = 800;

    static constexpr const char* kDefaultMusicOnFile = "button/music_def_on.png";
    static constexpr const char* kDefaultMusicOffFile = "button/music_def_off.png";

    using ClickCallback = KVTouchCallback;
    using BackKeyCallback = std::function<void()>;

    // Back-key handling for every toolbar (the loading screen turns it off).
    static bool s_backKeyEnabled;
    // When the last Back and Menu presses were acted on (engine milliseconds).
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

    static HNToolbar* create(ClickCallback onClick);
    // A toolbar without buttons whose Back key calls `onBack`.
    static HNToolbar* createBackKey(BackKeyCallback onBack);

    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }

    // A button from the picture at (x, y), scaled and tagged, with the pressed
    // look given by the two suffixes (see KVBase::setSelectedSpriteSuffix),
    // swallowing touches at the touch priority (0: the scene graph's order); its
    // clicks go to onMenuButtonClick. Null when the picture cannot be read (an
    // empty file for the music button means the default music pictures).
    KVButton* addButton(const std::string& file, float x, float y, int tag, float scale = 1.0f,
                        const char* suffix1 = nullptr, const std::string& suffix2 = {},
                        int zOrder = 0, int touchPriority = 0);
    // The child with that tag when it is a button.
    KVButton* getButtonByTag(int tag) const;

    void setMusicButtonFile(const std::string& onFile, const std::string& offFile);
    // Shows the music button's picture for the current mute state.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    // With this set, Back presses the back button even while it is hidden.
    void setInvisibleBackKey(bool on) { invisibleBackKey_ = on; }
    bool isInvisibleBackKey() const { return invisibleBackKey_; }
    void setOnBackKey(BackKeyCallback cb) { onBackKey_ = std::move(cb); }

    // Every button click: the music button also flips music and effects
    // muting together. Then the click callback. The event is null for presses
    // that come from keys.
    virtual void onMenuButtonClick(eng::Node* node, KVTouchEvent* event);
    virtual bool init(ClickCallback onClick);
    using KVLayer::init;

    // The key handler (released keys): Back (6) and Menu (18).
    void onKeyReleased(eng::KeyCode code);

    void onEnter() override;

    HNToolbar() = default;

  protected:
    ~HNToolbar() override = default;

  private:
    std::string musicOnFile_;
    std::string musicOffFile_;
    ClickCallback onClick_;
    BackKeyCallback onBackKey_;
    bool invisibleBackKey_ = false;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
};
