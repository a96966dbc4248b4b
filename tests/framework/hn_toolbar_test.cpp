/*
 * Drives HNToolbar with key presses and taps sent through the view, then checks what comes out:
 * strings that the toolbar callbacks append to a shared log, the stored mute flags, the music
 * button's picture and the actions sent to the Java side. Debounce clocks, the back key switch,
 * mute flags and the Java side outlive a single toolbar, so the fixture puts them back around each
 * test. Input is sent after the toolbar is in the scene and a frame has run. Two handled presses
 * of the same key must lie more than 800 ms apart on the test clock.
 */
#include "engine/event.h"
#include "engine/user_defaults.h"
#include "framework/hn_toolbar.h"
#include "framework_fixture.h"
#include "platform/kv_utils.h"
#include "support/recording_java_side.h"

namespace {

using frameworktest::Log;
using frameworktest::PictureTest;

class Toolbar : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        // The debounce is process-wide; every test starts on a fresh clock.
        HNToolbar::s_keyBackClickedTime = 0;
        HNToolbar::s_keyMenuClickedTime = 0;
        // This switch is static as well, and the first test ends with it off; without this line
        // the back presses of a later test would do nothing.
        HNToolbar::setBackKeyEnabled(true);
        eng::UserDefaults& store = eng::UserDefaults::instance();
        // The mute flags are reachable both as stored values and through KVUtils, so both sides
        // are cleared.
        store.deleteValueForKey("isBGMusicMute");
        store.deleteValueForKey("isEffectMute");
        KVUtils::resetSoundState();
        writePicture("ui/button.png", 80, 80);
        writePicture("ui/music_on.png", 60, 60);
        writePicture("ui/music_off.png", 40, 40);
        writePicture(HNToolbar::kDefaultMusicOnFile, 64, 64);
        writePicture(HNToolbar::kDefaultMusicOffFile, 48, 48);
    }
    void TearDown() override {
        // Detaches the recording object that the menu test installs, so later tests do not report
        // into it.
        KVUtils::setJavaSide(nullptr);
        KVUtils::resetBridge();
        KVUtils::resetSoundState();
        PictureTest::TearDown();
    }

    static void key(eng::KeyCode code) {
        // Down and up together make one complete press, so each call may produce at most one
        // reaction.
        director().view().handleKey(code, true);
        director().view().handleKey(code, false);
    }
    static void back() { key(eng::KeyCode::Back); }

    // A toolbar whose button clicks are written down as "<label>:<tag>" (":key"
    // when the click came from a key, without a touch event).
    HNToolbar* bar(const std::string& label, int z = 0) {
        // The label is captured by value because the callback runs long after the reference
        // parameter is gone.
        HNToolbar* t = HNToolbar::create([this, label](eng::Node* node, KVTouchEvent* event) {
            log.push_back(label + ":" + std::to_string(node->tag()) + (event ? "" : ":key"));
        });
        scene->addChild(t, z);
        return t;
    }
    HNToolbar* backKeyBar(const std::string& label, int z = 0) {
        // This toolbar gets no buttons, so a back press goes straight to the callback and logs the
        // bare label.
        HNToolbar* t = HNToolbar::createBackKey([this, label] { log.push_back(label); });
        scene->addChild(t, z);
        return t;
    }
};

TEST_F(Toolbar, BackReachesTheTopToolbarOnlyAndCountsOncePerDebounce) {
    HNToolbar* bottom = backKeyBar("bottom", 0);
    HNToolbar* top = backKeyBar("top", 10);
    ASSERT_TRUE(bottom && top);
    frames(1);

    back();
    EXPECT_EQ(log, (Log{"top"}));
    advanceMs(500);
    back(); // within the debounce: no toolbar acts
    EXPECT_EQ(log, (Log{"top"}));
    advanceMs(300); // exactly 800 ms after the handled press: still ignored
    back();
    EXPECT_EQ(log, (Log{"top"}));
    // Now 801 ms after the handled press. The ignored presses at 500 and 800 ms did not restart
    // the wait, otherwise this one would be ignored too.
    advanceMs(1);
    back();
    EXPECT_EQ(log, (Log{"top", "top"}));

    // A hidden toolbar is passed over; the next one acts.
    top->setVisible(false);
    // Waits out the debounce again, so that only visibility decides who acts.
    advanceMs(801);
    back();
    EXPECT_EQ(log, (Log{"top", "top", "bottom"}));

    // Switched off for all (as while a scene loads).
    HNToolbar::setBackKeyEnabled(false);
    advanceMs(801);
    back();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Toolbar, BackPressesTheBackButtonElseHomeElseSnapshotClose) {
    struct Case {
        std::vector<int> tags;
        std::string pressed;
    };
    // The button that should win is added last in each case, so winning cannot come from being
    // added first.
    const std::vector<Case> cases = {
        {{HNToolbar::kTagSnapshotClose, HNToolbar::kTagHome, HNToolbar::kTagBack}, "bar:3103:key"},
        {{HNToolbar::kTagSnapshotClose, HNToolbar::kTagHome}, "bar:3105:key"},
        {{HNToolbar::kTagSnapshotClose}, "bar:3104:key"},
    };
    for (const Case& c : cases) {
        log.clear();
        HNToolbar* t = bar("bar");
        for (int tag : c.tags)
            ASSERT_NE(t->addButton("ui/button.png", 100, 100, tag), nullptr);
        frames(1);
        // The debounce clock is shared by all toolbars, so a new toolbar in the next round does
        // not clear it.
        advanceMs(801);
        back();
        EXPECT_EQ(log, (Log{c.pressed}));
        // Leaves the next round's toolbar as the only one that can receive the key.
        t->removeFromParent();
    }
}

TEST_F(Toolbar, ADisabledOrHiddenBackButtonIsNotPressedButTheBackCallbackRuns) {
    HNToolbar* t = bar("bar");
    KVButton* button = t->addButton("ui/button.png", 100, 100, HNToolbar::kTagBack);
    ASSERT_NE(button, nullptr);
    t->setOnBackKey([this] { log.push_back("onBack"); });
    frames(1);

    button->setEnabled(false);
    back();
    EXPECT_EQ(log, (Log{"onBack"}));

    button->setEnabled(true);
    button->setVisible(false);
    advanceMs(801);
    back();
    EXPECT_EQ(log, (Log{"onBack", "onBack"}));

    // With this set, a hidden button is pressed too. The callback still runs after it, so one
    // press adds two entries, button first.
    t->setInvisibleBackKey(true);
    advanceMs(801);
    back();
    EXPECT_EQ(log, (Log{"onBack", "onBack", "bar:3103:key", "onBack"}));
}

TEST_F(Toolbar, ATappedButtonReportsItsClickWithTheTouch) {
    HNToolbar* t = bar("bar");
    ASSERT_NE(t->addButton("ui/button.png", 200, 300, 7), nullptr);
    frames(1);
    tap({200, 300});
    frames(1);
    EXPECT_EQ(log, (Log{"bar:7"}));
    EXPECT_EQ(t->getButtonByTag(7)->tag(), 7);
    EXPECT_EQ(t->getButtonByTag(8), nullptr);
}

TEST_F(Toolbar, TheMusicButtonMutesMusicAndEffectsTogetherAndShowsIt) {
    // Built without bar(), which would add the toolbar to the scene before the first picture
    // check.
    HNToolbar* t = HNToolbar::create([this](eng::Node* node, KVTouchEvent*) {
        log.push_back("bar:" + std::to_string(node->tag()));
    });
    t->setMusicButtonFile("ui/music_on.png", "ui/music_off.png");
    KVButton* music = t->addButton("", 300, 300, HNToolbar::kTagMusic);
    ASSERT_NE(music, nullptr);
    // Made with the default picture; entering the scene shows the toolbar's own.
    EXPECT_EQ(music->getSpriteFileName(), HNToolbar::kDefaultMusicOnFile);
    scene->addChild(t);
    frames(1);
    EXPECT_EQ(music->getSpriteFileName(), "ui/music_on.png");

    // Effects already muted on their own: the music's new state decides both.
    KVUtils::setIsEffectMute(true);
    // Flipping each flag on its own would switch the effects back on here; instead both end up
    // muted.
    tap({300, 300});
    frames(1);
    EXPECT_TRUE(KVUtils::getIsBGMusicMute());
    EXPECT_TRUE(KVUtils::getIsEffectMute());
    // The default of -1 tells a missing value from a stored 0 or 1.
    EXPECT_EQ(eng::UserDefaults::instance().getIntegerForKey("isBGMusicMute", -1), 1);
    EXPECT_EQ(music->getSpriteFileName(), "ui/music_off.png");
    EXPECT_EQ(log, (Log{"bar:3102"}));

    frames(60); // the click bounce is over
    tap({300, 300});
    frames(1);
    EXPECT_FALSE(KVUtils::getIsBGMusicMute());
    EXPECT_FALSE(KVUtils::getIsEffectMute());
    EXPECT_EQ(eng::UserDefaults::instance().getIntegerForKey("isEffectMute", -1), 0);
    EXPECT_EQ(music->getSpriteFileName(), "ui/music_on.png");

    // Without pictures of its own it falls back to the default ones.
    t->setMusicButtonFile("", "");
    KVUtils::setIsBGMusicMute(true);
    // The picture is checked after this explicit refresh, since the flag was changed from outside
    // the button.
    t->musicButtonStatus();
    EXPECT_EQ(music->getSpriteFileName(), HNToolbar::kDefaultMusicOffFile);
}

TEST_F(Toolbar, MenuSendsItsActionOncePerDebounce) {
    auto java = std::make_shared<testsupport::RecordingJavaSide>();
    KVUtils::setJavaSide(java);
    backKeyBar("bar");
    frames(1);
    key(eng::KeyCode::Menu);
    // Exactly 800 ms is still inside the debounce; the extra millisecond below ends it, as with
    // the back key.
    advanceMs(800);
    key(eng::KeyCode::Menu);
    EXPECT_EQ(java->count(KVUtils::kActionBackKey), 1u);
    advanceMs(1);
    key(eng::KeyCode::Menu);
    EXPECT_EQ(java->count(KVUtils::kActionBackKey), 2u);
    ASSERT_NE(java->last(KVUtils::kActionBackKey), nullptr);
    EXPECT_EQ(java->last(KVUtils::kActionBackKey)->payload, "");
}

} // namespace
