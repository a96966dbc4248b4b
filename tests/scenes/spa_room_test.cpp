// The spa's frame: set-up on phones and tablets, the story, the tip dots, the
// end of each half, the finish and the camera's hooks.
#include "data/message_template.h"
#include "engine/label.h"
#include "framework/hn_modal_dialog.h"
#include "framework/kv_button.h"
#include "spa_fixture.h"

namespace {

using eng::Vec2;
using spatest::SpaTest;

// Drives the room through its public steps and reads back what shows. The helpers set a treatment
// near its end directly, so tests of the frame don't have to play through the tools.
class SpaRoom : public SpaTest {
  protected:
    // Gives null when the room has no UI bar; the tests dereference the result at once, so they
    // rely on the bar having been loaded by open().
    KVButton* uiButton(const std::string& name) const {
        return room->getUIBar() ? room->getUIBar()->getSubButton(name) : nullptr;
    }
    bool dotShown(const std::string& name) const { return room->layoutNode(name)->isVisible(); }
    // Jumps to face step 6 and lets the room act on it, which ends the half without playing the
    // steps before it. The second of ticks that follows gives the ending time to run before a test
    // looks at isFaceDone().
    void finishFace() {
        room->setFaceStep(6);
        room->showCurrentFaceStep();
        seconds(1);
    }
    // The same shortcut for the legs, whose end is step 4; here one frame is enough.
    void finishLegs() {
        room->setLegStep(4);
        room->showCurrentLegStep();
        frames(1);
    }
    // Looks only at the room's direct children and returns the first dialog, or null when none is
    // open.
    HNModalDialog* openDialog() const {
        for (eng::Node* child : room->children())
            if (auto* dialog = dynamic_cast<HNModalDialog*>(child)) return dialog;
        return nullptr;
    }
};

TEST_F(SpaRoom, TheLayoutMovesDownOnlyOnShortScreens) {
    struct Case {
        float toScaleHeight, visibleBottom, shift;
    };
    // The limit of 0.8 is itself still a tall screen: 0.8 gives no shift, 0.79 gives 50. Below the
    // limit the shift is the visible bottom, capped at 50: a bottom of 30 gives 30, while 169.5
    // gives 50.
    for (const Case c : {Case{1.0f, 0, 0}, Case{0.8f, 120, 0}, Case{0.79f, 120, 50},
                         Case{0.75f, 30, 30}, Case{0.75f, 169.5f, 50}})
        EXPECT_FLOAT_EQ(P002::layoutShiftFor(c.toScaleHeight, c.visibleBottom), c.shift)
            << c.toScaleHeight << " " << c.visibleBottom;

    open();
    EXPECT_FLOAT_EQ(room->getLayoutShift(), 0);
    // Half of the 1363 design height is the layout's unshifted place; the tablet test subtracts
    // its shift from the same number.
    EXPECT_FLOAT_EQ(room->getSceneLayout()->positionY(), 1363 / 2.0f);
}

TEST_F(SpaRoom, OnATabletTheRoomSitsLowerAndTheStoryAtTheVisibleBottom) {
    // A 768 by 1024 frame shows only the middle of a 1363 high design area: 1363 - 1024 = 339 is
    // cut off, 169.5 at each end, and the height scale is about 0.75.
    setFrame(768, 1024);
    ASSERT_LT(TO_SCALE_HEIGHT, 0.8f);
    const float bottom = director().visibleRect().minY();
    // Makes sure the cap decides the shift below. With a visible bottom under 50 the shift would
    // equal that bottom and the expected 50 would be wrong.
    ASSERT_GT(bottom, 50);
    open();
    EXPECT_FLOAT_EQ(room->getLayoutShift(), 50);
    EXPECT_FLOAT_EQ(room->getSceneLayout()->positionY(), 1363 / 2.0f - 50);
    // The story's bubble: at its design place plus the visible bottom and the shift,
    // so it keeps its place on the screen.
    eng::Node* frame = room->getStoryLayer()->getSubNode("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->positionY(), 200 + bottom + 50);
    EXPECT_TRUE(frame->isVisible());
    // The room is played the same way: the face dot is where the player sees it.
    skipStory();
    tap(room->layoutNode("circle001"));
    EXPECT_EQ(room->getTreatment(), P002::kFace);
}

TEST_F(SpaRoom, TheStoryIsToldOnceAndThenTheCameraShows) {
    open();
    KVLayerJson* story = room->getStoryLayer();
    auto* text = dynamic_cast<eng::Label*>(story->getSubNode("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->string(), MessageTemplate::text("story:spa001"));
    // Without this the comparison above would also pass if the message were missing and both sides
    // were empty.
    EXPECT_FALSE(text->string().empty());
    EXPECT_EQ(heardCount("Spa:004"), 1u);
    EXPECT_FALSE(uiButton("camera")->isVisible());
    for (const char* name : {"next", "finish"})
        EXPECT_FALSE(uiButton(name)->isVisible()) << name;
    EXPECT_FALSE(uiButton("next")->isEnabled());

    // The voice ends, and then the player taps the story too: it ends once.
    seconds(1.6);
    EXPECT_TRUE(uiButton("camera")->isVisible());
    // Spa:001 is heard when the story ends, so its count tells how often the ending ran. The voice
    // brings it to 1; the tap and the direct call to storyFinished() below must leave it there.
    EXPECT_EQ(heardCount("Spa:001"), 1u);
    tapAt(centreOf(story));
    room->storyFinished();
    seconds(0.5);
    EXPECT_EQ(heardCount("Spa:001"), 1u);
    EXPECT_FALSE(story->isVisible());
    EXPECT_FALSE(story->isEnabled());
}

TEST_F(SpaRoom, ATipDotStartsItsHalfAndHidesBoth) {
    open();
    skipStory();
    EXPECT_TRUE(dotShown("circle001"));
    EXPECT_TRUE(dotShown("circle002"));
    tap(room->layoutNode("circle002"));
    EXPECT_EQ(room->getTreatment(), P002::kLegs);
    // Only the chosen half moves to its first step; the other one stays at 0, not yet begun.
    EXPECT_EQ(room->getLegStep(), 1);
    EXPECT_EQ(room->getFaceStep(), 0);
    EXPECT_FALSE(dotShown("circle001"));
    EXPECT_FALSE(dotShown("circle002"));
    EXPECT_GE(heardCount("Common:button02"), 1u);
    // The leg tray comes in with the cream brush.
    seconds(0.3);
    EXPECT_TRUE(room->layoutNode<KVLayer>("stage02")->isEnabled());
    EXPECT_TRUE(room->layoutNode("leghairbrush")->isVisible());
}

TEST_F(SpaRoom, WithBothHalvesDoneInEitherOrderTheFinishAndCameraShow) {
    // Each order has its own pass, because the half done first must bring back just the other
    // half's dot, and only the second one may lead to the finish.
    for (bool faceFirst : {true, false}) {
        SCOPED_TRACE(faceFirst ? "face first" : "legs first");
        open();
        skipStory();
        // The camera is already showing once the story is over. Hiding it by hand makes the check
        // at the end prove that finishing both halves shows it again.
        uiButton("camera")->setVisible(false);
        if (faceFirst) {
            tap(room->layoutNode("circle001"));
            finishFace();
            EXPECT_TRUE(room->isFaceDone());
            EXPECT_TRUE(dotShown("circle002"));
            EXPECT_FALSE(dotShown("circle001"));
            finishLegs();
        } else {
            tap(room->layoutNode("circle002"));
            finishLegs();
            EXPECT_TRUE(room->isLegsDone());
            EXPECT_TRUE(dotShown("circle001"));
            EXPECT_FALSE(dotShown("circle002"));
            finishFace();
        }
        EXPECT_EQ(room->getTreatment(), P002::kNone);
        EXPECT_TRUE(uiButton("finish")->isVisible());
        EXPECT_TRUE(uiButton("camera")->isVisible());
        // Drops the finished room so that the next pass opens a new one with neither half done.
        director().reset();
    }
}

TEST_F(SpaRoom, TheFinishGoesToTheMapWithoutAFullGift) {
    open();
    skipStory();
    finishFace();
    finishLegs();
    // Five stars stay below the ten at which the gift counts as full, so the finish has no reward
    // to open and starts loading straight away.
    for (int i = 0; i < 5; ++i)
        room->collectStars(1, 0);
    tap(uiButton("finish"));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_EQ(MUtils::s_lastGetCharms, 10);
}

TEST_F(SpaRoom, TheFinishOpensTheRewardFirstWithAFullGift) {
    open();
    skipStory();
    finishFace();
    finishLegs();
    // Two more than the gift holds: collected() stops at 10. The player's total stops with it, at
    // 40, which is four for each star that counted; twelve would have made 48.
    for (int i = 0; i < 12; ++i)
        room->collectStars(1, 0);
    EXPECT_EQ(collected(), 10);
    EXPECT_EQ(MUtils::s_galaStars, 40);
    tap(uiButton("finish"));
    HNModalDialog* reward = openDialog();
    ASSERT_NE(reward, nullptr);
    auto* layout = dynamic_cast<KVLayerJson*>(reward->getContentNode());
    ASSERT_NE(layout, nullptr);
    // The dialog is recognised by the layout file of its content, since any other modal dialog
    // would have the same class.
    EXPECT_EQ(layout->getJsonFileName(), PBase::kRewardFile);
    // The change of scene must wait while the reward is open.
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(SpaRoom, APhotoShowsOnlyTheRoomAndTheHeroine) {
    open();
    skipStory();
    KVLayerJson* layout = room->getSceneLayout();
    eng::Node* hand = room->layoutNode("hand");
    // The hint hand has to be hidden before the picture is taken. Only then does the last part
    // show that each node gets its earlier visibility back, rather than everything being switched
    // on.
    ASSERT_FALSE(hand->isVisible());
    room->onSnapshotBefore();
    for (eng::Node* child : layout->children()) {
        const std::string key = layout->getSubKeyByNode(child);
        // Children without a key in the layout were not made from it by name, so the rule for the
        // picture is not checked on them.
        if (key.empty()) continue;
        EXPECT_EQ(child->isVisible(), key == "bg" || key == "wholebody") << key;
    }
    room->onSnapshotAfter();
    // Everything is as it was, the hidden hint hand too.
    EXPECT_TRUE(room->layoutNode("circle001")->isVisible());
    EXPECT_TRUE(room->layoutNode("frame")->isVisible());
    EXPECT_FALSE(room->getStoryLayer()->isVisible());
    EXPECT_FALSE(hand->isVisible());
    EXPECT_TRUE(room->layoutNode("bg")->isVisible());
}

TEST_F(SpaRoom, BackGoesToTheMap) {
    open();
    // The story is not skipped here, so the key is tried without the player having tapped through
    // it.
    seconds(0.5);
    director().view().handleKey(eng::KeyCode::Back, true);
    director().view().handleKey(eng::KeyCode::Back, false);
    frames(1);
    EXPECT_TRUE(Loading::s_isLoading);
}

} // namespace
