// The dancer: a small skeleton that uses everything the game's skeleton node offers, with the
// loose pictures that go into its slots. Nothing in the game opens it; the node's tests and a
// person looking at the node do.
//
//   showcase/dancer/dancer.json/.atlas/.png   the skeleton
//   showcase/dancer/skirt02.png, tiara02.png, shoe02.png   pictures for setSlotTexture
//   showcase/dancer/patch.png                              a picture for the sash's region
//
// What it holds, by the node's operation:
//   tracks, mixes, queues    "aniIdle" and "aniIdle2" (looping pair), "aniAction", "aniWalk"
//   a second track           "aniBlink" keys only the eye, so it plays over the others
//   backwards play           "aniOpen" scales the bone "z" up from nothing (a gift unwrapping)
//   event times              "step" ("left" / "right") in "aniWalk", "sparkle" ("tiara") in
//                            "aniAction", "open" in "aniOpen"
//   skins                    "hair01" and "hair02" fill the hair slots
//   slot pictures            regions in "skirt", "tiara", "shoeL", "shoeR" (setup attachments)
//   pictures into the page   "sash" (a region) and "body" (a mesh, deformed by "aniIdle2")
//   bindings                 the bones "root", "z" (over the head) and "handR" (holds "bag")
//   fades and opacity        "glow" (additive, keyed by "aniAction")
//   touch bounds             regions all round, a bounding box "hitbox" that draws nothing
#include "pack/area_registry.h"

#include <string>
#include <vector>

namespace {
using namespace assetgen;

constexpr const char* kDancer = "showcase/dancer/dancer.json";

void dancerRegions(Skeleton& s) {
    auto region = [&](std::string name, int w, int h, std::function<void(Picture&)> draw) {
        s.regions.push_back({std::move(name), w, h, std::move(draw)});
    };
    auto rounded = [](Color c, double radius) {
        return [c, radius](Picture& p) {
            p.roundedRect(1, 1, p.width() - 2, p.height() - 2, radius, softStyle(c, 2));
        };
    };
    region("leg", 18, 80, rounded(palette::peach, 8)); // tall: stored turned in the page
    region("arm", 14, 52, rounded(palette::peach.lighter(0.2), 6));
    region("shoe", 26, 14, rounded(palette::ink.lighter(0.3), 6));
    region("skirt01", 70, 50, [](Picture& p) {
        p.polygon({{12, 2}, {58, 2}, {68, 48}, {2, 48}}, softStyle(palette::rose, 2));
    });
    region("body", 44, 72, rounded(palette::lilac, 14));
    region("sash", 40, 12, [](Picture& p) { p.rect(0, 0, 40, 12, softStyle(palette::gold, 1)); });
    region("face", 52, 56,
           [](Picture& p) { p.ellipse(26, 28, 24, 27, softStyle(palette::peach)); });
    region("eye_open", 22, 10, [](Picture& p) {
        p.ellipse(11, 5, 9, 4, {Fill::solid(palette::ink), {}});
    });
    region("eye_closed", 22, 10, [](Picture& p) { p.line(2, 5, 20, 5, {palette::ink, 2}); });
    region("hair01_back", 64, 70, rounded(palette::gold.darker(0.2), 24));
    region("hair01_front", 60, 26, rounded(palette::gold, 10));
    region("hair02_back", 70, 90, rounded(palette::ink.lighter(0.2), 30));
    region("hair02_front", 62, 22, rounded(palette::ink.lighter(0.4), 10));
    region("tiara", 36, 18, [](Picture& p) { p.star(18, 10, 9, 4, 5, softStyle(palette::lemon)); });
    region("bag", 24, 22, rounded(palette::mint, 5));
    region("glow", 96, 96, [](Picture& p) {
        p.circle(48, 48, 47, {Fill::radial(palette::lemon, palette::lemon.withAlpha(0)), {}});
    });
}

Skeleton dancerSkeleton() {
    Skeleton s;
    s.width = 140;
    s.height = 260;
    s.bones = {
        {.name = "root"},
        {.name = "hip", .parent = "root", .y = 90},
        {.name = "torso", .parent = "hip", .length = 70, .rotation = 90},
        {.name = "head", .parent = "torso", .length = 50, .x = 74},
        {.name = "z", .parent = "head", .x = 54, .inheritScale = false},
        {.name = "armL", .parent = "torso", .length = 50, .x = 62, .y = 22, .rotation = 160},
        {.name = "armR", .parent = "torso", .length = 50, .x = 62, .y = -22, .rotation = -160},
        {.name = "handR", .parent = "armR", .x = 52, .inheritRotation = false},
        {.name = "legL", .parent = "hip", .length = 80, .x = -12, .y = -4, .rotation = -92},
        {.name = "legR", .parent = "hip", .length = 80, .x = 12, .y = -4, .rotation = -88},
    };
    s.slots = {
        {.name = "glow",
         .bone = "torso",
         .color = "ffffff80",
         .attachment = "glow",
         .blend = "additive"},
        {.name = "hairBack", .bone = "head", .attachment = "hair"},
        {.name = "legL", .bone = "legL", .attachment = "leg"},
        {.name = "legR", .bone = "legR", .attachment = "leg"},
        {.name = "shoeL", .bone = "legL", .attachment = "shoe"},
        {.name = "shoeR", .bone = "legR", .attachment = "shoe"},
        {.name = "armR", .bone = "armR", .attachment = "arm"},
        {.name = "body", .bone = "torso", .attachment = "body"},
        {.name = "skirt", .bone = "hip", .attachment = "skirt"},
        {.name = "sash", .bone = "torso", .attachment = "sash"},
        {.name = "head", .bone = "head", .attachment = "face"},
        {.name = "eye", .bone = "head", .attachment = "eye_open"},
        {.name = "hairFront", .bone = "head", .attachment = "hair"},
        {.name = "tiara", .bone = "z", .attachment = "tiara"},
        {.name = "armL", .bone = "armL", .attachment = "arm"},
        {.name = "bag", .bone = "handR", .attachment = "bag"},
        {.name = "hitbox", .bone = "hip", .attachment = "hitbox"},
    };
    Attachment leg{.x = 40, .rotation = 90, .width = 18, .height = 80};
    Attachment arm{.x = 26, .rotation = 90, .width = 14, .height = 52};
    Attachment shoe{.x = 80, .y = 6, .rotation = 92, .width = 26, .height = 14};
    Attachment bodyMesh{.type = AttachmentType::Mesh,
                        .width = 44,
                        .height = 72,
                        .uvs = {0, 1, 0, 0, 1, 0, 1, 1},
                        .vertices = {-4, 22, 68, 22, 68, -22, -4, -22},
                        .triangles = {0, 1, 2, 2, 3, 0},
                        .hull = 4};
    Attachment hitbox{.type = AttachmentType::BoundingBox,
                      .vertices = {-50, -90, 50, -90, 50, 170, -50, 170},
                      .vertexCount = 4};
    auto hair = [](const char* back, const char* front) {
        return std::vector<SkinAttachment>{
            {"hairBack",
             "hair",
             {.path = back, .x = 30, .rotation = -90, .width = 64, .height = 70}},
            {"hairFront",
             "hair",
             {.path = front, .x = 46, .rotation = -90, .width = 60, .height = 26}},
        };
    };
    std::vector<SkinAttachment> defaults = {
        {"glow", "glow", {.x = 36, .width = 96, .height = 96}},
        {"legL", "leg", leg},
        {"legR", "leg", leg},
        {"shoeL", "shoe", shoe},
        {"shoeR", "shoe", shoe},
        {"armR", "arm", arm},
        {"armL", "arm", arm},
        {"body", "body", bodyMesh},
        {"skirt", "skirt", {.path = "skirt01", .y = -14, .width = 70, .height = 50}},
        {"sash", "sash", {.x = 40, .rotation = -90, .width = 40, .height = 12}},
        {"head", "face", {.x = 24, .rotation = -90, .width = 52, .height = 56}},
        {"eye", "eye_open", {.x = 26, .y = -2, .rotation = -90, .width = 22, .height = 10}},
        {"eye", "eye_closed", {.x = 26, .y = -2, .rotation = -90, .width = 22, .height = 10}},
        {"tiara", "tiara", {.x = 6, .rotation = -90, .width = 36, .height = 18}},
        {"bag", "bag", {.y = -10, .width = 24, .height = 22}},
        {"hitbox", "hitbox", hitbox},
    };
    // Without a skin chosen, the default skin shows the first hair style.
    for (SkinAttachment& a : hair("hair01_back", "hair01_front"))
        defaults.push_back(std::move(a));
    s.skins = {
        {"default", std::move(defaults)},
        {"hair01", hair("hair01_back", "hair01_front")},
        {"hair02", hair("hair02_back", "hair02_front")},
    };
    s.events = {
        {.name = "step", .stringValue = "left"},
        {.name = "sparkle", .stringValue = "tiara"},
        {.name = "open", .intValue = 1},
    };
    s.animations = {
        {.name = "aniIdle",
         .bones = {{"torso",
                    BoneProperty::Rotate,
                    {{0, 0, 0, Curve::bezier(0.25, 0, 0.75, 1)}, {0.6, 3}, {1.2, 0}}},
                   {"hip", BoneProperty::Translate, {{0, 0, 0}, {0.6, 0, -2}, {1.2, 0, 0}}}}},
        {.name = "aniIdle2",
         .bones = {{"armL", BoneProperty::Rotate, {{0, 0}, {0.5, -40}, {1.0, 0}}},
                   {"armR", BoneProperty::Rotate, {{0, 0}, {0.5, 40}, {1.0, 0}}}},
         .deform =
             {{"default", "body", "body", {{0}, {0.5, 0, {0, 0, 4, 3, 4, -3, 0, 0}}, {1.0}}}}},
        {.name = "aniAction",
         .bones = {{"armR",
                    BoneProperty::Rotate,
                    {{0, 0}, {0.2, 100, 0, Curve::stepped()}, {0.8, 0}}},
                   {"hip", BoneProperty::Scale, {{0, 1, 1}, {0.4, 1.05, 0.95}, {0.8, 1, 1}}}},
         .slots = {{"glow", {}, {{0, "ffffff80"}, {0.4, "ffe080ff"}, {0.8, "ffffff80"}}}},
         .events = {{.time = 0.4, .name = "sparkle"}}},
        {.name = "aniWalk",
         .bones = {{"legL", BoneProperty::Rotate, {{0, 15}, {0.4, -15}, {0.8, 15}}},
                   {"legR", BoneProperty::Rotate, {{0, -15}, {0.4, 15}, {0.8, -15}}}},
         .events = {{.time = 0, .name = "step"},
                    {.time = 0.4, .name = "step", .stringValue = "right"}}},
        {.name = "aniBlink",
         .slots = {{"eye", {{0, "eye_open"}, {0.1, "eye_closed"}, {0.2, "eye_open"}}, {}}}},
        {.name = "aniOpen",
         .bones = {{"z", BoneProperty::Scale, {{0, 0, 0}, {0.6, 1.2, 1.2}, {1.0, 1, 1}}}},
         .slots = {{"bag", {{0, std::nullopt}, {0.5, "bag"}}, {}}},
         .events = {{.time = 0.5, .name = "open"}},
         .drawOrder = {{0, {{"bag", -14}}}, {0.5, {}}}},
    };
    dancerRegions(s);
    return s;
}

} // namespace

ASSETGEN_AREA(showcase_dancer) {
    pack.skeleton(kDancer, dancerSkeleton());
    // Pictures to put into slots: a little larger or smaller than what they replace, since the
    // node stretches them over the old picture's place.
    pack.picture("showcase/dancer/skirt02.png", 80, 56, [](Picture& p) {
        p.polygon({{14, 2}, {66, 2}, {78, 54}, {2, 54}}, softStyle(palette::sky, 2));
        p.fitText("02", 20, 16, 40, 24, 18, palette::ink);
    });
    pack.picture("showcase/dancer/tiara02.png", 40, 20, [](Picture& p) {
        p.star(20, 11, 10, 4, 7, softStyle(palette::rose.lighter(0.3)));
    });
    pack.picture("showcase/dancer/shoe02.png", 28, 14,
                 [](Picture& p) { p.roundedRect(1, 1, 26, 12, 6, softStyle(palette::rose, 2)); });
    // At least as large as any picture of the sash's region, whichever way it is stored.
    pack.picture("showcase/dancer/patch.png", 80, 80,
                 [](Picture& p) { p.rect(0, 0, 80, 80, softStyle(palette::mint, 1)); });
}
