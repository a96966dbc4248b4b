/*
 * Checks that the shared clock, in fixed mode, moves only when advanced and that changing mode
 * does not turn its reading back. The clock is a singleton, so it is reset before and after each
 * test.
 */
#include <gtest/gtest.h>

#include "engine/clock.h"

namespace {

struct ClockTest : ::testing::Test {
    void SetUp() override { eng::Clock::instance().reset(); }
    void TearDown() override { eng::Clock::instance().reset(); }
};

TEST_F(ClockTest, StartsFarFromZeroAndMovesOnlyWhenAdvanced) {
    auto& clock = eng::Clock::instance();
    EXPECT_EQ(clock.mode(), eng::Clock::Mode::Fixed);
    int64_t start = clock.nowMillis();
    EXPECT_GE(start, 1'000'000'000);
    EXPECT_EQ(clock.nowMillis(), start);
    // A sixtieth of a second is 16666.67 microseconds: steps cut to 16666 would sum to 999960 and
    // read 999 ms.
    for (int i = 0; i < 60; ++i)
        clock.advanceSeconds(1.0 / 60);
    EXPECT_EQ(clock.nowMillis() - start, 1000);
    clock.advanceMicros(-5);
    EXPECT_EQ(clock.nowMillis() - start, 1000);
}

TEST_F(ClockTest, SwitchingModesKeepsTheReading) {
    auto& clock = eng::Clock::instance();
    clock.advanceSeconds(10);
    int64_t before = clock.nowMicros();
    clock.setMode(eng::Clock::Mode::Monotonic);
    int64_t during = clock.nowMicros();
    EXPECT_GE(during, before);
    EXPECT_LT(during - before, 1'000'000);
    clock.advanceSeconds(100); // ignored in monotonic mode
    EXPECT_LT(clock.nowMicros() - before, 1'000'000);
    clock.setMode(eng::Clock::Mode::Fixed);
    EXPECT_GE(clock.nowMicros(), during);
}

} // namespace
