// The spa (room 2): the heroine lies on a spa bed, seen from above, head at the top. The face
// half zooms in on her face ("aniFace001") and out again ("aniFace002"); the leg half works on
// the legs at the normal size.
//
//   game/json/p002_spa002.json        the room: "bg" and "wholebody" (what a photo keeps: the
//                                     bed, her body with the leg pictures, the nested face
//                                     "model"), the tip dots "circle001" (face) and "circle002"
//                                     (legs), the dish "frame" (cleansers, masks, cucumber
//                                     plates), the face tools ("shower", "stage" with "trasing"
//                                     and "razor", "maskbrush", "clock", "hand", "arrows002"),
//                                     the leg tray "stage02" with "leghairbrush", "removal" and
//                                     "lotion", the hint "arrows001", and the shared "story",
//                                     "ui" and "ui002"; ranges "aniFace001", "aniFace002"
//   game/json/p002_spa_model.json     her face, at twice its size in the room (the room shows it
//                                     at half size and zooms by two): "head", "pandaEye",
//                                     "eyeClose", "eyebrowLayer" (stray hairs), "pimpleLayer"
//                                     (pimples), "mask", the eye places "cuke001" / "cuke002",
//                                     "bubbleLayer", "face" and the eye points "eyePoint001" /
//                                     "eyePoint002" a player (or a script) aims at
//   game/json/p002_spa_tip.json       a tip dot pulsing ("aniClick")
//   game/03_spa/...                   the pictures; numbered ones come in the variants the dish
//                                     items choose (bubble001/002, mask001..003, maskbrush001..003,
//                                     eyecuke001/002)
//   game/03_spa/clock/clock.json      the cucumber timer: "aniIdle" (a wobble), "aniStart" (the
//                                     hand goes once round in three seconds)
//   particles/spa_*.plist, spa_shower, makeup_004, eyebrow   the room's effects (the finish
//                                     button's "particles/p003.plist" is the wardrobe's)
//
// The dish items "cuke001" / "cuke002" (children of "frame") and the eye places "cuke001" /
// "cuke002" (in the nested face layout) share names on purpose: the code reaches each through
// its own parent, so they never meet in one registry.
//
// Tools are picked up with their anchor under the finger and their tip child at that anchor, so
// what the finger touches is what the tool works on.
#include "pack/area_registry.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
using namespace assetgen;

constexpr const char* kRoom = "game/json/p002_spa002.json";
constexpr const char* kModel = "game/json/p002_spa_model.json";
constexpr const char* kTip = "game/json/p002_spa_tip.json";
constexpr const char* kClock = "game/03_spa/clock/clock.json";

constexpr int kWidth = 768, kHeight = 1363;
// The face layout and where the room shows it: at half size, its point (210, 240) (the middle
// of the face) at (384, 1110); "aniFace001" doubles "wholebody" and brings that point to
// (384, 660).
constexpr int kModelWidth = 420, kModelHeight = 500;
constexpr double kModelScale = 0.5;
constexpr double kModelX = 279, kModelY = 990;
constexpr double kZoom = 2.0;
constexpr double kZoomX = -384, kZoomY = -1560;
// The legs: side by side, 120 wide at the hip (y 660), meeting in the middle (x 384); the leg
// pictures (cream, hair, redness, lotion) cover both shins and knees, y 260 to 560.
constexpr double kLeg1X = 326, kLeg2X = 442, kLegPictureY = 490;
constexpr int kLegPictureW = 112, kLegPictureH = 300;
constexpr double kSpotUpperY = 560, kSpotLowerY = 410;

const Color kSkin = Color::rgb(0xf7cfb0);
const Color kHair = Color::rgb(0x6b3f2a);
const Color kTowel = Color::rgb(0xf4fbff);

std::string spa(const std::string& name) {
    return "game/03_spa/" + name + ".png";
}

// ---- the room's pictures ---------------------------------------------------------------

void roomPictures(Pack& pack) {
    // The room at half size (shown twice as large): tiles, a plant, the bed with its pillow.
    pack.picture(spa("bg"), kWidth / 2, kHeight / 2, [](Picture& p) {
        p.rect(0, 0, p.width(), p.height(),
               {Fill::linear(Color::rgb(0xcdeff0), Color::rgb(0xe9f7f2)), {}});
        for (int x = 0; x < p.width(); x += 48)
            p.line(x, 0, x, p.height(), {Color::rgb(0xffffff, 0.5), 1});
        for (int y = 0; y < p.height(); y += 48)
            p.line(0, y, p.width(), y, {Color::rgb(0xffffff, 0.5), 1});
        // A plant in the lower left corner, a stack of towels in the upper right.
        p.ellipse(34, 620, 26, 40, softStyle(palette::mint.darker(0.2)));
        p.ellipse(22, 600, 14, 30, softStyle(palette::mint));
        p.roundedRect(14, 640, 40, 30, 6, softStyle(palette::peach));
        p.roundedRect(318, 60, 56, 16, 6, softStyle(palette::rose.lighter(0.4)));
        p.roundedRect(322, 44, 50, 16, 6, softStyle(palette::sky.lighter(0.3)));
        // The bed: x 170 .. 598 and y 130 .. 1250 of the room.
        p.roundedRect(85, 56, 214, 560, 28, softStyle(Color::rgb(0xfdf7ee), 3));
        p.roundedRect(93, 64, 198, 544, 22, {Fill::solid(Color::rgb(0xf3e8f8)), {}});
        p.ellipse(192, 140, 84, 50, softStyle(palette::lilac.lighter(0.6), 2));
    });

    // Her body, lying: x 184 .. 584 and y 260 .. 1080 of the room (picture y runs down from
    // y 1080). The face is the nested layout above it.
    pack.picture(spa("body"), 400, 820, [](Picture& p) {
        const auto at = [](double x, double y) { return Point{x - 184, 1080 - y}; };
        const Style skin = softStyle(kSkin, 2);
        // Legs from under the towel (y 780) to the ankles (y 310), and the feet.
        p.polygon({at(264, 780), at(384, 780), at(372, 310), at(284, 310)}, skin);
        p.polygon({at(384, 780), at(504, 780), at(484, 310), at(396, 310)}, skin);
        const Point foot1 = at(326, 292), foot2 = at(442, 292);
        p.ellipse(foot1.x, foot1.y, 44, 32, skin);
        p.ellipse(foot2.x, foot2.y, 44, 32, skin);
        // Arms along her sides, hands by her hips.
        const Point arm1 = at(200, 1005), arm2 = at(524, 1005);
        p.roundedRect(arm1.x, arm1.y, 44, 280, 20, skin);
        p.roundedRect(arm2.x, arm2.y, 44, 280, 20, skin);
        // The neck, then the towel over the body.
        const Point neck = at(362, 1050);
        p.rect(neck.x, neck.y, 44, 60, skin);
        const Point towel = at(244, 1010);
        p.roundedRect(towel.x, towel.y, 280, 280, 36, softStyle(kTowel, 3));
        for (int i = 1; i < 6; ++i)
            p.line(towel.x + 12, towel.y + 46.0 * i, towel.x + 268, towel.y + 46.0 * i,
                   {palette::sky.withAlpha(0.6), 6});
    });

    // The tip dots: a ring and a dot that pulse.
    pack.picture(spa("tip"), 100, 100, [](Picture& p) {
        p.circle(50, 50, 46,
                 {Fill::radial(palette::white.withAlpha(0.9), palette::gold.withAlpha(0.3)),
                  {palette::white, 4}});
        p.circle(50, 50, 16, softStyle(palette::gold, 2));
    });
    // A pointing hand; the fingertip (up left) is where it points.
    pack.picture(spa("hand"), 90, 110, [](Picture& p) {
        const Style skin = softStyle(Color::rgb(0xfbe0c8), 2);
        p.ellipse(74, 74, 12, 20, skin);
        p.roundedRect(16, 4, 22, 66, 11, skin);
        p.roundedRect(14, 50, 62, 56, 18, skin);
        for (int k = 0; k < 3; ++k)
            p.line(40 + k * 12, 56, 40 + k * 12, 70, {Color::rgb(0xd9a98a), 2});
    });
    pack.picture(spa("arrow"), 50, 70, [](Picture& p) {
        p.polygon({{14, 2}, {36, 2}, {36, 36}, {48, 36}, {25, 68}, {2, 36}, {14, 36}},
                  softStyle(palette::rose, 2));
    });
}

// ---- the dish and the face tools -------------------------------------------------------

void faceToolPictures(Pack& pack) {
    pack.picture(spa("01_dish/frame"), 170, 600, [](Picture& p) {
        p.roundedRect(4, 4, 162, 592, 30, softStyle(Color::rgb(0xfff5e6), 3));
        p.roundedRect(16, 16, 138, 568, 22, {Fill::solid(palette::peach.lighter(0.75)), {}});
    });
    const Color cleanser[] = {palette::mint, palette::rose};
    for (int i = 0; i < 2; ++i) {
        const Color c = cleanser[i];
        pack.picture(spa("01_dish/cleanser00" + std::to_string(i + 1)), 90, 150, [c](Picture& p) {
            p.rect(40, 4, 10, 26, softStyle(palette::grey, 1));
            p.rect(28, 4, 34, 8, softStyle(palette::grey, 1));
            p.roundedRect(12, 30, 66, 116, 16, softStyle(c, 2));
            p.roundedRect(22, 60, 46, 44, 8, {Fill::solid(palette::white.withAlpha(0.8)), {}});
            p.circle(45, 82, 10, {Fill::solid(c.lighter(0.3)), {}});
        });
        // The foam the cleanser leaves.
        pack.picture(spa("03_clean/bubble00" + std::to_string(i + 1)), 32, 32, [c](Picture& p) {
            p.circle(16, 16, 14,
                     {Fill::radial(palette::white, c.lighter(0.5).withAlpha(0.85)),
                      {palette::white, 2}});
            p.circle(11, 11, 4, {Fill::solid(palette::white), {}});
        });
    }
    // Masks: the bowl in the dish, the colour the brush carries, the colour on her face.
    const Color masks[] = {Color::rgb(0x9bd48a), Color::rgb(0xf5a3c0), Color::rgb(0xa9b8f0)};
    for (int i = 0; i < 3; ++i) {
        const Color c = masks[i];
        const std::string n = "00" + std::to_string(i + 1);
        pack.picture(spa("01_dish/mask" + n), 110, 80, [c](Picture& p) {
            p.ellipse(55, 46, 52, 30, softStyle(palette::white, 2));
            p.ellipse(55, 34, 44, 14, softStyle(c, 1));
        });
        pack.picture(spa("05_mask/maskbrush" + n), 60, 200, [c](Picture& p) {
            p.roundedRect(24, 4, 12, 140, 6, softStyle(Color::rgb(0xc89a6a), 1));
            p.rect(20, 140, 20, 14, softStyle(palette::grey, 1));
            p.roundedRect(8, 150, 44, 46, 18, softStyle(c, 2));
        });
        pack.picture(spa("05_mask/mask" + n), 300, 380, [c](Picture& p) {
            // The face's oval, with the eyes (and brows) and the mouth left free.
            p.ellipse(150, 190, 146, 186, {Fill::solid(c.withAlpha(0.95)), {}});
            for (int k = 0; k < 24; ++k)
                p.circle(40 + (k * 53) % 220, 60 + (k * 97) % 270, 4,
                         {Fill::solid(c.lighter(0.35).withAlpha(0.8)), {}});
            p.erase(90, 128, 44, 34);
            p.erase(210, 128, 44, 34);
            p.erase(150, 280, 46, 22);
        });
    }
    // Cucumber and lemon: the plate in the dish, the slices on it, the slice on an eye.
    const Color rind[] = {Color::rgb(0x3f8f3a), Color::rgb(0xe8c52c)};
    const Color flesh[] = {Color::rgb(0xcdebb2), Color::rgb(0xfff2a0)};
    for (int i = 0; i < 2; ++i) {
        const Color r = rind[i], f = flesh[i];
        const std::string n = "00" + std::to_string(i + 1);
        pack.picture(spa("01_dish/cuke" + n), 130, 110, [](Picture& p) {
            p.ellipse(65, 60, 62, 46, softStyle(palette::white, 2));
            p.ellipse(65, 60, 48, 34, {Fill::solid(palette::sky.lighter(0.7)), {}});
        });
        const auto slice = [r, f](Picture& p) {
            const double c = p.width() / 2.0, radius = c - 2;
            p.circle(c, c, radius, softStyle(r, 1));
            p.circle(c, c, radius * 0.84, {Fill::solid(f), {}});
            for (int k = 0; k < 6; ++k) {
                const double a = k * 3.14159265 / 3;
                p.ellipse(c + radius * 0.4 * std::cos(a), c + radius * 0.4 * std::sin(a),
                          radius * 0.1, radius * 0.06, {Fill::solid(r.lighter(0.3)), {}});
            }
        };
        pack.picture(spa("06_cuke/slice" + n), 56, 56, slice);
        pack.picture(spa("06_cuke/eyecuke" + n), 84, 84, slice);
    }

    // The shower: its head (where it is held) up left, the hose down right; water falls from
    // the head onto the point 100 below it.
    pack.picture(spa("03_clean/shower"), 170, 190, [](Picture& p) {
        p.line(90, 90, 166, 186, {palette::grey.darker(0.2), 14});
        p.circle(62, 66, 52, softStyle(Color::rgb(0xdfe6ee), 3));
        p.circle(62, 66, 36, softStyle(Color::rgb(0xa9c3dc), 2));
        for (int k = 0; k < 7; ++k)
            p.circle(44 + (k % 3) * 18, 50 + (k / 3) * 16, 3, {Fill::solid(palette::ink), {}});
    });
    pack.picture(spa("stage"), 160, 420, [](Picture& p) {
        p.roundedRect(4, 4, 152, 412, 28, softStyle(palette::lilac.lighter(0.55), 3));
    });
    // The pimple tool: its loop is the tip, at the bottom.
    pack.picture(spa("04_pimple/trasing"), 40, 200, [](Picture& p) {
        p.roundedRect(15, 4, 10, 170, 5, softStyle(palette::grey, 1));
        p.circle(20, 186, 10, {Fill::none(), {palette::grey.darker(0.3), 4}});
    });
    pack.picture(spa("04_pimple/pimple"), 24, 24, [](Picture& p) {
        p.circle(12, 12, 10, {Fill::radial(Color::rgb(0xf07d74), Color::rgb(0xd9443f)), {}});
        p.circle(9, 9, 3, {Fill::solid(palette::white.withAlpha(0.7)), {}});
    });
    pack.picture(spa("04_pimple/acnemark"), 24, 24, [](Picture& p) {
        p.circle(12, 12, 9, {Fill::solid(Color::rgb(0xe0a08a, 0.6)), {}});
    });
    // Tweezers, open and closed: the points are the tip, at the bottom.
    const auto tweezers = [](double gap) {
        return [gap](Picture& p) {
            p.polygon({{22, 4}, {28, 4}, {25 - gap, 196}, {21 - gap, 196}},
                      softStyle(palette::grey, 1));
            p.polygon({{22, 4}, {28, 4}, {29 + gap, 196}, {25 + gap, 196}},
                      softStyle(palette::grey.darker(0.1), 1));
        };
    };
    pack.picture(spa("07_eyebrow/razoropen"), 50, 200, tweezers(10));
    pack.picture(spa("07_eyebrow/razorclose"), 50, 200, tweezers(0));
    // A stray hair in the middle of a box a finger can find.
    pack.picture(spa("07_eyebrow/hair"), 40, 40, [](Picture& p) {
        p.line(18, 9, 22, 31, {kHair.darker(0.2), 3});
    });
}

void facePictures(Pack& pack) {
    // Face layout coordinates have y up; these pictures have y down.
    pack.picture(spa("model/head"), kModelWidth, kModelHeight, [](Picture& p) {
        const Style hair = softStyle(kHair, 2);
        // Hair spread on the pillow, the ears, the face, the fringe.
        p.ellipse(210, 240, 204, 236, hair);
        p.ellipse(42, 300, 40, 150, hair);
        p.ellipse(378, 300, 40, 150, hair);
        p.ellipse(62, 250, 22, 36, softStyle(kSkin, 2));
        p.ellipse(358, 250, 22, 36, softStyle(kSkin, 2));
        p.ellipse(210, 260, 150, 190,
                  {Fill::linear(kSkin.lighter(0.2), kSkin), {kSkin.darker(0.25), 2}});
        p.polygon({{70, 120},
                   {110, 40},
                   {210, 14},
                   {310, 40},
                   {350, 120},
                   {300, 84},
                   {250, 104},
                   {210, 80},
                   {160, 104},
                   {120, 84}},
                  hair);
        // Brows, open eyes, nose, mouth, blush.
        for (double x : {150.0, 270.0}) {
            p.polygon({{x - 36, 176}, {x - 10, 162}, {x + 34, 166}, {x + 34, 172}, {x - 10, 170}},
                      {Fill::solid(kHair), {}});
            p.ellipse(x, 210, 30, 15, softStyle(palette::white, 2));
            p.circle(x, 210, 12, {Fill::solid(Color::rgb(0x6a4a8c)), {}});
            p.circle(x, 210, 6, {Fill::solid(palette::ink), {}});
            p.circle(x + 4, 205, 3, {Fill::solid(palette::white), {}});
            p.line(x - 32, 202, x + 32, 202, {palette::ink, 3});
        }
        p.line(206, 250, 200, 282, {kSkin.darker(0.3), 3});
        p.line(200, 282, 214, 284, {kSkin.darker(0.3), 3});
        p.polygon({{176, 340},
                   {193, 352},
                   {210, 356},
                   {227, 352},
                   {244, 340},
                   {228, 362},
                   {210, 368},
                   {192, 362}},
                  softStyle(Color::rgb(0xe86a86), 1));
        p.ellipse(120, 300, 28, 16, {Fill::solid(palette::rose.withAlpha(0.35)), {}});
        p.ellipse(300, 300, 28, 16, {Fill::solid(palette::rose.withAlpha(0.35)), {}});
    });
    // Closed lids over the eyes at (150, 290) and (270, 290) of the face layout.
    pack.picture(spa("model/eyeclose"), 300, 70, [](Picture& p) {
        for (double x : {90.0, 210.0}) {
            p.ellipse(x, 35, 34, 18, {Fill::solid(kSkin.darker(0.04)), {}});
            p.line(x - 32, 38, x - 10, 44, {palette::ink, 3});
            p.line(x - 10, 44, x + 10, 44, {palette::ink, 3});
            p.line(x + 10, 44, x + 32, 38, {palette::ink, 3});
        }
    });
    pack.picture(spa("model/pandaeye"), 300, 50, [](Picture& p) {
        for (double x : {90.0, 210.0})
            p.ellipse(x, 22, 36, 13,
                      {Fill::radial(Color::rgb(0x7a5f86, 0.55), Color::rgb(0x7a5f86, 0)), {}});
    });
}

Layout modelLayout() {
    Layout m;
    m.root = layer("model").sized(kModelWidth, kModelHeight);
    // Where the pimples and the stray hairs are, in the face layout's space.
    const Vec pimples[] = {{170, 385}, {250, 390}, {115, 215}, {305, 220}, {245, 200}, {205, 92}};
    const Vec hairs[] = {{112, 350}, {178, 352}, {242, 352}, {308, 350}};
    Node pimpleLayer = layer("pimpleLayer").sized(kModelWidth, kModelHeight).z(4);
    for (int i = 0; i < 6; ++i)
        pimpleLayer.add(sprite("pimple00" + std::to_string(i + 1), spa("04_pimple/pimple"))
                            .at(pimples[i].x, pimples[i].y)
                            .anchor(0.5, 0.5));
    Node eyebrowLayer = layer("eyebrowLayer").sized(kModelWidth, kModelHeight).z(3);
    for (int i = 0; i < 4; ++i)
        eyebrowLayer.add(sprite("hair00" + std::to_string(i + 1), spa("07_eyebrow/hair"))
                             .at(hairs[i].x, hairs[i].y)
                             .anchor(0.5, 0.5)
                             .rotated(i % 2 ? 12 : -12));
    m.root.add({
        sprite("head", spa("model/head")).at(210, 250).anchor(0.5, 0.5).z(0),
        sprite("pandaEye", spa("model/pandaeye")).at(210, 262).anchor(0.5, 0.5).z(1),
        sprite("eyeClose", spa("model/eyeclose")).at(210, 290).anchor(0.5, 0.5).z(2),
        std::move(eyebrowLayer),
        std::move(pimpleLayer),
        // The painted mask shows at this z-order, over the pimples, under the slices.
        sprite("mask", spa("05_mask/mask001")).at(210, 240).anchor(0.5, 0.5).z(5),
        sprite("cuke001", spa("06_cuke/eyecuke001")).at(150, 290).anchor(0.5, 0.5).hidden().z(7),
        sprite("cuke002", spa("06_cuke/eyecuke001")).at(270, 290).anchor(0.5, 0.5).hidden().z(7),
        // The foam lies on the mask's area (its space is the mask's).
        layer("bubbleLayer").sized(300, 380).at(60, 50).z(8),
        singleNode("eyePoint001").sized(40, 40).at(130, 270).z(9),
        singleNode("eyePoint002").sized(40, 40).at(250, 270).z(9),
        singleNode("face").at(210, 240).z(10),
    });
    return m;
}

Layout tipLayout() {
    Layout t;
    t.root = layer("tip").sized(110, 110);
    t.root.add(sprite("dot", spa("tip")).at(55, 55).anchor(0.5, 0.5));
    t.duration = 40;
    t.ranges = {{"aniClick", 0, 40}};
    t.timelines = {
        {"dot", Property::Scale, {key(0).at(1, 1), key(20).at(1.2, 1.2), key(40).at(1, 1)}}};
    return t;
}

// ---- the legs ----------------------------------------------------------------------------

// A leg picture: both shins and the knee, wider at the top.
void legShape(Picture& p, const Style& style) {
    p.polygon({{2, 2}, {110, 2}, {101, 298}, {11, 298}}, style);
}

void legPictures(Pack& pack) {
    pack.picture(spa("02_unhairing/leghair"), kLegPictureW, kLegPictureH, [](Picture& p) {
        for (int k = 0; k < 70; ++k) {
            const double x = 14 + (k * 37) % 84, y = 8 + (k * 61) % 284;
            p.line(x, y, x + 3 + k % 3, y - 9, {kHair.withAlpha(0.75), 1.5});
        }
    });
    pack.picture(spa("02_unhairing/depilatory"), kLegPictureW, kLegPictureH, [](Picture& p) {
        legShape(p, {Fill::linear(Color::rgb(0xfde3f0), Color::rgb(0xf7c6de)), {}});
        for (int k = 0; k < 12; ++k)
            p.ellipse(24 + (k * 29) % 64, 20 + (k * 47) % 260, 10, 5,
                      {Fill::solid(palette::white.withAlpha(0.7)), {}});
    });
    pack.picture(spa("02_unhairing/hurtleg"), kLegPictureW, kLegPictureH, [](Picture& p) {
        legShape(p, {Fill::radial(Color::rgb(0xe8626a, 0.55), Color::rgb(0xe8626a, 0.3)), {}});
    });
    pack.picture(spa("02_unhairing/lotionall"), kLegPictureW, kLegPictureH, [](Picture& p) {
        legShape(p, {Fill::linear(palette::white.withAlpha(0.9), palette::sky.lighter(0.7)), {}});
    });
    pack.picture(spa("02_unhairing/lotionsmall"), 56, 40, [](Picture& p) {
        p.ellipse(28, 22, 26, 16,
                  {Fill::radial(palette::white, palette::sky.lighter(0.6)), {palette::sky, 2}});
    });
    // Wax strips: laid on, ready to pull (a lifted tab), pulled off (curled, with hairs).
    const Color wax = Color::rgb(0xf6e3b8);
    pack.picture(spa("02_unhairing/removal"), 90, 48,
                 [wax](Picture& p) { p.roundedRect(3, 3, 84, 42, 8, softStyle(wax, 2)); });
    pack.picture(spa("02_unhairing/removalsend"), 90, 48, [wax](Picture& p) {
        p.roundedRect(3, 3, 84, 42, 8, softStyle(wax, 2));
        p.polygon({{62, 3}, {87, 3}, {87, 24}}, softStyle(palette::gold, 1));
    });
    pack.picture(spa("02_unhairing/removaldown"), 90, 48, [wax](Picture& p) {
        p.roundedRect(3, 10, 84, 30, 12, softStyle(wax.darker(0.05), 2));
        for (int k = 0; k < 9; ++k)
            p.line(12 + k * 8, 18, 15 + k * 8, 30, {kHair, 1.5});
    });
    pack.picture(spa("02_unhairing/stage02"), 170, 440, [](Picture& p) {
        p.roundedRect(4, 4, 162, 432, 28, softStyle(palette::mint.lighter(0.55), 3));
    });
    pack.picture(spa("02_unhairing/leghairbrush"), 56, 190, [](Picture& p) {
        p.roundedRect(22, 4, 12, 130, 6, softStyle(Color::rgb(0xc89a6a), 1));
        p.roundedRect(6, 130, 44, 56, 12, softStyle(Color::rgb(0xf7c6de), 2));
    });
    pack.picture(spa("02_unhairing/removaltool"), 90, 48, [wax](Picture& p) {
        p.roundedRect(3, 3, 84, 42, 8, softStyle(wax, 2));
        p.line(12, 24, 78, 24, {palette::gold, 3});
    });
    // The lotion tube, nozzle up: the nozzle is the tip.
    pack.picture(spa("02_unhairing/lotion"), 60, 160, [](Picture& p) {
        p.polygon({{24, 2}, {36, 2}, {38, 22}, {22, 22}}, softStyle(palette::grey, 1));
        p.roundedRect(8, 22, 44, 134, 10, softStyle(palette::sky, 2));
        p.fitText("lotion", 10, 70, 40, 30, 14, palette::ink);
    });
}

// ---- the clock -------------------------------------------------------------------------------

// The dial sits up and right of the skeleton's origin, so that at (730, 160) it is just off the
// right edge and at (450, 160) it shows below her face.
Skeleton clockSkeleton() {
    Skeleton s;
    s.width = 130;
    s.height = 130;
    s.bones = {
        {.name = "root"},
        {.name = "dial", .parent = "root", .x = 110, .y = 80},
        {.name = "hand", .parent = "dial", .length = 44, .rotation = 90},
    };
    s.slots = {
        {.name = "dial", .bone = "dial", .attachment = "dial"},
        {.name = "hand", .bone = "hand", .attachment = "hand"},
    };
    s.skins = {{"default",
                {
                    {"dial", "dial", {.width = 120, .height = 120}},
                    {"hand", "hand", {.x = 20, .rotation = -90, .width = 8, .height = 48}},
                }}};
    s.animations = {
        {.name = "aniIdle",
         .bones = {{"dial", BoneProperty::Rotate, {{0, 0}, {0.5, 6}, {1.0, -6}, {1.5, 0}}}}},
        {.name = "aniStart",
         .bones = {{"hand",
                    BoneProperty::Rotate,
                    {{0, 0}, {0.75, -90}, {1.5, -180}, {2.25, -270}, {3.0, -360}}},
                   {"dial", BoneProperty::Scale, {{0, 1, 1}, {2.8, 1, 1}, {3.0, 1.1, 1.1}}}}},
    };
    s.regions = {
        {"dial", 120, 120,
         [](Picture& p) {
             p.circle(60, 60, 56, softStyle(palette::white, 4));
             for (int k = 0; k < 12; ++k) {
                 const double a = k * 3.14159265 / 6;
                 p.circle(60 + 44 * std::cos(a), 60 + 44 * std::sin(a), 3,
                          {Fill::solid(palette::ink), {}});
             }
             p.circle(60, 60, 5, {Fill::solid(palette::rose), {}});
         }},
        {"hand", 8, 48,
         [](Picture& p) {
             p.roundedRect(1, 1, 6, 46, 3, {Fill::solid(palette::rose), {}});
         }},
    };
    return s;
}

// ---- effects -------------------------------------------------------------------------------

void effects(Pack& pack) {
    const auto sparkle = [](Picture& p) {
        p.star(12, 12, 11, 4, 5, {Fill::radial(palette::white, palette::lemon), {}});
    };
    const auto bubble = [](Picture& p) {
        p.circle(12, 12, 10,
                 {Fill::radial(palette::white.withAlpha(0.2), palette::white),
                  {palette::sky.lighter(0.5), 1}});
    };
    const auto drop = [](Picture& p) {
        p.ellipse(12, 12, 5, 10, {Fill::radial(palette::white, palette::sky), {}});
    };
    // A puff of foam where the cleanser is rubbed.
    ParticleEmitter foam;
    foam.maxParticles = 8;
    foam.duration = 0.2;
    foam.angleVariance = 180;
    foam.speed = 40;
    foam.lifespan = 0.5;
    foam.lifespanVariance = 0.1;
    foam.startSize = 16;
    foam.gravityY = 20;
    foam.startColor = Color::rgb(0xffffff);
    foam.blendFuncSource = 1;
    foam.blendFuncDestination = 771;
    pack.particleEmbedded("particles/spa_001.plist", foam, 24, bubble);
    // A pimple pressed out, a stray hair plucked.
    ParticleEmitter pop = foam;
    pop.maxParticles = 10;
    pop.speed = 70;
    pop.startColor = Color::rgb(0xfff2a8);
    pack.particleEmbedded("particles/spa_002.plist", pop, 24, sparkle);
    ParticleEmitter pluck = pop;
    pluck.maxParticles = 6;
    pluck.startSize = 12;
    pack.particleEmbedded("particles/eyebrow.plist", pluck, 24, sparkle);
    // A leg healed, the dark circles gone, a step done: sparkles.
    ParticleEmitter burst;
    burst.maxParticles = 30;
    burst.duration = 0.4;
    burst.angleVariance = 180;
    burst.speed = 140;
    burst.speedVariance = 50;
    burst.lifespan = 0.8;
    burst.sourceVarianceX = 40;
    burst.sourceVarianceY = 60;
    burst.gravityY = 0;
    pack.particleEmbedded("particles/spa_003.plist", burst, 24, sparkle);
    ParticleEmitter eyes = burst;
    eyes.sourceVarianceX = 90;
    eyes.sourceVarianceY = 10;
    eyes.startColor = Color::rgb(0xd8f5ff);
    pack.particleEmbedded("particles/spa_004.plist", eyes, 24, sparkle);
    ParticleEmitter done = burst;
    done.maxParticles = 50;
    done.sourceVarianceX = 120;
    done.sourceVarianceY = 140;
    done.startColor = Color::rgb(0xffe0f0);
    pack.particleEmbedded("particles/spa_005.plist", done, 24, sparkle);
    // The shower's water, falling from its head while it is held.
    ParticleEmitter water;
    water.maxParticles = 60;
    water.duration = -1;
    water.angle = 270;
    water.angleVariance = 12;
    water.speed = 220;
    water.speedVariance = 30;
    water.lifespan = 0.45;
    water.lifespanVariance = 0.05;
    water.startSize = 14;
    water.finishSize = 10;
    water.sourceVarianceX = 20;
    water.sourceVarianceY = 4;
    water.gravityY = -200;
    water.startColor = Color::rgb(0xbfe6ff);
    water.blendFuncSource = 1;
    water.blendFuncDestination = 771;
    pack.particleEmbedded("particles/spa_shower.plist", water, 24, drop);
    // Glitter at the brush's tip while it paints.
    ParticleEmitter glitter;
    glitter.maxParticles = 24;
    glitter.duration = -1;
    glitter.angleVariance = 180;
    glitter.speed = 30;
    glitter.lifespan = 0.6;
    glitter.startSize = 14;
    glitter.gravityY = -20;
    pack.particleEmbedded("particles/makeup_004.plist", glitter, 24, sparkle);
}

// ---- the room ----------------------------------------------------------------------------

Node legPicture(const std::string& name, const std::string& picture, double x) {
    return sprite(name, spa("02_unhairing/" + picture)).at(x, kLegPictureY).anchor(0.5, 0.5);
}

Node wholeBody() {
    Node body = layer("wholebody").sized(kWidth, kHeight);
    body.add({
        sprite("body", spa("body")).at(384, 670).anchor(0.5, 0.5),
        legPicture("hurtleg001", "hurtleg", kLeg1X).hidden(),
        legPicture("hurtleg002", "hurtleg", kLeg2X).hidden(),
        legPicture("leghair001", "leghair", kLeg1X),
        legPicture("leghair002", "leghair", kLeg2X),
        legPicture("depilatory001", "depilatory", kLeg1X).opacity(0),
        legPicture("depilatory002", "depilatory", kLeg2X).opacity(0),
        legPicture("lotionall001", "lotionall", kLeg1X).opacity(0),
        legPicture("lotionall002", "lotionall", kLeg2X).opacity(0),
    });
    const double spotX[] = {kLeg1X, kLeg1X, kLeg2X, kLeg2X};
    const double spotY[] = {kSpotUpperY, kSpotLowerY, kSpotUpperY, kSpotLowerY};
    for (int i = 0; i < 4; ++i) {
        const std::string n = "00" + std::to_string(i + 1);
        body.add(sprite("removal" + n, spa("02_unhairing/removal"))
                     .at(spotX[i], spotY[i])
                     .anchor(0.5, 0.5)
                     .hidden());
        body.add(sprite("removaldown" + n, spa("02_unhairing/removaldown"))
                     .at(spotX[i], spotY[i] + 10)
                     .anchor(0.5, 0.5)
                     .hidden());
    }
    body.add({
        sprite("lotionsmall001", spa("02_unhairing/lotionsmall"))
            .at(kLeg1X, kLegPictureY)
            .anchor(0.5, 0.5)
            .hidden(),
        sprite("lotionsmall002", spa("02_unhairing/lotionsmall"))
            .at(kLeg2X, kLegPictureY)
            .anchor(0.5, 0.5)
            .hidden(),
        nestedLayout("model", kModel).at(kModelX, kModelY).scaled(kModelScale),
    });
    return body;
}

Node dish() {
    // Its picture is the layer's background: every child is a dish item.
    Node frame =
        layer("frame").sized(170, 600).anchor(0, 0.5).at(-170, 640).picture(spa("01_dish/frame"));
    frame.add(sprite("cleanser001", spa("01_dish/cleanser001")).at(85, 430).anchor(0.5, 0.5));
    frame.add(sprite("cleanser002", spa("01_dish/cleanser002")).at(85, 190).anchor(0.5, 0.5));
    const double maskY[] = {480, 300, 120};
    for (int i = 0; i < 3; ++i) {
        const std::string n = "00" + std::to_string(i + 1);
        frame.add(sprite("mask" + n, spa("01_dish/mask" + n)).at(85, maskY[i]).anchor(0.5, 0.5));
    }
    const double cukeY[] = {420, 180};
    for (int i = 0; i < 2; ++i) {
        const std::string n = "00" + std::to_string(i + 1);
        frame.add(sprite("cuke" + n, spa("01_dish/cuke" + n))
                      .at(85, cukeY[i])
                      .anchor(0.5, 0.5)
                      .add({sprite("001", spa("06_cuke/slice" + n)).at(42, 62).anchor(0.5, 0.5),
                            sprite("002", spa("06_cuke/slice" + n)).at(88, 56).anchor(0.5, 0.5)}));
    }
    return frame;
}

Layout roomLayout() {
    Layout room;
    room.root = layer("p002_spa002").sized(kWidth, kHeight);
    room.root.add({
        sprite("bg", spa("bg")).scaled(2).at(kWidth / 2.0, kHeight / 2.0).anchor(0.5, 0.5),
        wholeBody(),
        nestedLayout("circle001", kTip).at(384 - 55, 1110 - 55),
        nestedLayout("circle002", kTip).at(384 - 55, kLegPictureY - 55),
        dish(),
        sprite("hand", spa("hand")).at(415, 610).anchor(0.3, 0.9).hidden(),
        // The right tray for the pimple tool and the tweezers.
        layer("stage")
            .sized(160, 420)
            .anchor(1, 0.5)
            .at(kWidth + 160, 620)
            .picture(spa("stage"))
            .add({sprite("trasing", spa("04_pimple/trasing"))
                      .at(80, 110)
                      .anchor(0.5, 0.07)
                      .add(singleNode("dotNode").at(20, 14)),
                  sprite("razor", spa("07_eyebrow/razoropen"))
                      .at(80, 110)
                      .anchor(0.5, 0.04)
                      .hidden()
                      .add(singleNode("dotNode").at(25, 8))}),
        // Off the right edge; it works 320 further left.
        sprite("maskbrush", spa("05_mask/maskbrush001"))
            .at(880, 420)
            .anchor(0.5, 0.12)
            .add(singleNode("drawNode").at(30, 24)),
        // Its layout place is off the right edge; it works 240 further left. It comes after the
        // brush, whose touches cover the whole screen, so a finger on the shower is the shower's.
        sprite("shower", spa("03_clean/shower"))
            .at(880, 700)
            .anchor(62.0 / 170, 124.0 / 190)
            .add({singleNode("touch").sized(160, 180).at(5, 5),
                  singleNode("particleNode").at(62, 100), singleNode("drawNode").at(62, 24)}),
        skeleton("clock", kClock).at(730, 160),
        sprite("arrows001", spa("arrow")).at(384, 700).anchor(0.5, 0).hidden(),
        sprite("arrows002", spa("arrow")).at(384, 700).anchor(0.5, 0.5).hidden(),
        // The leg tray, off the right edge until the legs are treated.
        layer("stage02")
            .sized(170, 440)
            .anchor(1, 0.5)
            .at(kWidth + 170, 520)
            .picture(spa("02_unhairing/stage02"))
            .add({sprite("leghairbrush", spa("02_unhairing/leghairbrush"))
                      .at(85, 150)
                      .anchor(0.5, 0.08)
                      .hidden()
                      .add(singleNode("drawNode").at(28, 15)),
                  sprite("removal", spa("02_unhairing/removaltool"))
                      .at(85, 220)
                      .anchor(0.5, 0.5)
                      .hidden(),
                  sprite("lotion", spa("02_unhairing/lotion"))
                      .at(85, 110)
                      .anchor(0.5, 0.92)
                      .hidden()
                      .add(singleNode("drawNode").at(30, 147))}),
        // The frame every room shares: the story bubble and both bars.
        nestedLayout("story", "game/json/story.json"),
        nestedLayout("ui", "game/json/ui.json"),
        nestedLayout("ui002", "game/json/ui002.json"),
    });
    // "wholebody" zooms in on the face and back out.
    room.duration = 80;
    room.ranges = {{"aniFace001", 0, 40}, {"aniFace002", 40, 80}};
    room.timelines = {
        {"wholebody",
         Property::Position,
         {key(0).at(0, 0).ease(3), key(40).at(kZoomX, kZoomY).ease(3), key(80).at(0, 0)}},
        {"wholebody",
         Property::Scale,
         {key(0).at(1, 1).ease(3), key(40).at(kZoom, kZoom).ease(3), key(80).at(1, 1)}},
    };
    return room;
}

} // namespace

ASSETGEN_AREA(spa) {
    roomPictures(pack);
    faceToolPictures(pack);
    facePictures(pack);
    legPictures(pack);
    effects(pack);
    pack.skeleton(kClock, clockSkeleton());
    pack.layout(kTip, tipLayout());
    pack.layout(kModel, modelLayout());
    pack.layout(kRoom, roomLayout());
}
