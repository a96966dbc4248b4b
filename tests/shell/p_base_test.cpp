// The scene base driven through a stand-in room made of the common layouts:
// stars fill the bars and the gift, the finish step pays out and leaves, the
// reward dialog shuffles and pays, Back reaches the Java side on the welcome
// screen, and the bars follow the room and the screen.
#include "engine/label.h"
#include "engine/particle_system.h"
#include "framework/kv_button.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_sprite.h"
#include "scene_base_fixture.h"
#include "shell/finish_step.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using scenebasetest::SceneBaseTest;
using scenebasetest::StandInRoom;

// The flying clones in the UI layer (the bars sit at z-order 0).
size_t flyingCount(const PBase* room) {
    // Clones are told from the bars by their z-order alone, so any other child put into the UI
    // layer at kUiZOrder would be counted too.
    size_t n = 0;
    for (eng::Node* child : room->getUILayer()->children())
        n += child->localZOrder() == PBase::kUiZOrder;
    return n;
}

// A particle system is found under its plist path, which serves as its node name. A null holder
// gives null, the same answer as a missing particle.
eng::ParticleSystem* particleIn(const eng::Node* holder, const std::string& file) {
    return holder ? holder->childByName<eng::ParticleSystem>(file) : nullptr;
}

using SceneBase = SceneBaseTest;

TEST_F(SceneBase, SetsUpTheBarsOfTheCommonLayouts) {
    MUtils::refreshStars(20);
    MUtils::refreshCharms(300); // level 2, a quarter of the way to level 3
    StandInRoom* room = open(kGameSpa);
    ASSERT_NE(room->getSceneLayout(), nullptr);
    EXPECT_EQ(room->getSceneLayout()->parent(), room);
    ASSERT_NE(room->getUIBar(), nullptr);
    EXPECT_EQ(room->getUIBar()->parent(), room->getUILayer());
    ASSERT_NE(room->getLoveBarLayer(), nullptr);
    EXPECT_EQ(room->getLoveBarLayer()->parent(), room->getUILayer());
    EXPECT_EQ(room->getUILayer()->localZOrder(), PBase::kUiZOrder);
    EXPECT_EQ(room->getOverlayLayer()->localZOrder(), PBase::kUiZOrder);
    ASSERT_NE(room->getLoveBar(), nullptr);
    EXPECT_FLOAT_EQ(room->getLoveBar()->percentage(), 20);
    ASSERT_NE(room->getCharmBar(), nullptr);
    EXPECT_FLOAT_EQ(room->getCharmBar()->percentage(), 25);
    // The layouts find the timers under the sprites' names.
    EXPECT_EQ(room->getUIBar()->getSubNode("starProgress"), room->getCharmBar());
    EXPECT_EQ(room->getLoveBarLayer()->getSubNode("loveprogresss"), room->getLoveBar());
    ASSERT_NE(room->getGiftBar(), nullptr);
    EXPECT_FLOAT_EQ(room->getGiftBar()->percentage(), 0);
    ASSERT_NE(room->getLevelLabel(), nullptr);
    EXPECT_EQ(room->getLevelLabel()->string(), "2");
    EXPECT_EQ(room->startCount, 1);
    // The spa has a banner area; analytics heard the room's name.
    EXPECT_NE(room->getAdsBannerArea(), nullptr);
    // The whole record is searched because the room's name need not be the last call sent.
    bool sentSpa = false;
    for (const testsupport::JavaCall& call : java->calls)
        sentSpa |= call.code == KVUtils::kActionAnalytics && call.payload == "spa";
    EXPECT_TRUE(sentSpa);
}

TEST_F(SceneBase, CollectingStarsFillsTheStarBarAndTheGift) {
    MUtils::refreshStars(20);
    StandInRoom* room = open(kGameSpa);
    eng::ProgressTimer* love = room->getLoveBar();
    eng::ProgressTimer* gift = room->getGiftBar();
    ASSERT_TRUE(love && gift);

    // One star is collected. The store goes from 20 to 24, while the gift counts the single star
    // and not the four.
    room->collectStars(1, 0);
    // Four stars for one in the spa, at once in the store.
    EXPECT_EQ(MUtils::s_galaStars, 24);
    // The new total has to be in the user defaults at once, before the heart has landed.
    EXPECT_EQ(eng::UserDefaults::instance().getIntegerForKey(MUtils::kKeyStars), 24);
    EXPECT_EQ(room->stars().collected(), 1);
    EXPECT_EQ(flyingCount(room), 1u);
    // The bars wait for the heart to arrive (0.8 s).
    seconds(0.7);
    EXPECT_FLOAT_EQ(love->percentage(), 20);
    EXPECT_FLOAT_EQ(gift->percentage(), 0);
    EXPECT_EQ(heardCount("Common:charisma_03"), 1u);
    // Now 1.1 s after the star, so the heart has arrived at 0.8 s and both bars have moved: the
    // star bar to 24, the gift to 1 of 10 = 10 %.
    seconds(0.4);
    EXPECT_FLOAT_EQ(love->percentage(), 24);
    EXPECT_FLOAT_EQ(gift->percentage(), 10);
    EXPECT_EQ(heardCount("Common:016"), 1u);
    EXPECT_NE(particleIn(gift, "particles/p001.plist"), nullptr);
    eng::Node* glow = love->childByName("particle");
    ASSERT_NE(glow, nullptr);
    // The glow stands at the end of the filled part, at 24 % of the bar's width.
    EXPECT_NEAR(glow->positionX(), love->contentSize().width * 0.24f, 0.5f);
    seconds(0.5);
    EXPECT_EQ(flyingCount(room), 0u);

    // Nine more steps make ten in all: 24 + 9 * 4 = 60 stars in the store, and 10 of 10 = 100 % in
    // the gift.
    for (int i = 0; i < 9; ++i)
        room->collectStars(1, 0);
    seconds(1.2);
    EXPECT_EQ(MUtils::s_galaStars, 60);
    EXPECT_FLOAT_EQ(gift->percentage(), 100);
    EXPECT_NE(particleIn(gift, "particles/p009_001.plist"), nullptr);
    // One glow point for all of them.
    size_t glows = 0;
    // Counted by hand because a lookup by name would not reveal a second glow point.
    for (eng::Node* child : love->children())
        glows += child->name() == "particle";
    EXPECT_EQ(glows, 1u);

    // The goal is reached: nothing more until the reward is taken.
    room->collectStars(1, 0);
    EXPECT_EQ(MUtils::s_galaStars, 60);
    EXPECT_EQ(room->stars().collected(), 10);
    EXPECT_EQ(flyingCount(room), 0u);
}

TEST_F(SceneBase, WithAHundredStarsOnlyTheGiftMoves) {
    MUtils::refreshStars(100);
    StandInRoom* room = open(kGameNail);
    EXPECT_FLOAT_EQ(room->getLoveBar()->percentage(), 100);
    EXPECT_NE(particleIn(room->getLoveBar(), "particles/p009_002.plist"), nullptr);
    // The store is already at 100, so the step adds nothing there and sends no heart, but it still
    // counts for the gift.
    room->collectStars(1, 0);
    EXPECT_EQ(MUtils::s_galaStars, 100);
    EXPECT_EQ(flyingCount(room), 0u);
    // No heart to wait for.
    seconds(0.25);
    EXPECT_FLOAT_EQ(room->getGiftBar()->percentage(), 10);
}

TEST_F(SceneBase, TheGiftPointOfAQuarterIsAtTheRightOfTheRing) {
    StandInRoom* room = open(kGameTraining);
    // With a goal of 4 one step fills a quarter of the ring, where the point's place is easy to
    // name: one radius to the right of the centre and level with it.
    room->setStarGoal(4);
    room->collectStars(1, 0);
    // One step is worth 15 stars in this room, against four in the spa. The gift still counts it
    // as one.
    EXPECT_EQ(MUtils::s_galaStars, 15);
    seconds(1.05);
    eng::ProgressTimer* gift = room->getGiftBar();
    eng::ParticleSystem* point = particleIn(gift, "particles/p001.plist");
    ASSERT_NE(point, nullptr);
    const eng::Size size = gift->contentSize();
    EXPECT_NEAR(point->positionX(), size.width / 2 + StarCollection::kGiftRadius, 1e-3);
    EXPECT_NEAR(point->positionY(), size.height / 2, 1e-3);
    EXPECT_FLOAT_EQ(gift->percentage(), 25);
    // Three more steps reach the goal of 4, so the ring must be full and not stop at 4 of 10.
    for (int i = 0; i < 3; ++i)
        room->collectStars(1, 0);
    seconds(1.1);
    EXPECT_FLOAT_EQ(gift->percentage(), 100);
}

// Waits for the reward gifts to become pickable; answers the seconds it took.
double untilPickable(PBase* room, double limit = 12) {
    // Advances frame by frame, each counted as 1/60 s, so the limit of 12 means at most 720
    // frames. The check comes before the step, so gifts that are pickable already give 0. Running
    // out of time gives -1, which is why callers assert a result of at least 0.
    for (int i = 0; i < limit * 60; ++i) {
        if (room->isRewardPickable()) return i / 60.0;
        eng::Director::instance().advanceFixedFrames(1);
    }
    return -1;
}

TEST_F(SceneBase, FinishWithAFullGiftOpensTheRewardAndAPickPaysAndLeadsToTheMap) {
    StandInRoom* room = open(kGameSpa);
    for (int i = 0; i < 10; ++i)
        room->collectStars(1, 0);
    seconds(1.2);
    // With the gift full, the finish step opens the reward first and leaves only after a gift has
    // been picked.
    room->doFinishEvent();
    eng::RefPtr<HNModalDialog> reward = dialogOfFile(room, PBase::kRewardFile);
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->localZOrder(), PBase::kDialogZOrder);
    EXPECT_FLOAT_EQ(room->getGiftBar()->percentage(), 0);
    EXPECT_EQ(particleIn(room->getGiftBar(), "particles/p009_001.plist"), nullptr);
    ASSERT_EQ(room->getRewardGifts().size(), 3u);
    // Copied before the shuffle, to compare with the places of the gifts afterwards.
    const std::vector<eng::Vec2> start = room->getRewardSlots();
    // The index names the gift, not its place on screen: 0 pays a Fastener, 1 a Material and 2 a
    // Drawing, even after the shuffle has moved them.
    KVSkeletonAnimation* first = room->getRewardGifts()[0].get();
    EXPECT_EQ(first->getUserString(), "Fastener");
    EXPECT_FLOAT_EQ(room->getRewardGifts()[2]->getUserTag(), 3);

    // Back does not close it, and taps during the introduction and the
    // shuffle take nothing.
    back();
    EXPECT_TRUE(reward->isShowing());
    // The first tap falls 1.5 s after the opening, in the introduction, and the second about 3.5 s
    // after it, in the shuffle.
    seconds(1.5);
    tap(first);
    seconds(2.0);
    tap(room->getRewardGifts()[1].get());
    EXPECT_EQ(MUtils::getClothPieceNumber(MClothPiece::Fastener), 0);
    EXPECT_EQ(MUtils::getClothPieceNumber(MClothPiece::Material), 0);
    EXPECT_GT(heardCount("Common:013"), 0u);
    ASSERT_GE(untilPickable(room), 0);
    // The shuffle took 5 s after the introduction.
    std::multiset<float> before, after;
    // The shuffle may swap the gifts but must leave one in each slot. A multiset ignores the order
    // yet keeps repeats, so two gifts in one slot would show. Rounding takes up small float errors
    // from the movement.
    for (const eng::Vec2& p : start)
        before.insert(std::round(p.x));
    for (const auto& g : room->getRewardGifts())
        after.insert(std::round(g->positionX()));
    EXPECT_EQ(before, after);

    KVSkeletonAnimation* picked = room->getRewardGifts()[1].get();
    tap(picked);
    EXPECT_EQ(MUtils::getClothPieceNumber(MClothPiece::Material), 1);
    // A second UserDefaults object on the same path reads what was stored, so this shows that the
    // piece was written out and is not only held by the shared instance.
    EXPECT_EQ(eng::UserDefaults(eng::UserDefaults::instance().path())
                  .getIntegerForKey(MUtils::kKeyMaterial),
              1);
    // Picking empties the count, so the same ten stars cannot pay twice.
    EXPECT_EQ(room->stars().collected(), 0);
    EXPECT_EQ(picked->getAnimationName(), "aniMaterial");
    seconds(0.6); // the opening's sound starts half a second late
    EXPECT_EQ(heardCount("Common:011"), 1u);
    // A second tap within the throttle, on another gift, takes nothing more.
    tap(room->getRewardGifts()[2].get());
    EXPECT_EQ(MUtils::getClothPieceNumber(MClothPiece::Drawing), 0);
    // About 2.4 s after the pick the room is still there, which leaves time for the opening
    // animation. Only then does the change to the map come.
    seconds(1.8);
    EXPECT_EQ(arrived(), 0);
    EXPECT_EQ(waitForArrival(), kGameMap);
    EXPECT_EQ(MUtils::s_lastGetCharms, kFinishCharms);
}

TEST_F(SceneBase, ARewardFromTheGiftClosesAndTheRoomHandsOutNoMoreStars) {
    StandInRoom* room = open(kGameSpa);
    KVSprite* gift = room->getUIBar()->getSubSprite("gift");
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(gift->isVisible());
    // Below 100 %: the gift's tips.
    tap(gift);
    eng::RefPtr<HNModalDialog> tips = dialogOfFile(room, PBase::kTipsOneButtonFile);
    ASSERT_NE(tips, nullptr);
    // Closed from code, without a button, to clear the way for the second tap on the gift.
    tips->close(-1);
    seconds(1);

    for (int i = 0; i < 10; ++i)
        room->collectStars(1, 0);
    seconds(1.2);
    eng::Node* camera = room->getUIBar()->getSubNode("camera");
    // Kept to measure the movement from, since the place of the camera depends on the room.
    const float cameraY = camera->positionY();
    tap(gift);
    eng::RefPtr<HNModalDialog> reward = dialogOfFile(room, PBase::kRewardFile);
    ASSERT_NE(reward, nullptr);
    // While the reward is open the gift takes no taps, so it cannot open a second one.
    EXPECT_FALSE(gift->isEnabled());
    seconds(0.3);
    // The top buttons move away by 120 while the reward is open.
    EXPECT_NEAR(camera->positionY(), cameraY + 120, 1e-3);
    ASSERT_GE(untilPickable(room), 0);
    // The tips dialog above has closed too. Clearing the record makes the count of "Common:close"
    // below speak for the reward alone.
    heard->clear();
    tap(room->getRewardGifts()[0].get());
    EXPECT_EQ(MUtils::getClothPieceNumber(MClothPiece::Fastener), 1);
    seconds(3.1);
    EXPECT_EQ(heardCount("Common:close"), 1u);
    seconds(1);
    EXPECT_EQ(dialogOfFile(room, PBase::kRewardFile), nullptr);
    // Opened from the gift and not by the finish step, the reward just closes and the room stays.
    EXPECT_EQ(arrived(), 0);
    const int stars = MUtils::s_galaStars;
    // Here the store must not change, although the same call paid stars before the reward was
    // taken.
    room->collectStars(1, 0);
    EXPECT_EQ(MUtils::s_galaStars, stars);
}

TEST_F(SceneBase, AFinishWhoseRewardCannotBeShownStillLeaves) {
    // A broken reward layout in front of the pack's.
    testsupport::TempDir front;
    std::filesystem::create_directories(front.path() / "game/json");
    std::ofstream(front.file("game/json/p010_studio002.json")) << "{ not a layout";
    // The flag puts the folder ahead of the other search paths, so the broken file is found first.
    // This has to happen before the room looks for the layout.
    eng::FileUtils::instance().addSearchPath(front.str(), true);
    StandInRoom* room = open(kGameSpa);
    for (int i = 0; i < 10; ++i)
        room->collectStars(1, 0);
    room->doFinishEvent();
    EXPECT_EQ(dialogOfFile(room, PBase::kRewardFile), nullptr);
    // The stars are used up even though no reward could be shown.
    EXPECT_EQ(room->stars().collected(), 0);
    EXPECT_EQ(waitForArrival(), kGameMap);
    EXPECT_EQ(MUtils::s_lastGetCharms, kFinishCharms);
}

TEST_F(SceneBase, TheCameraHidesTheBarsForThePhotoAndHearsThePanelClose) {
    StandInRoom* room = open(kGameSpa);
    room->showSnapshot("");
    // The bars are back at once; the photo was taken without them.
    EXPECT_TRUE(room->getUILayer()->isVisible());
    EXPECT_TRUE(room->getOverlayLayer()->isVisible());
    EXPECT_EQ(java->count(KVUtils::kActionHideAds), 1u);
    HNModalDialog* panel = nullptr;
    // The panel is not looked up by its file here. The loop keeps the last dialog found in the
    // running scene, so it relies on no other dialog coming after the panel.
    for (HNModalDialog* dialog : dialogsIn(director().runningScene()))
        panel = dialog;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(heardCount("Common:camera"), 1u);
    seconds(2);
    // Closing the panel (here by Back) reaches the room as a click on "close".
    const size_t adsBefore = java->count(KVUtils::kActionShowAds);
    back();
    seconds(2);
    EXPECT_EQ(java->count(KVUtils::kActionShowChartboost), 1u);
    // Compared with the count from just before Back, because the banner had already been asked for
    // earlier.
    EXPECT_EQ(java->count(KVUtils::kActionShowAds), adsBefore + 1);
    EXPECT_TRUE(room->getAdsBannerArea()->isVisible());
}

TEST_F(SceneBase, TheTenCharmsReachTheMap) {
    StandInRoom* room = open(kGameSpa);
    // Five of ten stars leave the gift half full, so the finish step opens no reward and goes
    // straight to the map.
    for (int i = 0; i < 5; ++i)
        room->collectStars(1, 0);
    room->doFinishEvent();
    EXPECT_EQ(MUtils::s_lastGetCharms, 10);
    EXPECT_EQ(heardCount("Common:button02"), 1u);
    EXPECT_EQ(java->count(KVUtils::kActionShowChartboost), 1u);
    EXPECT_EQ(waitForArrival(), kGameMap);
    // Only kept for the map: the charms themselves are the map's to add.
    EXPECT_EQ(MUtils::s_galaCharms, 0);
}

// A writable array can be passed where a plain char* is wanted, which a string literal cannot.
char kTask[] = "task";

TEST_F(SceneBase, TheTaskRunGoesToTheStageFreeTheFirstTimeThenForAHundredStars) {
    MUtils::refreshStars(50);
    // The free run depends on this flag being unused, so it is checked before anything relies on
    // it.
    ASSERT_TRUE(MUtils::isFirstTips(3));
    open(kGameDressUp, kTask)->doFinishEvent();
    EXPECT_EQ(waitForArrival(), kGameStage);
    EXPECT_FALSE(MUtils::isFirstTips(3));
    // The default is true, so a key that was never written would fail here. Only a stored false
    // passes.
    EXPECT_FALSE(eng::UserDefaults::instance().getBoolForKey("FirstTips003", true));
    EXPECT_EQ(MUtils::s_galaStars, 50);
    // The finish step of a task run hands no charms to the map.
    EXPECT_EQ(MUtils::s_lastGetCharms, 0);

    // Not enough stars: the dialog, and the room stays.
    StandInRoom* room = open(kGameDressUp, kTask);
    room->doFinishEvent();
    // Waits long enough for a late change of room to show up.
    seconds(3);
    EXPECT_EQ(arrived(), 0);
    EXPECT_NE(dialogOfFile(room, PBase::kStarsNotEnoughFile), nullptr);
    EXPECT_EQ(MUtils::s_galaStars, 50);

    // refreshStars adds to the store: 50 + 50 = 100, just the price of the stage. Paying it leaves
    // 0.
    MUtils::refreshStars(50);
    open(kGameDressUp, kTask)->doFinishEvent();
    EXPECT_EQ(waitForArrival(), kGameStage);
    EXPECT_EQ(MUtils::s_galaStars, 0);
}

TEST_F(SceneBase, ATaskRunWithAFullGiftAndTooFewStarsLeavesOnlyTheNotEnoughDialog) {
    // Uses up the free run beforehand, so the price of 100 stars applies.
    MUtils::setFirstTips(3, false);
    StandInRoom* room = open(kGameDressUp, kTask);
    for (int i = 0; i < 10; ++i)
        room->collectStars(1, 0);
    // Checks that the ten steps did not earn enough for the stage, or the test would take the
    // other path.
    ASSERT_LT(MUtils::s_galaStars, 100);
    seconds(1.2);
    room->doFinishEvent();
    eng::RefPtr<HNModalDialog> reward = dialogOfFile(room, PBase::kRewardFile);
    ASSERT_NE(reward, nullptr);
    ASSERT_GE(untilPickable(room), 0);
    tap(room->getRewardGifts()[2].get());
    // By now the reward has begun to close and the finish step has gone on to the price, which
    // brings up the second dialog.
    seconds(3.1);
    eng::RefPtr<HNModalDialog> notEnough = dialogOfFile(room, PBase::kStarsNotEnoughFile);
    ASSERT_NE(notEnough, nullptr);
    seconds(1);
    // The reward has gone; closing the suggestion gives the room back.
    EXPECT_EQ(dialogOfFile(room, PBase::kRewardFile), nullptr);
    KVLayerJson* layout = layoutOf(notEnough);
    ASSERT_NE(layout, nullptr);
    tap(layout->getSubNode("close"));
    seconds(1);
    // A dialog may still hang in the tree, but none may be showing, or the player could not get
    // back to the room.
    for (HNModalDialog* dialog : dialogsIn(room))
        EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(arrived(), 0);
    // The same scene is still running, so the room was not replaced by a fresh copy of itself
    // either.
    EXPECT_EQ(director().runningScene(), room->parent());
}

TEST_F(SceneBase, BackOnTheWelcomeScreenGoesToTheJavaSideAndInARoomToTheMap) {
    // The welcome screen has no top bar, so no map button of its own.
    open(kGameWelcome, nullptr, "game/json/story.json");
    back();
    EXPECT_EQ(java->count(KVUtils::kActionBackKey), 1u);
    EXPECT_EQ(java->last(KVUtils::kActionBackKey)->payload, "");
    EXPECT_EQ(arrived(), 0);

    // Past the debounce, in a room: the map button's action.
    eng::Clock::instance().advanceMicros(1000 * 1000);
    open(kGameSpa);
    back();
    // Still the one call from the welcome screen: in a room Back is handled by the map button and
    // does not reach the Java side.
    EXPECT_EQ(java->count(KVUtils::kActionBackKey), 1u);
    EXPECT_EQ(waitForArrival(), kGameMap);
    EXPECT_EQ(heardCount("Common:button"), 1u);
}

TEST_F(SceneBase, TheMapButtonDoesNothingWhileItsBarIsHidden) {
    StandInRoom* room = open(kGameDressUp);
    // Back works through the map button, so hiding the bar that holds it has to stop Back as well.
    room->getUIBar()->setVisible(false);
    back();
    seconds(0.5);
    EXPECT_EQ(arrived(), 0);
    room->getUIBar()->setVisible(true);
    tap(room->getUIBar()->getSubButton("map"));
    EXPECT_EQ(waitForArrival(), kGameMap);
}

TEST_F(SceneBase, TheTopBarFollowsTheRoom) {
    struct Case {
        GameNumber room;
        std::vector<std::string> visible;
        std::string cameraAt; // where the camera stands, by the node it took the place of
    };
    // One row for each kind of bar. In the spa, for example, only "gift" and "map" show, and the
    // camera, though hidden, stands where the layout has "reset".
    const Case cases[] = {
        {kGameSpa, {"gift", "map"}, "reset"},
        {kGameNail, {"gift", "camera", "map"}, "reset"},
        {kGameMakeup, {"gift", "reset", "camera", "map"}, "camera"},
        {kGameStage, {}, "camera"},
        {kGameStudio, {"map"}, "gift"},
        {kGameMap, {"map"}, "camera"},
    };
    // Buttons missing from a row must be hidden, so the whole list is checked each time. The four
    // in the second line are hidden in all six rooms.
    const std::vector<std::string> all = {"gift", "reset",  "camera",    "map",
                                          "next", "finish", "wholehand", "applyToAll"};
    // Where the layout puts the buttons.
    eng::RefPtr<KVLayerJson> plain(KVLayerJson::create("game/json/ui.json"));
    // A fresh copy of the layout that no room has changed, used as the reference for positions.
    ASSERT_NE(plain, nullptr);
    for (const Case& c : cases) {
        StandInRoom* room = open(c.room);
        KVLayerJson* ui = room->getUIBar();
        ASSERT_NE(ui, nullptr);
        for (const std::string& name : all) {
            const bool shown =
                std::find(c.visible.begin(), c.visible.end(), name) != c.visible.end();
            EXPECT_EQ(ui->getSubNode(name)->isVisible(), shown) << c.room << " " << name;
        }
        // Compared with the untouched layout, because the room may have moved its own nodes. A row
        // with "camera" means that it has not moved.
        EXPECT_EQ(ui->getSubNode("camera")->position(), plain->getSubNode(c.cameraAt)->position())
            << c.room;
    }
}

TEST_F(SceneBase, TheBarsSitAtTheTopOfACroppedScreen) {
    // Set before the room is opened, because the bars are placed while it is set up.
    setFrame(1536, 2048); // 4:3: the design area is cropped at the top and the bottom
    const float originY = director().visibleOrigin().y;
    ASSERT_GT(originY, 100);
    StandInRoom* room = open(kGameSpa);
    // The visible area begins originY above the bottom of the design area and ends the same
    // distance below its top. Moving the bars down by originY brings them back to the visible
    // edge.
    EXPECT_FLOAT_EQ(room->getUIBar()->positionY(), -originY);
    EXPECT_FLOAT_EQ(room->getLoveBarLayer()->positionY(), -originY);
    EXPECT_EQ(room->getVisibleOrigin().y, originY);
    // The map button is on screen.
    const eng::Vec2 map = centreOf(room->getUIBar()->getSubButton("map"));
    // Below the top edge of the visible area, which lies at its origin plus its height.
    EXPECT_LT(map.y, originY + director().visibleSize().height);
}

TEST_F(SceneBase, TheStoryIsTappedAwayOnlyAfterASecondAndAHalf) {
    StandInRoom* room = open(kGameSpa);
    KVLayerJson* story = room->getStoryLayer();
    ASSERT_NE(story, nullptr);
    const eng::Vec2 anywhere{384, 600};
    // The three taps fall at about 0, 1.0 and 1.6 s. Only the last is past the limit, and the
    // early ones must not be remembered and acted on later.
    tapAt(anywhere);
    seconds(1.0);
    tapAt(anywhere);
    EXPECT_EQ(room->storyFinishedCount, 0);
    seconds(0.6);
    tapAt(anywhere);
    EXPECT_EQ(room->storyFinishedCount, 1);
}

TEST_F(SceneBase, ARoomWithoutTheCommonLayoutsSkipsThem) {
    // This layout has none of the common parts, so the getters give null and callers must be ready
    // for that.
    StandInRoom* room = open(kGameSpa, nullptr, "game/json/publicTips002.json");
    ASSERT_NE(room, nullptr);
    EXPECT_NE(room->getSceneLayout(), nullptr);
    EXPECT_EQ(room->getUIBar(), nullptr);
    EXPECT_EQ(room->getLoveBar(), nullptr);
    EXPECT_EQ(room->getStoryLayer(), nullptr);
    // The stars are still paid without any bar to show them in.
    room->collectStars(1, 0);
    EXPECT_EQ(MUtils::s_galaStars, 4);
    seconds(1);
    // Even a layout file that does not exist gives a room, and its finish step still leads to the
    // map.
    StandInRoom* empty = open(kGameSpa, nullptr, "game/json/no_such_room.json");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSceneLayout(), nullptr);
    empty->doFinishEvent();
    EXPECT_EQ(waitForArrival(), kGameMap);
}

TEST_F(SceneBase, CharmsAcrossALevelBringANewFriend) {
    MUtils::refreshCharms(190);
    StandInRoom* room = open(kGameSpa);
    // With false the charms are only noted for the map, and the total stays at 190.
    room->addLove(30, false);
    EXPECT_EQ(MUtils::s_lastGetCharms, 30);
    EXPECT_EQ(MUtils::s_galaCharms, 190);

    // With true they count at once: 190 + 20 = 210, which crosses into level 2. The stored level
    // changes immediately, while the label waits for the animation.
    room->addLove(20, true);
    EXPECT_EQ(MUtils::s_galaCharmsLevel, 2);
    EXPECT_EQ(flyingCount(room), 3u);
    // The hearts, then the ring to full, then the level-up.
    seconds(1.4);
    EXPECT_EQ(room->getLevelLabel()->string(), "1");
    seconds(0.3);
    EXPECT_EQ(room->getLevelLabel()->string(), "2");
    eng::RefPtr<HNModalDialog> friendDialog = dialogOfFile(room, PBase::kNewFriendFile);
    ASSERT_NE(friendDialog, nullptr);
    EXPECT_EQ(friendDialog->localZOrder(), PBase::kNewFriendZOrder);
    KVSprite* picture = layoutOf(friendDialog)->getSubSprite("no1");
    EXPECT_EQ(picture->getSpriteFileName(), "game/common_ui/ending/friend_2.png");
    EXPECT_EQ(java->last(KVUtils::kActionAnalytics)->payload, "lvtwo");
    seconds(0.6);
    // After running to full for the old level, the ring settles at the progress within the new
    // one.
    EXPECT_NEAR(room->getCharmBar()->percentage(), MUtils::getCharmProgress(), 1e-3);
    // It closes itself 3 s after it was shown.
    seconds(3.5);
    EXPECT_FALSE(friendDialog->isShowing());
}

TEST_F(SceneBase, MusicIsTheRoomsOwnOrTheStages) {
    // The map has a fixed piece of its own, while the key for the stage is taken from the current
    // stage's data.
    open(kGameMap);
    EXPECT_EQ(heardCount("BGM:015"), 1u);
    open(kGameStage);
    EXPECT_EQ(heardCount(MUtils::getStageInfo().musicKey), 1u);
}

TEST_F(SceneBase, OneStoreHasNoBannerArea) {
    // Set before the room opens, since the banner area is already decided when open() returns.
    java->answers[KVUtils::kActionStoreName] = "Huawei_InTouch";
    StandInRoom* room = open(kGameMap);
    EXPECT_EQ(room->getAdsBannerArea(), nullptr);
    EXPECT_EQ(java->count(KVUtils::kActionShowAds), 0u);
}

TEST_F(SceneBase, TheBannerAreaKeepsToTheBottomAndLeavesThePicture) {
    StandInRoom* room = open(kGameMap);
    eng::Node* area = room->getAdsBannerArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->localZOrder(), PBase::kAdsZOrder);
    EXPECT_EQ(java->count(KVUtils::kActionShowAds), 1u);
    // The three steps are called by hand in the order a photo takes them: before, after, and
    // closed. The bars return with the second step, but the banner only with the third.
    room->onSnapshotBefore();
    EXPECT_FALSE(area->isVisible());
    EXPECT_FALSE(room->getUILayer()->isVisible());
    EXPECT_FALSE(room->getOverlayLayer()->isVisible());
    room->onSnapshotAfter();
    EXPECT_TRUE(room->getUILayer()->isVisible());
    EXPECT_FALSE(area->isVisible());
    room->onSnapshotClosed(true);
    EXPECT_TRUE(area->isVisible());
    // The first request came when the room opened and the second when the panel closed.
    EXPECT_EQ(java->count(KVUtils::kActionShowAds), 2u);
    EXPECT_EQ(java->count(KVUtils::kActionShowChartboost), 1u);
}

TEST_F(SceneBase, TheTimeInARoomIsReportedOnceAfterThirtySeconds) {
    StandInRoom* room = open(kGameNail);
    room->setUserTag(-1); // the room's own user tag is not the stopwatch
    auto timeEvents = [this] {
        size_t n = 0;
        // rfind with position 0 tests whether the payload starts with the room's prefix, so events
        // with other names are not counted.
        for (const testsupport::JavaCall& call : java->calls)
            n += call.code == KVUtils::kActionAnalytics && call.payload.rfind("nailtime,", 0) == 0;
        return n;
    };
    // The checks at 29.5 and 30.5 s lie on both sides of the limit.
    seconds(29.5);
    EXPECT_EQ(timeEvents(), 0u);
    seconds(1);
    EXPECT_EQ(timeEvents(), 1u);
    EXPECT_EQ(java->last(KVUtils::kActionAnalytics)->payload, "nailtime,30");
    // This reaches about 70 s, past a second span of thirty, so a report that repeats would be
    // caught.
    seconds(40);
    EXPECT_EQ(timeEvents(), 1u);
    // The value set at the start must be untouched, which shows that the timing is kept somewhere
    // else.
    EXPECT_FLOAT_EQ(room->getUserTag(), -1);
}

TEST_F(SceneBase, APraiseVoiceEveryFourthStep) {
    StandInRoom* room = open(kGameSpa);
    // Three steps stay silent and the fourth brings the voice, so the count goes from 0 to 1 with
    // a single further call.
    for (int i = 0; i < 3; ++i)
        room->playRandomSound();
    EXPECT_EQ(heardCount("Spa:002"), 0u);
    room->playRandomSound();
    EXPECT_EQ(heardCount("Spa:002"), 1u);
}

} // namespace
