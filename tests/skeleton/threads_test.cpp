/*
 * Two worker threads parse their own atlases and skeleton data while the main thread animates
 * skeletons on data read beforehand. The texture registry, the page texture and the atomic counter
 * are what the threads share, and the workers are joined before the results are checked.
 */
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/texture_registry.h"
#include "skeleton_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
using skeltest::FakeTexture;

// Skeleton data is read on worker threads while the main thread plays skeletons made from
// data read earlier, and page pictures come from the shared registry of named pictures.
TEST(SkeletonThreads, WorkersReadWhileTheMainThreadPlays) {
    skel::TextureRegistry registry;
    auto page = eng::RefPtr<FakeTexture>::adopt(new FakeTexture(128, 128));
    registry.add("rig.png", page.get());
    auto loader = [&](const std::string& path) {
        // This runs on the workers too. The registry keeps "rig.png" until after the join, so the
        // page outlives each lookup.
        eng::RefPtr<eng::Ref> found = registry.find(path);
        return skel::PageTexture{found.get(), 128, 128};
    };
    auto atlas = skel::Atlas::parse(skeltest::kRigAtlas, "", loader);
    auto shared = skeltest::readSkeleton(skeltest::kRig, atlas.get());
    // A fatal check has to come before the threads start: returning with unjoined threads would
    // end the process.
    ASSERT_TRUE(shared);

    std::atomic<int> read{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                auto own = skel::Atlas::parse(skeltest::kRigAtlas, "", loader);
                auto data = skeltest::readSkeleton(skeltest::kRig, own.get());
                if (data && data->findAnimation("walk") &&
                    registry.find("rig.png").get() == page.get())
                    ++read;
            }
        });
    }
    // Skeleton and state are new in each round. The time rises to 4.9 seconds, so the looping walk
    // of one second wraps.
    for (int i = 0; i < 50; ++i) {
        skel::Skeleton skeleton(shared);
        skel::AnimationState state(shared);
        state.setAnimation(0, "walk", true);
        state.update(0.1f * i);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        // Adding and removing another name changes the registry while the workers search it.
        registry.add("other.png", page.get());
        registry.remove("other.png");
    }
    for (auto& t : workers)
        t.join();
    // Two workers with 20 rounds give 40; a failed read or lookup would lower the count.
    EXPECT_EQ(read.load(), 40);
    EXPECT_EQ(registry.size(), 1u);
    registry.clear();
    EXPECT_EQ(registry.find("rig.png"), nullptr);
}

} // namespace
