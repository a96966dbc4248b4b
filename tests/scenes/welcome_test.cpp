/*
 * Opens the title screen through the scene fixture and drives it with taps, Back and stepped time,
 * checking what it shows, plays, sends to the Java side and opens next. The timing turns on Play:
 * in English its button appears after 0.1 s and refuses taps until its aniIdle animation has run,
 * and an accepted tap changes the scene 0.5 s later. Sounds are read from heard and Java calls
 * from java, both supplied by the fixture.
 */
#include "framework/kv_skeleton_animation.h"
#include "scenes_fixture.h"
#include "skeleton/animation.h"

namespace {

using scenestest::ScenesTest;

class Welcome : public ScenesTest {
  protected:
    P001* openWelcome() { return open<P001>(kGameWelcome); }
    static KVLayerJson* layout(P001* welcome) { return welcome->getSceneLayout(); }
    // Reads the length from the loaded skeleton, so the waits follow the animation if it is
    // changed. Gives 0 when the skeleton or the animation is not found.
    static float popInSeconds(P001* welcome) {
        KVSkeletonAnimation* button = layout(welcome)->getSubSkeleton("play_en");
        const skel::Animation* popIn = button ? button->getAnimation("aniIdle") : nullptr;
        return popIn ? popIn->duration() : 0;
    }
    // A tap in the middle of the screen, well away from the toolbar's buttons.
    void tapScreen() { tapAt({384, 700}); }
};

TEST_F(Welcome, TheFirstPlayOfARunOpensTheStoryAndLaterOnesTheMap) {
    P001* welcome = openWelcome();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->name(), "P001Welcome");
    // 0.1 s until the button is shown, then the length of its pop-in, then 0.1 s to spare; an
    // earlier tap would be refused.
    seconds(0.1 + popInSeconds(welcome) + 0.1);
    tapScreen();
    EXPECT_TRUE(P001::s_isFirstRun) << "the change waits 0.5 s";
    seconds(0.5);
    // The flag drops with the change and not with the tap, and it is what sends the second Play to
    // the map.
    EXPECT_FALSE(P001::s_isFirstRun);
    ASSERT_TRUE(arriveAt("P014Story"));

    // Back on the title screen in the same run: Play leads to the map.
    welcome = openWelcome();
    ASSERT_NE(welcome, nullptr);
    seconds(0.1 + popInSeconds(welcome) + 0.1);
    tapScreen();
    ASSERT_TRUE(arriveAt("P015Map"));
}

TEST_F(Welcome, ASecondTapBeforeTheChangeDoesNothing) {
    P001* welcome = openWelcome();
    seconds(0.1 + popInSeconds(welcome) + 0.1);
    // Forgets what was heard while the screen opened, so that the count covers the three taps
    // alone.
    heard->clear();
    tapScreen();
    tapScreen();
    tapScreen();
    EXPECT_EQ(heardCount("Homepage:play"), 1u);
    // The accepted tap leaves the play layer disabled while the change is pending.
    EXPECT_FALSE(layout(welcome)->getSubLayer("play")->isEnabled());
    ASSERT_TRUE(arriveAt("P014Story"));
}

TEST_F(Welcome, InEnglishPlayWaitsForTheButtonToPopIn) {
    P001* welcome = openWelcome();
    KVLayerJson* ui = layout(welcome);
    KVSkeletonAnimation* english = ui->getSubSkeleton("play_en");
    ASSERT_NE(english, nullptr);
    EXPECT_FALSE(ui->getSubNode("play_zh")->isVisible());
    EXPECT_FALSE(english->isVisible()) << "shown 0.1 s after the screen is on";
    const float popIn = popInSeconds(welcome);
    // The tap below comes at 0.2 s, about 0.1 s after the button appears. A pop-in longer than 0.3
    // s is sure to be still running then.
    ASSERT_GT(popIn, 0.3f);
    seconds(0.2);
    EXPECT_TRUE(english->isVisible());
    EXPECT_EQ(english->getAnimationName(), "aniIdle");
    heard->clear();
    tapScreen();
    EXPECT_EQ(heardCount("Homepage:play"), 0u) << "refused while the button pops in";
    // Brings the time to 0.2 s plus the pop-in, which is 0.1 s past its end, as it began at 0.1 s.
    seconds(popIn);
    tapScreen();
    EXPECT_EQ(heardCount("Homepage:play"), 1u);
    EXPECT_EQ(english->getPlayingAnimationName(), "aniIdle2");
}

TEST_F(Welcome, InChinesePlayIsTakenAtOnce) {
    ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kChinese);
    P001* welcome = openWelcome();
    KVLayerJson* ui = layout(welcome);
    EXPECT_FALSE(ui->getSubNode("play_en")->isVisible());
    EXPECT_TRUE(ui->getSubSkeleton("play_zh")->isVisible());
    heard->clear();
    tapScreen();
    EXPECT_EQ(heardCount("Homepage:play"), 1u);
    EXPECT_EQ(heardCount("Homepage:title"), 0u);
    // The language belongs to a shared instance that outlives this test, so it goes back to
    // English, which the play_en checks rely on.
    ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kEnglish);
}

TEST_F(Welcome, TheTitleDropsOntoTheVisibleTopOrItsHighestPlace) {
    struct Case {
        float width, height;
    };
    for (const Case c : {Case{1080, 1920}, Case{1536, 2048}, Case{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)));
        setFrame(c.width, c.height);
        const eng::Rect visible = director().visibleRect();
        const float top = visible.origin.y + visible.size.height;
        // The title rests 10 below the visible top, but never higher than kTitleTop: a taller
        // visible area raises it only up to that limit.
        const float rest = std::min(top - 10, P001::kTitleTop);
        // Made without being run, so the title can be examined before the drop begins: hidden,
        // above the visible top, its resting place already saved. The RefPtr keeps the scene alive
        // until the director takes it.
        eng::RefPtr<eng::Scene> scene(Loading::createNextScene(kGameWelcome, nullptr));
        ASSERT_NE(scene, nullptr);
        auto* welcome = dynamic_cast<P001*>(scene->children()[0].get());
        KVLayer* title = welcome->getSceneLayout()->getSubLayer("title");
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(title->isVisible());
        EXPECT_FLOAT_EQ(title->positionY(), top + P001::kTitleStartAbove);
        EXPECT_FLOAT_EQ(title->getSavedPosition().y, rest);
        director().runWithScene(scene.get());
        frames(1);
        EXPECT_TRUE(title->isVisible());
        seconds(0.55);
        EXPECT_NEAR(title->positionY(), rest, 0.01);
        director().reset();
    }
}

TEST_F(Welcome, TheToolbarFollowsTheStoreAndTheScreen) {
    struct Case {
        const char* store;
        const char* device;
        std::vector<int> tags;
        // Distance from the visible right edge to the music button's x; the iPhone6 row has it 45
        // further in than the others.
        float musicFromRight;
    };
    const Case cases[] = {
        {"Google", "Pixel", {P001::kTagForParents, P001::kTagInfo, HNToolbar::kTagMusic}, 115},
        {"Huawei_InTouch", "Pixel", {P001::kTagForParents, HNToolbar::kTagMusic}, 115},
        {"China_Telecom", "Pixel", {HNToolbar::kTagMusic}, 115},
        {"Google", "iPhone6", {P001::kTagForParents, P001::kTagInfo, HNToolbar::kTagMusic}, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store) + " on " + c.device);
        KVUtils::resetBridge();
        KVUtils::resetDeviceAnswers();
        // Both answers must be in place before the screen is opened, because its toolbar is built
        // from them.
        java->answers[KVUtils::kActionStoreName] = c.store;
        java->answers[KVUtils::kActionDeviceType] = c.device;
        P001* welcome = openWelcome();
        HNToolbar* toolbar = welcome->getToolbar();
        ASSERT_NE(toolbar, nullptr);
        std::vector<int> tags;
        for (const auto& child : toolbar->children())
            if (dynamic_cast<KVButton*>(child.get())) tags.push_back(child->tag());
        // Both lists are sorted because the test is about which buttons exist, not the order in
        // which they were added.
        std::sort(tags.begin(), tags.end());
        std::vector<int> expected = c.tags;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tags, expected);
        const eng::Rect visible = director().visibleRect();
        KVButton* music = toolbar->getButtonByTag(HNToolbar::kTagMusic);
        EXPECT_FLOAT_EQ(music->positionX(), visible.maxX() - c.musicFromRight);
        // The music pictures replace the empty one, at their own size.
        EXPECT_EQ(music->getSpriteFileName(), "button/uiButton015.png");
        EXPECT_GT(music->contentSize().width, 40);
        director().reset();
    }
}

TEST_F(Welcome, TheToolbarButtonsDoTheirJobs) {
    P001* welcome = openWelcome();
    HNToolbar* toolbar = welcome->getToolbar();
    tap(toolbar->getButtonByTag(P001::kTagForParents));
    const testsupport::JavaCall* parents = java->last(KVUtils::kActionForParentDialog);
    ASSERT_NE(parents, nullptr);
    EXPECT_EQ(parents->payload, "schoolball-sample|https://www.example.com/schoolball/parents");

    // One press mutes music and effects together and swaps the button's picture from uiButton015
    // to uiButton016.
    tap(toolbar->getButtonByTag(HNToolbar::kTagMusic));
    EXPECT_TRUE(KVUtils::getIsBGMusicMute());
    EXPECT_TRUE(KVUtils::getIsEffectMute());
    EXPECT_EQ(toolbar->getButtonByTag(HNToolbar::kTagMusic)->getSpriteFileName(),
              "button/uiButton016.png");

    tap(toolbar->getButtonByTag(P001::kTagInfo));
    // Gives the info dialog half a second to appear before it is looked up in the running scene.
    seconds(0.5);
    EXPECT_NE(dialogOfFile(director().runningScene(), PBase::kInfoFile), nullptr);
}

TEST_F(Welcome, TheMoreGamesButtonComesAndGoesWithTheScreen) {
    P001* welcome = openWelcome();
    const testsupport::JavaCall* shown = java->last(KVUtils::kActionShowMoreGameButton);
    ASSERT_NE(shown, nullptr);
    // Only this fragment is required; whatever surrounds it in the payload is left open.
    EXPECT_NE(shown->payload.find(",1,schoolball-sample,market://search?q=pub:Example"),
              std::string::npos)
        << shown->payload;
    // Nothing may be hidden while the title screen is up; leaving it for the story must then hide
    // each of the two buttons exactly once.
    EXPECT_EQ(java->count(KVUtils::kActionHideMoreGameButton), 0u);
    seconds(0.1 + popInSeconds(welcome) + 0.1);
    tapScreen();
    ASSERT_TRUE(arriveAt("P014Story"));
    EXPECT_EQ(java->count(KVUtils::kActionHideMoreGameButton), 1u);
    EXPECT_EQ(java->count(KVUtils::kActionHideSignInButton), 1u);
}

TEST_F(Welcome, BackOnTheTitleScreenIsTheJavaSidesToDecide) {
    openWelcome();
    // The press has to reach the Java side as a single back-key action.
    back();
    EXPECT_EQ(java->count(KVUtils::kActionBackKey), 1u);
}

} // namespace
