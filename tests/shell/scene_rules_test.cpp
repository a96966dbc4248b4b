// The rules of the frame every room shares, without a scene: the per-room
// tables, the star collection and its gift, the finish decision, the reward
// shuffle and the praise voices.
#include "shell/finish_step.h"
#include "shell/praise_counter.h"
#include "shell/reward_shuffle.h"
#include "shell/room_rules.h"
#include "shell/star_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Both loops run over numbers 1 to 15, so a rule changed for one room shows up here even where
// that room has no test of its own.
TEST(RoomRules, StarFactorsAndMusicAndBannersPerRoom) {
    // The table is read at n - 1, so the factor 15 in tenth place belongs to room number 10.
    const int factors[] = {1, 4, 4, 5, 4, 5, 1, 1, 1, 15, 1, 1, 1, 1, 1};
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(RoomRules::starFactor(GameNumber{n}), factors[n - 1]) << n;
    EXPECT_EQ(RoomRules::musicKey(kGameMap), "BGM:015");
    EXPECT_EQ(RoomRules::musicKey(kGameSpa), "BGM:002");
    // The numbers that answer yes are gathered and compared as whole lists, so a room wrongly
    // added fails just as a missing one does.
    std::vector<int> stage, banner;
    for (int n = 1; n <= 15; ++n) {
        if (RoomRules::playsStageMusic(GameNumber{n})) stage.push_back(n);
        if (RoomRules::hasAdsBanner(GameNumber{n})) banner.push_back(n);
    }
    EXPECT_EQ(stage, (std::vector<int>{7, 12, 13}));
    EXPECT_EQ(banner, (std::vector<int>{2, 4, 6, 7, 8, 11, 15}));
    EXPECT_EQ(RoomRules::analyticsName(kGameStudio), "shooting");
    EXPECT_EQ(RoomRules::analyticsName(kGameWelcome), "");
}

TEST(RoomRules, TopBarShowsAndMovesPerRoom) {
    struct Case {
        GameNumber room;
        std::vector<std::string> shown;
        std::string cameraTo;
        bool hideMap;
    };
    // An empty cameraTo goes with the rooms whose camera button is not moved onto another button's
    // place. The shown names are compared as a vector, so their order counts too.
    const Case cases[] = {
        {kGameSpa, {"gift"}, "reset", false},
        {kGameHair, {"gift"}, "reset", false},
        {kGameMakeup, {"gift", "reset", "camera"}, "", false},
        {kGameDressUp, {"gift", "reset", "camera"}, "", false},
        {kGameNail, {"gift", "camera"}, "reset", false},
        {kGameStage, {}, "", true},
        {kGameVoting, {}, "", true},
        {kGameStudio, {}, "gift", false},
        {kGameTraining, {"gift"}, "", false},
        {kGameMap, {}, "", false},
        {kGameWelcome, {}, "", false},
    };
    for (const Case& c : cases) {
        const RoomRules::TopBar bar = RoomRules::topBar(c.room);
        EXPECT_EQ(bar.shown, c.shown) << c.room;
        EXPECT_EQ(bar.cameraTo, c.cameraTo) << c.room;
        EXPECT_EQ(bar.hideMap, c.hideMap) << c.room;
    }
}

TEST(RoomRules, TheWardrobeIsNeverSuggestedFromTheWardrobe) {
    // The order of the list is part of the rule. The spa's list still names the spa itself; the
    // dress-up room's list is the same one with its own entry left out.
    EXPECT_EQ(RoomRules::suggestedRooms(kGameSpa),
              (std::vector<GameNumber>{kGameSpa, kGameMakeup, kGameDressUp, kGameHair, kGameNail,
                                       kGameTraining}));
    EXPECT_EQ(
        RoomRules::suggestedRooms(kGameDressUp),
        (std::vector<GameNumber>{kGameSpa, kGameMakeup, kGameHair, kGameNail, kGameTraining}));
    EXPECT_EQ(RoomRules::suggestionMessageKey(kGameTraining), "tips:game010");
}

TEST(StarCollection, FillsTheGiftOnceAndStopsAtTheGoal) {
    StarCollection stars;
    // With the goal of ten that a new collection has, each star adds 10 percent. The eleventh is
    // refused and not counted.
    for (int i = 1; i <= 10; ++i) {
        EXPECT_TRUE(stars.collect(1));
        EXPECT_EQ(stars.giftPercent(), i * 10);
    }
    EXPECT_TRUE(stars.isGoalReached());
    EXPECT_FALSE(stars.collect(1));
    EXPECT_EQ(stars.collected(), 10);
    // Emptying the collection opens it again. Switching collecting off then refuses a star
    // although there is room for it, and the percentage stays at 0.
    stars.resetCollected();
    EXPECT_TRUE(stars.canCollect());
    stars.setCollecting(false);
    EXPECT_FALSE(stars.collect(1));
    EXPECT_EQ(stars.giftPercent(), 0);

    StarCollection training;
    // With a goal of 4 each star is worth 25 percent, so four of them fill the gift.
    training.setGoal(4);
    for (int i = 0; i < 4; ++i)
        training.collect(1);
    EXPECT_EQ(training.giftPercent(), 100);
    // More than one at a time still caps the gift at 100.
    StarCollection big;
    // 9 and then 5 add up to 14 of 10, which would read 140 percent without the cap.
    big.collect(9);
    big.collect(5);
    EXPECT_EQ(big.giftPercent(), 100);
    StarCollection none;
    // A goal of 0 is raised to 1, which keeps a share of the goal defined.
    none.setGoal(0);
    EXPECT_EQ(none.goal(), 1);
}

TEST(StarCollection, TheGiftPointTurnsClockwiseFromTheTop) {
    const eng::Vec2 centre{50, 50};
    struct Case {
        float percent;
        eng::Vec2 point;
    };
    // y grows upwards on screen: the top of the circle has the larger y.
    const Case cases[] = {
        {0, {50, 85}}, {25, {85, 50}}, {50, {50, 15}}, {75, {15, 50}}, {100, {50, 85}}};
    // The circle has a radius of 35. At 25 percent the point has made a quarter turn, from (50,
    // 85) to (85, 50), and at 100 it is back where it began. The tolerance allows for rounding.
    for (const Case& c : cases) {
        const eng::Vec2 p = StarCollection::giftPoint(centre, c.percent);
        EXPECT_NEAR(p.x, c.point.x, 1e-3) << c.percent;
        EXPECT_NEAR(p.y, c.point.y, 1e-3) << c.percent;
    }
}

TEST(FinishStep, DecidesFromTheGiftTheTaskRunAndTheStars) {
    struct Case {
        FinishState state;
        FinishStep step;
    };
    // The rows follow the order of precedence. A full gift wins whatever else holds; without a
    // task run the answer is the map even with 100 stars. After that the first passage is free
    // with 0 stars, and a later one needs 100: 99 is still too few.
    const Case cases[] = {
        {{true, false, true, 0}, FinishStep::OpenReward},
        {{true, true, false, 0}, FinishStep::OpenReward},
        {{false, false, false, 0}, FinishStep::Map},
        {{false, false, true, 100}, FinishStep::Map},
        {{false, true, true, 0}, FinishStep::StageFirstFree},
        {{false, true, false, 99}, FinishStep::StarsNotEnough},
        {{false, true, false, 100}, FinishStep::StagePaid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideFinish(c.state), c.step)
            << c.state.giftFull << c.state.taskRun << c.state.firstPassage << c.state.stars;
}

// The slots share one y and differ in x, so the tests can tell a slot by its x alone.
std::vector<eng::Vec2> threeSlots() {
    return {{150, 200}, {350, 200}, {550, 200}};
}

TEST(RewardShuffle, EveryPassIsAPermutationAndTheGiftsEndOnTheLastSlots) {
    // A fixed seed gives the same plan on each run, so finding both a move and a stay below is not
    // a matter of luck.
    std::mt19937 engine(7);
    // The engine yields 32 unsigned bits. Dropping one keeps the value from turning negative where
    // long has 32 bits, and a negative number would give a negative remainder as a slot index.
    auto random = [&engine] { return static_cast<long>(engine() >> 1); };
    std::vector<eng::Vec2> slots = threeSlots();
    const auto passes = RewardShuffle::plan(threeSlots(), slots, random);
    ASSERT_EQ(passes.size(), 10u);
    // Holds where each gift stands after the pass before, so that a move can be checked to start
    // where the last one ended.
    std::vector<eng::Vec2> where = threeSlots();
    bool anyMove = false, anyStay = false;
    for (const auto& pass : passes) {
        ASSERT_EQ(pass.size(), 3u);
        std::set<float> targets;
        for (size_t k = 0; k < 3; ++k) {
            const RewardMove& m = pass[k];
            EXPECT_EQ(m.from.x, where[k].x);
            targets.insert(m.to.x);
            where[k] = m.to;
            anyMove |= m.moves();
            anyStay |= !m.moves();
            // Right: in front and below; otherwise behind and above.
            if (m.to.x > m.from.x) {
                EXPECT_EQ(m.lift, -RewardShuffle::kLift);
                EXPECT_EQ(m.zOrder, RewardShuffle::kZOrderInFront);
            } else {
                // A gift that stays put lands in this branch as well, so it carries the same lift
                // and order as one moving left.
                EXPECT_EQ(m.lift, RewardShuffle::kLift);
                EXPECT_EQ(m.zOrder, RewardShuffle::kZOrderBehind);
            }
        }
        // A set drops duplicates: two gifts sent to one slot would leave fewer than three targets.
        EXPECT_EQ(targets, (std::set<float>{150, 350, 550}));
    }
    EXPECT_TRUE(anyMove);
    EXPECT_TRUE(anyStay);
    // The plan works on the slots it is given, and gift k finishes on slot k in their final order.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(where[k].x, slots[k].x);
    EXPECT_FLOAT_EQ(RewardShuffle::totalSeconds(), 5.0f);
}

TEST(RewardShuffle, SwapsSlotIWithTheRandomModuloIPlusOne) {
    // Answers 0 then 0: slot 1 with slot 0, then slot 2 with slot 0.
    std::vector<long> answers = {0, 0, 5, 7};
    // A pass over three slots draws twice, once for slot 1 and once for slot 2, so two passes take
    // four answers. A further draw would read past the end.
    size_t next = 0;
    auto random = [&] { return answers[next++]; };
    std::vector<eng::Vec2> slots = threeSlots();
    const auto passes = RewardShuffle::plan(threeSlots(), slots, random, 2);
    // Pass 1: [150,350,550] -> [350,150,550] -> [550,150,350].
    EXPECT_EQ(passes[0][0].to.x, 550);
    EXPECT_EQ(passes[0][1].to.x, 150);
    EXPECT_EQ(passes[0][2].to.x, 350);
    // Pass 2: 5 % 2 = 1 keeps slot 1, 7 % 3 = 1 swaps slots 2 and 1: [550,350,150].
    EXPECT_EQ(passes[1][0].to.x, 550);
    // Neither swap of the second pass touches slot 0, so the first gift gets a move with equal
    // ends.
    EXPECT_FALSE(passes[1][0].moves());
    EXPECT_EQ(passes[1][1].to.x, 350);
    EXPECT_EQ(passes[1][2].to.x, 150);
    EXPECT_EQ(next, answers.size());
}

TEST(RewardShuffle, GiftsWithoutASlotStay) {
    // One slot for two gifts: the second has nowhere to go and gets a move that ends where it
    // starts.
    std::vector<eng::Vec2> slots = {{10, 0}};
    const auto passes = RewardShuffle::plan(
        {{10, 0}, {20, 0}}, slots, [] { return 3L; }, 1);
    EXPECT_EQ(passes[0][1].to.x, 20);
    EXPECT_FALSE(passes[0][1].moves());
}

TEST(PraiseCounter, EveryFourthStepUnlessAVoiceIsPlaying) {
    PraiseCounter counter;
    std::set<std::string> playing;
    // The set is captured by reference, so changing it below changes what the counter is told.
    auto isPlaying = [&playing](const std::string& key) { return playing.count(key) > 0; };
    std::vector<int> heard;
    for (int step = 1; step <= 8; ++step)
        if (counter.step(kGameSpa, isPlaying) == "Spa:002") heard.push_back(step);
    EXPECT_EQ(heard, (std::vector<int>{4, 8}));

    // Due, but "Spa:003" plays: tried again at the next step.
    for (int i = 0; i < 3; ++i)
        counter.step(kGameSpa, isPlaying);
    // The voice that blocks is not the one that would be returned, so the counter asks about more
    // than its own next key.
    playing = {"Spa:003"};
    EXPECT_EQ(counter.step(kGameSpa, isPlaying), "");
    // The count is held at 4 and not cleared, which is why the very next step speaks instead of
    // the fourth one after.
    EXPECT_EQ(counter.count(kGameSpa), 4);
    playing.clear();
    EXPECT_EQ(counter.step(kGameSpa, isPlaying), "Spa:002");
    EXPECT_EQ(counter.count(kGameSpa), 0);

    // Rooms count on their own; rooms without a voice stay silent.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(counter.step(kGameHair, isPlaying), "");
        EXPECT_EQ(counter.step(kGameMap, isPlaying), "");
    }
    for (int i = 0; i < 3; ++i)
        counter.step(kGameNail, isPlaying);
    EXPECT_EQ(counter.step(kGameNail, isPlaying), "Nail:001");
    // The steps of the other rooms have left the spa's count at 0.
    EXPECT_EQ(counter.count(kGameSpa), 0);
}

} // namespace
