/*
 * Checks the time and chance helpers of KVUtils: the click throttle, delayed execution and the
 * seeded random stream. Throttle tests move the engine clock by hand, and the delay test steps
 * frames, so nothing waits for real time. The random generator is one shared stream, so each test
 * that compares draws sets the seed first.
 */
#include "engine/clock.h"
#include "platform_fixture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using platformtest::PlatformTest;
using Throttle = PlatformTest;
using Delay = PlatformTest;

void advanceMs(int64_t ms) {
    eng::Clock::instance().advanceMicros(ms * 1000);
}

TEST_F(Throttle, MillisecondIsTheEngineClock) {
    const int64_t start = KVUtils::millisecond();
    EXPECT_EQ(start, eng::Clock::instance().nowMillis());
    EXPECT_GT(start, int64_t{1'000'000}); // far from zero
    advanceMs(250);
    EXPECT_EQ(KVUtils::millisecond(), start + 250);
}

TEST_F(Throttle, RefusedCallsDoNotMoveTheStoredTime) {
    // A key that has not been used before is accepted at once.
    EXPECT_TRUE(KVUtils::canClick("k", 500));
    advanceMs(300);
    EXPECT_FALSE(KVUtils::canClick("k", 500));
    advanceMs(200); // exactly 500 since the accepted call: not more
    EXPECT_FALSE(KVUtils::canClick("k", 500));
    advanceMs(1); // 501 since the accepted call, 201 since the refused one
    EXPECT_TRUE(KVUtils::canClick("k", 500));
    // The accepted call just above moved the stored time to now, so the wait starts over.
    EXPECT_FALSE(KVUtils::canClick("k", 500));
    // Keys are independent.
    EXPECT_TRUE(KVUtils::canClick("other", 500));
}

TEST_F(Delay, RunsOnceOnTheEngineThreadUnderFreshKeysAndSurvivesSceneChanges) {
    runScene();
    int runs = 0;
    const std::string first = KVUtils::delayExecute(0.5f, [&] { ++runs; });
    const std::string second = KVUtils::delayExecute(0.5f, [] {});
    EXPECT_EQ(first.rfind("_utilsTimer", 0), 0u);
    EXPECT_NE(first, second);
    director().replaceScene(eng::Scene::create());
    // Twenty frames fall short of the half second and forty pass it. The scene was replaced in
    // between, so the timer cannot depend on the scene that was running when it was set.
    frames(20);
    EXPECT_EQ(runs, 0);
    frames(20);
    EXPECT_EQ(runs, 1);
    frames(60);
    EXPECT_EQ(runs, 1);
}

TEST(Random, TheSameSeedGivesTheSameDrawsAndZeroForEmptyRanges) {
    KVUtils::seedRandom(42);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i)
        a.push_back(KVUtils::randomInt(1000));
    KVUtils::seedRandom(42);
    std::vector<int> b;
    for (int i = 0; i < 50; ++i)
        b.push_back(KVUtils::randomInt(1000));
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int v) { return v >= 0 && v < 1000; }));
    EXPECT_EQ(KVUtils::randomInt(0), 0);
    // A negative bound counts as an empty range as well, so callers can pass the size of an empty
    // list without a check.
    EXPECT_EQ(KVUtils::randomInt(-3), 0);
}

TEST(Random, IsTheFortyEightBitGeneratorOfTheCLibrary) {
    // srand48(7); lrand48() x3, as glibc computes them.
    KVUtils::seedRandom(7);
    // Braced initialisers are evaluated from left to right, which keeps the three draws in order
    // on both sides of the comparison.
    std::vector<long> ours{KVUtils::randomBits(), KVUtils::randomBits(), KVUtils::randomBits()};
    srand48(7);
    std::vector<long> libc{lrand48(), lrand48(), lrand48()};
    EXPECT_EQ(ours, libc);
}

TEST(Random, ThePlayersSeedMakesRandomizeRepeat) {
    KVUtils::setRandomSeed(1234);
    KVUtils::randomize();
    // The wide range makes it very unlikely that two different streams would give the same number
    // by chance.
    const int first = KVUtils::randomInt(1 << 30);
    eng::Clock::instance().advanceSeconds(100); // the clock no longer matters
    KVUtils::randomize();
    EXPECT_EQ(KVUtils::randomInt(1 << 30), first);
    // Takes the fixed seed away again, so that it does not govern randomize in later tests.
    KVUtils::setRandomSeed(std::nullopt);

    // The shuffle generator draws from the same stream.
    std::vector<int> deck{1, 2, 3, 4, 5, 6};
    std::vector<int> again = deck;
    KVUtils::seedRandom(5);
    // Seeding to 5 before each shuffle makes equal decks come out equal only if the generator
    // keeps no state outside the shared stream.
    std::shuffle(deck.begin(), deck.end(), KVUtils::RandomGenerator{});
    KVUtils::seedRandom(5);
    std::shuffle(again.begin(), again.end(), KVUtils::RandomGenerator{});
    EXPECT_EQ(deck, again);
}

} // namespace
