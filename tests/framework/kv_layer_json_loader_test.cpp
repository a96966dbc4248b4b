// The current-format loader on small files: format choice and failures, the
// value encodings, skipped kinds, the registry with its weak entries, the
// registry changes, children, click targets, backgrounds and nesting.
#include "engine/color_layer.h"
#include "engine/label.h"
#include "engine/nine_slice_sprite.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "engine/tiled_map.h"
#include "framework/kv_layer_json_1x.h"
#include "framework/kv_layer_json_2x.h"
#include "layout_fixture.h"
#include "support/log_capture.h"

#include <cmath>

namespace frameworktest {
namespace {

// A bare JSON object, not a whole file. sprite() splices it in as the value after "FileData":, so
// it must stay valid JSON by itself, with no comma at either end.
constexpr const char* kStar = R"({"Path": "showcase/icon_star.png"})";

// Text is pasted together without escaping, so a name must hold no quote or backslash. extra is a
// run of members without braces or a leading comma, and children is a comma-joined run of objects
// without brackets. An empty argument leaves its part out, commas included, so sprite("a") has
// just ctype, Name and FileData.
std::string sprite(const std::string& name, const std::string& extra = {},
                   const std::string& children = {}) {
    std::string s =
        R"({"ctype": "SpriteObjectData", "Name": ")" + name + R"(", "FileData": )" + kStar;
    if (!extra.empty()) s += ", " + extra;
    if (!children.empty()) s += ", \"Children\": [" + children + "]";
    return s + "}";
}

// Takes the same extra and children fragments as sprite(), but writes no FileData, so a kind that
// needs a picture or font must get it through extra. ctype may be empty, which the tests use for a
// node without a kind.
std::string node(const std::string& ctype, const std::string& name, const std::string& extra = {},
                 const std::string& children = {}) {
    std::string s = R"({"ctype": ")" + ctype + R"(", "Name": ")" + name + "\"";
    if (!extra.empty()) s += ", " + extra;
    if (!children.empty()) s += ", \"Children\": [" + children + "]";
    return s + "}";
}

// The order of arguments differs from node(): children come first here, because nearly each caller
// passes them and few pass extra members.
std::string root(const std::string& children, const std::string& extra = {}) {
    return node("LayerObjectData", "root", extra, children);
}

} // namespace

using LayoutLoaderTest = LayoutTest;

// --- format and failures -------------------------------------------------------------

TEST_F(LayoutLoaderTest, TheFormatFollowsWidgetTreeAndBrokenFilesGiveNullWithALogLine) {
    write("new.json", layout2x(root(sprite("a"))));
    // The old format repeats the class name, once on the node and once in its options, and keeps
    // the name and picture inside options. The top-level widgetTree member is what sends this file
    // to the other loader.
    write("old.json", R"({"widgetTree": {"classname": "Panel", "options": {"classname": "Panel"},
        "children": [{"classname": "ImageView", "options": {"classname": "ImageView",
        "name": "a", "fileNameData": {"path": "showcase/icon_star.png"}}}]}})");
    KVLayerJson* current = load("new.json");
    KVLayerJson* legacy = load("old.json");
    ASSERT_TRUE(current);
    ASSERT_TRUE(legacy);
    // create() hands back the common base class, so only a cast shows which loader was picked.
    // Both files end in .json, so the choice has to come from the content.
    EXPECT_TRUE(dynamic_cast<KVLayerJson2x*>(current));
    EXPECT_TRUE(dynamic_cast<KVLayerJson1x*>(legacy));
    EXPECT_TRUE(current->getSubSprite("a"));
    EXPECT_TRUE(legacy->getSubSprite("a"));
    EXPECT_EQ(current->getJsonFileName(), "new.json");

    struct Case {
        const char* file;
        const char* text; // null: not written at all
        const char* logged;
    };
    // The rows separate three stages: reading, parsing and finding the root. An empty text is
    // still written to disk and fails in parsing, unlike a null one. The array parses well and
    // fails only for its missing root. In the last row widgetTree exists but is a number, so the
    // old format is chosen and its own message, with the member named, is expected.
    const Case cases[] = {
        {"missing.json", nullptr, "cannot read the layout file \"missing.json\""},
        {"broken.json", "{\"Content\": {\"Content\": {\"ObjectData\": ", "is not JSON"},
        {"empty.json", "", "is not JSON"},
        {"noroot.json", "{\"Content\": {\"Content\": {}}}", "has no root node"},
        {"array.json", "[1, 2, 3]", "has no root node"},
        {"badtree.json", "{\"widgetTree\": 5}", "has no root node (widgetTree)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.text) write(c.file, c.text);
        // A new capture for each row, so that a line logged by an earlier row cannot satisfy this
        // one.
        testsupport::LogCapture logs;
        EXPECT_EQ(KVLayerJson::create(c.file), nullptr);
        // The message text prints the first logged line to help with a mismatch, and checks for an
        // empty list first because indexing it would be undefined.
        EXPECT_TRUE(logs.contains(c.logged)) << (logs.lines().empty() ? "" : logs.lines()[0]);
    }
}

// The helpers are called directly, without building a layout. Each failure has a plain answer that
// a caller can go on with: a value that does not exist, the given default, an empty string or a
// null pointer.
TEST_F(LayoutLoaderTest, FileHelpersReadParseAndAnswerSafely) {
    write("a.json", R"({"widgetTree": {}, "list": [1, 2], "flag": true, "num": 1})");
    bool ok = false;
    auto json = KVLayerJson::readJsonFromFile("a.json", &ok);
    ASSERT_TRUE(json);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(KVLayerJson::isJson1x(json->root()));
    // The list has two items, so index 1 is the last one and 2 is the first past the end. Both 2
    // and -1 must give a value whose exists() is false.
    EXPECT_EQ(KVLayerJson::Json_getItemAt(json->root()["list"], 1).asInt(), 2);
    EXPECT_FALSE(KVLayerJson::Json_getItemAt(json->root()["list"], 2).exists());
    EXPECT_FALSE(KVLayerJson::Json_getItemAt(json->root()["list"], -1).exists());
    EXPECT_TRUE(KVLayerJson::Json_getBool(json->root(), "flag", false));
    // The default is true here on purpose: the answer false proves that a member of another type
    // does not fall back to the default. Only an absent member does, as the next check shows.
    EXPECT_FALSE(KVLayerJson::Json_getBool(json->root(), "num", true)) << "only JSON true is true";
    EXPECT_TRUE(KVLayerJson::Json_getBool(json->root(), "none", true));
    // The pointer itself is emptied by the call, so nothing may be read through json, nor through
    // values taken from its root, after this step.
    KVLayerJson::disposeJson(json);
    EXPECT_FALSE(json);
    // The first 14 characters are the opening brace, the 12 characters of the quoted key and the
    // colon, which shows that the raw text comes back unchanged.
    EXPECT_EQ(KVLayerJson::readJsonFileData("a.json").substr(0, 14), "{\"widgetTree\":");
    EXPECT_EQ(KVLayerJson::readJsonFileData("nope.json"), "");
    // ok still holds true from the first read, so the false checked below must have been written
    // by this failing call.
    EXPECT_FALSE(KVLayerJson::readJsonFromFile("nope.json", &ok));
    EXPECT_FALSE(ok);
}

// --- value encodings ----------------------------------------------------------------------

TEST_F(LayoutLoaderTest, ValuesAreCutToTwoDecimalsAndMissingMembersTakeTheirDefaults) {
    // The numbers are chosen so that cutting, rounding and flooring give different results:
    // 100.456 would round to 100.46, and -1.239 would floor to -1.24. Some objects are left
    // incomplete, CColor without B and BlendFunc without Dst, to show that defaults apply to each
    // member and not just to a whole missing object.
    write("values.json", layout2x(root(sprite("cut", R"("Position": {"X": 100.456, "Y": -1.239},
                               "Scale": {"ScaleX": 1.239, "ScaleY": 0.761},
                               "AnchorPoint": {"ScaleX": 0.559, "ScaleY": 0.29},
                               "Rotation": 15.678, "Tag": 7, "Alpha": 300,
                               "CColor": {"R": 10, "G": 20}, "VisibleForFrame": 0,
                               "BlendFunc": {"Src": 770}, "FlipX": true, "FlipY": 1)") +
                                       "," + sprite("plain"))));
    KVLayerJson* layout = load("values.json");
    ASSERT_TRUE(layout);
    KVSprite* cut = layout->getSubSprite("cut");
    ASSERT_TRUE(cut);
    EXPECT_FLOAT_EQ(cut->positionX(), 100.45f);
    EXPECT_FLOAT_EQ(cut->positionY(), -1.23f) << "toward zero";
    EXPECT_FLOAT_EQ(cut->scaleX(), 1.23f);
    EXPECT_FLOAT_EQ(cut->scaleY(), 0.76f);
    EXPECT_FLOAT_EQ(cut->anchorPoint().x, 0.55f);
    // A value that already has two decimals must survive the cut. In double arithmetic 0.29 * 100
    // comes out slightly below 29, so a plain multiply and truncate would give 0.28.
    EXPECT_FLOAT_EQ(cut->anchorPoint().y, 0.29f);
    EXPECT_FLOAT_EQ(cut->rotation(), 15.67f) << "a plain rotation without skews stays";
    EXPECT_EQ(cut->tag(), 7);
    // 300 is 256 + 44, so the opacity becomes 44. It is neither clamped to 255 nor refused.
    EXPECT_EQ(cut->opacity(), 300 & 0xff) << "the low byte";
    EXPECT_EQ(cut->color(), (eng::Color3B{10, 20, 255}));
    EXPECT_FALSE(cut->isVisible()) << "a present non-true value is false";
    EXPECT_EQ(cut->blendFunc().src, 770u);
    // Dst is missing from the file, so it takes its own default while the given Src is kept.
    EXPECT_EQ(cut->blendFunc().dst, 771u);
    EXPECT_TRUE(cut->isFlippedX());
    EXPECT_FALSE(cut->isFlippedY()) << "only JSON true is true";

    // This sprite has just a kind, a name and a picture, so each value below is a loader default.
    // A change to one of them would alter the look of files that leave the member out.
    KVSprite* plain = layout->getSubSprite("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->position(), eng::Vec2(0, 0));
    EXPECT_EQ(plain->scaleX(), 1.0f);
    EXPECT_EQ(plain->scaleY(), 1.0f);
    EXPECT_EQ(plain->anchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(plain->tag(), -1);
    EXPECT_EQ(plain->opacity(), 255);
    EXPECT_EQ(plain->color(), eng::Color3B::white());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->blendFunc(), eng::BlendFunc::premultipliedAlpha());
    EXPECT_TRUE(plain->isCascadeColorEnabled());
    EXPECT_TRUE(plain->isCascadeOpacityEnabled());
}

// When the two skews differ by less than 0.25, Y takes the value of X, so the node turns without
// being sheared. A difference of exactly 0.25 already counts as a real skew and both values stay.
TEST_F(LayoutLoaderTest, SkewsCloserThanAQuarterDegreeReadAsEqual) {
    struct Case {
        float x, y;
        float wantX, wantY;
    };
    // Differences from X are 0.2, 0.3, 0.24 and 0.25: the first and third snap Y to 10, the other
    // two keep it. The last row is far apart and shows that skews are also cut to two decimals
    // toward zero, -3.456 giving -3.45.
    const Case cases[] = {{10.0f, 10.2f, 10.0f, 10.0f},
                          {10.0f, 10.3f, 10.0f, 10.3f},
                          {10.0f, 9.76f, 10.0f, 10.0f},
                          {10.0f, 9.75f, 10.0f, 9.75f},
                          {-3.456f, 20.0f, -3.45f, 20.0f}};
    std::string children;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (i) children += ",";
        // Rotation 45 is in each sprite along with the skews, yet no expected value contains it:
        // when skews are given they decide the result. Names s0, s1 and so on tie each sprite to
        // its row for the look-up below.
        children += sprite("s" + std::to_string(i),
                           "\"Rotation\": 45, \"RotationSkewX\": " + std::to_string(cases[i].x) +
                               ", \"RotationSkewY\": " + std::to_string(cases[i].y));
    }
    write("skew.json", layout2x(root(children)));
    KVLayerJson* layout = load("skew.json");
    ASSERT_TRUE(layout);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        KVSprite* s = layout->getSubSprite("s" + std::to_string(i));
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->rotationSkewX(), cases[i].wantX);
        EXPECT_FLOAT_EQ(s->rotationSkewY(), cases[i].wantY);
    }
}

// --- kinds that are skipped or stand in -------------------------------------------------

TEST_F(LayoutLoaderTest, EditorOnlyUnknownAndLayoutOnlyNodes) {
    // Each unusual node has a child, because the fate of the child is what differs: it goes with
    // an editor-only, unknown or kindless parent, but stays under a layout-only one. The last
    // sprite shows that reading goes on after the skipped ones.
    write("skip.json",
          layout2x(node("CheckBoxObjectData", "root", R"("Position": {"X": 50, "Y": 60})",
                        sprite("guide", R"("EditorOnly": true)", sprite("guideChild")) + "," +
                            sprite("holder", R"("LayoutOnly": true, "Position": {"X": 5, "Y": 6})",
                                   sprite("holderChild")) +
                            "," + node("CheckBoxObjectData", "check", {}, sprite("checkChild")) +
                            "," + node("", "noKind", {}, sprite("noKindChild")) + "," +
                            sprite("kept"))));
    KVLayerJson* layout = load("skip.json");
    ASSERT_TRUE(layout);
    // Dropping a node drops its whole subtree. The children are ordinary sprites that would load
    // anywhere else, and they are not moved up to the root.
    for (const char* gone : {"guide", "guideChild", "check", "checkChild", "noKind", "noKindChild"})
        EXPECT_EQ(layout->getSubNode(gone), nullptr) << gone;
    eng::Node* holder = layout->getSubNode("holder");
    ASSERT_TRUE(holder);
    // Comparing typeid is stricter than a cast: a cast to eng::Node would also succeed for a
    // sprite, and would not prove that the picture class was left out.
    EXPECT_EQ(typeid(*holder), typeid(eng::Node)) << "a plain node stands in";
    EXPECT_EQ(holder->name(), "holder");
    EXPECT_EQ(holder->position(), eng::Vec2(5, 6));
    ASSERT_TRUE(layout->getSubSprite("holderChild"));
    EXPECT_EQ(layout->getSubSprite("holderChild")->parent(), holder);
    EXPECT_TRUE(layout->getSubSprite("kept"));
    // An unknown root kind: the layout takes no options, but its children are read.
    EXPECT_EQ(layout->position(), eng::Vec2(0, 0));
    // The three entries are holder, holderChild and kept.
    EXPECT_EQ(layout->getSubNodeCount(), 3);
}

// A missing picture, particle file or bitmap font costs only that node and what lies under it. The
// load itself succeeds, so a caller has to check a look-up for null even when the layout is there.
TEST_F(LayoutLoaderTest, ANodeWhoseFileCannotBeReadIsMissingFromTreeAndRegistry) {
    write("files.json",
          layout2x(root(
              node("SpriteObjectData", "nopic", R"("FileData": {"Path": "showcase/none.png"})",
                   sprite("under")) +
              "," +
              node("ParticleObjectData", "nofx", R"("FileData": {"Path": "showcase/none.plist"})") +
              "," +
              node("TextBMFontObjectData", "nofont",
                   R"("LabelBMFontFile_CNB": {"Path": "fonts/none.fnt"})") +
              "," + sprite("fine"))));
    testsupport::LogCapture logs;
    KVLayerJson* layout = load("files.json");
    ASSERT_TRUE(layout);
    // "under" has a valid picture of its own and is lost only because its parent could not be
    // made.
    for (const char* gone : {"nopic", "under", "nofx", "nofont"})
        EXPECT_EQ(layout->getSubNode(gone), nullptr) << gone;
    EXPECT_TRUE(layout->getSubSprite("fine"));
    EXPECT_FALSE(logs.lines().empty());
}

// --- the registry --------------------------------------------------------------------------

TEST_F(LayoutLoaderTest, TheRegistryKeepsReadingOrderAndFindsTheFirstOfAName) {
    // Three nodes share one name and differ by tag, so the tag tells which entry a look-up found.
    // Entries run 0 to 3: the outer btn with tag 1, its child with tag 2, the sibling with tag 3,
    // then label.
    write("reg.json", layout2x(root(sprite("btn", R"("Tag": 1)", sprite("btn", R"("Tag": 2)")) +
                                    "," + sprite("btn", R"("Tag": 3)") + "," +
                                    node("TextObjectData", "label", R"("LabelText": "hi")"))));
    KVLayerJson* layout = load("reg.json");
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->getSubNodeCount(), 4);
    EXPECT_EQ(layout->getSubNode("btn")->tag(), 1) << "depth first, a parent before its children";
    EXPECT_EQ(layout->getSubNodeByIndex(1)->tag(), 2);
    EXPECT_EQ(layout->getSubNodeByIndex(2)->tag(), 3);
    EXPECT_EQ(layout->getSubNodeIndexByKey("btn"), 0);
    EXPECT_EQ(layout->getSubNodeIndexByKey("label"), 3);
    EXPECT_EQ(layout->getSubNodeIndexByKey("root"), -1) << "the root is never registered";
    EXPECT_EQ(layout->getSubNodeIndexByKey("Btn"), -1) << "exact text";
    EXPECT_EQ(layout->getSubKeyByIndex(3), "label");
    // With four entries, 4 is the first index past the end. Node and key look-ups both accept any
    // index and answer null or an empty key instead of reading outside the list.
    for (int outside : {-1, 4, 1000}) {
        EXPECT_EQ(layout->getSubNodeByIndex(outside), nullptr);
        EXPECT_EQ(layout->getSubKeyByIndex(outside), "");
    }
    // The search goes by the node and not by its name, so a later duplicate is found too. A node
    // that has no entry, such as the layout itself, gives an empty key, and so does null.
    EXPECT_EQ(layout->getSubKeyByNode(layout->getSubNodeByIndex(2)), "btn");
    EXPECT_EQ(layout->getSubKeyByNode(layout), "");
    EXPECT_EQ(layout->getSubKeyByNode(nullptr), "");

    // Typed look-ups answer null for another class or an unknown key.
    EXPECT_TRUE(layout->getSubLabel("label"));
    // The key is found here but the class does not fit, which gives the same null as an unknown
    // key. Callers cannot tell the two cases apart from a typed look-up alone.
    EXPECT_EQ(layout->getSubSprite("label"), nullptr);
    EXPECT_EQ(layout->getSubLabel("btn"), nullptr);
    EXPECT_EQ(layout->getSubLayer("btn"), nullptr);
    EXPECT_EQ(layout->getSubBase("label"), nullptr) << "a plain engine node has no KVBase";
    EXPECT_TRUE(layout->getSubBase("btn"));
    EXPECT_EQ(layout->getSubParticle("btn"), nullptr);
    EXPECT_EQ(layout->getSubLayerJson("btn"), nullptr);
    EXPECT_EQ(layout->getSubTMXTiledMap("nothing"), nullptr);
    EXPECT_EQ(layout->getSubNode(""), nullptr);
}

TEST_F(LayoutLoaderTest, EntriesAreWeakAMovedNodeIsFoundADestroyedOneIsNot) {
    write("weak.json", layout2x(root(sprite("moved") + "," + sprite("gone") + "," +
                                     node("SingleNodeObjectData", "other"))));
    KVLayerJson* layout = load("weak.json");
    ASSERT_TRUE(layout);
    frames(1); // the autorelease pool lets go of what the loader made
    // Removal from the parent may drop the last reference, since the registry holds none. This
    // reference carries the node over to its new parent, and is cleared afterwards so that the
    // tree alone keeps it alive.
    eng::RefPtr<eng::Node> moved(layout->getSubNode("moved"));
    moved->removeFromParent();
    layout->getSubNode("other")->addChild(moved.get());
    moved = nullptr;
    EXPECT_TRUE(layout->getSubSprite("moved")) << "moved elsewhere, still alive";

    // Nothing else holds this node, so it dies once it has left its parent. The frame in between
    // lets go of references still waiting in the autorelease pool, without which the node could
    // still be found.
    layout->getSubNode("gone")->removeFromParent();
    frames(1);
    EXPECT_EQ(layout->getSubNode("gone"), nullptr);
    EXPECT_EQ(layout->getSubSprite("gone"), nullptr);
    // The sprites were read in the order moved, gone, other, so index 1 belongs to the dead one.
    // Entries are not closed up when a node dies, and the indexes of the later ones stay valid.
    EXPECT_EQ(layout->getSubNodeByIndex(1), nullptr);
    EXPECT_EQ(layout->getSubKeyByIndex(1), "gone") << "the entry stays, its node answers null";
    // Changes on a dead entry do not crash.
    layout->replaceSubNode("gone", KVSprite::create(), true);
    // The entry is filled again under its old key. The look-up comes before any frame runs, while
    // the autorelease pool can still hold the new sprite.
    EXPECT_TRUE(layout->getSubSprite("gone"));
    layout->removeSubNode("gone", true);
    EXPECT_EQ(layout->getSubNodeIndexByKey("gone"), -1);
}

TEST_F(LayoutLoaderTest, RegistryChanges) {
    // The nodes lie under box and not directly under the layout, so a replacement put in the wrong
    // parent would show. The values on "old" differ from the defaults, so a property that was not
    // copied would show as well.
    write("changes.json",
          layout2x(root(node("SingleNodeObjectData", "box", {},
                             sprite("old", R"("Tag": 42, "Position": {"X": 30, "Y": 40},
                                    "Scale": {"ScaleX": 2, "ScaleY": 3}, "Rotation": 12,
                                    "Alpha": 90, "CColor": {"R": 1, "G": 2, "B": 3})") +
                                 "," + sprite("second")))));
    KVLayerJson* layout = load("changes.json");
    ASSERT_TRUE(layout);
    eng::Node* box = layout->getSubNode("box");
    // Replacing takes the old node out of the tree, which could destroy it. This reference keeps
    // it alive so that its parent can still be checked afterwards.
    eng::RefPtr<eng::Node> old(layout->getSubNode("old"));
    const int oldZ = old->localZOrder();
    EXPECT_EQ(oldZ, 10);

    KVSprite* fresh = KVSprite::create();
    // With copyProperties the new node takes over name, tag, z-order, position, scale, rotation,
    // opacity and colour, besides the place in the tree and the registry entry. It was created
    // bare, so all of these must come from the old node.
    layout->replaceSubNode("old", fresh, true);
    EXPECT_EQ(layout->getSubNode("old"), fresh);
    EXPECT_EQ(fresh->parent(), box);
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(fresh->name(), "old");
    EXPECT_EQ(fresh->tag(), 42);
    EXPECT_EQ(fresh->localZOrder(), oldZ);
    EXPECT_EQ(fresh->position(), eng::Vec2(30, 40));
    EXPECT_EQ(fresh->scaleX(), 2.0f);
    EXPECT_EQ(fresh->scaleY(), 3.0f);
    EXPECT_EQ(fresh->rotation(), 12.0f);
    EXPECT_EQ(fresh->opacity(), 90);
    EXPECT_EQ(fresh->color(), (eng::Color3B{1, 2, 3}));

    KVSprite* bare = KVSprite::create();
    layout->replaceSubNode("second", bare, false);
    // The place in the tree changes hands whatever the flag says; only the copying of properties
    // depends on it.
    EXPECT_EQ(bare->parent(), box);
    EXPECT_EQ(bare->position(), eng::Vec2(0, 0)) << "properties stay without copyProperties";
    // Replacing needs an entry to replace. An unknown key adds none, unlike setSubNode further
    // down.
    layout->replaceSubNode("unknown", KVSprite::create(), true);
    EXPECT_EQ(layout->getSubNodeIndexByKey("unknown"), -1);

    // addSubNode appends even for a known key; setSubNode replaces the first entry.
    KVSprite* extra = KVSprite::create();
    // The list now holds "old" twice, with fresh first and extra last. A look-up stops at the
    // first match, so the added node stays hidden behind it until the first entry is changed.
    layout->addSubNode("old", extra);
    EXPECT_EQ(layout->getSubNode("old"), fresh);
    EXPECT_EQ(extra->parent(), nullptr) << "the tree is not touched";
    // Only the registry entry changes: fresh loses the key "old" but is not taken out of box,
    // which is why it can be registered again under "new" below.
    layout->setSubNode("old", extra);
    EXPECT_EQ(layout->getSubNode("old"), extra);
    layout->setSubNode("new", fresh);
    EXPECT_EQ(layout->getSubNode("new"), fresh);

    // Five entries by now: box, old and second from the file, the second "old" that was added, and
    // "new". Removing "second" leaves four, and removing it again changes nothing.
    const int count = layout->getSubNodeCount();
    layout->removeSubNode("second", true);
    // The true argument also takes the node out of the tree. bare is a plain pointer, and can
    // still be read because no frame has run since create() to empty the autorelease pool.
    EXPECT_EQ(bare->parent(), nullptr);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);
    layout->removeSubNode("second", true);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);
}

TEST_F(LayoutLoaderTest, SetSubNodeOnClickSetsTheCallbackAndTheEffectByCode) {
    write("click.json", layout2x(root(sprite("a") + "," + sprite("b") + "," + sprite("c") + "," +
                                      node("TextObjectData", "label"))));
    // Not in the scene yet: a fixed priority takes before any listener exists.
    KVLayerJson* layout = KVLayerJson::create("click.json");
    ASSERT_TRUE(layout);
    // The effect starts switched on for all three, so that code 0 has something to switch off. For
    // "c" the next step turns it off again, so that a code of -1 which wrongly switched it on
    // would be noticed.
    for (const char* key : {"a", "b", "c"})
        layout->getSubBase(key)->setClickEffect(true);
    layout->getSubBase("c")->noClickMoveEffect();
    int clicks = 0;
    auto count = [&clicks](eng::Node*, KVTouchEvent*) { ++clicks; };
    // The arguments after the callback are the effect code, the touch priority and whether touches
    // are swallowed. The three checks that follow read them back one by one: 0 is no effect, then
    // 5, then false.
    KVBase* a = layout->setSubNodeOnClick("a", count, 0, 5, false);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->getClickEffect());
    EXPECT_FALSE(a->isTouchSwallowsTouches());
    EXPECT_EQ(a->getTouchPriority(), 5);
    EXPECT_TRUE(a->isClickAble());
    KVBase* b = layout->setSubNodeOnClick("b", count, 1, 0, true);
    EXPECT_TRUE(b->getClickEffect());
    // Code 1 sets the effect opacity as well as switching the effect on.
    EXPECT_EQ(b->getEffectOpacity(), 180);
    KVBase* c = layout->setSubNodeOnClick("c", count, -1, 0, true);
    EXPECT_FALSE(c->getClickEffect()) << "-1 leaves the effects";
    // The label exists but is a plain engine node without a KVBase, so it cannot take a callback.
    // The unknown key gives the same null, and callers must check before using the result.
    EXPECT_EQ(layout->setSubNodeOnClick("label", count), nullptr);
    EXPECT_EQ(layout->setSubNodeOnClick("none", count), nullptr);
    // The click is raised directly, so no scene and no touch are needed. All three targets share
    // the counter, and a count of 1 shows that setting a callback does not run it and that only
    // this target's ran.
    a->doEventClick(a->nodeInstance(), nullptr);
    EXPECT_EQ(clicks, 1);
}

// --- children and click targets -------------------------------------------------------

TEST_F(LayoutLoaderTest, ChildrenGetZOrdersByTensAndSaveTheirLayoutState) {
    // The skipped node stands between k1 and k2, so a z-order taken from the position in the file
    // would give k2 30 instead of 20.
    write("kids.json",
          layout2x(root(sprite("k1", R"("Position": {"X": 1, "Y": 2})") + "," +
                        node("CheckBoxObjectData", "skipped") + "," +
                        sprite("k2", R"("Scale": {"ScaleX": 2, "ScaleY": 2}, "Alpha": 100)") + "," +
                        sprite("k3", R"("VisibleForFrame": false)"))));
    KVLayerJson* layout = load("kids.json");
    ASSERT_TRUE(layout);
    KVSprite* k1 = layout->getSubSprite("k1");
    KVSprite* k2 = layout->getSubSprite("k2");
    KVSprite* k3 = layout->getSubSprite("k3");
    EXPECT_EQ(k1->localZOrder(), 10);
    EXPECT_EQ(k2->localZOrder(), 20) << "a skipped node takes no z-order";
    EXPECT_EQ(k3->localZOrder(), 30);
    EXPECT_EQ(k1->getSavedPosition(), eng::Vec2(1, 2));
    EXPECT_EQ(k2->getSavedScaleX(), 2.0f);
    EXPECT_EQ(k2->getSavedOpacity(), 100);
    // The saved state is taken after the z-order has been given and the options applied. If it
    // were saved earlier, restoring would bring back defaults instead of the layout's values.
    EXPECT_EQ(k2->getSavedZOrder(), 20);
    EXPECT_FALSE(k3->getSavedVisible());
    // Moving the sprite first makes the restore visible. The saved position is separate from the
    // current one and is not changed by setPosition.
    k1->setPosition(100, 100);
    k1->restoreSavedPosition();
    EXPECT_EQ(k1->position(), eng::Vec2(1, 2));
}

TEST_F(LayoutLoaderTest, ACallBackNameMakesASwallowingClickTargetOverTheContent) {
    // Both sprites have the same place and picture, so they cover each other exactly. The target
    // is read second and gets the higher z-order, 20 over 10, which puts it in front for the
    // touch.
    write("target.json",
          layout2x(root(sprite("under", R"("Position": {"X": 300, "Y": 300})") + "," +
                        sprite("target", R"("Position": {"X": 300, "Y": 300},
                                           "CallBackName": "onTap", "UserData": "gift:001",
                                           "ActionTag": 17)") +
                        "," + node("TextObjectData", "label", R"("CallBackName": "x")"))));
    KVLayerJson* layout = load("target.json");
    ASSERT_TRUE(layout);
    KVSprite* target = layout->getSubSprite("target");
    KVSprite* under = layout->getSubSprite("under");
    EXPECT_TRUE(target->isClickAble());
    EXPECT_TRUE(target->isTouchSwallowsTouches());
    EXPECT_FALSE(target->getClickEffect());
    ASSERT_TRUE(target->hasCustomizeTouchRect());
    EXPECT_TRUE(target->isCustomizeTouchRectInNodeSpace());
    const eng::Size size = target->contentSize();
    // The touch area is the content size starting at 0, 0 in the node's own space, so it follows
    // the node when it is moved or scaled.
    EXPECT_EQ(target->getCustomizeTouchRect(), (eng::Rect{0, 0, size.width, size.height}));
    EXPECT_EQ(target->getUserString(), "gift:001");
    EXPECT_EQ(target->getAnimationActionTag(), 17);
    // One ActionTag member fills two values, the one of KVBase and the one of the engine node. The
    // label below has no such member and keeps 0.
    EXPECT_EQ(target->actionTag(), 17);
    EXPECT_EQ(layout->getSubLabel("label")->actionTag(), 0);

    recordClicks(under, "under");
    frames(1);
    // The anchor defaults to 0, 0, so the sprites reach up and right from 300, 300. Adding half
    // the size hits the middle of both.
    tap({300 + size.width / 2, 300 + size.height / 2});
    // under is clickable and lies below the same point, so an empty log means that the touch did
    // not get through to it. The next check shows that the target did take it.
    EXPECT_TRUE(log.empty()) << "the click target swallows the touch: " << log.size();
    EXPECT_TRUE(target->isClick());
}

// --- kinds ---------------------------------------------------------------------------------

TEST_F(LayoutLoaderTest, LayerNodesTakeSizeClippingAnchorAndBackgrounds) {
    // Each panel shows one background: ComboBoxIndex 1 gives a colour, 2 a gradient, and FileData
    // a picture, stretched when Scale9Enable is set. "picture" combines a colour and a picture,
    // and "none" has neither.
    write(
        "layers.json",
        layout2x(root(
            node("PanelObjectData", "colour",
                 R"("Size": {"X": 200, "Y": 100}, "ClipAble": true, "ComboBoxIndex": 1,
                      "SingleColor": {"R": 10, "G": 20, "B": 30}, "BackColorAlpha": 128,
                      "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5},
                      "Position": {"X": 300, "Y": 300})") +
            "," +
            node("LayerObjectData", "gradient",
                 R"("Size": {"X": 80, "Y": 60}, "ComboBoxIndex": 2,
                      "FirstColor": {"R": 255, "G": 0, "B": 0}, "EndColor": {"R": 0, "G": 0, "B": 255},
                      "ColorVector": {"ScaleX": 1, "ScaleY": 0}, "BackColorAlpha": 200)") +
            "," +
            node("PanelObjectData", "nine",
                 R"("Size": {"X": 300, "Y": 160}, "FileData": {"Path": "showcase/panel.png"},
                      "Scale9Enable": true, "Scale9OriginX": 24, "Scale9OriginY": 24,
                      "Scale9Width": 48, "Scale9Height": 48)") +
            "," +
            node(
                "PanelObjectData", "picture",
                R"("Size": {"X": 160, "Y": 120}, "FileData": {"Path": "showcase/photo.png"}, "ComboBoxIndex": 1)") +
            "," + node("SingleNodeObjectData", "none"))));
    KVLayerJson* layout = load("layers.json");
    ASSERT_TRUE(layout);
    // Backgrounds are kept in a protected node apart from the ordinary children, so they do not
    // appear in the registry or the child list. i picks one by its order there, and a missing one
    // answers null. The returned pointer is borrowed from the tree.
    auto background = [](KVLayer* layer, size_t i = 0) -> eng::Node* {
        if (!layer->hasProtectedNode()) return nullptr;
        eng::Node* held = layer->getProtectedNode();
        if (i >= held->childrenCount()) return nullptr;
        return held->children()[i].get();
    };

    KVLayer* colour = layout->getSubLayer("colour");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->contentSize(), (eng::Size{200, 100}));
    EXPECT_TRUE(colour->isClipAreaEnabled());
    EXPECT_EQ(colour->getClipArea(), (eng::Rect{0, 0, 200, 100}));
    EXPECT_FALSE(colour->isIgnoreAnchorPointForPosition()) << "a non-zero anchor is honoured";
    auto* fill = dynamic_cast<eng::ColorLayer*>(background(colour));
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->tag(), KVLayerJson::kBackgroundTag);
    EXPECT_EQ(fill->localZOrder(), 0);
    EXPECT_EQ(fill->contentSize(), (eng::Size{200, 100}));
    // The background is centred: its anchor is the middle, so it is placed at half of the panel
    // size, 200 x 100 giving 100, 50.
    EXPECT_EQ(fill->position(), eng::Vec2(100, 50));
    EXPECT_EQ(fill->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(fill->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(fill->color(), (eng::Color3B{10, 20, 30}));
    EXPECT_EQ(fill->opacity(), 128);

    auto* gradient = dynamic_cast<eng::GradientLayer*>(background(layout->getSubLayer("gradient")));
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->startColor(), (eng::Color3B{255, 0, 0}));
    EXPECT_EQ(gradient->endColor(), (eng::Color3B{0, 0, 255}));
    // BackColorAlpha is one number in the file and applies to both ends of the gradient.
    EXPECT_EQ(gradient->startOpacity(), 200);
    EXPECT_EQ(gradient->endOpacity(), 200);
    EXPECT_EQ(gradient->contentSize(), (eng::Size{80, 60}));
    // No anchor is given for this panel, so it goes on ignoring the anchor, in contrast to
    // "colour" above.
    EXPECT_TRUE(layout->getSubLayer("gradient")->isIgnoreAnchorPointForPosition());

    auto* nine = dynamic_cast<eng::NineSliceSprite*>(background(layout->getSubLayer("nine")));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->preferredSize(), (eng::Size{300, 160}));
    // The four Scale9 members form one rectangle, origin first and then size. The stretched sprite
    // takes the panel's size, not the picture's, and is centred like the colour.
    EXPECT_EQ(nine->capInsets(), (eng::Rect{24, 24, 48, 48}));
    EXPECT_EQ(nine->position(), eng::Vec2(150, 80));
    EXPECT_EQ(nine->tag(), KVLayerJson::kBackgroundTag);

    KVLayer* picture = layout->getSubLayer("picture");
    // The colour comes first and the picture second, so the picture is drawn over it. No
    // SingleColor is given, and the colour layer is made all the same.
    EXPECT_TRUE(dynamic_cast<eng::ColorLayer*>(background(picture, 0)));
    auto* photo = dynamic_cast<eng::Sprite*>(background(picture, 1));
    ASSERT_TRUE(photo) << "a colour and a picture both";
    EXPECT_EQ(photo->position(), eng::Vec2(80, 60));
    // A plain node kind is a KVLayer too, since the helper uses the pointer without a check. It
    // simply has no background.
    EXPECT_EQ(background(layout->getSubLayer("none")), nullptr);
}

TEST_F(LayoutLoaderTest, TextOptions) {
    // The four labels cover the choice of font: a font file gives a TTF label, no font a system
    // one, and the BMFont kind a bitmap one. "defaults" has no options, so it shows what missing
    // members turn into.
    write("text.json",
          layout2x(root(
              node("TextObjectData", "ttf",
                   R"("IsCustomSize": true, "Size": {"X": 200, "Y": 50}, "FontSize": 30,
                      "FontResource": {"Path": "fonts/DejaVuSans.ttf"}, "OutlineEnabled": true,
                      "OutlineColor": {"R": 1, "G": 2, "B": 3}, "ShadowEnabled": true,
                      "ShadowColor": {"R": 4, "G": 5, "B": 6}, "CColor": {"R": 90, "G": 40, "B": 110},
                      "HorizontalAlignmentType": "HT_Center", "VerticalAlignmentType": "VT_Center",
                      "LabelText": "Hello")") +
              "," +
              node("TextObjectData", "system",
                   R"("FontSize": 18, "HorizontalAlignmentType": "HT_Right",
                      "VerticalAlignmentType": "VT_Bottom", "OutlineEnabled": true, "LabelText": "x")") +
              "," + node("TextObjectData", "defaults") + "," +
              node("TextBMFontObjectData", "bm",
                   R"("LabelBMFontFile_CNB": {"Path": "fonts/bmfont.fnt"}, "LabelText": "123")"))));
    KVLayerJson* layout = load("text.json");
    ASSERT_TRUE(layout);
    eng::Label* ttf = layout->getSubLabel("ttf");
    ASSERT_TRUE(ttf);
    EXPECT_EQ(ttf->kind(), eng::Label::Kind::TTF);
    EXPECT_EQ(ttf->ttfConfig().fontFilePath, "fonts/DejaVuSans.ttf");
    EXPECT_EQ(ttf->ttfConfig().fontSize, 30.0f);
    EXPECT_EQ(ttf->dimensions(), (eng::Size{200, 50}));
    EXPECT_EQ(ttf->horizontalAlignment(), eng::TextHAlignment::Center);
    EXPECT_EQ(ttf->verticalAlignment(), eng::TextVAlignment::Center);
    EXPECT_TRUE(ttf->isOutlineEnabled());
    // The file gives only colours for the outline and the shadow. The outline size of 1 and the
    // shadow offset of 2, -2 come from the loader.
    EXPECT_EQ(ttf->outlineSize(), 1);
    EXPECT_EQ(ttf->outlineColor(), (eng::Color4B{1, 2, 3, 255}));
    ASSERT_TRUE(ttf->isShadowEnabled());
    EXPECT_EQ(ttf->shadowColor(), (eng::Color4B{4, 5, 6, 255}));
    EXPECT_EQ(ttf->shadowOffset(), (eng::Size{2, -2}));
    EXPECT_EQ(ttf->textColor(), (eng::Color4B{90, 40, 110, 255})) << "CColor is the text colour";
    // The node colour must stay white, because CColor has already gone into the text colour.
    EXPECT_EQ(ttf->color(), eng::Color3B::white());
    EXPECT_EQ(ttf->string(), "Hello");

    eng::Label* system = layout->getSubLabel("system");
    EXPECT_EQ(system->kind(), eng::Label::Kind::SystemFont);
    EXPECT_EQ(system->systemFontSize(), 18.0f);
    EXPECT_EQ(system->horizontalAlignment(), eng::TextHAlignment::Right);
    EXPECT_EQ(system->verticalAlignment(), eng::TextVAlignment::Bottom);
    EXPECT_FALSE(system->isOutlineEnabled()) << "an outline needs a font file";

    eng::Label* defaults = layout->getSubLabel("defaults");
    EXPECT_EQ(defaults->systemFontSize(), 14.0f);
    EXPECT_EQ(defaults->horizontalAlignment(), eng::TextHAlignment::Left);
    EXPECT_EQ(defaults->verticalAlignment(), eng::TextVAlignment::Top);
    EXPECT_EQ(defaults->dimensions(), (eng::Size{0, 0}));
    EXPECT_EQ(defaults->string(), "");

    eng::Label* bm = layout->getSubLabel("bm");
    EXPECT_EQ(bm->kind(), eng::Label::Kind::BitmapFont);
    EXPECT_EQ(bm->string(), "123");
}

// --- nesting ---------------------------------------------------------------------------------

TEST_F(LayoutLoaderTest, ANestedLayoutKeepsItsNamesToItself) {
    // Both files contain a sprite named "shared", so a registry that mixed them would show up in
    // the look-ups and in the counts.
    write("inner.json", layout2x(node("SingleNodeObjectData", "innerRoot", {},
                                      sprite("innerIcon") + "," + sprite("shared"))));
    write(
        "outer.json",
        layout2x(root(node("ProjectNodeObjectData", "badge",
                           R"("FileData": {"Path": "inner.json"}, "Position": {"X": 9, "Y": 8})") +
                      "," + sprite("shared"))));
    KVLayerJson* outer = load("outer.json");
    ASSERT_TRUE(outer);
    KVLayerJson* badge = outer->getSubLayerJson("badge");
    ASSERT_TRUE(badge);
    // The nested layout goes by the Name from the outer file, "badge", and the name of its own
    // root, innerRoot, is not used as a key.
    EXPECT_EQ(badge->getJsonFileName(), "inner.json");
    EXPECT_EQ(badge->position(), eng::Vec2(9, 8)) << "the outer file's members apply after loading";
    EXPECT_EQ(outer->getSubNode("innerIcon"), nullptr);
    EXPECT_TRUE(badge->getSubSprite("innerIcon"));
    EXPECT_NE(badge->getSubNode("shared"), outer->getSubNode("shared"));
    // badge and the outer "shared" make two, and innerIcon and the inner "shared" make two. A
    // search does not go down into a nested layout; the caller has to fetch that layout first.
    EXPECT_EQ(outer->getSubNodeCount(), 2);
    EXPECT_EQ(badge->getSubNodeCount(), 2);
}

// Without the refusal these files would load each other without end. Only the node that closes the
// circle is dropped, and the layout around it and its siblings load as usual.
TEST_F(LayoutLoaderTest, ALayoutThatNestsItselfIsRefusedDirectlyOrInACycle) {
    write("self.json", layout2x(root(node("ProjectNodeObjectData", "me",
                                          R"("FileData": {"Path": "self.json"})") +
                                     "," + sprite("after"))));
    write("a.json", layout2x(root(node("ProjectNodeObjectData", "toB",
                                       R"("FileData": {"Path": "b.json"})"))));
    write("b.json",
          layout2x(root(node("ProjectNodeObjectData", "toA", R"("FileData": {"Path": "a.json"})") +
                        "," + sprite("inB"))));
    testsupport::LogCapture logs;
    KVLayerJson* self = load("self.json");
    ASSERT_TRUE(self) << "the layout itself loads, without the nested copy";
    EXPECT_EQ(self->getSubNode("me"), nullptr);
    EXPECT_TRUE(self->getSubSprite("after"));
    EXPECT_EQ(logs.count("nests itself"), 1u);

    KVLayerJson* a = load("a.json");
    ASSERT_TRUE(a);
    KVLayerJson* b = a->getSubLayerJson("toB");
    ASSERT_TRUE(b);
    // The chain is a.json, then b.json, then a.json again, which is refused while the first a.json
    // is still being loaded. So b itself is there, and just its toA is missing.
    EXPECT_EQ(b->getSubNode("toA"), nullptr);
    EXPECT_TRUE(b->getSubSprite("inB"));
    // The capture spans both loads, so this is one line for self.json plus one for the cycle.
    EXPECT_EQ(logs.count("nests itself"), 2u);

    // The same file nested twice side by side is no cycle.
    write("twice.json",
          layout2x(
              root(node("ProjectNodeObjectData", "one", R"("FileData": {"Path": "b.json"})") + "," +
                   node("ProjectNodeObjectData", "two", R"("FileData": {"Path": "b.json"})"))));
    // What counts is the chain of files being loaded, not the files seen so far: the first b.json
    // is finished when the second begins. Each one nests a.json in turn, so the refusal comes one
    // level deeper, at toB.
    KVLayerJson* twice = load("twice.json");
    ASSERT_TRUE(twice);
    EXPECT_TRUE(twice->getSubLayerJson("one"));
    EXPECT_TRUE(twice->getSubLayerJson("two"));
}

TEST_F(LayoutLoaderTest, LoadingAgainEmptiesTheLayoutFirst) {
    write("first.json", layout2x(root(sprite("a")), R"("Animation": {"Duration": 10})"));
    write("second.json", layout2x(root(sprite("b"))));
    KVLayerJson* layout = load("first.json");
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->getActionTimeline());
    // The same object is filled a second time. Tree, registry, timeline and file name each have to
    // be reset, and the checks below go through them one by one.
    ASSERT_TRUE(layout->initFromJsonFile("second.json"));
    EXPECT_EQ(layout->getSubNode("a"), nullptr);
    EXPECT_TRUE(layout->getSubSprite("b"));
    EXPECT_EQ(layout->getSubNodeCount(), 1);
    // Counted apart from the registry, because its entries are weak: old nodes could stay in the
    // tree after their entries were cleared.
    EXPECT_EQ(layout->childrenCount(), 1u);
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
    EXPECT_EQ(layout->getJsonFileName(), "second.json");
}

TEST_F(LayoutLoaderTest, NodesNestedBeyondAnyEditorFileAreDroppedNotRecursedInto) {
    std::string deep = sprite("leaf");
    // The chain is built from the inside out: n0 directly holds the leaf, and n149, wrapped last,
    // is the child of the root.
    for (int i = 0; i < 150; ++i)
        deep = node("SingleNodeObjectData", "n" + std::to_string(i), {}, deep);
    write("deep.json", layout2x(root(deep)));
    testsupport::LogCapture logs;
    KVLayerJson* layout = load("deep.json");
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->getSubNode("n149"));
    // The outer end of the chain is kept and the part beyond the depth limit is cut off, leaf
    // included. The exact limit is not fixed here, only that it lies below this depth and that a
    // log line tells of the cut.
    EXPECT_EQ(layout->getSubNode("leaf"), nullptr);
    EXPECT_TRUE(logs.contains("nested deeper than"));
}

} // namespace frameworktest
