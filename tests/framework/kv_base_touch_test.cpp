// The touch state machine of framework nodes, as sequences of fingers and the
// callbacks they must produce, in order.
#include "framework_fixture.h"

#include <functional>

namespace {

using eng::Vec2;
using frameworktest::FrameworkTest;
using frameworktest::Log;

class TouchSequence : public FrameworkTest {};

// The node under test sits at (200, 200), 100 x 50: x 150..250, y 175..225.
constexpr Vec2 kAt{200, 200};

// One row: run receives a node freshly placed in a new scene, and expected holds the complete log
// of that row, so an extra or a misplaced callback fails just as a lost one does.
struct Case {
    const char* name;
    // Sets the node up, drives the fingers, checks what the log cannot show.
    std::function<void(KVSprite* a)> run;
    Log expected;
};

TEST_F(TouchSequence, ProducesTheCallbacksInOrder) {
    // The lambdas are built once but run later. They reach scene and log through the captured
    // fixture, so they see the scene that the loop below has set up for their row.
    const std::vector<Case> cases = {
        {"a tap that moves 14.9 points is a click",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             down(1, kAt);
             // The straight distance is about 21.1 points, yet the click survives: the limit of 15
             // holds for x and y separately, not for the length of the way.
             move(1, kAt + Vec2{14.9f, -14.9f});
             up(1, kAt + Vec2{14.9f, -14.9f});
         },
         {"A:touchAble", "A:click", "A:ended"}},
        {"reaching 15 points across is no click",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             down(1, kAt);
             move(1, kAt + Vec2{15, 0});
             // The finger is back at its starting point here. The click stays lost because leaving
             // the zone counts for the rest of the touch.
             up(1, kAt);
         },
         {"A:touchAble", "A:ended"}},
        {"reaching 15 points up is no click",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             down(1, kAt);
             move(1, kAt + Vec2{0, 15});
             up(1, kAt + Vec2{0, 15});
         },
         {"A:touchAble", "A:ended"}},
        {"a clickable and movable node dragged gets moves and move-ended, no click",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             recordMoves(a, "A");
             down(1, kAt);
             move(1, kAt + Vec2{30, 0});
             // The release is at the last moved point, so the log holds one willMove and one
             // moving from the single move before it.
             up(1, kAt + Vec2{30, 0});
             EXPECT_EQ(a->position(), (kAt + Vec2{30, 0}));
         },
         {"A:touchAble", "A:willMove", "A:moving", "A:moveEnded", "A:ended"}},
        {"a clickable and movable node tapped gets the click only",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             recordMoves(a, "A");
             // A touch that ends in a click on a clickable node reports no move-ended, although
             // the move slots are filled.
             tap(kAt);
         },
         {"A:touchAble", "A:click", "A:ended"}},
        {"a movable node that is not clickable always gets move-ended",
         [&](KVSprite* a) {
             recordMoves(a, "A");
             // recordMoves does not log the end of a touch, so this row fills that slot itself to
             // show that move-ended comes first.
             a->setOnTouchEnded([&](eng::Node*, KVTouchEvent*) { log.push_back("A:ended"); });
             tap(kAt);
         },
         {"A:moveEnded", "A:ended"}},
        {"taps within 250 ms are double clicks, a third one too",
         [&](KVSprite* a) {
             recordClicks(a, "A", true);
             tap(kAt);
             advanceMs(250);
             tap(kAt);
             // The third tap is measured from the second, which was itself a double click. A
             // double click therefore does not start the counting anew.
             advanceMs(100);
             tap(kAt);
         },
         {"A:touchAble", "A:click", "A:ended", "A:touchAble", "A:dblClick", "A:ended",
          "A:touchAble", "A:dblClick", "A:ended"}},
        {"a second tap after 251 ms is a click",
         [&](KVSprite* a) {
             recordClicks(a, "A", true);
             tap(kAt);
             advanceMs(251);
             tap(kAt);
         },
         {"A:touchAble", "A:click", "A:ended", "A:touchAble", "A:click", "A:ended"}},
        {"without a double-click slot every quick tap clicks",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             tap(kAt);
             // No time passes between the taps, but with no double-click slot filled the second
             // tap falls back to a plain click.
             tap(kAt);
         },
         {"A:touchAble", "A:click", "A:ended", "A:touchAble", "A:click", "A:ended"}},
        {"a rectangle of width 0 pins x and bounds y",
         [&](KVSprite* a) {
             recordMoves(a, "A");
             // x stays at 200 and y may run from 100 to 200. The wish (260, 350) becomes (200,
             // 200) and (260, 50) becomes (200, 100). The first move thus leaves the node where it
             // was and still reports willMove and moving.
             a->setMoveAbleRect({200, 100, 0, 100});
             down(1, kAt);
             move(1, kAt + Vec2{60, 150});
             EXPECT_EQ(a->position(), (Vec2{200, 200}));
             move(1, kAt + Vec2{60, -150});
             EXPECT_EQ(a->position(), (Vec2{200, 100}));
             up(1, kAt);
         },
         {"A:willMove", "A:moving", "A:willMove", "A:moving", "A:moveEnded"}},
        {"a horizontal lock moves y only",
         [&](KVSprite* a) {
             recordMoves(a, "A");
             a->setHorizontalMove(false);
             down(1, kAt);
             // The wish is (260, 230); the x part is dropped and the node ends at (200, 230).
             move(1, kAt + Vec2{60, 30});
             up(1, kAt + Vec2{60, 30});
             EXPECT_EQ(a->position(), (Vec2{200, 230}));
         },
         {"A:willMove", "A:moving", "A:moveEnded"}},
        {"two fingers pinch and turn; the touch gives no click",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             a->setZoomAble(true);
             a->setRotateAble(true);
             down(1, {180, 200});
             down(2, {260, 200}); // the second finger: distance 80, no scale yet
             move(2, {260, 200});
             move(2, {300, 200}); // 120: factor 1 + 2 * 40 / 768; angle 0 counts as none
             EXPECT_NEAR(a->scale(), 1 + 80.0f / 768, 1e-5);
             // The distance shrinks from 120 to 100, a factor of 1 - 2 * 20 / 768 that multiplies
             // the scale reached before. The next move keeps the distance at 100 and so changes
             // the angle alone.
             move(2, {180, 300}); // 100, pointing up: the first angle (90)
             move(2, {80, 200});  // 100, pointing left: 180, turned by -90
             EXPECT_NEAR(a->scale(), (1 + 80.0f / 768) * (1 - 40.0f / 768), 1e-5);
             // A turn of -90 from 0 is kept as its positive equivalent, 270.
             EXPECT_FLOAT_EQ(a->rotation(), 270);
             up(2, {80, 200});
             up(1, {180, 200});
         },
         {"A:touchAble", "A:ended"}},
        {"a filter that refuses hands the finger back to the node above",
         [&](KVSprite* a) {
             recordClicks(a, "B");
             // Set after recordClicks, as it takes the place of the filter that recordClicks
             // installed; otherwise the log would show B:touchAble.
             a->setOnTouchAble([&](eng::Node*, KVTouchEvent*) {
                 log.push_back("B:refused");
                 return false;
             });
             KVSprite* top = box(scene, kAt); // drawn later: served first
             // A node that swallowed the finger would keep it from the one below, and the filter
             // of B would not be asked.
             top->setTouchSwallowsTouches(false);
             recordClicks(top, "T");
             KVSprite* other = box(scene, {500, 500});
             recordClicks(other, "C");
             down(1, kAt);
             // Finger 1 of the test appears as touch id 0; -1 means that no finger is held.
             EXPECT_EQ(KVBase::globalMovingTouchId, 0);
             tap({500, 500}, 2); // another finger while the first is held: refused
             up(1, kAt);
             EXPECT_EQ(KVBase::globalMovingTouchId, -1);
         },
         {"T:touchAble", "B:refused", "T:click", "T:ended"}},
        {"a node disabled mid-touch gives no click and takes no new touch",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             down(1, kAt);
             // The touch already running still gets its end, but without the click; the later tap
             // leaves no trace.
             a->setEnabled(false);
             up(1, kAt);
             tap(kAt);
         },
         {"A:touchAble", "A:ended"}},
        {"a node removed in its own click hears nothing more",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             recordMoves(a, "A");
             // Replaces the click slot from recordClicks. The node leaves the scene in the middle
             // of its own release, so the end of the touch, due after the click, must not be
             // delivered.
             a->setOnClick([&](eng::Node* n, KVTouchEvent*) {
                 log.push_back("A:click");
                 n->removeFromParent();
             });
             // The scene lets go of the node during the tap, so from then on its fate is read
             // through this pointer and not through a.
             eng::WeakPtr<eng::Node> watch(a);
             tap(kAt);
             frames(1);
             EXPECT_TRUE(watch.expired());
             EXPECT_EQ(KVBase::globalMovingTouchId, -1);
             tap(kAt);
         },
         {"A:touchAble", "A:click"}},
        {"ended from its filter: the filter's answer stands, nothing follows",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             a->setOnTouchAble([&](eng::Node*, KVTouchEvent* e) {
                 log.push_back("A:touchAble");
                 // Ending the touch inside the filter differs from ending it later from code: here
                 // neither the release nor the following frames bring a click or an end.
                 e->node->endThisTouch(e->touch);
                 return true;
             });
             down(1, kAt);
             up(1, kAt);
             frames(2);
             EXPECT_EQ(KVBase::globalMovingTouchId, -1);
         },
         {"A:touchAble"}},
        {"ended from code: the click and the end come once, a frame later",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             down(1, kAt);
             // The end is put off to the next frame. The real release that follows adds nothing,
             // and the second frame below shows that the pair is not repeated.
             a->endThisTouch(nullptr);
             up(1, kAt);
             log.push_back("--frame--");
             frames(1);
             frames(1);
         },
         {"A:touchAble", "--frame--", "A:click", "A:ended"}},
        {"cancelled by code: silence",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             down(1, kAt);
             // Unlike endThisTouch, this frees the global touch id at once and leaves nothing for
             // later frames.
             a->cancelThisTouch();
             EXPECT_EQ(KVBase::globalMovingTouchId, -1);
             up(1, kAt);
             frames(1);
         },
         {"A:touchAble"}},
        {"cancelled by the engine: cancelled, then the end (a click may follow)",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             down(1, kAt);
             cancel(1, kAt);
         },
         {"A:touchAble", "A:cancelled", "A:click", "A:ended"}},
        {"a node whose parent is hidden takes no touch unless told to",
         [&](KVSprite* a) {
             recordClicks(a, "A");
             eng::Node* holder = eng::Node::create();
             scene->addChild(holder);
             a->removeFromParentAndCleanup(false);
             holder->addChild(a);
             // The node's own visible flag stays set; what blocks the tap is the hidden parent.
             holder->setVisible(false);
             tap(kAt);
             log.push_back("--visible anyway--");
             a->setInvisibleTouchAble(true);
             tap(kAt);
         },
         {"--visible anyway--", "A:touchAble", "A:click", "A:ended"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test runner has already called SetUp before the body, so each row first takes that
        // state down. The runner's own TearDown then matches the SetUp of the last row.
        TearDown();
        SetUp();
        log.clear();
        // Made after SetUp, because the node belongs to the scene of this row.
        KVSprite* a = box(scene, kAt);
        c.run(a);
        EXPECT_EQ(log, c.expected);
    }
}

} // namespace
