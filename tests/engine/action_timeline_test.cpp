/*
 * Plays keyframe timelines on nodes and checks timing, tweening, binding, copying, trimming and
 * timelines nested in others. An ActionTimeline holds one Timeline per animated property; when it
 * is run on a node, each Timeline is bound to the node in that subtree carrying its action tag.
 * Playback moves a current frame at 60 frames a second times the speed, and each Timeline applies
 * the value for that frame. Going to a frame applies it at once, so many tests read nodes without
 * running the engine. A nested layout has its own template, of which an inner action frame of the
 * outer timeline starts copies.
 */
#include "engine/action_timeline.h"
#include "engine/easing.h"
#include "engine/image.h"
#include "engine/inner_action_frame.h"
#include "engine/sprite.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine/timeline.h"
#include "engine/timeline_frames.h"
#include "engine_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace eng;
using enginetest::EngineTest;

using Keys = std::vector<std::pair<int, float>>; // frame index, x

// Position keyframes moving x (y stays 0).
Timeline* positions(int actionTag, const Keys& keys, int tweenType = 0,
                    std::vector<float> points = {}) {
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(actionTag);
    // Keys may be given in any order, since the timeline sorts its frames. The tween type and
    // points are the same on every key, and a key's tween governs the span from it to the next
    // one.
    for (auto [index, x] : keys) {
        PositionFrame* frame = PositionFrame::create();
        frame->setFrameIndex(index);
        frame->setPosition({x, 0});
        frame->setTweenType(tweenType);
        frame->setEasingParams(points);
        timeline->addFrame(frame);
    }
    return timeline;
}

// Builds a timeline without playing or running it. Tests reach the tracks by their place in the
// argument list, so they are added in that order.
ActionTimeline* makeTimeline(int duration, std::vector<Timeline*> timelines,
                             std::vector<AnimationInfo> ranges = {}, float speed = 1) {
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(duration);
    action->setTimeSpeed(speed);
    for (Timeline* t : timelines)
        action->addTimeline(t);
    for (const auto& range : ranges)
        action->addAnimationInfo(range);
    return action;
}

template <class F>
F* keyframe(Timeline* timeline, int index) {
    // The index is set before the frame is added. The frame is returned so that the caller can
    // give it the value of its kind; until then it carries the default.
    F* frame = F::create();
    frame->setFrameIndex(index);
    timeline->addFrame(frame);
    return frame;
}

Timeline* timelineFor(int actionTag) {
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(actionTag);
    return timeline;
}

// A node with a timeline of its own for its subtree, as nested layouts are.
class NestedLayout : public Node, public TimelineSource {
  public:
    static NestedLayout* create() { return createNode<NestedLayout>(); }
    bool init() override {
        // Marks where an outer timeline's search for action tags ends: it may bind this node but
        // nothing below it.
        setTimelineBoundary(true);
        return true;
    }
    // Hands out the template without giving up ownership. Inner actions run clones of it, so one
    // template can serve any number of starts.
    ActionTimeline* timelineTemplate() const override { return template_.get(); }
    RefPtr<ActionTimeline> template_;
};

class ActionTimelineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        root = Node::create();
        scene->addChild(root);
    }
    // Without a parent the node goes under root, within reach of any timeline run on root.
    Node* child(int actionTag, Node* parent = nullptr) {
        Node* node = Node::create();
        node->setActionTag(actionTag);
        (parent ? parent : root)->addChild(node);
        return node;
    }

    Scene* scene = nullptr;
    Node* root = nullptr;
};

// --- timing ------------------------------------------------------------------------

TEST_F(ActionTimelineTest, RangesLastTheirFramesAtSixtyTimesTheSpeedAndCallBackOnce) {
    struct Case {
        float speed;
        float seconds; // of "aniIdle", 30 to 90
        int steps;
        int frameBefore; // one step before the end
    };
    // The range is 60 frames long. At speed 2 each step covers 2 frames, so it takes 30 steps and
    // stands at 88 before the last. At speed 0.5 it takes 120, and the 89.5 before the last reads
    // as frame 89.
    for (const Case& c :
         {Case{1, 1.0f, 60, 89}, Case{2, 0.5f, 30, 88}, Case{0.5f, 2.0f, 120, 89}}) {
        SCOPED_TRACE(c.speed);
        Node* node = child(1);
        // x is ten times the frame number throughout, so a position tells which frame was applied:
        // 300 at frame 30, 900 at frame 90. The RefPtr keeps the timeline readable after the node
        // has let go of it.
        RefPtr<ActionTimeline> tl = makeTimeline(120, {positions(1, {{0, 0}, {120, 1200}})},
                                                 {{"aniIdle", 30, 90}}, c.speed);
        EXPECT_FLOAT_EQ(tl->durationInSeconds("aniIdle"), c.seconds);
        EXPECT_FLOAT_EQ(tl->durationInSeconds(""), 2.0f / c.speed) << "empty: the whole duration";
        EXPECT_EQ(tl->durationInSeconds("aniNone"), 0.0f);

        int calls = 0;
        tl->setLastFrameCallback([&calls] { ++calls; });
        // The range is chosen before the run starts, so that starting it can already show frame 30
        // without any frame having passed.
        ASSERT_TRUE(tl->play("aniIdle", false));
        node->runAction(tl.get());
        EXPECT_EQ(node->positionX(), 300.0f) << "the first frame shows when the run starts";
        frames(c.steps - 1);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(tl->currentFrame(), c.frameBefore);
        EXPECT_FALSE(tl->isDone());
        frames(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(tl->currentFrame(), 90);
        EXPECT_EQ(node->positionX(), 900.0f);
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << "done after its last frame";
        // Half a second more shows that the callback does not repeat and that the node keeps the
        // last value.
        frames(30);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(node->positionX(), 900.0f);
    }
}

TEST_F(ActionTimelineTest, ZeroSpeedLastsNothingAndStandsStill) {
    Node* node = child(1);
    // A length is frames divided by the speed, which has no value at speed 0; it has to read as 0
    // and not as infinity.
    ActionTimeline* tl =
        makeTimeline(120, {positions(1, {{0, 0}, {120, 1200}})}, {{"aniIdle", 30, 90}}, 0);
    EXPECT_EQ(tl->durationInSeconds("aniIdle"), 0.0f);
    EXPECT_EQ(tl->durationInSeconds(""), 0.0f);
    int calls = 0;
    tl->setLastFrameCallback([&calls] { ++calls; });
    tl->play("aniIdle", false);
    node->runAction(tl);
    // Frame 30 is still applied when the run starts, but playback never moves on towards 90, so
    // the end callback has no reason to come.
    frames(200);
    EXPECT_EQ(tl->currentFrame(), 30);
    EXPECT_EQ(node->positionX(), 300.0f);
    EXPECT_EQ(calls, 0);
}

TEST_F(ActionTimelineTest, AnUnknownRangePlaysNothing) {
    Node* node = child(1);
    // The track keeps y at 0, so a node still at (7, 7) proves that no frame was applied at all.
    node->setPosition(7, 7);
    ActionTimeline* tl =
        makeTimeline(60, {positions(1, {{0, 0}, {60, 600}})}, {{"aniShow", 0, 30}});
    EXPECT_FALSE(tl->play("aniHide", true));
    node->runAction(tl);
    frames(20);
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_EQ(node->position(), Vec2(7, 7));
}

TEST_F(ActionTimelineTest, LoopedRangesGoRoundEveryRangeLengthAndAreNeverDone) {
    Node* node = child(1);
    Timeline* events = timelineFor(0);
    keyframe<EventFrame>(events, 0)->setEvent("round");
    ActionTimeline* tl =
        makeTimeline(60, {positions(1, {{0, 0}, {10, 100}}), events}, {{"spin", 0, 10}});
    int rounds = 0, ends = 0;
    tl->setFrameEventCallback([&rounds](EventFrame* f) { rounds += f->event() == "round"; });
    tl->setLastFrameCallback([&ends] { ++ends; });
    tl->play("spin", true);
    node->runAction(tl);
    EXPECT_EQ(rounds, 1);
    // A round is 10 frames, and its last frame is also the start of the next. 35 frames make three
    // ends and leave playback at frame 5. The event at frame 0 is heard once at the start and once
    // after each end, 4 times in all.
    frames(35);
    EXPECT_EQ(ends, 3) << "at 10, 20 and 30 frames";
    EXPECT_EQ(rounds, 4);
    EXPECT_EQ(tl->currentFrame(), 5);
    EXPECT_EQ(node->positionX(), 50.0f);
    EXPECT_FALSE(tl->isDone());
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    // The whole duration, looped.
    tl->playAll(true);
    EXPECT_EQ(tl->startFrame(), 0);
    EXPECT_EQ(tl->endFrame(), 60);
    EXPECT_TRUE(tl->isLoop());
}

TEST_F(ActionTimelineTest, PausedFramesHoldUntilResumed) {
    Node* node = child(1);
    // No range is given and play() is not called: resuming after the pause plays on to the
    // duration of 40.
    ActionTimeline* tl = makeTimeline(40, {positions(1, {{0, 0}, {40, 400}})});
    node->runAction(tl);
    // The run has to start before the jump, because only then are the tracks bound to nodes that
    // can take the value.
    tl->gotoFrameAndPause(20);
    EXPECT_EQ(node->positionX(), 200.0f);
    frames(10);
    EXPECT_EQ(tl->currentFrame(), 20);
    tl->resume();
    frames(10);
    EXPECT_EQ(tl->currentFrame(), 30);
    EXPECT_EQ(node->positionX(), 300.0f);
    frames(10);
    EXPECT_EQ(node->numberOfRunningActions(), 0u) << "played on to the end of the duration";
}

TEST_F(ActionTimelineTest, ALastFrameCallbackMayStopItsOwnTimeline) {
    Node* node = child(1);
    ActionTimeline* tl = makeTimeline(10, {positions(1, {{0, 0}, {10, 100}})});
    int calls = 0;
    // Stopping drops the node's hold in the middle of the timeline's own step, and the test keeps
    // no other. The step must therefore survive its callback, and tl must not be used after the
    // frames below.
    tl->setLastFrameCallback([&calls, node] {
        ++calls;
        node->stopAllActions(); // the manager's hold on the timeline goes
    });
    // Looping is on purpose: had playback gone on after the callback, it would have wrapped to
    // frame 0 and moved the node away from x = 100.
    tl->playAll(true);
    node->runAction(tl);
    frames(15);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->positionX(), 100.0f);
}

// --- keyframes -----------------------------------------------------------------------

TEST_F(ActionTimelineTest, TweensEaseBetweenKeyframes) {
    struct Case {
        const char* name;
        int tweenType;
        std::vector<float> points;
        bool tween;
        float atMidpoint;
    };
    // With custom points the y values are taken on a cubic Bézier curve at the progress itself.
    // Halfway the weights are 1/8, 3/8, 3/8, 1/8, so the first set gives 0.125 and the second 3/8
    // + 3/8 + 1/8 = 0.875, times the distance of 100. The x values play no part. Two points
    // instead of four fall back to linear.
    const Case cases[] = {
        {"linear", 0, {}, true, 50},
        {"quadratic in", 4, {}, true, 25},
        {"points (0,0) (0.3,0) (0.6,0) (1,1)",
         kTweenTypeCustom,
         {0, 0, 0.3f, 0, 0.6f, 0, 1, 1},
         true,
         12.5f},
        {"points (0,0) (0.3,1) (0.6,1) (1,1)",
         kTweenTypeCustom,
         {0, 0, 0.3f, 1, 0.6f, 1, 1, 1},
         true,
         87.5f},
        {"too few points", kTweenTypeCustom, {0, 0, 1, 1}, true, 50},
        {"no tween", 0, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = child(1);
        Timeline* track = positions(1, {{10, 0}, {20, 100}}, c.tweenType, c.points);
        // The first key rules the span up to the second. Without tweening, its value holds over
        // the whole span, so frame 15 still shows 0.
        track->frameAt(0)->setTween(c.tween);
        ActionTimeline* tl = makeTimeline(30, {track});
        node->runAction(tl);
        // Frame 15 lies halfway between the keys at 10 and 20.
        tl->gotoFrameAndPause(15);
        EXPECT_NEAR(node->positionX(), c.atMidpoint, 1e-3);
        tl->gotoFrameAndPause(3);
        EXPECT_EQ(node->positionX(), 0.0f) << "before the first keyframe: its value";
        tl->gotoFrameAndPause(25);
        EXPECT_EQ(node->positionX(), 100.0f) << "after the last: its value";
    }
}

TEST_F(ActionTimelineTest, EveryPropertyKindReachesItsNode) {
    // The sibling has z order 5, between the 3 and the 7 the track sets, so the change has to show
    // in the sorted order of the children.
    Node* parent = child(0);
    Node* other = child(0, parent);
    other->setLocalZOrder(5);
    Node* node = child(1, parent);

    Timeline* scale = timelineFor(1);
    keyframe<ScaleFrame>(scale, 0)->setScale(1, 1);
    keyframe<ScaleFrame>(scale, 10)->setScale(3, 2);
    Timeline* rotation = timelineFor(1);
    keyframe<RotationSkewFrame>(rotation, 0)->setRotation(0, 0);
    keyframe<RotationSkewFrame>(rotation, 10)->setRotation(90, 30);
    Timeline* color = timelineFor(1);
    keyframe<ColorFrame>(color, 0)->setColor({0, 0, 0});
    keyframe<ColorFrame>(color, 10)->setColor({200, 100, 50});
    Timeline* alpha = timelineFor(1);
    keyframe<AlphaFrame>(alpha, 0)->setAlpha(0);
    keyframe<AlphaFrame>(alpha, 10)->setAlpha(255);
    Timeline* anchor = timelineFor(1);
    keyframe<AnchorPointFrame>(anchor, 0)->setAnchorPoint({0, 0});
    keyframe<AnchorPointFrame>(anchor, 10)->setAnchorPoint({1, 0.5f});
    Timeline* visible = timelineFor(1);
    keyframe<VisibleFrame>(visible, 0)->setVisible(false);
    keyframe<VisibleFrame>(visible, 10)->setVisible(true);
    Timeline* z = timelineFor(1);
    keyframe<ZOrderFrame>(z, 0)->setZOrder(3);
    keyframe<ZOrderFrame>(z, 10)->setZOrder(7);

    // Seven tracks share one action tag: each property has its own track, and all of them bind to
    // the same node.
    ActionTimeline* tl = makeTimeline(10, {scale, rotation, color, alpha, anchor, visible, z});
    parent->runAction(tl);
    // Frame 5 is halfway, so each tweened value is the middle of its two keys. Alpha falls on
    // 127.5 and is rounded up to 128. Visibility and z order have no middle and hold the first
    // key's value until frame 10.
    tl->gotoFrameAndPause(5);
    EXPECT_FLOAT_EQ(node->scaleX(), 2);
    EXPECT_FLOAT_EQ(node->scaleY(), 1.5f);
    EXPECT_FLOAT_EQ(node->rotationSkewX(), 45);
    EXPECT_FLOAT_EQ(node->rotationSkewY(), 15);
    EXPECT_EQ(node->color(), (Color3B{100, 50, 25}));
    EXPECT_EQ(node->opacity(), 128);
    EXPECT_EQ(node->anchorPoint(), Vec2(0.5f, 0.25f));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->localZOrder(), 3);
    parent->sortAllChildren();
    EXPECT_EQ(parent->children()[0].get(), node);

    tl->gotoFrameAndPause(10);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->localZOrder(), 7);
    EXPECT_EQ(node->opacity(), 255);
    parent->sortAllChildren();
    EXPECT_EQ(parent->children()[0].get(), other);
}

TEST_F(ActionTimelineTest, TextureFramesShowSpriteFramesOrFilesAndKeepTheBlend) {
    RefPtr<Texture> sheet = Texture::create(Image(8, 8));
    // The sprite frame covers only 4 by 2 of the 8 by 8 texture. The size checked below can
    // therefore come only from the frame and not from the texture.
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet.get(), {{0, 0}, {4, 2}}),
                                                "timeline-star.png");
    // The image is put in the cache under the name the keyframe uses, so no such file has to
    // exist.
    Texture* file = TextureCache::instance().addImage(Image(6, 3), "timeline/file.png");
    Sprite* sprite = Sprite::create();
    sprite->setActionTag(1);
    // A blend that is easy to tell from the usual one is set, as changing a texture is a step at
    // which a sprite might choose its blend anew.
    sprite->setBlendFunc({gl::kOne, gl::kZero});
    root->addChild(sprite);

    Timeline* pictures = timelineFor(1);
    keyframe<TextureFrame>(pictures, 0)->setTextureName("timeline-star.png");
    keyframe<TextureFrame>(pictures, 5)->setTextureName("timeline/file.png");
    keyframe<TextureFrame>(pictures, 9)->setTextureName("timeline/missing.png");
    ActionTimeline* tl = makeTimeline(10, {pictures});
    root->runAction(tl);

    tl->gotoFrameAndPause(0);
    EXPECT_EQ(sprite->texture(), sheet.get());
    EXPECT_EQ(sprite->contentSize(), Size(4, 2));
    tl->gotoFrameAndPause(5);
    EXPECT_EQ(sprite->texture(), file);
    EXPECT_EQ(sprite->contentSize(), Size(6, 3));
    EXPECT_EQ(sprite->blendFunc(), (BlendFunc{gl::kOne, gl::kZero}));
    {
        testsupport::LogCapture log;
        // The name is neither a sprite frame nor a loadable file. The failure is logged and the
        // sprite is not touched, so it keeps the picture from frame 5.
        tl->gotoFrameAndPause(9);
        EXPECT_TRUE(log.contains("timeline/missing.png"));
    }
    EXPECT_EQ(sprite->texture(), file) << "a missing picture leaves the sprite as it was";

    // Other nodes are left alone.
    Node* plain = child(2);
    // The clone has the same keys but its own tag, so it can be aimed at a plain node while the
    // original still drives the sprite.
    Timeline* moved = pictures->clone();
    moved->setActionTag(2);
    ActionTimeline* onPlain = makeTimeline(10, {moved});
    root->runAction(onPlain);
    onPlain->gotoFrameAndPause(5);
    EXPECT_EQ(moved->node(), plain);
    EXPECT_EQ(plain->contentSize(), Size());

    // Both caches outlive the test, so its names are taken out for the tests that follow.
    SpriteFrameCache::instance().removeSpriteFrameByName("timeline-star.png");
    TextureCache::instance().removeTextureForKey("timeline/file.png");
}

TEST_F(ActionTimelineTest, EventFramesFireOnlyWhenPlaybackReachesThem) {
    Timeline* events = timelineFor(1);
    keyframe<EventFrame>(events, 3)->setEvent("a");
    keyframe<EventFrame>(events, 5)->setEvent("b");
    keyframe<EventFrame>(events, 8)->setEvent("c");
    // At speed 2 every step jumps over a frame, which is what makes the events at the odd frames 3
    // and 5 a real test.
    RefPtr<ActionTimeline> tl = makeTimeline(10, {events}, {}, 2);
    std::vector<std::string> heard;
    tl->setFrameEventCallback([&heard](EventFrame* f) { heard.push_back(f->event()); });
    child(1);
    root->runAction(tl.get());

    tl->gotoFrameAndPause(4); // inside the span of "a", not at it
    EXPECT_TRUE(heard.empty());
    tl->gotoFrameAndPause(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    heard.clear();
    // Two frames a step: 2, 4, 6, 8, 10; none is passed over unheard.
    tl->gotoFrameAndPlay(0, 10, false);
    // The event at 3 lies between the stops at 2 and 4, the one at 5 between 4 and 6, and the one
    // at 8 on a stop. An event counts as reached when playback passes it, so all three are heard
    // once and in order.
    frames(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(tl->isDone());
}

TEST_F(ActionTimelineTest, FramesStayInFrameOrder) {
    // The keys are added as 20, 0, 10, with x telling which is which after sorting.
    Timeline* track = positions(1, {{20, 2}, {0, 0}, {10, 1}});
    std::vector<int> order;
    for (const auto& f : track->frames())
        order.push_back(f->frameIndex());
    EXPECT_EQ(order, (std::vector<int>{0, 10, 20}));
    // Changing the index of a frame already in the track has to sort again: 0 becomes 30 and moves
    // to the end, so the former second key, with x = 1, is now the first. Asking for a place past
    // the end gives null.
    track->frameAt(0)->setFrameIndex(30);
    EXPECT_EQ(track->frameAt(2)->frameIndex(), 30);
    EXPECT_EQ(track->positionFrame(0)->position().x, 1.0f);
    EXPECT_EQ(track->positionFrameCount(), 3u);
    EXPECT_EQ(track->positionFrame(3), nullptr);
    EXPECT_EQ(track->frameAt(3), nullptr);
}

// --- binding ---------------------------------------------------------------------------

TEST_F(ActionTimelineTest, BindsByActionTagWithoutReachingIntoNestedLayouts) {
    root->setActionTag(4);
    Node* outer = child(1);
    NestedLayout* nested = NestedLayout::create();
    nested->setActionTag(3);
    root->addChild(nested);
    // This node has the same tag as outer but lies below the nested layout, so it shows whether
    // the search stops at the boundary.
    Node* inner = child(1, nested);
    Node* deep = child(0);
    // An ordinary node in between is no boundary, so a tag is found at any depth below the target.
    Node* deeper = child(5, deep);

    ActionTimeline* tl = makeTimeline(10, {positions(1, {{0, 0}, {10, 100}}),
                                           positions(3, {{0, 30}}), positions(4, {{0, 40}}),
                                           positions(5, {{0, 50}}), positions(9, {{0, 90}})});
    root->runAction(tl);
    tl->gotoFrameAndPause(10);
    const auto& tracks = tl->timelines();
    EXPECT_EQ(tracks[0]->node(), outer);
    EXPECT_EQ(outer->positionX(), 100.0f);
    EXPECT_EQ(inner->positionX(), 0.0f) << "the nested layout's own timeline drives it";
    EXPECT_EQ(tracks[1]->node(), nested) << "the nested layout itself is bound";
    EXPECT_EQ(tracks[2]->node(), root) << "so is the target";
    EXPECT_EQ(tracks[3]->node(), deeper);
    EXPECT_EQ(tracks[4]->node(), nullptr) << "a tag no node has animates nothing";

    // Run on the nested layout, the timeline reaches below it.
    ActionTimeline* own = makeTimeline(10, {positions(1, {{0, 11}})});
    // The boundary counts only when it is met below the target. Here the nested layout is the
    // target itself, so its children are bound.
    nested->runAction(own);
    own->gotoFrameAndPause(0);
    EXPECT_EQ(inner->positionX(), 11.0f);

    // A bound node that goes away is let go.
    RefPtr<ActionTimeline> hold = tl;
    // Nothing in this test holds outer after its removal, so the pointer must not be used again.
    // The track has to drop its node while the remaining tracks play on to the end.
    outer->removeFromParent();
    tl->gotoFrameAndPlay(0, 10, false);
    frames(12);
    EXPECT_EQ(tracks[0]->node(), nullptr);
    EXPECT_EQ(root->numberOfRunningActions(), 0u);
    EXPECT_TRUE(tl->isDone());
}

// --- copies -----------------------------------------------------------------------------

TEST_F(ActionTimelineTest, ClonesShareNothingMutableWithTheirTemplate) {
    ActionTimeline* original =
        makeTimeline(60, {positions(1, {{0, 0}, {30, 100}}), positions(2, {{0, 5}})},
                     {{"aniShow", 0, 30}, {"aniHide", 30, 60}}, 2);
    // The tag is part of what a clone takes over; the end callback set below is not.
    original->setTag(kRunningTimelineTag);
    int originalCalls = 0;
    original->setLastFrameCallback([&originalCalls] { ++originalCalls; });
    RefPtr<ActionTimeline> templ = original;

    ActionTimeline* copy = templ->clone();
    EXPECT_EQ(copy->duration(), 60);
    EXPECT_EQ(copy->timeSpeed(), 2.0f);
    EXPECT_EQ(copy->tag(), kRunningTimelineTag);
    ASSERT_EQ(copy->animationInfos().size(), 2u);
    EXPECT_EQ(copy->animationInfos()[1].name, "aniHide");
    ASSERT_EQ(copy->timelines().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(copy->timelines()[i].get(), templ->timelines()[i].get());
        // A cloned track has to point back to the copy. A pointer still leading to the template
        // would tie the two together.
        EXPECT_EQ(copy->timelines()[i]->actionTimeline(), copy);
        EXPECT_EQ(copy->timelines()[i]->actionTag(), templ->timelines()[i]->actionTag());
        EXPECT_NE(copy->timelines()[i]->frameAt(0), templ->timelines()[i]->frameAt(0));
    }

    // The order matters: the offset makes the copy's keys 10 and 110, then the second key is set
    // to 500 outright. The second track has only one key, so a change at index 1 passes it by, as
    // index 2 does for both.
    copy->offsetPositionKeyframes({10, 0});
    copy->setPositionKeyframe(1, {500, 0});
    copy->setPositionKeyframe(2, {900, 0}); // neither timeline has three
    // Removing a track from the copy must leave the template with both of its tracks.
    copy->removeTimeline(copy->timelines()[1]);
    EXPECT_EQ(copy->timelines()[0]->positionFrame(0)->position().x, 10.0f);
    EXPECT_EQ(copy->timelines()[0]->positionFrame(1)->position().x, 500.0f);
    EXPECT_EQ(templ->timelines()[0]->positionFrame(0)->position().x, 0.0f);
    EXPECT_EQ(templ->timelines()[0]->positionFrame(1)->position().x, 100.0f);
    EXPECT_EQ(templ->timelines()[1]->positionFrame(0)->position().x, 5.0f);
    EXPECT_EQ(templ->timelines().size(), 2u);

    // A copy brings no callbacks and no play state.
    EXPECT_FALSE(copy->isPlaying());
    Node* node = child(1);
    // The range has 30 frames and the copied speed is 2, so it is over after 15 steps; 20 are
    // enough to reach the key moved to 500.
    copy->play("aniShow", false);
    node->runAction(copy);
    frames(20);
    EXPECT_EQ(node->positionX(), 500.0f);
    EXPECT_EQ(originalCalls, 0);
    // Playing the copy has bound only the copy's tracks, so the template can be cloned again.
    EXPECT_EQ(templ->timelines()[0]->node(), nullptr);

    // Every kind copies its own value.
    Timeline* kinds = timelineFor(1);
    // The ten kinds sit at frames 1 to 10 in one track, which makes frameAt(i) the frame with
    // index i + 1 below.
    keyframe<VisibleFrame>(kinds, 1)->setVisible(false);
    keyframe<ScaleFrame>(kinds, 2)->setScale(2, 3);
    keyframe<RotationSkewFrame>(kinds, 3)->setRotation(4, 5);
    keyframe<ColorFrame>(kinds, 4)->setColor({1, 2, 3});
    keyframe<AlphaFrame>(kinds, 5)->setAlpha(6);
    keyframe<AnchorPointFrame>(kinds, 6)->setAnchorPoint({7, 8});
    keyframe<ZOrderFrame>(kinds, 7)->setZOrder(9);
    keyframe<EventFrame>(kinds, 8)->setEvent("e");
    keyframe<TextureFrame>(kinds, 9)->setTextureName("t.png");
    // Only the name is set here, not that the range is entered by name, yet the twin has to report
    // both.
    InnerActionFrame* inner = keyframe<InnerActionFrame>(kinds, 10);
    inner->setInnerActionType(InnerActionType::NoLoop);
    inner->setSingleFrameIndex(11);
    inner->setAnimationName("aniShow");
    kinds->frameAt(0)->setTween(false);
    kinds->frameAt(1)->setTweenType(kTweenTypeCustom);
    kinds->frameAt(1)->setEasingParams({0, 0, 1, 1});
    Timeline* twin = kinds->clone();
    ASSERT_EQ(twin->frameCount(), 10u);
    EXPECT_FALSE(twin->frameAt(0)->isTween());
    EXPECT_EQ(twin->frameAt(1)->tweenType(), kTweenTypeCustom);
    EXPECT_EQ(twin->frameAt(1)->easingParams(), (std::vector<float>{0, 0, 1, 1}));
    // Each cast also checks the class of the clone: a frame copied as its base class would give
    // null here.
    EXPECT_FALSE(dynamic_cast<VisibleFrame*>(twin->frameAt(0))->isVisible());
    EXPECT_EQ(dynamic_cast<ScaleFrame*>(twin->frameAt(1))->scaleY(), 3.0f);
    EXPECT_EQ(dynamic_cast<RotationSkewFrame*>(twin->frameAt(2))->rotationY(), 5.0f);
    EXPECT_EQ(dynamic_cast<ColorFrame*>(twin->frameAt(3))->color(), (Color3B{1, 2, 3}));
    EXPECT_EQ(dynamic_cast<AlphaFrame*>(twin->frameAt(4))->alpha(), 6);
    EXPECT_EQ(dynamic_cast<AnchorPointFrame*>(twin->frameAt(5))->anchorPoint(), Vec2(7, 8));
    EXPECT_EQ(dynamic_cast<ZOrderFrame*>(twin->frameAt(6))->zOrder(), 9);
    EXPECT_EQ(dynamic_cast<EventFrame*>(twin->frameAt(7))->event(), "e");
    EXPECT_EQ(dynamic_cast<TextureFrame*>(twin->frameAt(8))->textureName(), "t.png");
    auto* innerTwin = dynamic_cast<InnerActionFrame*>(twin->frameAt(9));
    ASSERT_NE(innerTwin, nullptr);
    EXPECT_EQ(innerTwin->innerActionType(), InnerActionType::NoLoop);
    EXPECT_EQ(innerTwin->singleFrameIndex(), 11);
    EXPECT_TRUE(innerTwin->isEnterWithName());
    EXPECT_EQ(innerTwin->animationName(), "aniShow");
    EXPECT_EQ(innerTwin->frameIndex(), 10);
    // A cloned frame has to belong to the cloned track, not to the one it was copied from.
    EXPECT_EQ(innerTwin->timeline(), twin);
}

TEST_F(ActionTimelineTest, TrimmingKeepsWhatReachesIntoTheRange) {
    // Trimming changes the timeline in place, so every part below starts from a newly built one.
    const auto build = [] {
        return makeTimeline(100,
                            {
                                positions(1, {{0, 0}, {20, 20}}),  // before
                                positions(2, {{70, 0}, {90, 90}}), // after
                                positions(3, {{20, 0}, {40, 40}}), // overlaps the start
                                timelineFor(4),                    // no frames
                                positions(5, {{10, 0}, {95, 95}}), // spans the range
                            },
                            {{"mid", 30, 60}});
    };
    const auto tags = [](ActionTimeline* tl) {
        std::vector<int> out;
        for (const auto& t : tl->timelines())
            out.push_back(t->actionTag());
        return out;
    };

    // An unknown name refuses the whole call: it returns false and leaves tracks and frames as
    // they were.
    ActionTimeline* unknown = build();
    EXPECT_FALSE(unknown->trimToRange("aniNone", true));
    EXPECT_EQ(tags(unknown), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(unknown->timelines()[0]->frameCount(), 2u);

    ActionTimeline* whole = build();
    Timeline* dropped = whole->timelines()[0];
    // Trimming releases the dropped track, and only this hold keeps it alive for the check that it
    // has lost its owner.
    RefPtr<Timeline> keepDropped = dropped;
    // With false, whole tracks are dropped and no single frames. Tracks 1 and 2 end before 30 or
    // start after 60. Track 3 reaches in from 20 to 40 and keeps both keys, so its tween stays as
    // it was. Track 4 has no frames and is kept.
    EXPECT_TRUE(whole->trimToRange("mid", false));
    EXPECT_EQ(tags(whole), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(dropped->actionTimeline(), nullptr);
    EXPECT_EQ(whole->timelines()[0]->frameCount(), 2u);

    ActionTimeline* framesOnly = build();
    // With true, keys outside 30 to 60 go too. Track 3 is left with the one at 40. Track 5 has
    // keys only at 10 and 95 and loses both, yet the empty track itself stays.
    EXPECT_TRUE(framesOnly->trimToRange("mid", true));
    EXPECT_EQ(tags(framesOnly), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(framesOnly->timelines()[0]->frameCount(), 1u);
    EXPECT_EQ(framesOnly->timelines()[0]->frameAt(0)->frameIndex(), 40);
    EXPECT_EQ(framesOnly->timelines()[2]->frameCount(), 0u) << "no frame inside: none left";

    // Playing the trimmed range leaves the node animated only outside it as it is.
    Node* before = child(1);
    // This place is not on track 1, so the node staying there shows that the dropped track no
    // longer moves it.
    before->setPosition(-5, -5);
    Node* overlapping = child(3);
    whole->play("mid", false);
    root->runAction(whole);
    // The range is 30 frames long; one frame more runs past its end. Track 3 has its last key at
    // 40 and holds x = 40 from there on.
    frames(31);
    EXPECT_EQ(before->position(), Vec2(-5, -5));
    EXPECT_EQ(overlapping->positionX(), 40.0f);
}

// --- inner actions -------------------------------------------------------------------------

class InnerActionTest : public ActionTimelineTest {
  protected:
    // Puts a nested layout with tag 2 under root, and in it a node with tag 1 that only the nested
    // template moves. Its x is ten times the nested frame, so it tells which frame the running
    // copy has applied.
    void SetUp() override {
        ActionTimelineTest::SetUp();
        nested = NestedLayout::create();
        nested->setActionTag(2);
        root->addChild(nested);
        inner = child(1, nested);
        // 30 frames, x from 0 to 300.
        nested->template_ =
            makeTimeline(30, {positions(1, {{0, 0}, {30, 300}})}, {{"pulse", 0, 30}});
    }
    // A 60-frame outer timeline with an inner action at `index`.
    ActionTimeline* outerWith(InnerActionFrame*& frame, int index = 50) {
        // The track aims at the nested layout's tag. The frame is passed back through the
        // reference so that the test can choose how it starts the nested timeline; this has to be
        // done before playback reaches it.
        Timeline* track = timelineFor(2);
        frame = keyframe<InnerActionFrame>(track, index);
        return makeTimeline(60, {track});
    }
    // Finds the copy by the tag that running timelines carry. It gives null when none was started
    // or when the copy has already finished.
    ActionTimeline* nestedCopy() const {
        return dynamic_cast<ActionTimeline*>(nested->actionByTag(kRunningTimelineTag));
    }

    NestedLayout* nested = nullptr;
    Node* inner = nullptr;
};

TEST_F(InnerActionTest, ARangeStartedNearTheEndIsCutToTheOuterTimeline) {
    InnerActionFrame* frame = nullptr;
    ActionTimeline* outer = outerWith(frame);
    frame->setInnerActionType(InnerActionType::NoLoop);
    frame->setAnimationName("pulse");
    // Starting at 40, playback needs 10 frames to reach the inner action at 50, so after 9 nothing
    // has been started yet.
    outer->gotoFrameAndPlay(40, 60, false);
    root->runAction(outer);
    frames(9);
    EXPECT_EQ(nestedCopy(), nullptr);
    frames(1);
    ActionTimeline* copy = nestedCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, nested->template_.get());
    EXPECT_EQ(copy->startFrame(), 0);
    EXPECT_EQ(copy->endFrame(), 10) << "60 - 50 frames are left";
    EXPECT_FALSE(copy->isLoop());
    // The copy was cut to frames 0 to 10 of its 30, so the inner node stops at x = 100 and not at
    // 300.
    frames(10);
    EXPECT_EQ(inner->positionX(), 100.0f);
    EXPECT_EQ(nestedCopy(), nullptr) << "played once to its end";
    frames(20);
    EXPECT_EQ(inner->positionX(), 100.0f);
    // A template bound to nodes would show that it was run itself, so its track must still have
    // none.
    EXPECT_EQ(nested->template_->timelines()[0]->node(), nullptr) << "the template never runs";
}

TEST_F(InnerActionTest, RangesByKindOfEntry) {
    struct Case {
        const char* name;
        InnerActionType type;
        const char* animation; // null: by indices
        int start, end;        // by indices
        int index;
        int wantStart, wantEnd;
        bool wantLoop;
        bool warns;
    };
    // The outer timeline has 60 frames, and a nested range may last no longer than what is left
    // after the key. At 50, 10 frames are left: 5 to 25 is cut to 5 to 15. At 20, 40 are left and
    // the 30 of "pulse" fit. An unknown name is logged and falls back to the indices, here 0 to 0.
    const Case cases[] = {
        {"all animations, cut", InnerActionType::Loop, kAllAnimationsName, 0, 0, 50, 0, 10, true,
         false},
        {"named, fits", InnerActionType::Loop, "pulse", 0, 0, 20, 0, 30, true, false},
        {"indices", InnerActionType::NoLoop, nullptr, 5, 15, 30, 5, 15, false, false},
        {"indices, cut", InnerActionType::NoLoop, nullptr, 5, 25, 50, 5, 15, false, false},
        {"unknown name: the indices", InnerActionType::NoLoop, "aniNone", 0, 0, 20, 0, 0, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy runs on the nested layout, not on root, so stopping root's actions does not
        // remove it. One left from the case before could be mistaken for the new one.
        nested->stopAllActions();
        InnerActionFrame* frame = nullptr;
        ActionTimeline* outer = outerWith(frame, c.index);
        frame->setInnerActionType(c.type);
        // Cases entered by name have indices 0 to 0, so the longer ranges expected of them can
        // come only from the name.
        frame->setFrameRange(c.start, c.end);
        if (c.animation) frame->setAnimationName(c.animation);
        // Capturing starts before the inner action is reached, as the warning for an unknown name
        // is written at that moment.
        testsupport::LogCapture log;
        root->runAction(outer);
        // Jumping exactly onto the key starts the copy at once, and the copy plays even though the
        // outer timeline is paused.
        outer->gotoFrameAndPause(c.index);
        ActionTimeline* copy = nestedCopy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->startFrame(), c.wantStart);
        EXPECT_EQ(copy->endFrame(), c.wantEnd);
        EXPECT_EQ(copy->isLoop(), c.wantLoop);
        EXPECT_TRUE(copy->isPlaying());
        EXPECT_EQ(log.contains("aniNone"), c.warns);
        root->stopAllActions();
    }
}

TEST_F(InnerActionTest, ASingleFrameShowsPaused) {
    InnerActionFrame* frame = nullptr;
    ActionTimeline* outer = outerWith(frame, 0);
    frame->setInnerActionType(InnerActionType::SingleFrame);
    frame->setSingleFrameIndex(7);
    // The range is set before the run, and the key is at frame 0, so the start of the run already
    // fires it and the copy exists before any frame has passed.
    outer->playAll(false);
    root->runAction(outer);
    ActionTimeline* copy = nestedCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->currentFrame(), 7);
    // Frame 7 is applied straight away and gives x = 70. The outer timeline playing on for 20
    // frames does not move it.
    EXPECT_EQ(inner->positionX(), 70.0f);
    frames(20);
    EXPECT_EQ(inner->positionX(), 70.0f);
    EXPECT_EQ(nestedCopy(), copy) << "a paused copy stays";
}

TEST_F(InnerActionTest, FiresOnlyWhenPlaybackIsAtItsFrame) {
    InnerActionFrame* frame = nullptr;
    ActionTimeline* outer = outerWith(frame, 20);
    // The entry type is left at its default, which the check for a looping copy below relies on.
    frame->setAnimationName("pulse");
    root->runAction(outer);
    // Frame 25 comes after the key at 20, so a property track would apply that key's value here.
    // Starting an action is not a value to hold, so it needs playback to be on the key.
    outer->gotoFrameAndPause(25); // in the span it rules, not at it
    EXPECT_EQ(nestedCopy(), nullptr);
    outer->gotoFrameAndPause(19);
    EXPECT_EQ(nestedCopy(), nullptr);

    // Looping past it again replaces the copy it started before.
    outer->gotoFrameAndPlay(0, 60, true);
    // Playback arrives at frame 20 and starts the first copy. 60 frames later it has gone round
    // once and is at 20 again.
    frames(20);
    // Held here because the second start takes the first copy off its node, and its state is still
    // asked for afterwards.
    RefPtr<ActionTimeline> first = nestedCopy();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isLoop());
    frames(60);
    EXPECT_FALSE(first->isRunning());
    EXPECT_NE(nestedCopy(), nullptr);
    // The old copy is stopped when the new one starts. Otherwise one more would pile up with each
    // round, and they would all move the same nodes.
    EXPECT_EQ(nested->numberOfRunningActionsByTag(kRunningTimelineTag), 1u);

    // A node without a timeline of its own is not started.
    Node* plain = child(7);
    Timeline* track = timelineFor(7);
    // The track binds to the plain node by its tag as usual, but that node is no TimelineSource,
    // so there is no template to copy and nothing is run on it.
    keyframe<InnerActionFrame>(track, 0);
    ActionTimeline* onPlain = makeTimeline(10, {track});
    root->runAction(onPlain);
    onPlain->gotoFrameAndPause(0);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

} // namespace
