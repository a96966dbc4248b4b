/*
 * Exercises a cache that hands out one shared texture per picture file or per key chosen in code.
 * The fixture writes small pictures into a temporary folder, resolves names through its own file
 * utilities and shares the director's scheduler with the engine. Synchronous requests answer at
 * once. Asynchronous ones load in the background and leave their answers for a later tick, so
 * those tests wait for the loads first and then run a frame. Lifetime is the other thread running
 * through the tests: a raw pointer is good while the cache or a RefPtr holds the texture, and
 * purges drop what nobody else holds.
 */
#include "draw_fixtures.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"
#include "render_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using drawtest::picture;
using eng::Color4B;
using eng::RefPtr;
using eng::Texture;
using eng::TextureCache;

// A cache of its own over a folder of pictures on the search paths.
class TextureCacheTest : public enginetest::EngineTest {
  protected:
    // The pictures differ in width, red 3 and blue 2, so a later test can tell from the width
    // alone which file it got.
    void SetUp() override {
        EngineTest::SetUp();
        files.setAssetRoot(dir.str());
        ASSERT_TRUE(drawtest::writePicture(
            dir.file("red.png"), picture(3, 2, [](int, int) { return Color4B(255, 0, 0, 255); })));
        ASSERT_TRUE(drawtest::writePicture(
            dir.file("blue.png"), picture(2, 2, [](int, int) { return Color4B(0, 0, 255, 255); })));
        // A valid PNG signature followed by junk: the file is found by name but fails in decoding,
        // which keeps this failure apart from that of a missing file.
        std::ofstream(dir.file("broken.png")) << "\x89PNG\r\n\x1a\n not really";
    }

    // Declaration order matters: the cache keeps a pointer to the file utilities, so it has to be
    // built after them and destroyed before them. The folder goes last.
    testsupport::TempDir dir;
    eng::FileUtils files;
    TextureCache cache{&files, &eng::Director::instance().scheduler()};
};

// The short name resolves to a full path, and that path is the key stored on the texture, so both
// spellings reach one entry and the count stays at 1.
TEST_F(TextureCacheTest, LoadsAFileOnceUnderItsFullPath) {
    Texture* red = cache.addImage("red.png");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->pixelsWide(), 3);
    EXPECT_EQ(red->pixelsHigh(), 2);
    EXPECT_TRUE(red->hasPremultipliedAlpha());
    EXPECT_EQ(red->key(), dir.file("red.png"));
    EXPECT_EQ(cache.addImage("red.png"), red);
    EXPECT_EQ(cache.addImage(dir.file("red.png")), red); // the full path is the same key
    EXPECT_EQ(cache.textureForKey("red.png"), red);
    EXPECT_EQ(cache.keyForTexture(red), dir.file("red.png"));
    EXPECT_EQ(cache.textureCount(), 1u);

    testsupport::LogCapture log;
    // Neither failure leaves an entry behind, which is why the count is still 1 after a missing
    // and a broken file.
    EXPECT_EQ(cache.addImage("missing.png"), nullptr);
    EXPECT_TRUE(log.contains("no picture file \"missing.png\""));
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    EXPECT_TRUE(log.contains("cannot use the picture"));
    EXPECT_EQ(cache.textureCount(), 1u);
}

TEST_F(TextureCacheTest, CustomKeysKeepTheirFirstTexture) {
    Texture* shot =
        cache.addImage(picture(4, 4, [](int, int) { return Color4B(1, 2, 3, 255); }), "_K_KV_SC");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->key(), "_K_KV_SC");
    EXPECT_EQ(cache.textureForKey("_K_KV_SC"), shot);
    // The same key again answers the texture already there, until it is removed.
    Texture* again = cache.addImage(picture(1, 1, [](int, int) { return Color4B(); }), "_K_KV_SC");
    // The 1x1 picture passed here is ignored and the 4x4 texture comes back. Code that wants new
    // content under an old key must remove the key first.
    EXPECT_EQ(again, shot);
    EXPECT_TRUE(cache.removeTextureForKey("_K_KV_SC"));
    EXPECT_FALSE(cache.removeTextureForKey("_K_KV_SC"));
    Texture* replaced =
        cache.addImage(picture(1, 1, [](int, int) { return Color4B(); }), "_K_KV_SC");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->pixelsWide(), 1);
    // An empty picture gives null instead of an entry without pixels.
    EXPECT_EQ(cache.addImage(eng::Image(), "empty"), nullptr);
}

// A key made in code that is also the name of a picture file hides the file for
// as long as it is there, however often and in whichever order both are asked for.
TEST_F(TextureCacheTest, AKeyComesBeforeTheFileOfTheSameName) {
    Texture* file = cache.addImage("blue.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(cache.addImage("blue.png"), file); // remembered
    // Two entries now exist side by side: the file under its full path and the 7x1 picture under
    // the bare name. Adding the second does not replace the first.
    Texture* code =
        cache.addImage(picture(7, 1, [](int, int) { return Color4B(1, 1, 1, 255); }), "blue.png");
    ASSERT_TRUE(code);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(cache.addImage("blue.png"), code);
        EXPECT_EQ(cache.acquireImage("blue.png").get(), code);
        EXPECT_EQ(cache.addImage(dir.file("blue.png")), file); // the file by its full path
    }
    files.clearPathCache(); // names may resolve otherwise: the key still comes first
    EXPECT_EQ(cache.addImage("blue.png"), code);
    // Removes only the entry made in code. The file's entry under the full path was never touched,
    // so the same pointer as at the start comes back, and asking twice checks that the remembered
    // answer is right too.
    EXPECT_TRUE(cache.removeTextureForKey("blue.png"));
    EXPECT_EQ(cache.addImage("blue.png"), file);
    EXPECT_EQ(cache.addImage("blue.png"), file);
}

TEST_F(TextureCacheTest, RemovalByTextureByPathAndOfUnusedOnes) {
    // The RefPtr is what lets this texture survive the purge below; the other two are left to the
    // cache alone, so the count falls from 3 to 1.
    RefPtr<Texture> held = cache.addImage("red.png");
    cache.addImage("blue.png");
    cache.addImage(picture(1, 1, [](int, int) { return Color4B(); }), "code");
    EXPECT_EQ(cache.textureCount(), 3u);

    // The director's purge drops what only the cache holds.
    eng::Director::instance().purgeCachedData();
    EXPECT_EQ(cache.textureCount(), 1u);
    EXPECT_EQ(cache.textureForKey("red.png"), held.get());
    EXPECT_EQ(cache.textureForKey("blue.png"), nullptr);

    // A held texture leaves the cache but lives on with its holder.
    EXPECT_TRUE(cache.removeTextureForKey(dir.file("red.png")));
    // One reference left means the cache gave up its own on removal and `held` is the sole owner.
    EXPECT_EQ(held->referenceCount(), 1);
    EXPECT_EQ(cache.textureCount(), 0u);
    Texture* reloaded = cache.addImage("red.png");
    // Comparing addresses is sound because `held` is still alive, so the new texture cannot have
    // been given the same memory.
    EXPECT_NE(reloaded, held.get());
    EXPECT_TRUE(cache.removeTexture(reloaded));
    // The texture has a key but is no longer in the table, so removing it by pointer reports
    // false.
    EXPECT_FALSE(cache.removeTexture(held.get()));

    cache.addImage("blue.png");
    cache.removeAllTextures();
    EXPECT_EQ(cache.textureCount(), 0u);
}

// A name already asked for follows the search paths (a folder in front decides
// which file it means) and every way a texture leaves the table.
TEST_F(TextureCacheTest, ANameAskedBeforeFollowsTheSearchPathsAndRemovals) {
    RefPtr<Texture> red = cache.addImage("red.png");
    ASSERT_TRUE(red);
    std::filesystem::create_directories(dir.file("front"));
    ASSERT_TRUE(drawtest::writePicture(
        dir.file("front/red.png"), picture(5, 1, [](int, int) { return Color4B(9, 9, 9, 255); })));
    files.addSearchPath(dir.file("front"), true);
    Texture* front = cache.addImage("red.png");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pixelsWide(), 5);
    EXPECT_EQ(front->key(), dir.file("front/red.png"));
    // With the extra folder gone, the name means the first file again. Its entry stayed in the
    // table under its own path, so the original texture is returned without a reload.
    files.setSearchPaths({});
    EXPECT_EQ(cache.addImage("red.png"), red.get());

    // Each way of removal must also make the cache forget what the short name last led to;
    // otherwise the next request by name could return a texture that has left the table.
    const std::vector<std::pair<const char*, std::function<void(Texture*)>>> removals = {
        {"by texture", [&](Texture* t) { cache.removeTexture(t); }},
        {"by name", [&](Texture*) { cache.removeTextureForKey("red.png"); }},
        {"by path", [&](Texture*) { cache.removeTextureForKey(dir.file("red.png")); }},
        {"unused", [&](Texture*) { cache.removeUnusedTextures(); }},
        {"all", [&](Texture*) { cache.removeAllTextures(); }},
    };
    for (const auto& [way, remove] : removals) {
        SCOPED_TRACE(way);
        RefPtr<Texture> before = cache.addImage("red.png");
        ASSERT_TRUE(before);
        red = nullptr; // only the cache and `before` hold it
        // The unused purge spares whatever has an outside holder, so this round has to let go of
        // its own reference before removing.
        if (std::string(way) == "unused") before = nullptr;
        Texture* gone = cache.textureForKey("red.png");
        remove(gone);
        EXPECT_EQ(cache.textureForKey(dir.file("red.png")), nullptr);
        RefPtr<Texture> again = cache.addImage("red.png");
        ASSERT_TRUE(again);
        // In the other rounds `before` keeps the old texture alive, so a reload cannot land on the
        // same address and pass for it.
        EXPECT_NE(again.get(), before.get());
        EXPECT_EQ(cache.textureForKey(dir.file("red.png")), again.get());
        red = again;
    }
}

TEST_F(TextureCacheTest, AsyncLoadsAnswerOnTheEngineThreadAtALaterTick) {
    const std::thread::id engineThread = std::this_thread::get_id();
    std::vector<std::string> events;
    Texture* first = nullptr;
    Texture* second = nullptr;
    cache.addImageAsync(
        "red.png",
        [&](Texture* t) {
            EXPECT_EQ(std::this_thread::get_id(), engineThread);
            first = t;
            events.push_back("red 1");
        },
        [&](const std::string&) { events.push_back("red 1 failed"); });
    cache.addImageAsync("red.png", [&](Texture* t) {
        second = t;
        events.push_back("red 2");
    });
    cache.addImageAsync(
        "missing.png", [&](Texture*) { events.push_back("missing loaded"); },
        [&](const std::string& name) { events.push_back("failed " + name); });
    cache.addImageAsync(
        "broken.png", [&](Texture*) { events.push_back("broken loaded"); },
        [&](const std::string& name) { events.push_back("failed " + name); });
    EXPECT_TRUE(events.empty()); // never inside the request

    // Waits for the loading only. Callbacks run when the scheduler ticks on this thread, so the
    // plain vector and pointers they write need no lock.
    cache.waitForAsyncLoads();
    EXPECT_EQ(cache.pendingAsyncLoads(), 0u);
    EXPECT_TRUE(events.empty()); // the answers wait in the engine queue
    frames(1);
    // Background loads may finish in any order, so the events are sorted before they are compared.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"failed broken.png", "failed missing.png", "red 1",
                                                "red 2"}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second); // one load for both requests
    EXPECT_EQ(cache.textureForKey("red.png"), first);
    EXPECT_EQ(cache.textureForKey("broken.png"), nullptr);

    // A cached picture is answered at the next tick too.
    events.clear();
    cache.addImageAsync("red.png",
                        [&](Texture* t) { events.push_back(t == first ? "cached" : "?"); });
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"cached"});
    frames(1);
    EXPECT_EQ(events.size(), 1u); // once per request
}

TEST_F(TextureCacheTest, UnboundRequestsAreNotAnswered) {
    int answers = 0;
    cache.addImageAsync(
        "blue.png", [&](Texture*) { ++answers; }, [&](const std::string&) { ++answers; });
    cache.addImageAsync(
        "missing.png", [&](Texture*) { ++answers; }, [&](const std::string&) { ++answers; });
    cache.addImageAsync("red.png", [&](Texture*) { ++answers; });
    // Unbinding withdraws both callbacks, success and failure, but not the load. Of the three
    // requests only red still answers, hence the count of 1.
    cache.unbindImageAsync("blue.png");
    cache.unbindImageAsync("missing.png");
    cache.waitForAsyncLoads();
    frames(1);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(cache.textureForKey("blue.png")); // the load itself went on

    // Red is cached by now, so its answer is merely waiting for the next tick; unbinding takes
    // back that kind as well.
    cache.addImageAsync("red.png", [&](Texture*) { ++answers; });
    cache.unbindAllImageAsync();
    frames(1);
    EXPECT_EQ(answers, 1);
}

TEST_F(TextureCacheTest, AnswersForADestroyedCacheAreDropped) {
    int answers = 0;
    {
        // The loads finish while this cache lives, but it is destroyed before the tick that would
        // deliver them. Answers already queued must therefore not reach the callbacks or the dead
        // cache.
        TextureCache shortLived(&files, &eng::Director::instance().scheduler());
        shortLived.addImageAsync("red.png", [&](Texture*) { ++answers; });
        shortLived.addImageAsync("missing.png", {}, [&](const std::string&) { ++answers; });
        shortLived.waitForAsyncLoads();
    }
    frames(1);
    EXPECT_EQ(answers, 0);
}

TEST_F(TextureCacheTest, WorkersAndTheEngineThreadShareOneTexturePerFile) {
    // Preloader workers load synchronously while the engine thread looks up and purges.
    constexpr int kWorkers = 4;
    // Each worker writes only its own slot, so the vector needs no lock, and the slots are read
    // after the joins. acquireImage returns a RefPtr, which keeps the texture alive while the
    // engine thread purges.
    std::vector<RefPtr<Texture>> got(kWorkers);
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round)
                got[i] = cache.acquireImage(round % 2 ? "red.png" : "blue.png");
        });
    for (int round = 0; round < 50; ++round) {
        cache.textureForKey("red.png");
        cache.removeUnusedTextures();
    }
    for (auto& w : workers)
        w.join();
    // The rounds run from 0 to 19, and the odd last one asks for red, which is 3 wide.
    for (int i = 0; i < kWorkers; ++i)
        EXPECT_EQ(got[i]->pixelsWide(), 3); // the last round read red
    EXPECT_EQ(cache.acquireImage("blue.png"), cache.acquireImage("blue.png"));
}

TEST(TextureCacheInstance, IsThePurgedProcessWideCache) {
    TextureCache& cache = TextureCache::instance();
    EXPECT_EQ(&cache, &TextureCache::instance());
    // The returned pointer is not kept, so the cache is the only holder and the director's purge
    // must drop the entry.
    cache.addImage(picture(1, 1, [](int, int) { return Color4B(); }), "purge-me");
    ASSERT_TRUE(cache.contains("purge-me"));
    eng::Director::instance().purgeCachedData();
    EXPECT_FALSE(cache.contains("purge-me"));
}

} // namespace
