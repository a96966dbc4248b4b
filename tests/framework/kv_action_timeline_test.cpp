// Layout timelines: reading the animation data, durations, plays through the
// layout (ranges, last-frame callback, trimming, targets, relative plays),
// binding that stops at nested layouts, inner actions and keyframe edits.
#include "engine/action_composite.h"
#include "engine/easing.h"
#include "engine/file_utils.h"
#include "engine/sprite_frame_cache.h"
#include "engine/timeline.h"
#include "engine/timeline_frames.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_inner_action_frame.h"
#include "framework/kv_layer_json_2x.h"
#include "layout_fixture.h"
#include "support/log_capture.h"

namespace frameworktest {
namespace {

// A node that timelines bind to by its action tag.
std::string tagged(const std::string& name, int actionTag, const std::string& extra = {}) {
    // The extra text is pasted in as it stands after a comma, so it must be complete JSON members
    // without a leading or trailing comma.
    std::string s = R"({"ctype": "SingleNodeObjectData", "Name": ")" + name +
                    R"(", "ActionTag": )" + std::to_string(actionTag);
    if (!extra.empty()) s += ", " + extra;
    return s + "}";
}

// Children are complete objects already joined by commas; the callers put the commas in
// themselves.
std::string rootWith(const std::string& children) {
    return R"({"ctype": "LayerObjectData", "Name": "root", "Children": [)" + children + "]}";
}

// Position keyframes along x.
std::string positions(int actionTag, std::initializer_list<std::pair<int, float>> keys,
                      const std::string& frameExtra = {}) {
    // Every keyframe gets Y 0 and the same extra members, which are pasted in unchecked. For
    // example, {{0, 0}, {10, 10}} gives two keyframes whose X values are written as 0.000000 and
    // 10.000000.
    std::string frames;
    for (auto [index, x] : keys) {
        if (!frames.empty()) frames += ",";
        frames += R"({"FrameIndex": )" + std::to_string(index) + R"(, "X": )" + std::to_string(x) +
                  R"(, "Y": 0)" + (frameExtra.empty() ? "" : ", " + frameExtra) + "}";
    }
    return R"({"ActionTag": )" + std::to_string(actionTag) +
           R"(, "Property": "Position", "Frames": [)" + frames + "]}";
}

std::string animation(int duration, const std::string& timelines, const std::string& ranges,
                      float speed = 1) {
    // Returns two sibling members, "Animation" and "AnimationList", without outer braces, so the
    // caller has to place them inside an object. Timelines and ranges are comma-joined lists and
    // may be empty.
    return R"("Animation": {"Duration": )" + std::to_string(duration) + R"(, "Speed": )" +
           std::to_string(speed) + R"(, "Timelines": [)" + timelines + R"(]}, "AnimationList": [)" +
           ranges + "]";
}

std::string range(const std::string& name, int start, int end) {
    // Both indexes are frame numbers on the whole timeline, not offsets into a list of keyframes.
    // The end frame belongs to the range: 0 to 30 takes 30 frames to play and finishes showing
    // frame 30.
    return R"({"Name": ")" + name + R"(", "StartIndex": )" + std::to_string(start) +
           R"(, "EndIndex": )" + std::to_string(end) + "}";
}

} // namespace

class LayoutTimelineTest : public LayoutTest {
  protected:
    // Parses a "Content"."Content" object given its members.
    KVActionTimeline* readContent(const std::string& members) {
        // The document is kept in the fixture so that it outlives this call; the next call
        // replaces it.
        doc_ = eng::JsonDocument::parse("{" + members + "}");
        // Malformed text also yields null, the same result as a refused timeline. A test that
        // expects null must therefore pass members that parse, or it would succeed for the wrong
        // reason.
        if (!doc_) return nullptr;
        return KVActionTimeline::createActionTimeline(doc_->root());
    }
    std::unique_ptr<eng::JsonDocument> doc_;
};

// --- reading -----------------------------------------------------------------------------

TEST_F(LayoutTimelineTest, NoTimelineBelowOneFrameEvenWithTimelines) {
    // The first case has a valid timeline and range, so the duration of 0 is the only reason for
    // the refusal. A negative duration and a missing "Animation" member are refused the same way.
    EXPECT_EQ(readContent(animation(0, positions(1, {{0, 0}, {10, 10}}), range("a", 0, 10))),
              nullptr);
    EXPECT_EQ(readContent(R"("Animation": {"Duration": -5})"), nullptr);
    EXPECT_EQ(readContent(R"("AnimationList": [])"), nullptr);
    // One frame is the smallest accepted duration, and neither a speed nor a list of timelines is
    // required.
    KVActionTimeline* one = readContent(R"("Animation": {"Duration": 1})");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->timeSpeed(), 1.0f) << "the default speed";
    EXPECT_TRUE(one->timelines().empty());
}

TEST_F(LayoutTimelineTest, EveryPropertyReadsIntoItsKeyframeKind) {
    auto& frames = eng::SpriteFrameCache::instance();
    // Empties the cache first, so that finding sheet_moon.png in it later proves that reading the
    // keyframes loaded the sheet.
    frames.removeSpriteFrames();
    KVActionTimeline* t = readContent(R"("Animation": {"Duration": 60, "Speed": 0.5, "Timelines": [
        {"ActionTag": 1, "Property": "VisibleForFrame", "Frames": [{"FrameIndex": 3, "Value": false, "Tween": false}]},
        {"ActionTag": 1, "Property": "Position", "Frames": [{"FrameIndex": 0, "X": 1.239, "Y": -2.345}]},
        {"ActionTag": 1, "Property": "Scale", "Frames": [{"FrameIndex": 0, "X": 0.555}]},
        {"ActionTag": 1, "Property": "RotationSkew", "Frames": [{"FrameIndex": 0, "X": 10.129, "Y": 20}]},
        {"ActionTag": 1, "Property": "CColor", "Frames": [{"FrameIndex": 0, "Color": {"R": 1, "G": 2}}]},
        {"ActionTag": 1, "Property": "FrameEvent", "Frames": [{"FrameIndex": 0, "Value": "boom"}]},
        {"ActionTag": 1, "Property": "FileData", "Frames": [
            {"FrameIndex": 0, "TextureFile": {"Type": "Normal", "Path": "showcase/frame_a.png", "Plist": ""}},
            {"FrameIndex": 5, "TextureFile": {"Type": "MarkedSubImage", "Path": "sheet_moon.png", "Plist": "showcase/sheet.plist"}}]},
        {"ActionTag": 1, "Property": "Alpha", "Frames": [{"FrameIndex": 0, "Value": 300}]},
        {"ActionTag": 1, "Property": "AnchorPoint", "Frames": [{"FrameIndex": 0, "X": 0.255, "Y": 1}]},
        {"ActionTag": 1, "Property": "ZOrder", "Frames": [{"FrameIndex": 0, "Value": -4}]},
        {"ActionTag": 2, "Property": "ActionValue", "Frames": [
            {"FrameIndex": 0, "InnerActionType": "LoopAction", "CurrentAniamtionName": "spin"},
            {"FrameIndex": 1, "InnerActionType": "NoLoopAction"},
            {"FrameIndex": 2, "InnerActionType": "SingleFrame", "SingleFrameIndex": 7}]},
        {"ActionTag": 1, "Property": "Skew", "Frames": [{"FrameIndex": 0}]},
        {"ActionTag": 1, "Property": "Position"}
    ]})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->duration(), 60);
    EXPECT_EQ(t->timeSpeed(), 0.5f);
    // Thirteen entries go in. "Skew" stands twelfth and is dropped, so the last Position entry
    // moves up to index 11; the indexes used below depend on this order.
    ASSERT_EQ(t->timelines().size(), 12u) << "an unknown property is skipped";
    // Picks a timeline by its place in the list and returns its first keyframe. The argument of
    // frameAt is a position among the keyframes, not a frame number: the visibility keyframe found
    // at 0 sits on frame 3.
    auto first = [&](size_t i) { return t->timelines()[i]->frameAt(0); };

    auto* visible = dynamic_cast<eng::VisibleFrame*>(first(0));
    ASSERT_TRUE(visible);
    EXPECT_FALSE(visible->isVisible());
    EXPECT_EQ(visible->frameIndex(), 3);
    EXPECT_FALSE(visible->isTween());
    auto* position = dynamic_cast<eng::PositionFrame*>(first(1));
    ASSERT_TRUE(position);
    // Coordinates are cut to two decimals toward zero, not rounded: 1.239 becomes 1.23 and -2.345
    // becomes -2.34. Scale, skew and anchor values below follow the same rule, such as 0.555 to
    // 0.55.
    EXPECT_FLOAT_EQ(position->position().x, 1.23f);
    EXPECT_FLOAT_EQ(position->position().y, -2.34f);
    EXPECT_TRUE(position->isTween()) << "tweening by default";
    auto* scale = dynamic_cast<eng::ScaleFrame*>(first(2));
    ASSERT_TRUE(scale);
    EXPECT_FLOAT_EQ(scale->scaleX(), 0.55f);
    EXPECT_EQ(scale->scaleY(), 0.0f) << "a scale keyframe's missing value is 0";
    auto* rotation = dynamic_cast<eng::RotationSkewFrame*>(first(3));
    EXPECT_FLOAT_EQ(rotation->rotationX(), 10.12f);
    EXPECT_FLOAT_EQ(rotation->rotationY(), 20.0f);
    // The data leaves out "B", and a missing colour channel reads as 255, unlike a missing scale
    // value, which reads as 0.
    EXPECT_EQ(dynamic_cast<eng::ColorFrame*>(first(4))->color(), (eng::Color3B{1, 2, 255}));
    EXPECT_EQ(dynamic_cast<eng::EventFrame*>(first(5))->event(), "boom");
    auto* picture = dynamic_cast<eng::TextureFrame*>(first(6));
    ASSERT_TRUE(picture);
    // A plain picture is stored under its resolved full path, while a picture from a sheet keeps
    // its short frame name.
    EXPECT_EQ(picture->textureName(),
              eng::FileUtils::instance().fullPathForFilename("showcase/frame_a.png"));
    auto* sheetFrame = dynamic_cast<eng::TextureFrame*>(t->timelines()[6]->frameAt(1));
    ASSERT_TRUE(sheetFrame);
    EXPECT_EQ(sheetFrame->textureName(), "sheet_moon.png") << "the frame's name, not its sheet";
    EXPECT_TRUE(frames.spriteFrameByName("sheet_moon.png")) << "the sheet was read";
    // Alpha keeps only the low eight bits instead of being clamped: 300 becomes 44, not 255.
    EXPECT_EQ(dynamic_cast<eng::AlphaFrame*>(first(7))->alpha(), 300 & 0xff);
    auto* anchor = dynamic_cast<eng::AnchorPointFrame*>(first(8));
    EXPECT_FLOAT_EQ(anchor->anchorPoint().x, 0.25f);
    EXPECT_EQ(dynamic_cast<eng::ZOrderFrame*>(first(9))->zOrder(), -4);

    const eng::Timeline* inner = t->timelines()[10].get();
    EXPECT_EQ(inner->actionTag(), 2);
    auto* loop = dynamic_cast<KVInnerActionFrame*>(inner->frameAt(0));
    auto* once = dynamic_cast<KVInnerActionFrame*>(inner->frameAt(1));
    auto* single = dynamic_cast<KVInnerActionFrame*>(inner->frameAt(2));
    ASSERT_TRUE(loop && once && single);
    EXPECT_EQ(loop->innerActionType(), eng::InnerActionType::Loop);
    // The key in the data is spelled "CurrentAniamtionName", and the reader depends on exactly
    // that spelling. Correcting it on one side alone would lose the name.
    EXPECT_EQ(loop->animationName(), "spin");
    EXPECT_TRUE(loop->isEnterWithName());
    EXPECT_EQ(once->innerActionType(), eng::InnerActionType::NoLoop);
    // No name was given for this keyframe, so it falls back to the name that stands for all
    // animations and still counts as entered by name.
    EXPECT_EQ(once->animationName(), eng::kAllAnimationsName);
    EXPECT_TRUE(once->isEnterWithName());
    EXPECT_EQ(single->innerActionType(), eng::InnerActionType::SingleFrame);
    EXPECT_EQ(single->singleFrameIndex(), 7);
    // Playing works on clones of the layout's timeline, so a clone that came back as a plain inner
    // action keyframe would lose this class's behaviour.
    EXPECT_TRUE(dynamic_cast<KVInnerActionFrame*>(single->clone())) << "clones keep the kind";
    EXPECT_EQ(t->timelines()[11]->frameCount(), 0u) << "a timeline without frames stays";
}

TEST_F(LayoutTimelineTest, EasingTypeAndThePointsOfTheFrameObject) {
    // Three ways to give easing: a type of -1 with points beside it, a type whose points are
    // nested inside EasingData, and no easing at all.
    KVActionTimeline* t = readContent(R"("Animation": {"Duration": 30, "Timelines": [
        {"ActionTag": 1, "Property": "Position", "Frames": [
            {"FrameIndex": 0, "X": 0, "EasingData": {"Type": -1},
             "Points": [{"X": 0.1, "Y": 0.2}, {"X": 0.3}, {"Y": 0.6}]},
            {"FrameIndex": 30, "X": 100, "EasingData": {"Type": 5, "Points": [{"X": 9, "Y": 9}]}},
            {"FrameIndex": 40, "X": 100}]}]})");
    ASSERT_TRUE(t);
    const eng::Timeline* timeline = t->timelines()[0].get();
    // The type -1 in the data stands for the custom curve, whose points are flattened into x, y
    // pairs. The second point has no Y and the third no X, which gives the zeros in the middle of
    // the list.
    EXPECT_EQ(timeline->frameAt(0)->tweenType(), eng::kTweenTypeCustom);
    EXPECT_EQ(timeline->frameAt(0)->easingParams(),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.6f}))
        << "x1, y1, x2, y2 ... with missing coordinates 0";
    EXPECT_EQ(timeline->frameAt(1)->tweenType(), 5);
    EXPECT_TRUE(timeline->frameAt(1)->easingParams().empty())
        << "points inside EasingData are not the frame's";
    // Without EasingData the type is 0. This keyframe lies on frame 40 although the duration is
    // 30, so reading does not drop keyframes beyond the end.
    EXPECT_EQ(timeline->frameAt(2)->tweenType(), 0);
}

TEST_F(LayoutTimelineTest, DurationsInSecondsBySpeed) {
    // The idle range is deliberately listed first although it starts later, so lookup has to go by
    // name and not by order or start frame.
    const std::string ranges = range("aniIdle", 30, 90) + "," + range("aniShow", 0, 30);
    struct Case {
        float speed;
        float idle, whole;
    };
    // Seconds are frames / 60 / speed. At speed 1, aniIdle has 90 - 30 = 60 frames and lasts 1 s,
    // and all 120 frames last 2 s; speed 2 halves both. Speed 0 must give 0 instead of dividing by
    // it.
    for (const Case& c : {Case{1, 1.0f, 2.0f}, Case{2, 0.5f, 1.0f}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.speed);
        KVActionTimeline* t = readContent(animation(120, positions(1, {{0, 0}}), ranges, c.speed));
        ASSERT_TRUE(t);
        EXPECT_FLOAT_EQ(t->getAnimationDuration("aniIdle"), c.idle);
        EXPECT_FLOAT_EQ(t->getAnimationDuration(""), c.whole) << "an empty name: everything";
        EXPECT_EQ(t->getAnimationDuration("aniNone"), 0.0f);
    }
    // A layout without animation data has no timeline to ask, so its duration is 0 and its
    // template is null.
    write("plain.json", layout2x(rootWith(tagged("a", 1))));
    KVLayerJson* plain = load("plain.json");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getAnimationDuration("aniIdle"), 0.0f);
    EXPECT_EQ(plain->getActionTimeline(), nullptr);
}

// --- plays through the layout ---------------------------------------------------------------

TEST_F(LayoutTimelineTest, ARangePlaysToItsLastFrameAndCallsBackOnce) {
    // The stored X of 500 differs from the first keyframe's 0, so the check after loading shows
    // which of them wins. The two ranges share frame 30: it ends one and starts the other.
    write("show.json",
          layout2x(rootWith(tagged("box", 1, R"("Position": {"X": 500, "Y": 0})")),
                   animation(
                       90,
                       positions(1, {{0, 0}, {30, 300}, {90, 900}}, R"("EasingData": {"Type": 1})"),
                       range("aniShow", 0, 30) + "," + range("aniIdle", 30, 90))));
    KVLayerJson* layout = load("show.json");
    ASSERT_TRUE(layout);
    eng::Node* box = layout->getSubNode("box");
    EXPECT_EQ(box->positionX(), 0.0f) << "a loaded layout shows its first keyframes";
    ASSERT_TRUE(layout->getActionTimeline());
    // The layout's own timeline is a template that does not run. It carries the same tag as the
    // copies that do, so the tag alone does not tell them apart.
    EXPECT_EQ(layout->getActionTimeline()->tag(), eng::kRunningTimelineTag);
    EXPECT_FALSE(layout->getActionTimeline()->isRunning());

    int created = 0;
    bool runningWhenCreated = true;
    // The flags after the name are stopOthers and loop, followed by an optional target and the
    // onCreated callback. The call returns the running copy, which is where later settings such as
    // the last-frame callback belong.
    KVActionTimeline* copy =
        layout->playAnimation("aniShow", true, false, nullptr, [&](KVActionTimeline* t) {
            ++created;
            runningWhenCreated = t->isRunning();
        });
    ASSERT_TRUE(copy);
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(runningWhenCreated) << "onCreated comes before the copy starts";
    EXPECT_NE(copy, layout->getActionTimeline());
    EXPECT_EQ(copy->tag(), eng::kRunningTimelineTag);
    EXPECT_EQ(layout->actionByTag(eng::kRunningTimelineTag), copy);
    int ends = 0;
    // Set on the copy after it has started, which is early enough because no frame has run yet.
    copy->setLastFrameCallback([&ends] { ++ends; });

    frames(15);
    // Sine in at the midpoint of 0 -> 300.
    EXPECT_NEAR(box->positionX(), 300 * eng::applyEasing(eng::Easing::SineIn, 0.5f), 0.01f);
    // This makes 29 frames, one short of the end; the next frame must both place the box at 300
    // and call back.
    frames(14);
    EXPECT_EQ(ends, 0);
    frames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(box->positionX(), 300.0f);
    // Another 30 frames would carry the box beyond 300 if playback ran on into aniIdle, and would
    // raise the count if the end were reported again.
    frames(30);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(box->positionX(), 300.0f) << "a range played once ends on its last frame";
    EXPECT_EQ(layout->numberOfRunningActionsByTag(eng::kRunningTimelineTag), 0u);
}

TEST_F(LayoutTimelineTest, PlaysLoopStopOthersAndStopAll) {
    // The box moves 10 units a frame, so its position gives the current frame directly: 50 means
    // frame 5.
    write("loop.json", layout2x(rootWith(tagged("box", 1)),
                                animation(60, positions(1, {{0, 0}, {60, 600}}),
                                          range("a", 0, 10) + "," + range("b", 20, 30))));
    KVLayerJson* layout = load("loop.json");
    eng::Node* box = layout->getSubNode("box");
    KVActionTimeline* a = layout->playAnimation("a", true, true);
    ASSERT_TRUE(a);
    // Range a wraps every 10 frames, so 25 frames are two full rounds and 5 more.
    frames(25);
    EXPECT_TRUE(a->isLoop());
    EXPECT_EQ(a->currentFrame(), 5) << "10 frames a round";
    EXPECT_EQ(box->positionX(), 50.0f);

    // With stopOthers false the looping copy keeps running beside this one, hence two actions
    // under the same tag.
    KVActionTimeline* b = layout->playAnimation("b", false, false);
    EXPECT_EQ(layout->numberOfRunningActionsByTag(eng::kRunningTimelineTag), 2u);
    KVActionTimeline* whole = layout->playAllAnimation(true, false);
    ASSERT_TRUE(whole);
    EXPECT_NE(b, whole);
    EXPECT_EQ(layout->numberOfRunningActionsByTag(eng::kRunningTimelineTag), 1u)
        << "stopOthers stops the copies before";
    EXPECT_EQ(whole->startFrame(), 0);
    EXPECT_EQ(whole->endFrame(), 60);
    // An unrelated action of five seconds, far longer than the test needs, so that it can only be
    // gone because the next play stopped it.
    box->runAction(eng::DelayTime::create(5));
    KVActionTimeline* again = layout->playAnimation("", true, false);
    ASSERT_TRUE(again) << "an empty name plays everything";
    EXPECT_EQ(again->endFrame(), 60);
    EXPECT_EQ(box->numberOfRunningActions(), 0u) << "and the animated nodes' own actions stop";

    layout->stopAllAnimation();
    EXPECT_EQ(layout->numberOfRunningActionsByTag(eng::kRunningTimelineTag), 0u);

    // The capture has to exist before the failing call, whose log line is checked next.
    testsupport::LogCapture logs;
    EXPECT_EQ(layout->playAnimation("missing", true, false), nullptr);
    EXPECT_TRUE(logs.contains("no animation \"missing\""));
    EXPECT_EQ(layout->numberOfRunningActionsByTag(eng::kRunningTimelineTag), 0u);

    write("still.json", layout2x(rootWith(tagged("box", 1))));
    // With no timeline at all, each kind of play returns null and must not call onCreated, since
    // there is no copy to hand over.
    KVLayerJson* still = load("still.json");
    int created = 0;
    auto count = [&created](KVActionTimeline*) { ++created; };
    EXPECT_EQ(still->playAnimation("a", true, false, nullptr, count), nullptr);
    EXPECT_EQ(still->playAllAnimation(true, false, nullptr, count), nullptr);
    EXPECT_EQ(still->playAnimationOnly("a", true, false, nullptr, count), nullptr);
    EXPECT_EQ(still->playAnimationFramesOnly("a", true, false, nullptr, count), nullptr);
    EXPECT_EQ(still->playAnimationRelative(box, "a", true, false, count), nullptr);
    EXPECT_EQ(created, 0);
}

TEST_F(LayoutTimelineTest, PlayingOnlyARangeLeavesNodesItDoesNotAnimate) {
    // Four nodes cover the cases: keyframes only before aniClose, only inside it, on both sides
    // and inside, and a timeline with no keyframes.
    write("only.json",
          layout2x(rootWith(tagged("early", 1) + "," + tagged("late", 2) + "," + tagged("both", 3) +
                            "," + tagged("still", 4)),
                   animation(120,
                             positions(1, {{0, 0}, {30, 300}}) + "," +
                                 positions(2, {{90, 900}, {120, 1200}}) + "," +
                                 positions(3, {{0, 0}, {60, 600}, {120, 1200}}) + "," +
                                 R"({"ActionTag": 4, "Property": "Scale", "Frames": []})",
                             range("aniClose", 90, 120) + "," + range("aniShow", 0, 30))));
    KVLayerJson* layout = load("only.json");
    eng::Node* early = layout->getSubNode("early");
    eng::Node* late = layout->getSubNode("late");
    // No keyframe has this value, so it stays only if the play never writes to the node.
    early->setPositionX(-5);

    // Removes whole timelines from the copy. For frames 90 to 120 this drops the one of "early";
    // the timeline without keyframes stays, which makes three.
    KVActionTimeline* only = layout->playAnimationOnly("aniClose", true, false);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->timelines().size(), 3u) << "the node animated only before 90 is dropped";
    EXPECT_EQ(layout->getActionTimeline()->timelines().size(), 4u) << "not the template";
    // Thirty frames lead from 90 to 120, where "late" has its last keyframe at 1200.
    frames(30);
    EXPECT_EQ(early->positionX(), -5.0f);
    EXPECT_EQ(late->positionX(), 1200.0f);

    // This variant also thins out the timelines it keeps. The one for "both" has keyframes at 0,
    // 60 and 120, and the last two must disappear from the copy.
    KVActionTimeline* framesOnly = layout->playAnimationFramesOnly("aniShow", true, false);
    ASSERT_TRUE(framesOnly);
    ASSERT_EQ(framesOnly->timelines().size(), 3u);
    for (const auto& timeline : framesOnly->timelines())
        for (const auto& frame : timeline->frames())
            EXPECT_LE(frame->frameIndex(), 30) << "frames outside the range are gone";
    // Removing keyframes must not reach the template, or the next play would find them missing.
    EXPECT_EQ(layout->getActionTimeline()->timelines()[2]->frameCount(), 3u);
}

TEST_F(LayoutTimelineTest, NestedNodesAreDrivenOnlyByTheirOwnLayoutsTimeline) {
    // Both layouts contain a node with action tag 7, so only the border of the nested layout keeps
    // the timelines apart. Values from 1000 up show at once which timeline wrote a position.
    write("inner.json",
          layout2x(R"({"ctype": "SingleNodeObjectData", "Name": "innerRoot", "Children": [)" +
                       tagged("innerTwin", 7) + "]}",
                   animation(30, positions(7, {{0, 1000}, {30, 1030}}), range("spin", 0, 30))));
    write("outer.json",
          layout2x(rootWith(tagged("outerTwin", 7) + "," +
                            R"({"ctype": "ProjectNodeObjectData", "Name": "badge", "ActionTag": 8,
                                "FileData": {"Path": "inner.json"}})"),
                   animation(30, positions(7, {{0, 0}, {30, 30}}), range("go", 0, 30))));
    KVLayerJson* outer = load("outer.json");
    ASSERT_TRUE(outer);
    KVLayerJson* badge = outer->getSubLayerJson("badge");
    eng::Node* outerTwin = outer->getSubNode("outerTwin");
    eng::Node* innerTwin = badge->getSubNode("innerTwin");
    EXPECT_EQ(innerTwin->positionX(), 1000.0f) << "the nested layout shows its own first frame";
    ASSERT_TRUE(outer->playAnimation("go", true, false));
    frames(30);
    EXPECT_EQ(outerTwin->positionX(), 30.0f);
    EXPECT_EQ(innerTwin->positionX(), 1000.0f) << "the outer timeline stops at the nested layout";
    // The other direction: the nested layout plays its own range, and the outer twin with the same
    // tag stays at 30.
    ASSERT_TRUE(badge->playAnimation("spin", true, false));
    frames(30);
    EXPECT_EQ(innerTwin->positionX(), 1030.0f);
    EXPECT_EQ(outerTwin->positionX(), 30.0f);
}

TEST_F(LayoutTimelineTest, TargetsAnAnimationTargetAndRelativePlays) {
    // Movement and fading act on the same tag in separate ranges, so a play of one range shows
    // whether the other one leaks in.
    write("target.json", layout2x(rootWith(tagged("box", 1)),
                                  animation(30,
                                            positions(1, {{0, 0}, {10, 100}}) + "," +
                                                R"({"ActionTag": 1, "Property": "Alpha", "Frames": [
                                     {"FrameIndex": 20, "Value": 0}, {"FrameIndex": 30, "Value": 100}]})",
                                            range("move", 0, 10) + "," + range("fade", 20, 30))));
    KVLayerJson* layout = load("target.json");
    // target: the copy runs on another node and binds in its subtree.
    eng::Node* holder = eng::Node::create();
    eng::Node* other = eng::Node::create();
    // The copy finds its nodes by action tag below the node it runs on. This child has the box's
    // tag and is therefore moved in place of the box.
    other->setActionTag(1);
    holder->addChild(other);
    scene->addChild(holder);
    KVActionTimeline* onHolder = layout->playAnimation("move", true, false, holder);
    ASSERT_TRUE(onHolder);
    EXPECT_EQ(holder->actionByTag(eng::kRunningTimelineTag), onHolder);
    frames(10);
    EXPECT_EQ(other->positionX(), 100.0f);
    EXPECT_EQ(layout->getSubNode("box")->positionX(), 0.0f);

    // Relative: every timeline of the range drives the target, from where it stands.
    eng::Node* mover = eng::Node::create();
    // Start values other than 0 make a relative play distinguishable from one that writes the
    // keyframes as they are.
    mover->setPosition(40, 50);
    mover->setOpacity(77);
    scene->addChild(mover);
    KVActionTimeline* relative = layout->playAnimationRelative(mover, "move", true, false);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->getAnimationTarget(), mover);
    // The fade timeline has no keyframe in 0 to 10 and is dropped, so the opacity of 77 survives.
    EXPECT_EQ(relative->timelines().size(), 1u) << "only the range's timelines";
    EXPECT_EQ(mover->position(), eng::Vec2(40, 50));
    frames(10);
    // The keyframes run from 0 to 100 and are added to the starting point: 40 + 100 = 140, while Y
    // stays at 50 + 0.
    EXPECT_EQ(mover->position(), eng::Vec2(140, 50));
    EXPECT_EQ(mover->opacity(), 77);

    // Without a name, the whole timeline from frame 0, all on the target.
    eng::Node* all = eng::Node::create();
    scene->addChild(all);
    // The new node was given no action tag, yet both timelines reach it: a relative play ties them
    // to the target directly. After 30 frames it stands at 100, held from frame 10, with the last
    // alpha of 100.
    KVActionTimeline* whole = layout->playAnimationRelative(all, "", true, false);
    ASSERT_TRUE(whole);
    frames(30);
    EXPECT_EQ(all->position(), eng::Vec2(100, 0));
    EXPECT_EQ(all->opacity(), 100);
    EXPECT_EQ(layout->playAnimationRelative(nullptr, "move"), nullptr);

    // The target is held weakly: once gone, a run binds nothing.
    eng::RefPtr<KVActionTimeline> copy(layout->getActionTimeline()->clone());
    {
        eng::RefPtr<eng::Node> brief(eng::Node::create());
        // The scope holds the test's only reference to the node, and setting it as target must not
        // keep it alive.
        copy->setAnimationTarget(brief.get());
    }
    frames(1);
    EXPECT_EQ(copy->getAnimationTarget(), nullptr);
    copy->play("move", false);
    layout->runAction(copy.get());
    frames(10);
    // The copy runs on the layout, where the box does have the matching tag. A lost target must
    // not make it fall back to binding by tag, or the box would stand at 100.
    EXPECT_EQ(layout->getSubNode("box")->positionX(), 0.0f);
}

TEST_F(LayoutTimelineTest, InnerActionsStartTheNestedTimelineCutToTheOuterOne) {
    // The dot moves 10 units for each inner frame, so its position tells which inner frame is
    // shown.
    write("inner.json",
          layout2x(R"({"ctype": "SingleNodeObjectData", "Name": "innerRoot", "Children": [)" +
                       tagged("dot", 3) + "]}",
                   animation(60, positions(3, {{0, 0}, {60, 600}}), range("pulse", 30, 60))));
    // The outer timeline only starts things in the nested layout: a still picture on frame 20 and
    // a range on frame 50. The range "late" begins at 25, after the first of these.
    write("outer.json",
          layout2x(rootWith(R"({"ctype": "ProjectNodeObjectData", "Name": "badge",
                                "ActionTag": 5, "FileData": {"Path": "inner.json"}})"),
                   animation(60,
                             R"({"ActionTag": 5, "Property": "ActionValue", "Frames": [
                                 {"FrameIndex": 20, "InnerActionType": "SingleFrame", "SingleFrameIndex": 12},
                                 {"FrameIndex": 50, "InnerActionType": "NoLoopAction", "CurrentAniamtionName": "pulse"}]})",
                             range("all", 0, 60) + "," + range("late", 25, 60))));
    KVLayerJson* outer = load("outer.json");
    ASSERT_TRUE(outer);
    KVLayerJson* badge = outer->getSubLayerJson("badge");
    eng::Node* dot = badge->getSubNode("dot");
    ASSERT_TRUE(outer->playAnimation("all", true, false));
    frames(20);
    KVActionTimeline* shown =
        static_cast<KVActionTimeline*>(badge->actionByTag(eng::kRunningTimelineTag));
    ASSERT_TRUE(shown);
    // Inner frame 12 times 10 units gives 120. The copy stays on the nested layout but is paused,
    // so ten more outer frames change nothing.
    EXPECT_EQ(dot->positionX(), 120.0f) << "the single frame, paused";
    frames(10);
    EXPECT_EQ(dot->positionX(), 120.0f);
    EXPECT_FALSE(shown->isPlaying());

    frames(20); // frame 50: a 30-frame range with 10 outer frames left plays 10
    auto* pulse = static_cast<KVActionTimeline*>(badge->actionByTag(eng::kRunningTimelineTag));
    ASSERT_TRUE(pulse);
    EXPECT_NE(pulse, shown);
    // The end is start plus what is left outside: 30 + (60 - 50) = 40, instead of the 60 that the
    // range itself would allow.
    EXPECT_EQ(pulse->startFrame(), 30);
    EXPECT_EQ(pulse->endFrame(), 40);
    // Fifteen frames are more than the ten allowed, so 400 shows that the inner play stopped at
    // frame 40 and did not run on to 600.
    frames(15);
    EXPECT_EQ(dot->positionX(), 400.0f);

    // Playback that jumps past the keyframes starts nothing.
    badge->stopAllAnimation();
    ASSERT_TRUE(outer->playAnimation("late", true, false));
    // Starting at 25, ten frames lead to 35: past the keyframe on 20 and short of the one on 50.
    frames(10);
    EXPECT_EQ(badge->actionByTag(eng::kRunningTimelineTag), nullptr);
}

TEST_F(LayoutTimelineTest, KeyframeEditsChangeTheCopyOnly) {
    write("edit.json", layout2x(rootWith(tagged("box", 1, R"("Position": {"X": 7, "Y": 8})") + "," +
                                         tagged("other", 2)),
                                animation(30,
                                          positions(1, {{0, 0}, {10, 100}, {30, 300}}) + "," +
                                              positions(2, {{0, 5}}),
                                          range("a", 0, 30))));
    KVLayerJson* layout = load("edit.json");
    KVActionTimeline* tmpl = layout->getActionTimeline();
    // Lists the X values of one timeline's position keyframes in order. Y is left out, so the
    // checks below cover X only.
    auto xs = [](const KVActionTimeline* t, size_t timeline) {
        std::vector<float> out;
        const eng::Timeline* tl = t->timelines()[timeline].get();
        for (size_t i = 0; i < tl->positionFrameCount(); ++i)
            out.push_back(tl->positionFrame(i)->position().x);
        return out;
    };
    eng::Node* box = layout->getSubNode("box");
    box->setPosition(1000, 0);
    KVActionTimeline* copy = layout->playAnimation("a", true, false);
    ASSERT_TRUE(copy);
    // No frame runs after this point, so the values below come from the edits alone; each edit
    // builds on the result of the one before.
    copy->pause();

    // Without a name the offset goes to all timelines: the second one turns from 5 into 6, which
    // the check after the next edit shows.
    copy->setPositionFrameOffset({1, 0});
    EXPECT_EQ(xs(copy, 0), (std::vector<float>{1, 101, 301}));
    // Offsets add up: 1 + 10 = 11 for the first keyframe of the named node.
    copy->setPositionFrameOffset("box", {10, 0});
    EXPECT_EQ(xs(copy, 0), (std::vector<float>{11, 111, 311}));
    EXPECT_EQ(xs(copy, 1), (std::vector<float>{6})) << "only the named node's timelines";
    // Writes an absolute position to the keyframe at index 2 of each timeline that has one; it is
    // an index, not a frame number.
    copy->setKeyframePosition(2, {2, 2});
    EXPECT_EQ(xs(copy, 0), (std::vector<float>{11, 111, 2}));
    EXPECT_EQ(xs(copy, 1), (std::vector<float>{6})) << "too few keyframes: left alone";
    // The last keyframe is looked up per timeline, so the one with a single keyframe is changed
    // here as well.
    copy->setLastKeyframePosition({3, 3});
    EXPECT_EQ(xs(copy, 0), (std::vector<float>{11, 111, 3}));
    EXPECT_EQ(xs(copy, 1), (std::vector<float>{3}));
    box->setPosition(50, 0);
    // Takes the position where the node stands now, so the box has to be moved before the call.
    copy->setFirstKeyframePosition();
    EXPECT_EQ(xs(copy, 0), (std::vector<float>{50, 111, 3}));
    // Adds the node's position to every keyframe: with the box at 50, the values 50, 111 and 3
    // become 100, 161 and 53. Calling it twice would add it twice.
    copy->setPositionFrameRelative(box);
    EXPECT_EQ(xs(copy, 0), (std::vector<float>{100, 161, 53}));

    // The template still has the values from the file, so the next play starts without these
    // edits.
    EXPECT_EQ(xs(tmpl, 0), (std::vector<float>{0, 100, 300}));
    EXPECT_EQ(xs(tmpl, 1), (std::vector<float>{5}));
}

TEST_F(LayoutTimelineTest, StopAllNodeActionStopsTheAnimatedNodesOutsideNestedLayouts) {
    // The inner node has the same tag as the animated box; only its place inside a nested layout
    // may spare it.
    write("inner.json", layout2x(R"({"ctype": "SingleNodeObjectData", "Name": "r", "Children": [)" +
                                 tagged("innerBox", 1) + "]}"));
    write("stop.json", layout2x(rootWith(tagged("box", 1) + "," + tagged("free", 9) + "," +
                                         R"({"ctype": "ProjectNodeObjectData", "Name": "nested",
                                "FileData": {"Path": "inner.json"}})"),
                                animation(10, positions(1, {{0, 0}}), range("a", 0, 10))));
    KVLayerJson* layout = load("stop.json");
    eng::Node* box = layout->getSubNode("box");
    eng::Node* free = layout->getSubNode("free");
    eng::Node* innerBox = layout->getSubLayerJson("nested")->getSubNode("innerBox");
    // Five-second delays give each node one action that cannot end by itself, as no frame runs
    // before the counts are checked.
    for (eng::Node* n : {box, free, innerBox})
        n->runAction(eng::DelayTime::create(5));
    // Called on the template, which is not running: it supplies the action tags to look for, and
    // the argument is the node whose subtree is searched.
    layout->getActionTimeline()->stopAllNodeAction(layout);
    EXPECT_EQ(box->numberOfRunningActions(), 0u);
    EXPECT_EQ(free->numberOfRunningActions(), 1u) << "no timeline has its tag";
    EXPECT_EQ(innerBox->numberOfRunningActions(), 1u) << "inside a nested layout";
}

} // namespace frameworktest
