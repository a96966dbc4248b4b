/*
 * Feeds JSON text to the skeleton reader and compares the resulting bones, slots, skins, events
 * and animations with known values. Two tests cover an older and a later way of writing the same
 * data. A table of damaged inputs then separates faults that leave no data from faults that cost
 * one attachment or animation and leave a warning. The last test covers skins without content,
 * reading from disk and scaling. Attachments are looked up by slot index and name, so the numbers
 * passed to getAttachment follow the order of the slots in the JSON.
 */
#include "skeleton/animation.h"
#include "skeleton/skeleton_json.h"
#include "skeleton_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {
using skel::Atlas;
using skel::AttachmentType;
using skel::Inherit;
using skel::SkeletonJson;

TEST(SkeletonJson, ReadsTheOlderExportForm) {
    // The empty last argument is the page loader: regions can be matched by name and measured
    // without any picture behind them.
    auto atlas = Atlas::parse(skeltest::kRigAtlas, "", {});
    ASSERT_TRUE(atlas);
    SkeletonJson reader(atlas.get());
    auto data = reader.read(skeltest::kRig);
    ASSERT_TRUE(data) << reader.error();
    EXPECT_TRUE(reader.warnings().empty());

    ASSERT_EQ(data->bones().size(), 4u);
    EXPECT_EQ(data->findBone("head")->inherit, Inherit::NoScale);
    EXPECT_EQ(data->findBone("arm")->parent, 1);
    EXPECT_FLOAT_EQ(data->findBone("arm")->rotation, -90);
    EXPECT_EQ(data->findSlot("arm")->blend, skel::BlendMode::Additive);
    // Colour bytes become fractions of 255, so an alpha byte of 128 is read as about 0.502.
    EXPECT_NEAR(data->findSlot("head")->color.a, 128 / 255.0f, 1e-6);
    EXPECT_TRUE(data->findSlot("hat")->attachmentName.empty());
    EXPECT_EQ(data->setupBounds(), eng::Rect(-10, 0, 20, 60));
    EXPECT_EQ(data->version(), "3.6.53");

    ASSERT_NE(data->defaultSkin(), nullptr);
    EXPECT_EQ(data->defaultSkin()->size(), 7u);
    const skel::Skin* red = data->findSkin("red");
    ASSERT_NE(red, nullptr);
    // The skin entry is found under the name "head" although its picture is "head-red": lookup
    // name and atlas path are separate. A static_cast of null stays null, so the check after it
    // still catches a missing entry.
    auto* redHead = static_cast<const skel::RegionAttachment*>(red->getAttachment(3, "head"));
    ASSERT_NE(redHead, nullptr);
    EXPECT_EQ(redHead->path(), "head-red");
    // Texture coordinates are fractions of the page, so multiplying by the page width of 128 gives
    // pixels again: u is 40 / 128 = 0.3125.
    EXPECT_FLOAT_EQ(redHead->region().u * 128, 40);

    auto* cape =
        static_cast<const skel::MeshAttachment*>(data->defaultSkin()->getAttachment(1, "cape"));
    ASSERT_NE(cape, nullptr);
    EXPECT_TRUE(cape->weighted());
    EXPECT_EQ(cape->vertexCount(), 3);
    // Deform numbers of a weighted mesh come in x, y pairs per bone influence, not per vertex.
    // Three vertices with four influences between them need 8 numbers, where an unweighted mesh of
    // three would need 6.
    EXPECT_EQ(cape->deformLength(), 8);
    auto* arm =
        static_cast<const skel::MeshAttachment*>(data->defaultSkin()->getAttachment(2, "arm"));
    auto* longArm =
        static_cast<const skel::MeshAttachment*>(data->defaultSkin()->getAttachment(2, "arm-long"));
    ASSERT_NE(longArm, nullptr);
    // After reading, a linked mesh is an ordinary mesh that takes its triangles from its parent
    // but has texture coordinates from its own region.
    EXPECT_EQ(longArm->type(), AttachmentType::Mesh);
    EXPECT_EQ(longArm->triangles(), arm->triangles());
    EXPECT_EQ(longArm->deformId(), arm->deformId()); // deform keys of the parent move it too
    EXPECT_FLOAT_EQ(longArm->uvs()[0], 64 / 128.0f);
    EXPECT_EQ(data->defaultSkin()->getAttachment(4, "box")->type(), AttachmentType::BoundingBox);

    const skel::EventData* step = data->findEvent("step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->intValue, 3);
    EXPECT_EQ(step->stringValue, "left");

    const skel::Animation* walk = data->findAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->duration(), 1);
    // Slot timelines come first, then bone timelines, then the events: index 3.
    ASSERT_NE(walk->eventTimeline(), nullptr);
    EXPECT_EQ(walk->timelines()[3].get(), walk->eventTimeline());
    const skel::Event& second = walk->eventTimeline()->event(1);
    EXPECT_EQ(second.timelineIndex, 3);
    EXPECT_EQ(second.frameIndex, 1);
    // This key brings its own string, which replaces the default "left", while the integer below
    // is left to the default.
    EXPECT_EQ(second.stringValue, "right");
    EXPECT_EQ(second.intValue, 3); // from the event's defaults
    std::string right = "right";
    // The search gives the time of the first event that matches. A null string means the string is
    // not compared, so the key at 0.5 wins; asking for "right" passes over it to the key at 1.0.
    EXPECT_FLOAT_EQ(walk->findEventTime("step", nullptr), 0.5f);
    EXPECT_FLOAT_EQ(walk->findEventTime("step", &right), 1.0f);
    EXPECT_FLOAT_EQ(walk->findEventTime("step", nullptr, 3), 0.5f);
    // An integer of 0 is a value to match, not a wildcard. The keys carry 3, so nothing is found
    // and the result is -1, which cannot be mistaken for a key at time 0.
    EXPECT_FLOAT_EQ(walk->findEventTime("step", nullptr, 0), -1.0f);
    EXPECT_FLOAT_EQ(walk->findEventTime("hit", nullptr), -1.0f);
    EXPECT_FLOAT_EQ(data->findAnimation("wave")->duration(), 0.5f);
}

TEST(SkeletonJson, ReadsTheLaterExportForm) {
    // Here skins are a list of named objects instead of an object keyed by skin name, rotation
    // keys say "value" instead of "angle", and a curve is a number with further "c" fields. The
    // bone's inherit mode is accepted under "transform" as well as "inherit".
    auto data = skeltest::readSkeleton(R"({
      "bones": [{"name": "root"}, {"name": "a", "parent": "root", "transform": "noScaleOrReflection"},
                {"name": "b", "parent": "a", "inherit": "onlyTranslation", "x": 2}],
      "slots": [{"name": "s", "bone": "b", "attachment": "m", "dark": "102030"}],
      "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh",
                    "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                    "vertices": [1, 2, 5, 5, 1, 1, 2, 6, 6, 1, 1, 1, 7, 7, 1]}}}},
                {"name": "extra"}],
      "animations": {"spin": {"bones": {"a": {"rotate": [
          {"value": 0, "curve": 0.25, "c3": 0.75}, {"time": 2, "value": 100}]}}}}
    })");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->findBone("a")->inherit, Inherit::NoScaleOrReflection);
    EXPECT_EQ(data->findBone("b")->inherit, Inherit::OnlyTranslation);
    EXPECT_TRUE(data->findSlot("s")->hasDarkColor);
    // The dark colour has six hex digits and no alpha; its middle pair 0x20 is 32, so green is 32
    // / 255.
    EXPECT_NEAR(data->findSlot("s")->darkColor.g, 0x20 / 255.0f, 1e-6);
    ASSERT_EQ(data->skins().size(), 2u);
    EXPECT_EQ(data->findSkin("extra")->size(), 0u);
    auto* mesh =
        static_cast<const skel::MeshAttachment*>(data->defaultSkin()->getAttachment(0, "m"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->weighted()); // more vertex numbers than texture coordinates
    // In the JSON a weighted vertex is a bone count followed by bone, x, y and weight for each
    // bone. The mesh splits this up and keeps counts and bone indices here: 1, 2, 5, 5, 1
    // contributes 1, 2, and the last vertex 1, 1, 7, 7, 1 contributes 1, 1.
    EXPECT_EQ(mesh->bones(), (std::vector<int>{1, 2, 1, 2, 1, 1}));
    const skel::Animation* spin = data->findAnimation("spin");
    ASSERT_NE(spin, nullptr);
    // The first key has no time and counts as 0; the duration is the time of the last key.
    EXPECT_FLOAT_EQ(spin->duration(), 2);
}

TEST(SkeletonJson, BrokenInputGivesNoDataOrSkipsThePart) {
    // This text is deliberately left open after the slots. The helpers below append a skins or
    // animations part and the braces that close the whole document.
    const std::string head = R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root",)"
                             R"("attachment":"a"}],)";
    auto withSkin = [&](const std::string& attachment) {
        return head + R"("skins":{"default":{"s":{"a":)" + attachment + "}}}}";
    };
    auto withAnimation = [&](const std::string& animation) {
        return head + R"("animations":{"anim":)" + animation + "}}";
    };
    // Faults in bones and slots leave no data at all, because later parts refer to them by index.
    // Faults in skins and animations are confined to the attachment or animation concerned.
    struct Case {
        std::string name, json;
        bool hasData;
        std::string message; // in the error without data, in the log with data
    };
    const std::string rig = skeltest::kRig;
    // Some limits in numbers: six uvs make three vertices, so triangle index 3 is one too far. In
    // the bad weights, the second vertex claims 9 bones with nothing after it. The deform key
    // writes 2 numbers from offset 1 into a mesh that has 2, so it would end at 3.
    const Case cases[] = {
        {"truncated", rig.substr(0, rig.size() / 2), false, "not readable JSON"},
        {"no object", "[1, 2]", false, "not a JSON object"},
        {"no bones", R"({"bones": []})", false, "no bones"},
        {"number as text", R"({"bones":[{"name":"root","x":"12"}]})", false, "bone 'root': 'x'"},
        {"unknown parent", R"({"bones":[{"name":"a","parent":"b"}]})", false, "earlier bone"},
        {"nameless bone", R"({"bones":[{"x":1}]})", false, "no name"},
        {"slot without bone", R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"x"}]})",
         false, "'x' does not exist"},
        {"bad colour", R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","color":7}]})",
         false, "'color'"},
        {"bad blend", R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","blend":"x"}]})",
         false, "blend"},
        {"region not in the atlas", withSkin(R"({"path":"nowhere"})"), true, "not in the atlas"},
        {"size as text", withSkin(R"({"path":"hat","width":"8"})"), true, "'width'"},
        {"unknown type", withSkin(R"({"type":"sprite","path":"hat"})"), true, "'sprite'"},
        {"triangle past the vertices",
         withSkin(R"({"type":"mesh","path":"hat","uvs":[0,0,1,0,1,1],"triangles":[0,1,3],)"
                  R"("vertices":[0,0,1,0,1,1]})"),
         true, "does not exist"},
        {"weighted bone past the bones",
         withSkin(R"({"type":"weightedmesh","path":"hat","uvs":[0,0],"triangles":[],)"
                  R"("vertices":[1,5,0,0,1]})"),
         true, "bone that does not exist"},
        {"weights that do not add up",
         withSkin(R"({"type":"mesh","path":"hat","uvs":[0,0,1,1],"triangles":[],)"
                  R"("vertices":[1,0,0,0,1,9]})"),
         true, "do not add up"},
        {"too few vertices",
         withSkin(R"({"type":"mesh","path":"hat","uvs":[0,0,1,1],"triangles":[],"vertices":[1]})"),
         true, "fewer vertices"},
        {"linked mesh without parent",
         withSkin(R"({"type":"linkedmesh","path":"hat","parent":"z"})"), true, "parent mesh 'z'"},
        {"animation of an unknown bone",
         withAnimation(R"({"bones":{"x":{"rotate":[{"angle":1}]}}})"), true,
         "animation 'anim' skipped: bone 'x'"},
        {"keys out of order",
         withAnimation(R"({"bones":{"root":{"rotate":[{"time":1},{"time":0.5}]}}})"), true,
         "not in time order"},
        {"time as text", withAnimation(R"({"bones":{"root":{"rotate":[{"time":"1"}]}}})"), true,
         "'time'"},
        {"unknown event", withAnimation(R"({"events":[{"name":"boom"}]})"), true, "'boom'"},
        {"bad curve", withAnimation(R"({"slots":{"s":{"color":[{"curve":"wobbly"},{"time":1}]}}})"),
         true, "wobbly"},
        {"deform past the vertices",
         head + R"("skins":{"default":{"s":{"a":{"type":"mesh","path":"hat","uvs":[0,0],)"
                R"("triangles":[],"vertices":[0,0]}}}},"animations":{"anim":{"deform":{)"
                R"("default":{"s":{"a":[{"offset":1,"vertices":[1,2]}]}}}}}})",
         true, "do not fit"},
    };
    auto atlas = Atlas::parse(skeltest::kRigAtlas, "", {});
    for (const Case& c : cases) {
        // A capture and a reader per case keep the messages of one case from satisfying the check
        // of the next.
        testsupport::LogCapture log;
        SkeletonJson reader(atlas.get());
        auto data = reader.read(c.json);
        EXPECT_EQ(data != nullptr, c.hasData) << c.name << ": " << reader.error();
        if (!c.hasData) {
            EXPECT_NE(reader.error().find(c.message), std::string::npos)
                << c.name << ": " << reader.error();
            // There is no data to look at from here on, and the checks below dereference it.
            continue;
        }
        ASSERT_TRUE(data) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name;
        ASSERT_FALSE(reader.warnings().empty()) << c.name;
        // The broken part is gone, the rest is there.
        EXPECT_NE(data->findSlot("s"), nullptr) << c.name;
        // Animation cases may have no default skin, and in the deform case the mesh itself is
        // sound and stays; there only the animation is dropped.
        if (data->defaultSkin() && c.name.find("deform") == std::string::npos) {
            EXPECT_EQ(data->defaultSkin()->getAttachment(0, "a"), nullptr) << c.name;
        }
        EXPECT_EQ(data->findAnimation("anim"), nullptr) << c.name;
    }
}

TEST(SkeletonJson, EmptySkinsAndFileReading) {
    // Four ways to say that a skin has nothing in it, in both forms. The slot still names
    // attachment "a", and that missing attachment must not be logged either.
    for (const char* skins : {R"({"default": {}})", R"({"default": null})", "[]",
                              R"([{"name": "default", "attachments": {}}])"}) {
        testsupport::LogCapture log;
        auto data = skeltest::readSkeleton(
            std::string(
                R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","attachment":"a"}],)") +
            R"("skins":)" + skins + "}");
        ASSERT_TRUE(data) << skins;
        EXPECT_TRUE(log.lines().empty()) << skins;
    }
    testsupport::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir.file("rig.json")) << skeltest::kRig;
    SkeletonJson reader(nullptr);
    // The scale has to be set before reading, since it is applied to lengths as they are read: a y
    // of 40 becomes 80.
    reader.setScale(2);
    auto data = reader.readFile(dir.file("rig.json"));
    ASSERT_TRUE(data) << reader.error();
    EXPECT_FLOAT_EQ(data->findBone("head")->y, 80);
    // The same reader is used again after a success, so a failed read must return null and set an
    // error that names the path.
    EXPECT_FALSE(reader.readFile(dir.file("absent.json")));
    EXPECT_NE(reader.error().find("absent.json"), std::string::npos);
}

} // namespace
