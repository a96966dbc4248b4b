/*
 * Drives actions frame by frame and checks where they leave their node. A frame stands for 1/60 s,
 * so the expected values follow from counting: an action of 0.5 s ends on its 30th frame. An
 * action given to a node does nothing until the next frame, and it advances only while the node is
 * running, which is why the fixture puts its node in a running scene. Tests that look at an action
 * after it was stopped or finished hold it in a RefPtr, since the node's hold on it ends there.
 */
#include "engine/actions.h"
#include "engine/node.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace eng;
using enginetest::EngineTest;
using enginetest::ProbeNode;

// Gives each test a fresh node at the origin of a running scene. The node is held by the scene;
// the pointers here own nothing.
class ActionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, ZeroLengthActionsInASequenceRunInTheirPlace) {
    std::vector<std::string> calls;
    // The callback keeps a reference to calls and only the pointer to the text, so calls has to
    // outlive the actions and the text has to be a literal.
    auto mark = [&calls](const char* what) {
        return CallFunc::create([&calls, what] { calls.push_back(what); });
    };
    node->runAction(Sequence::create(mark("a"), DelayTime::create(0), mark("b"),
                                     DelayTime::create(0.5f), mark("c"), mark("d")));
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // The frame that ran "a" and "b" already counts towards the delay: 1 + 28 = 29 frames is still
    // one short of 0.5 s.
    frames(28);
    EXPECT_EQ(calls.size(), 2u);
    frames(1); // 30 frames = 0.5 s
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // A sequence of instants only is done in its first frame.
    calls.clear();
    node->runAction(Sequence::create(mark("x"), mark("y")));
    EXPECT_TRUE(calls.empty()) << "actions start in the next frame";
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "y"}));
}

TEST_F(ActionTest, RepeatCounts) {
    int ticks = 0;
    auto count = [&ticks] { return CallFunc::create([&ticks] { ++ticks; }); };
    // Made per case: the autorelease pool drains every frame.
    auto delayed = [&](float d) { return Sequence::create(DelayTime::create(d), count()); };
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> inner;
        unsigned times;
        int framesToRun;
        int expected;
    };
    // Three rounds of 0.1 s take 18 frames; the other 42 would show a fourth tick. The instant
    // runs all four rounds within one frame. In the last case a round takes 30 frames, so at 59
    // the second is one frame away.
    const Case cases[] = {
        {"delayed", [&] { return delayed(0.1f); }, 3, 60, 3},
        {"instant", count, 4, 1, 4},
        {"never", count, 0, 5, 0},
        {"not yet", [&] { return delayed(0.5f); }, 2, 59, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ticks = 0;
        node->runAction(Repeat::create(c.inner(), c.times));
        frames(c.framesToRun);
        EXPECT_EQ(ticks, c.expected);
        // The "not yet" case still has a round to go, which would tick into the counts taken
        // below.
        node->stopAllActions();
    }

    ticks = 0;
    // 0.25 s is 15 frames, so 60 frames hold exactly four rounds, and the action stays on the node
    // after them.
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), count())));
    frames(60);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAllActions();

    // A zero-length action repeated forever runs once a frame.
    ticks = 0;
    node->runAction(RepeatForever::create(Sequence::create(count())));
    frames(5);
    EXPECT_EQ(ticks, 5);
}

TEST_F(ActionTest, EasedMovesEndExactlyOnTheirPoint) {
    const Easing easings[] = {Easing::Linear,    Easing::SineInOut,  Easing::ExpoIn,
                              Easing::BackOut,   Easing::ElasticOut, Easing::BounceIn,
                              Easing::RateInOut, Easing::CircOut,    Easing::QuintInOut};
    // Neither the start nor the end is a round number, and the end is compared exactly: adding up
    // eased steps could miss it by a rounding error.
    const Vec2 end{123.4f, -567.8f};
    for (Easing easing : easings) {
        SCOPED_TRACE(static_cast<int>(easing));
        node->setPosition(0.1f, 0.3f);
        node->runAction(EaseAction::create(MoveTo::create(0.3f, end), easing, 2.0f));
        frames(17);
        EXPECT_NE(node->position(), end);
        frames(1); // 18 frames = 0.3 s
        EXPECT_EQ(node->position(), end);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }

    // Back out overshoots the target on the way.
    node->setPosition(0, 0);
    node->runAction(EaseAction::create(MoveTo::create(1, {100, 0}), Easing::BackOut));
    float furthest = 0;
    // The overshoot is gone again by the end, so the largest x has to be collected on every frame.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        furthest = std::max(furthest, node->positionX());
    }
    EXPECT_GT(furthest, 105);
    EXPECT_EQ(node->positionX(), 100);
}

TEST_F(ActionTest, LinearMoveIsOnTimeAndMovesStackWithOutsideChanges) {
    // 60 units in 60 frames makes one unit a frame, so x can be read as the number of frames run.
    node->runAction(MoveTo::create(1, {60, 0}));
    frames(30);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
    // Moved from outside meanwhile: the move carries on from there.
    node->setPositionY(10);
    frames(30);
    EXPECT_NEAR(node->positionX(), 60, 1e-3);
    EXPECT_NEAR(node->positionY(), 10, 1e-3);

    node->setPosition(0, 0);
    // Both moves start at the origin and run together. Each has to add its own change to the
    // position; if either wrote absolute points, it would wipe out the other's axis.
    node->runAction(MoveBy::create(1, {10, 0}));
    node->runAction(MoveBy::create(1, {0, 20}));
    frames(60);
    EXPECT_NEAR(node->positionX(), 10, 1e-3);
    EXPECT_NEAR(node->positionY(), 20, 1e-3);
}

TEST_F(ActionTest, StopByTagWhileRunningAndLookUps) {
    // The RefPtr lets isRunning() be asked after the stop below has taken the action off the node.
    RefPtr<Action> move = node->runAction(MoveBy::create(1, {60, 0}));
    move->setTag(5);
    RefPtr<Action> spin = node->runAction(RotateBy::create(1, 90));
    spin->setTag(6);
    // Unlike moves, the two turns do not add up. Each goes from 0 to 90, so stopping one halfway
    // leaves the other to end at 90; if they added up, the node would stand at 90 halfway and end
    // at 135.
    RefPtr<Action> spin2 = node->runAction(RotateBy::create(1, 90));
    spin2->setTag(6);
    frames(30);
    EXPECT_EQ(node->actionByTag(5), move);
    EXPECT_EQ(node->numberOfRunningActionsByTag(6), 2u);
    node->stopActionByTag(5);
    EXPECT_EQ(node->actionByTag(5), nullptr);
    EXPECT_FALSE(move->isRunning());
    node->stopActionByTag(6); // only the first with the tag
    EXPECT_EQ(node->numberOfRunningActionsByTag(6), 1u);
    EXPECT_EQ(node->actionByTag(6), spin2);
    frames(30);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
    EXPECT_NEAR(node->rotation(), 90, 1e-3) << "the survivor ends its turn";
    node->stopAllActionsByTag(6);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ACallbackMayStopItsOwnNodeAndRunNewActions) {
    int later = 0;
    // The callback runs on frame 6 and stops the sequence it is part of. Neither the next callback
    // nor the move along y may follow, while the new move takes the 30 frames after that one.
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                         node->stopAllActions();
                                         node->runAction(MoveBy::create(0.5f, {30, 0}));
                                     }),
                                     CallFunc::create([&later] { ++later; }),
                                     MoveBy::create(1, {0, 99})));
    frames(6);
    EXPECT_EQ(later, 0) << "the rest of the stopped sequence never runs";
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frames(30);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
    EXPECT_EQ(node->positionY(), 0);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // A callback that takes the node out with clean-up: the node survives the frame
    // and dies after it.
    int alive = 0;
    {
        // The inner pool lets go of the creator's hold when the block ends, so that the scene
        // alone keeps the node and its removal can bring alive back to 0.
        AutoreleasePool pool;
        ProbeNode* doomed = ProbeNode::make("doomed", nullptr, &alive);
        scene->addChild(doomed);
        // 0.05 s is 3 frames. RemoveSelf ends the sequence with the node, so the callback behind
        // it must not run even though it takes no time itself.
        doomed->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create(),
                                           CallFunc::create([&later] { ++later; })));
    }
    frames(3);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(later, 0);
}

TEST_F(ActionTest, AStoppedActionCanRunAgain) {
    RefPtr<Action> move = MoveBy::create(1, {60, 0});
    node->runAction(move);
    frames(30);
    node->stopAction(move);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
    // The stopped run had covered 30 units. The second starts over with the full 60 from there,
    // which makes 90, and does not just finish the remaining 30.
    node->runAction(move);
    frames(60);
    EXPECT_NEAR(node->positionX(), 90, 1e-3) << "the second run starts from where the node is";

    // Running it while it runs restarts it (on this node or another).
    Node* other = Node::create();
    scene->addChild(other);
    RefPtr<Action> seq =
        Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {10, 0}));
    node->runAction(seq);
    // After 45 frames the sequence is halfway through its second move. Starting it on the other
    // node takes it off the first and begins at its first move, so that node gets the full 10 +
    // 10.
    frames(45);
    other->runAction(seq);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    frames(60);
    EXPECT_NEAR(other->positionX(), 20, 1e-3);
}

TEST_F(ActionTest, ActionsPauseWithTheirNodeAndWaitForItToRun) {
    node->runAction(MoveBy::create(1, {60, 0}));
    frames(10);
    node->pause();
    frames(20);
    EXPECT_NEAR(node->positionX(), 10, 1e-3);
    // The 20 paused frames are not made up for: 10 frames before the pause and 20 after it give 30
    // units.
    node->resume();
    frames(20);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);

    Node* detached = Node::create();
    detached->runAction(MoveBy::create(1, {60, 0}));
    frames(30);
    EXPECT_EQ(detached->positionX(), 0) << "not running yet";
    scene->addChild(detached);
    frames(30);
    EXPECT_NEAR(detached->positionX(), 30, 1e-3);
}

TEST_F(ActionTest, SpawnSpeedAndPropertyActionsReachTheirEnds) {
    // ProgressTo works on anything that is a PercentageHolder, so a plain node with a stored value
    // is enough; the value changes only through setPercentage().
    struct Holder : Node, PercentageHolder {
        float value = 40;
        float percentage() const override { return value; }
        void setPercentage(float p) override { value = p; }
    };
    auto* bar = createNode<Holder>();
    scene->addChild(bar);
    node->setOpacity(0);
    node->setColor({10, 20, 30});
    // From 350 to 10 the shorter way is 20 degrees forwards, so halfway the node stands at 360.
    // Going backwards would pass 180 there.
    node->setRotation(350);
    // The spawn lasts as long as its longest part, 1 s. The scale is done at 0.5 s and has to hold
    // its end value while the others go on.
    node->runAction(Spawn::create(ScaleTo::create(0.5f, 2, 3), FadeTo::create(1, 200),
                                  TintTo::create(1, {200, 100, 0}), RotateTo::create(1, 10),
                                  SkewBy::create(1, 15, -5), JumpBy::create(1, {30, 0}, 50, 3)));
    bar->runAction(Speed::create(ProgressTo::create(1, 90), 2));
    frames(30);
    EXPECT_EQ(node->scaleX(), 2);
    EXPECT_EQ(node->scaleY(), 3);
    EXPECT_NEAR(bar->value, 90, 1e-3) << "twice as fast";
    EXPECT_NEAR(node->rotation(), 360, 1e-3) << "the shorter way, through 360";
    frames(30);
    EXPECT_EQ(node->opacity(), 200);
    EXPECT_EQ(node->color(), (Color3B{200, 100, 0}));
    EXPECT_NEAR(std::fmod(node->rotation(), 360.0f), 10, 1e-3);
    EXPECT_NEAR(node->skewX(), 15, 1e-3);
    EXPECT_NEAR(node->skewY(), -5, 1e-3);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
    EXPECT_NEAR(node->positionY(), 0, 1e-3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // A cubic Bézier passes through the curve and ends on its end point.
    node->setPosition(0, 0);
    node->runAction(BezierTo::create(1, {{0, 100}, {100, 100}, {100, 0}}));
    frames(30);
    // At half time the four points weigh 1/8, 3/8, 3/8 and 1/8: x is 37.5 + 12.5 = 50 and y is
    // 37.5 + 37.5 = 75.
    EXPECT_NEAR(node->positionX(), 50, 1e-3);
    EXPECT_NEAR(node->positionY(), 75, 1e-3);
    frames(30);
    EXPECT_EQ(node->position(), (Vec2{100, 0}));

    // Instants: place, hide, show, toggle; blink restores visibility.
    node->runAction(Sequence::create(Place::create({7, 8}), Hide::create()));
    frames(1);
    EXPECT_EQ(node->position(), (Vec2{7, 8}));
    EXPECT_FALSE(node->isVisible());
    // Show makes the node visible, and the two toggles cancel out, all within one frame.
    node->runAction(
        Sequence::create(Show::create(), ToggleVisibility::create(), ToggleVisibility::create()));
    frames(1);
    EXPECT_TRUE(node->isVisible());
    node->runAction(Blink::create(1, 4));
    // The node is visible before and after blinking, so only a look at every frame can show that
    // it was hidden in between.
    bool sawHidden = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        sawHidden = sawHidden || !node->isVisible();
    }
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(node->isVisible());
}

// A delay whose length is drawn when it starts, like the game's random delay.
class GrowingDelay : public DelayTime {
  public:
    static GrowingDelay* create() { return autoreleased(new GrowingDelay); }
    // A clone starts with its own count at 0, so its first delay is 0.1 s whatever the original
    // has run.
    GrowingDelay* clone() const override { return create(); }
    // The length is set before the base class starts the delay, so the new run already uses it:
    // 0.1 s at first, then 0.1 s more with each start.
    void startWithTarget(Node* target) override {
        setDuration(0.1f * static_cast<float>(++runs));
        DelayTime::startWithTarget(target);
    }
    int runs = 0;

  private:
    GrowingDelay() : DelayTime(0) {}
};

// An instant that reaches its target.
class Nudge : public ActionInstant {
  public:
    static Nudge* create() { return autoreleased(new Nudge); }
    Nudge* clone() const override { return create(); }

  protected:
    // Moves the target by one unit, so x counts how often the instant ran.
    void execute() override { target()->setPositionX(target()->positionX() + 1); }
};

TEST_F(ActionTest, SubclassedActionsAndLengthsDrawnAtStart) {
    RefPtr<GrowingDelay> delay = GrowingDelay::create();
    // Repeat starts the same sequence anew each round, and so the same delay, whose count goes on
    // to 1, 2 and 3. A sequence that kept the length it saw when created would treat the delay as
    // zero long.
    node->runAction(Repeat::create(Sequence::create(delay, Nudge::create()), 3));
    // Rounds of 0.1, 0.2 and 0.3 s: nudges at 6, 18 and 36 frames.
    frames(6);
    EXPECT_EQ(node->positionX(), 1);
    frames(11);
    EXPECT_EQ(node->positionX(), 1);
    frames(1);
    EXPECT_EQ(node->positionX(), 2);
    frames(18);
    EXPECT_EQ(node->positionX(), 3);
    EXPECT_EQ(delay->runs, 3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesRunLikeTheirOriginals) {
    // The parts take 30 frames, 30 frames and twice 6 frames, 72 in all, so 90 frames run both
    // copies to their end.
    RefPtr<Action> original =
        Sequence::create(EaseAction::create(MoveBy::create(0.5f, {10, 0}), Easing::QuadIn),
                         Spawn::create(FadeOut::create(0.5f), ScaleBy::create(0.5f, 2)),
                         Repeat::create(RotateBy::create(0.1f, 10), 2));
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(original);
    // The same action object cannot run on two nodes, as starting it on the second would take it
    // from the first; hence the clone.
    other->runAction(original->clone());
    frames(90);
    for (Node* n : {node, other}) {
        EXPECT_NEAR(n->positionX(), 10, 1e-3);
        EXPECT_EQ(n->opacity(), 0);
        EXPECT_EQ(n->scale(), 2);
        EXPECT_NEAR(n->rotation(), 20, 1e-3);
    }
}

} // namespace
