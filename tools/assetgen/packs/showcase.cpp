// The showcase area: files that use every feature of every asset format, for
// the loaders' tests and for a person to look at. Nothing in the game opens
// them; everything lives under "showcase/".
//
//   showcase/showcase.json         current-format layout: every node kind, every timeline feature
//   showcase/nested.json           the layout nested into it, with its own timeline
//   showcase/legacy.json           legacy-format layout with keyframe animations
//   showcase/legacy_frames.json    legacy-format layout whose pictures are sprite frames
//   showcase/skeleton.json/.atlas/.png   a small skeleton with every feature
//   showcase/sheet.plist/.png      a sprite-frame sheet (trimmed frames)
//   showcase/particle_file.plist   particles, texture by file
//   showcase/particle_embedded.plist   particles, texture embedded
//   showcase/map.tmx               a tiled map
//   showcase/messages.xml          a message table
//   showcase/sound/*.wav           three sounds
//   showcase/*.png                 the pictures the above name
#include "core/hash.h"
#include "pack/area_registry.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
using namespace assetgen;

// Builds a set of sample assets: pictures, layouts in two formats, a skeleton, a sprite sheet,
// particles, a tiled map, messages and sounds. Most functions only return a description, which the
// area body at the end gives to the pack under a file name; pictures() and particles() write to
// the pack themselves. The samples refer to one another by plain strings: layouts name pictures,
// skins and animations, and timelines name nodes. The compiler checks none of these links, so a
// renamed string has to be changed wherever it is used.
constexpr const char* kFont = "fonts/DejaVuSans.ttf";
// The current-format layout takes this font for its title and the "Play" button; the legacy layout
// uses the regular one.
constexpr const char* kBoldFont = "fonts/DejaVuSans-Bold.ttf";
// The fonts are named here but not added by this area, unlike the pictures under "showcase/".
constexpr const char* kBitmapFont = "fonts/bmfont.fnt";
// Serves both as the name the skeleton is written under and as the name the layouts load, so the
// two cannot drift apart.
constexpr const char* kSkeleton = "showcase/skeleton.json";

// Outer and nested layouts both use this action tag: the outer timeline must
// drive only the outer node.
constexpr int kSharedActionTag = 9001;

// Pads the number to three digits: item(3) gives "showcase/item_003.png", 21 characters. Even the
// longest int, with eleven characters, makes 29 and the terminator, which still fits in the 32
// bytes. pictures() draws the numbers 1 to 6, so callers must stay in that range.
std::string item(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "showcase/item_%03d.png", i);
    return name;
}

// Draws the loose pictures that the layouts, the particles and the map name. Regions of the
// skeleton and frames of the sheet are described elsewhere, as they are packed together.
void pictures(Pack& pack) {
    pack.picture("showcase/bg.png", 384, 682, [](Picture& p) {
        // The layout shows this picture at twice its size: 768 by 1364, just enough to cover the
        // 768 by 1363 screen.
        p.rect(0, 0, 384, 682, {Fill::linear(palette::sky.lighter(0.5), palette::lilac), {}});
        for (int i = 0; i < 14; ++i) {
            // A hash of the star's number takes the place of a random generator, so each run draws
            // the same sky. Different bits of the one hash give x from 20 to 363, y from 80 to 659
            // and an outer radius from 8 to 13.
            uint32_t h = stableHash("star" + std::to_string(i));
            p.star(20 + h % 344, 80 + (h >> 12) % 580, 8 + (h >> 24) % 6, 4, 5,
                   {Fill::solid(palette::white.withAlpha(0.6)), {}});
        }
        // Drawn last, so the title lies over the background and the stars.
        p.text("showcase", 192, 40, 28, palette::ink, Align::Center, FontStyle::Bold);
    });
    // A frame with 24-pixel corners, stretched as a nine-slice.
    pack.picture("showcase/panel.png", 96, 96, [](Picture& p) {
        // The layout cuts this picture with nineSliced(24, 24, 48, 48): 24 + 48 + 24 makes the
        // full 96 both ways. A change of the picture's size or corners needs new numbers there.
        p.roundedRect(3, 3, 90, 90, 22, softStyle(palette::peach, 4));
        p.roundedRect(14, 14, 68, 68, 12, {Fill::solid(palette::white.withAlpha(0.5)), {}});
    });
    // The three button pictures share one size, so a button keeps its outline when its state
    // changes. The nine-slice numbers of "btnNine" are also worked out from 200 by 72.
    pack.placeholder("showcase/btn_normal.png", 200, 72, {.label = "normal", .shape = Shape::Pill});
    // autoColor is switched off wherever a colour of our own is given, here and for the disabled
    // picture.
    pack.placeholder("showcase/btn_pressed.png", 200, 72,
                     {.label = "pressed",
                      .shape = Shape::Pill,
                      .autoColor = false,
                      .color = palette::rose.darker(0.2)});
    pack.placeholder(
        "showcase/btn_disabled.png", 200, 72,
        {.label = "disabled", .shape = Shape::Pill, .autoColor = false, .color = palette::grey});
    pack.placeholder("showcase/icon_star.png", 64, 64, {.shape = Shape::Star, .showLabel = false});
    pack.placeholder("showcase/icon_heart.png", 64, 64,
                     {.shape = Shape::Heart, .showLabel = false});
    pack.placeholder("showcase/icon_gift.png", 64, 64, {.label = "gift", .shape = Shape::Box});
    pack.placeholder("showcase/photo.png", 160, 120, {.label = "photo", .shape = Shape::Box});
    // The letters make a texture change visible: the "star" timeline puts in A at frame 30 and B
    // at frame 60.
    pack.placeholder("showcase/frame_a.png", 64, 64, {.label = "A", .shape = Shape::Circle});
    pack.placeholder("showcase/frame_b.png", 64, 64, {.label = "B", .shape = Shape::Circle});
    // Six is the largest count used by the scroll rows. A longer row needs more pictures here
    // first. The label comes from the file name, so a person can tell which item stands where.
    for (int i = 1; i <= 6; ++i)
        pack.placeholder(item(i), 96, 96, {.label = fileStem(item(i))});
    // The "rising" emitter names this picture by its path.
    pack.picture("showcase/particle_star.png", 32, 32, [](Picture& p) {
        p.star(16, 16, 15, 6, 5, {Fill::radial(palette::white, palette::lemon), {}});
    });
    // Four tiles: grass, water, sand, stone.
    pack.picture("showcase/tiles.png", 128, 32, [](Picture& p) {
        // The order sets the tile numbers in the map, which count from 1: grass 1, water 2, sand
        // 3, stone 4. Four tiles of 32 pixels fill the 128-pixel width exactly.
        const Color tiles[] = {palette::mint, palette::sky, palette::lemon, palette::grey};
        for (int i = 0; i < 4; ++i)
            p.rect(i * 32, 0, 32, 32, softStyle(tiles[i], 2));
    });
}

// ---- The current-format layout ----

std::vector<Node> spriteRow() {
    // Three timelines (scale, rotation and texture) find this sprite by the name "star", so the
    // name must not change alone.
    Node star = sprite("star", "showcase/icon_star.png")
                    .at(80, 1180)
                    .anchor(0.5, 0.5)
                    .flipped(true, false)
                    .blendFunc(770, 1)
                    .rotated(15)
                    .skew(10.0, 10.2); // differ by less than 0.25: read as equal
    // The colour, alpha and z-order timelines are bound to this name. Alpha starts at 0 on frame
    // 0, although the node itself is written with opacity 200.
    Node heart = hnSprite("heart", "showcase/icon_heart.png")
                     .at(180.456, 1180.239) // cut to two decimals: 180.45, 1180.23
                     .anchor(0.5, 0.5)
                     .scaled(1.239, 0.761)
                     .flipped(false, true)
                     .colored({255, 200, 220})
                     .opacity(200);
    // The counterpart to "star": these angles differ by 0.3, more than the 0.25 limit, so they are
    // not read as equal.
    Node skewed = sprite("skewed", "showcase/icon_star.png").at(280, 1180).skew(10.0, 10.3);
    // Starts hidden, and its Visible timeline switches it on at frame 30. The two belong together.
    Node hidden = sprite("hiddenSprite", "showcase/icon_gift.png").at(380, 1180).hidden();
    // Carries a tag, user data and a callback at once. Its name also appears in the timeline list,
    // with no frames.
    Node gift = sprite("gift", "showcase/icon_gift.png")
                    .at(480, 1180)
                    .tagged(77)
                    .user("gift:001")
                    .callback("onGiftClick");
    // Never created, nor its child.
    Node guide = sprite("editorGuide", "showcase/icon_star.png")
                     .onlyInEditor()
                     .add(sprite("editorGuideChild", "showcase/icon_heart.png"));
    // An empty node stands in for the sprite and keeps its child.
    Node holder = sprite("layoutHolder", "showcase/icon_star.png")
                      .onlyForLayout()
                      .at(580, 1180)
                      .add(sprite("layoutHolderChild", "showcase/icon_heart.png").at(10, 10));
    // Two nodes of one name: look-ups find the first, read depth first.
    Node twinOuter = sprite("twin", "showcase/icon_star.png")
                         .at(680, 1180)
                         .add(sprite("twin", "showcase/icon_heart.png").at(8, 8).scaled(0.5));
    // Shares its action tag with "badgeIcon" in the nested layout. The outer timeline slides this
    // node from x 680 to 620, so a mix-up of the tags would show as a moving badge icon.
    Node outerTwin =
        sprite("outerTwin", "showcase/frame_a.png").at(680, 1080).action(kSharedActionTag);
    // This is the order of the children, and so also the order in which a look-up by name meets
    // them. The outer "twin" comes before the "twin" inside it.
    return {star, heart, skewed, hidden, gift, guide, holder, twinOuter, outerTwin};
}

// The cut of "btnNine" follows from its 200 by 72 picture: 36 + 128 + 36 = 200 and 20 + 32 + 20 =
// 72. The 36 pixels at the sides are half the height, so the pill's round ends stay out of the
// stretched middle.
std::vector<Node> buttonRow() {
    return {
        button("btnPlay", "showcase/btn_normal.png")
            .pressed("showcase/btn_pressed.png") // differs: the picture swap is the pressed look
            .title("Play")
            .withFont(kBoldFont, 28)
            .textColored({255, 255, 255})
            .at(130, 980)
            .anchor(0.5, 0.5),
        button("btnSame", "showcase/btn_normal.png")
            .pressed("showcase/btn_normal.png") // the same: tint and fade stay
            .title("Same")
            .fontSized(24)
            .textColored({60, 30, 80})
            .at(384, 980)
            .anchor(0.5, 0.5),
        button("btnDisabled", "showcase/btn_normal.png")
            .disabledPicture("showcase/btn_disabled.png")
            .title("Off")
            .disabled()
            .at(638, 980)
            .anchor(0.5, 0.5),
        button("btnNine", "showcase/btn_normal.png")
            .nineSliced(36, 20, 128, 32)
            .sized(300, 80)
            .at(384, 890)
            .anchor(0.5, 0.5),
    };
}

// Texts from fully styled to bare: "plainText" gives nothing but its position, so the loader's
// defaults show. "caption" is anchored at its right edge, so its 300-wide box runs from x 440 to
// 740. "score" ends in a character of three UTF-8 bytes, which tries more than plain digits.
std::vector<Node> textRow() {
    return {
        text("title", "Showcase")
            .withFont(kBoldFont, 40)
            .boxed(400, 60)
            .aligned(HAlign::Center, VAlign::Center)
            .textColored({90, 40, 110})
            .outlined({255, 255, 255}, 2)
            .shadowed({40, 20, 50}, 3, -3)
            .at(384, 1300)
            .anchor(0.5, 0.5),
        text("caption", "right and bottom, system font")
            .fontSized(18)
            .boxed(300, 40)
            .aligned(HAlign::Right, VAlign::Bottom)
            .at(740, 1240)
            .anchor(1, 0.5),
        text("plainText", "defaults").at(20, 1240),
        bitmapText("score", kBitmapFont, "12345 \xe2\x98\x85").at(384, 1240).anchor(0.5, 0.5),
    };
}

// The skins "red" and "blue" and the animations "idle", "walk" and "cheer" must exist in
// showcaseSkeleton(). "heroStill" names an animation but does not start it. The last two repeat,
// for skeletons, the editor-only and layout-only cases of the sprite row.
std::vector<Node> skeletonRow() {
    return {
        skeleton("hero", kSkeleton).skinned("red").playing("idle", true).at(130, 620),
        skeleton("heroWalk", kSkeleton).skinned("blue").playing("walk", false).at(300, 620),
        skeleton("heroStill", kSkeleton).noAutoPlay().playing("cheer").at(470, 620),
        skeleton("heroGuide", kSkeleton).onlyInEditor(),
        skeleton("heroHolder", kSkeleton).onlyForLayout().at(640, 620),
    };
}

// Lays out numbered sprites along a line, the first at (10, y0) and the next ones a step of (dx,
// dy) further on. With a count of 4, a dy of -100 and a y0 of 310 they stand at y 310, 210, 110
// and 10. The pictures are 96 wide, so a step of 110 leaves a gap of 14.
std::vector<Node> items(const std::string& prefix, int count, double dx, double dy,
                        double y0 = 10) {
    std::vector<Node> out;
    // Names and pictures count from 1 but offsets from 0, hence i - 1 in the positions. A count of
    // 0 gives an empty list.
    for (int i = 1; i <= count; ++i)
        out.push_back(sprite(prefix + std::to_string(i), item(i))
                          .at(10 + (i - 1) * dx, y0 + (i - 1) * dy)
                          .anchor(0, 0));
    return out;
}

// The containers are filled past their own size, so there is something to scroll. Six items in
// "scrollH" end at x 656 in a width of 300, and five in "scrollV" end at y 546 in a height of 260.
std::vector<Node> scrollRow() {
    Node pages = pageView("pages").horizontal().sized(200, 120).clipped().at(550, 300);
    // Pages stand side by side at x 0, 200 and 400, so the step must equal the page width. The red
    // part grows to 215, 230 and 245, which tells the pages apart and stays below 255. An icon
    // offset of (52, 12) is half of what a 96-pixel picture leaves free in 200 by 120.
    for (int i = 1; i <= 3; ++i)
        pages.add(panel("page" + std::to_string(i))
                      .sized(200, 120)
                      .colorBackground({static_cast<int>(200 + i * 15), 220, 240})
                      .at((i - 1) * 200, 0)
                      .add(sprite("pageIcon" + std::to_string(i), item(i)).at(52, 12)));
    // Each row has its own prefix, so item names stay unique although the rows share the same
    // pictures.
    return {
        // No direction written: horizontal.
        scrollView("scrollH").sized(300, 120).clipped().at(20, 430).add(
            items("scrollItem", 6, 110, 0)),
        scrollView("scrollV")
            .vertical()
            .sized(120, 260)
            .clipped()
            .colorBackground({240, 230, 250}, 200) // a background: locked while scrolling
            .at(340, 280)
            .add(items("scrollVItem", 5, 0, 110)),
        listView("listV").vertical().sized(120, 200).at(20, 180).add(
            // Listed top down from above the list's top edge: moved down to it.
            items("listItem", 4, 0, -100, 310)),
        listView("listH").horizontal().sized(300, 110).at(160, 180).add(
            items("listHItem", 4, 105, 0)),
        pages,
    };
}

// Puts the tree together first and then the timelines that act on it. Timelines reach nodes by
// name, so the strings below have to match those in the row functions.
Layout showcaseLayout() {
    Layout ui;
    ui.root = layer("showcase").sized(768, 1363);
    // The rows sit in groups with no position of their own, so the row functions write their
    // coordinates as if straight on the 768 by 1363 screen. The backdrop is centred at (384,
    // 681.5), half of that size, and the gradient strip starts at 1363 - 120 = 1243 to touch the
    // top edge. The slice of "photo" fits its 160 by 120 picture: 10 + 140 + 10 and 10 + 100 + 10.
    ui.root.add({
        panel("background")
            .sized(768, 1363)
            .colorBackground({250, 240, 246})
            .add(sprite("backdrop", "showcase/bg.png").scaled(2).at(384, 681.5).anchor(0.5, 0.5)),
        layer("gradientLayer")
            .sized(768, 120)
            .gradientBackground({255, 200, 230}, {200, 220, 255}, {0.5, -1}, 180)
            .clipped()
            .at(0, 1363 - 120),
        panel("ninePanel")
            .picture("showcase/panel.png")
            .nineSliced(24, 24, 48, 48)
            .sized(300, 160)
            .anchor(0.5, 0.5) // non-zero: the layer honours its anchor
            .at(384, 760)
            .add(text("ninePanelText", "nine-slice").fontSized(20).at(150, 80).anchor(0.5, 0.5)),
        panel("plainBackground").picture("showcase/photo.png").sized(160, 120).at(580, 700),
        singleNode("spriteRow").add(spriteRow()),
        singleNode("buttonRow").add(buttonRow()),
        singleNode("textRow").add(textRow()),
        singleNode("skeletonRow").add(skeletonRow()),
        singleNode("scrollRow").add(scrollRow()),
        imageView("photo", "showcase/photo.png")
            .sized(200, 150)
            .nineSliced(10, 10, 140, 100)
            .at(120, 80)
            .anchor(0.5, 0.5),
        particle("sparkle", "showcase/particle_file.plist").at(384, 1100),
        particle("glow", "showcase/particle_embedded.plist").blendFunc(1, 771).at(600, 1100),
        nestedLayout("badge", "showcase/nested.json").at(400, 80).action(500),
        tiledMap("map", "showcase/map.tmx").at(500, 20),
        // A kind the loader does not know: skipped with its child.
        customNode("checkBox", "CheckBoxObjectData")
            .at(700, 80)
            .add(text("checkBoxLabel", "skipped")),
    });

    // Counted in frames. The last keys and the last range end at 120 too, so a shorter duration
    // would leave them outside.
    ui.duration = 120;
    ui.speed = 1.0;
    // The first three ranges meet at frames 30 and 90 and together cover the whole timeline, which
    // "animation" names once more as one piece.
    ui.ranges = {
        {"aniShow", 0, 30}, {"aniIdle", 30, 90}, {"aniClose", 90, 120}, {"animation", 0, 120}};
    // Most entries name a node of the tree above. "title" waits at y 1420, above the screen's
    // 1363, comes down to 1300 by frame 30 and is gone again at 120. noTween() makes
    // "hiddenSprite" switch at its key and not blend. The third texture key of "star" takes a
    // frame from the sheet, so "sheet_moon.png" must stay in sheetFrames(). "badge" plays ranges
    // by the names that nestedLayoutFile() gives them.
    ui.timelines = {
        {"hiddenSprite",
         Property::Visible,
         {key(0).on(false).noTween(), key(30).on(true).noTween()}},
        {"title",
         Property::Position,
         {key(0).at(384, 1420).ease(1), // sine in
          key(30).at(384, 1300).ease(-1).curve({{0.25, 0.1}, {0.25, 1.0}}),
          key(90).at(384, 1300).ease(27), // bounce in-out
          key(120).at(384, 1420)}},
        {"star",
         Property::Scale,
         {key(0).at(0.2, 0.2).ease(23), key(30).at(1, 1), key(60).at(1.25, 0.8)}},
        {"star", Property::RotationSkew, {key(30).at(0, 0), key(90).at(360, 360)}},
        {"star",
         Property::Texture,
         {key(30).texture("showcase/frame_a.png"), key(60).texture("showcase/frame_b.png"),
          key(75).frameOf("showcase/sheet.plist", "sheet_moon.png")}},
        {"heart", Property::Color, {key(0).color({255, 255, 255}), key(60).color({255, 120, 160})}},
        {"heart", Property::Alpha, {key(0).value(0), key(30).value(255), key(120).value(0)}},
        {"heart", Property::ZOrder, {key(0).value(5), key(60).value(50)}},
        {"btnPlay",
         Property::Anchor,
         {key(0).at(0.5, 0.5), key(15).at(0.5, 0.4), key(30).at(0.5, 0.5)}},
        {"title", Property::Event, {key(30).event("showDone"), key(120).event("closeDone")}},
        {"badge",
         Property::InnerAction,
         {key(0).play(InnerActionType::Loop, "spin"),
          key(50).play(InnerActionType::NoLoop, "pulse"), key(100).showFrame(5)}},
        // Only inside "aniClose": trimming to another range drops it.
        {"caption", Property::Position, {key(95).at(740, 1240), key(120).at(900, 1240)}},
        // The outer node with the tag the nested layout also uses.
        {"outerTwin", Property::Position, {key(0).at(680, 1080), key(60).at(620, 1080)}},
        // Bound to no node: animates nothing.
        {"", Property::Position, {key(0).at(0, 0), key(10).at(10, 10)}, 424242},
        // No frames: trimming keeps it.
        {"gift", Property::Scale, {}},
    };
    return ui;
}

// Describes the small layout that "badge" loads. It has a timeline of its own, which the outer one
// steers through its InnerAction keys.
Layout nestedLayoutFile() {
    Layout badge;
    badge.root = singleNode("badgeRoot");
    // The icon is 64 high and centred on the origin, so it reaches down to y -32. The text at -44
    // is centred below it.
    badge.root.add({
        sprite("badgeIcon", "showcase/icon_star.png").anchor(0.5, 0.5).action(kSharedActionTag),
        text("badgeText", "nested").fontSized(16).at(0, -44).anchor(0.5, 0.5),
    });
    badge.duration = 60;
    // The outer layout asks for these names: "spin" in a loop from frame 0 and "pulse" once from
    // frame 50. At frame 100 it shows frame 5, which must stay within this duration.
    badge.ranges = {{"spin", 0, 30}, {"pulse", 30, 60}};
    // The rotation has its keys inside "spin" and the scaling inside "pulse", so each range shows
    // one effect. Both end looking as they began: a full turn, and a scale of 1 to 1.3 and back to
    // 1.
    badge.timelines = {
        {"badgeIcon", Property::RotationSkew, {key(0).at(0, 0), key(30).at(360, 360)}},
        {"badgeIcon", Property::Scale, {key(30).at(1, 1), key(45).at(1.3, 1.3), key(60).at(1, 1)}},
    };
    return badge;
}

// ---- Legacy-format layouts ----

LegacyLayout legacyLayoutFile() {
    LegacyLayout ui;
    // With its anchor at (0, 0), the root lets its children's positions count from its lower left
    // corner.
    ui.root = panel("legacyRoot").sized(768, 1363).anchor(0, 0);
    // The anchor in the middle moves the origin for the child: half of 200 by 100 is (100, 50),
    // and adding the child's (10, 20) gives (110, 70).
    Node framed = panel("legacyPanel").sized(200, 100).anchor(0.5, 0.5).at(200, 1000).clipped();
    // 1.x positions are relative to the parent's anchor: ends at (110, 70) in the panel.
    framed.add(imageView("legacyChild", "showcase/icon_star.png").at(10, 20).z(2));
    // The negative position counts from the middle of "legacyGroup", which is 500 by 400: 250 -
    // 250 = 0 and 200 - 100 = 100, so the view starts at (0, 100) in the group.
    Node scroll = scrollView("legacyScroll").horizontal().sized(300, 120).at(-250, -100).clipped();
    // Items stand at x 0, 105, 210 and 315, the last one beyond the width of 300, so the view has
    // something to scroll.
    for (int i = 1; i <= 4; ++i)
        scroll.add(imageView("legacyScrollItem" + std::to_string(i), item(i)).at((i - 1) * 105, 0));
    Node list = listView("legacyList").vertical().sized(120, 200).at(200, -100);
    // Gives y 200, 100 and 0 in a list 200 high, so the first item starts at the list's top edge.
    for (int i = 1; i <= 3; ++i)
        list.add(imageView("legacyListItem" + std::to_string(i), item(i))
                     .at(0, 200 - (i - 1) * 100)); // top down, above the top: moved down
    Node pages = pageView("legacyPages").horizontal().sized(200, 120).at(-250, -300);
    // As in the other layout, the step between pages equals the page width of 200.
    for (int i = 1; i <= 2; ++i)
        pages.add(panel("legacyPage" + std::to_string(i))
                      .sized(200, 120)
                      .at((i - 1) * 200, 0)
                      .add(imageView("legacyPageIcon" + std::to_string(i), item(i))));
    // "legacyButton" and "legacyLabel" are written as they look at the end of "legacyShow": the
    // button at (200, 300), turned by -5 and scaled by 1.2 and 1.0, the label at y 1250 with
    // opacity 230. Change a node and its last key together, or it will jump. The scroll view, list
    // and pages built above go into "legacyGroup", since their positions count from its middle.
    ui.root.add({
        framed,
        button("legacyButton", "showcase/btn_normal.png")
            .pressed("showcase/btn_normal.png") // the same file: effects still off
            .disabledPicture("showcase/btn_disabled.png")
            .title("Legacy")
            .withFont(kFont, 24)
            .textColored({255, 255, 255})
            .at(200, 300)
            .scaled(1.2, 1.0)
            .rotated(-5),
        button("legacySized", "showcase/btn_normal.png")
            .sized(260, 80)
            .keepSize(false)
            .at(200, 180),
        text("legacyLabel", "legacy label")
            .sized(300, 60)
            .withFont(kFont, 26)
            .aligned(HAlign::Center, VAlign::Center)
            .textColored({80, 40, 90})
            .opacity(230)
            .at(384, 1250),
        bitmapText("legacyScore", kBitmapFont, "987").at(384, 1180).colored({255, 220, 120}),
        skeleton("legacyHero", kSkeleton)
            .skinned("red")
            .playing("walk", true)
            .sized(120, 200)
            .keepSize(false)
            .at(560, 800),
        skeleton("legacyHeroStill", kSkeleton).at(660, 800), // no animation: AniLoop defaults
        panel("legacyHidden").sized(50, 50).at(20, 20).hidden().tagged(12),
        panel("legacyGroup")
            .sized(500, 400)
            .anchor(0.5, 0.5)
            .at(384, 500)
            .add({scroll, list, pages}),
    });
    // Positions in the keys follow the same rule as those of the nodes: "legacyChild" starts at
    // (10, 20), its place relative to the panel's anchor. It ends there too after a turn of 360
    // degrees, so the repeat shows no jump.
    ui.animations = {
        {"legacyShow",
         false,
         0.1,
         {{"legacyButton",
           {{0, 200, 300, 0, 0.2, 0.2, 0, 0},
            {10, 200, 320, 0, 1.1, 1.1, 255, 22},
            {30, 200, 300, -5, 1.2, 1.0, 255, 23}}},
          {"legacyLabel", {{0, 384, 1300, 0, 1, 1, 0, 24}, {30, 384, 1250, 0, 1, 1, 230, 28}}}}},
        {"legacyLoop",
         true,
         1.0 / 30,
         {{"legacyChild",
           {{0, 10, 20, 0, 1, 1, 255, 1},
            {15, 10, 40, 180, 1, 1, 255, 26},
            {30, 10, 20, 360, 1, 1, 255, 0}}}}},
    };
    return ui;
}

// The image names are frame names and not paths, so they have to match the names in sheetFrames()
// letter by letter.
LegacyLayout legacyFramesLayoutFile() {
    LegacyLayout ui;
    // Written without the folder, because the sheet lies beside this layout in "showcase/".
    ui.textures = {"sheet.plist"};
    ui.texturesPng = {"sheet.png"};
    ui.root = panel("framesRoot").sized(400, 200).anchor(0, 0);
    ui.root.add({
        imageView("frameStar", "sheet_star.png").at(-100, 0),
        imageView("frameHeart", "sheet_heart.png").at(0, 0),
        button("frameButton", "sheet_moon.png").pressed("sheet_star.png").at(100, 0),
    });
    return ui;
}

// ---- The skeleton ----

void regionPictures(Skeleton& s) {
    // Shortens the list below to one line for a region. It holds `s` by reference, which is fine
    // as it is used only during this call.
    auto region = [&](std::string name, int w, int h, std::function<void(Picture&)> draw) {
        s.regions.push_back({std::move(name), w, h, std::move(draw)});
    };
    // Returns a drawing function that runs later, after limb() has ended, so the colour is
    // captured by value. A reference to the parameter would be dangling by then. The corner radius
    // is half the width, which gives round ends: 10 for the 20-wide leg.
    auto limb = [](Color c) {
        return [c](Picture& p) {
            p.roundedRect(1, 1, p.width() - 2, p.height() - 2, p.width() / 2.0, softStyle(c, 2));
        };
    };
    // Tall pictures: the packer lays them down (rotated regions).
    region("leg", 20, 60, limb(palette::peach));
    region("arm", 16, 44, limb(palette::peach.lighter(0.2)));
    // Captures the label as a bare pointer. That works for string literals, which live as long as
    // the program; text from a temporary string would be gone when the picture is drawn.
    auto body = [](Color c, const char* label) {
        return [c, label](Picture& p) {
            p.roundedRect(2, 2, 44, 60, 12, softStyle(c, 2));
            p.fitText(label, 4, 24, 40, 16, 12, palette::ink);
        };
    };
    // The three bodies share one size, so skins can swap them over the same mesh. "body_red" and
    // "body_blue" are reached through the path of an attachment, not through its name.
    region("body", 48, 64, body(palette::lilac, "body"));
    region("body_red", 48, 64, body(palette::rose, "red"));
    region("body_blue", 48, 64, body(palette::sky, "blue"));
    // Drawn with a wide transparent margin: trimmed regions.
    auto head = [](Color c) { return [c](Picture& p) { p.circle(28, 28, 20, softStyle(c, 2)); }; };
    // The circle spans 40 of the 56 pixels. The attachments still give 56 by 56, the size before
    // trimming.
    region("head", 56, 56, head(palette::peach.lighter(0.3)));
    region("head_red", 56, 56, head(palette::rose.lighter(0.4)));
    // Both eye pictures are 20 by 14, and their attachments share one placement, so a blink does
    // not move the eye.
    region("eye_open", 20, 14, [](Picture& p) {
        p.ellipse(10, 7, 7, 5, {Fill::solid(palette::ink), {}});
    });
    region("eye_closed", 20, 14, [](Picture& p) { p.line(3, 7, 17, 7, {palette::ink, 2}); });
    region("hand", 14, 14, [](Picture& p) { p.circle(7, 7, 6, softStyle(palette::peach, 1)); });
    // Fades to nothing at radius 31, inside the 64-pixel box, so no hard edge shows when it is
    // added over the torso.
    region("glow", 64, 64, [](Picture& p) {
        p.circle(32, 32, 31, {Fill::radial(palette::lemon, palette::lemon.withAlpha(0)), {}});
    });
}

// Bones, slots, skins, animations and regions refer to one another by name. The weighted mesh is
// the exception: it refers to bones by their place in the list.
Skeleton showcaseSkeleton() {
    Skeleton s;
    s.width = 120;
    s.height = 200;
    // Parents stand before their children. The weighted mesh counts on hip being 1 and torso 2, so
    // a bone put in before them breaks it. The torso is turned by 90 degrees, so its x runs
    // upwards: the head at x 62 sits above the hip, and the arms at y 22 and -22 lie to the left
    // and right.
    s.bones = {
        {.name = "root"},
        {.name = "hip", .parent = "root", .y = 70},
        {.name = "torso", .parent = "hip", .length = 60, .rotation = 90},
        {.name = "head", .parent = "torso", .length = 40, .x = 62, .inheritScale = false},
        {.name = "armL", .parent = "torso", .length = 40, .x = 52, .y = 22, .rotation = 150},
        {.name = "handL", .parent = "armL", .x = 42, .inheritRotation = false},
        {.name = "armR", .parent = "torso", .length = 40, .x = 52, .y = -22, .rotation = -150},
        {.name = "legL",
         .parent = "hip",
         .length = 55,
         .x = -2,
         .y = 10,
         .rotation = -95,
         .scaleX = 1.1},
        {.name = "legR",
         .parent = "hip",
         .length = 55,
         .x = -2,
         .y = -10,
         .rotation = -85,
         .shearY = 4},
    };
    // The order is the drawing order, back to front, with the glow at 0 and the hitbox at 9. The
    // draw-order key in "cheer" gives shifts from these places: the glow moves by 9 to the front,
    // and armL goes from 7 to 2. Adding or moving a slot means working the shifts out again.
    s.slots = {
        {.name = "glow",
         .bone = "torso",
         .color = "ffffff80",
         .attachment = "glow",
         .blend = "additive"},
        {.name = "legL", .bone = "legL", .attachment = "leg"},
        {.name = "legR", .bone = "legR", .attachment = "leg"},
        {.name = "armR", .bone = "armR", .attachment = "arm"},
        {.name = "body", .bone = "torso", .attachment = "body"},
        {.name = "head", .bone = "head", .attachment = "head"},
        {.name = "eye", .bone = "head", .attachment = "eye_open"},
        {.name = "armL", .bone = "armL", .attachment = "arm"},
        {.name = "hand", .bone = "handL", .attachment = "hand"},
        {.name = "hitbox", .bone = "hip", .attachment = "hitbox"},
    };
    // The picture is drawn upright but the bone runs along x, so it is turned by 90 degrees. Its
    // centre lies at 28, about half of the bone's length of 55.
    Attachment leg{.x = 28, .rotation = 90, .width = 20, .height = 60};
    // Turned like the leg, with its centre halfway along the bone of 40.
    Attachment arm{.x = 20, .rotation = 90, .width = 16, .height = 44};
    // Turned back by 90 degrees to cancel the torso's turn, so the face stands upright. The eyes
    // do the same.
    Attachment headRegion{.x = 22, .rotation = -90, .width = 56, .height = 56};
    // A rectangle of two triangles that share the edge from corner 0 to corner 2. On the upright
    // torso x is the height, -2 to 62 or 64, and y the width, 24 to -24 or 48. The deform key in
    // "cheer" has an x and y shift for each of the four corners, so its eight numbers must follow
    // this vertex order: the upper corner (62, 24) moves by (6, 4) to (68, 28).
    Attachment bodyMesh{.type = AttachmentType::Mesh,
                        .width = 48,
                        .height = 64,
                        .uvs = {0, 1, 0, 0, 1, 0, 1, 1},
                        .vertices = {-2, 24, 62, 24, 62, -24, -2, -24},
                        .triangles = {0, 1, 2, 2, 3, 0},
                        .hull = 4};
    // Each vertex held by the hip (bone 1) and the torso (bone 2).
    Attachment bodyWeighted = bodyMesh;
    // The texture coordinates, triangles and hull stay those of the plain mesh; the type, path and
    // vertices are replaced.
    bodyWeighted.type = AttachmentType::WeightedMesh;
    // Chooses the picture. The attachment is still entered as "body", so the slot finds it under
    // the same name in each skin.
    bodyWeighted.path = "body_blue";
    // Nine numbers for a corner: the bone count 2, then bone, x, y and weight twice over. The
    // weights of a corner add up to 1: the lower corners are held 0.7 by the hip and 0.3 by the
    // torso, the upper ones 0.2 and 0.8.
    bodyWeighted.vertices = {2,   1,   0,   -24, 0.7, 2,   -2, 24,  0.3, 2,  1,   62,
                             -24, 0.2, 2,   62,  24,  0.8, 2,  1,   62,  24, 0.2, 2,
                             62,  -24, 0.8, 2,   1,   0,   24, 0.7, 2,   -2, -24, 0.3};
    // Has no vertices of its own but borrows those of "body" in the skin "default". That entry
    // must stay there, and stay a mesh.
    Attachment bodyLinked{.type = AttachmentType::LinkedMesh,
                          .path = "body_red",
                          .width = 48,
                          .height = 64,
                          .parentMesh = "body",
                          .parentSkin = "default"};
    // Reaches from -70 to 130 around the hip, which stands at y 70, so it covers 0 to 200, the
    // skeleton's full height. vertexCount counts points: eight numbers make 4.
    Attachment hitbox{.type = AttachmentType::BoundingBox,
                      .vertices = {-40, -70, 40, -70, 40, 130, -40, 130},
                      .vertexCount = 4};
    // An entry gives the slot, the name used in that slot and the attachment. "red" replaces the
    // body and the head, "blue" just the body; the rest comes from "default". The names stay the
    // same across skins, so slots and animations work with any of them.
    s.skins = {
        {"default",
         {{"glow", "glow", {.x = 30, .width = 64, .height = 64}},
          {"legL", "leg", leg},
          {"legR", "leg", leg},
          {"armR", "arm", arm},
          {"armL", "arm", arm},
          {"body", "body", bodyMesh},
          {"head", "head", headRegion},
          {"eye", "eye_open", {.x = 24, .y = -8, .rotation = -90, .width = 20, .height = 14}},
          {"eye", "eye_closed", {.x = 24, .y = -8, .rotation = -90, .width = 20, .height = 14}},
          {"hand", "hand", {.width = 14, .height = 14}},
          {"hitbox", "hitbox", hitbox}}},
        {"red",
         {{"body", "body", bodyLinked},
          {"head",
           "head",
           {.path = "head_red", .x = 22, .rotation = -90, .width = 56, .height = 56}}}},
        {"blue", {{"body", "body", bodyWeighted}}},
    };
    // These are default values that a key may override. "blink" fires with its default "eye",
    // while the key in "cheer" sends 0.75 and "again" in place of 0.5 and "hooray".
    s.events = {
        {.name = "step", .intValue = 1},
        {.name = "blink", .stringValue = "eye"},
        {.name = "cheer", .floatValue = 0.5, .stringValue = "hooray"},
    };
    // Rotations add to the bone's setup pose: the torso at 90 degrees leans to 94 halfway through
    // "idle". "idle" and "walk" end on the values they start with, so they can repeat smoothly. In
    // "walk" the legs swing against each other, and the steps fire at 0 and 0.4, when the legs are
    // furthest apart. In "cheer" the stepped key holds the arm at 60 from 0.3 until 1.2, and the
    // empty attachment hides the hand from 0.6 to 1.0.
    s.animations = {
        {.name = "idle",
         .bones = {{"torso",
                    BoneProperty::Rotate,
                    {{0, 0, 0, Curve::bezier(0.25, 0, 0.75, 1)}, {0.5, 4}, {1.0, 0}}},
                   {"hip",
                    BoneProperty::Translate,
                    {{0, 0, 0, Curve::stepped()}, {0.5, 0, 3}, {1.0, 0, 0}}},
                   {"head", BoneProperty::Scale, {{0, 1, 1}, {0.5, 1.05, 0.95}, {1.0, 1, 1}}}},
         .slots = {{"eye", {{0, "eye_open"}, {0.5, "eye_closed"}, {0.6, "eye_open"}}, {}}},
         .events = {{.time = 0.5, .name = "blink"}}},
        {.name = "walk",
         .bones = {{"legL", BoneProperty::Rotate, {{0, 20}, {0.4, -20}, {0.8, 20}}},
                   {"legR", BoneProperty::Rotate, {{0, -20}, {0.4, 20}, {0.8, -20}}},
                   {"armL", BoneProperty::Rotate, {{0, -15}, {0.4, 15}, {0.8, -15}}},
                   {"hip",
                    BoneProperty::Translate,
                    {{0, 0, 0}, {0.2, 0, 4}, {0.4, 0, 0}, {0.6, 0, 4}, {0.8, 0, 0}}}},
         .events = {{.time = 0, .name = "step", .intValue = 1},
                    {.time = 0.4, .name = "step", .intValue = 2}}},
        {.name = "cheer",
         .bones = {{"torso", BoneProperty::Shear, {{0, 0, 0}, {0.6, 8, 0}, {1.2, 0, 0}}},
                   {"armL",
                    BoneProperty::Rotate,
                    {{0, 0}, {0.3, 60, 0, Curve::stepped()}, {1.2, 0}}}},
         .slots = {{"glow",
                    {},
                    {{0, "ffffff00"},
                     {0.6, "ffe080ff", Curve::bezier(0.5, 0, 0.5, 1)},
                     {1.2, "ffffff00"}}},
                   {"hand", {{0.6, std::nullopt}, {1.0, "hand"}}, {}}},
         .events = {{.time = 0.6, .name = "cheer", .floatValue = 0.75, .stringValue = "again"}},
         .drawOrder = {{0.3, {{"glow", 9}, {"armL", -5}}}, {1.0, {}}},
         .deform =
             {{"default",
               "body",
               "body",
               {{0}, {0.6, 0, {0, 0, 6, 4, 6, -4, 0, 0}, Curve::bezier(0.3, 0, 0.7, 1)}, {1.2}}}}},
    };
    // Adds the pictures that the attachments above name. A new attachment with a picture needs a
    // region of the same name there, or of its path if it has one.
    regionPictures(s);
    return s;
}

// ---- Sprite sheet, particles, map, messages, sounds ----

std::vector<RegionPicture> sheetFrames() {
    // These names are used by the legacy frames layout, and the moon also by the "star" timeline.
    // The wide empty borders are there to be trimmed.
    return {
        {"sheet_star.png", 64, 64,
         [](Picture& p) { p.star(32, 32, 24, 10, 5, softStyle(palette::lemon, 2)); }},
        {"sheet_heart.png", 64, 64,
         [](Picture& p) { p.heart(32, 34, 40, softStyle(palette::rose, 2)); }},
        // A thin crescent in a large box: trimmed to a small part of it.
        {"sheet_moon.png", 80, 80,
         [](Picture& p) {
             // Drawn before the cut below, which needs something to take away.
             p.circle(40, 40, 20, softStyle(palette::gold, 2));
             // Takes a round bite out of the disc, to the upper right of its middle, so the
             // crescent stays at the lower left.
             p.erase(49, 34, 17, 17);
         }},
    };
}

// Two emitters that differ in kind as well as in how they get their texture. Fields not set here
// keep the defaults of ParticleEmitter.
void particles(Pack& pack) {
    ParticleEmitter rising;
    rising.maxParticles = 40;
    rising.angle = 90;
    rising.gravityY = 80;
    rising.radialAcceleration = -10;
    rising.tangentialAcceleration = 15;
    rising.tangentialAccelVariance = 5;
    rising.rotationStart = 0;
    rising.rotationEnd = 180;
    rising.rotationEndVariance = 45;
    rising.startColor = Color::rgb(0xfff2a8);
    // The second argument is the alpha: particles end fully clear, so they fade out and do not
    // vanish at once.
    rising.finishColor = Color::rgb(0xff9ccf, 0);
    // Minus one means the emitter does not stop by itself, unlike "swirl", which runs for 2.5
    // seconds.
    rising.duration = -1;
    pack.particle("showcase/particle_file.plist", rising, "showcase/particle_star.png");

    ParticleEmitter swirl;
    // Goes with the radii and the turning speed set below. The first emitter keeps the default
    // type and sets gravity and accelerations.
    swirl.emitterType = 1;
    swirl.maxParticles = 30;
    swirl.duration = 2.5;
    swirl.maxRadius = 90;
    swirl.minRadius = 10;
    swirl.rotatePerSecond = 180;
    swirl.lifespan = 1.5;
    swirl.startColor = Color::rgb(0xb8e6ff);
    swirl.finishColor = Color::rgb(0xd9b8ff, 0.2);
    // The "glow" node in the layout gives the same pair of blend values, so change them together.
    swirl.blendFuncSource = 1;
    swirl.blendFuncDestination = 771;
    swirl.positionType = 1;
    // Twenty a second, each living 1.5 seconds, makes 30 alive at once, which is just
    // maxParticles.
    swirl.emissionRate = 20;
    swirl.rotationIsDir = true;
    // The texture is drawn here and goes into the plist, so there is no picture file to keep with
    // it. Radius 11 leaves a free pixel at each side of the 24.
    pack.particleEmbedded("showcase/particle_embedded.plist", swirl, 24, [](Picture& p) {
        p.circle(12, 12, 11, {Fill::radial(palette::white, palette::white.withAlpha(0)), {}});
    });
}

} // namespace

// Turns the descriptions into files. The names given here are the ones the samples use for one
// another, such as "showcase/nested.json" for the badge.
ASSETGEN_AREA(showcase) {
    pictures(pack);
    pack.layout("showcase/showcase.json", showcaseLayout());
    pack.layout("showcase/nested.json", nestedLayoutFile());
    pack.legacyLayout("showcase/legacy.json", legacyLayoutFile());
    pack.legacyLayout("showcase/legacy_frames.json", legacyFramesLayoutFile());
    pack.skeleton(kSkeleton, showcaseSkeleton());
    pack.spriteSheet("showcase/sheet.plist", sheetFrames());
    particles(pack);

    TiledMap map;
    map.columns = 8;
    map.rows = 4;
    // Named without a folder, since the picture lies next to the map file.
    map.tilesetImage = "tiles.png";
    TileLayer ground{"ground", {}};
    // Adds the tiles row by row, as the layer is one flat list. The sum r + c shifts each row by
    // one: the first starts 1, 2, 3, 4 and the second 2, 3, 4, 1.
    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.columns; ++c)
            ground.tiles.push_back(1 + (r + c) % 4);
    // 32 is 8 columns times 4 rows and must change with them. A 0 is an empty cell, through which
    // the ground shows.
    TileLayer decor{"decor", std::vector<int>(32, 0)};
    // Cell 9 is row 1, column 1, counted from 0: 1 * 8 + 1. It gets tile 2, water.
    decor.tiles[9] = 2;
    // Cell 14 is row 1, column 6, with tile 4, stone.
    decor.tiles[14] = 4;
    // The ground comes first so that the decor lies over it.
    map.layers = {ground, decor};
    pack.tiledMap("showcase/map.tmx", map);

    // The special characters are written plainly here, so escaping them for XML is left to the
    // writer. A loader that works gives back the same quotes, brackets, ampersand and line break.
    pack.messages("showcase/messages.xml",
                  {{"showcase:title", "The showcase"},
                   {"showcase:escaped", "Quotes \" and ' and <tags> & ampersands"},
                   {"showcase:chinese", "\xe5\xb1\x95\xe7\xa4\xba"}, // two Chinese characters
                   {"showcase:lines", "first line\nsecond line"}});

    // A sound is made from its key alone, so another key would mean another request even under the
    // same file name.
    pack.sound("showcase/sound/tap.wav", soundForKey("Showcase:tap"));
    pack.sound("showcase/sound/chime.wav", soundForKey("Showcase:chime"));
    pack.sound("showcase/sound/tune.wav", tuneForKey("Showcase:tune", 1.5));
}
