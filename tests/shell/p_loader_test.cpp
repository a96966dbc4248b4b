#include "engine/layer.h"
#include "shell/p_loader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

eng::Node* makeFirst(void*) {
    return nullptr;
}
eng::Node* makeSecond(void*) {
    return nullptr;
}
void preloadNothing() {}

// The shell's tests link no rooms: the registry holds only what a test puts there.
TEST(SceneRegistry, TheFirstRegistrationOfANumberWinsAndLeavesWithItsLoader) {
    EXPECT_EQ(PLoader::getLoader(kGameSpa), nullptr);
    {
        PLoader first(kGameSpa, &makeFirst, &preloadNothing);
        {
            PLoader second(kGameSpa, &makeSecond, nullptr);
            ASSERT_EQ(PLoader::getLoader(kGameSpa), &first);
        }
        // The loser going away leaves the winner in place.
        PLoader* found = PLoader::getLoader(kGameSpa);
        ASSERT_EQ(found, &first);
        EXPECT_EQ(found->getGameNumber(), kGameSpa);
        EXPECT_EQ(found->getCreateSceneSelector(), &makeFirst);
        EXPECT_EQ(found->getAsyncLoadSceneSelector(), &preloadNothing);
        EXPECT_EQ(PLoader::loaders().count(kGameSpa), 1u);
    }
    EXPECT_EQ(PLoader::getLoader(kGameSpa), nullptr);
    EXPECT_EQ(PLoader::getLoader(GameNumber{99}), nullptr);
}

} // namespace
