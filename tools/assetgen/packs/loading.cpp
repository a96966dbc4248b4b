// The loading area: the loading screen shown between scenes, the least scene
// that stands in for a room not built yet, and the default pictures of the
// toolbar's music button.
//
//   game/json/loading.json      the loading screen, centred at the bottom edge
//   game/json/standin.json      the stand-in scene's backdrop ("background")
//   game/standin/back.png       its back button
//   game/standin/room.png       the map stand-in's room buttons (titled in code)
//   button/music_def_on.png, button/music_def_off.png   the music button
#include "pack/area_registry.h"

namespace {
using namespace assetgen;

constexpr const char* kBoldFont = "fonts/DejaVuSans-Bold.ttf";

void loadingScreen(Pack& pack) {
    pack.picture("game/loading/background.png", 768, 1363, [](Picture& p) {
        p.rect(0, 0, 768, 1363, {Fill::linear(palette::lilac, palette::rose.lighter(0.3)), {}});
        for (int i = 0; i < 3; ++i)
            p.circle(324 + i * 60, 560, 16, softStyle(palette::white));
    });
    Layout ui;
    ui.root = layer("loading").sized(768, 1363);
    ui.root.add({
        sprite("background", "game/loading/background.png").at(384, 681.5).anchor(0.5, 0.5),
        text("caption", "Loading...")
            .withFont(kBoldFont, 40)
            .textColored({255, 255, 255})
            .at(384, 640)
            .anchor(0.5, 0.5),
    });
    pack.layout("game/json/loading.json", ui);
}

void standIn(Pack& pack) {
    pack.picture("game/standin/background.png", 768, 1363, [](Picture& p) {
        p.rect(0, 0, 768, 1363, {Fill::linear(palette::sky.lighter(0.5), palette::mint), {}});
        p.text("this room is not built yet", 384, 1250, 28, palette::ink, Align::Center);
    });
    Layout ui;
    ui.root = layer("standin").sized(768, 1363);
    ui.root.add(
        sprite("background", "game/standin/background.png").at(384, 681.5).anchor(0.5, 0.5));
    pack.layout("game/json/standin.json", ui);
    pack.placeholder("game/standin/back.png", 160, 72, {.label = "Back", .shape = Shape::Pill});
    pack.placeholder("game/standin/room.png", 320, 76,
                     {.label = "room", .shape = Shape::Pill, .showLabel = false});
}

void musicButton(Pack& pack) {
    pack.placeholder("button/music_def_on.png", 80, 80, {.label = "music", .shape = Shape::Circle});
    pack.placeholder(
        "button/music_def_off.png", 80, 80,
        {.label = "muted", .shape = Shape::Circle, .autoColor = false, .color = palette::grey});
}

} // namespace

ASSETGEN_AREA(loading) {
    loadingScreen(pack);
    standIn(pack);
    musicButton(pack);
}
