// The way a player first meets the game, driven through the view with real
// touches from the launch: the splash, the title screen, Play, the opening story
// to its end, the map with its first letter, the party doorway and back with the
// charms the room left, the ranking and the blog; then a second start of the
// game, whose story offers its skip button.
#include "engine/frame_renderer.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "framework/kv_button.h"
#include "scenes_fixture.h"
#include "shell/game_application.h"

namespace {

using scenestest::ScenesTest;

class PlayThrough : public ScenesTest {
  protected:
    void SetUp() override {
        ScenesTest::SetUp();
        // A small screen keeps the frames quick to draw.
        setFrame(270, 480);
        eng::FrameRenderer::instance().attach();
    }
    void TearDown() override {
        eng::FrameRenderer::instance().detach();
        ScenesTest::TearDown();
    }
    // The frame's pixel under a node's middle.
    static eng::Color4B pixelAt(const eng::Node* node) {
        const eng::Image frame = eng::FrameRenderer::instance().readFrame();
        const eng::Vec2 p = director().view().designToFrame(centreOf(node));
        return frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static bool differ(eng::Color4B a, eng::Color4B b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    }
};

TEST_F(PlayThrough, FromTheLaunchToTheMapAndASecondStart) {
    GameApplication app;
    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(arriveAt("P001Welcome", 8));
    P001* welcome = running<P001>();
    eng::Node* play = find("play");
    ASSERT_NE(play, nullptr);
    const eng::Color4B before = pixelAt(play);
    seconds(1.2);
    EXPECT_TRUE(differ(pixelAt(play), before)) << "the Play button has popped in";

    tap(play);
    ASSERT_TRUE(arriveAt("P014Story"));
    EXPECT_FALSE(P001::s_isFirstRun);
    (void)welcome;
    EXPECT_FALSE(find("skip")->isVisible());
    EXPECT_TRUE(MUtils::isStoryFirstRun());
    ASSERT_TRUE(arriveAt("P015Map", 40)) << "the story plays to its end";
    EXPECT_FALSE(eng::UserDefaults::instance().getBoolForKey(MUtils::kKeyStoryFirstRun, true));

    // The first map: a glide, then the first letter, which only leads on.
    P015* map = running<P015>();
    seconds(2.2);
    HNModalDialog* letter = dialogOfFile(map, P015::kLetterFile);
    ASSERT_NE(letter, nullptr);
    seconds(0.5);
    tap(layoutOf(letter)->getSubNode("go"));
    ASSERT_TRUE(arriveAt("P011Doorway"));

    // A room's finish leaves its 10 charms for the map to show.
    MUtils::s_lastGetCharms = 10;
    back();
    ASSERT_TRUE(arriveAt("P015Map"));
    map = running<P015>();
    EXPECT_EQ(MUtils::s_galaCharms, 10);
    EXPECT_EQ(MUtils::s_lastGetCharms, 0);
    EXPECT_EQ(map->getLevelLabel()->string(), "1");
    seconds(1.6);
    KVButton* letterButton = map->getLetterButton();
    EXPECT_TRUE(letterButton->isVisible()) << "the task's letter after the hearts";
    EXPECT_NEAR(map->getCharmBar()->percentage(), MUtils::getCharmProgress(), 0.5);

    tap(map->getFansButton());
    seconds(1);
    HNModalDialog* ranking = dialogOfFile(map, P015::kRankingFile);
    ASSERT_NE(ranking, nullptr);
    tap(layoutOf(ranking)->getSubNode("close"));
    seconds(1.5);
    tap(map->getPhoneButton());
    seconds(1);
    HNModalDialog* blog = dialogOfFile(map, P015::kBlogFile);
    ASSERT_NE(blog, nullptr);
    EXPECT_TRUE(layoutOf(blog)->getSubNode("noPicLayer")->isVisible());
    tap(layoutOf(blog)->getSubNode("close"));
    seconds(1.5);
    EXPECT_EQ(sceneName(), "P015Map");

    // A second start of the game: a new run of the process on the same phone.
    director().reset();
    setFrame(270, 480);
    eng::FrameRenderer::instance().attach();
    freshProcess();
    Loading::s_isLoading = false;
    KVBase::globalMovingTouchId = -1;
    GameApplication again;
    ASSERT_TRUE(again.launch());
    ASSERT_TRUE(arriveAt("P001Welcome", 8));
    seconds(1.2);
    tap(find("play"));
    ASSERT_TRUE(arriveAt("P014Story"));
    eng::Node* skip = find("skip");
    ASSERT_TRUE(skip->isVisible());
    tap(skip);
    ASSERT_TRUE(arriveAt("P015Map", 6));
}

} // namespace
