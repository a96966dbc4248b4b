// Scene churn: entering and leaving every room over and over must free what
// the room made. After every return to the map the texture cache holds what it
// held at the map the first time, and as many engine objects live as after the
// first round (by then every lazily made service exists). Under the sanitizer
// build the leak check at the end of the process covers the rest.
//
// Short form: two rounds; `make soak`: 200 rounds.
#include "engine/ref.h"
#include "engine/texture_cache.h"
#include "host/gates_support.h"
#include "shell/game_number.h"
#include "shell/p_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every registered scene but the map, the rooms a player walks into from it.
std::vector<std::string> rooms() {
    std::vector<std::string> names;
    for (const auto& [number, loader] : PLoader::loaders())
        if (number != kGameMap && loader && loader->getCreateSceneSelector())
            names.push_back(Common::getGameName(number));
    return names;
}

struct AtTheMap {
    size_t textures = 0;
    size_t objects = 0;
};

AtTheMap measure() {
    return {eng::TextureCache::instance().textureCount(), eng::Ref::liveObjects()};
}

TEST(SceneChurn, EnteringAndLeavingEveryRoomFreesWhatItMade) {
    gates::InProcessGame game;
    ASSERT_TRUE(game.started()) << game.startError();
    std::string failure;
    // Past the splash, then to the map: its first entrance of a run (the glide
    // and the first letter, a dialog of its own) is over after 3 s; the map is
    // entered once more, as from every room, and a moment there lets its
    // pictures settle.
    ASSERT_TRUE(game.play("wait 4s\ngoto P015Map\nwait 3s\ngoto P015Map\nwait 0.5s", failure))
        << failure;
    const AtTheMap first = measure();
    ASSERT_GT(first.textures, 0u);

    const std::vector<std::string> names = rooms();
    ASSERT_FALSE(names.empty());
    const int rounds = gates::count(2, 200);
    AtTheMap afterFirstRound;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& room : names) {
            SCOPED_TRACE(room + ", round " + std::to_string(round + 1));
            ASSERT_TRUE(game.play("goto " + room + "\nwait 0.5s\ngoto P015Map\nwait 0.5s", failure))
                << failure;
            const AtTheMap now = measure();
            ASSERT_EQ(now.textures, first.textures)
                << "pictures left in the texture cache after leaving " << room;
            if (round > 0) {
                ASSERT_EQ(now.objects, afterFirstRound.objects)
                    << "engine objects left alive after leaving " << room;
            }
        }
        if (round == 0) afterFirstRound = measure();
    }
}

} // namespace
