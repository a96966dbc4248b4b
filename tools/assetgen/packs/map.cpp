// The map area: the school map every room returns to, and the dialogs it opens.
//
//   game/json/map.json              the hub: the horizontal "scroll" holding the map "layer"
//                                   (three screens wide, anchored on its left middle so that
//                                   it shrinks onto the visible band), the rooms in it, the
//                                   sky sparkles "pbg001" ... "pbg004", the top bar "ui001"
//                                   and the star bar "ui002" (the common one)
//   game/json/map_ui001.json        the top bar: the charm ring "starProgress" with "star",
//                                   "love" and the level "text_lv", and the buttons "fans",
//                                   "phone" and "letter"
//   game/json/letter_001.json       the letter: "topic", "text", "go" and "close"
//   game/json/p012_ranking001.json  the ranking: the list "fansScrollView" of twenty rows named
//                                   "1" ... "20" (row001.png; the heroine's row shows
//                                   row002.png), each with "showDress", "Text_name" and
//                                   "Text_fans"; "close"
//   game/json/p012_ranking002.json  a girl's look: "pic" and "close"
//   game/json/blog.json             the photo blog: the entry template "defaultLayer" ("picFrame",
//                                   the photo area "picArea", the comment strip, "Text_comment",
//                                   "like", "share", "download", "delete"), "noPicLayer",
//                                   "camera", "Text_fans" and "close"
//   game/spine/map/ani_*.json       the rooms drawn as skeletons ("aniIdle", "aniAction")
//   game/map/*.png, game/ranking/*.png, game/rankingnpc/00[1-3].png,
//   game/08_ui/08_phone/photo/*.png the pictures
//   particles/p009.plist            the glow that circles a letter once the stage is affordable
//   particles/letter.plist          its path round the letter (a bezier path file)
//   particles/rank_001.plist        the burst on the heroine's row when her rank rises
//   particles/map_*.plist           sparkles in the sky and at two rooms
//
// A room is a layer whose name ends in the number of the scene it opens ("spa002"; "000" opens
// nothing); its building picture is transparent round the roof, so a tap beside the roof
// does not count.
#include "pack/area_registry.h"

#include <string>
#include <vector>

namespace {
using namespace assetgen;

// Draws the pictures and writes the particle files, room skeletons and layouts of the school map
// and its dialogs. One table of rooms drives the buildings: an entry yields a picture, a node on
// the map and, if flagged, a skeleton drawn by the same routine as the picture. The outputs refer
// to one another by path, so a renamed file must be renamed in the layouts and effects that use it
// as well. Pictures count y down from the top, layouts count it up from the bottom: a title at 70
// in a picture 720 high stands at 650 in its layout.
constexpr int kScreen = 768, kHeight = 1363;
// Three screens make 2304. The same 3 bounds the loops that draw bg1 to bg3 and lay them side by
// side, so a wider map needs those loops changed too.
constexpr int kMapWidth = 3 * kScreen;
constexpr int kBuilding = 280; // the building pictures are square
constexpr const char* kFont = "fonts/DejaVuSans.ttf";
constexpr const char* kBoldFont = "fonts/DejaVuSans-Bold.ttf";

// pictures() writes under this path and the layouts refer to it, so both ends agree on the file:
// pic("letter") gives "game/map/letter.png".
std::string pic(const std::string& name) {
    return "game/map/" + name + ".png";
}
// The layouts here refer to these shared pictures, but pictures() draws none of them, so a name
// used with this helper must match one made elsewhere.
std::string common(const std::string& name) {
    return "game/common_ui/" + name + ".png";
}
std::string phonePic(const std::string& name) {
    return "game/08_ui/08_phone/photo/" + name + ".png";
}

// One entry feeds several outputs: name is at once the map node's name, the picture's file name
// and, without its last three characters, the stem of the skeleton's file. The pointers are to
// string literals, so the copies of a Room held by drawing callbacks stay valid.
struct Room {
    const char* name;  // ends in the scene's number
    const char* label; // drawn on the building
    Color color;
    double x, y;   // the building's centre on the map
    bool skeleton; // drawn by an "ani_" skeleton instead of its sprite
};

// Each centre keeps its 280-wide building inside one 768-wide screen, clear of the seams: the Hair
// Salon spans 430 to 710, the Wardrobe starts at 820. Names must be unique and end in exactly
// three digits, because the skeleton names are made by cutting off three characters. The rooms are
// added to the map in this order.
const Room kRooms[] = {
    {"spa002", "Spa", palette::mint, 190, 800, true},
    {"hair003", "Hair Salon", palette::peach, 570, 840, false},
    {"makeup004", "Make-up", palette::rose, 210, 360, false},
    {"nail005", "Nail Salon", palette::lilac, 570, 330, false},
    {"dressup006", "Wardrobe", palette::sky, 960, 820, true},
    {"clothing008", "Tailor", palette::lemon, 1340, 850, false},
    {"studio009", "Photo Studio", palette::lilac.lighter(0.2), 990, 340, false},
    {"training010", "Training", palette::mint.darker(0.1), 1350, 330, false},
    {"doorway011", "Party Door", palette::rose.lighter(0.2), 1730, 830, true},
    {"stage007", "Stage", palette::gold, 2110, 850, false},
    {"voting012", "Voting Hall", palette::sky.darker(0.1), 1740, 340, false},
    {"match013", "Match", palette::peach.darker(0.1), 2110, 330, false},
};

// A house: a body under a roof whose corners stay transparent, a door, windows and the
// room's name on a sign.
void drawBuilding(Picture& p, const std::string& label, Color color) {
    // Some coordinates follow s and others are fixed for 280, so changing kBuilding alone would
    // spoil the house. The right window starts at s - 100 = 180 and mirrors the left one, which
    // ends at 100, about the middle at 140.
    const double s = kBuilding;
    p.rect(30, 110, s - 60, s - 116, softStyle(color.lighter(0.35), 3));
    // The roof is painted after the body to cover its upper edge: the body begins at 110 and the
    // eaves lie at 120. The peak is at (140, 8); the corners beside it are left unpainted.
    p.polygon({{6, 120}, {s / 2, 8}, {s - 6, 120}}, softStyle(color.darker(0.15), 3));
    // The door runs from 194 to 274, which is the foot of the body (110 + 164).
    p.roundedRect(s / 2 - 28, s - 86, 56, 80, 24, softStyle(color.darker(0.3), 2));
    p.roundedRect(52, 150, 48, 44, 8,
                  {Fill::solid(palette::lemon.lighter(0.3)), {palette::ink, 2}});
    p.roundedRect(s - 100, 150, 48, 44, 8,
                  {Fill::solid(palette::lemon.lighter(0.3)), {palette::ink, 2}});
    // Painted after the door, the sign (206 to 246) covers the door's upper end. The label's box
    // is inset by 6 at each side, 46 to 234 within 40 to 240, to keep a long name such as "Photo
    // Studio" on the sign.
    p.roundedRect(40, 206, s - 80, 40, 14, softStyle(palette::white, 2));
    p.fitText(label, 46, 208, s - 92, 36, 26, palette::ink, FontStyle::Bold);
}

// Registers each picture under its path with a size and a callback that paints it; placeholders
// take a style instead of a callback. The layouts and effects place things by fixed numbers that
// rely on these sizes, so a new size here means new positions there. Callbacks capture loop
// variables and parameters by value, so they do not depend on when they are run.
void pictures(Pack& pack) {
    // The map in three screens, so no picture is wider than one.
    for (int i = 0; i < 3; ++i) {
        pack.picture(pic("bg" + std::to_string(i + 1)), kScreen, kHeight, [i](Picture& p) {
            p.rect(0, 0, kScreen, kHeight,
                   {Fill::linear(palette::sky.lighter(0.4), palette::mint.lighter(0.2)), {}});
            // Paths between the rooms and a lawn.
            p.rect(0, 560, kScreen, 90, {Fill::solid(palette::peach.lighter(0.55)), {}});
            for (int k = 0; k < 6; ++k) {
                // Spreads the trees without random numbers, so each run gives the same map. The
                // remainders keep x within 40 to 739 and y within 150 to 1049, so a tree of radius
                // 26 never crosses the picture's edge; i * 61 shifts x to make the screens differ.
                // For i = 0 and k = 5, 865 % 700 = 165 gives x = 205, and 1585 % 900 = 685 gives y
                // = 835.
                const double x = 40.0 + (k * 173 + i * 61) % 700, y = 150.0 + (k * 317) % 900;
                p.circle(x, y, 26, softStyle(palette::mint.darker(0.15), 2)); // trees
            }
            // Only the leftmost screen carries the school's name; without this test it would
            // appear three times along the map.
            if (i == 0)
                p.text("School of the Ball", 384, 330, 36, palette::white, Align::Center,
                       FontStyle::Bold);
        });
    }
    // Rooms with a skeleton get a picture too, because roomNode() puts the sprite "pic" in every
    // room.
    for (const Room& room : kRooms)
        pack.picture(pic(room.name), kBuilding, kBuilding,
                     [room](Picture& p) { drawBuilding(p, room.label, room.color); });
    pack.picture(pic("fountain000"), 200, 200, [](Picture& p) {
        p.ellipse(100, 150, 90, 40, softStyle(palette::sky, 3));
        p.rect(88, 60, 24, 90, softStyle(palette::white, 2));
        p.circle(100, 50, 30, {Fill::radial(palette::white, palette::sky), {}});
    });
    // The white is partly transparent, so what lies behind a poster shows through. The size, 90 by
    // 120, is that of the two poster layers in roomNode().
    pack.picture(pic("poster_frame"), 90, 120, [](Picture& p) {
        p.rect(2, 2, 86, 116, {Fill::solid(palette::white.withAlpha(0.6)), {palette::gold, 4}});
    });
    pack.picture("particles/map_sparkle.png", 32, 32, [](Picture& p) {
        p.star(16, 16, 15, 5, 4, {Fill::radial(palette::white, palette::lemon), {}});
    });

    // The top bar.
    pack.placeholder(
        pic("fans"), 150, 80,
        {.label = "Fans", .shape = Shape::Pill, .autoColor = false, .color = palette::rose});
    pack.picture(pic("phone"), 90, 130, [](Picture& p) {
        p.roundedRect(4, 4, 82, 122, 16, softStyle(palette::ink.lighter(0.3), 3));
        p.rect(14, 18, 62, 88, {Fill::linear(palette::sky, palette::lilac), {}});
        p.heart(45, 62, 30, softStyle(palette::rose, 1));
    });
    // The path written to particles/letter.plist is measured for this 120 by 90, so a new size
    // needs a new path.
    pack.picture(pic("letter"), 120, 90, [](Picture& p) {
        p.rect(4, 4, 112, 82, softStyle(palette::white, 3));
        p.polygon({{4, 4}, {60, 50}, {116, 4}}, softStyle(palette::peach.lighter(0.3), 3));
        p.heart(60, 50, 26, softStyle(palette::rose, 1));
    });

    // The letter.
    pack.picture(pic("letter_paper"), 600, 720, [](Picture& p) {
        p.roundedRect(6, 6, 588, 708, 30, softStyle(palette::peach.lighter(0.7), 4));
        p.text("A letter for you!", 300, 70, 40, palette::rose.darker(0.3), Align::Center,
               FontStyle::Bold);
        p.line(60, 120, 540, 120, {palette::rose.lighter(0.3), 3});
        p.heart(300, 600, 46, softStyle(palette::rose, 2));
    });
    pack.placeholder(
        pic("letter_go"), 220, 84,
        {.label = "Go!", .shape = Shape::Pill, .autoColor = false, .color = palette::gold});

    // The ranking.
    pack.picture("game/ranking/bg.png", 640, 1000, [](Picture& p) {
        p.roundedRect(6, 6, 628, 988, 40, softStyle(palette::lilac.lighter(0.55), 4));
        p.text("School Ranking", 320, 56, 44, palette::lilac.darker(0.45), Align::Center,
               FontStyle::Bold);
    });
    // Both row pictures share one shape, so the heroine's gold row can replace a plain one without
    // moving its texts. The white disc at (60, 52) is where rankingLayout() centres the rank
    // number; 52 is half of 104, so it is the same height counted from the top or from the bottom.
    const auto row = [&](const std::string& file, Color color) {
        pack.picture(file, 560, 104, [color](Picture& p) {
            p.roundedRect(3, 3, 554, 98, 24, softStyle(color, 2));
            p.circle(60, 52, 34, softStyle(palette::white, 2));
        });
    };
    row("game/ranking/row001.png", palette::white.withAlpha(0.9));
    row("game/ranking/row002.png", palette::gold.lighter(0.45));
    pack.placeholder(
        "game/ranking/showDress.png", 110, 60,
        {.label = "Look", .shape = Shape::Pill, .autoColor = false, .color = palette::sky});
    pack.picture("game/ranking/dress_bg.png", 520, 760, [](Picture& p) {
        p.roundedRect(6, 6, 508, 748, 36, softStyle(palette::peach.lighter(0.6), 4));
    });
    pack.placeholder("game/ranking/portrait.png", 400, 640,
                     {.label = "?",
                      .shape = Shape::Round,
                      .autoColor = false,
                      .color = palette::grey.lighter(0.4)});
    const Color rankColors[] = {palette::gold, palette::grey.lighter(0.2), palette::peach};
    for (int i = 0; i < 3; ++i) {
        const std::string n = "00" + std::to_string(i + 1);
        // These share the 400 by 640 of portrait.png, so each fits the place of "pic" in
        // rankDressLayout(). i + 1 gives both the file name and the number shown: i = 0 makes
        // 001.png with "No. 1".
        pack.picture("game/rankingnpc/" + n + ".png", 400, 640, [i, rankColors](Picture& p) {
            p.roundedRect(4, 4, 392, 632, 30, softStyle(rankColors[i].lighter(0.4), 3));
            p.ellipse(200, 200, 90, 110, softStyle(palette::peach.lighter(0.3), 3));
            p.polygon({{130, 300}, {270, 300}, {340, 620}, {60, 620}}, softStyle(rankColors[i], 3));
            p.text("No. " + std::to_string(i + 1), 200, 60, 40, palette::ink, Align::Center,
                   FontStyle::Bold);
        });
    }

    // The blog.
    pack.picture(pic("blog_bg"), 640, 1120, [](Picture& p) {
        p.roundedRect(6, 6, 628, 1108, 60, softStyle(palette::ink.lighter(0.35), 4));
        p.roundedRect(30, 110, 580, 900, 20, {Fill::solid(palette::white), {}});
        p.text("Tina's Blog", 320, 62, 40, palette::white, Align::Center, FontStyle::Bold);
    });
    pack.placeholder(
        pic("blog_camera"), 120, 84,
        {.label = "camera", .shape = Shape::Round, .autoColor = false, .color = palette::lilac});
    pack.picture(pic("blog_nopic"), 300, 220, [](Picture& p) {
        p.roundedRect(20, 40, 260, 170, 24, softStyle(palette::grey.lighter(0.3), 3));
        p.circle(150, 125, 52, softStyle(palette::white, 3));
        p.rect(110, 20, 80, 30, softStyle(palette::grey, 2));
    });
    // A border with no fill: blogLayout() lays the frame over the photo area, and a filled one
    // would hide the photo.
    pack.picture(phonePic("picFrame"), 540, 420, [](Picture& p) {
        p.roundedRect(2, 2, 536, 416, 16, {Fill::none(), {palette::lilac, 8}});
    });
    // This heart and the next are alike but for the colour, so one can replace the other in place
    // when an entry is liked.
    pack.placeholder(phonePic("support001"), 72, 72,
                     {.label = "like",
                      .shape = Shape::Heart,
                      .autoColor = false,
                      .color = palette::grey.lighter(0.2),
                      .showLabel = false});
    pack.placeholder(phonePic("support002"), 72, 72,
                     {.label = "liked",
                      .shape = Shape::Heart,
                      .autoColor = false,
                      .color = palette::rose,
                      .showLabel = false});
    pack.placeholder(phonePic("share"), 72, 72, {.label = "share", .shape = Shape::Circle});
    pack.placeholder(phonePic("download"), 72, 72, {.label = "save", .shape = Shape::Circle});
    pack.placeholder(
        phonePic("delete"), 72, 72,
        {.label = "del", .shape = Shape::Circle, .autoColor = false, .color = palette::peach});
}

// ---- Effects ----

void effects(Pack& pack) {
    ParticleEmitter sky;
    sky.maxParticles = 10;
    sky.angleVariance = 180;
    sky.speed = 10;
    sky.gravityY = 0;
    sky.lifespan = 1.6;
    sky.sourceVarianceX = 200;
    sky.sourceVarianceY = 60;
    sky.startSize = 22;
    sky.positionType = 1;
    pack.particle("particles/map_sky.plist", sky, "particles/map_sparkle.png");
    // The copies are taken in a chain, sky to flash to door, so a value set on sky above reaches
    // all three unless it is set again. Lifespan 1.6 and size 22 hold for each, while the source
    // shrinks here from 200 by 60 to 60 by 30.
    ParticleEmitter flash = sky;
    flash.maxParticles = 6;
    flash.sourceVarianceX = 60;
    flash.sourceVarianceY = 30;
    flash.startColor = Color::rgb(0xffffff);
    pack.particle("particles/map_flash.plist", flash, "particles/map_sparkle.png");
    ParticleEmitter door = flash;
    // Replaces the full circle inherited from sky with a cone of 20 degrees either side of
    // straight up, so the sparks rise from the door.
    door.angle = 90;
    door.angleVariance = 20;
    door.speed = 40;
    door.startColor = Color::rgb(0xff9ccf);
    pack.particle("particles/map_door.plist", door, "particles/map_sparkle.png");

    // The glow that circles the letter: a trail of warm sparks left where it passes.
    ParticleEmitter glow;
    // At speed 12 for 0.6 seconds a spark drifts only about 7 units, so the trail stays close to
    // the path that the emitter follows.
    glow.maxParticles = 30;
    glow.angleVariance = 180;
    glow.speed = 12;
    glow.gravityY = 0;
    glow.lifespan = 0.6;
    glow.sourceVarianceX = 4;
    glow.sourceVarianceY = 4;
    glow.startSize = 26;
    glow.startColor = Color::rgb(0xfff2a8);
    pack.particleEmbedded("particles/p009.plist", glow, 24, [](Picture& p) {
        // Fades to a fully transparent lemon at the rim, so overlapping sparks show no hard edge.
        // Radius 11 about (12, 12) leaves one pixel free round the 24 square.
        p.circle(12, 12, 11, {Fill::radial(palette::white, palette::lemon.withAlpha(0)), {}});
    });
    // Round the letter's picture (120 x 90, its origin at the bottom left), clockwise.
    BezierPathRecipe around;
    // Each entry is a point followed by two handles, the first on the side the path comes from and
    // the second on the side it heads for: from the top (60, 100) it leaves towards (120, 100) and
    // reaches (130, 45) from (130, 100). A point and its handles lie on one straight line, so the
    // path turns without a corner. The points stand 10 outside the picture, at x -10 and 130 and y
    // -10 and 100.
    around.entries = {
        {{60, 100}, {0, 100}, {120, 100}},
        {{130, 45}, {130, 100}, {130, -10}},
        {{60, -10}, {120, -10}, {0, -10}},
        {{-10, 45}, {-10, -10}, {-10, 100}},
    };
    around.curves = {{0, 1, 2, 3}};
    pack.bezierPath("particles/letter.plist", around);

    // Stars bursting round the heroine's row when she climbs the ranking.
    ParticleEmitter burst;
    burst.maxParticles = 40;
    // Emission stops after 0.4 seconds, which makes this a single burst and not a steady stream.
    // At speed 200 for 0.8 seconds a star travels about 160 units, and the source reaches 240 to
    // either side, so 480 of the row's 560 is covered.
    burst.duration = 0.4;
    burst.angleVariance = 180;
    burst.speed = 200;
    burst.speedVariance = 60;
    burst.lifespan = 0.8;
    burst.sourceVarianceX = 240;
    burst.sourceVarianceY = 30;
    burst.startColor = Color::rgb(0xffe070);
    pack.particleEmbedded("particles/rank_001.plist", burst, 24, [](Picture& p) {
        p.star(12, 12, 11, 4, 5, {Fill::radial(palette::white, palette::gold), {}});
    });
}

// ---- Room skeletons ----

// The building as one region, its sign swaying while idle; "aniAction" makes it hop.
Skeleton roomSkeleton(const Room& room) {
    Skeleton s;
    s.width = kBuilding;
    s.height = kBuilding;
    // The root sits at the building's foot and "house" 140 above it, at its centre. roomNode()
    // places the skeleton at (140, 0), which brings that centre onto the centre of the sprite.
    s.bones = {{.name = "root"}, {.name = "house", .parent = "root", .y = kBuilding / 2.0}};
    // The slot, the skin's attachment and the region below are tied together by the name "house",
    // so it has to change in all of them together.
    s.slots = {{.name = "house", .bone = "house", .attachment = "house"}};
    s.skins = {{"default", {{"house", "house", {.width = kBuilding, .height = kBuilding}}}}};
    const Curve soft = Curve::bezier(0.4, 0, 0.6, 1);
    // Both animations begin and end at rest, so "aniIdle" loops without a jump and "aniAction" can
    // hand back to it. Idle widens the whole building by 2 percent while lowering it by 2 percent,
    // then returns. The hop uses the same key times for scale and translation, to keep squash and
    // lift in step. Scaling acts about the centre: at 0.1 seconds a height of 0.86 raises the foot
    // by 0.14 * 140 = 19.6, and the -8 takes part of that back before the leap to 30.
    s.animations = {
        {.name = "aniIdle",
         .bones = {{"house",
                    BoneProperty::Scale,
                    {{0, 1, 1, soft}, {0.8, 1.02, 0.98, soft}, {1.6, 1, 1}}}}},
        {.name = "aniAction",
         .bones = {{"house",
                    BoneProperty::Scale,
                    {{0, 1, 1}, {0.1, 1.12, 0.86}, {0.25, 0.92, 1.1}, {0.45, 1, 1}}},
                   {"house",
                    BoneProperty::Translate,
                    {{0, 0, 0}, {0.1, 0, -8}, {0.25, 0, 30}, {0.45, 0, 0}}}}},
    };
    // Copies the label and colour for the callback, so that it does not hold on to the room
    // reference. Using drawBuilding() again makes the skeleton at rest look the same as the room's
    // picture.
    const std::string label = room.label;
    const Color color = room.color;
    s.regions = {{"house", kBuilding, kBuilding,
                  [label, color](Picture& p) { drawBuilding(p, label, color); }}};
    return s;
}

// Drops the scene number: "spa002" gives "game/spine/map/ani_spa.json". The map area writes the
// skeleton to this path and roomNode() refers to it, so both must go through this function.
std::string skeletonFile(const Room& room) {
    std::string name = room.name;
    return "game/spine/map/ani_" + name.substr(0, name.size() - 3) + ".json";
}

// ---- Layouts ----

Node roomNode(const Room& room) {
    // The table holds centres but the layer is placed by its lower left corner, hence the half
    // size taken off: the Spa at (190, 800) goes to (50, 660). Positions of the children count
    // from that corner.
    Node node = layer(room.name)
                    .sized(kBuilding, kBuilding)
                    .at(room.x - kBuilding / 2.0, room.y - kBuilding / 2.0);
    node.add(sprite("pic", pic(room.name)).at(kBuilding / 2.0, kBuilding / 2.0).anchor(0.5, 0.5));
    std::string name = room.name;
    // The skeleton is added to the sprite and does not replace it in the layout; it comes later,
    // so it lies on top. Its node takes the same stem as its file, such as "ani_spa".
    if (room.skeleton)
        node.add(skeleton("ani_" + name.substr(0, name.size() - 3), skeletonFile(room))
                     .playing("aniIdle", true)
                     .at(kBuilding / 2.0, 0));
    // The extras hang on the exact room name, here and for "doorway011" below. Renaming a room in
    // kRooms without changing these tests drops its extras with no error.
    if (name == "studio009") {
        node.add({
            layer("poster001")
                .sized(90, 120)
                .at(20, 0)
                .add(sprite("posterFrame", pic("poster_frame")).at(45, 60).anchor(0.5, 0.5)),
            layer("poster002")
                .sized(90, 120)
                .at(170, 0)
                .add(sprite("posterFrame", pic("poster_frame")).at(45, 60).anchor(0.5, 0.5)),
            particle("particleFlash", "particles/map_flash.plist").at(140, 250),
        });
    }
    if (name == "doorway011")
        node.add(particle("ParticleDoor", "particles/map_door.plist").at(140, 60));
    return node;
}

Layout mapLayout() {
    // Children are added from back to front: the backgrounds first, then the rooms, the fountain
    // and the sparkles. Backgrounds added after the rooms would cover them.
    Node world = layer("layer").sized(kMapWidth, kHeight).anchor(0, 0.5).at(0, kHeight / 2.0);
    for (int i = 0; i < 3; ++i)
        world.add(sprite("bg" + std::to_string(i + 1), pic("bg" + std::to_string(i + 1)))
                      .at(i * kScreen, 0)
                      .anchor(0, 0));
    for (const Room& room : kRooms)
        world.add(roomNode(room));
    // A fountain in the square: a room that opens nothing.
    world.add(layer("fountain000")
                  .sized(200, 200)
                  .at(1052, 480)
                  .add(sprite("pic", pic("fountain000")).at(100, 100).anchor(0.5, 0.5)));
    // Puts the emitters at x 300, 880, 1460 and 2040. With a spread of 200 to either side their
    // sources do not overlap and stay on the map, and 1080 less the spread of 60 is still above
    // the highest roof at 990.
    for (int i = 1; i <= 4; ++i)
        world.add(particle("pbg00" + std::to_string(i), "particles/map_sky.plist")
                      .at(300 + (i - 1) * 580, 1080));

    Layout ui;
    ui.root = layer("map").sized(kScreen, kHeight);
    // The two bars are siblings of the scroll view and not children of it, so they stay still
    // while the map moves, and they come after it to lie on top.
    ui.root.add({
        scrollView("scroll").horizontal().sized(kScreen, kHeight).clipped().add(world),
        nestedLayout("ui001", "game/json/map_ui001.json"),
        nestedLayout("ui002", "game/json/ui002.json"),
    });
    return ui;
}

Layout topBar() {
    Layout ui;
    // The layer covers the whole screen, so the positions below are screen positions. The ring,
    // its star and the heart share the centre (70, 1290) and are stacked in the order they are
    // added; the heart is scaled to 0.6 to leave the pieces under it visible.
    ui.root = layer("ui001").sized(kScreen, kHeight);
    ui.root.add({
        sprite("starBg", common("ring_bg")).at(70, 1290).anchor(0.5, 0.5),
        sprite("starProgress", common("ring_charm")).at(70, 1290).anchor(0.5, 0.5),
        sprite("star", common("star")).at(70, 1290).anchor(0.5, 0.5),
        sprite("love", common("heart")).at(70, 1290).anchor(0.5, 0.5).scaled(0.6),
        sprite("levelBg", common("level")).at(105, 1255).anchor(0.5, 0.5),
        text("text_lv", "1")
            .withFont(kBoldFont, 24)
            .textColored({90, 40, 110})
            .at(105, 1255)
            .anchor(0.5, 0.5),
        button("fans", pic("fans")).at(670, 1290).anchor(0.5, 0.5),
        button("letter", pic("letter")).at(680, 1170).anchor(0.5, 0.5),
        button("phone", pic("phone")).at(680, 1040).anchor(0.5, 0.5),
    });
    return ui;
}

Node label(const std::string& name, const std::string& initial, int size, double x, double y,
           double w, double h, Rgb color) {
    // x and y are the centre of the w by h box, not its corner: "topic" at (300, 500) with 320 by
    // 90 covers 140 to 460 across and 455 to 545 up.
    return text(name, initial)
        .withFont(kFont, size)
        .boxed(w, h)
        .aligned(HAlign::Center, VAlign::Center)
        .textColored(color)
        .at(x, y)
        .anchor(0.5, 0.5);
}

Layout letterLayout() {
    Layout ui;
    ui.root = layer("letter_001").sized(600, 720);
    ui.root.add({
        sprite("letterBg", pic("letter_paper")).at(300, 360).anchor(0.5, 0.5),
        // As wide as the code lets them be (320): only longer texts shrink.
        label("topic", "", 48, 300, 500, 320, 90, {200, 70, 120}),
        label("text", "", 34, 300, 340, 320, 180, {70, 40, 80}),
        button("go", pic("letter_go")).at(300, 190).anchor(0.5, 0.5),
        sprite("close", common("close")).at(560, 680).anchor(0.5, 0.5),
    });
    return ui;
}

Layout rankingLayout() {
    // The list shows 770 / 110 = 7 rows at a time. A row's picture is 104 high, which leaves a gap
    // of 6 between rows.
    constexpr int kRows = 20, kRowHeight = 110, kListHeight = 770;
    Node list =
        scrollView("fansScrollView").vertical().sized(560, kListHeight).clipped().at(40, 110);
    for (int r = 1; r <= kRows; ++r) {
        // Counts down from the top of the visible area: row 1 is centred at 715, row 7 at 55, and
        // row 8 at -55, below the edge, where it is reached by scrolling.
        const double y = kListHeight - kRowHeight * r + kRowHeight / 2.0;
        list.add(
            sprite(std::to_string(r), "game/ranking/row001.png")
                .at(280, y)
                .anchor(0.5, 0.5)
                .add({
                    text("Text_rank", std::to_string(r))
                        .withFont(kBoldFont, 30)
                        .textColored({120, 60, 130})
                        .at(60, 52)
                        .anchor(0.5, 0.5),
                    text("Text_name", "")
                        .withFont(kFont, 30)
                        .textColored({60, 30, 80})
                        .at(120, 68)
                        .anchor(0, 0.5),
                    text("Text_fans", "")
                        .withFont(kFont, 24)
                        .textColored({200, 70, 120})
                        .at(120, 30)
                        .anchor(0, 0.5),
                    sprite("showDress", "game/ranking/showDress.png").at(480, 52).anchor(0.5, 0.5),
                }));
    }
    Layout ui;
    ui.root = layer("p012_ranking001").sized(640, 1000);
    ui.root.add({
        sprite("rankBg", "game/ranking/bg.png").at(320, 500).anchor(0.5, 0.5),
        list,
        sprite("close", common("close")).at(600, 960).anchor(0.5, 0.5),
    });
    return ui;
}

Layout rankDressLayout() {
    Layout ui;
    ui.root = layer("p012_ranking002").sized(520, 760);
    // The portrait, 400 by 640, leaves a margin of 60 on all sides of the 520 by 760 card. A
    // picture of another size would upset that margin, since nothing here rescales it.
    ui.root.add({
        sprite("dressBg", "game/ranking/dress_bg.png").at(260, 380).anchor(0.5, 0.5),
        sprite("pic", "game/ranking/portrait.png").at(260, 380).anchor(0.5, 0.5),
        sprite("close", common("close")).at(480, 720).anchor(0.5, 0.5),
    });
    return ui;
}

Layout blogLayout() {
    // One entry: the photo in its frame, a comment strip, and the four actions.
    Node entry = layer("defaultLayer").sized(560, 600).at(40, 350);
    // The photo area spans 20 to 540 by 180 to 580, so its centre (280, 380) is also the frame's,
    // and the 540 by 420 frame stands out by 10 all round. The frame is added after the area to
    // lie above the photo. The strip covers 100 to 170 with its text centred at 135, and the
    // icons, 72 high at y 45, end at 81 below it.
    entry.add({
        layer("picArea").sized(520, 400).clipped().at(20, 180),
        sprite("picFrame", phonePic("picFrame")).at(280, 380).anchor(0.5, 0.5),
        layer("commentLayer").sized(520, 70).colorBackground({250, 228, 240}, 230).at(20, 100),
        text("Text_comment", "")
            .fontSized(26)
            .boxed(480, 60)
            .aligned(HAlign::Left, VAlign::Center)
            .textColored({90, 50, 100})
            .at(40, 135)
            .anchor(0, 0.5),
        sprite("like", phonePic("support001")).at(70, 45).anchor(0.5, 0.5),
        text("Text_like", "").fontSized(22).textColored({200, 70, 120}).at(110, 45).anchor(0, 0.5),
        sprite("share", phonePic("share")).at(300, 45).anchor(0.5, 0.5),
        sprite("download", phonePic("download")).at(400, 45).anchor(0.5, 0.5),
        sprite("delete", phonePic("delete")).at(500, 45).anchor(0.5, 0.5),
    });
    // Takes the same place and size as the entry, so one can stand in for the other. Neither is
    // hidden in this layout, and the entry is added later and lies on top, so showing just one is
    // up to the code that loads it.
    Node empty = layer("noPicLayer").sized(560, 600).at(40, 350);
    empty.add({
        sprite("noPic", pic("blog_nopic")).at(280, 380).anchor(0.5, 0.5),
        label("Text_noPic", "No photos yet. Take one with the camera!", 28, 280, 200, 480, 100,
              {90, 80, 100}),
    });
    Layout ui;
    ui.root = layer("blog").sized(640, 1120);
    ui.root.add({
        sprite("blogBg", pic("blog_bg")).at(320, 560).anchor(0.5, 0.5),
        sprite("fansIcon", common("heart")).at(60, 980).anchor(0.5, 0.5),
        text("Text_fans", "0")
            .withFont(kBoldFont, 30)
            .textColored({200, 70, 120})
            .at(95, 980)
            .anchor(0, 0.5),
        empty,
        entry,
        sprite("camera", pic("blog_camera")).at(320, 200).anchor(0.5, 0.5),
        sprite("close", common("close")).at(590, 1070).anchor(0.5, 0.5),
    });
    return ui;
}

} // namespace

ASSETGEN_AREA(map) {
    pictures(pack);
    effects(pack);
    // Tests the same flag as roomNode(), so each skeleton the map refers to is written and none is
    // written without a use.
    for (const Room& room : kRooms)
        if (room.skeleton) pack.skeleton(skeletonFile(room), roomSkeleton(room));
    pack.layout("game/json/map.json", mapLayout());
    pack.layout("game/json/map_ui001.json", topBar());
    pack.layout("game/json/letter_001.json", letterLayout());
    pack.layout("game/json/p012_ranking001.json", rankingLayout());
    pack.layout("game/json/p012_ranking002.json", rankDressLayout());
    pack.layout("game/json/blog.json", blogLayout());
}
