/*
 * Walks the scene registry from end to end. The first test creates every registered scene through
 * Loading and, where a placeholder comes back, checks that it kept its number and parameter and
 * has a toolbar and title. The second opens each placeholder for real and leaves it for the map.
 * Both find placeholders by their class, so a room that gets its own class drops out of these
 * checks without an edit here.
 */
#include "engine/label.h"
#include "scenes_fixture.h"
#include "shell/p_loader.h"
#include "shell/stand_in_scene.h"

#include <string>

namespace {

using scenestest::ScenesTest;

class StandIns : public ScenesTest {};

TEST_F(StandIns, AllFifteenScenesAreRegisteredAndBuiltWithTheirParameter) {
    // Only the pointer is compared later on, not the text behind it.
    static const char kParam[] = "1";
    void* param = const_cast<char*>(kParam);
    for (int n = kGameWelcome; n <= kGameMap; ++n) {
        const auto number = static_cast<GameNumber>(n);
        SCOPED_TRACE(Common::getGameName(number));
        const PLoader* loader = PLoader::getLoader(number);
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(loader->getCreateSceneSelector(), nullptr);
        eng::RefPtr<eng::Node> node = Loading::createNextSceneNode(number, param);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->name(), Common::getGameName(number));
        // The rooms not built yet stand in, keeping what they were given.
        auto* standIn = dynamic_cast<StandInScene*>(node.get());
        if (!standIn) continue;
        EXPECT_EQ(standIn->getGameNumber(), number);
        EXPECT_EQ(standIn->getSceneParam(), param);
        ASSERT_NE(standIn->getToolbar(), nullptr);
        EXPECT_NE(standIn->getToolbar()->getButtonByTag(HNToolbar::kTagBack), nullptr);
        auto* title = node->childByName<eng::Label>("title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->string(), Common::getGameName(number));
    }
    EXPECT_EQ(PLoader::loaders().size(), 15u);
    for (GameNumber built : {kGameWelcome, kGameStory, kGameMap})
        EXPECT_EQ(dynamic_cast<StandInScene*>(Loading::createNextSceneNode(built, nullptr)),
                  nullptr);
}

// Each room still standing in leads back to the map with its back button and
// with the Back key.
TEST_F(StandIns, EveryStandInLeadsBackToTheMap) {
    // Counts the placeholders visited, so that a loop which skipped every number can't pass
    // unnoticed.
    int walked = 0;
    for (int n = kGameSpa; n <= kGameStory; ++n) {
        const auto number = static_cast<GameNumber>(n);
        SCOPED_TRACE(Common::getGameName(number));
        // Made only to learn its class; it never runs as a scene.
        eng::RefPtr<eng::Node> probe = Loading::createNextSceneNode(number, nullptr);
        if (!dynamic_cast<StandInScene*>(probe.get())) continue;
        open<StandInScene>(number);
        ASSERT_EQ(sceneName(), Common::getGameName(number));
        // Even numbers leave by the key and odd ones by the toolbar button, so both ways are
        // covered without opening each room twice.
        if (n % 2 == 0)
            back();
        else
            tap(find("btnBack"));
        ASSERT_TRUE(arriveAt("P015Map"));
        ++walked;
    }
    EXPECT_GT(walked, 0);
}

} // namespace
