/*
 * Describes one small skeleton, writes it as JSON and reads the text back through the engine's
 * parser to check the structure the writer chose. The first test uses the description as it is and
 * also checks the names recorded beside the text. The second adds four faulty items to a fresh
 * copy and expects an error for each. Both depend on the sample's bones, slots, skins and regions
 * referring to each other by matching names.
 */
#include "core/skeleton_writer.h"
#include "engine/json.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using namespace assetgen;

Skeleton small() {
    Skeleton s;
    // A parent has to be listed before its children, so root comes first.
    s.bones = {
        {.name = "root"},
        {.name = "arm", .parent = "root", .length = 10, .rotation = 45, .inheritScale = false}};
    s.slots = {{.name = "arm", .bone = "arm", .attachment = "arm"},
               {.name = "fx", .bone = "root", .color = "ffffff80", .blend = "additive"}};
    // Each vertex starts with its number of bones, followed by bone index, x, y and weight for
    // each of them. The second vertex, 1, 1, 5, 0, 1, hangs on bone 1 at (5, 0) with full weight.
    // Three vertices with one bone each take 3 * 5 = 15 numbers, and the six uvs are one pair per
    // vertex.
    Attachment mesh{.type = AttachmentType::WeightedMesh,
                    .path = "arm_mesh",
                    .uvs = {0, 0, 1, 0, 1, 1},
                    .vertices = {1, 0, 0, 0, 1, 1, 1, 5, 0, 1, 1, 0, 5, 5, 1},
                    .triangles = {0, 1, 2},
                    .hull = 3};
    s.skins = {
        {"default",
         {{"arm", "arm", {.width = 8, .height = 20}}, {"fx", "fx", {.width = 4, .height = 4}}}},
        {"blue", {{"arm", "arm", mesh}}}};
    s.events = {{.name = "hit", .intValue = 2}};
    // A rotation key is time, angle, a second value that rotation does not need, and the curve;
    // {1, 0} leaves the curve out and stays linear. An attachment key of nullopt empties the slot
    // at 0.2, and "arm" brings it back at 0.4. The draw order key at 0.9 has no offsets, which
    // returns to the setup order.
    s.animations = {{.name = "swing",
                     .bones = {{"arm",
                                BoneProperty::Rotate,
                                {{0, 0, 0, Curve::stepped()},
                                 {0.5, 30, 0, Curve::bezier(0.25, 0, 0.75, 1)},
                                 {1, 0}}},
                               {"arm", BoneProperty::Translate, {{0, 1, 2}}}},
                     .slots = {{"arm", {{0.2, std::nullopt}, {0.4, "arm"}}, {{0, "ff0000ff"}}}},
                     .events = {{.time = 0.5, .name = "hit", .stringValue = "x"}},
                     .drawOrder = {{0.1, {{"fx", -1}}}, {0.9, {}}}}};
    // Every picture an attachment draws needs a region of that name, or the writer reports it. The
    // mesh draws arm_mesh through its path. The drawing function can be null because these tests
    // never paint the regions.
    for (const char* r : {"arm", "fx", "arm_mesh"})
        s.regions.push_back({r, 8, 8, nullptr});
    return s;
}

TEST(SkeletonWriter, WritesTheOlderGenerationOfTheFormat) {
    WrittenText w = writeSkeletonJson(small());
    ASSERT_TRUE(w.facts.errors.empty()) << w.facts.errors[0];
    auto doc = eng::JsonDocument::parse(w.text);
    ASSERT_TRUE(doc);
    eng::JsonValue r = doc->root();
    EXPECT_EQ(r["bones"].at(1).getString("parent"), "root");
    EXPECT_FALSE(r["bones"].at(1).getBool("inheritScale", true));
    EXPECT_FALSE(r["bones"].at(1).has("inheritRotation")); // true: left out
    EXPECT_EQ(r["slots"].at(1).getString("blend"), "additive");
    EXPECT_EQ(r["slots"].at(1).getString("color"), "ffffff80");
    // Skins are an object keyed by skin name, then slot, then attachment.
    ASSERT_TRUE(r["skins"].isObject());
    EXPECT_EQ(r["skins"]["default"]["arm"]["arm"].getInt("width"), 8);
    eng::JsonValue mesh = r["skins"]["blue"]["arm"]["arm"];
    EXPECT_EQ(mesh.getString("type"), "weightedmesh");
    EXPECT_EQ(mesh.getString("path"), "arm_mesh");
    EXPECT_EQ(mesh["vertices"].size(), 15u);
    eng::JsonValue swing = r["animations"]["swing"];
    eng::JsonValue rotate = swing["bones"]["arm"]["rotate"];
    EXPECT_EQ(rotate.at(0).getString("curve"), "stepped");
    // A bezier curve is written as an array of its four control numbers, so index 2 is the third
    // of 0.25, 0, 0.75, 1.
    EXPECT_FLOAT_EQ(rotate.at(1)["curve"].at(2).asFloat(), 0.75f);
    EXPECT_FALSE(rotate.at(2).has("curve")); // linear
    EXPECT_FLOAT_EQ(rotate.at(1).getFloat("angle"), 30);
    EXPECT_FLOAT_EQ(swing["bones"]["arm"]["translate"].at(0).getFloat("y"), 2); // same bone object
    EXPECT_TRUE(swing["slots"]["arm"]["attachment"].at(0)["name"].isNull());
    EXPECT_EQ(swing["slots"]["arm"]["color"].at(0).getString("color"), "ff0000ff");
    EXPECT_EQ(swing["events"].at(0).getString("string"), "x");
    EXPECT_EQ(swing["drawOrder"].at(0)["offsets"].at(0).getInt("offset"), -1);
    EXPECT_FALSE(swing["drawOrder"].at(1).has("offsets"));
    EXPECT_EQ(r["events"]["hit"].getInt("int"), 2);

    auto names = w.facts.names;
    // The last value is the node type, which is 0 for names that are not layout nodes; it takes
    // part in the comparison.
    for (AssetName want : std::vector<AssetName>{{NameKind::Bone, "arm", 0},
                                                 {NameKind::Slot, "fx", 0},
                                                 {NameKind::Skin, "blue", 0},
                                                 {NameKind::Animation, "swing", 0},
                                                 {NameKind::Event, "hit", 0}})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want.name;
    // The names follow the skins: arm and fx from default, then arm_mesh from blue.
    EXPECT_EQ(regionsUsed(small()), (std::vector<std::string>{"arm", "fx", "arm_mesh"}));
}

TEST(SkeletonWriter, ReportsDescriptionsTheRuntimeCouldNotRead) {
    Skeleton s = small();
    // There is no bone called finger at all. The message is still the one about order, because a
    // parent must already be in the list when its child is reached.
    s.bones.push_back({.name = "hand", .parent = "finger"});
    s.slots.push_back({.name = "ghost", .bone = "nobody"});
    // This attachment has no path, so its own name, sleeve, is taken as the region, and the sample
    // has no region of that name.
    s.skins[0].attachments.push_back({"arm", "sleeve", {.width = 1, .height = 1}});
    s.animations[0].events.push_back({.time = 1, .name = "boom"});
    WrittenText w = writeSkeletonJson(s);
    auto mentions = [&](const std::string& text) {
        return std::any_of(w.facts.errors.begin(), w.facts.errors.end(),
                           [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    // An exact count shows that the writer carries on after the first mistake and that none of the
    // four causes a second message.
    EXPECT_EQ(w.facts.errors.size(), 4u);
    EXPECT_TRUE(mentions("\"hand\" comes before its parent"));
    EXPECT_TRUE(mentions("unknown bone \"nobody\""));
    EXPECT_TRUE(mentions("region \"sleeve\", which has no picture"));
    EXPECT_TRUE(mentions("unknown event \"boom\""));
}

} // namespace
