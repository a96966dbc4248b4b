// The heroine: the one rig of every room that shows a dressed girl (the wardrobe, the stage, the
// photo studio, the voting and the match; the rivals are dressed on it too), the garment
// pictures of every item the wardrobe's trays offer, the rivals' skin tones and the empty
// picture the made-up face leaves in the face slots.
//
//   game/skeleton/girl_model/model.json/.atlas/.png   the rig
//   game/model_clothes/<slot>/clothNN_<slot>.png      one per slot each tray item fills
//   game/npc/<slot><n>.png, armrxx<n>.png, armrxx<n>h.png   skin tones 2 to 6
//   base/none.png                                     nothing to see
//
// Skeleton units are design points. She stands on (0, 0) and is about 800 tall, so with the node
// at (300, 230) of the dress-up layout each kind's sparkle point lands on that kind. Bones are
// never turned in the setup pose ("root", "hip", "legL", "legR", "torso", "neck", "head",
// "armL", "handL", "armR", "forearmR", "handR"), so places are upright or turned per part.
//   slots       every garment slot (each with a faint outline of its place as the setup
//               picture, which the node needs to put a garment there), the skin slots, the face
//               slots, "hairH" (behind) and "hairQ" (the fringe)
//   skins       "hair01" ... "hair22" fill the two hair slots; the default skin shows style 1
//   animations  "aniIdle01" (looping), "aniIdle02" and "aniIdle03" (once, between loops); they
//               move bones only, so they never take a picture out of a slot
//
// Atlas regions and loose pictures have a third to a quarter as many pixels per side as the
// places they fill (the node stretches them), which keeps the pack small and quick to make and to
// check; tiny ones keep enough pixels for a label.
#include "data/m_utils.h"
#include "pack/area_registry.h"
#include "packs/wardrobe_colors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {
using namespace assetgen;

constexpr const char* kRig = "game/skeleton/girl_model/model.json";
constexpr double kPixelsPerPoint = 0.35;
// The outlines of the garment places are never seen on a dressed girl.
constexpr double kPlacePixelsPerPoint = 0.2;
// Loose pictures: enough for the shape and its label.
constexpr double kLoosePixelsPerPoint = 0.25;
constexpr int kHairStyles = 22;
constexpr int kFirstRivalTone = 2, kLastRivalTone = 6;

// ---- the parts ---------------------------------------------------------------------------

enum class PartShape {
    // skin
    Leg,
    Arm,
    Hand,
    HandBack,
    Torso,
    Head,
    // face
    EyeWhites,
    Pupils,
    Liner,
    Brows,
    Mouth,
    // garments
    ShortDress,
    SkirtBack,
    ShortTop,
    Sleeve,
    Cuff,
    Gown,
    Mermaid,
    Train,
    Cape,
    Bodice,
    Drape,
    Glove,
    Shoes,
    Crown,
    Halo,
    Necklace,
    Earring,
    Bag,
};

enum class Layer { Skin, Face, Garment };

struct Place {
    double x = 0, y = 0, rotation = 0, width = 0, height = 0;
};

struct Part {
    std::string slot, bone;
    Place place;
    PartShape shape;
    Layer layer;
};

// A limb from `from` to `to` in its bone's space: upright in its picture, the top at `from`.
Place limb(double fx, double fy, double tx, double ty, double thickness, double extend) {
    const double dx = fx - tx, dy = fy - ty;
    const double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
    return {(fx + tx) / 2, (fy + ty) / 2, angle - 90, thickness, std::hypot(dx, dy) + extend};
}

// The turn of the right forearm (shoulder to wrist runs down and out), which the hand keeps.
constexpr double kRightHandTurn = 35;
constexpr double kLeftHandTurn = -4;

// Back to front: the draw order of the rig. Hair slots come from the skins (hairPlaces).
std::vector<Part> parts() {
    using enum PartShape;
    const Layer S = Layer::Skin, F = Layer::Face, G = Layer::Garment;
    return {
        {"hairH", "head", {}, Head, S}, // placed by the skins
        {"tiaraH", "head", {0, 190, 0, 150, 64}, Halo, G},
        {"maxiskitH1", "hip", {0, -150, 0, 340, 420}, Train, G},
        {"maxiskitH2", "hip", {0, -110, 0, 300, 520}, Cape, G},
        {"kiltH", "hip", {0, -70, 0, 240, 170}, SkirtBack, G},
        {"legl", "legL", {0, -187, 0, 50, 395}, Leg, S},
        {"legr", "legR", {0, -187, 0, 50, 395}, Leg, S},
        {"shoe", "root", {0, 22, 0, 150, 44}, Shoes, G},
        {"armlx", "armL", limb(0, 0, -18, -250, 40, 16), Arm, S},
        {"shouyin", "handL", {-1.5, -20, kLeftHandTurn, 34, 44}, Hand, S},
        {"maxiskitArmL", "armL", limb(0, 0, -18, -250, 52, 10), Sleeve, G},
        {"body", "torso", {0, 37, 0, 124, 185}, Torso, S},
        {"maxiskitQ1", "hip", {0, -112, 0, 320, 515}, Gown, G},
        {"maxiskitQ2", "hip", {0, -112, 0, 260, 515}, Mermaid, G},
        {"kiltQ", "hip", {0, -2, 0, 220, 295}, ShortDress, G},
        {"kiltTop", "hip", {0, 0, 0, 210, 290}, ShortTop, G},
        {"maxiskitTop", "torso", {0, 70, 0, 130, 130}, Bodice, G},
        {"maxiskitArmTop", "torso", {0, 112, 0, 190, 44}, Drape, G},
        {"necklace", "torso", {0, 98, 0, 84, 54}, Necklace, G},
        {"tou", "head", {0, 90, 0, 170, 190}, Head, S},
        {"yanbai", "head", {0, 98, 0, 96, 26}, EyeWhites, F},
        {"tongkong", "head", {0, 97, 0, 78, 20}, Pupils, F},
        {"yanxian", "head", {0, 110, 0, 104, 14}, Liner, F},
        {"meimao", "head", {0, 128, 0, 100, 16}, Brows, F},
        {"mouth", "head", {0, 45, 0, 40, 18}, Mouth, F},
        {"earingsL", "head", {-76, 50, 0, 16, 34}, Earring, G},
        {"earingsR", "head", {76, 50, 0, 16, 34}, Earring, G},
        {"hairQ", "head", {}, Head, S}, // placed by the skins
        {"tiaraQ", "head", {0, 178, 0, 110, 46}, Crown, G},
        {"armrs", "armR", limb(0, 0, 60, -110, 40, 16), Arm, S},
        {"kitArmR1", "armR", limb(0, 0, 30, -55, 54, 8), Sleeve, G},
        {"maxiskitArmR1", "armR", limb(0, 0, 60, -110, 52, 10), Sleeve, G},
        {"armrx", "forearmR", limb(0, 0, 70, -100, 36, 12), Arm, S},
        {"kitArmR2", "forearmR", limb(0, 0, 35, -50, 48, 6), Sleeve, G},
        {"maxiskitArmR2", "forearmR", limb(0, 0, 70, -100, 46, 8), Sleeve, G},
        {"armrxx1h", "handR", {10, -14, kRightHandTurn, 30, 38}, HandBack, S},
        {"beg", "handR", {18, -90, 0, 90, 110}, Bag, G},
        {"armrxx1", "handR", {12.6, -18, kRightHandTurn, 36, 46}, Hand, S},
        {"kitArmR3", "handR", {0, 0, kRightHandTurn, 44, 20}, Cuff, G},
        {"maxiskitArmR3", "handR", {10, -15, kRightHandTurn, 42, 54}, Glove, G},
    };
}

const Part* findPart(const std::vector<Part>& all, const std::string& slot) {
    for (const Part& p : all)
        if (p.slot == slot) return &p;
    return nullptr;
}

int pixels(double points, double scale = kPixelsPerPoint) {
    return std::max(2, static_cast<int>(std::lround(points * scale)));
}

// ---- drawing -----------------------------------------------------------------------------

Point at(const Picture& p, double fx, double fy) {
    return {fx * p.width(), fy * p.height()};
}

std::vector<Point> points(const Picture& p, std::initializer_list<std::pair<double, double>> pts) {
    std::vector<Point> out;
    for (auto [x, y] : pts)
        out.push_back(at(p, x, y));
    return out;
}

// An arc of line pieces through (x0, y) and (x1, y) bulging up by `rise` (fractions).
void arc(Picture& p, double x0, double x1, double y, double rise, const Stroke& stroke) {
    constexpr int kPieces = 6;
    for (int i = 0; i < kPieces; ++i) {
        auto point = [&](int k) {
            const double t = double(k) / kPieces;
            return at(p, x0 + (x1 - x0) * t, y - rise * 4 * t * (1 - t));
        };
        const Point a = point(i), b = point(i + 1);
        p.line(a.x, a.y, b.x, b.y, stroke);
    }
}

void drawShape(Picture& p, PartShape s, const Style& style) {
    const double w = p.width(), h = p.height();
    const double m = std::max(1.0, style.stroke.width); // keep outlines inside the picture
    const Stroke line{style.stroke.color, std::max(1.0, std::min(w, h) * 0.12)};
    switch (s) {
    case PartShape::Leg:
    case PartShape::Arm:
    case PartShape::Sleeve:
        p.roundedRect(m, m, w - 2 * m, h - 2 * m, (w - 2 * m) / 2, style);
        break;
    case PartShape::Hand:
    case PartShape::HandBack:
        p.ellipse(w / 2, h / 2, w / 2 - m, h / 2 - m, style);
        break;
    case PartShape::Torso:
        p.polygon(points(p, {{0.38, 0.01},
                             {0.62, 0.01},
                             {0.62, 0.08},
                             {0.96, 0.15},
                             {0.8, 0.55},
                             {0.93, 0.98},
                             {0.07, 0.98},
                             {0.2, 0.55},
                             {0.04, 0.15},
                             {0.38, 0.08}}),
                  style);
        break;
    case PartShape::Head:
        p.ellipse(w * 0.07, h * 0.5, w * 0.06, h * 0.09, style); // ears
        p.ellipse(w * 0.93, h * 0.5, w * 0.06, h * 0.09, style);
        p.ellipse(w / 2, h / 2, w * 0.42, h / 2 - m, style);
        break;
    case PartShape::EyeWhites:
        p.ellipse(w * 0.25, h / 2, w * 0.22, h / 2 - m, style);
        p.ellipse(w * 0.75, h / 2, w * 0.22, h / 2 - m, style);
        break;
    case PartShape::Pupils:
        p.circle(w * 0.25, h / 2, h / 2 - m, style);
        p.circle(w * 0.75, h / 2, h / 2 - m, style);
        break;
    case PartShape::Liner:
    case PartShape::Brows:
        arc(p, 0.04, 0.44, 0.85, 0.6, line);
        arc(p, 0.56, 0.96, 0.85, 0.6, line);
        break;
    case PartShape::Mouth:
        p.polygon(points(p, {{0.05, 0.2}, {0.95, 0.2}, {0.7, 0.85}, {0.3, 0.85}}), style);
        break;
    case PartShape::ShortDress:
        p.polygon(
            points(
                p,
                {{0.3, 0.02}, {0.7, 0.02}, {0.72, 0.45}, {0.99, 0.98}, {0.01, 0.98}, {0.28, 0.45}}),
            style);
        break;
    case PartShape::SkirtBack:
        p.polygon(points(p, {{0.2, 0.02}, {0.8, 0.02}, {0.99, 0.98}, {0.01, 0.98}}), style);
        break;
    case PartShape::ShortTop:
        p.polygon(points(p, {{0.28, 0.02},
                             {0.72, 0.02},
                             {0.78, 0.5},
                             {0.97, 0.86},
                             {0.5, 0.98},
                             {0.03, 0.86},
                             {0.22, 0.5}}),
                  style);
        p.line(w * 0.24, h * 0.5, w * 0.76, h * 0.5, line); // the belt
        break;
    case PartShape::Cuff:
    case PartShape::Glove:
        p.roundedRect(m, m, w - 2 * m, h - 2 * m, std::min(w, h) * 0.3, style);
        break;
    case PartShape::Gown:
        p.polygon(
            points(
                p,
                {{0.38, 0.01}, {0.62, 0.01}, {0.64, 0.3}, {0.99, 0.99}, {0.01, 0.99}, {0.36, 0.3}}),
            style);
        break;
    case PartShape::Mermaid:
        p.polygon(points(p, {{0.34, 0.01},
                             {0.66, 0.01},
                             {0.68, 0.3},
                             {0.62, 0.72},
                             {0.97, 0.99},
                             {0.03, 0.99},
                             {0.38, 0.72},
                             {0.32, 0.3}}),
                  style);
        break;
    case PartShape::Train:
        p.polygon(points(p, {{0.3, 0.01}, {0.7, 0.01}, {0.99, 0.99}, {0.01, 0.99}}), style);
        break;
    case PartShape::Cape:
        p.polygon(points(p, {{0.2, 0.01}, {0.8, 0.01}, {0.98, 0.99}, {0.5, 0.9}, {0.02, 0.99}}),
                  style);
        break;
    case PartShape::Bodice:
        p.polygon(points(p, {{0.12, 0.03}, {0.88, 0.03}, {0.75, 0.98}, {0.25, 0.98}}), style);
        break;
    case PartShape::Drape:
        p.roundedRect(m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2, style);
        break;
    case PartShape::Shoes:
        p.roundedRect(w * 0.04, h * 0.2, w * 0.4, h * 0.75, h * 0.3, style);
        p.roundedRect(w * 0.56, h * 0.2, w * 0.4, h * 0.75, h * 0.3, style);
        break;
    case PartShape::Crown:
        p.polygon(points(p, {{0.02, 0.98},
                             {0.98, 0.98},
                             {0.98, 0.45},
                             {0.83, 0.1},
                             {0.67, 0.5},
                             {0.5, 0.02},
                             {0.33, 0.5},
                             {0.17, 0.1},
                             {0.02, 0.45}}),
                  style);
        break;
    case PartShape::Halo:
        p.ellipse(w / 2, h / 2, w / 2 - m, h / 2 - m, style);
        p.erase(w / 2, h * 0.62, w * 0.36, h * 0.36);
        break;
    case PartShape::Necklace:
        arc(p, 0.08, 0.92, 0.08, -0.75, {style.stroke.color, std::max(1.5, h * 0.08)});
        p.circle(w / 2, h * 0.78, std::min(w, h) * 0.2, style);
        break;
    case PartShape::Earring:
        p.circle(w / 2, h * 0.16, w * 0.3, style);
        p.ellipse(w / 2, h * 0.64, w / 2 - m, h * 0.33, style);
        break;
    case PartShape::Bag:
        p.ellipse(w / 2, h * 0.36, w * 0.3, h * 0.3, style);
        p.erase(w / 2, h * 0.38, w * 0.22, h * 0.24);
        p.roundedRect(m, h * 0.34, w - 2 * m, h * 0.64, std::min(w, h) * 0.12, style);
        break;
    }
}

// Small text in the middle, when the picture has room for it.
void label(Picture& p, const std::string& text) {
    if (p.width() < 14 || p.height() < 10) return;
    const double boxH = std::min(p.height() * 0.4, 18.0);
    p.fitText(text, 0, p.height() / 2 - boxH / 2, p.width(), boxH, 14, palette::ink);
}

// ---- colours -----------------------------------------------------------------------------

Color skinTone(int tone) {
    switch (tone) {
    case 2:
        return Color::rgb(0xf9dcc8);
    case 3:
        return Color::rgb(0xe0ac85);
    case 4:
        return Color::rgb(0xc68a5e);
    case 5:
        return Color::rgb(0x8d5a3b);
    case 6:
        return Color::rgb(0xf4bfae);
    default:
        return palette::peach;
    }
}

Style partStyle(const Part& part, int tone) {
    if (part.layer == Layer::Face) {
        switch (part.shape) {
        case PartShape::EyeWhites:
            return {Fill::solid(palette::white), {palette::ink, 1}};
        case PartShape::Pupils:
            return {Fill::radial(palette::sky.darker(0.3), palette::ink), {}};
        case PartShape::Mouth:
            return softStyle(palette::rose, 1);
        default:
            return {Fill::none(),
                    {palette::ink.lighter(part.shape == PartShape::Brows ? 0.3 : 0), 1}};
        }
    }
    const Color skin = skinTone(tone);
    return softStyle(part.shape == PartShape::HandBack ? skin.darker(0.12) : skin, 1.5);
}

const Style kPlaceStyle{Fill::none(), {palette::ink.withAlpha(0.3), 1}};

// ---- hair styles ---------------------------------------------------------------------------

// The back hair from the crown (240 above the chin) down to one of three lengths.
Place hairBackPlace(int style) {
    const double bottoms[] = {30, -90, -210};
    const double widths[] = {196, 214, 224};
    const double bottom = bottoms[style % 3];
    return {0, (240 + bottom) / 2, 0, widths[style % 3], 240 - bottom};
}

const Place kFringePlace{0, 160, 0, 164, 84};

void drawHairBack(Picture& p, int style) {
    const Style s = softStyle(hairColor(style), 1.5);
    const double w = p.width(), h = p.height();
    switch ((style / 3) % 3) {
    case 0: // straight
        p.roundedRect(1, 1, w - 2, h - 2, w * 0.45, s);
        break;
    case 1: // waves down the sides
        p.polygon(points(p, {{0.2, 0.0},
                             {0.8, 0.0},
                             {0.98, 0.3},
                             {0.88, 0.5},
                             {0.98, 0.7},
                             {0.86, 0.99},
                             {0.14, 0.99},
                             {0.02, 0.7},
                             {0.12, 0.5},
                             {0.02, 0.3}}),
                  s);
        break;
    default: // full and round
        p.ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, s);
        break;
    }
}

void drawFringe(Picture& p, int style) {
    const Style s = softStyle(hairColor(style).lighter(0.08), 1.5);
    switch (style % 4) {
    case 0: // straight bangs
        p.polygon(
            points(
                p,
                {{0.05, 0.6}, {0.2, 0.05}, {0.8, 0.05}, {0.95, 0.6}, {0.95, 0.98}, {0.05, 0.98}}),
            s);
        break;
    case 1: // swept to one side
        p.polygon(points(p, {{0.02, 0.98}, {0.1, 0.1}, {0.7, 0.02}, {0.98, 0.5}, {0.5, 0.7}}), s);
        break;
    case 2: // parted in the middle
        p.polygon(points(p, {{0.02, 0.98},
                             {0.15, 0.1},
                             {0.5, 0.25},
                             {0.85, 0.1},
                             {0.98, 0.98},
                             {0.75, 0.45},
                             {0.5, 0.35},
                             {0.25, 0.45}}),
                  s);
        break;
    default: // curls
        for (int i = 0; i < 4; ++i)
            p.circle(p.width() * (0.16 + 0.23 * i), p.height() * 0.55, p.height() * 0.32, s);
        break;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%02d", style);
    label(p, text);
}

std::string styleName(int style) {
    char text[16];
    std::snprintf(text, sizeof text, "hair%02d", style);
    return text;
}

// ---- the rig -----------------------------------------------------------------------------

Attachment attachmentAt(const Place& place, std::string path = {}) {
    return {.path = std::move(path),
            .x = place.x,
            .y = place.y,
            .rotation = place.rotation,
            .width = place.width,
            .height = place.height};
}

std::vector<SkinAttachment> hairAttachments(int style) {
    return {{"hairH", "hair", attachmentAt(hairBackPlace(style), styleName(style) + "_back")},
            {"hairQ", "hair", attachmentAt(kFringePlace, styleName(style) + "_front")}};
}

Skeleton heroineSkeleton() {
    Skeleton s;
    s.width = 440;
    s.height = 820;
    s.bones = {
        {.name = "root"},
        {.name = "hip", .parent = "root", .y = 400},
        {.name = "legL", .parent = "hip", .length = 380, .x = -30},
        {.name = "legR", .parent = "hip", .length = 380, .x = 30},
        {.name = "torso", .parent = "hip", .length = 120, .y = 20},
        {.name = "neck", .parent = "torso", .length = 20, .y = 120},
        {.name = "head", .parent = "neck", .length = 190, .y = 20},
        {.name = "armL", .parent = "torso", .length = 250, .x = -62, .y = 105},
        {.name = "handL", .parent = "armL", .length = 40, .x = -18, .y = -250},
        {.name = "armR", .parent = "torso", .length = 125, .x = 62, .y = 105},
        {.name = "forearmR", .parent = "armR", .length = 122, .x = 60, .y = -110},
        {.name = "handR", .parent = "forearmR", .length = 40, .x = 70, .y = -100},
    };
    std::vector<SkinAttachment> defaults;
    for (const Part& part : parts()) {
        const bool hair = part.slot == "hairH" || part.slot == "hairQ";
        s.slots.push_back(
            {.name = part.slot, .bone = part.bone, .attachment = hair ? "hair" : part.slot});
        if (hair) continue;
        defaults.push_back({part.slot, part.slot, attachmentAt(part.place)});
        const Part copy = part;
        const double scale = part.layer == Layer::Garment ? kPlacePixelsPerPoint : kPixelsPerPoint;
        s.regions.push_back({part.slot, pixels(part.place.width, scale),
                             pixels(part.place.height, scale), [copy](Picture& p) {
                                 drawShape(p, copy.shape,
                                           copy.layer == Layer::Garment ? kPlaceStyle
                                                                        : partStyle(copy, 1));
                             }});
    }
    for (SkinAttachment& a : hairAttachments(1))
        defaults.push_back(std::move(a));
    s.skins.push_back({"default", std::move(defaults)});
    for (int style = 1; style <= kHairStyles; ++style) {
        s.skins.push_back({styleName(style), hairAttachments(style)});
        const Place back = hairBackPlace(style);
        s.regions.push_back({styleName(style) + "_back", pixels(back.width), pixels(back.height),
                             [style](Picture& p) { drawHairBack(p, style); }});
        s.regions.push_back({styleName(style) + "_front", pixels(kFringePlace.width),
                             pixels(kFringePlace.height),
                             [style](Picture& p) { drawFringe(p, style); }});
    }

    const Curve ease = Curve::bezier(0.25, 0, 0.75, 1);
    s.animations = {
        // Breathing and a little sway, over and over.
        {.name = "aniIdle01",
         .bones =
             {{"torso", BoneProperty::Rotate, {{0, 0, 0, ease}, {1.0, 1.5, 0, ease}, {2.0, 0}}},
              {"head", BoneProperty::Rotate, {{0, 0, 0, ease}, {1.0, -2, 0, ease}, {2.0, 0}}},
              {"hip", BoneProperty::Translate, {{0, 0, 0, ease}, {1.0, 0, -3, ease}, {2.0, 0, 0}}},
              {"armL", BoneProperty::Rotate, {{0, 0, 0, ease}, {1.0, -2, 0, ease}, {2.0, 0}}},
              {"armR", BoneProperty::Rotate, {{0, 0, 0, ease}, {1.0, 2, 0, ease}, {2.0, 0}}}}},
        // Showing off the bag: the right arm lifts and the head turns to it.
        {.name = "aniIdle02",
         .bones = {{"armR",
                    BoneProperty::Rotate,
                    {{0, 0, 0, ease}, {0.5, 30}, {1.1, 30, 0, ease}, {1.6, 0}}},
                   {"forearmR",
                    BoneProperty::Rotate,
                    {{0, 0, 0, ease}, {0.5, 20}, {1.1, 20, 0, ease}, {1.6, 0}}},
                   {"head",
                    BoneProperty::Rotate,
                    {{0, 0, 0, ease}, {0.5, -5}, {1.1, -5, 0, ease}, {1.6, 0}}}}},
        // A turn of the hips from side to side.
        {.name = "aniIdle03",
         .bones = {{"hip",
                    BoneProperty::Translate,
                    {{0, 0, 0, ease}, {0.4, 8, 0, ease}, {1.2, -8, 0, ease}, {1.6, 0, 0}}},
                   {"torso",
                    BoneProperty::Rotate,
                    {{0, 0, 0, ease}, {0.4, -3, 0, ease}, {1.2, 3, 0, ease}, {1.6, 0}}},
                   {"head",
                    BoneProperty::Rotate,
                    {{0, 0, 0, ease}, {0.4, 3, 0, ease}, {1.2, -3, 0, ease}, {1.6, 0}}}}},
    };
    return s;
}

std::string threeDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

} // namespace

ASSETGEN_AREA(heroine) {
    pack.skeleton(kRig, heroineSkeleton());
    const std::vector<Part> all = parts();

    // Every picture each tray item puts into a slot, in the item's colour with its id.
    for (const std::string& kind : MUtils::getGarmentKinds()) {
        for (int number = 1; number <= MUtils::getGarmentItemCount(kind); ++number) {
            const std::string id = threeDigits(number);
            for (const std::string& slot : MUtils::getGarmentItemSlots(kind, id)) {
                const Part* part = findPart(all, slot);
                if (!part) continue; // the rig lacks it; the skeleton test names it
                // Tiny places keep enough pixels for the label.
                const double scale = std::max(
                    kLoosePixelsPerPoint, 20.0 / std::min(part->place.width, part->place.height));
                const PartShape look = part->shape;
                const Color colour = garmentColor(kind, number);
                pack.picture(
                    MUtils::getSkeletonSlotFilename(MUtils::kClothesFolder, slot, number, false),
                    std::max(2, int(std::lround(part->place.width * scale))),
                    std::max(2, int(std::lround(part->place.height * scale))),
                    [look, colour, id](Picture& p) {
                        drawShape(p, look, softStyle(colour, 1.5));
                        label(p, id);
                    });
            }
        }
    }

    // The rivals' skin tones: the rig's skin parts in another colour.
    for (int tone = kFirstRivalTone; tone <= kLastRivalTone; ++tone) {
        for (const char* slot : MUtils::kSkinToneSlots) {
            const Part* part = findPart(all, slot);
            if (!part) continue;
            const Part copy = *part;
            pack.picture(
                MUtils::getSkinToneFilename(slot, tone),
                pixels(part->place.width, kLoosePixelsPerPoint),
                pixels(part->place.height, kLoosePixelsPerPoint),
                [copy, tone](Picture& p) { drawShape(p, copy.shape, partStyle(copy, tone)); });
        }
    }

    // What the face slots show under a made-up face.
    pack.picture(MUtils::kNoPicture, 4, 4, [](Picture&) {});
}
