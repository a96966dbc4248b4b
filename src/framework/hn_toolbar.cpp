/*
 * A layer of tagged buttons that also answers the Back and Menu keys. Button clicks and a Back
 * press that finds a usable button meet in onMenuButtonClick, which handles the music switch
 * itself before passing the click on. The key times and the Back switch are static, so all
 * toolbars share them.
 */
#include "framework/hn_toolbar.h"

#include "engine/director.h"
#include "engine/event.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_nodes.h"
#include "platform/kv_utils_sound.h"
#include "platform/kv_utils_time.h"

bool HNToolbar::s_backKeyEnabled = true;
// Shared so that one press is answered once: after a toolbar takes Back, the others ignore it
// until kKeyDebounceMillis has passed.
int64_t HNToolbar::s_keyBackClickedTime = 0;
int64_t HNToolbar::s_keyMenuClickedTime = 0;

HNToolbar* HNToolbar::create(ClickCallback onClick) {
    return eng::createAutoreleased(
        new HNToolbar(), [&onClick](HNToolbar* bar) { return bar->init(std::move(onClick)); });
}

HNToolbar* HNToolbar::createBackKey(BackKeyCallback onBack) {
    HNToolbar* bar = create({});
    if (bar) bar->setOnBackKey(std::move(onBack));
    return bar;
}

bool HNToolbar::init(ClickCallback onClick) {
    if (!KVLayer::init()) return false;
    onClick_ = std::move(onClick);
    eng::EventListenerKeyboard* listener = eng::EventListenerKeyboard::create();
    if (!listener) return false;
    // The listener is bound to this node: it dies with the toolbar and is paused
    // while the toolbar is off the stage. `this` outlives it.
    listener->onKeyReleased = [this](eng::KeyCode code, eng::Event*) { onKeyReleased(code); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       this);
    keyListener_ = listener;
    return true;
}

KVButton* HNToolbar::addButton(const std::string& file, float x, float y, int tag, float scale,
                               const char* suffix1, const std::string& suffix2, int zOrder,
                               int touchPriority) {
    // With no file given, the music button starts with the picture for the current mute state.
    std::string picture = file;
    if (picture.empty() && tag == kTagMusic)
        picture = KVUtils::getIsBGMusicMute() ? kDefaultMusicOffFile : kDefaultMusicOnFile;
    KVButton* button = KVButton::create(picture);
    if (!button) return nullptr;
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(suffix1, suffix2, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    button->setOnClick(
        [this](eng::Node* node, KVTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, zOrder);
    return button;
}

KVButton* HNToolbar::getButtonByTag(int tag) const {
    // Null both when no child has the tag and when the child is not a KVButton.
    return dynamic_cast<KVButton*>(childByTag(tag));
}

// Only stores the names; the button changes at the next musicButtonStatus, on a music click or on
// entering the stage.
void HNToolbar::setMusicButtonFile(const std::string& onFile, const std::string& offFile) {
    musicOnFile_ = onFile;
    musicOffFile_ = offFile;
}

void HNToolbar::musicButtonStatus() {
    KVButton* button = getButtonByTag(kTagMusic);
    if (!button) return;
    std::string file;
    if (KVUtils::getIsBGMusicMute())
        file = musicOffFile_.empty() ? kDefaultMusicOffFile : musicOffFile_;
    else
        file = musicOnFile_.empty() ? kDefaultMusicOnFile : musicOnFile_;
    button->loadSpriteTexture(file, false, true);
}

void HNToolbar::onMenuButtonClick(eng::Node* node, KVTouchEvent* event) {
    if (node && node->tag() == kTagMusic) {
        // Music and effects are switched together, to the music's new state.
        const bool mute = !KVUtils::getIsBGMusicMute();
        KVUtils::setIsBGMusicMute(mute);
        KVUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    // The callback runs after the music switch, so it sees the new mute state. The event is null
    // when the click came from the Back key.
    if (onClick_) onClick_(node, event);
}

void HNToolbar::onKeyReleased(eng::KeyCode code) {
    // A hidden toolbar leaves the keys alone, which is how a dialog that is not showing ignores
    // Back.
    if (!KVUtils::isVisibleInParent(this)) return;
    if (code == eng::KeyCode::Back) {
        KVButton* button = getButtonByTag(kTagBack);
        if (!button) button = getButtonByTag(kTagHome);
        if (!button) button = getButtonByTag(kTagSnapshotClose);
        // Returns before the time is stamped, so a toolbar with nothing to do does not use up the
        // press for another one.
        if (!s_backKeyEnabled || (!button && !onBackKey_)) return;
        const int64_t now = KVUtils::millisecond();
        if (now - s_keyBackClickedTime <= kKeyDebounceMillis) return;
        s_keyBackClickedTime = now;
        // The callbacks below may remove this toolbar: keep it for their span.
        eng::RefPtr<HNToolbar> self(this);
        // A disabled button is skipped, and so is a hidden one unless invisibleBackKey_ is set,
        // but the press still counts as taken. The back callback below runs in either case.
        if (button && button->isEnabled() &&
            (invisibleBackKey_ || KVUtils::isVisibleInParent(button)))
            onMenuButtonClick(button, nullptr);
        if (onBackKey_) {
            // Copied because the callback may set a new one while it runs.
            BackKeyCallback onBack = onBackKey_;
            onBack();
        }
    } else if (code == eng::KeyCode::Menu) {
        // Menu has its own debounce time and does not depend on s_backKeyEnabled or on any button.
        const int64_t now = KVUtils::millisecond();
        if (now - s_keyMenuClickedTime <= kKeyDebounceMillis) return;
        s_keyMenuClickedTime = now;
        KVUtils::callaction_void(KVUtils::kActionBackKey, "");
    }
}

void HNToolbar::onEnter() {
    KVLayer::onEnter();
    // The mute state may have changed while the toolbar was off the stage, so the picture is
    // chosen again on each entry.
    musicButtonStatus();
}
