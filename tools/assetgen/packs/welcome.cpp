// The welcome area: the title screen and its toolbar.
//
//   game/json/welcome.json            the title screen: the backdrop "bg", the "title" layer
//                                     (its picture and the sparkles "particle001" ...
//                                     "particle003"), the "play" layer holding the Play
//                                     button's skeletons "play_en" and "play_zh", and the
//                                     "frame" along the bottom edge
//   game/spine/welcome/play_en.json   the Play button ("aniIdle" pops it in once, "aniIdle2"
//   game/spine/welcome/play_zh.json   breathes for ever); the same button for Chinese
//   game/welcome/*.png                the screen's pictures
//   particles/welcome_title.plist     the title's sparkles (they follow the title)
//   particles/play.plist              the burst where Play is tapped
//   button/forParents.png             the page for parents (toolbar tag 131)
//   button/uiButton014.png            the information dialog (tag 126)
//   button/uiButton015.png, button/uiButton016.png   music on and off (tag 3102)
#include "core/hash.h"
#include "pack/area_registry.h"

#include <string>

namespace {
using namespace assetgen;

constexpr int kWidth = 768, kHeight = 1363;

void pictures(Pack& pack) {
    pack.picture("game/welcome/bg.png", kWidth, kHeight, [](Picture& p) {
        // A night sky over the school, the ballroom's windows lit.
        p.rect(0, 0, kWidth, kHeight,
               {Fill::linear(Color::rgb(0x2c1f5e), Color::rgb(0xd98cc0)), {}});
        for (int i = 0; i < 40; ++i) {
            const uint32_t h = stableHash("welcome star " + std::to_string(i));
            p.star(10 + h % 748, 20 + (h >> 10) % 540, 3 + (h >> 20) % 4, 1.5, 5,
                   {Fill::solid(palette::white.withAlpha(0.8)), {}});
        }
        p.circle(640, 140, 54, {Fill::radial(palette::white, palette::lemon), {}});
        const Style wall = softStyle(palette::lilac.lighter(0.4), 3);
        p.rect(84, 760, 600, 420, wall);
        p.polygon({{64, 770}, {384, 560}, {704, 770}}, softStyle(palette::rose, 3));
        p.rect(334, 980, 100, 200, softStyle(palette::peach.darker(0.1), 3));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
                p.roundedRect(124 + col * 140, 800 + row * 90, 70, 60, 10,
                              {Fill::solid(palette::lemon.lighter(0.3)), {palette::ink, 2}});
        p.rect(0, 1180, kWidth, 183, {Fill::linear(palette::mint, palette::mint.darker(0.3)), {}});
    });
    pack.picture("game/welcome/title.png", 620, 280, [](Picture& p) {
        p.roundedRect(6, 6, 608, 268, 60, softStyle(palette::white.withAlpha(0.85), 4));
        p.text("School Ball", 310, 110, 86, palette::rose.darker(0.35), Align::Center,
               FontStyle::Bold);
        p.text("Makeover Night", 310, 210, 46, palette::lilac.darker(0.4), Align::Center);
    });
    pack.picture("game/welcome/frame.png", kWidth, 140, [](Picture& p) {
        p.rect(0, 30, kWidth, 110, {Fill::linear(palette::rose.lighter(0.3), palette::rose), {}});
        for (int i = 0; i < 13; ++i)
            p.heart(30 + i * 59, 34, 34, softStyle(palette::rose.lighter(0.5), 2));
    });
    pack.picture("particles/welcome_title.png", 32, 32, [](Picture& p) {
        p.star(16, 16, 15, 5, 4, {Fill::radial(palette::white, palette::lemon), {}});
    });

    // The toolbar.
    pack.placeholder(
        "button/forParents.png", 150, 64,
        {.label = "Parents", .shape = Shape::Pill, .autoColor = false, .color = palette::sky});
    pack.placeholder(
        "button/uiButton014.png", 84, 84,
        {.label = "i", .shape = Shape::Circle, .autoColor = false, .color = palette::mint});
    pack.placeholder(
        "button/uiButton015.png", 84, 84,
        {.label = "music", .shape = Shape::Circle, .autoColor = false, .color = palette::lemon});
    pack.placeholder(
        "button/uiButton016.png", 84, 84,
        {.label = "muted", .shape = Shape::Circle, .autoColor = false, .color = palette::grey});
}

void effects(Pack& pack) {
    // Sparkles that twinkle round the title and move with it.
    ParticleEmitter twinkle;
    twinkle.maxParticles = 14;
    twinkle.angleVariance = 180;
    twinkle.speed = 14;
    twinkle.speedVariance = 8;
    twinkle.gravityY = 0;
    twinkle.lifespan = 1.4;
    twinkle.sourceVarianceX = 60;
    twinkle.sourceVarianceY = 30;
    twinkle.startSize = 26;
    twinkle.positionType = 1;
    pack.particle("particles/welcome_title.plist", twinkle, "particles/welcome_title.png");
    // The burst round the tapped Play button.
    ParticleEmitter burst;
    burst.maxParticles = 50;
    burst.duration = 0.3;
    burst.angleVariance = 180;
    burst.speed = 260;
    burst.speedVariance = 80;
    burst.gravityY = -120;
    burst.lifespan = 0.9;
    burst.startSize = 30;
    burst.startColor = Color::rgb(0xfff2a8);
    pack.particleEmbedded("particles/play.plist", burst, 32, [](Picture& p) {
        p.star(16, 16, 15, 6, 5, {Fill::radial(palette::white, palette::gold), {}});
    });
}

// The Play button: a pill that pops in ("aniIdle", once; the screen takes no tap before it
// ends) and then breathes ("aniIdle2", looping).
Skeleton playButton(const std::string& text) {
    Skeleton s;
    s.width = 300;
    s.height = 130;
    s.bones = {
        {.name = "root"},
        {.name = "button", .parent = "root"},
        {.name = "shine", .parent = "button", .x = -90, .y = 20},
    };
    s.slots = {
        {.name = "shadow", .bone = "root", .color = "00000050", .attachment = "shadow"},
        {.name = "button", .bone = "button", .attachment = "button"},
        {.name = "shine", .bone = "shine", .attachment = "shine", .blend = "additive"},
    };
    s.skins = {{"default",
                {
                    {"shadow", "shadow", {.y = -58, .width = 260, .height = 26}},
                    {"button", "button", {.width = 300, .height = 120}},
                    {"shine", "shine", {.width = 60, .height = 60}},
                }}};
    const Curve out = Curve::bezier(0.3, 1.4, 0.6, 1);
    s.animations = {
        {.name = "aniIdle",
         .bones = {{"button",
                    BoneProperty::Scale,
                    {{0, 0.1, 0.1, out}, {0.45, 1.15, 1.15}, {0.7, 0.95, 0.95}, {0.9, 1, 1}}},
                   {"button", BoneProperty::Rotate, {{0, -20}, {0.45, 4}, {0.9, 0}}},
                   {"shine", BoneProperty::Translate, {{0.5, 0, 0}, {0.9, 180, -10}}}},
         .slots = {{"shine", {}, {{0, "ffffff00"}, {0.5, "ffffffff"}, {0.9, "ffffff00"}}}}},
        {.name = "aniIdle2",
         .bones = {{"button",
                    BoneProperty::Scale,
                    {{0, 1, 1, Curve::bezier(0.4, 0, 0.6, 1)},
                     {0.6, 1.07, 1.07, Curve::bezier(0.4, 0, 0.6, 1)},
                     {1.2, 1, 1}}},
                   {"shine",
                    BoneProperty::Translate,
                    {{0, 0, 0}, {0.8, 180, -10}, {1.2, 180, -10}}}},
         .slots = {{"shine", {}, {{0, "ffffff00"}, {0.3, "ffffffcc"}, {0.8, "ffffff00"}}}}},
    };
    s.regions = {
        {"shadow", 260, 26,
         [](Picture& p) {
             p.ellipse(130, 13, 128, 12, {Fill::solid(palette::ink), {}});
         }},
        {"button", 300, 120,
         [text](Picture& p) {
             p.roundedRect(
                 4, 4, 292, 112, 56,
                 {Fill::linear(palette::gold.lighter(0.3), palette::rose), {palette::white, 6}});
             p.polygon({{50, 36}, {50, 84}, {90, 60}}, {Fill::solid(palette::white), {}});
             p.text(text, 185, 60, 54, palette::white, Align::Center, FontStyle::Bold);
         }},
        {"shine", 60, 60,
         [](Picture& p) {
             p.circle(30, 30, 29, {Fill::radial(palette::white, palette::white.withAlpha(0)), {}});
         }},
    };
    return s;
}

Layout welcomeLayout() {
    Layout ui;
    ui.root = layer("welcome").sized(kWidth, kHeight);
    Node title = layer("title").sized(620, 280).anchor(0.5, 1).at(384, 1250);
    title.add({
        sprite("titlePicture", "game/welcome/title.png").at(310, 140).anchor(0.5, 0.5),
        particle("particle001", "particles/welcome_title.plist").at(60, 250),
        particle("particle002", "particles/welcome_title.plist").at(560, 230),
        particle("particle003", "particles/welcome_title.plist").at(310, 20),
    });
    // The Play control: the code widens its touch area to the whole screen.
    Node play = layer("play").sized(300, 130).anchor(0.5, 0.5).at(384, 420);
    play.add({
        skeleton("play_en", "game/spine/welcome/play_en.json").at(150, 65),
        skeleton("play_zh", "game/spine/welcome/play_zh.json").at(150, 65),
    });
    ui.root.add({
        sprite("bg", "game/welcome/bg.png").at(384, 681.5).anchor(0.5, 0.5),
        title,
        play,
        sprite("frame", "game/welcome/frame.png").at(384, 0).anchor(0.5, 0),
    });
    return ui;
}

} // namespace

ASSETGEN_AREA(welcome) {
    pictures(pack);
    effects(pack);
    pack.skeleton("game/spine/welcome/play_en.json", playButton("PLAY"));
    pack.skeleton("game/spine/welcome/play_zh.json", playButton("GO"));
    pack.layout("game/json/welcome.json", welcomeLayout());
}
