/*
 * Drives a modal dialog through showing, closing, Back keys and outside touches on the fixed
 * clock, and compares the order of its callbacks with an expected log. A test wraps a panel in a
 * dialog, adds it to the scene, shows it and then steps frames, because the animations, the hiding
 * and the removal happen only as frames advance. Back keys and taps go through the view as host
 * input does, so they also show what reaches the scene behind the dialog.
 */
#include "engine/color_layer.h"
#include "engine/event.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer.h"
#include "framework_fixture.h"

#include <algorithm>

namespace {

using frameworktest::FrameworkTest;
using frameworktest::Log;

class ModalDialog : public FrameworkTest {
  protected:
    // The toolbar's Back state is static and outlives a test, so it is put back here.
    void SetUp() override {
        FrameworkTest::SetUp();
        HNToolbar::s_keyBackClickedTime = 0;
        HNToolbar::setBackKeyEnabled(true);
    }

    // A panel of 300 x 200 around (384, 512) with a button child (tag 3103
    // unless told otherwise) at its top right.
    KVLayer* panel(int buttonTag = HNToolbar::kTagBack) {
        KVLayer* layer = KVLayer::create();
        box(layer, {384, 512}, {300, 200});
        // The panel spans x 234 to 534 and y 412 to 612, with the button inside it at 480 to 520
        // and 560 to 600. closeButton follows the latest panel only.
        closeButton = box(layer, {500, 580}, {40, 40});
        closeButton->setTag(buttonTag);
        return layer;
    }
    // The callbacks are set before show, and the reference kept in dialogs holds the returned
    // pointer valid after the dialog has removed itself.
    HNModalDialog* open(KVLayer* content, bool autoRemove = true,
                        int type = HNModalDialogAnimationTypeBounce) {
        HNModalDialog* d = HNModalDialog::create(content, autoRemove);
        scene->addChild(d, 1001);
        d->setOnDialogShown([this](HNModalDialog*) { log.push_back("shown"); });
        d->setOnDialogClose([this](HNModalDialog*) { log.push_back("closing"); });
        d->show(type);
        dialogs.push_back(d);
        return d;
    }
    static void back() {
        director().view().handleKey(eng::KeyCode::Back, true);
        director().view().handleKey(eng::KeyCode::Back, false);
    }
    // Frames for that many seconds of the fixed clock.
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    KVSprite* closeButton = nullptr;
    // Kept for the checks after they removed themselves.
    std::vector<eng::RefPtr<HNModalDialog>> dialogs;
};

TEST_F(ModalDialog, ShowsClosesHidesAndRemovesItselfOnItsSchedule) {
    KVLayer* content = panel();
    HNModalDialog* d = HNModalDialog::create(content, true);
    ASSERT_NE(d, nullptr);
    // The dialog removes itself from the scene later on, and this reference keeps d usable for the
    // checks after that.
    eng::RefPtr<HNModalDialog> held(d);
    scene->addChild(d, 1001);
    d->setOnDialogShown([this](HNModalDialog*) { log.push_back("shown"); });
    d->setOnDialogClose([this](HNModalDialog*) { log.push_back("closing"); });
    EXPECT_FALSE(d->isShowing());
    EXPECT_EQ(d->getContentNode(), content);
    EXPECT_FALSE(content->isEnabled());

    d->close(-1); // before show: nothing
    frames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d->numberOfRunningActions(), 0u);

    d->show(HNModalDialogAnimationTypeBounce);
    EXPECT_TRUE(d->isShowing());
    EXPECT_FALSE(d->isShown());
    EXPECT_TRUE(content->isEnabled());
    EXPECT_TRUE(closeButton->isEnabled());
    seconds(0.5);
    EXPECT_TRUE(d->isShown());
    EXPECT_EQ(log, (Log{"shown"}));
    EXPECT_FLOAT_EQ(content->scale(), 1.0f);
    EXPECT_EQ(d->getMaskLayer()->opacity(), HNModalDialog::kDefaultMaskOpacity);

    d->show(HNModalDialogAnimationTypeZoom); // already visible: nothing
    seconds(0.6);
    EXPECT_TRUE(d->isShown());
    EXPECT_EQ(log, (Log{"shown"}));

    d->close(-1);
    EXPECT_EQ(log, (Log{"shown", "closing"}));
    // The content is off as soon as close returns, so its buttons cannot be pressed while the
    // dialog is still visible.
    EXPECT_FALSE(content->isEnabled());
    EXPECT_FALSE(closeButton->isEnabled());
    d->close(-1); // a second close: nothing
    EXPECT_EQ(log, (Log{"shown", "closing"}));

    // Hiding and removal are separate steps. After 33 frames the dialog is still visible, after 39
    // it is hidden but in the scene, and after 45 it has left its parent.
    seconds(0.55);
    EXPECT_TRUE(d->isVisible());
    seconds(0.1); // 0.65 s
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->parent(), scene);
    seconds(0.1); // 0.75 s
    EXPECT_EQ(d->parent(), nullptr);
    EXPECT_EQ(d->getMaskLayer()->opacity(), 0);
}

TEST_F(ModalDialog, WithoutAutoRemoveItCanBeShownAgainWithItsSavedStates) {
    KVLayer* content = panel();
    // With a scale other than 1, an animation that ended at a fixed 1.0 would be noticed.
    content->setScale(2.0f);
    // The dialog disables the content itself until it is shown, so it must remember which nodes
    // were already off.
    closeButton->setEnabled(false); // stays disabled through every show
    HNModalDialog* d = open(content, false, HNModalDialogAnimationTypeZoom);
    seconds(0.6);
    EXPECT_FLOAT_EQ(content->scale(), 2.0f);
    EXPECT_FALSE(closeButton->isEnabled());
    d->close(-1);
    seconds(1.0);
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(d->parent(), scene);

    d->show(HNModalDialogAnimationTypeBounce);
    EXPECT_TRUE(content->isEnabled());
    EXPECT_FALSE(closeButton->isEnabled());
    // The bounce overshoots to 1.2 times the saved scale before settling.
    float peak = 0;
    // The scale is sampled on each of 30 frames; the peak should be 2.0 * 1.2 = 2.4, with some
    // tolerance because a frame may miss the exact top.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        peak = std::max(peak, content->scale());
    }
    EXPECT_NEAR(peak, 2.4f, 0.05f);
    EXPECT_FLOAT_EQ(content->scale(), 2.0f);
    EXPECT_TRUE(d->isShown());
    EXPECT_EQ(log, (Log{"shown", "closing", "shown"}));
}

TEST_F(ModalDialog, BackPressesTheContentsCloseButtonOrClosesTheDialog) {
    struct Case {
        const char* what;
        int tag;
        bool withHandler;
        bool enabled;
        Log expected;
    };
    // A tagged button with a handler is pressed and the dialog leaves the closing to it. A
    // disabled one uses up the key with no effect, while a missing handler or an unknown tag such
    // as 42 lets the dialog close itself.
    const std::vector<Case> cases = {
        {"back button", HNToolbar::kTagBack, true, true, {"pressed:key"}},
        {"snapshot close", HNToolbar::kTagSnapshotClose, true, true, {"pressed:key"}},
        {"disabled back button", HNToolbar::kTagBack, true, false, {}},
        {"back button without handler", HNToolbar::kTagBack, false, true, {"closing"}},
        {"no close button", 42, true, true, {"closing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KVLayer* content = panel(c.tag);
        if (c.withHandler)
            closeButton->setOnClick([this](eng::Node*, KVTouchEvent* event) {
                // A press that comes from the key carries no event, which tells it apart from a
                // touch.
                log.push_back(event ? "pressed" : "pressed:key");
            });
        HNModalDialog* d = open(content);
        seconds(0.5);
        if (!c.enabled) closeButton->setEnabled(false);
        log.clear();
        // The cases share one fixture, so the click time kept in HNToolbar carries over from the
        // case before.
        advanceMs(801);
        back();
        EXPECT_EQ(log, c.expected);
        // Most cases leave the dialog open, and it would still be there for the next case's Back.
        d->removeFromParent();
    }
}

TEST_F(ModalDialog, OneBackReachesTheDialogOnlyAndTheSceneOnceItIsGone) {
    HNToolbar* sceneBar = HNToolbar::createBackKey([this] { log.push_back("scene"); });
    scene->addChild(sceneBar, 10);
    HNModalDialog* d = open(panel(42));
    seconds(0.5);
    log.clear();

    back();
    EXPECT_EQ(log, (Log{"closing"}));
    // One second outlasts the removal, which the schedule test finds done by 0.75 s.
    seconds(1.0);
    EXPECT_EQ(d->parent(), nullptr);
    back();
    EXPECT_EQ(log, (Log{"closing", "scene"}));
}

TEST_F(ModalDialog, TouchesOutsideTheContentAreSwallowedAndClickOnlyWhenAsked) {
    // Spans 40 to 160 on both axes, under the tapped point and clear of the panel, so a touch that
    // got through would be logged.
    KVSprite* below = box(scene, {100, 100}, {120, 120});
    recordClicks(below, "below");
    KVLayer* content = panel();
    closeButton->setOnClick([this](eng::Node*, KVTouchEvent*) { log.push_back("button"); });
    HNModalDialog* d = open(content);
    seconds(0.5);
    log.clear();

    tap({100, 100}); // outside: swallowed by the dialog, no click
    frames(1);
    EXPECT_TRUE(log.empty());

    d->setOnClickOutside([this](eng::Node*, KVTouchEvent* event) {
        log.push_back(event ? "outside" : "outside:null");
    });
    tap({100, 100});
    frames(1);
    EXPECT_EQ(log, (Log{"outside"}));

    tap({500, 580}); // the content's button
    frames(1);
    EXPECT_EQ(log, (Log{"outside", "button"}));

    // This replaces the handler set above: neither this tap nor the one after switching it on
    // again logs "outside".
    d->setClickOutsideClose(false);
    tap({100, 100});
    frames(1);
    EXPECT_EQ(log, (Log{"outside", "button"}));

    // Closing from outside presses the content's close button, as Back does.
    d->setClickOutsideClose(true);
    frames(20);
    tap({100, 100});
    frames(1);
    EXPECT_EQ(log, (Log{"outside", "button", "button"}));
}

TEST_F(ModalDialog, TheMaskCoversTheWindowWhereverTheDialogSits) {
    KVLayer* holder = KVLayer::create();
    holder->setPosition(100, 50);
    scene->addChild(holder);
    HNModalDialog* d = HNModalDialog::create(panel(), true);
    d->setPosition(20, 30);
    holder->addChild(d);
    d->setMaskOpacity(200);
    d->setMaskDuration(0.25f);
    d->show(HNModalDialogAnimationTypeZoom);
    seconds(0.3);
    eng::ColorLayer* mask = d->getMaskLayer();
    // The mask is a child of the moved dialog, so it has to undo both offsets: 100 + 20 = 120 and
    // 50 + 30 = 80.
    EXPECT_EQ(mask->position(), (eng::Vec2{-120, -80}));
    EXPECT_EQ(mask->contentSize(), director().winSize());
    EXPECT_EQ(mask->opacity(), 200);
}

TEST_F(ModalDialog, WithoutEscapeCloseBackPassesTheDialogBy) {
    HNToolbar* sceneBar = HNToolbar::createBackKey([this] { log.push_back("scene"); });
    scene->addChild(sceneBar, 10);
    HNModalDialog* d = open(panel(42));
    d->setKeyEscapeClose(false);
    EXPECT_EQ(d->getBackKeyToolbar(), nullptr);
    seconds(0.5);
    log.clear();
    back();
    EXPECT_EQ(log, (Log{"scene"}));
    // Switching it on again brings back the toolbar; the single "closing" below shows that the key
    // is handled once and no longer reaches the scene.
    d->setKeyEscapeClose(true);
    d->setKeyEscapeClose(true); // a second time adds nothing
    EXPECT_NE(d->getBackKeyToolbar(), nullptr);
    advanceMs(801);
    back();
    EXPECT_EQ(log, (Log{"scene", "closing"}));
}

} // namespace
