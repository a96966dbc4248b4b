// The common_ui area: the frame every room shares and the dialogs it opens.
//
//   game/json/ui.json              the top bar: map button, charm ring and level, the gift and
//                                  its ring, and the room buttons the rooms show when they need
//   game/json/ui002.json           the star bar
//   game/json/story.json           the opening story's frame and text
//   game/json/publicTips002.json   tips with one button; publicTips.json with two;
//                                  publicTips003.json with two and a picture that pulses
//   game/json/p007_partydoor001.json   not enough stars: the suggestion and the star bar
//   game/json/p010_studio002.json  the reward: three gift skeletons on a frame
//   game/json/ending.json          a new friend ("no1" ends in the level: friend_1 .. friend_4)
//   game/json/infoDialog.json      contact, like and rate links, the box their texts fit
//   game/skeleton/reward/gift_fastener|material|drawing.json/.atlas/.png   the gifts
//   particles/p001 p002 p005 p007 p009_001 p009_002 love_001 .plist   the frame's effects
//   showcase/scene_base/room.json  a stand-in room made only of the common layouts
//   game/common_ui/*.png           the pictures the above name
//
// Positions are in the 768 x 1363 design area; dialogs are laid out in their own panel.
#include "pack/area_registry.h"

#include <string>
#include <vector>

namespace {
using namespace assetgen;

// Both fonts are registered by the common area, not here. If that area drops or renames one,
// checkReferences reports the layouts that name it.
constexpr const char* kFont = "fonts/DejaVuSans.ttf";
constexpr const char* kBoldFont = "fonts/DejaVuSans-Bold.ttf";

// Builds the path and registers nothing. Layouts and pictures() both go through it so their paths
// agree; a name used in a layout but not registered in pictures() surfaces in checkReferences.
std::string pic(const std::string& name) {
    return "game/common_ui/" + name + ".png";
}

// ---- Pictures ----

void pictures(Pack& pack) {
    // The name doubles as the file's stem and as the label drawn on it. With autoColor off the
    // given colour is used.
    const auto round = [&](const char* name, int size, Color c) {
        pack.placeholder(pic(name), size, size,
                         {.label = name, .shape = Shape::Circle, .autoColor = false, .color = c});
    };
    // An empty label would make the placeholder show the file's name, so showLabel is switched off
    // for it. "btn_link" passes "" and stays blank, because infoDialog lays its own text over it.
    const auto pill = [&](const char* name, const char* label, Color c) {
        pack.placeholder(pic(name), 180, 72,
                         {.label = label,
                          .shape = Shape::Pill,
                          .autoColor = false,
                          .color = c,
                          .showLabel = label[0] != 0});
    };
    round("map", 96, palette::sky);
    round("next", 96, palette::mint);
    round("finish", 96, palette::gold);
    round("reset", 96, palette::peach);
    round("camera", 96, palette::lilac);
    round("wholehand", 96, palette::rose);
    round("applyToAll", 96, palette::lemon);
    // Rings the radial bars fill clockwise from twelve o'clock.
    const auto ring = [&](const char* name, Color c, double alpha) {
        // c and alpha are captured by value: the drawing runs in produce, long after this function
        // and its locals are gone.
        pack.picture(pic(name), 100, 100, [c, alpha](Picture& p) {
            // Radius 46 plus half of the line's 8 makes 50, half the picture's width, so the ring
            // just fits.
            p.circle(50, 50, 46, {Fill::none(), {c.withAlpha(alpha), 8}});
        });
    };
    ring("ring_bg", palette::white, 0.6);
    ring("ring_charm", palette::rose, 1.0);
    ring("ring_gift", palette::gold, 1.0);
    pack.placeholder(pic("star"), 64, 64,
                     {.label = "star", .shape = Shape::Star, .showLabel = false});
    pack.placeholder(pic("heart"), 48, 48,
                     {.label = "heart",
                      .shape = Shape::Heart,
                      .autoColor = false,
                      .color = palette::rose,
                      .showLabel = false});
    pack.placeholder(pic("gift"), 72, 72, {.label = "gift", .shape = Shape::Box});
    pack.placeholder(pic("level"), 40, 40,
                     {.label = "level",
                      .shape = Shape::Circle,
                      .autoColor = false,
                      .color = palette::white,
                      .showLabel = false});
    // Inset by 2 on each side (2 + 296 = 298 of 300). The radius 18 is half the height of 36,
    // which makes the ends full half circles.
    pack.picture(pic("bar_bg"), 300, 40, [](Picture& p) {
        p.roundedRect(2, 2, 296, 36, 18, softStyle(palette::white.withAlpha(0.7), 2));
    });
    // Smaller than bar_bg by 20 x 16. Centred on the same point, the fill leaves 10 of background
    // at either end and 8 above and below; change both sizes together. The particles of p009_002
    // are spread over this 280 x 24 too.
    pack.picture(pic("bar_fill"), 280, 24, [](Picture& p) {
        p.roundedRect(1, 1, 278, 22, 11, {Fill::linear(palette::lemon, palette::gold, 0), {}});
    });
    pack.picture(pic("story_frame"), 700, 260, [](Picture& p) {
        p.roundedRect(4, 4, 692, 252, 30, softStyle(palette::white.withAlpha(0.9), 4));
    });
    pack.picture(pic("panel"), 560, 420, [](Picture& p) {
        p.roundedRect(4, 4, 552, 412, 36, softStyle(palette::peach.lighter(0.6), 4));
    });
    pack.picture(pic("panel_tall"), 600, 640, [](Picture& p) {
        p.roundedRect(4, 4, 592, 632, 40, softStyle(palette::lilac.lighter(0.6), 4));
    });
    // The heading is painted into the picture, so reward() has no text node for it, and new
    // wording means a new picture.
    pack.picture(pic("reward_frame"), 700, 560, [](Picture& p) {
        p.roundedRect(4, 4, 692, 552, 44, softStyle(palette::gold.lighter(0.6), 5));
        p.text("Pick a gift!", 350, 50, 34, palette::ink, Align::Center, FontStyle::Bold);
    });
    pill("btn_ok", "ok", palette::mint);
    pill("btn_go", "go", palette::gold);
    pill("btn_no", "no", palette::grey);
    pill("btn_link", "", palette::sky);
    round("close", 64, palette::rose);
    pack.placeholder(pic("tips_image"), 240, 180, {.label = "picture", .shape = Shape::Box});
    // Half the design size: standInRoom draws it at scale 2, which gives 768 x 1364.
    pack.picture(pic("room_bg"), 384, 682, [](Picture& p) {
        p.rect(0, 0, 384, 682,
               {Fill::linear(palette::rose.lighter(0.7), palette::sky.lighter(0.5)), {}});
        p.text("a room", 192, 340, 28, palette::ink, Align::Center, FontStyle::Bold);
    });
    // The bound is inclusive and gives friend_1 to friend_4. No layout in this area names friend_2
    // to friend_4, so their absence would not show up as a broken reference from here.
    for (int level = 1; level <= 4; ++level) {
        const std::string name = "friend_" + std::to_string(level);
        pack.placeholder("game/common_ui/ending/" + name + ".png", 360, 480,
                         {.label = "friend " + std::to_string(level), .shape = Shape::Round});
    }
}

// ---- The bars ----

Layout topBar() {
    // Nodes that share a centre are listed back to front: ring background, progress ring, icon.
    // Here y grows upwards, so 1290 is near the top of 1363. Both columns step down by 120 (1290,
    // 1170, 1050, 930), and the right one at 708 mirrors the left one at 60. The level badge is 35
    // right of and 35 below the ring's centre, about 49 away, which puts it on the rim.
    Layout ui;
    ui.root = layer("ui").sized(768, 1363);
    ui.root.add({
        button("map", pic("map")).at(60, 1290).anchor(0.5, 0.5),
        // The charm ring: its background, the bar, the icon, the hearts' target, the level.
        sprite("starBg", pic("ring_bg")).at(170, 1290).anchor(0.5, 0.5),
        sprite("starProgress", pic("ring_charm")).at(170, 1290).anchor(0.5, 0.5),
        sprite("star", pic("star")).at(170, 1290).anchor(0.5, 0.5),
        sprite("love", pic("heart")).at(170, 1290).anchor(0.5, 0.5).scaled(0.6),
        sprite("levelBg", pic("level")).at(205, 1255).anchor(0.5, 0.5),
        text("text_lv", "1")
            .withFont(kBoldFont, 24)
            .textColored({90, 40, 110})
            .at(205, 1255)
            .anchor(0.5, 0.5),
        // The left column: the gift, then reset and camera, which move up when the gift goes.
        sprite("giftBg", pic("ring_bg")).at(60, 1170).anchor(0.5, 0.5),
        sprite("giftProgress", pic("ring_gift")).at(60, 1170).anchor(0.5, 0.5),
        sprite("gift", pic("gift")).at(60, 1170).anchor(0.5, 0.5),
        button("reset", pic("reset")).at(60, 1050).anchor(0.5, 0.5),
        button("camera", pic("camera")).at(60, 930).anchor(0.5, 0.5),
        // The right column: what the rooms show when their steps allow it.
        button("finish", pic("finish")).at(708, 1290).anchor(0.5, 0.5),
        button("next", pic("next")).at(708, 1170).anchor(0.5, 0.5),
        button("wholehand", pic("wholehand")).at(708, 1050).anchor(0.5, 0.5),
        button("applyToAll", pic("applyToAll")).at(708, 930).anchor(0.5, 0.5),
    });
    return ui;
}

Layout starBar() {
    Layout ui;
    ui.root = layer("ui002").sized(768, 1363);
    // The children are placed in the layer's own 300 x 40 space: (150, 20) is its middle and the
    // star at x 0 marks the bar's left end. Moving the layer moves the whole bar. checkPack
    // compares node names letter by letter, so "loveprogresss" must be spelled the same in a
    // replacement file.
    ui.root.add(layer("loveLayer")
                    .sized(300, 40)
                    .at(260, 1270)
                    .add({
                        sprite("loveBg", pic("bar_bg")).at(150, 20).anchor(0.5, 0.5),
                        sprite("loveprogresss", pic("bar_fill")).at(150, 20).anchor(0.5, 0.5),
                        sprite("love", pic("star")).at(0, 20).anchor(0.5, 0.5).scaled(0.8),
                    }));
    return ui;
}

Layout storyLayer() {
    Layout ui;
    ui.root = layer("story").sized(768, 1363);
    // The text is a child of the hidden frame, so showing the frame shows both. Its position (350,
    // 130) is the middle of the 700 x 260 picture, and the 620 x 200 box leaves margins of 40 and
    // 30.
    ui.root.add(sprite("frame", pic("story_frame"))
                    .at(384, 200)
                    .anchor(0.5, 0.5)
                    .hidden()
                    .add(text("text", "")
                             .withFont(kFont, 28)
                             .boxed(620, 200)
                             .aligned(HAlign::Left, VAlign::Center)
                             .textColored({60, 30, 80})
                             .at(350, 130)
                             .anchor(0.5, 0.5)));
    return ui;
}

// ---- Dialogs ----

Node messageText(const char* name, double x, double y, double w, double h) {
    // An empty text whose box of w x h is centred on (x, y). For example, 480 x 220 at (280, 250)
    // covers y 140 to 360, clear of a 72 high button centred at 70, which ends at 106. The name is
    // a parameter because the dialogs differ: "Text", "tipsText" and "text".
    return text(name, "")
        .withFont(kFont, 30)
        .boxed(w, h)
        .aligned(HAlign::Center, VAlign::Center)
        .textColored({60, 30, 80})
        .at(x, y)
        .anchor(0.5, 0.5);
}

Layout tipsOneButton() {
    Layout ui;
    ui.root = layer("publicTips002").sized(560, 420);
    // The background's centre (280, 210) is half the root's size, which equals the panel
    // picture's, so the panel fills the dialog exactly.
    ui.root.add({
        sprite("bg", pic("panel")).at(280, 210).anchor(0.5, 0.5),
        messageText("Text", 280, 250, 480, 220),
        button("ok", pic("btn_ok")).at(280, 70).anchor(0.5, 0.5),
    });
    return ui;
}

Layout tipsTwoButtons() {
    Layout ui;
    ui.root = layer("publicTips").sized(560, 420);
    // The buttons sit 130 to either side of the middle at 280. Being 180 wide, they cover 60 to
    // 240 and 320 to 500, with a gap of 80 between them.
    ui.root.add({
        sprite("bg", pic("panel")).at(280, 210).anchor(0.5, 0.5),
        messageText("Text", 280, 250, 480, 220),
        button("no", pic("btn_no")).at(150, 70).anchor(0.5, 0.5),
        button("go", pic("btn_go")).at(410, 70).anchor(0.5, 0.5),
    });
    return ui;
}

Layout tipsWithPicture() {
    Layout ui;
    ui.root = layer("publicTips003").sized(600, 640);
    // Stacked from the top without overlap: the 180 high picture covers y 360 to 540, the message
    // 150 to 310, and the buttons 34 to 106.
    ui.root.add({
        sprite("bg", pic("panel_tall")).at(300, 320).anchor(0.5, 0.5),
        sprite("image", pic("tips_image")).at(300, 450).anchor(0.5, 0.5),
        messageText("Text", 300, 230, 520, 160),
        button("no", pic("btn_no")).at(160, 70).anchor(0.5, 0.5),
        button("go", pic("btn_go")).at(440, 70).anchor(0.5, 0.5),
    });
    // The duration, the range "aniShow" and the last key all end at 40; a longer animation needs
    // all three changed.
    ui.duration = 40;
    ui.ranges = {{"aniShow", 0, 40}};
    // The timeline finds its node by the name "image", so renaming the sprite above means renaming
    // it here. The scale goes from 0.8 past full size to 1.05 at 20 and settles at 1, leaving the
    // picture undistorted when the animation stops.
    ui.timelines = {{"image",
                     Property::Scale,
                     {key(0).at(0.8, 0.8).ease(23), key(20).at(1.05, 1.05), key(40).at(1, 1)}}};
    return ui;
}

Layout starsNotEnough() {
    Layout ui;
    ui.root = layer("p007_partydoor001").sized(600, 520);
    // The 640 high panel is squeezed by 0.8 to 512, which fits the height of 520. The 300 wide bar
    // starts at x 150, where the star sits. "close" and "ok" are sprites here, unlike the buttons
    // of the tips dialogs; checkPack compares node types, so a replacement file has to keep them
    // so.
    ui.root.add({
        sprite("bg", pic("panel_tall")).at(300, 260).anchor(0.5, 0.5).scaled(1, 0.8),
        messageText("tipsText", 300, 340, 500, 160),
        sprite("progressBg", pic("bar_bg")).at(300, 210).anchor(0.5, 0.5),
        sprite("progressstar003", pic("bar_fill")).at(300, 210).anchor(0.5, 0.5),
        sprite("progressStar", pic("star")).at(150, 210).anchor(0.5, 0.5).scaled(0.8),
        sprite("close", pic("close")).at(560, 480).anchor(0.5, 0.5),
        sprite("ok", pic("btn_go")).at(300, 80).anchor(0.5, 0.5),
    });
    return ui;
}

Layout reward() {
    Layout ui;
    ui.root = layer("p010_studio002").sized(700, 560);
    // The three paths must equal those given to pack.skeleton at the end of this area. The gifts
    // stand 200 apart around the middle at 350; being 150 wide, they leave gaps of 50.
    ui.root.add({
        sprite("frame", pic("reward_frame")).at(350, 280).anchor(0.5, 0.5),
        skeleton("gift01", "game/skeleton/reward/gift_fastener.json").at(150, 200),
        skeleton("gift02", "game/skeleton/reward/gift_material.json").at(350, 200),
        skeleton("gift03", "game/skeleton/reward/gift_drawing.json").at(550, 200),
    });
    return ui;
}

Layout newFriend() {
    Layout ui;
    ui.root = layer("ending").sized(600, 700);
    // The panel is stretched by 1.09 to about 698 of the 700 height. The 480 high friend covers y
    // 140 to 620, and the text below it ends at 130.
    ui.root.add({
        sprite("bg", pic("panel_tall")).at(300, 350).anchor(0.5, 0.5).scaled(1, 1.09),
        sprite("no1", "game/common_ui/ending/friend_1.png").at(300, 380).anchor(0.5, 0.5),
        messageText("text", 300, 90, 520, 80),
    });
    return ui;
}

Layout infoDialog() {
    Layout ui;
    ui.root = layer("infoDialog").sized(560, 600);
    // The name is both the sprite's node name and the words shown. The label sits at (90, 36), the
    // middle of the unscaled 180 x 72 picture, because children are placed in the sprite's own
    // space; the sprite's horizontal scale of 1.4 therefore widens the letters too.
    const auto link = [](const char* name, double y) {
        return sprite(name, pic("btn_link"))
            .at(280, y)
            .anchor(0.5, 0.5)
            .scaled(1.4, 1)
            .add(text("text", name)
                     .withFont(kFont, 30)
                     .textColored({40, 30, 60})
                     .at(90, 36)
                     .anchor(0.5, 0.5));
    };
    // A scale of 0.94 turns the 600 x 640 panel into about 564 x 602, just enough to cover the 560
    // x 600 dialog. The links are 120 apart.
    ui.root.add({
        sprite("bg", pic("panel_tall")).at(280, 300).anchor(0.5, 0.5).scaled(0.94, 0.94),
        text("title", "School Ball")
            .withFont(kBoldFont, 34)
            .textColored({90, 40, 110})
            .at(280, 530)
            .anchor(0.5, 0.5),
        link("contact_us", 410),
        link("like_us", 290),
        link("rate_us", 170),
        // Only its size counts: the box each link's text is fitted into (in the link's space).
        layer("text_limited").sized(100, 36).at(200, 40).hidden(),
        sprite("close", pic("close")).at(520, 560).anchor(0.5, 0.5),
    });
    return ui;
}

// ---- The gifts ----

// A wrapped box whose bow (the bone "z", 55 above the box's middle) lifts off to show the cloth
// piece inside: "ani<Kind>" opens it, "ani<Kind>idle" is the open box bobbing, "aniIdle" the
// wrapped box wobbling.
Skeleton gift(const std::string& kind, Color wrap, Color piece) {
    Skeleton s;
    s.width = 150;
    s.height = 170;
    // "box", "z" and "piece" hang from the root separately, so the bow can lift and the piece can
    // rise while the box stays put. Positions are relative to the root: z at 55 is 45 above the
    // box bone at 10.
    s.bones = {
        {.name = "root"},
        {.name = "box", .parent = "root", .y = 10},
        {.name = "z", .parent = "root", .y = 55},
        {.name = "piece", .parent = "root", .y = 20},
    };
    // Slots are drawn in this order, so the piece lies behind the box and appears to come out of
    // it, while lid and bow cover the box's top edge. The shadow's colour ends in its alpha: 40 in
    // hexadecimal is about a quarter.
    s.slots = {
        {.name = "shadow", .bone = "root", .color = "00000040", .attachment = "shadow"},
        {.name = "piece", .bone = "piece"}, // empty while wrapped
        {.name = "box", .bone = "box", .attachment = "box"},
        {.name = "lid", .bone = "z", .attachment = "lid"},
        {.name = "bow", .bone = "z", .attachment = "bow"},
    };
    // Each entry gives slot, attachment and placement relative to the slot's bone. Widths and
    // heights repeat those of the regions below, so the pictures show unscaled; change them in
    // both places. The lid's centre lies at 55 - 8 = 47 and reaches down to 32, overlapping the
    // box, which ends at 53.
    s.skins = {{"default",
                {
                    {"shadow", "shadow", {.y = -38, .width = 130, .height = 24}},
                    {"piece", "piece", {.width = 90, .height = 70}},
                    {"box", "box", {.width = 110, .height = 86}},
                    {"lid", "lid", {.y = -8, .width = 124, .height = 30}},
                    {"bow", "bow", {.y = 18, .width = 70, .height = 40}},
                }}};
    // For the kind "Fastener" this gives "aniFastener", and with the suffix below
    // "aniFasteneridle". Another spelling of the kind renames both animations.
    const std::string opening = "ani" + kind;
    // Keys are offsets from the bones' resting pose. The opening ends with the bow at (40, 60)
    // turned by -25 and the piece at 45 and full size; the open idle starts from the same pose, so
    // going from one to the other shows no jump. Both idles end on their first values and can
    // loop. In the opening the piece's slot is empty until 0.3, when its movement and growth from
    // 0.2 begin.
    s.animations = {
        {.name = "aniIdle",
         .bones = {{"box", BoneProperty::Rotate, {{0, 0}, {0.3, 4}, {0.6, -4}, {0.9, 0}}},
                   {"z", BoneProperty::Rotate, {{0, 0}, {0.3, 6}, {0.6, -6}, {0.9, 0}}}}},
        {.name = opening,
         .bones = {{"z",
                    BoneProperty::Translate,
                    {{0, 0, 0, Curve::bezier(0.25, 0, 0.5, 1)}, {0.5, 30, 70}, {1.0, 40, 60}}},
                   {"z", BoneProperty::Rotate, {{0, 0}, {0.5, -30}, {1.0, -25}}},
                   {"piece", BoneProperty::Translate, {{0.3, 0, 0}, {0.8, 0, 50}, {1.0, 0, 45}}},
                   {"piece",
                    BoneProperty::Scale,
                    {{0.3, 0.2, 0.2}, {0.8, 1.15, 1.15}, {1.0, 1, 1}}}},
         .slots = {{"piece", {{0, std::nullopt}, {0.3, "piece"}}, {}}}},
        {.name = opening + "idle",
         .bones = {{"z", BoneProperty::Translate, {{0, 40, 60}, {1.2, 40, 60}}},
                   {"z", BoneProperty::Rotate, {{0, -25}, {1.2, -25}}},
                   {"piece", BoneProperty::Translate, {{0, 0, 45}, {0.6, 0, 53}, {1.2, 0, 45}}}},
         .slots = {{"piece", {{0, "piece"}}, {}}}},
    };
    // Region names match the attachment names of the skin. The colours and the kind are captured
    // by value because the pictures are drawn after this function has returned.
    s.regions = {
        {"shadow", 130, 24,
         [](Picture& p) {
             p.ellipse(65, 12, 63, 11, {Fill::solid(palette::ink), {}});
         }},
        {"piece", 90, 70,
         [piece, kind](Picture& p) {
             p.roundedRect(2, 2, 86, 66, 12, softStyle(piece, 2));
             p.fitText(kind, 6, 20, 78, 30, 18, palette::ink);
         }},
        {"box", 110, 86,
         [wrap](Picture& p) {
             p.rect(2, 2, 106, 82, softStyle(wrap, 3));
             // The ribbon is centred on the box: 47 + 8 = 55, half of 110. The lid's starts at 54
             // and is centred on 62, half of 124, so the two line up as one band.
             p.rect(47, 2, 16, 82, {Fill::solid(palette::white.withAlpha(0.8)), {}});
         }},
        {"lid", 124, 30,
         [wrap](Picture& p) {
             p.roundedRect(2, 2, 120, 26, 6, softStyle(wrap.darker(0.1), 3));
             p.rect(54, 2, 16, 26, {Fill::solid(palette::white.withAlpha(0.8)), {}});
         }},
        {"bow", 70, 40,
         [](Picture& p) {
             p.ellipse(18, 20, 16, 12, softStyle(palette::white, 2));
             p.ellipse(52, 20, 16, 12, softStyle(palette::white, 2));
             p.circle(35, 20, 8, softStyle(palette::lemon, 2));
         }},
    };
    return s;
}

// ---- Effects ----

void effects(Pack& pack) {
    // The three textures are drawn for a 24 x 24 picture, the size passed to each particleEmbedded
    // call below; another size needs new coordinates.
    const auto sparkle = [](Picture& p) {
        p.star(12, 12, 11, 4, 5, {Fill::radial(palette::white, palette::lemon), {}});
    };
    const auto heart = [](Picture& p) {
        p.heart(12, 13, 20, {Fill::radial(palette::white, palette::rose), {}});
    };
    // Fades to transparent at the rim, so overlapping particles blend without visible edges.
    const auto glow = [](Picture& p) {
        p.circle(12, 12, 11, {Fill::radial(palette::white, palette::white.withAlpha(0)), {}});
    };
    // A short burst where the gift's ring fills.
    ParticleEmitter point;
    // Emits for 0.2 and its particles live about 0.5, so the burst is over after roughly 0.7
    // seconds. A variance of 180 around the angle covers all directions.
    point.maxParticles = 12;
    point.duration = 0.2;
    point.angleVariance = 180;
    point.speed = 60;
    point.lifespan = 0.5;
    point.startSize = 18;
    point.gravityY = 0;
    pack.particleEmbedded("particles/p001.plist", point, 24, sparkle);
    // The glow at the end of the star bar.
    ParticleEmitter barEnd = point;
    // Starts as a copy of point, so duration, lifespan, size and spread come from there, and a
    // change to those above changes this effect too.
    barEnd.maxParticles = 16;
    barEnd.speed = 40;
    barEnd.startColor = Color::rgb(0xfff2a8);
    pack.particleEmbedded("particles/p002.plist", barEnd, 24, glow);
    // Around the picked gift.
    ParticleEmitter burst;
    // Built from the defaults, not from point. Speeds range from 120 to 240, and particles start
    // anywhere within 40 of the centre on both axes.
    burst.maxParticles = 40;
    burst.duration = 0.3;
    burst.angleVariance = 180;
    burst.speed = 180;
    burst.speedVariance = 60;
    burst.lifespan = 0.8;
    burst.sourceVarianceX = 40;
    burst.sourceVarianceY = 40;
    pack.particleEmbedded("particles/p005.plist", burst, 24, sparkle);
    // Stars rising from the open gift.
    ParticleEmitter rising;
    // Directions stay within 65 to 115 degrees, around straight up. Gravity of -40 takes about 48
    // off the speed of 110 during a life of 1.2, so the stars slow down but are still rising when
    // they vanish.
    rising.maxParticles = 30;
    rising.duration = 1.5;
    rising.angle = 90;
    rising.angleVariance = 25;
    rising.speed = 110;
    rising.gravityY = -40;
    rising.lifespan = 1.2;
    pack.particleEmbedded("particles/p007.plist", rising, 24, sparkle);
    // A full ring or bar: a glow that keeps going until its holder goes.
    ParticleEmitter full;
    // Duration -1 means no end, so whoever adds this effect must remove it. Emitter type 1 moves
    // particles around the centre by radius instead of by speed: they drift between 50 and 40,
    // around the ring picture's 46, and turn 120 degrees in their one second of life.
    full.maxParticles = 24;
    full.duration = -1;
    full.emitterType = 1;
    full.maxRadius = 50;
    full.minRadius = 40;
    full.rotatePerSecond = 120;
    full.lifespan = 1.0;
    full.startColor = Color::rgb(0xfff2a8);
    full.positionType = 1;
    pack.particleEmbedded("particles/p009_001.plist", full, 24, sparkle);
    ParticleEmitter fullBar = full;
    // Type 0 goes back to speed and gravity, so the radius values copied from full no longer
    // count, while the endless duration still does. The variances of 140 and 12 spread the
    // particles over 280 x 24, the size of bar_fill.
    fullBar.emitterType = 0;
    fullBar.sourceVarianceX = 140;
    fullBar.sourceVarianceY = 12;
    fullBar.speed = 20;
    fullBar.angleVariance = 180;
    fullBar.gravityY = 0;
    pack.particleEmbedded("particles/p009_002.plist", fullBar, 24, glow);
    // Hearts when the charm level rises.
    ParticleEmitter levelUp = burst;
    // Copied from burst, so the speeds, lifespan and starting area are the same; fewer particles
    // are spread over a longer time.
    levelUp.maxParticles = 30;
    levelUp.duration = 0.5;
    levelUp.startColor = Color::rgb(0xff9ccf);
    pack.particleEmbedded("particles/love_001.plist", levelUp, 24, heart);
}

Layout standInRoom() {
    Layout room;
    room.root = layer("room").sized(768, 1363);
    // The nested layouts are named by path and have roots of this same 768 x 1363 size, so they
    // need no offset. The doubled background is 1364 high and, centred on 681.5, overlaps the top
    // and bottom edges by half a unit.
    room.root.add({
        sprite("bg", pic("room_bg")).scaled(2).at(384, 681.5).anchor(0.5, 0.5),
        nestedLayout("ui", "game/json/ui.json"),
        nestedLayout("ui002", "game/json/ui002.json"),
        nestedLayout("story", "game/json/story.json"),
    });
    return room;
}

} // namespace

ASSETGEN_AREA(common_ui) {
    // Registration order sets the order in which files are made, not what may refer to what:
    // references are compared after the areas have registered, so a layout may come before the
    // skeletons it names.
    pictures(pack);
    pack.layout("game/json/ui.json", topBar());
    pack.layout("game/json/ui002.json", starBar());
    pack.layout("game/json/story.json", storyLayer());
    pack.layout("game/json/publicTips002.json", tipsOneButton());
    pack.layout("game/json/publicTips.json", tipsTwoButtons());
    pack.layout("game/json/publicTips003.json", tipsWithPicture());
    pack.layout("game/json/p007_partydoor001.json", starsNotEnough());
    pack.layout("game/json/p010_studio002.json", reward());
    pack.layout("game/json/ending.json", newFriend());
    pack.layout("game/json/infoDialog.json", infoDialog());
    // The kind goes into the animation names and onto the cloth piece, the two colours into the
    // wrapping and the piece. The path has to match the one in reward().
    pack.skeleton("game/skeleton/reward/gift_fastener.json",
                  gift("Fastener", palette::rose, palette::sky));
    pack.skeleton("game/skeleton/reward/gift_material.json",
                  gift("Material", palette::mint, palette::peach));
    pack.skeleton("game/skeleton/reward/gift_drawing.json",
                  gift("Drawing", palette::lilac, palette::lemon));
    effects(pack);
    pack.layout("showcase/scene_base/room.json", standInRoom());
}
