// The camera panel every room opens from its camera button, and the pictures of
// the snapshot flow.
//
//   game/json/snapshot_portrait.json   the panel: "mainLayer" with the background "bg", the
//                                      photo area "pic", its "frame", "close" and the four
//                                      action buttons "button1" (share), "button2" (mail),
//                                      "button3" (device album), "button4" (in-game album),
//                                      each with its label "label1" ... "label4" as first
//                                      child; the white "flash" over everything; the ranges
//                                      "aniFlash", "aniShow" and "aniClose"
//   game/snapshot/*.png                the panel's pictures
//   appIcon.png                        the watermark put on every photo
//   button/phone.png                   the phone a photo flies into when kept in the album
//   particles/love_002.plist           the hearts where it lands
#include "pack/area_registry.h"

#include <string>

namespace {
using namespace assetgen;

constexpr int kWidth = 768, kHeight = 1363;
// The panel body, and the photo area in it: the screen's proportions (9 : 16).
constexpr int kPanelWidth = 600, kPanelHeight = 1000;
constexpr int kPicX = 84, kPicY = 200, kPicWidth = 432, kPicHeight = 768;
constexpr int kButtonY = 100, kButtonSide = 96;

void pictures(Pack& pack) {
    pack.picture("game/snapshot/bg.png", kPanelWidth, kPanelHeight, [](Picture& p) {
        p.roundedRect(4, 4, kPanelWidth - 8, kPanelHeight - 8, 36, softStyle(palette::lilac, 4));
        p.roundedRect(24, 24, kPanelWidth - 48, kPanelHeight - 48, 24,
                      {Fill::solid(palette::white.withAlpha(0.55)), {}});
    });
    // A 14-pixel gold border round the photo, open in the middle.
    pack.picture("game/snapshot/frame.png", kPicWidth + 28, kPicHeight + 28, [](Picture& p) {
        const Style gold{Fill::solid(palette::gold), {}};
        const double w = kPicWidth + 28, h = kPicHeight + 28;
        p.rect(0, 0, w, 14, gold);
        p.rect(0, h - 14, w, 14, gold);
        p.rect(0, 14, 14, h - 28, gold);
        p.rect(w - 14, 14, 14, h - 28, gold);
    });
    pack.placeholder("game/snapshot/close.png", 72, 72, {.label = "x", .shape = Shape::Circle});
    pack.placeholder("game/snapshot/share.png", kButtonSide, kButtonSide,
                     {.label = "share", .shape = Shape::Round});
    pack.placeholder("game/snapshot/mail.png", kButtonSide, kButtonSide,
                     {.label = "mail", .shape = Shape::Box});
    pack.placeholder("game/snapshot/save.png", kButtonSide, kButtonSide,
                     {.label = "save", .shape = Shape::Round});
    pack.placeholder("game/snapshot/album.png", kButtonSide, kButtonSide,
                     {.label = "album", .shape = Shape::Heart});

    pack.placeholder("appIcon.png", 96, 96, {.label = "app", .shape = Shape::Star});
    pack.picture("button/phone.png", 220, 400, [](Picture& p) {
        p.roundedRect(4, 4, 212, 392, 30, softStyle(palette::ink.lighter(0.3), 4));
        p.rect(18, 40, 184, 320, {Fill::linear(palette::sky, palette::lilac), {}});
        p.circle(110, 378, 10, softStyle(palette::grey));
    });
    pack.picture("particles/love_002.png", 32, 32, [](Picture& p) {
        p.heart(16, 16, 28, {Fill::radial(palette::white, palette::rose), {}});
    });

    ParticleEmitter hearts;
    hearts.maxParticles = 24;
    hearts.duration = 0.6;
    hearts.angle = 90;
    hearts.angleVariance = 60;
    hearts.speed = 160;
    hearts.lifespan = 0.8;
    hearts.gravityY = -120;
    hearts.startColor = Color::rgb(0xff9ccf);
    hearts.finishColor = Color::rgb(0xffffff, 0);
    hearts.blendFuncSource = 1;
    hearts.blendFuncDestination = 771;
    pack.particle("particles/love_002.plist", hearts, "particles/love_002.png");
}

Node actionButton(int number, const char* picture, const char* label) {
    const std::string n = std::to_string(number);
    return sprite("button" + n, picture)
        .at(kPanelWidth / 5.0 * number, kButtonY)
        .anchor(0.5, 0.5)
        .add(text("label" + n, label)
                 .withFont("fonts/DejaVuSans.ttf", 20)
                 .textColored({43, 34, 51})
                 .at(kButtonSide / 2.0, -6)
                 .anchor(0.5, 1));
}

Layout panel() {
    Layout ui;
    ui.root = layer("root").sized(kWidth, kHeight);
    ui.root.add({
        layer("mainLayer")
            .sized(kPanelWidth, kPanelHeight)
            .anchor(0.5, 0.5)
            .at(kWidth / 2.0, kHeight / 2.0)
            .add({
                sprite("bg", "game/snapshot/bg.png"),
                layer("pic").sized(kPicWidth, kPicHeight).at(kPicX, kPicY),
                sprite("frame", "game/snapshot/frame.png").at(kPicX - 14, kPicY - 14),
                sprite("close", "game/snapshot/close.png")
                    .anchor(0.5, 0.5)
                    .at(kPanelWidth - 40, kPanelHeight - 40),
                actionButton(1, "game/snapshot/share.png", "Share"),
                actionButton(2, "game/snapshot/mail.png", "Mail"),
                actionButton(3, "game/snapshot/save.png", "Save"),
                actionButton(4, "game/snapshot/album.png", "Album"),
            }),
        layer("flash").sized(kWidth, kHeight).colorBackground({255, 255, 255}).opacity(0),
    });
    // The flash, then the panel rising into place; closing drops it again.
    ui.duration = 60;
    ui.ranges = {{"aniFlash", 0, 12}, {"aniShow", 12, 36}, {"aniClose", 36, 60}};
    ui.timelines = {
        {"flash",
         Property::Alpha,
         {key(0).value(0), key(3).value(255), key(12).value(0), key(60).value(0)}},
        {"mainLayer",
         Property::Position,
         {key(0).at(kWidth / 2, -kPanelHeight).noTween(),
          key(12).at(kWidth / 2, -kPanelHeight).ease(8),
          key(36).at(kWidth / 2.0, kHeight / 2.0).ease(7), key(60).at(kWidth / 2, -kPanelHeight)}},
    };
    return ui;
}

} // namespace

ASSETGEN_AREA(snapshot) {
    pictures(pack);
    pack.layout("game/json/snapshot_portrait.json", panel());
}
