/*
 * Builds small layouts in memory, passes them to the current and the legacy writer and checks both
 * halves of what comes back. The text is parsed again with the engine's JSON reader, while the
 * facts beside it list registered names, referenced files and errors. Errors are collected there
 * instead of stopping the writer, so a test can look at several from one call. The tests of the
 * current format share one sample layout, and their child indices and tags depend on the order in
 * which it adds its nodes.
 */
#include "core/layout_writer.h"
#include "core/legacy_layout_writer.h"
#include "engine/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
using namespace assetgen;

// A negative type matches a node of whatever type. The checks for absent nodes rely on this,
// because a name registered under an unexpected type must fail them too.
bool hasName(const AssetFacts& f, NameKind kind, const std::string& name, int type = -1) {
    return std::any_of(f.names.begin(), f.names.end(), [&](const AssetName& n) {
        return n.kind == kind && n.name == name && (type < 0 || n.nodeType == type);
    });
}

bool hasRef(const AssetFacts& f, const std::string& path) {
    return std::find(f.references.begin(), f.references.end(), path) != f.references.end();
}

Layout sample() {
    Layout ui;
    ui.root = layer("root").sized(100, 100);
    // The tests address these children by index: btn is 1, odd is 4, hero is 5, scroll is 7 and
    // list is 8. A node inserted in the middle shifts those indices and also the automatic action
    // tags.
    ui.root.add({
        sprite("first", "a.png").action(2),
        button("btn", "n.png").pressed("p.png").withFont("f.ttf", 20),
        sprite("ghost", "g.png").onlyInEditor().add(sprite("ghostChild", "g.png")),
        sprite("holder", "h.png").onlyForLayout().add(text("holderChild", "t")),
        customNode("odd", "CheckBoxObjectData").add(sprite("oddChild", "o.png")),
        skeleton("hero", "s/hero.json"),
        nestedLayout("inner", "inner.json"),
        scrollView("scroll"),
        listView("list").vertical(),
    });
    ui.duration = 60;
    // The range has to end within the duration, here 30 of 60, or the writer reports an error.
    ui.ranges = {{"show", 0, 30}};
    // Timelines name their node by its name; the writer turns that into an action tag. Their order
    // here is the order the format test reads them in: position, texture, inner action.
    ui.timelines = {
        {"btn", Property::Position, {key(0).at(1.239, 2).ease(-1).curve({{0.1, 0.2}, {0.3, 0.4}})}},
        {"first",
         Property::Texture,
         {key(0).texture("t.png"), key(10).frameOf("sheet.plist", "f.png")}},
        {"inner",
         Property::InnerAction,
         {key(0).play(InnerActionType::NoLoop, "spin"), key(5).showFrame(3)}},
    };
    return ui;
}

// An editor-only node takes its whole subtree out of the names, whereas holder, marked as being
// for layout, is registered along with its child. The number passed to hasName is the node type,
// for example 2 for a sprite and 4 for a text.
TEST(LayoutWriter, RegistersTheNodesTheLoaderWouldRegister) {
    WrittenText w = writeLayout(sample());
    ASSERT_TRUE(w.facts.errors.empty());
    const AssetFacts& f = w.facts;
    EXPECT_TRUE(hasName(f, NameKind::Node, "first", 2));
    EXPECT_TRUE(hasName(f, NameKind::Node, "btn", 3));
    EXPECT_TRUE(hasName(f, NameKind::Node, "holder", 2));
    EXPECT_TRUE(hasName(f, NameKind::Node, "holderChild", 4));
    EXPECT_TRUE(hasName(f, NameKind::Node, "hero", 5));
    EXPECT_TRUE(hasName(f, NameKind::Node, "inner", 12));
    EXPECT_TRUE(hasName(f, NameKind::Animation, "show"));
    // The root, editor-only nodes, unknown kinds and everything below them are not.
    for (const char* absent : {"root", "ghost", "ghostChild", "odd", "oddChild"})
        EXPECT_FALSE(hasName(f, NameKind::Node, absent)) << absent;
    // References reach further than names: g.png and o.png count although their nodes are not
    // registered. The atlas is never mentioned in the sample; its path is derived from s/hero.json
    // by changing the extension.
    for (const char* file : {"a.png", "n.png", "p.png", "f.ttf", "g.png", "o.png", "s/hero.json",
                             "s/hero.atlas", "inner.json", "t.png", "sheet.plist"})
        EXPECT_TRUE(hasRef(f, file)) << file;
    EXPECT_FALSE(hasRef(f, "f.png")); // a frame name, not a file
}

TEST(LayoutWriter, WritesTheCurrentFormatWithTimelinesBoundByActionTag) {
    WrittenText w = writeLayout(sample());
    auto doc = eng::JsonDocument::parse(w.text);
    ASSERT_TRUE(doc);
    // The node tree and the animation both sit below two nested Content objects, so the inner one
    // is kept as the starting point.
    eng::JsonValue content = doc->root()["Content"]["Content"];
    eng::JsonValue kids = content["ObjectData"]["Children"];
    EXPECT_EQ(content["ObjectData"].getString("ctype"), "LayerObjectData");
    EXPECT_EQ(kids.at(0).getInt("ActionTag"), 2); // explicit
    // Kept for the position timeline further down, which must carry the same number: in the
    // written text that tag is the link between a timeline and its node.
    int buttonTag = kids.at(1).getInt("ActionTag");
    EXPECT_EQ(buttonTag, 3); // automatic tags skip the explicit one: root 1, then 3
    EXPECT_EQ(kids.at(1).getString("ctype"), "ButtonObjectData");
    EXPECT_EQ(kids.at(1)["PressedFileData"].getString("Path"), "p.png");
    // A kind given by its raw class name passes into the text unchanged, even though it adds no
    // name to the facts.
    EXPECT_EQ(kids.at(4).getString("ctype"), "CheckBoxObjectData");
    EXPECT_EQ(kids.at(5)["JsonFile"].getString("Path"), "s/hero.json");
    EXPECT_FALSE(kids.at(7).has("ScrollDirectionType")); // unset: the loader's horizontal
    EXPECT_EQ(kids.at(8).getString("DirectionType"), "Vertical");

    EXPECT_EQ(content["Animation"].getInt("Duration"), 60);
    eng::JsonValue timelines = content["Animation"]["Timelines"];
    ASSERT_EQ(timelines.size(), 3u);
    eng::JsonValue position = timelines.at(0);
    EXPECT_EQ(position.getInt("ActionTag"), buttonTag);
    EXPECT_EQ(position.getString("Property"), "Position");
    eng::JsonValue frame = position["Frames"].at(0);
    EXPECT_FLOAT_EQ(frame.getFloat("X"), 1.239f); // written as given; the loader cuts it
    EXPECT_EQ(frame["EasingData"].getInt("Type"), -1);
    // The easing points sit on the frame object itself.
    EXPECT_FLOAT_EQ(frame["Points"].at(1).getFloat("Y"), 0.4f);
    EXPECT_FALSE(frame["EasingData"].has("Points"));
    eng::JsonValue texture = timelines.at(1)["Frames"];
    // A picture file is marked Normal, while a frame from a sheet also carries the sheet's path in
    // Plist. That path is why the sheet counts as a reference.
    EXPECT_EQ(texture.at(0)["TextureFile"].getString("Type"), "Normal");
    EXPECT_EQ(texture.at(1)["TextureFile"].getString("Plist"), "sheet.plist");
    eng::JsonValue inner = timelines.at(2)["Frames"];
    // The mode is written as text: NoLoop becomes NoLoopAction, and showFrame(3) becomes
    // SingleFrame with the index 3 in a field of its own.
    EXPECT_EQ(inner.at(0).getString("InnerActionType"), "NoLoopAction");
    // The key must stay spelt exactly like this, since the lookup goes by its literal text.
    EXPECT_EQ(inner.at(0).getString("CurrentAniamtionName"), "spin");
    EXPECT_EQ(inner.at(1).getString("InnerActionType"), "SingleFrame");
    EXPECT_EQ(inner.at(1).getInt("SingleFrameIndex"), 3);
    EXPECT_EQ(content["AnimationList"].at(0).getInt("EndIndex"), 30);
}

TEST(LayoutWriter, ReportsTimelinesThatDoNotFit) {
    // Holds three mistakes against a duration of 10: a timeline for a node that does not exist, a
    // key at frame 11 and a range that ends at 20.
    Layout ui;
    ui.root = layer("root").add(sprite("a", "a.png"));
    ui.duration = 10;
    ui.ranges = {{"long", 0, 20}};
    ui.timelines = {{"missing", Property::Alpha, {key(0)}}, {"a", Property::Alpha, {key(11)}}};
    WrittenText w = writeLayout(ui);
    // The order is part of the check: timelines are reported first, in the order they were added,
    // and ranges after them. The exact count shows that one mistake does not set off further
    // errors.
    ASSERT_EQ(w.facts.errors.size(), 3u);
    EXPECT_NE(w.facts.errors[0].find("\"missing\""), std::string::npos);
    EXPECT_NE(w.facts.errors[1].find("frame 11"), std::string::npos);
    EXPECT_NE(w.facts.errors[2].find("\"long\""), std::string::npos);
}

TEST(LegacyLayoutWriter, WritesClassNamesOptionsAndAnimations) {
    LegacyLayout ui;
    ui.root = panel("root").sized(200, 100);
    ui.root.add({
        imageView("pic", "ui/a.png").at(10, 20).z(3),
        skeleton("hero", "ui/hero.json").skinned("red").playing("walk", true),
        text("label", "hi").withFont("f.ttf", 22).aligned(HAlign::Right, VAlign::Top),
    });
    // The frame values are positional. In the second frame 10 is the frame number, 128 the opacity
    // and 22 the tween type; the first frame stops after three values and leaves the rest at their
    // defaults.
    ui.animations = {{"show", true, 0.1, {{"pic", {{0, 1, 2}, {10, 3, 4, 90, 1, 1, 128, 22}}}}}};
    WrittenText w = writeLegacyLayout(ui, "ui/legacy.json");
    ASSERT_TRUE(w.facts.errors.empty());
    auto doc = eng::JsonDocument::parse(w.text);
    ASSERT_TRUE(doc);
    eng::JsonValue tree = doc->root()["widgetTree"];
    ASSERT_TRUE(tree.isObject());
    eng::JsonValue pic = tree["children"].at(0);
    // The class name is written twice, on the node and again inside its options, and the two must
    // agree.
    EXPECT_EQ(pic.getString("classname"), "ImageView");
    EXPECT_EQ(pic["options"].getString("classname"), "ImageView");
    EXPECT_EQ(pic["options"].getString("name"), "pic");
    EXPECT_EQ(pic["options"]["fileNameData"].getString("path"), "ui/a.png");
    EXPECT_EQ(pic["options"].getInt("ZOrder"), 3);
    // The skeleton's settings are a text that holds JSON.
    eng::JsonValue hero = tree["children"].at(1)["options"];
    // Needs a parse of its own. The atlas name in it is derived from ui/hero.json, and
    // playing("walk", true) supplies the loop flag.
    auto custom = eng::JsonDocument::parse(hero.getString("customProperty"));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->root().getString("AtlasFile"), "ui/hero.atlas");
    EXPECT_EQ(custom->root().getString("Skin"), "red");
    EXPECT_TRUE(custom->root().getBool("AniLoop"));
    // Alignment is stored as a number; HAlign::Right becomes 2.
    EXPECT_EQ(tree["children"].at(2)["options"].getInt("hAlignment"), 2);
    eng::JsonValue anim = doc->root()["animation"]["actionlist"].at(0);
    EXPECT_EQ(anim.getString("name"), "show");
    EXPECT_TRUE(anim.getBool("loop"));
    eng::JsonValue frame = anim["actionnodelist"].at(0)["actionframelist"].at(1);
    EXPECT_EQ(frame.getInt("frameid"), 10);
    EXPECT_EQ(frame.getInt("tweenType"), 22);
    EXPECT_EQ(frame.getInt("opacity"), 128);
    // Legacy classes register under the node types of the current format: an image view counts as
    // 2, like a sprite, and a label as 4.
    EXPECT_TRUE(hasName(w.facts, NameKind::Node, "pic", 2));
    EXPECT_TRUE(hasName(w.facts, NameKind::Node, "label", 4));
    EXPECT_TRUE(hasName(w.facts, NameKind::Animation, "show"));
    EXPECT_TRUE(hasRef(w.facts, "ui/hero.atlas"));
    EXPECT_TRUE(hasRef(w.facts, "f.ttf"));
}

TEST(LegacyLayoutWriter, SpriteFramesAreNamesAndKindsItLacksAreErrors) {
    LegacyLayout ui;
    ui.textures = {"sheet.plist"};
    ui.texturesPng = {"sheet.png"};
    ui.root = panel("root").add({imageView("a", "frame_a.png"), particle("p", "p.plist")});
    WrittenText w = writeLegacyLayout(ui, "ui/frames.json");
    // Sheet names are taken relative to the layout's own folder, so sheet.plist in ui/frames.json
    // becomes ui/sheet.plist. The image view's picture is a frame of the sheet here and therefore
    // adds no file reference.
    EXPECT_TRUE(hasRef(w.facts, "ui/sheet.plist"));
    EXPECT_TRUE(hasRef(w.facts, "ui/sheet.png"));
    EXPECT_FALSE(hasRef(w.facts, "frame_a.png"));
    // The particle node is the single error, and the message names it by its class name from the
    // current format.
    ASSERT_EQ(w.facts.errors.size(), 1u);
    EXPECT_NE(w.facts.errors[0].find("ParticleObjectData"), std::string::npos);

    ui.texturesPng.push_back("other.png");
    EXPECT_FALSE(writeLegacyLayout(ui, "ui/frames.json").facts.errors.empty());
}

} // namespace
