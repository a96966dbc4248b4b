// The legacy layout format: sprite-frame sheets, positions from the parent's
// anchor, the kinds' options, skeletons from the custom property, and the
// keyframe animations with their steps, easing and play operations.
#include "engine/action_composite.h"
#include "engine/action_ease.h"
#include "engine/easing.h"
#include "engine/label.h"
#include "engine/sprite_frame_cache.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json_1x.h"
#include "framework/kv_skeleton_animation.h"
#include "layout_fixture.h"
#include "skeleton/animation.h"
#include "skeleton/animation_state.h"
#include "support/log_capture.h"

#include <optional>
#include <tuple>

namespace frameworktest {
namespace {

// Builds the JSON of one widget. The class name goes in twice, beside the options and inside them.
// options is a list of members without braces or a leading comma, and children is a list of
// widgets joined by commas: widget("Label", "\"tag\": 1") gives {"classname": "Label", "options":
// {"classname": "Label", "tag": 1}, "children": []}.
std::string widget(const std::string& classname, const std::string& options,
                   const std::string& children = {}) {
    // The parts are pasted in without escaping, so quotes inside a value have to arrive already
    // escaped.
    return R"({"classname": ")" + classname + R"(", "options": {"classname": ")" + classname +
           "\"" + (options.empty() ? "" : ", " + options) + R"(}, "children": [)" + children + "]}";
}

// An ImageView with a real picture, 64 x 64, so that the loader has something to read. extra is
// appended to the options and follows the same rule: no braces, no leading comma.
std::string image(const std::string& name, const std::string& extra = {}) {
    return widget("ImageView", R"("name": ")" + name +
                                   R"(", "fileNameData": {"path": "showcase/icon_star.png"})" +
                                   (extra.empty() ? "" : ", " + extra));
}

// Wraps the root widget into a whole file. top takes further members beside widgetTree, such as
// the animation or the lists of sheets.
std::string file1x(const std::string& root, const std::string& top = {}) {
    return R"({"widgetTree": )" + root + (top.empty() ? "" : ", " + top) + "}";
}

// The anchor is written out as (0, 0) because the format's default is (0.5, 0.5). Positions of
// direct children start at the parent's anchor, so with this root a child at x 100 really stands
// at 100.
std::string panelRoot(const std::string& children) {
    return widget("Panel", R"("width": 768, "height": 1024, "anchorPointX": 0, "anchorPointY": 0)",
                  children);
}

// An animation over nodes, each with frames of (frameid, x, tweenType).
std::string keys(std::initializer_list<std::tuple<int, float, int>> keys) {
    std::string out;
    for (auto [id, x, tween] : keys) {
        if (!out.empty()) out += ",";
        // positiony is fixed at 0, as the tests follow x alone. std::to_string writes floats with
        // six decimals, so 100 becomes 100.000000, which is still a valid JSON number.
        out += R"({"frameid": )" + std::to_string(id) + R"(, "positionx": )" + std::to_string(x) +
               R"(, "positiony": 0, "tweenType": )" + std::to_string(tween) + "}";
    }
    return "[" + out + "]";
}

} // namespace

class LegacyLayoutTest : public LayoutTest {
  protected:
    KVLayerJson1x* load1x(const std::string& file) {
        // Null both when the load fails and when the file was read as another kind of layout, so
        // the ASSERT_TRUE after each call covers the two cases.
        return dynamic_cast<KVLayerJson1x*>(load(file));
    }
};

TEST_F(LegacyLayoutTest, SheetsAreUsedOnlyWhenBothListsMatch) {
    auto& cache = eng::SpriteFrameCache::instance();
    // The cache is shared by the whole process. It is emptied first so that the frame found below
    // must come from this load.
    cache.removeSpriteFrames();
    KVLayerJson1x* frames = load1x("showcase/legacy_frames.json");
    ASSERT_TRUE(frames);
    EXPECT_TRUE(frames->usesSpriteFrames());
    EXPECT_TRUE(cache.spriteFrameByName("sheet_star.png")) << "read from beside the file";
    KVSprite* star = frames->getSubSprite("frameStar");
    ASSERT_TRUE(star);
    // The sprite shows a part of the sheet: it shares the sheet's texture and takes the rectangle
    // of the frame, instead of loading a picture of its own.
    EXPECT_EQ(star->texture(), cache.spriteFrameByName("sheet_star.png")->texture());
    EXPECT_EQ(star->textureRect(), cache.spriteFrameByName("sheet_star.png")->rect());

    // Emptied again, so that a count of 0 further down proves that the second file brought in no
    // frames.
    cache.removeSpriteFrames();
    // Two entries in textures against one in texturesPng. With unequal lengths neither list is
    // used, and the sprite falls back to the path in its own options.
    write("uneven.json", file1x(panelRoot(image("fromFile")),
                                R"("textures": ["a.plist", "b.plist"], "texturesPng": ["a.png"])"));
    KVLayerJson1x* uneven = load1x("uneven.json");
    ASSERT_TRUE(uneven);
    EXPECT_FALSE(uneven->usesSpriteFrames());
    EXPECT_EQ(cache.frameCount(), 0u);
    ASSERT_TRUE(uneven->getSubSprite("fromFile")) << "the picture comes from its file";
    EXPECT_EQ(uneven->getSubSprite("fromFile")->contentSize(), (eng::Size{64, 64}));
}

TEST_F(LegacyLayoutTest, PositionsStartAtTheParentsAnchorAndOptionsApply) {
    // One file for many options: a panel with a fixed size and two pictures in it, a label with
    // every text option the checks need, and a label with just one side of its area, to show the
    // defaults.
    write(
        "pos.json",
        file1x(panelRoot(
            widget("Panel",
                   R"("name": "panel", "width": 200, "height": 100, "x": 300, "y": 400,
                        "clipAble": true, "tag": 5, "ZOrder": 3)",
                   image("child", R"("x": 10, "y": 20, "ZOrder": 7, "scaleX": 2,
                                       "rotation": 30, "visible": false, "colorG": 256,
                                       "opacity": 100, "flipX": true)") +
                       "," + image("sized", R"("ignoreSize": false, "width": 30, "height": 40)")) +
            "," +
            widget("Label",
                   R"("name": "label", "areaWidth": 120.9, "areaHeight": 40.5,
                        "fontSize": 22.7, "fontName": "fonts/DejaVuSans.ttf", "hAlignment": 2,
                        "vAlignment": 0, "text": "hi", "colorR": 10, "opacity": 99)") +
            "," + widget("Label", R"("name": "plainLabel", "areaWidth": 100, "text": "x")"))));
    KVLayerJson1x* layout = load1x("pos.json");
    ASSERT_TRUE(layout);
    KVLayer* panel = layout->getSubLayer("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->anchorPoint(), eng::Vec2(0.5f, 0.5f)) << "the format's default anchor";
    EXPECT_EQ(panel->tag(), 5);
    EXPECT_EQ(panel->localZOrder(), 3);
    // clipAble alone is enough: the clip area is the panel's whole size, counted from its own
    // corner.
    EXPECT_EQ(panel->getClipArea(), (eng::Rect{0, 0, 200, 100}));
    KVSprite* child = layout->getSubSprite("child");
    // The panel is 200 x 100 with anchor (0.5, 0.5), so its anchor point is (100, 50); the child's
    // (10, 20) is added to that and gives (110, 70).
    EXPECT_EQ(child->position(), eng::Vec2(110, 70));
    // The saved position has to be the converted one too, and not the raw pair from the file.
    EXPECT_EQ(child->getSavedPosition(), eng::Vec2(110, 70));
    EXPECT_EQ(child->localZOrder(), 7);
    EXPECT_EQ(child->scaleX(), 2.0f);
    EXPECT_EQ(child->rotation(), 30.0f);
    EXPECT_FALSE(child->isVisible());
    // 256 keeps its low byte, 0. Red and blue are missing from the file and default to 255.
    EXPECT_EQ(child->color(), (eng::Color3B{255, 0, 255})) << "the low byte of 256";
    EXPECT_EQ(child->opacity(), 100);
    EXPECT_TRUE(child->isFlippedX());
    EXPECT_EQ(child->name(), "child");
    EXPECT_EQ(child->tag(), 0);
    // With ignoreSize false the width and height of the file win over the 64 x 64 of the picture.
    EXPECT_EQ(layout->getSubSprite("sized")->contentSize(), (eng::Size{30, 40}));
    EXPECT_EQ(layout->name(), "") << "the root's name is not set";

    eng::Label* label = layout->getSubLabel("label");
    ASSERT_TRUE(label);
    // Fractions are cut off and not rounded: 120.9 becomes 120 and 40.5 becomes 40. The font size
    // below goes the same way, from 22.7 to 22.
    EXPECT_EQ(label->dimensions(), (eng::Size{120, 40})) << "whole numbers";
    EXPECT_EQ(label->ttfConfig().fontFilePath, "fonts/DejaVuSans.ttf");
    EXPECT_EQ(label->ttfConfig().fontSize, 22.0f);
    EXPECT_EQ(label->horizontalAlignment(), eng::TextHAlignment::Right);
    EXPECT_EQ(label->verticalAlignment(), eng::TextVAlignment::Top);
    // The opacity of 99 belongs to the label as a node; the alpha of the text colour stays 255.
    // Applying it in both places would fade the text twice.
    EXPECT_EQ(label->textColor(), (eng::Color4B{10, 255, 255, 255}));
    EXPECT_EQ(label->opacity(), 99);
    EXPECT_EQ(label->string(), "hi");
    eng::Label* plain = layout->getSubLabel("plainLabel");
    // areaWidth is given without areaHeight, so the width is ignored as well and the label sizes
    // itself.
    EXPECT_EQ(plain->dimensions(), (eng::Size{0, 0})) << "both sides are needed";
    EXPECT_EQ(plain->horizontalAlignment(), eng::TextHAlignment::Center);
    // With no fontName the label uses a system font, at the default size of 20.
    EXPECT_EQ(plain->systemFontSize(), 20.0f);
}

TEST_F(LegacyLayoutTest, ButtonsWithAPressedPictureHaveNoPressedEffects) {
    KVLayerJson* layout = load("showcase/legacy.json");
    ASSERT_TRUE(layout);
    KVButton* button = layout->getSubButton("legacyButton");
    ASSERT_TRUE(button);
    // Naming a pressed picture is what turns the effects off, even where it is the same file as
    // the normal one. Comparing the two names would give the wrong answer here.
    EXPECT_EQ(button->getNormalFileName(), button->getSelectedFileName())
        << "the same file, and still";
    EXPECT_FALSE(button->getClickEffect());
    EXPECT_FALSE(button->getMoveEffect());
    EXPECT_EQ(button->getDisabledFileName(), "showcase/btn_disabled.png");
    ASSERT_TRUE(button->getTitleControl());
    EXPECT_EQ(button->getTitleControl()->string(), "Legacy");
    EXPECT_EQ(button->getTitleControl()->ttfConfig().fontSize, 24.0f);
    EXPECT_EQ(layout->getSubButton("legacySized")->contentSize(), (eng::Size{260, 80}));
}

TEST_F(LegacyLayoutTest, SkeletonsComeFromTheCustomPropertyOrAreDropped) {
    KVLayerJson* pack = load("showcase/legacy.json");
    KVSkeletonAnimation* hero = pack->getSubSkeleton("legacyHero");
    ASSERT_TRUE(hero);
    ASSERT_TRUE(hero->getCurrent(0));
    EXPECT_EQ(hero->getCurrent(0)->animation().name(), "walk");
    EXPECT_TRUE(hero->getCurrent(0)->loop());
    EXPECT_TRUE(pack->getSubSkeleton("legacyHeroStill"));

    // customProperty is a JSON text inside a JSON string, hence the escaped quotes. The inner
    // object is left open on purpose: one use below adds an Animation and the brace, the other
    // just the brace.
    const std::string files = R"({\"JsonFile\": \"showcase/skeleton.json\", )"
                              R"(\"AtlasFile\": \"showcase/skeleton.atlas\")";
    // The first three skeletons cannot be built: one has no customProperty, one names no atlas and
    // one holds broken JSON. The last two are complete and differ in whether the file gives them a
    // size.
    write(
        "spine.json",
        file1x(panelRoot(
            widget("HNSpineView", R"("name": "none")", image("underNone")) + "," +
            widget(
                "HNSpineView",
                R"("name": "noAtlas", "customProperty": "{\"JsonFile\": \"showcase/skeleton.json\"}")") +
            "," + widget("HNSpineView", R"("name": "broken", "customProperty": "{not json")") +
            "," +
            widget("HNSpineView", R"("name": "once", "customProperty": ")" + files +
                                      R"(, \"Animation\": \"cheer\"}", "ignoreSize": false,
                                        "width": 50, "height": 60, "x": 300, "y": 300)") +
            "," +
            widget("HNSpineView", R"("name": "boxed", "customProperty": ")" + files +
                                      R"(}", "x": 300, "y": 300)"))));
    // Has to exist before the load, since the messages counted below are written while the file is
    // read.
    testsupport::LogCapture logs;
    KVLayerJson* layout = load("spine.json");
    ASSERT_TRUE(layout);
    // A dropped skeleton takes its children along: underNone is a sound picture, but its parent is
    // gone.
    for (const char* gone : {"none", "underNone", "noAtlas", "broken"})
        EXPECT_EQ(layout->getSubNode(gone), nullptr) << gone;
    // One message for each dropped skeleton; broken JSON ends in the same message as missing
    // names.
    EXPECT_EQ(logs.count("names no JsonFile and AtlasFile"), 3u);
    KVSkeletonAnimation* once = layout->getSubSkeleton("once");
    ASSERT_TRUE(once);
    // This one names an Animation, so it is already playing on track 0 after the load.
    ASSERT_TRUE(once->getCurrent(0));
    EXPECT_FALSE(once->getCurrent(0)->loop()) << "AniLoop defaults to false";
    // The touch-able size replaces the skeleton's box around the anchor.
    auto hits = [](KVSkeletonAnimation* node, eng::Vec2 at) {
        eng::Touch touch(0, at, at);
        return node->containsTouchLocation(&touch);
    };
    KVSkeletonAnimation* boxed = layout->getSubSkeleton("boxed");
    ASSERT_TRUE(boxed);
    frames(1);
    // 50 x 60 around (300, 300) covers x 275..325 and y 270..330. (320, 325) lies inside and (300,
    // 340) is 10 points too high.
    EXPECT_TRUE(hits(once, {320, 325}));
    EXPECT_FALSE(hits(once, {300, 340}));
    EXPECT_TRUE(hits(boxed, {300, 340})) << "inside the skeleton's own box";
}

// --- animations ---------------------------------------------------------------------------

TEST_F(LegacyLayoutTest, KeyframesBecomeStepsOfTheirFrameDistance) {
    // Track a has keyframes at 0, 10 and 30, track b at 0 and 15. The three entries after them
    // test what is skipped: a node that is not in the layout, an entry without a name and one
    // without frames.
    write("steps.json",
          file1x(panelRoot(image("a") + "," + image("b")),
                 R"("animation": {"actionlist": [{"name": "go", "unittime": 0.1, "actionnodelist": [
                     {"name": "a", "ActionTag": 77, "actionframelist": )" +
                     keys({{0, 0, 0}, {10, 100, 0}, {30, 300, 0}}) + R"(},
                     {"name": "b", "actionframelist": )" +
                     keys({{0, 0, 0}, {15, 50, 0}}) +
                     R"(}, {"name": "unknown", "actionframelist": )" + keys({{0, 0, 0}}) +
                     R"(}, {"actionframelist": )" + keys({{0, 0, 0}}) +
                     R"(}, {"name": "a", "actionframelist": []}]}]})"));
    KVLayerJson1x* layout = load1x("steps.json");
    ASSERT_TRUE(layout);
    const KVJsonAnimation* go = layout->getAnimation("go");
    ASSERT_TRUE(go);
    ASSERT_EQ(go->trackCount(), 2u) << "unknown, unnamed and frameless entries make no track";
    // Track a ends at 30 * 0.1 = 3.0 s and track b at 15 * 0.1 = 1.5 s.
    EXPECT_FLOAT_EQ(go->getDuration(), 3.0f) << "the latest end of a track";
    EXPECT_FALSE(go->isLoop());
    // Track 0 is that of node a, since tracks keep the order of the file. Without a loop it is a
    // plain Sequence, and the ActionTag sits on the Sequence itself.
    auto* track = dynamic_cast<eng::Sequence*>(go->actionAt(0));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->tag(), 77);
    // One step per keyframe. The first takes no time and puts the node into its starting state, so
    // that a replay does not begin from where the last one ended.
    ASSERT_EQ(track->actions().size(), 3u);
    EXPECT_FLOAT_EQ(track->actions()[0]->duration(), 0.0f);
    // A step lasts the distance to the keyframe before it times unittime: (10 - 0) * 0.1 = 1.0,
    // then (30 - 10) * 0.1 = 2.0.
    EXPECT_FLOAT_EQ(track->actions()[1]->duration(), 1.0f);
    EXPECT_FLOAT_EQ(track->actions()[2]->duration(), 2.0f);

    eng::Node* a = layout->getSubNode("a");
    // Null is the normal answer here and no sign of failure; whether it runs has to be asked with
    // isAnimationPlaying.
    EXPECT_EQ(layout->playAnimation("go"), nullptr) << "the legacy format answers null";
    // 60 frames are 1 s, the end of the first moving step; the next 120 cover the 2 s of the
    // second one. At 3 s the animation is over and no longer counts as playing.
    frames(60);
    EXPECT_NEAR(a->positionX(), 100.0f, 0.01f);
    frames(120);
    EXPECT_NEAR(a->positionX(), 300.0f, 0.01f);
    EXPECT_FALSE(layout->isAnimationPlaying("go"));
}

TEST_F(LegacyLayoutTest, TweenTypesChooseTheEasing) {
    // The tween type of a keyframe eases the step that arrives at it, so the value in keyframe i
    // shows up in step i.
    write("ease.json", file1x(panelRoot(image("a")),
                              R"("animation": {"actionlist": [{"name": "e", "actionnodelist": [
                     {"name": "a", "actionframelist": )" +
                                  keys({{0, 0, 0},
                                        {1, 1, 22},
                                        {2, 2, 23},
                                        {3, 3, 24},
                                        {4, 4, 28},
                                        {5, 5, 1},
                                        {6, 6, 27}}) +
                                  "}]}]}"));
    KVLayerJson1x* layout = load1x("ease.json");
    ASSERT_TRUE(layout);
    auto* track = dynamic_cast<eng::Sequence*>(layout->getAnimation("e")->actionAt(0));
    ASSERT_TRUE(track);
    ASSERT_EQ(track->actions().size(), 7u);
    // Gives the easing of step i, or nothing when the step has no ease around it, which is how a
    // linear step looks. An eased step must hold a Spawn inside, so the check there runs for each
    // type tested.
    auto easing = [&](size_t i) -> std::optional<eng::Easing> {
        auto* ease = dynamic_cast<eng::EaseAction*>(track->actions()[i].get());
        if (!ease) return std::nullopt;
        EXPECT_TRUE(dynamic_cast<eng::Spawn*>(ease->innerAction()));
        return ease->easing();
    };
    EXPECT_FALSE(easing(0)) << "0: linear";
    EXPECT_EQ(easing(1), eng::Easing::ElasticIn);
    EXPECT_EQ(easing(2), eng::Easing::BackOut);
    EXPECT_EQ(easing(3), eng::Easing::BackInOut);
    EXPECT_FALSE(easing(4)) << "28: linear";
    // The linear step is the bare Spawn, without an ease action around it that would change
    // nothing.
    EXPECT_TRUE(dynamic_cast<eng::Spawn*>(track->actions()[4].get()));
    EXPECT_EQ(easing(5), eng::Easing::SineIn);
    EXPECT_EQ(easing(6), eng::Easing::BounceInOut);
    EXPECT_FLOAT_EQ(static_cast<eng::EaseAction*>(track->actions()[1].get())->easingParameter(),
                    0.0f)
        << "the default period";
}

TEST_F(LegacyLayoutTest, PlayStopAndTheNamesOfAnimations) {
    // Five entries for the rules on names: a looping one, two that share a name, one without
    // tracks and one without a name. The last two are not kept.
    write("play.json", file1x(panelRoot(image("a") + "," + image("b")),
                              R"("animation": {"actionlist": [
                     {"name": "spin", "loop": true, "unittime": 0.1, "actionnodelist": [
                         {"name": "a", "ActionTag": 5, "actionframelist": )" +
                                  keys({{0, 0, 0}, {10, 100, 0}}) + R"(}]},
                     {"name": "slide", "actionnodelist": [
                         {"name": "b", "ActionTag": 6, "actionframelist": )" +
                                  keys({{0, 0, 0}, {10, 50, 0}}) + R"(}]},
                     {"name": "slide", "actionnodelist": [
                         {"name": "b", "ActionTag": 6, "actionframelist": )" +
                                  keys({{0, 0, 0}, {20, 80, 0}}) + R"(}]},
                     {"name": "empty", "actionnodelist": []},
                     {"loop": true, "actionnodelist": [{"name": "a", "actionframelist": )" +
                                  keys({{0, 0, 0}}) + "}]}]}"));
    KVLayerJson1x* layout = load1x("play.json");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->getAnimationCount(), 2u) << "the later \"slide\" replaces the first";
    // 20 frames at the default unittime of 0.1 make 2.0 s; the first "slide" would have given 1.0.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("slide"), 2.0f);
    EXPECT_TRUE(layout->isAnimationLoop("spin"));
    EXPECT_FALSE(layout->isAnimationLoop("slide"));
    // A looping track is wrapped in RepeatForever, and the tag has to be on the wrapper: that is
    // the action the node runs, so a stop by tag looks for it there.
    EXPECT_EQ(dynamic_cast<eng::RepeatForever*>(layout->getAnimation("spin")->actionAt(0))->tag(),
              5);

    eng::Node* a = layout->getSubNode("a");
    eng::Node* b = layout->getSubNode("b");
    // An action that is not part of the animation. It lasts 10 s and tells apart a stop by tag
    // from a stop of everything on the node.
    a->runAction(eng::DelayTime::create(10))->setTag(99);
    int created = 0;
    EXPECT_EQ(layout->playAnimation("spin", false, false, nullptr,
                                    [&created](KVActionTimeline*) { ++created; }),
              nullptr);
    EXPECT_EQ(created, 0) << "never called for the legacy format";
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    // The two are the delay and the looping track.
    EXPECT_EQ(a->numberOfRunningActions(), 2u) << "without stopOthers only the track's tag stops";
    layout->playAnimation("spin", true);
    // The delay is gone and the track has been started afresh, so one action is left.
    EXPECT_EQ(a->numberOfRunningActions(), 1u) << "stopOthers stops the node's other actions";
    // 600 frames are 10 s, ten rounds of the 1 s animation.
    frames(600);
    EXPECT_TRUE(layout->isAnimationPlaying("spin")) << "a looping animation goes on";
    layout->stopAnimation("spin");
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));

    // Both run at the same time, since they act on different nodes.
    layout->playAllAnimation();
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    EXPECT_TRUE(layout->isAnimationPlaying("slide"));
    layout->stopAllAnimation();
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
    EXPECT_FALSE(layout->isAnimationPlaying("slide"));
    // Nothing but "slide" was started on b, so stopping it must leave the node without actions.
    EXPECT_EQ(b->numberOfRunningActions(), 0u);

    // Unknown names do nothing and add nothing.
    layout->playAnimation("nope");
    layout->stopAnimation("nope");
    EXPECT_FALSE(layout->isAnimationPlaying("nope"));
    EXPECT_FALSE(layout->isAnimationLoop("nope"));
    EXPECT_EQ(layout->getAnimationDuration("nope"), 0.0f);
    EXPECT_EQ(layout->getAnimationDuration(""), 0.0f);
    // The questions about unknown names above must not have created entries for them.
    EXPECT_EQ(layout->getAnimationCount(), 2u);
    // The current format's operations answer null.
    EXPECT_EQ(layout->playAnimationOnly("spin"), nullptr);
    EXPECT_EQ(layout->playAnimationFramesOnly("spin"), nullptr);
    EXPECT_EQ(layout->playAnimationRelative(a, "spin"), nullptr);
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
}

TEST_F(LegacyLayoutTest, AnimationsSkipNodesThatHaveGone) {
    write("gone.json", file1x(panelRoot(image("a") + "," + image("b")),
                              R"("animation": {"actionlist": [{"name": "go", "actionnodelist": [
                     {"name": "a", "actionframelist": )" +
                                  keys({{0, 0, 0}, {10, 100, 0}}) + R"(},
                     {"name": "b", "actionframelist": )" +
                                  keys({{0, 0, 0}, {10, 100, 0}}) + "}]}]}"));
    KVLayerJson1x* layout = load1x("gone.json");
    ASSERT_TRUE(layout);
    frames(1);
    // The layout drops the node while the animation still has a track for it.
    layout->getSubNode("a")->removeFromParent();
    frames(1);
    // The animation does not keep its nodes alive. The track stays in its slot with a null node,
    // so the index of b does not shift.
    ASSERT_EQ(layout->getAnimation("go")->nodeAt(0), nullptr);
    layout->playAnimation("go");
    // The answer comes from the track of b, as the one of a has no node to ask.
    EXPECT_TRUE(layout->isAnimationPlaying("go"));
    frames(60);
    // 10 frames of 0.1 s are 1 s, or 60 rendered frames. The missing node must not keep the
    // remaining track from running to its end.
    EXPECT_NEAR(layout->getSubNode("b")->positionX(), 100.0f, 0.01f);
    // Stopping walks over the same empty slot and has to skip it as playing does.
    layout->stopAnimation("go");
}

TEST_F(LegacyLayoutTest, AReplacedAnimationLetsGoOfItsActions) {
    write("twice.json", file1x(panelRoot(image("a")),
                               R"("animation": {"actionlist": [{"name": "x", "actionnodelist": [
                     {"name": "a", "actionframelist": )" +
                                   keys({{0, 0, 0}, {10, 10, 0}}) + "}]}]}"));
    KVLayerJson1x* layout = load1x("twice.json");
    ASSERT_TRUE(layout);
    // The extra reference keeps the action alive through the reload, so that its count can still
    // be read afterwards.
    eng::RefPtr<eng::Action> first(layout->getAnimation("x")->actionAt(0));
    // The frame passes before the count is taken, so that just the lasting holders are in it.
    frames(1);
    EXPECT_EQ(first->referenceCount(), 2) << "held by the animation and here";
    // Loads into the same object a second time; the animation named "x" is built anew and must not
    // leave the old one behind.
    ASSERT_TRUE(layout->initFromJsonFile("twice.json"));
    EXPECT_EQ(first->referenceCount(), 1) << "reloading freed the earlier animation";
    // The old action is still held here, so its address cannot have been given to the new one and
    // different pointers do mean different actions.
    EXPECT_NE(layout->getAnimation("x")->actionAt(0), first.get());
}

} // namespace frameworktest
