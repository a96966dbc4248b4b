// The dress-up room, the wardrobe: its layout, the trays' thumbnails and tabs, the two sliding
// bars, the badges of the design garments and the sparkles on the heroine. The heroine herself,
// and every picture an item puts on her, are the heroine area's.
//
//   game/json/p005_dressUp.json                   the room
//   game/08_ui/06_dressUp/bg.png                  the dressing room behind her
//   game/08_ui/06_dressUp/bar.png                 the bars' panel
//   game/08_ui/06_dressUp/dressup.png, jewelry.png   the main bar's two doors
//   game/08_ui/06_dressUp/tab_<kind>001/002.png   a tray's tab, normal and selected
//   game/08_ui/06_dressUp/back001/002.png         back to the main bar
//   game/08_ui/06_dressUp/items/<kind>_<id>.png   a thumbnail for every tray item
//   game/08_ui/06_dressUp/dressLight.png          the glow behind the worn item
//   game/08_ui/06_dressUp/design.png              on a garment still to be tailored
//   game/08_ui/06_dressUp/jewelry_box.png, jewelry_lid.png, jewelry_shine.png
//                                                 the box that opens for the jewellery
//   game/08_ui/06_dressUp/finish.png, tips.png    the task run's own buttons
//   button/new.png                                on a garment just tailored
//   particles/dressup_001 002 003.plist           sparkles: long dress, skirt outfit, the rest
//   particles/p003.plist                          the glow of a finish button (every room's)
//
// The layout, in the 768 x 1363 design area: the heroine stands at (300, 230), so each kind's
// sparkle point lands on that kind; the bars are 220 wide down the right side, the main bar in
// view at x 548 and the item bar waiting beyond the right edge at x 790 (the room swaps them).
// The item bar holds two pages of four tabs with a back button each, and the eight trays below
// them: vertical lists of 160-point thumbnails, top down, five in view. The top 160 points are
// the scene base's bars ("ui", "ui002", nested).
#include "data/m_utils.h"
#include "pack/area_registry.h"
#include "packs/wardrobe_colors.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using namespace assetgen;

constexpr const char* kFolder = "game/08_ui/06_dressUp/";
constexpr const char* kBoldFont = "fonts/DejaVuSans-Bold.ttf";
constexpr const char* kFinishGlow = "particles/p003.plist";

// The bars.
constexpr double kBarX = 548, kBarAwayX = 790, kBarWidth = 220, kBarHeight = 1200;
// The bars' panel, clear of the advertising banner along the bottom edge.
constexpr double kPanelBottom = 122;
// The trays inside the item bar.
constexpr double kTrayX = 10, kTrayY = 135, kTrayWidth = 200, kTrayHeight = 760;
constexpr double kItemStep = 152;
constexpr int kThumbPixels = 144;

std::string pic(const std::string& name) {
    return std::string(kFolder) + name + ".png";
}

std::string threeDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

std::string thumbFile(const std::string& kind, int number) {
    return pic("items/" + kind + "_" + threeDigits(number));
}

// The normal picture ends in "001", the selected one in "002": the room swaps the digits.
std::string tabFile(const std::string& kind, const char* state) {
    return pic("tab_" + kind + state);
}

const std::vector<std::string> kClothesKinds = {"hair", "kilt", "maxiskit", "shoe"};
const std::vector<std::string> kJewelleryKinds = {"tiara", "necklace", "earings", "beg"};

// ---- drawing the garments small ------------------------------------------------------------
// In fractions of the picture, y downwards.

Point at(const Picture& p, double fx, double fy) {
    return {fx * p.width(), fy * p.height()};
}

std::vector<Point> points(const Picture& p, std::initializer_list<std::pair<double, double>> pts) {
    std::vector<Point> out;
    for (auto [x, y] : pts)
        out.push_back(at(p, x, y));
    return out;
}

// The heroine's three lengths of back hair and four fringes, on a little face.
void drawHair(Picture& p, int style) {
    const double w = p.width(), h = p.height();
    const Color hair = hairColor(style);
    const Style back = softStyle(hair, 2);
    const double lengths[] = {0.62, 0.76, 0.88};
    const double bottom = lengths[style % 3];
    switch ((style / 3) % 3) {
    case 0: // straight
        p.roundedRect(w * 0.22, h * 0.12, w * 0.56, h * (bottom - 0.12), w * 0.24, back);
        break;
    case 1: // waves down the sides
        p.polygon(points(p, {{0.32, 0.12},
                             {0.68, 0.12},
                             {0.82, 0.38},
                             {0.74, 0.52},
                             {0.82, bottom - 0.1},
                             {0.72, bottom},
                             {0.28, bottom},
                             {0.18, bottom - 0.1},
                             {0.26, 0.52},
                             {0.18, 0.38}}),
                  back);
        break;
    default: // full and round
        p.ellipse(w / 2, h * (0.12 + bottom) / 2, w * 0.32, h * (bottom - 0.12) / 2, back);
        break;
    }
    p.ellipse(w / 2, h * 0.4, w * 0.19, h * 0.21, softStyle(palette::peach, 1.5));
    p.circle(w * 0.43, h * 0.42, w * 0.018, {Fill::solid(palette::ink), {}});
    p.circle(w * 0.57, h * 0.42, w * 0.018, {Fill::solid(palette::ink), {}});
    const Style fringe = softStyle(hair.lighter(0.08), 1.5);
    switch (style % 4) {
    case 0: // straight bangs
        p.polygon(points(p, {{0.3, 0.33}, {0.36, 0.16}, {0.64, 0.16}, {0.7, 0.33}}), fringe);
        break;
    case 1: // swept to one side
        p.polygon(points(p, {{0.3, 0.4}, {0.35, 0.16}, {0.62, 0.15}, {0.71, 0.3}, {0.47, 0.29}}),
                  fringe);
        break;
    case 2: // parted in the middle
        p.polygon(points(p, {{0.3, 0.42},
                             {0.35, 0.16},
                             {0.5, 0.22},
                             {0.65, 0.16},
                             {0.7, 0.42},
                             {0.6, 0.26},
                             {0.5, 0.25},
                             {0.4, 0.26}}),
                  fringe);
        break;
    default: // curls
        for (int i = 0; i < 4; ++i)
            p.circle(w * (0.345 + 0.105 * i), h * 0.21, w * 0.07, fringe);
        break;
    }
}

// A short dress: bodice, belt and a flared skirt; every other one with sleeves.
void drawSkirtOutfit(Picture& p, int number, Color c) {
    const double w = p.width(), h = p.height();
    const Style s = softStyle(c, 2);
    if (number % 2 == 1) {
        p.roundedRect(w * 0.22, h * 0.15, w * 0.14, h * 0.18, w * 0.05, s);
        p.roundedRect(w * 0.64, h * 0.15, w * 0.14, h * 0.18, w * 0.05, s);
    }
    p.polygon(
        points(p,
               {{0.36, 0.12}, {0.64, 0.12}, {0.66, 0.42}, {0.86, 0.8}, {0.14, 0.8}, {0.34, 0.42}}),
        s);
    p.line(w * 0.33, h * 0.42, w * 0.67, h * 0.42, {c.darker(0.35), std::max(2.0, h * 0.03)});
}

// A long gown to the floor; some with a train, some narrow at the knee.
void drawLongDress(Picture& p, int number, Color c) {
    const Style s = softStyle(c, 2);
    if (number % 3 == 2) {
        p.polygon(points(p, {{0.36, 0.1},
                             {0.64, 0.1},
                             {0.66, 0.36},
                             {0.6, 0.66},
                             {0.82, 0.92},
                             {0.18, 0.92},
                             {0.4, 0.66},
                             {0.34, 0.36}}),
                  s);
    } else {
        p.polygon(
            points(
                p,
                {{0.38, 0.1}, {0.62, 0.1}, {0.64, 0.34}, {0.9, 0.92}, {0.1, 0.92}, {0.36, 0.34}}),
            s);
    }
    const double w = p.width(), h = p.height();
    p.line(w * 0.36, h * 0.34, w * 0.64, h * 0.34, {c.darker(0.3), std::max(2.0, h * 0.025)});
    if (number % 2 == 0) // straps
        for (double x : {0.41, 0.59})
            p.line(w * x, h * 0.04, w * x, h * 0.11, {c.darker(0.3), 2});
}

// A pair of heeled shoes.
void drawShoes(Picture& p, Color c) {
    const Style s = softStyle(c, 2);
    for (double dx : {0.0, 0.36}) {
        p.polygon(points(p, {{0.1 + dx, 0.62},
                             {0.2 + dx, 0.42},
                             {0.3 + dx, 0.5},
                             {0.5 + dx, 0.62},
                             {0.5 + dx, 0.7},
                             {0.14 + dx, 0.7}}),
                  s);
        p.rect(p.width() * (0.12 + dx), p.height() * 0.68, p.width() * 0.05, p.height() * 0.14, s);
    }
}

void drawTiara(Picture& p, int number, Color c) {
    const Style s = softStyle(c.lighter(0.1), 2);
    if (number == 9) { // only a back part: a ribbon round the head
        p.ellipse(p.width() / 2, p.height() * 0.55, p.width() * 0.38, p.height() * 0.2, s);
        p.erase(p.width() / 2, p.height() * 0.58, p.width() * 0.3, p.height() * 0.13);
        return;
    }
    p.polygon(points(p, {{0.14, 0.7},
                         {0.86, 0.7},
                         {0.86, 0.46},
                         {0.74, 0.28},
                         {0.62, 0.48},
                         {0.5, 0.18},
                         {0.38, 0.48},
                         {0.26, 0.28},
                         {0.14, 0.46}}),
              s);
    p.circle(p.width() * 0.5, p.height() * 0.56, p.width() * 0.05,
             {Fill::radial(palette::white, palette::sky), {palette::ink, 1}});
}

void drawNecklace(Picture& p, int number, Color c) {
    const double w = p.width(), h = p.height();
    constexpr int kPieces = 10;
    for (int i = 0; i < kPieces; ++i) {
        auto point = [&](int k) {
            const double t = double(k) / kPieces;
            return at(p, 0.18 + 0.64 * t, 0.22 + 0.36 * 4 * t * (1 - t));
        };
        const Point a = point(i), b = point(i + 1);
        p.line(a.x, a.y, b.x, b.y, {c.darker(0.2), std::max(2.0, h * 0.025)});
    }
    const Style gem = softStyle(c, 2);
    if (number % 2 == 0)
        p.heart(w / 2, h * 0.7, w * 0.16, gem);
    else
        p.circle(w / 2, h * 0.68, w * 0.08, gem);
}

void drawEarrings(Picture& p, int number, Color c) {
    const double w = p.width(), h = p.height();
    const Style s = softStyle(c, 2);
    for (double x : {0.34, 0.66}) {
        p.circle(w * x, h * 0.3, w * 0.04, {Fill::solid(palette::gold), {palette::ink, 1}});
        if (number % 2 == 0)
            p.ellipse(w * x, h * 0.55, w * 0.07, h * 0.16, s);
        else
            p.star(w * x, h * 0.52, w * 0.1, w * 0.045, 5, s);
    }
}

void drawBag(Picture& p, int number, Color c) {
    const double w = p.width(), h = p.height();
    const Style s = softStyle(c, 2);
    p.ellipse(w / 2, h * 0.34, w * 0.2, h * 0.18, s);
    p.erase(w / 2, h * 0.36, w * 0.14, h * 0.13);
    if (number % 2 == 0)
        p.roundedRect(w * 0.22, h * 0.36, w * 0.56, h * 0.42, w * 0.08, s);
    else
        p.polygon(points(p, {{0.28, 0.36}, {0.72, 0.36}, {0.82, 0.78}, {0.18, 0.78}}), s);
    p.rect(w * 0.46, h * 0.46, w * 0.08, h * 0.06, {Fill::solid(palette::gold), {}});
}

void drawItem(Picture& p, const std::string& kind, int number) {
    const Color c = garmentColor(kind, number);
    if (kind == MUtils::kKindHair)
        drawHair(p, number);
    else if (kind == MUtils::kKindKilt)
        drawSkirtOutfit(p, number, c);
    else if (kind == MUtils::kKindMaxiskit)
        drawLongDress(p, number, c);
    else if (kind == MUtils::kKindShoe)
        drawShoes(p, c);
    else if (kind == MUtils::kKindTiara)
        drawTiara(p, number, c);
    else if (kind == MUtils::kKindNecklace)
        drawNecklace(p, number, c);
    else if (kind == MUtils::kKindEarrings)
        drawEarrings(p, number, c);
    else
        drawBag(p, number, c);
}

// A card with the item on it and its id in the corner.
void drawThumb(Picture& p, const std::string& kind, int number) {
    const double w = p.width(), h = p.height();
    p.roundedRect(4, 4, w - 8, h - 8, 18,
                  {Fill::linear(palette::white, palette::rose.lighter(0.8)),
                   {palette::rose.darker(0.1), 2.5}});
    drawItem(p, kind, number);
    p.text(threeDigits(number), w - 14, h - 18, 18, palette::ink.lighter(0.25), Align::Right);
}

// ---- the room's pictures -----------------------------------------------------------------

void backdrop(Pack& pack) {
    // Drawn at half the design size and shown twice as large.
    pack.picture(pic("bg"), 384, 682, [](Picture& p) {
        // Striped wallpaper down to the skirting, then the floorboards.
        p.rect(0, 0, 384, 682, {Fill::linear(Color::rgb(0xfbe7f0), Color::rgb(0xf3d3e6)), {}});
        for (int i = 0; i < 12; ++i)
            p.rect(i * 32 + 8, 0, 12, 560, {Fill::solid(palette::white.withAlpha(0.35)), {}});
        p.rect(0, 560, 384, 122, {Fill::linear(Color::rgb(0xd9a77c), Color::rgb(0xb9825a)), {}});
        for (int i = 1; i < 5; ++i)
            p.line(0, 560 + i * 24, 384, 560 + i * 24, {Color::rgb(0xa06f4b), 1.5});
        p.rect(0, 552, 384, 10, {Fill::solid(palette::white), {palette::grey, 1}});
        // The tall mirror she stands in front of.
        p.roundedRect(50, 110, 200, 420, 100,
                      {Fill::linear(Color::rgb(0xe9f4fb), Color::rgb(0xc6dff0)),
                       {palette::gold.darker(0.15), 8}});
        p.line(90, 200, 130, 150, {palette::white.withAlpha(0.8), 6});
        p.line(95, 250, 165, 165, {palette::white.withAlpha(0.6), 4});
        // A round rug under her feet.
        p.ellipse(150, 575, 120, 26, softStyle(palette::lilac.lighter(0.3), 2));
        // Curtains at the top.
        p.polygon({{0, 0}, {384, 0}, {384, 36}, {192, 60}, {0, 36}},
                  softStyle(palette::rose.darker(0.05), 2));
        // Hangers on a rail behind the bars.
        p.line(270, 120, 384, 120, {palette::grey.darker(0.2), 4});
        for (int i = 0; i < 4; ++i) {
            const double x = 288 + i * 26;
            p.polygon({{x - 10, 130}, {x + 10, 130}, {x + 14, 190}, {x - 14, 190}},
                      softStyle(Color::hsl(40.0 + 70 * i, 0.6, 0.7), 1.5));
        }
    });
    pack.picture(pic("bar"), 110, 540, [](Picture& p) {
        p.roundedRect(3, 3, 104, 534, 16, softStyle(palette::white.withAlpha(0.82), 2));
    });
}

void mainBarDoors(Pack& pack) {
    pack.picture(pic("dressup"), 180, 200, [](Picture& p) {
        p.roundedRect(4, 4, 172, 192, 28, softStyle(palette::rose.lighter(0.2), 3));
        p.polygon({{72, 30}, {108, 30}, {112, 70}, {146, 140}, {34, 140}, {68, 70}},
                  softStyle(palette::white, 2));
        p.text("Clothes", 90, 168, 26, palette::ink, Align::Center, FontStyle::Bold);
    });
    pack.picture(pic("jewelry"), 180, 200, [](Picture& p) {
        p.roundedRect(4, 4, 172, 192, 28, softStyle(palette::lilac.lighter(0.2), 3));
        p.polygon({{40, 120},
                   {140, 120},
                   {140, 80},
                   {122, 50},
                   {106, 82},
                   {90, 30},
                   {74, 82},
                   {58, 50},
                   {40, 80}},
                  softStyle(palette::gold.lighter(0.2), 2));
        p.text("Jewellery", 90, 168, 24, palette::ink, Align::Center, FontStyle::Bold);
    });
}

void tabs(Pack& pack) {
    for (const auto* kinds : {&kClothesKinds, &kJewelleryKinds}) {
        for (const std::string& kind : *kinds) {
            for (int state = 1; state <= 2; ++state) {
                const bool selected = state == 2;
                pack.picture(
                    tabFile(kind, selected ? "002" : "001"), 96, 88, [kind, selected](Picture& p) {
                        const Color base = selected ? palette::gold.lighter(0.25) : palette::white;
                        p.roundedRect(3, 3, 90, 82, 16,
                                      {Fill::linear(base, base.darker(0.06)),
                                       {selected ? palette::gold.darker(0.25) : palette::grey,
                                        selected ? 4.0 : 2.0}});
                        drawItem(p, kind, 1);
                    });
            }
        }
    }
    for (int state = 1; state <= 2; ++state) {
        const bool pressed = state == 2;
        pack.picture(pic(pressed ? "back002" : "back001"), 72, 72, [pressed](Picture& p) {
            p.circle(36, 36, 32, softStyle(pressed ? palette::sky.darker(0.1) : palette::sky, 2));
            p.polygon({{20, 36}, {40, 18}, {40, 28}, {54, 28}, {54, 44}, {40, 44}, {40, 54}},
                      softStyle(palette::white, 1.5));
        });
    }
}

void thumbs(Pack& pack) {
    for (const std::string& kind : MUtils::getGarmentKinds())
        for (int number = 1; number <= MUtils::getGarmentItemCount(kind); ++number)
            pack.picture(thumbFile(kind, number), kThumbPixels, kThumbPixels,
                         [kind, number](Picture& p) { drawThumb(p, kind, number); });
}

void badges(Pack& pack) {
    // Behind the worn item's card: a gold glow wider than the card, with rays.
    pack.picture(pic("dressLight"), 196, 196, [](Picture& p) {
        p.star(98, 98, 97, 70, 12,
               {Fill::radial(palette::gold.withAlpha(0.95), palette::lemon.withAlpha(0.2)), {}});
        p.circle(98, 98, 84,
                 {Fill::radial(palette::white, palette::gold.lighter(0.2).withAlpha(0.9)), {}});
    });
    pack.picture(pic("design"), 76, 44, [](Picture& p) {
        p.roundedRect(2, 2, 72, 40, 12, softStyle(palette::sky.darker(0.1), 2));
        p.fitText("design", 6, 6, 64, 32, 18, palette::white, FontStyle::Bold);
    });
    pack.picture("button/new.png", 64, 44, [](Picture& p) {
        p.star(32, 22, 30, 20, 10, softStyle(Color::rgb(0xff5f7e), 2));
        p.fitText("NEW", 12, 10, 40, 24, 16, palette::white, FontStyle::Bold);
    });
}

void jewelleryBox(Pack& pack) {
    pack.picture(pic("jewelry_box"), 110, 70, [](Picture& p) {
        p.roundedRect(3, 3, 104, 64, 10, softStyle(palette::rose.darker(0.1), 2.5));
        p.rect(48, 3, 14, 64, {Fill::solid(palette::gold), {}});
    });
    pack.picture(pic("jewelry_lid"), 116, 28, [](Picture& p) {
        p.roundedRect(2, 2, 112, 24, 8, softStyle(palette::rose, 2.5));
        p.rect(51, 2, 14, 24, {Fill::solid(palette::gold), {}});
    });
    pack.picture(pic("jewelry_shine"), 120, 90, [](Picture& p) {
        p.ellipse(60, 60, 56, 30,
                  {Fill::radial(palette::lemon.withAlpha(0.9), palette::lemon.withAlpha(0)), {}});
        for (int i = 0; i < 3; ++i)
            p.star(30 + 30 * i, 28 + 10 * (i % 2), 12, 4, 4, {Fill::solid(palette::white), {}});
    });
}

void taskButtons(Pack& pack) {
    pack.placeholder(
        pic("finish"), 96, 96,
        {.label = "finish", .shape = Shape::Circle, .autoColor = false, .color = palette::gold});
    pack.placeholder(
        pic("tips"), 96, 96,
        {.label = "?", .shape = Shape::Circle, .autoColor = false, .color = palette::lilac});
}

void effects(Pack& pack) {
    const auto star = [](Picture& p) {
        p.star(12, 12, 11, 4, 5, {Fill::radial(palette::white, palette::lemon), {}});
    };
    const auto heart = [](Picture& p) {
        p.heart(12, 13, 20, {Fill::radial(palette::white, palette::rose), {}});
    };
    const auto petal = [](Picture& p) {
        p.ellipse(12, 12, 10, 6, {Fill::radial(palette::white, palette::lilac), {}});
    };
    // The long dress: petals drifting down the length of the gown.
    ParticleEmitter gown;
    gown.maxParticles = 50;
    gown.duration = 0.5;
    gown.angle = 270;
    gown.angleVariance = 40;
    gown.speed = 80;
    gown.gravityY = -40;
    gown.lifespan = 1.0;
    gown.sourceVarianceX = 110;
    gown.sourceVarianceY = 200;
    gown.startColor = Color::rgb(0xf1d8ff);
    pack.particleEmbedded("particles/dressup_001.plist", gown, 24, petal);
    // The skirt outfit: hearts bursting from the waist.
    ParticleEmitter skirt;
    skirt.maxParticles = 36;
    skirt.duration = 0.35;
    skirt.angleVariance = 180;
    skirt.speed = 170;
    skirt.lifespan = 0.8;
    skirt.sourceVarianceX = 60;
    skirt.sourceVarianceY = 60;
    skirt.gravityY = 0;
    pack.particleEmbedded("particles/dressup_002.plist", skirt, 24, heart);
    // Everything else: a little star burst.
    ParticleEmitter burst;
    burst.maxParticles = 28;
    burst.duration = 0.25;
    burst.angleVariance = 180;
    burst.speed = 130;
    burst.lifespan = 0.6;
    burst.gravityY = 0;
    burst.startColor = Color::rgb(0xfff2a8);
    pack.particleEmbedded("particles/dressup_003.plist", burst, 24, star);
    // Round a finish button, for as long as it is there.
    if (!pack.manifest().find(kFinishGlow)) {
        ParticleEmitter glow;
        glow.emitterType = 1;
        glow.maxParticles = 20;
        glow.duration = -1;
        glow.maxRadius = 56;
        glow.minRadius = 50;
        glow.rotatePerSecond = 140;
        glow.lifespan = 0.9;
        glow.startSize = 16;
        glow.startColor = Color::rgb(0xfff2a8);
        glow.positionType = 1;
        pack.particleEmbedded(kFinishGlow, glow, 24, star);
    }
}

// ---- the layout ----------------------------------------------------------------------------

Node tray(const std::string& kind) {
    Node list = scrollView(kind + "ScrollView")
                    .vertical()
                    .sized(kTrayWidth, kTrayHeight)
                    .clipped()
                    .at(kTrayX, kTrayY);
    if (kind != MUtils::kKindHair) list.hidden();
    for (int number = 1; number <= MUtils::getGarmentItemCount(kind); ++number)
        list.add(sprite(threeDigits(number), thumbFile(kind, number))
                     .anchor(0.5, 0.5)
                     .at(kTrayWidth / 2, kTrayHeight - kItemStep / 2 - kItemStep * (number - 1)));
    return list;
}

Node page(const std::string& name, const std::string& back, const char* title,
          const std::vector<std::string>& kinds) {
    Node p = layer(name).sized(kBarWidth, kBarHeight);
    p.add({
        sprite(back, pic("back001")).anchor(0.5, 0.5).at(48, 1150),
        text(name + "Title", title)
            .withFont(kBoldFont, 24)
            .textColored({90, 40, 110})
            .anchor(0.5, 0.5)
            .at(144, 1150),
    });
    for (size_t i = 0; i < kinds.size(); ++i)
        p.add(sprite(kinds[i], tabFile(kinds[i], "001"))
                  .anchor(0.5, 0.5)
                  .at(i % 2 == 0 ? 58 : 162, i < 2 ? 1055 : 955));
    return p;
}

Layout room() {
    Node itemBar = layer("bar02").sized(kBarWidth, kBarHeight).at(kBarAwayX, 0);
    itemBar.add({
        sprite("bar02Bg", pic("bar")).anchor(0.5, 0).scaled(2).at(kBarWidth / 2, kPanelBottom),
        page("page01", "back01", "Clothes", kClothesKinds),
        page("page02", "back02", "Jewellery", kJewelleryKinds).hidden(),
    });
    for (const std::string& kind : MUtils::getGarmentKinds())
        itemBar.add(tray(kind));

    Layout ui;
    ui.root = layer("p005_dressUp").sized(768, 1363);
    ui.root.add({
        sprite("bg", pic("bg")).scaled(2).anchor(0.5, 0.5).at(384, 681.5),
        sprite("jewelryBox", pic("jewelry_box"))
            .anchor(0.5, 0.5)
            .at(468, 190)
            .add({
                sprite("jewelryShine", pic("jewelry_shine")).anchor(0.5, 0.5).at(55, 70).opacity(0),
                sprite("jewelryLid", pic("jewelry_lid")).anchor(0, 0.5).at(-3, 70),
            }),
        skeleton("model", "game/skeleton/girl_model/model.json").at(300, 230),
        layer("bar01")
            .sized(kBarWidth, kBarHeight)
            .at(kBarX, 0)
            .add({
                sprite("bar01Bg", pic("bar"))
                    .anchor(0.5, 0)
                    .scaled(2)
                    .at(kBarWidth / 2, kPanelBottom),
                sprite("dressup", pic("dressup")).anchor(0.5, 0.5).at(kBarWidth / 2, 820),
                sprite("jewelry", pic("jewelry")).anchor(0.5, 0.5).at(kBarWidth / 2, 560),
            }),
        itemBar,
        // The task run's own buttons, where the top bar's finish and next sit.
        button("finish", pic("finish")).anchor(0.5, 0.5).at(708, 1290).hidden(),
        button("tips", pic("tips")).anchor(0.5, 0.5).at(708, 1170).hidden(),
        nestedLayout("ui", "game/json/ui.json"),
        nestedLayout("ui002", "game/json/ui002.json"),
    });
    // The jewellery box opens while the jewellery is out and closes after.
    ui.duration = 40;
    ui.timelines = {
        {"jewelryLid",
         Property::RotationSkew,
         {key(0).at(0, 0).ease(2), key(20).at(-40, -40), key(40).at(0, 0)}},
        {"jewelryShine", Property::Alpha, {key(0).value(0), key(20).value(255), key(40).value(0)}},
    };
    ui.ranges = {{"ani01To02", 0, 20}, {"ani02To01", 20, 40}};
    return ui;
}

} // namespace

ASSETGEN_AREA(dressup) {
    backdrop(pack);
    mainBarDoors(pack);
    tabs(pack);
    thumbs(pack);
    badges(pack);
    jewelleryBox(pack);
    taskButtons(pack);
    effects(pack);
    pack.layout("game/json/p005_dressUp.json", room());
}
