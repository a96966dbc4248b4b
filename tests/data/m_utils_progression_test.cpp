/*
 * Checks the progress that MUtils keeps in static state: stars, charms, cloth pieces, garments,
 * first-time flags, votes and dress tasks, along with a few helpers. The usual path is a call that
 * changes the statics and writes the store, then flushedView() to see what was really written,
 * then restart() to load the statics anew. Some state, such as the new-garment markers, is
 * expected to vanish on that restart. The refresh calls take a difference, not a total, so tests
 * reach a chosen start by passing the gap from the current value. Random draws are seeded to
 * repeat exactly, and many expected numbers come from the game's data tables.
 */
#include "data/m_utils.h"
#include "data/progression_fixture.h"
#include "engine/texture.h"
#include "platform/kv_utils_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using progressiontest::ProgressionTest;
using Piece = MClothPiece;

// ---- start ------------------------------------------------------------------------------

TEST_F(ProgressionTest, AFreshPlayerStartsWithTheDefaults) {
    EXPECT_EQ(MUtils::s_galaStars, 0);
    EXPECT_EQ(MUtils::s_galaCharms, 0);
    EXPECT_EQ(MUtils::s_galaCharmsLevel, 1);
    EXPECT_EQ(MUtils::s_tinaVotes, 100); // VotesTemplate row "020"
    EXPECT_EQ(MUtils::s_clothesInfos.size(), 8u);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(MUtils::isFirstTips(n)) << n;
    EXPECT_TRUE(MUtils::isStoryFirstRun());

    MModelInfo model;
    model.maxiskitId = "001";
    model.shoeId = "001";
    // The whole struct is compared, so a field other than these two that gained a default would
    // fail here.
    EXPECT_EQ(MUtils::getModelInfo(), model);
    EXPECT_EQ(MUtils::getStageInfo(), (MStageInfo{"001", "001", "001", "001", "BGM:stage001"}));
    // No task is drawn at start; the first question about it does that.
    EXPECT_TRUE(MUtils::s_currentTask.empty());
}

TEST_F(ProgressionTest, InitAllDataLoadsOncePerProcess) {
    MUtils::refreshStars(7);
    MUtils::getModelInfo().hairId = "004";
    // Changed behind the statics' back: a second init must neither reload the
    // numbers nor reset the play records.
    store().setIntegerForKey(MUtils::kKeyStars, 90);
    store().flush();
    MUtils::initAllData();
    EXPECT_EQ(MUtils::s_galaStars, 7);
    EXPECT_EQ(MUtils::getModelInfo().hairId, "004");
    // A new process reads the store.
    restart();
    // Stars come from the store, while the chosen hair was only play state and is empty again.
    EXPECT_EQ(MUtils::s_galaStars, 90);
    EXPECT_TRUE(MUtils::getModelInfo().hairId.empty());
}

// ---- stars ----------------------------------------------------------------------------------

TEST_F(ProgressionTest, StarsStayWithinZeroAndHundredAndEveryChangeIsFlushed) {
    struct Case {
        int start;
        int delta;
        int total;
    };
    // The INT_MAX and INT_MIN rows prove that the sum is limited without overflowing: 3 + INT_MAX
    // does not fit in an int, yet must give 100.
    const Case cases[] = {
        {97, 5, 100},      {100, -100, 0},  {0, 1, 1},   {40, -41, 0}, {100, 1, 100},
        {3, INT_MAX, 100}, {3, INT_MIN, 0}, {50, 0, 50}, {99, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta);
        // Moves from whatever total the last case left to this case's start; for 97 after a total
        // of 0 it adds 97.
        MUtils::refreshStars(c.start - MUtils::s_galaStars);
        ASSERT_EQ(MUtils::s_galaStars, c.start);
        EXPECT_EQ(MUtils::refreshStars(c.delta), c.total);
        EXPECT_EQ(MUtils::s_galaStars, c.total);
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(flushedView()->getIntegerForKey(MUtils::kKeyStars, -1), c.total);
    }
}

TEST_F(ProgressionTest, StarsAndCharmsSurviveARestartOfTheStore) {
    MUtils::refreshStars(64);
    MUtils::refreshCharms(650);
    restart();
    EXPECT_EQ(MUtils::s_galaStars, 64);
    EXPECT_EQ(MUtils::s_galaCharms, 650);
    EXPECT_EQ(MUtils::s_galaCharmsLevel, 3);
    // Level 3 runs from 600 to 1400, so 650 is 50 of 800 points, or 6.25 percent.
    EXPECT_FLOAT_EQ(MUtils::getCharmProgress(), 6.25f);
    // Counting goes on from the kept values.
    EXPECT_EQ(MUtils::refreshStars(40), 100);
    // 650 + 750 lands exactly on the threshold of level 4, which already counts as reached.
    EXPECT_EQ(MUtils::refreshCharms(750), 1400);
    restart();
    EXPECT_EQ(MUtils::s_galaStars, 100);
    EXPECT_EQ(MUtils::s_galaCharmsLevel, 4);
}

// ---- charms ---------------------------------------------------------------------------------

TEST_F(ProgressionTest, CharmLevelsRiseAtTheirThresholdsAndProgressFillsEachLevel) {
    struct Case {
        int charms;
        int level;
        float progress;
    };
    // Levels begin at 0, 200, 600 and 1400, and progress is the percentage of the way to the next
    // one: 599 is 399 of 400 points, or 99.75. Level 4 is the last; it fills at 2200 and stays at
    // 100 beyond that.
    const Case cases[] = {
        {0, 1, 0},    {1, 1, 0.5f},     {199, 1, 99.5f}, {200, 2, 0},
        {400, 2, 50}, {599, 2, 99.75f}, {600, 3, 0},     {1399, 3, 99.875f},
        {1400, 4, 0}, {1800, 4, 50},    {2200, 4, 100},  {2500, 4, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charms);
        MUtils::refreshCharms(c.charms - MUtils::s_galaCharms);
        EXPECT_EQ(MUtils::s_galaCharms, c.charms);
        EXPECT_EQ(MUtils::s_galaCharmsLevel, c.level);
        EXPECT_EQ(MUtils::charmLevelFor(c.charms), c.level);
        EXPECT_FLOAT_EQ(MUtils::getCharmProgress(), c.progress);
        auto view = flushedView();
        EXPECT_EQ(view->getIntegerForKey(MUtils::kKeyCharms, -1), c.charms);
        // The level is stored beside the points it follows from, so both keys must be checked
        // after each change.
        EXPECT_EQ(view->getIntegerForKey(MUtils::kKeyCharmsLevel, -1), c.level);
    }
}

TEST_F(ProgressionTest, TheLevelUpFlagTellsOnlyTheCallThatRaisedTheLevel) {
    MUtils::refreshCharms(195);
    EXPECT_FALSE(MUtils::s_isGalaCharmsUp);
    // 195 + 10 crosses 200 and sets the flag. The next call stays inside level 2 and must clear it
    // again, so the flag has to be read before more charms are added.
    EXPECT_EQ(MUtils::refreshCharms(10), 205);
    EXPECT_EQ(MUtils::s_galaCharmsLevel, 2);
    EXPECT_TRUE(MUtils::s_isGalaCharmsUp);
    EXPECT_EQ(MUtils::refreshCharms(10), 215);
    EXPECT_FALSE(MUtils::s_isGalaCharmsUp);
    // Two levels at once is one rise.
    MUtils::refreshCharms(1200);
    // 215 + 1200 is 1415, which passes both 600 and 1400 in one call.
    EXPECT_EQ(MUtils::s_galaCharmsLevel, 4);
    EXPECT_TRUE(MUtils::s_isGalaCharmsUp);
    // Points never go below 0, so the level never drops under 1.
    EXPECT_EQ(MUtils::refreshCharms(-5000), 0);
    EXPECT_EQ(MUtils::s_galaCharmsLevel, 1);
    // A fall from level 4 to 1 changes the level but is no rise.
    EXPECT_FALSE(MUtils::s_isGalaCharmsUp);
    EXPECT_EQ(MUtils::refreshCharms(INT_MAX), INT_MAX);
    // Already at the largest int, the total stays there and does not wrap to a negative number.
    EXPECT_EQ(MUtils::refreshCharms(INT_MAX), INT_MAX);
}

TEST_F(ProgressionTest, EachFriendNeedsTheLevelOfItsPosition) {
    // Positions 1 to 4 need the level of the same number; a position outside that range answers 0.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 3},  {4, 4},
                                         {0, 0}, {5, 0}, {-1, 0}, {INT_MIN, 0}};
    for (auto [position, level] : cases)
        EXPECT_EQ(MUtils::getNeedCharms(position), level) << position;
}

// ---- cloth pieces and garments ----------------------------------------------------------------

TEST_F(ProgressionTest, ClothPiecesCountPerKindAndNeverGoBelowZero) {
    MUtils::refreshClothPiece(Piece::Fastener, 3);
    MUtils::refreshClothPiece(Piece::Material, 1);
    // 1 - 4 stops at 0, so a later gain counts from 0 and not from a debt.
    MUtils::refreshClothPiece(Piece::Material, -4);
    MUtils::refreshClothPiece(Piece::Drawing, 2);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Fastener), 3);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Material), 0);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Drawing), 2);
    auto view = flushedView();
    EXPECT_EQ(view->getIntegerForKey("Fastener", -1), 3);
    EXPECT_EQ(view->getIntegerForKey("Material", -1), 0);
    EXPECT_EQ(view->getIntegerForKey("Drawing", -1), 2);

    // A number that names no kind (a gift's user tag can be anything).
    for (int tag : {0, 4, -1, INT_MIN}) {
        // The cast makes a kind that matches no enumerator. Adding to it must be ignored, and
        // reading it must answer 0.
        const auto kind = static_cast<Piece>(tag);
        MUtils::refreshClothPiece(kind, 5);
        EXPECT_EQ(MUtils::getClothPieceNumber(kind), 0) << tag;
        EXPECT_EQ(MUtils::getClothNeedNumber("cloth001", kind), 0) << tag;
    }
    // Confirms that none of the stray kinds was counted as a real one.
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Fastener), 3);

    // Two drawings are already there, so the plain sum would overflow; the count stops at INT_MAX.
    MUtils::refreshClothPiece(Piece::Drawing, INT_MAX);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Drawing), INT_MAX);
}

TEST_F(ProgressionTest, RecipesComeFromTheClothTable) {
    const MClothInfo& first = MUtils::s_clothesInfos.at("cloth001");
    EXPECT_EQ(first.garment, "kilt:013");
    EXPECT_EQ(MUtils::getClothNeedNumber("cloth001", Piece::Fastener), 2);
    EXPECT_EQ(MUtils::getClothNeedNumber("cloth001", Piece::Material), 3);
    EXPECT_EQ(MUtils::getClothNeedNumber("cloth001", Piece::Drawing), 1);
    EXPECT_EQ(MUtils::getClothNeedNumber("cloth006", Piece::Drawing), 4);
    EXPECT_EQ(MUtils::getClothName("cloth008"), "maxiskit:013");
    // A key without a recipe gives an empty name and a need of 0, not an error.
    EXPECT_EQ(MUtils::getClothName("cloth009"), "");
    EXPECT_EQ(MUtils::getClothNeedNumber("cloth009", Piece::Fastener), 0);

    // The way back from garment to recipe needs an exact match: a shortened number or a trailing
    // space finds nothing.
    const std::pair<const char*, const char*> keys[] = {
        {"kilt:013", "cloth001"},
        {"maxiskit:013", "cloth008"},
        {"maxiskit:011", "cloth005"},
        {"kilt:13", ""},
        {"kilt:013 ", ""},
        {"", ""},
    };
    for (auto [garment, key] : keys)
        EXPECT_EQ(MUtils::getDiyClothKey(garment), key) << garment;
}

TEST_F(ProgressionTest, TailoringPaysThePiecesOnceAndIsKeptWithTheGarmentMarkedNew) {
    for (Piece kind : {Piece::Fastener, Piece::Material, Piece::Drawing})
        MUtils::refreshClothPiece(kind, 5);
    EXPECT_FALSE(MUtils::isGetCloth("cloth001"));
    // With a default of false, a true answer can only come from a marker that was set.
    EXPECT_FALSE(MUtils::isNewSprite("kilt:013", false));

    MUtils::getCloth("cloth001");
    // The recipe takes 2, 3 and 1 from five of each kind, leaving 3, 2 and 4.
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Fastener), 3);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Material), 2);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Drawing), 4);
    EXPECT_TRUE(MUtils::isGetCloth("cloth001"));
    EXPECT_TRUE(MUtils::isNewSprite("kilt:013", false));
    {
        // The garment and its price are both in the store after the call, so a restart can't keep
        // one without the other.
        auto view = flushedView();
        EXPECT_TRUE(view->getBoolForKey("cloth001", false));
        EXPECT_EQ(view->getIntegerForKey("Material", -1), 2);
    }

    // Made already: nothing more is taken. Unknown keys do nothing either.
    MUtils::getCloth("cloth001");
    MUtils::getCloth("cloth000");
    MUtils::getCloth("");
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Fastener), 3);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Material), 2);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Drawing), 4);
    EXPECT_FALSE(store().hasKey("cloth000"));

    // Without enough pieces (the studio checks first) each count floors at 0.
    MUtils::getCloth("cloth006"); // needs 5, 5, 4
    // The counts 3, 2 and 4 face a price of 5, 5 and 4: two would go negative and stop at 0, the
    // third comes out at exactly 0.
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Fastener), 0);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Material), 0);
    EXPECT_EQ(MUtils::getClothPieceNumber(Piece::Drawing), 0);

    restart();
    EXPECT_TRUE(MUtils::isGetCloth("cloth001"));
    // The garment counts as made although the pieces did not cover it, so checking the price is up
    // to the caller.
    EXPECT_TRUE(MUtils::s_clothesInfos.at("cloth006").obtained);
    EXPECT_FALSE(MUtils::isGetCloth("cloth002"));
    EXPECT_FALSE(MUtils::isNewSprite("kilt:013", false)); // markers last one process
}

TEST_F(ProgressionTest, IsGetClothReadsTheStoreForKeysThatAreNoRecipe) {
    store().setBoolForKey("clothSpecial", true);
    // The key is not in the cloth table, so the answer is the stored flag, or false where there is
    // none.
    EXPECT_TRUE(MUtils::isGetCloth("clothSpecial"));
    EXPECT_FALSE(MUtils::isGetCloth("clothOther"));
}

// ---- markers and first-time flags ------------------------------------------------------------

TEST_F(ProgressionTest, MarkersAnswerTheirDefaultUntilSet) {
    // The second argument is the answer when no marker exists. Asking leaves nothing behind, or
    // the next line would still answer true.
    EXPECT_TRUE(MUtils::isNewSprite("hair:004", true));
    EXPECT_FALSE(MUtils::isNewSprite("hair:004", false));
    MUtils::setNewSprite("hair:004", false);
    // A marker set to false wins over a default of true.
    EXPECT_FALSE(MUtils::isNewSprite("hair:004", true));

    EXPECT_TRUE(MUtils::isScrollThumbFirstRun("thumb01"));
    MUtils::setScrollThumbFirstRun("thumb01", false);
    EXPECT_FALSE(MUtils::isScrollThumbFirstRun("thumb01"));
    EXPECT_TRUE(MUtils::isScrollThumbFirstRun("thumb02"));
}

TEST_F(ProgressionTest, FirstTimeFlagsAreFlushedAndOnlyTheirOwnKeysAreWritten) {
    MUtils::setFirstTips(2, false);
    MUtils::setStoryFirstRun(false);
    {
        auto view = flushedView();
        // The tip's number is padded to three digits in the key.
        EXPECT_FALSE(view->getBoolForKey("FirstTips002", true));
        EXPECT_FALSE(view->getBoolForKey("StoryFirstRun", true));
    }
    restart();
    EXPECT_TRUE(MUtils::isFirstTips(1));
    EXPECT_FALSE(MUtils::isFirstTips(2));
    EXPECT_TRUE(MUtils::isFirstTips(3));
    EXPECT_FALSE(MUtils::isStoryFirstRun());

    // Only tips 1 to 3 exist. Other numbers answer false, as if already seen, and setting them
    // must not create a key.
    for (int number : {0, 4, -1, -3, INT_MIN}) {
        EXPECT_FALSE(MUtils::isFirstTips(number)) << number;
        MUtils::setFirstTips(number, true);
    }
    for (const char* key : {"FirstTips000", "FirstTips004", "FirstTips-01", "FirstTips-03"})
        EXPECT_FALSE(store().hasKey(key)) << key;
}

// ---- the ranking --------------------------------------------------------------------------------

TEST_F(ProgressionTest, TheRankingListsTwentyGirlsMostVotesFirst) {
    const std::vector<std::string> ids = MUtils::getNPCList();
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids.front(), "005");
    EXPECT_EQ(ids[1], "017");
    EXPECT_EQ(ids.back(), "020"); // 100 votes, the fewest
    // A set drops duplicates, so twenty entries in it prove that no girl is listed twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 20u);
    const std::vector<NPCVotesInfo> infos = MUtils::getNPCVotesInfos();
    for (size_t i = 1; i < infos.size(); ++i)
        EXPECT_GE(infos[i - 1].votes, infos[i].votes) << i;
}

TEST_F(ProgressionTest, VotesThatPassTwoGirlsRaiseTheRankByTwoAndAreKept) {
    // 100 + 2500 passes "019" (630) and "013" (2560), not "012" (4855).
    MUtils::addTinaVotes(2500);
    EXPECT_EQ(MUtils::s_tinaVotes, 2600);
    EXPECT_EQ(MUtils::s_tinaVotesIncrease, 2500);
    // Ranks count from 1, so with the fewest of twenty she starts at 20. Passing two girls brings
    // her to 18.
    EXPECT_EQ(MUtils::s_tinaRankBefore, 20);
    EXPECT_EQ(MUtils::s_tinaRankAfter, 18);
    EXPECT_TRUE(MUtils::s_bIsRankUp);
    EXPECT_EQ(flushedView()->getIntegerForKey(MUtils::kKeyVotes, -1), 2600);

    // A tie is no pass: the heroine stays after the girl she only equals.
    MUtils::addTinaVotes(4855 - 2600);
    // 2600 + 2255 equals the 4855 of "012", so the rank holds. One more vote then makes the pass.
    EXPECT_EQ(MUtils::s_tinaRankAfter, 18);
    EXPECT_FALSE(MUtils::s_bIsRankUp);
    MUtils::addTinaVotes(1);
    EXPECT_EQ(MUtils::s_tinaRankAfter, 17);
    EXPECT_TRUE(MUtils::s_bIsRankUp);

    restart();
    EXPECT_EQ(MUtils::s_tinaVotes, 4856);
    // The list counts from 0, so rank 17 is index 16.
    EXPECT_EQ(MUtils::getNPCList()[16], "020");
    MUtils::addTinaVotes(100000);
    EXPECT_EQ(MUtils::s_tinaRankAfter, 1);
    EXPECT_EQ(MUtils::getNPCList().front(), "020");
}

// ---- dress tasks
// ----------------------------------------------------------------------------------

TEST_F(ProgressionTest, TheCurrentTaskIsDrawnOnceAndNamedFromItsRow) {
    const char* names[] = {"ladies", "princess", "fashion"};
    std::set<int> drawn;
    // Forty seeds give each of the three tasks ample chance to appear, which the count after the
    // loop relies on.
    for (int seed = 1; seed <= 40; ++seed) {
        KVUtils::seedRandom(seed);
        // Clearing the task is what forces a new draw; seeding alone would leave the old task in
        // place.
        MUtils::s_currentTask.clear();
        const int task = MUtils::getCurrentTask();
        ASSERT_GE(task, 1);
        ASSERT_LE(task, 3);
        drawn.insert(task);
        EXPECT_EQ(MUtils::s_currentTask, "00" + std::to_string(task));
        // Asking again must not draw again, or the task could change in the middle of play.
        for (int again = 0; again < 5; ++again)
            EXPECT_EQ(MUtils::getCurrentTask(), task);
        EXPECT_EQ(MUtils::getCurrentTaskName(), names[task - 1]);
    }
    EXPECT_EQ(drawn.size(), 3u);

    // The name also draws when there is none; the same seed draws the same task.
    KVUtils::seedRandom(7);
    MUtils::s_currentTask.clear();
    const std::string name = MUtils::getCurrentTaskName();
    const std::string task = MUtils::s_currentTask;
    // Seeding again replays the same draw, so the number drawn here must match the task that the
    // name call drew above.
    KVUtils::seedRandom(7);
    MUtils::s_currentTask.clear();
    EXPECT_EQ(MUtils::getCurrentTask(), std::stoi(task));
    EXPECT_EQ(MUtils::getCurrentTaskName(), name);

    // Text that is no number gives task 0, which has no row and therefore an empty name.
    MUtils::s_currentTask = "abc";
    EXPECT_EQ(MUtils::getCurrentTask(), 0);
    EXPECT_EQ(MUtils::getCurrentTaskName(), "");
}

TEST_F(ProgressionTest, ATaskDressSplitsIntoLongDressesAndSkirtOutfits) {
    // The old text shows that both results are overwritten. For a task that does not exist they
    // must come back empty, not keep what the caller had.
    std::string first = "stale", second = "stale";
    MUtils::getTaskDress(1, first, second);
    EXPECT_EQ(first, "001:003:004:011:013:014");
    EXPECT_EQ(second, "001:006:009:011:016:019");
    MUtils::getTaskDress(3, first, second);
    EXPECT_EQ(first, "006:007:008:012:016:018:020");
    EXPECT_EQ(second, "002:003:004:012:013:014");
    for (int task : {0, 4, -1, INT_MIN}) {
        first = second = "stale";
        MUtils::getTaskDress(task, first, second);
        EXPECT_EQ(first, "") << task;
        EXPECT_EQ(second, "") << task;
    }
}

// ---- shared play state and small helpers -------------------------------------------------------

TEST_F(ProgressionTest, TheMakeupTextureIsHeldUntilReplaced) {
    eng::RefPtr<eng::Texture> face(eng::Texture::create(4, 4));
    eng::RefPtr<eng::Texture> other(eng::Texture::create(2, 2));
    // Later counts are compared with this one, so the test does not depend on how many references
    // creating a texture leaves.
    const int before = face->referenceCount();
    MUtils::setMakeupTexture(face);
    EXPECT_EQ(MUtils::getMakeupTexture(), face.get());
    EXPECT_EQ(face->referenceCount(), before + 1);
    MUtils::setMakeupTexture(other);
    // Replacing the texture gives back exactly the one reference that was taken.
    EXPECT_EQ(face->referenceCount(), before);
    EXPECT_EQ(MUtils::getMakeupTexture(), other.get());
    // Null empties the slot and releases the last texture, so the static holds nothing after the
    // test.
    MUtils::setMakeupTexture(nullptr);
    EXPECT_EQ(MUtils::getMakeupTexture(), nullptr);
    EXPECT_EQ(other->referenceCount(), before);
}

TEST_F(ProgressionTest, RandomIntExceptNeverAnswersAnExcludedValue) {
    struct Case {
        int n, a, b;
        std::set<int> allowed;
    };
    // Draws are from 0 to n - 1 without a and b. Excluded values outside that range change
    // nothing, as with 5 and 7 for n = 4, and the same value given twice removes only one.
    const Case cases[] = {
        {3, 0, -1, {1, 2}}, {3, 1, 2, {0}}, {4, 5, 7, {0, 1, 2, 3}},
        {2, 0, 0, {1}},     {1, 0, -1, {}}, {2, 1, 0, {}},
        {0, -1, -1, {}},    {-4, 0, 1, {}}, {1, -1, 1, {0}},
    };
    KVUtils::seedRandom(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.a << " " << c.b);
        if (c.allowed.empty()) {
            // When nothing is left to draw, or n is not positive, the answer is -1, so callers
            // must check for it before using the result as an index.
            EXPECT_EQ(MUtils::randomIntExcept(c.n, c.a, c.b), -1);
            continue;
        }
        std::set<int> seen;
        // With at most four values allowed, 200 draws are enough to see each of them, and the
        // fixed seed makes the outcome repeatable.
        for (int i = 0; i < 200; ++i) {
            const int v = MUtils::randomIntExcept(c.n, c.a, c.b);
            EXPECT_TRUE(c.allowed.count(v)) << v;
            seen.insert(v);
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(ProgressionTest, LastKeysAndCirclePoints) {
    // The answer is what follows the last colon: the whole key if there is none, and nothing if
    // the colon comes last.
    const std::pair<const char*, const char*> keys[] = {
        {"Spa:006", "006"}, {"a:b:c", "c"}, {"plain", "plain"}, {"end:", ""}, {"", ""},
    };
    for (auto [key, last] : keys)
        EXPECT_EQ(MUtils::getLastKey(key), last) << key;

    const float pi = 3.14159265f;
    struct Case {
        float angle;
        bool yDown;
        eng::Vec2 point;
    };
    // The centre is (10, 5) and the radius 10, so angle 0 gives (20, 5). A quarter turn moves only
    // y, to 5 - 10 = -5 with yDown and to 5 + 10 = 15 without.
    const Case cases[] = {
        {0, true, {20, 5}},  {pi / 2, true, {10, -5}},  {pi / 2, false, {10, 15}},
        {pi, false, {0, 5}}, {-pi / 2, true, {10, 15}},
    };
    for (const Case& c : cases) {
        const eng::Vec2 p = MUtils::circleTo({10, 5}, 10, c.angle, c.yDown);
        // A tolerance is needed because pi is rounded to a float, so sine and cosine miss their
        // exact values slightly.
        EXPECT_NEAR(p.x, c.point.x, 1e-4) << c.angle << " " << c.yDown;
        EXPECT_NEAR(p.y, c.point.y, 1e-4) << c.angle << " " << c.yDown;
    }
}

} // namespace
