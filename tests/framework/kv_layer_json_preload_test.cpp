// The background preloader: its notices, its frames, its queues and its workers.
#include "engine/file_utils.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_skeleton_data_cache.h"
#include "preload_fixture.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LayerJsonPreloadTest : public preloadtest::PreloadTest {
  protected:
    // A layout of the current format whose root holds the given children.
    static std::string layout(const std::string& children, const std::string& timelines = "") {
        return R"({"Content":{"Content":{"ObjectData":{"ctype":"LayerObjectData","Children":[)" +
               children + R"(]},"Animation":{"Timelines":[)" + timelines + "]}}}}";
    }
    static std::string sprite(const std::string& picture) {
        return R"({"ctype":"SpriteObjectData","FileData":{"Path":")" + picture + R"("}})";
    }
    static std::string nested(const std::string& file) {
        return R"({"ctype":"ProjectNodeObjectData","FileData":{"Path":")" + file + R"("}})";
    }
    static std::string skeleton(const std::string& json) {
        return R"({"ctype":"HNSpineObjectData","JsonFile":{"Path":")" + json + R"("}})";
    }
    bool timerScheduled() {
        return director().scheduler().isScheduled(preload(), "onCheckPreloadTimer");
    }
};

// ---- the sample pack's showcase: pictures, a skeleton and a nested layout ----

TEST_F(LayerJsonPreloadTest, TheShowcaseTreeCompletesOncePerStartWithEverythingCached) {
    useAssetPack();
    void* outer = tag("outer");
    preload()->asyncPreload("showcase/showcase.json", outer, callbackLogging());
    EXPECT_EQ(starts, 1); // sent inside the call
    EXPECT_EQ(preload()->getTaskCount(), 1);
    settle();

    // The nested layout is a request of its own, started before the outer one completes; each
    // callback comes before its completion, with the same user data.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(completions, 2);
    EXPECT_THAT(noticeTexts(),
                ElementsAre("start:outer", "start:-", "complete:-",
                            "callback:outer:showcase/showcase.json", "complete:outer"));

    // The pictures of both layouts, the atlas page among them, are in the texture cache, and
    // the skeleton was built once, after its page was there.
    const std::vector<std::string> cached = cachedTextures();
    for (const char* picture : {"showcase/bg.png", "showcase/btn_pressed.png", "fonts/bmfont.png",
                                "showcase/frame_b.png", "showcase/skeleton.png"})
        EXPECT_THAT(cached, ::testing::Contains(picture));
    ASSERT_EQ(skeletonLoads.size(), 1u);
    EXPECT_EQ(skeletonLoads[0].json, "showcase/skeleton.json");
    EXPECT_EQ(skeletonLoads[0].atlas, "showcase/skeleton.atlas");
    EXPECT_THAT(skeletonLoads[0].cachedTextures, ::testing::Contains("showcase/skeleton.png"));

    EXPECT_EQ(preload()->getTaskCount(), 0);
    EXPECT_FALSE(timerScheduled()); // the step runs only while there is work
}

TEST_F(LayerJsonPreloadTest, TheLegacyShowcaseLoadsItsPicturesAndSkeleton) {
    useAssetPack();
    preload()->asyncPreload("showcase/legacy.json", tag("legacy"), callbackLogging());
    settle();
    EXPECT_THAT(noticeTexts(), ElementsAre("start:legacy", "callback:legacy:showcase/legacy.json",
                                           "complete:legacy"));
    EXPECT_THAT(cachedTextures(), ::testing::Contains("showcase/item_004.png"));
    ASSERT_EQ(skeletonLoads.size(), 1u);
    EXPECT_EQ(skeletonLoads[0].atlas, "showcase/skeleton.atlas");
}

// ---- frames and the task count ----

TEST_F(LayerJsonPreloadTest, ALayoutWithoutPicturesCompletesOnTheFrameAfterItsResultIsTaken) {
    write("empty.json", layout(R"({"ctype":"TextObjectData","LabelText":"hi"})"));
    preload()->asyncPreload("empty.json", tag("empty"), callbackLogging());
    EXPECT_EQ(preload()->getTaskCount(), 1);
    EXPECT_TRUE(timerScheduled());

    step(); // the result is taken: no picture to wait for
    const uint64_t taken = director().totalFrames();
    EXPECT_EQ(preload()->getTaskCount(), 0);
    EXPECT_FALSE(timerScheduled());
    EXPECT_EQ(completions, 0);

    step();
    EXPECT_THAT(noticeTexts(),
                ElementsAre("start:empty", "callback:empty:empty.json", "complete:empty"));
    ASSERT_NE(find("complete:empty"), nullptr);
    EXPECT_EQ(find("complete:empty")->frame, taken + 1);
    EXPECT_THAT(cachedTextures(), IsEmpty());
}

TEST_F(LayerJsonPreloadTest, PicturesAreLoadedOneRequestAtATime) {
    writePicture("a.png");
    writePicture("b.png");
    write("one.json", layout(sprite("a.png")));
    write("two.json", layout(sprite("b.png")));
    preload()->asyncPreload("one.json", tag("one"), {});
    preload()->asyncPreload("two.json", tag("two"), {});
    EXPECT_EQ(preload()->getTaskCount(), 2);

    step(); // both parsed; the first result is taken and its picture requested
    EXPECT_EQ(preload()->getTaskCount(), 1);
    EXPECT_EQ(completions, 0);
    step(); // its picture arrives and it completes; the second result waited meanwhile
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(preload()->getTaskCount(), 1);
    step(); // now the second is taken
    EXPECT_EQ(preload()->getTaskCount(), 0);
    EXPECT_EQ(completions, 1);
    settle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(cachedTextures(), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(LayerJsonPreloadTest, TheSkeletonPhaseCountsAgainAndCompletesAfterTheSkeletonData) {
    writePicture("sp/hero.png");
    write("sp/hero.atlas", "\nhero.png\nformat: RGBA8888\n");
    write("hero.json", layout(skeleton("sp/hero.json")));
    preload()->asyncPreload("hero.json", tag("hero"), callbackLogging());
    step(); // taken: its page picture requested
    EXPECT_EQ(preload()->getTaskCount(), 0);
    EXPECT_TRUE(skeletonLoads.empty());
    step(); // the page arrives: the skeleton phase is queued, without a start notice
    EXPECT_EQ(preload()->getTaskCount(), 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completions, 0);
    step(); // built on a worker after the page was cached; the result is taken and completes
    ASSERT_EQ(skeletonLoads.size(), 1u);
    EXPECT_THAT(skeletonLoads[0].cachedTextures, ElementsAre("sp/hero.png"));
    EXPECT_EQ(preload()->getTaskCount(), 0);
    EXPECT_THAT(noticeTexts(),
                ElementsAre("start:hero", "callback:hero:hero.json", "complete:hero"));
}

TEST_F(LayerJsonPreloadTest, OneSkeletonLoadsItsPagesThenItsData) {
    writePicture("sp/a.png");
    writePicture("sp/b.png");
    write("sp/hero.atlas", "\na.png\nformat: RGBA8888\n\nb.png\n");
    preload()->asyncPreloadSpine("sp/hero.json", "sp/hero.atlas", tag("spine"), callbackLogging());
    EXPECT_EQ(starts, 1);
    settle();
    ASSERT_EQ(skeletonLoads.size(), 1u);
    EXPECT_EQ(skeletonLoads[0].json, "sp/hero.json");
    EXPECT_EQ(skeletonLoads[0].cachedTextures, (std::vector<std::string>{"sp/a.png", "sp/b.png"}));
    EXPECT_THAT(noticeTexts(),
                ElementsAre("start:spine", "callback:spine:sp/hero.json", "complete:spine"));

    // A missing atlas: no pages, the skeleton is still handed to the cache and completes.
    testsupport::LogCapture log;
    preload()->asyncPreloadSpine("sp/ghost.json", "sp/ghost.atlas", tag("ghost"), {});
    settle();
    ASSERT_EQ(skeletonLoads.size(), 2u);
    EXPECT_EQ(skeletonLoads[1].json, "sp/ghost.json");
    EXPECT_EQ(indexOf("complete:ghost"), int(notices.size()) - 1);
}

// ---- failures ----

TEST_F(LayerJsonPreloadTest, MissingFilesAndBrokenPicturesStillComplete) {
    testsupport::LogCapture log;
    write("broken.png", "\x89PNG\r\n\x1a\n not really");
    write("outer.json", layout(sprite("broken.png") + "," + nested("gone.json")));
    preload()->asyncPreload("outer.json", tag("outer"), {});
    preload()->asyncPreload("nowhere.json", tag("nowhere"), callbackLogging());
    settle();
    // A picture that fails counts as loaded; a layout that cannot be read, nested or not,
    // completes with nothing preloaded.
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(completions, 3);
    EXPECT_GE(indexOf("complete:outer"), 0);
    EXPECT_GE(indexOf("callback:nowhere:nowhere.json"), 0);
    EXPECT_THAT(cachedTextures(), IsEmpty());
    EXPECT_TRUE(log.contains("nowhere.json"));
}

TEST_F(LayerJsonPreloadTest, ALayoutTreeThatNestsItselfIsLoadedOncePerFile) {
    testsupport::LogCapture log;
    writePicture("a.png");
    write("a.json", layout(sprite("a.png") + "," + nested("b.json") + "," + nested("a.json")));
    write("b.json", layout(nested("a.json") + "," + nested("c.json") + "," + nested("b.json")));
    write("c.json", layout(nested("b.json")));
    preload()->asyncPreload("a.json", tag("a"), {});
    settle(50);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(log.contains("already loading in this layout tree"));

    // Another tree may load the same files again.
    preload()->asyncPreload("b.json", tag("b"), {});
    settle(50);
    EXPECT_EQ(starts, 6);
    EXPECT_EQ(completions, 6);
}

// ---- threads ----

TEST_F(LayerJsonPreloadTest, FiftyRequestsCompleteExactlyOnceEach) {
    for (int i = 0; i < 6; ++i)
        writePicture("p" + std::to_string(i) + ".png");
    writePicture("sp/hero.png");
    write("sp/hero.atlas", "\nhero.png\n");
    write("inner.json", layout(sprite("p5.png")));
    for (int i = 0; i < 5; ++i)
        write("l" + std::to_string(i) + ".json",
              layout(sprite("p" + std::to_string(i) + ".png") + "," + sprite("p5.png") +
                     (i % 2 ? "," + skeleton("sp/hero.json") : "") +
                     (i == 4 ? "," + nested("inner.json") : "")));
    std::map<std::string, int> callbacks;
    for (int i = 0; i < 50; ++i) {
        const std::string name = "r" + std::to_string(i);
        preload()->asyncPreload(
            "l" + std::to_string(i % 5) + ".json", tag(name.c_str()),
            [&callbacks, this](const std::string&, void* data) { ++callbacks[tagOf(data)]; });
        // Frames now and then while requests are still coming, as a loading screen has.
        if (i % 7 == 0) director().advanceFixedFrames(1);
    }
    // One start each, inside the call (the frames may have started nested layouts too).
    EXPECT_EQ(
        std::count_if(notices.begin(), notices.end(),
                      [](const preloadtest::Notice& n) { return n.what.starts_with("start:r"); }),
        50);
    settle(1000);
    EXPECT_EQ(starts, 60); // ten of them nest a layout
    EXPECT_EQ(completions, 60);
    ASSERT_EQ(callbacks.size(), 50u);
    for (const auto& [name, count] : callbacks)
        EXPECT_EQ(count, 1) << name;
    std::map<std::string, int> completed;
    for (const preloadtest::Notice& n : notices)
        if (n.what.rfind("complete:r", 0) == 0) ++completed[n.what];
    EXPECT_EQ(completed.size(), 50u);
    for (const auto& [what, count] : completed)
        EXPECT_EQ(count, 1) << what;
    EXPECT_EQ(skeletonLoads.size(), 20u); // the twenty requests with a skeleton, once each

    // A clean shutdown joins both workers; later requests are refused without notices.
    EXPECT_EQ(preload()->runningWorkers(), 2);
    preload()->shutdown();
    EXPECT_EQ(preload()->runningWorkers(), 0);
    EXPECT_FALSE(preload()->isRunning());
    testsupport::LogCapture log;
    preload()->asyncPreload("l0.json", nullptr, {});
    EXPECT_EQ(starts, 60);
    EXPECT_EQ(preload()->getTaskCount(), 0);
    EXPECT_TRUE(log.contains("refused"));
}

TEST_F(LayerJsonPreloadTest, ShuttingDownWithRequestsQueuedDropsThemWithoutHanging) {
    for (int i = 0; i < 20; ++i)
        write("l" + std::to_string(i) + ".json", layout(""));
    testsupport::LogCapture log;
    for (int i = 0; i < 20; ++i)
        preload()->asyncPreload("l" + std::to_string(i) + ".json", nullptr, {});
    preload()->shutdown();
    EXPECT_EQ(preload()->runningWorkers(), 0);
    preload()->waitForWorkers(); // returns at once once stopped
    // What the workers had finished still completes on the engine thread; the rest is
    // reported dropped. Every request is one or the other, and nothing hangs.
    int dropped = 0;
    for (const std::string& line : log.lines())
        if (line.find("dropped at shutdown") != std::string::npos)
            dropped = std::stoi(line.substr(line.find("preload: ") + 9));
    // Two frames each: taken, then completed.
    for (int i = 0; i < 2 * 20 + 2; ++i)
        director().advanceFixedFrames(1);
    EXPECT_EQ(completions + dropped, 20);
    EXPECT_EQ(preload()->getTaskCount(), 0);
}

TEST_F(LayerJsonPreloadTest, PreloadingWhileTheEngineThreadLoadsTheSamePictures) {
    // Under the thread sanitizer this is the check that workers and the engine thread share
    // only what is locked: the file utilities, the texture cache and the skeleton loader.
    std::vector<std::string> pictures;
    for (int i = 0; i < 12; ++i) {
        pictures.push_back("p" + std::to_string(i) + ".png");
        writePicture(pictures.back());
    }
    writePicture("sp/hero.png");
    write("sp/hero.atlas", "\nhero.png\n");
    std::string children = skeleton("sp/hero.json");
    for (const std::string& p : pictures)
        children += "," + sprite(p);
    for (int i = 0; i < 4; ++i)
        write("l" + std::to_string(i) + ".json", layout(children));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i)
            preload()->asyncPreload("l" + std::to_string(i) + ".json", nullptr, {});
        for (int frame = 0; frame < 400 && (completions < starts || preload()->getTaskCount());
             ++frame) {
            // The engine thread loads, looks up and drops pictures meanwhile.
            const std::string& p = pictures[size_t(frame) % pictures.size()];
            EXPECT_NE(textures.addImage(p), nullptr);
            EXPECT_TRUE(files.isFileExist(p));
            if (frame % 5 == 0) textures.removeUnusedTextures();
            director().advanceFixedFrames(1);
            std::this_thread::yield();
        }
        settle();
    }
    EXPECT_EQ(starts, 12);
    EXPECT_EQ(completions, 12);
    EXPECT_EQ(skeletonLoads.size(), 12u);
}

// ---- the process-wide preloader ----

// The process-wide preloader on the process-wide files (reading the sample pack), texture
// cache and skeleton data cache.
class ProcessWidePreloadTest : public preloadtest::PreloadTest {
  protected:
    void SetUp() override {
        PreloadTest::SetUp();
        savedRoot_ = eng::FileUtils::instance().assetRoot();
        eng::FileUtils::instance().setAssetRoot(KV_ASSET_DIR);
    }
    void TearDown() override {
        KVSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::TextureCache::instance().removeAllTextures();
        eng::FileUtils::instance().setAssetRoot(savedRoot_);
        PreloadTest::TearDown();
    }
    static KVLayerJsonPreload* instance() { return KVLayerJsonPreload::getInstance(); }
    // Frames until every start has completed.
    void settleInstance() {
        for (int i = 0; i < 200 && (completions < starts || instance()->getTaskCount() > 0); ++i) {
            instance()->waitForWorkers();
            director().advanceFixedFrames(1);
        }
        EXPECT_EQ(completions, starts);
    }

  private:
    std::string savedRoot_;
};

TEST_F(ProcessWidePreloadTest, TheShowcaseTreeEndsUpInTheEnginesCaches) {
    instance()->asyncPreload("showcase/showcase.json", tag("showcase"), {});
    settleInstance();
    EXPECT_EQ(starts, 2);
    EXPECT_NE(KVSkeletonDataCache::getInstance()->getSkeletonData("showcase/skeleton.json"),
              nullptr);
    for (const char* picture :
         {"showcase/skeleton.png", "showcase/bg.png", "showcase/icon_star.png"})
        EXPECT_TRUE(eng::TextureCache::instance().contains(picture)) << picture;
}

TEST_F(ProcessWidePreloadTest, BackgroundSkeletonAddsGoThroughThePreloader) {
    instance(); // installs itself as the cache's background loader
    std::vector<std::string> done;
    KVSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        "showcase/skeleton.json", "showcase/skeleton.atlas", tag("add"),
        [&](const std::string& json, const std::string& atlas, void* user) {
            done.push_back(json + "|" + atlas + "|" + tagOf(user));
            record("done");
        });
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(done.empty());
    settleInstance();
    EXPECT_THAT(done, ElementsAre("showcase/skeleton.json|showcase/skeleton.atlas|add"));
    EXPECT_THAT(noticeTexts(), ElementsAre("start:add", "done", "complete:add"));
    EXPECT_NE(KVSkeletonDataCache::getInstance()->getSkeletonData("showcase/skeleton.json"),
              nullptr);
}

TEST_F(ProcessWidePreloadTest, RunsTwoWorkersAndLetsTheProcessExitCleanly) {
    ASSERT_NE(instance(), nullptr);
    EXPECT_EQ(KVLayerJsonPreload::getInstance(), instance());
    EXPECT_TRUE(instance()->isRunning());
    EXPECT_EQ(instance()->runningWorkers(), 2);
    // A process that ends while the workers run and requests are queued exits normally: the
    // workers are stopped and joined before the statics they use are destroyed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 10; ++i)
                instance()->asyncPreload("showcase/showcase.json", nullptr, {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
