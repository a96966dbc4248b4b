// KVBase beyond the basic sequences: pinch limits, the event record, the
// pressed look, listener priorities, ending touches from code, following,
// fading, saved properties and cloning.
#include "engine/action_composite.h"
#include "engine/action_manager.h"
#include "engine/audio_engine.h"
#include "engine/program.h"
#include "engine/sprite.h"
#include "framework/kv_actions.h"
#include "framework/kv_layer.h"
#include "framework_fixture.h"
#include "platform/kv_utils_time.h"
#include "support/log_capture.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

#include <cmath>
#include <set>

namespace {

using eng::Vec2;
using frameworktest::FrameworkTest;
using frameworktest::Log;

// Plays finger sequences, frame ticks and direct calls against framework nodes and compares the
// resulting position, look, event data and callback log. Fingers land, move and lift through the
// fixture's helpers, and callbacks made by recordClicks write their order into the shared log.
// Work that a node puts off, such as a touch ended from code, a fade or following, shows only
// after frames have run. The touch tests also depend on a static touch id that tells which finger
// holds a node, so tests that reuse one spot remove their nodes between rounds.
class KVBaseTest : public FrameworkTest {
  protected:
    // Two fingers: the first lands on `first`, the second at `second` and is moved
    // to `to` after one move on the spot (which records the starting distance).
    void pinch(Vec2 first, Vec2 second, Vec2 to) {
        down(1, first);
        down(2, second);
        move(2, second);
        move(2, to);
        // The moving finger lifts first and the resting one last, so the node is left with no
        // finger on it.
        up(2, to);
        up(1, first);
    }
};

// The starting scale of each axis is multiplied by the factor and then held between the default
// limits 0.5 and 2 by size, with the sign kept.
TEST_F(KVBaseTest, PinchScaleStopsAtTheLimitsKeepingItsSign) {
    struct Row {
        float scaleX, scaleY;
        float from, to; // finger distances
        float expectX, expectY;
    };
    // factor = 1 + 2 * (to - from) / 768
    const Row rows[] = {
        {0.6f, 0.6f, 300, 108, 0.5f, 0.5f},     // 0.3 stops at 0.5
        {-1.5f, -1.5f, 100, 484, -2.0f, -2.0f}, // -3 stops at -2, mirrored
        {1.0f, 1.0f, 100, 292, 1.5f, 1.5f},     // inside the limits
        {1.0f, 0.6f, 300, 108, 0.5f, 0.5f},     // non-uniform: each axis clamped
        {1.6f, 0.8f, 100, 292, 2.0f, 1.2f},
    };
    // For the last row the factor is 1 + 2 * 192 / 768 = 1.5. X would be 2.4 and stops at 2, while
    // y becomes 0.8 * 1.5 = 1.2, so one axis at its limit does not hold back the other.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.scaleX << "," << r.scaleY << " " << r.from << "->" << r.to);
        KVSprite* a = box(scene, {400, 500}, {400, 400});
        a->setZoomAble(true);
        a->setScaleX(r.scaleX);
        a->setScaleY(r.scaleY);
        // Both fingers stay on y 500, so their distance is just the difference in x.
        pinch({300, 500}, {300 + r.from, 500}, {300 + r.to, 500});
        EXPECT_NEAR(a->scaleX(), r.expectX, 1e-5);
        EXPECT_NEAR(a->scaleY(), r.expectY, 1e-5);
        a->removeFromParent();
    }
}

// Two fingers on one point give a vector of length zero, which has no angle. The node must skip
// that step and go on from the last real angle.
TEST_F(KVBaseTest, FingersOnOnePointKeepTheAngle) {
    KVSprite* a = box(scene, {400, 500}, {400, 400});
    a->setRotateAble(true);
    a->setRotation(30);
    down(1, {300, 500});
    down(2, {400, 500});
    move(2, {300, 600}); // first distance
    move(2, {300, 600}); // first angle: 90
    move(2, {300, 500}); // onto the first finger: no direction (and distance 0: none)
    // Checked apart from the value, so that a NaN is named as the cause and not just reported as a
    // wrong angle.
    EXPECT_FALSE(std::isnan(a->rotation()));
    EXPECT_FLOAT_EQ(a->rotation(), 30);
    move(2, {200, 500}); // the distance again
    move(2, {200, 500}); // 180: turned by -90 from the last real angle
    // 30 - 90 is -60, which reads back as 300.
    EXPECT_FLOAT_EQ(a->rotation(), 300);
}

// The fingers only land and never move here, so nothing is scaled and a shift of the picture could
// come only from the change of anchor.
TEST_F(KVBaseTest, PinchAroundTheCentreReanchorsWithoutMovingThePicture) {
    KVSprite* a = box(scene, {400, 500}, {200, 100}); // x 300..500, y 450..550
    a->setZoomAble(true, true);
    const eng::Rect before = a->getContentRectInWorld();
    down(1, {320, 460});
    // The midpoint of (320, 460) and (480, 540) is (400, 500), the centre of the node, so the
    // anchor is 0.5 on both axes.
    down(2, {480, 540});
    EXPECT_TRUE(a->anchorPoint().nearly({0.5f, 0.5f}));
    EXPECT_TRUE(a->getContentRectInWorld().origin.nearly(before.origin));
    // Off-centre fingers: the anchor goes to their midpoint (420, 510) -> (0.6, 0.6).
    up(2, {480, 540});
    up(1, {320, 460});
    frames(1);
    down(1, {340, 470});
    down(2, {500, 550});
    EXPECT_TRUE(a->anchorPoint().nearly({0.6f, 0.6f}));
    // A node's position is the place of its anchor. With the anchor at the fingers' midpoint, the
    // position has to move there too, or the picture would jump.
    EXPECT_TRUE(a->position().nearly({420, 510}));
    EXPECT_TRUE(a->getContentRectInWorld().origin.nearly(before.origin));
}

TEST_F(KVBaseTest, EventsCarryOffsetsMaximaTurnsAndTime) {
    KVSprite* a = box(scene, {200, 200});
    std::vector<KVTouchEvent> seen;
    // Stores a copy of each event, so the values of one step can be compared after later steps
    // have been played.
    a->setOnMoving([&](eng::Node*, KVTouchEvent* e) { seen.push_back(*e); });
    down(1, {200, 200});
    advanceMs(100);
    move(1, {230, 210}); // rising x
    move(1, {260, 190});
    move(1, {240, 190}); // a step of -20 changes nothing
    move(1, {210, 190}); // -30: falling; the turn point becomes (240, 190)
    move(1, {200, 190});
    // The lines below index up to 4, so a missing event must end the test here.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].offsetInWorld, (Vec2{30, 10}));
    EXPECT_EQ(seen[0].offsetInParent, (Vec2{30, 10}));
    EXPECT_EQ(seen[0].delta, (Vec2{30, 10}));
    EXPECT_EQ(seen[0].elapsedMs, 100);
    // The maxima are sizes without a sign, kept per axis: y went to +10 and then to -10, and both
    // count as 10.
    EXPECT_EQ(seen[1].maxOffset, (Vec2{60, 10}));
    EXPECT_EQ(seen[3].turnOffset, (Vec2{10, -10})); // still from the began point
    // Now measured from the new turn point: 200 - 240 = -40, with no change in y.
    EXPECT_EQ(seen[4].turnOffset, (Vec2{-40, 0}));
    // The finger is back at x 200, but the largest offset of the touch stays at 60.
    EXPECT_EQ(seen[4].maxOffset, (Vec2{60, 10}));
    EXPECT_EQ(seen[4].position, (Vec2{200, 190})); // where the node goes
}

// A direction counts when the offset on its axis is beyond d, the largest offset across it stays
// below b, and the slope is above a / b.
TEST_F(KVBaseTest, DragClassifiersCompareSlopesWithoutDividing) {
    struct Row {
        Vec2 offset, max;
        bool left, right, leftRight, upward, downward, upDown;
    };
    // a = 30, b = 50, d = 10: beyond 10 on the axis, across below 50, slope above 3/5.
    const Row rows[] = {
        {{-20, 0}, {20, 0}, true, false, true, false, false, false},
        {{20, 0}, {20, 0}, false, true, true, false, false, false},
        {{0, 20}, {0, 20}, false, false, false, true, false, true},
        {{0, -20}, {0, 20}, false, false, false, false, true, true},
        {{20, 20}, {20, 20}, false, true, true, true, false, true}, // slope 1 > 3/5 both ways
        {{20, 40}, {20, 40}, false, false, false, true, false, true},
        {{20, 0}, {20, 60}, false, false, false, false, false, false}, // went too far across
        {{5, 0}, {5, 0}, false, false, false, false, false, false},    // not beyond d
        {{0, 0}, {0, 0}, false, false, false, false, false, false},
    };
    // The row (20, 40) shows the slope rule: to the right it is 20 / 40 = 0.5, below 3/5, but
    // upwards it is 40 / 20 = 2. Rows with nothing across, such as (20, 0), must still count
    // although their slope has a zero below the line.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.offset.x << "," << r.offset.y);
        KVTouchEvent e;
        // The classifiers are given just these two fields, so no touch has to be played.
        e.offsetInWorld = r.offset;
        e.maxOffset = r.max;
        EXPECT_EQ(e.isDragOutLeft(30, 50, 10), r.left);
        EXPECT_EQ(e.isDragOutRight(30, 50, 10), r.right);
        EXPECT_EQ(e.isDragOutLeftRight(30, 50, 10), r.leftRight);
        EXPECT_EQ(e.isDragOutUp(30, 50, 10), r.upward);
        EXPECT_EQ(e.isDragOutDown(30, 50, 10), r.downward);
        EXPECT_EQ(e.isDragOutUpDown(30, 50, 10), r.upDown);
        EXPECT_EQ(e.isDragOut(30, 50, 10), r.leftRight || r.upDown);
    }
}

// The will-move callback can refuse a step or change the place the node is about to take. The test
// runs once with relative moves and once with moves from the began point.
TEST_F(KVBaseTest, WillMoveToPlacesOrRefusesAndRelativeMoveDecidesTheBase) {
    for (bool relative : {true, false}) {
        SCOPED_TRACE(relative ? "relative" : "from the began point");
        KVSprite* a = box(scene, {200, 200});
        a->setRelativeMove(relative);
        int step = 0, moving = 0;
        a->setOnMoving([&](eng::Node*, KVTouchEvent*) { ++moving; });
        a->setOnWillMoveTo([&](eng::Node*, KVTouchEvent* e) {
            ++step;
            if (step == 1) return false; // the first step is refused
            e->position.y = 0;           // the others are put on the ground
            return true;
        });
        down(1, {200, 200});
        move(1, {210, 200});
        // The first step was refused, so the node has not moved.
        EXPECT_EQ(a->position(), (Vec2{200, 200}));
        move(1, {220, 200});
        // Relative: only the second step's 10 points; otherwise all 20 from the start.
        EXPECT_EQ(a->position(), (Vec2{relative ? 210.0f : 220.0f, 0}));
        // Only the accepted step is reported as moving; the refused one is not.
        EXPECT_EQ(moving, 1);
        up(1, {220, 200});
        a->removeFromParent();
    }
}

// Release does not bring back the look from before the press. The node was red with opacity 90 and
// comes out white with opacity 255.
TEST_F(KVBaseTest, ReleaseRestoresWhiteAndFullOpacityWhileSelectedKeepsTheLook) {
    KVSprite* a = box(scene, {200, 200});
    a->setOnClick([](eng::Node*, KVTouchEvent*) {});
    a->setColor({255, 0, 0});
    a->setOpacity(90);
    down(1, {200, 200});
    EXPECT_EQ(a->color(), (eng::Color3B{166, 166, 166}));
    EXPECT_EQ(a->opacity(), 200);
    up(1, {200, 200});
    EXPECT_EQ(a->color(), eng::Color3B::white());
    EXPECT_EQ(a->opacity(), 255);

    a->setIsSelected(true);
    // A selected node keeps the pressed colour and opacity after the finger has lifted.
    tap({200, 200});
    EXPECT_EQ(a->color(), (eng::Color3B{166, 166, 166}));
    EXPECT_EQ(a->opacity(), 200);

    // A tap button lets go of its look once the finger leaves the click zone.
    a->setIsSelected(false);
    down(1, {200, 200});
    move(1, {220, 200});
    EXPECT_EQ(a->color(), eng::Color3B::white());
    up(1, {220, 200});

    // With the effects off, a press leaves the white colour and full opacity alone.
    a->noClickMoveEffect();
    down(1, {200, 200});
    EXPECT_EQ(a->color(), eng::Color3B::white());
    EXPECT_EQ(a->opacity(), 255);
    up(1, {200, 200});
}

TEST_F(KVBaseTest, TouchPriorityOnlyBeforeRegistrationOrWhileFixed) {
    // Two swallowing nodes on one spot; the top one is served first unless its
    // listener has a fixed priority above 0, which comes after the scene graph.
    for (bool beforeRegistering : {true, false}) {
        SCOPED_TRACE(beforeRegistering ? "before" : "after");
        log.clear();
        KVSprite* below = box(scene, {200, 200});
        recordClicks(below, "below");
        // Made without a parent, so the priority can be set before the node enters the scene and
        // its listener is registered.
        KVSprite* top = box(nullptr, {200, 200});
        recordClicks(top, "top");
        if (beforeRegistering) top->setTouchPriority(5);
        scene->addChild(top);
        if (!beforeRegistering) top->setTouchPriority(5);
        tap({200, 200});
        // Set after registration, the priority is ignored and still reads 0.
        EXPECT_EQ(top->getTouchPriority(), beforeRegistering ? 5 : 0);
        const std::string winner = beforeRegistering ? "below" : "top";
        // The winner swallows the touch, so the log holds nothing from the other node.
        EXPECT_EQ(log, (Log{winner + ":touchAble", winner + ":click", winner + ":ended"}));
        // Once fixed, the priority can change again.
        if (beforeRegistering) {
            // A fixed priority below 0 is served before the scene graph, so the top node now wins.
            top->setTouchPriority(-5);
            log.clear();
            tap({200, 200});
            EXPECT_EQ(log, (Log{"top:touchAble", "top:click", "top:ended"}));
        }
        below->removeFromParent();
        top->removeFromParent();
    }
}

// A node removed in the middle of a touch must give up the finger and its listeners, and must work
// again once it is back in a scene.
TEST_F(KVBaseTest, LeavingTheSceneReleasesTheFingerAndTheListeners) {
    KVSprite* a = box(scene, {200, 200});
    recordClicks(a, "A");
    down(1, {200, 200});
    // The first finger of the fixture has touch id 0.
    EXPECT_EQ(KVBase::globalMovingTouchId, 0);
    // Removing the node drops the scene's reference. The extra retain keeps it alive until it is
    // added again, and only then is it released.
    a->retain();
    a->removeFromParent();
    EXPECT_EQ(KVBase::globalMovingTouchId, -1);
    EXPECT_FALSE(a->hasSingleTouchListener());
    EXPECT_FALSE(a->isTouchInProgress());
    up(1, {200, 200});
    scene->addChild(a);
    a->release();
    tap({200, 200});
    // The first touchAble belongs to the interrupted touch, which never got a click or an end. The
    // other three come from the tap after the return.
    EXPECT_EQ(log, (Log{"A:touchAble", "A:touchAble", "A:click", "A:ended"}));
}

TEST_F(KVBaseTest, AnEndedTouchOfANodeThatDiedNeverRuns) {
    eng::RefPtr<KVSprite> a = box(nullptr, {200, 200});
    scene->addChild(a);
    frames(1); // the creation's autorelease is drained: `a` is the last owner off-stage
    recordClicks(a, "A");
    down(1, {200, 200});
    a->endThisTouch(nullptr);
    a->removeFromParentAndCleanup(false); // keeps its jobs
    a.reset();                            // gone before the next tick
    frames(2);
    // Neither a click nor an end was logged, because the pending end went away with the node.
    EXPECT_EQ(log, (Log{"A:touchAble"}));
}

TEST_F(KVBaseTest, PendingEndsNeverReplaceEachOther) {
    KVSprite* a = box(scene, {200, 200});
    KVSprite* b = box(scene, {500, 500});
    recordClicks(a, "A");
    recordClicks(b, "B");
    // Lets b take the second finger while a still holds the first.
    b->setTouchOneNodeOnce(false);
    down(1, {200, 200});
    down(2, {500, 500});
    a->endThisTouch(nullptr);
    b->endThisTouch(nullptr);
    frames(1);
    // Both ends were asked for within one frame. They run in the order of the calls, and neither
    // is lost.
    EXPECT_EQ(log, (Log{"A:touchAble", "B:touchAble", "A:click", "A:ended", "B:click", "B:ended"}));
}

TEST_F(KVBaseTest, EngineCancelIsLogged) {
    testsupport::LogCapture capture;
    KVSprite* a = box(scene, {200, 200}, {400, 400});
    a->setOnClick([](eng::Node*, KVTouchEvent*) {});
    // Clicking and zooming on one node give it both a single touch and a multi-touch listener, so
    // one cancel produces both log lines.
    a->setZoomAble(true);
    down(1, {200, 200});
    down(2, {250, 250});
    director().view().cancelAllTouches();
    EXPECT_TRUE(capture.contains("KVUtils: touchCancelled: touch cancelled"));
    EXPECT_TRUE(capture.contains("KVUtils: touchesCancelled: touches cancelled"));
    EXPECT_FALSE(a->isPinchActive());
}

// The follower takes over the target's world place plus an offset, and on request its scale and
// rotation.
TEST_F(KVBaseTest, FollowingTracksTheNodeAndEndsWhenItGoes) {
    eng::Node* holder = eng::Node::create();
    holder->setPosition({100, 100});
    holder->setScale(2);
    holder->setRotation(10);
    scene->addChild(holder);
    eng::Node* target = eng::Node::create();
    target->setPosition({10, 20}); // world (120, 140) unrotated...
    holder->addChild(target);
    KVSprite* follower = box(scene, {0, 0});
    follower->followNode(target, {5, 5}, true, true);
    frames(1);
    // The holder is scaled and turned, so the expected place is worked out by the holder itself
    // and not written as a number.
    const Vec2 world = holder->convertToWorldSpace({10, 20});
    EXPECT_TRUE(follower->position().nearly(world + Vec2{5, 5}));
    EXPECT_FLOAT_EQ(follower->scaleX(), 2);
    EXPECT_FLOAT_EQ(follower->rotation(), 10);

    // The holder was the last owner, so this destroys the target while the follower is still
    // following it.
    target->removeFromParent();
    frames(2); // the followed node is gone: no crash, following ends
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    EXPECT_FALSE(follower->isScheduled("KVFollowNode"));
    // The place set by hand must survive the next frame, which shows that the following job no
    // longer writes to the node.
    follower->setPosition({1, 1});
    frames(1);
    EXPECT_EQ(follower->position(), (Vec2{1, 1}));
}

TEST_F(KVBaseTest, FadeOutHidesOnlyAsDeepAsAsked) {
    for (int depth : {0, 1}) {
        SCOPED_TRACE(depth);
        KVLayer* layer = KVLayer::create();
        layer->setCascadeOpacityEnabled(false); // its children do the fading
        scene->addChild(layer);
        KVSprite* child = box(layer, {100, 100});
        eng::Sprite* plain = eng::Sprite::create();
        layer->addChild(plain);
        layer->runActionFadeOut(0.5f, 0.1f, true, depth, false);
        frames(60);
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(child->opacity(), 0);
        // At depth 0 the framework child fades to 0 but stays visible; at depth 1 it is hidden as
        // well.
        EXPECT_EQ(child->isVisible(), depth == 0);
        EXPECT_FALSE(plain->isVisible()); // plain children follow `hide` itself
        layer->removeFromParent();
    }
}

// The fades set the opacity to 0 at once and then rise to their target: the opacity at the call,
// the saved one, or full opacity.
TEST_F(KVBaseTest, FadeTargetsCurrentAndSavedOpacityStartFromZero) {
    KVSprite* a = box(scene, {200, 200});
    a->setOpacity(120);
    // The target 120 has to be read before the opacity is set to 0, or the fade would end where it
    // starts.
    a->runActionFadeInCurrentOpacity(0.5f);
    EXPECT_EQ(a->opacity(), 0);
    frames(40);
    EXPECT_EQ(a->opacity(), 120);

    a->setSavedOpacity(80);
    a->setVisible(false);
    a->runActionFadeInSavedOpacity(0.5f, 0, true);
    frames(40);
    EXPECT_EQ(a->opacity(), 80);
    EXPECT_TRUE(a->isVisible());

    a->runActionFadeIn(0.2f);
    EXPECT_EQ(a->opacity(), 0);
    frames(20);
    // The plain fade goes to 255 although the node stood at 80 before.
    EXPECT_EQ(a->opacity(), 255);
}

TEST_F(KVBaseTest, RandomDelayDrawsAgainAtEveryStart) {
    // A fixed seed makes the draws the same on each run.
    KVUtils::seedRandom(7);
    KVActionDelayTimeRandom* delay = KVActionDelayTimeRandom::create(1, 2);
    eng::Node* n = eng::Node::create();
    scene->addChild(n);
    std::set<float> lengths;
    for (int i = 0; i < 8; ++i) {
        n->runAction(delay);
        // The length is drawn when the action starts, so it is read after runAction.
        const float d = delay->duration();
        EXPECT_GE(d, 1.0f);
        EXPECT_LT(d, 2.0f);
        lengths.insert(d);
        n->stopAllActions();
    }
    // More than four different lengths out of eight show that the draw is repeated, without asking
    // that no two are alike.
    EXPECT_GT(lengths.size(), 4u);
    // A reversed range lasts its minimum.
    EXPECT_FLOAT_EQ(KVActionDelayTimeRandom::create(1.5f, 1.0f)->duration(), 1.5f);
    // Equal bounds leave nothing to draw from, and the length is that bound.
    EXPECT_FLOAT_EQ(KVActionDelayTimeRandom::create(1.5f, 1.5f)->duration(), 1.5f);
}

TEST_F(KVBaseTest, SavedPropertiesComeBackAndATrippedToolIsSentHome) {
    KVSprite* a = box(scene, {200, 200});
    a->setScaleX(2);
    a->setRotation(15);
    a->setOpacity(99);
    a->setLocalZOrder(3);
    a->setGlobalZOrder(4.7f);
    a->saveCurrentProperties();
    // The saved value is whole: 4.7 is cut to 4, not rounded to 5.
    EXPECT_EQ(a->getSavedGlobalZOrder(), 4);
    a->setPosition({0, 0});
    a->setScale(1);
    a->setRotation(0);
    a->setOpacity(255);
    a->restoreSavedPosition();
    a->restoreSavedScale();
    a->restoreSavedRotation();
    a->restoreSavedOpacity();
    EXPECT_EQ(a->position(), (Vec2{200, 200}));
    EXPECT_FLOAT_EQ(a->scaleX(), 2);
    // Only x was scaled before saving, so this shows that the axes are saved one by one.
    EXPECT_FLOAT_EQ(a->scaleY(), 1);
    EXPECT_FLOAT_EQ(a->rotation(), 15);
    EXPECT_EQ(a->opacity(), 99);

    a->setPosition({0, 0});
    bool done = false;
    a->restoreSavedPosition(0.2f, false, true, false, 0.1f, [&] { done = true; });
    frames(2);
    // The node is disabled while it travels home and enabled again when it arrives, so it cannot
    // be used on the way.
    EXPECT_FALSE(a->isEnabled());
    frames(30);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(done);
    EXPECT_EQ(a->position(), (Vec2{200, 200}));
}

TEST_F(KVBaseTest, UserRefIsRetainedAndSurvivesBeingSetAgain) {
    KVSprite* a = box(scene, {200, 200});
    eng::Node* thing = eng::Node::create();
    eng::WeakPtr<eng::Node> watch(thing);
    a->setUserRef(thing);
    // Setting the same object twice must leave exactly one reference held. One too few would free
    // it at the next frame, and one too many would keep it alive after the nullptr below.
    a->setUserRef(thing);
    // Drains the reference held since creation, which leaves the user ref as the only owner.
    frames(1);
    EXPECT_FALSE(watch.expired());
    a->setUserRef(nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST_F(KVBaseTest, GreyUsesOneProgramAndReachesPlainSprites) {
    KVSprite* a = box(scene, {200, 200});
    KVSprite* b = box(scene, {400, 200});
    KVSprite* inner = box(a, {0, 0});
    eng::Sprite* plain = eng::Sprite::create();
    a->addChild(plain);
    a->setGrayEnabled(true, true);
    b->setGrayEnabled(true);
    ASSERT_NE(a->program(), nullptr);
    // Both nodes use the same program object, not two equal ones.
    EXPECT_EQ(a->program(), b->program());
    EXPECT_EQ(a->program()->name(), "gray");
    EXPECT_EQ(inner->program(), a->program());
    EXPECT_TRUE(inner->isGrayEnabled());
    // A plain sprite has no grey flag to ask for, so its program is compared.
    EXPECT_EQ(plain->program(), a->program());
    a->setGrayEnabled(false, true);
    // A null program means that the node has none of its own.
    EXPECT_EQ(a->program(), nullptr);
    EXPECT_EQ(inner->program(), nullptr);
    EXPECT_EQ(plain->program(), nullptr);
}

TEST_F(KVBaseTest, ClickCallbacksAcceptANullEvent) {
    KVSprite* a = box(scene, {200, 200});
    int clicks = 0;
    a->setOnClick([&](eng::Node* n, KVTouchEvent* e) {
        EXPECT_EQ(n, a);
        EXPECT_EQ(e, nullptr);
        ++clicks;
    });
    a->doEventClick(a, nullptr);
    a->doEventTouchEnded(a, nullptr);
    // Without a touchAble callback the answer is true.
    EXPECT_TRUE(a->doEventTouchAble(a, nullptr));
    EXPECT_EQ(clicks, 1);
}

TEST_F(KVBaseTest, ClonesCopyTouchWhenAskedAndLookTheSameElsewhere) {
    eng::Node* holder = eng::Node::create();
    holder->setPosition({300, 300});
    holder->setScale(2);
    scene->addChild(holder);
    KVSprite* a = box(holder, {50, 25});
    a->setName("cup");
    a->setUserTag(3);
    a->setCustomizeTouchRect({0, 0, 10, 10}, true);
    KVSprite* inner = box(a, {10, 10});
    inner->setTag(7);
    eng::Sprite* plain = eng::Sprite::createWithTexture(eng::Texture::create(4, 4));
    a->addChild(plain, 2, 9);
    recordClicks(a, "A");

    KVBase* withTouch = a->clone(true, true);
    // The name, user tag and custom touch rectangle are copied even here, while the click callback
    // is not.
    KVBase* without = a->clone(false, false);
    ASSERT_NE(withTouch, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(withTouch->isClickAble());
    EXPECT_TRUE(static_cast<bool>(withTouch->getOnClick()));
    EXPECT_FALSE(without->isClickAble());
    EXPECT_FALSE(static_cast<bool>(without->getOnClick()));
    EXPECT_EQ(without->nodeInstance()->name(), "cup");
    EXPECT_FLOAT_EQ(without->getUserTag(), 3);
    EXPECT_TRUE(without->hasCustomizeTouchRect());
    eng::Node* copy = withTouch->nodeInstance();
    ASSERT_EQ(copy->childrenCount(), 2u);
    EXPECT_NE(KVBase::convertToKVBase(copy->childByTag(7)), nullptr);
    auto* plainCopy = dynamic_cast<eng::Sprite*>(copy->childByTag(9));
    ASSERT_NE(plainCopy, nullptr);
    // The copy uses the same texture object as the source.
    EXPECT_EQ(plainCopy->texture(), plain->texture());
    EXPECT_EQ(plainCopy->localZOrder(), 2);
    EXPECT_EQ(without->nodeInstance()->childrenCount(), 1u); // engine children left out

    // Into the scene, it keeps its world place, scale and rotation.
    KVBase* placed = a->cloneToNode(scene);
    EXPECT_TRUE(placed->getPositionWorld().nearly(a->getPositionWorld()));
    // The holder scales by 2 and the node by 1, so in the unscaled scene the clone needs a scale
    // of 2 of its own.
    EXPECT_FLOAT_EQ(placed->nodeInstance()->scaleX(), 2);
    // The custom rectangle covers just the first 10 points of a 100 x 50 node, so a tap at its
    // centre would miss. Without it the whole node answers.
    a->cancelCustomizeTouchRect();
    placed->cancelCustomizeTouchRect();
    tap(placed->getPositionWorld());
    // Source and clone lie on the same spot and share the name A. A single set of entries shows
    // that just one of them took the tap.
    EXPECT_EQ(log, (Log{"A:touchAble", "A:click", "A:ended"}));
}

TEST_F(KVBaseTest, InstanceKindsAndConversions) {
    KVSprite* s = box(scene, {0, 0});
    KVLayer* l = KVLayer::create();
    eng::Node* plain = eng::Node::create();
    EXPECT_EQ(KVBase::nodeKVInstanceType(s), KVInstanceTypeSprite);
    EXPECT_EQ(KVBase::nodeKVInstanceType(l), KVInstanceTypeLayer);
    EXPECT_EQ(KVBase::nodeKVInstanceType(plain), KVInstanceTypeNone);
    // A null pointer is a valid question and gets the same answer as a plain node.
    EXPECT_EQ(KVBase::nodeKVInstanceType(nullptr), KVInstanceTypeNone);
    EXPECT_EQ(KVBase::convertToKVBase(s)->nodeInstance(), s);
    EXPECT_EQ(KVBase::convertToKVBase(l)->nodeInstance(), l);
    // Callers can use the null result to tell plain nodes from framework nodes.
    EXPECT_EQ(KVBase::convertToKVBase(plain), nullptr);
}

} // namespace

namespace {

// An action created with a node acts on that node, and one created without acts on the node that
// runs it. Here show reaches other, while hide and the rest change a.
TEST_F(KVBaseTest, SmallActionsActOnTheNodesTheyName) {
    KVSprite* a = box(scene, {200, 200});
    KVSprite* other = box(scene, {400, 200});
    other->setVisible(false);
    a->runAction(eng::Sequence::create(
        KVActionShow::create(other), KVActionHide::create(), KVActionSetZOrder::create(7),
        KVActionSetEnabled::create(false, false), KVActionSetUserTag::create(2.5f)));
    frames(3);
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->localZOrder(), 7);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FLOAT_EQ(a->getUserTag(), 2.5f);

    testsupport::TempDir dir;
    // Five seconds is long enough for the sound to be still playing when the stop action runs.
    ASSERT_TRUE(testsupport::writeSound(dir.file("long.wav"), 5.0));
    const int id = eng::AudioEngine::instance().play(dir.file("long.wav"));
    ASSERT_NE(id, eng::AudioEngine::kInvalidId);
    a->runAction(KVActionStopEffect::create(unsigned(id)));
    frames(2);
    // A stopped sound is forgotten by the engine, so its id answers None.
    EXPECT_EQ(eng::AudioEngine::instance().state(id), eng::AudioState::None);
}

} // namespace
