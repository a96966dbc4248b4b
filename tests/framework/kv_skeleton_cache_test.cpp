// The skeleton data cache: shared entries, clean-ups, failures, and two threads at once.
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_skeleton_data_cache.h"
#include "skeleton_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {
using frameworktest::KVSkeletonTest;

// Dereferences the one cache of the process. The tests below compare its size with exact numbers,
// so each depends on starting from an empty cache.
KVSkeletonDataCache& cache() {
    return *KVSkeletonDataCache::getInstance();
}

TEST_F(KVSkeletonTest, NodesOnOneJsonShareTheCachedDataUntilBothAreGone) {
    // Declared outside the block so it can still be asked once both nodes are gone. Being weak, it
    // adds no owner that would make the data count as used.
    eng::WeakPtr<KVSkeletonData> weak;
    {
        // The factories hand out autoreleased nodes. This pool collects those references, so they
        // can be dropped while a and b are still in scope.
        eng::AutoreleasePool pool;
        eng::RefPtr<KVSkeletonAnimation> a = KVSkeletonAnimation::createWithFile(json(), atlas());
        eng::RefPtr<KVSkeletonAnimation> b = KVSkeletonAnimation::createWithFile(json(), atlas());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->getSharedData(), b->getSharedData());
        EXPECT_EQ(a->skeletonData(), b->skeletonData());
        EXPECT_FALSE(a->isOwnsSkeletonData());
        EXPECT_EQ(cache().size(), 1u);
        weak = a->getSharedData();
        // Without this drain the pool would still own both nodes, and setting a or b to null below
        // would free neither.
        pool.drain();

        // In use: a clean-up keeps it.
        EXPECT_EQ(cache().removeUnusedSkeletonData(), 0u);
        // The first node goes, but b still uses the data, so the next clean-up must again remove
        // nothing.
        a = nullptr;
        EXPECT_EQ(cache().removeUnusedSkeletonData(), 0u);
        EXPECT_TRUE(weak);
        b = nullptr;
    }
    // With both nodes gone the cache is the last owner, so the clean-up counts one removed entry
    // and the data dies with it.
    EXPECT_EQ(cache().removeUnusedSkeletonData(), 1u);
    EXPECT_EQ(cache().size(), 0u);
    EXPECT_FALSE(weak);
}

TEST_F(KVSkeletonTest, CacheLooksUpRemovesAndClears) {
    // This reference keeps the data alive after its entry is removed, so its count can still be
    // read.
    eng::RefPtr<KVSkeletonData> data = cache().addSkeletonData(json(), atlas());
    ASSERT_TRUE(data);
    EXPECT_EQ(cache().getSkeletonData(json()), data.get());
    // A second add for the same path answers with the existing entry instead of building another.
    EXPECT_EQ(cache().addSkeletonData(json(), atlas()), data.get());
    ASSERT_TRUE(data->atlas());
    EXPECT_TRUE(data->atlas()->findRegion("arm"));
    EXPECT_TRUE(data->data()->findAnimation("walk"));
    EXPECT_EQ(cache().getSkeletonData("other.json"), nullptr);

    // Removing an entry drops just the cache's reference: the count goes from 2 to 1, and the data
    // stays usable for whoever holds it.
    cache().removeSkeletonData(json());
    EXPECT_EQ(cache().getSkeletonData(json()), nullptr);
    EXPECT_EQ(data->referenceCount(), 1); // only ours is left
    cache().addSkeletonData(json(), atlas());
    // The same rig under a second path. Entries go by path and not by content, so the cache then
    // holds two.
    write("copy.json", frameworktest::kRig);
    cache().addSkeletonData(dir.file("copy.json"), atlas());
    EXPECT_EQ(cache().size(), 2u);
    cache().removeAllSkeletonData();
    EXPECT_EQ(cache().size(), 0u);
}

TEST_F(KVSkeletonTest, UnreadableFilesAreLoggedAndGiveNoNode) {
    // The array is never closed: the file can be opened but not parsed, which is a different
    // failure from a missing file and has its own log line.
    write("broken.json", "{\"bones\": [");
    struct Case {
        std::string json, atlas, line;
    } cases[] = {
        {json(), dir.file("missing.atlas"), "create spine atlas failed: "},
        {dir.file("missing.json"), atlas(), "create spine data failed: "},
        {dir.file("broken.json"), atlas(), "create spine read skeleton data file error: "},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        testsupport::LogCapture log;
        EXPECT_EQ(KVSkeletonAnimation::createWithFile(c.json, c.atlas), nullptr) << c.json;
        EXPECT_TRUE(log.contains("KVUtils: " + c.line)) << c.line;
        // In the first case the json itself is good and just the atlas is missing; that too must
        // leave no entry behind.
        EXPECT_EQ(cache().getSkeletonData(c.json), nullptr);
    }
    EXPECT_EQ(cache().size(), 0u);
    // The casts choose the overload: null cache data here, an empty shared pointer below. Both
    // must be refused.
    EXPECT_EQ(KVSkeletonAnimation::createWithData(static_cast<KVSkeletonData*>(nullptr)), nullptr);
    EXPECT_EQ(KVSkeletonAnimation::createWithData(std::shared_ptr<const skel::SkeletonData>()),
              nullptr);
}

TEST_F(KVSkeletonTest, TwoThreadsAddingOneSkeletonGetOneEntry) {
    // Threads build the same file at once; the later one must take the earlier one's entry and
    // drop its own (ASan reports a leak, TSan a race, should either go wrong).
    for (int round = 0; round < 8; ++round) {
        // An entry left from the round before would simply be found, and no thread would have to
        // build anything.
        cache().removeAllSkeletonData();
        std::atomic<int> ready{0};
        eng::RefPtr<KVSkeletonData> got[3];
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                // Spins until all three threads have arrived, so that the adds overlap as much as
                // possible.
                while (ready.load() < 3) {}
                // Each thread writes its own element, so the array needs no lock; a race reported
                // here would come from the cache or the reference counts.
                got[t] = cache().addSkeletonData(json(), atlas());
            });
        // Joining first makes the threads' writes to got visible here and ends their use of the
        // local variables.
        for (auto& t : threads)
            t.join();
        ASSERT_TRUE(got[0]);
        EXPECT_EQ(got[1], got[0].get());
        EXPECT_EQ(got[2], got[0].get());
        EXPECT_EQ(cache().size(), 1u);
        EXPECT_EQ(cache().getSkeletonData(json()), got[0].get());
        // The cache and the three answers.
        EXPECT_EQ(got[0]->referenceCount(), 4);
    }
}

// Puts back the background loader (the preloader's, once it exists) when the test ends.
class AsyncLoaderRestorer {
  public:
    // Takes what setAsyncLoader returned, the loader that was installed before.
    explicit AsyncLoaderRestorer(KVSkeletonDataCache::AsyncLoader previous)
        : previous_(std::move(previous)) {}
    // Runs on an early return from a failed assertion too. Otherwise a later test could call a
    // loader that refers to local variables of a finished test.
    ~AsyncLoaderRestorer() { KVSkeletonDataCache::getInstance()->setAsyncLoader(previous_); }

  private:
    KVSkeletonDataCache::AsyncLoader previous_;
};

TEST_F(KVSkeletonTest, AsyncAddCallsBackOnTheEngineThreadLater) {
    // Without a background loader, whatever earlier tests of this process installed.
    AsyncLoaderRestorer restore(cache().setAsyncLoader({}));
    int calls = 0;
    int user = 7;
    cache().addSkeletonDataAsync(json(), atlas(), &user,
                                 [&](const std::string& j, const std::string& a, void* u) {
                                     ++calls;
                                     EXPECT_EQ(j, json());
                                     EXPECT_EQ(a, atlas());
                                     EXPECT_EQ(u, &user);
                                 });
    // The callback must not run inside the call itself; it waits for the next frame, even though
    // no background loader is set.
    EXPECT_EQ(calls, 0);
    eng::Director::instance().advanceFixedFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cache().getSkeletonData(json()));

    // A background loader, once installed, is handed the request.
    std::string handed;
    // This loader just notes the path and never calls its done function, so the request stays
    // unanswered and x.json need not exist.
    cache().setAsyncLoader([&](const std::string& j, const std::string&, void*,
                               KVSkeletonDataCache::AsyncDone) { handed = j; });
    cache().addSkeletonDataAsync("x.json", "x.atlas", nullptr, {});
    EXPECT_EQ(handed, "x.json");
}

} // namespace
