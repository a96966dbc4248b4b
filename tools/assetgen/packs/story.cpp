// The story area: the opening cut-scene the first Play of a run leads to.
//
//   game/json/p013_story.json      the scene: the opening "story001" (nested), the dialogue
//                                  "story002" (a plain layer: the girls "girl001" and
//                                  "girl002", the bubble "frame002", the lines "text001"
//                                  and "text002") and the "skip" button; its own range
//                                  "animation" slides the opening out and the dialogue in
//   game/json/p013_story001.json   the opening in three ranges: "ani001" the school on the
//                                  night of the ball, "ani002" a letter flies in and opens,
//                                  "ani003" the heroine's silhouette under the stars
//   game/story/*.png               the pictures
//
// Tween types: 1 sine in, 2 sine out, 26 back out, 29 bounce out.
// The dialogue is hidden until "animation" shows it; the heroine ("girl001") stands on the
// bottom edge (the code raises her onto the visible one) with her own bubble and line.
#include "core/hash.h"
#include "pack/area_registry.h"

#include <string>

namespace {
using namespace assetgen;

constexpr int kWidth = 768, kHeight = 1363;
constexpr const char* kFont = "fonts/DejaVuSans.ttf";

std::string pic(const std::string& name) {
    return "game/story/" + name + ".png";
}

void girl(Picture& p, Color dress, Color hair, bool heroine) {
    const double w = p.width();
    p.ellipse(w / 2, 150, 86, 100, softStyle(hair, 3)); // hair behind
    p.polygon({{w / 2 - 60, 250}, {w / 2 + 60, 250}, {w / 2 + 140, 598}, {w / 2 - 140, 598}},
              softStyle(dress, 3));                                           // dress
    p.ellipse(w / 2, 170, 66, 76, softStyle(palette::peach.lighter(0.3), 3)); // face
    p.circle(w / 2 - 24, 166, 7, {Fill::solid(palette::ink), {}});
    p.circle(w / 2 + 24, 166, 7, {Fill::solid(palette::ink), {}});
    p.ellipse(w / 2, 206, 16, 7, {Fill::solid(palette::rose.darker(0.2)), {}});
    if (heroine) p.star(w / 2, 84, 26, 11, 5, softStyle(palette::lemon, 2)); // her tiara
}

void pictures(Pack& pack) {
    pack.picture(pic("night"), kWidth, kHeight, [](Picture& p) {
        p.rect(0, 0, kWidth, kHeight,
               {Fill::linear(Color::rgb(0x1d1846), Color::rgb(0x7a4f9e)), {}});
        for (int i = 0; i < 50; ++i) {
            const uint32_t h = stableHash("story star " + std::to_string(i));
            p.star(10 + h % 748, 20 + (h >> 10) % 700, 2 + (h >> 20) % 4, 1, 5,
                   {Fill::solid(palette::white.withAlpha(0.85)), {}});
        }
    });
    pack.picture(pic("school"), 620, 460, [](Picture& p) {
        p.rect(40, 160, 540, 296, softStyle(palette::lilac.lighter(0.3), 3));
        p.polygon({{20, 170}, {310, 10}, {600, 170}}, softStyle(palette::rose.darker(0.1), 3));
        for (int i = 0; i < 4; ++i)
            p.roundedRect(80 + i * 125, 210, 70, 80, 12,
                          {Fill::solid(palette::lemon), {palette::ink, 2}});
        p.rect(265, 330, 90, 126, softStyle(palette::peach.darker(0.1), 3));
        p.text("Ball tonight!", 310, 120, 34, palette::white, Align::Center, FontStyle::Bold);
    });
    pack.picture(pic("poster"), 300, 400, [](Picture& p) {
        p.roundedRect(4, 4, 292, 392, 20, softStyle(palette::gold.lighter(0.4), 4));
        p.text("SCHOOL", 150, 90, 46, palette::rose.darker(0.3), Align::Center, FontStyle::Bold);
        p.text("BALL", 150, 160, 64, palette::rose.darker(0.3), Align::Center, FontStyle::Bold);
        p.heart(150, 280, 110, softStyle(palette::rose, 3));
    });
    pack.picture(pic("letter"), 420, 300, [](Picture& p) {
        p.rect(6, 6, 408, 288, softStyle(palette::white, 3));
        p.polygon({{6, 6}, {210, 170}, {414, 6}}, softStyle(palette::peach.lighter(0.4), 3));
        p.heart(210, 170, 60, softStyle(palette::rose, 2));
        p.text("Invitation", 210, 250, 34, palette::ink, Align::Center, FontStyle::Bold);
    });
    pack.picture(pic("silhouette"), 360, 600, [](Picture& p) {
        girl(p, palette::lilac.darker(0.2), palette::ink.lighter(0.2), true);
    });
    pack.picture(pic("hall"), kWidth, kHeight, [](Picture& p) {
        p.rect(0, 0, kWidth, kHeight,
               {Fill::linear(palette::peach.lighter(0.6), palette::rose.lighter(0.2)), {}});
        for (int i = 0; i < 4; ++i)
            p.roundedRect(40 + i * 180, 200, 140, 300, 70,
                          {Fill::solid(palette::sky.lighter(0.5)), {palette::white, 6}});
        p.rect(0, 1000, kWidth, 363, {Fill::linear(palette::gold.lighter(0.5), palette::gold), {}});
    });
    pack.picture(pic("girl001"), 360, 600,
                 [](Picture& p) { girl(p, palette::rose, palette::gold.darker(0.2), true); });
    pack.picture(pic("girl002"), 360, 600, [](Picture& p) {
        girl(p, palette::mint.darker(0.1), palette::ink.lighter(0.3), false);
    });
    pack.picture(pic("bubble"), 640, 240, [](Picture& p) {
        p.roundedRect(4, 4, 632, 200, 50, softStyle(palette::white, 4));
        p.polygon({{440, 200}, {520, 200}, {540, 236}}, softStyle(palette::white, 4));
    });
    pack.placeholder(
        pic("skip"), 150, 70,
        {.label = "Skip >>", .shape = Shape::Pill, .autoColor = false, .color = palette::white});
}

Node line(const std::string& name, double x, double y, double w, double h) {
    return text(name, "")
        .withFont(kFont, 32)
        .boxed(w, h)
        .aligned(HAlign::Center, VAlign::Center)
        .textColored({70, 30, 80})
        .at(x, y)
        .anchor(0.5, 0.5);
}

Layout opening() {
    Layout ui;
    ui.root = layer("story001").sized(kWidth, kHeight);
    ui.root.add({
        sprite("night", pic("night")).at(384, 681.5).anchor(0.5, 0.5),
        sprite("school", pic("school")).at(384, 460).anchor(0.5, 0),
        sprite("poster", pic("poster")).at(384, 1700).anchor(0.5, 0.5),
        sprite("letter", pic("letter")).at(384, 760).anchor(0.5, 0.5),
        sprite("silhouette", pic("silhouette")).at(384, 260).anchor(0.5, 0),
    });
    // ani001: the school rises, the poster drops onto it; ani002: the poster goes, a letter
    // spins in; ani003: the letter flies off and she appears under the stars.
    ui.duration = 330;
    ui.ranges = {{"ani001", 0, 120}, {"ani002", 120, 240}, {"ani003", 240, 330}};
    ui.timelines = {
        {"school",
         Property::Position,
         {key(0).at(384, 0).ease(26), key(50).at(384, 460), key(240).at(384, 460).ease(1),
          key(290).at(384, -500)}},
        {"poster",
         Property::Position,
         {key(0).at(384, 1700), key(40).at(384, 1700).ease(29), key(90).at(384, 900),
          key(120).at(384, 900).ease(1), key(150).at(1150, 1100)}},
        {"poster",
         Property::RotationSkew,
         {key(40).at(-15, -15), key(90).at(4, 4), key(120).at(0, 0), key(150).at(30, 30)}},
        {"letter",
         Property::Scale,
         {key(0).at(0, 0), key(130).at(0, 0).ease(26), key(180).at(1, 1), key(240).at(1, 1),
          key(280).at(0.3, 0.3)}},
        {"letter",
         Property::RotationSkew,
         {key(130).at(-360, -360), key(180).at(0, 0), key(240).at(0, 0), key(280).at(40, 40)}},
        {"letter", Property::Position, {key(240).at(384, 760), key(280).at(700, 1300)}},
        {"silhouette", Property::Alpha, {key(0).value(0), key(250).value(0), key(320).value(255)}},
    };
    return ui;
}

Layout storyLayout() {
    Layout ui;
    ui.root = layer("p013_story").sized(kWidth, kHeight);
    Node heroine = sprite("girl001", pic("girl001")).at(200, 0).anchor(0.5, 0);
    // Her bubble takes the friend's place at the top (in her space: she stands at x 20).
    heroine.add({
        sprite("frame001", pic("bubble")).at(364, 1080).anchor(0.5, 0.5).flipped(true, false),
        line("text001", 364, 1100, 560, 170),
    });
    Node dialogue = layer("story002").sized(kWidth, kHeight).hidden();
    dialogue.add({
        sprite("hall", pic("hall")).at(384, 681.5).anchor(0.5, 0.5),
        sprite("girl002", pic("girl002")).at(560, 300).anchor(0.5, 0),
        sprite("frame002", pic("bubble")).at(384, 1080).anchor(0.5, 0.5),
        line("text002", 384, 1100, 560, 170),
        heroine,
    });
    ui.root.add({
        nestedLayout("story001", "game/json/p013_story001.json"),
        dialogue,
        button("skip", pic("skip")).at(680, 1300).anchor(0.5, 0.5),
    });
    // The opening slides out to the left while the dialogue slides in from the right.
    ui.duration = 45;
    ui.ranges = {{"animation", 0, 45}};
    ui.timelines = {
        {"story002", Property::Visible, {key(0).on(false).noTween(), key(1).on(true).noTween()}},
        {"story002", Property::Position, {key(0).at(kWidth, 0).ease(2), key(40).at(0, 0)}},
        {"story001", Property::Position, {key(0).at(0, 0).ease(2), key(40).at(-kWidth, 0)}},
        {"frame002",
         Property::Scale,
         {key(0).at(0.2, 0.2), key(30).at(0.2, 0.2).ease(26), key(45).at(1, 1)}},
    };
    return ui;
}

} // namespace

ASSETGEN_AREA(story) {
    pictures(pack);
    pack.layout("game/json/p013_story001.json", opening());
    pack.layout("game/json/p013_story.json", storyLayout());
}
