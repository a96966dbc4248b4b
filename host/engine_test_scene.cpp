/*
 * Builds two small scenes out of coloured boxes and test controls, and the application that starts
 * the first of them. Controls with a lasting effect write it to the store and flush at once, and
 * the first scene reads those keys back while it is built, so a return from the second scene or a
 * restart shows the same state. Callbacks hold weak pointers to the boxes they change, because an
 * answer may come after the scene has gone. The scenes lead to each other by building the other
 * one at the moment of the press.
 */
#include "host/engine_test_scene.h"

#include "data/sound_template.h"
#include "engine/actions.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "host/test_scene_nodes.h"
#include "platform/kv_utils_bridge.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr eng::Size kButtonSize{260, 110};
// The columns lie 184 to either side of the middle (384). With buttons 260 wide, the outer edges
// are at 70 and 698.
constexpr float kLeftColumn = 200;
constexpr float kRightColumn = 568;
constexpr float kTapBarStep = 20;
// From its left edge at 70 a full bar ends at 698, in line with the buttons. 31 taps give 620;
// from 32 on the bar stays at 628, though the stored count goes on.
constexpr float kTapBarMax = 628;

eng::UserDefaults& store() {
    return eng::UserDefaults::instance();
}

// The button sound of the game's sound table (its first file).
void playButtonSound() {
    // The name of the sound comes from the table, not from here. A missing row or an empty file
    // list means silence, not an error.
    for (const SoundTemplate& row : SoundTemplate::tableRows()) {
        if (row.key != "Common:button") continue;
        std::vector<std::string> files = SoundTemplate::splitFiles(row.files);
        if (!files.empty()) eng::AudioEngine::instance().play(files.front());
        return;
    }
}

// Returns the node so that a caller can go on setting it up. A null node is passed through without
// touching the parent.
eng::Node* place(eng::Node* parent, eng::Node* node, float x, float y, int z = 0) {
    if (!node) return nullptr;
    node->setPosition(x, y);
    parent->addChild(node, z);
    return node;
}

// Keys reach a node through a listener bound to it, as the rooms do it.
void listenToKeys(eng::Node* node, std::function<void(eng::KeyCode)> onReleased) {
    auto* keys = eng::EventListenerKeyboard::create();
    // The handler is moved into the listener because it runs long after this call has returned. It
    // acts on the release of a key, so holding one down does not repeat the action.
    keys->onKeyReleased = [onReleased = std::move(onReleased)](eng::KeyCode code, eng::Event*) {
        onReleased(code);
    };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, node);
}

void showTapBar(eng::Node* bar, int taps) {
    // Five taps give 100 points. With no taps the bar is hidden, and its width is held at 1 so
    // that it does not become empty.
    float width = std::min(kTapBarMax, kTapBarStep * static_cast<float>(taps));
    bar->setVisible(taps > 0);
    bar->setContentSize({std::max(width, 1.0f), 30});
}

} // namespace

// Returns null when the scene cannot be made. Nodes are set from the store as they are placed,
// with defaults for a first run: no taps, star shown, slider at its left end, pinch box at full
// size.
eng::Scene* createEngineTestScene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    scene->setName("EngineTestScene");
    eng::Node* root = scene;

    // Depth -1 puts the background under the other boxes, which use the default 0.
    place(root, createBox("background", {kDesignWidth, kDesignHeight}, {40, 44, 60}),
          kDesignWidth / 2, kDesignHeight / 2, -1);
    place(root, createBox("titleBar", {kDesignWidth, 60}, {70, 80, 110}), kDesignWidth / 2, 1150);
    if (eng::Node* spinner =
            place(root, createBox("spinner", {50, 50}, {230, 230, 240}), 700, 1150)) {
        spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
    }

    // Taps, counted in the store and shown as a bar.
    eng::Node* tapBar = createBox("tapBar", {1, 30}, {120, 220, 120});
    // Anchored at the middle of its left edge, the bar grows to the right from x 70 instead of to
    // both sides.
    tapBar->setAnchorPoint({0, 0.5f});
    place(root, tapBar, 70, 930);
    showTapBar(tapBar, store().getIntegerForKey("testTaps", 0));
    eng::WeakPtr<eng::Node> weakBar(tapBar);
    place(root,
          TestButton::create("btnPlus", kButtonSize, {60, 170, 90},
                             [weakBar] {
                                 playButtonSound();
                                 // The count is read again at each tap, so the store is the one
                                 // place that holds it. It is written and flushed before the bar
                                 // changes, and also when the bar is gone.
                                 int taps = store().getIntegerForKey("testTaps", 0) + 1;
                                 store().setIntegerForKey("testTaps", taps);
                                 store().flush();
                                 if (eng::Node* bar = weakBar.get()) showTapBar(bar, taps);
                             }),
          kLeftColumn, 1020);

    // The star, shown or hidden.
    eng::Node* star = place(root, createBox("star", {80, 80}, {250, 210, 60}), 384, 1020);
    // Turned by 45 degrees, the square stands on a corner and looks unlike the other boxes.
    star->setRotation(45);
    star->setVisible(store().getBoolForKey("testStar", true));
    eng::WeakPtr<eng::Node> weakStar(star);
    place(root,
          TestButton::create("btnToggle", kButtonSize, {60, 110, 200},
                             [weakStar] {
                                 playButtonSound();
                                 eng::Node* star = weakStar.get();
                                 if (!star) return;
                                 // The node's visibility is the state being switched, and the
                                 // store takes a copy of it. That is why a missing star ends the
                                 // callback before anything is stored.
                                 star->setVisible(!star->isVisible());
                                 store().setBoolForKey("testStar", star->isVisible());
                                 store().flush();
                             }),
          kRightColumn, 1020);

    place(root,
          TestButton::create("btnSound", kButtonSize, {230, 140, 50}, [] { playButtonSound(); }),
          kLeftColumn, 840);

    // A question through the Java side.
    eng::Node* dialogYes = place(root, createBox("dialogYes", {60, 60}, {240, 90, 160}), 384, 840);
    // A stored value other than "yes" leaves the square hidden, also before the question was first
    // asked.
    dialogYes->setVisible(store().getStringForKey("testDialog") == "yes");
    eng::WeakPtr<eng::Node> weakYes(dialogYes);
    place(root,
          TestButton::create("btnDialog", kButtonSize, {170, 80, 190},
                             [weakYes] {
                                 playButtonSound();
                                 KVUtils::showMessageYesNo(
                                     "Test", "Show the pink square?", 0,
                                     [weakYes](int, const std::string& text) {
                                         // The text decides, not the result number: a first letter
                                         // 'Y' is yes, and an empty text counts as no. The answer
                                         // arrives later, so it is stored even if the square no
                                         // longer exists.
                                         bool yes = !text.empty() && text[0] == 'Y';
                                         store().setStringForKey("testDialog", yes ? "yes" : "no");
                                         store().flush();
                                         if (eng::Node* node = weakYes.get()) node->setVisible(yes);
                                     });
                             }),
          kRightColumn, 840);

    place(root,
          TestButton::create("btnNext", kButtonSize, {90, 160, 170},
                             [] {
                                 playButtonSound();
                                 // The second scene is built inside the callback. Building it
                                 // together with this one would recurse, since its own way back
                                 // builds this scene again.
                                 eng::Director::instance().replaceScene(
                                     eng::TransitionFade::create(0.3f, createEngineTestScene2()));
                             }),
          kLeftColumn, 690);

    eng::Node* menuPanel =
        place(root, createBox("menuPanel", {300, 110}, {200, 200, 210}), kRightColumn, 690);
    // The panel's state is not stored, so each newly built scene starts with it hidden.
    menuPanel->setVisible(false);

    // The slider and its track.
    place(root, createBox("track", {600, 16}, {90, 95, 120}), 384, 540);
    // 84 and 684 are the ends of the track, 600 wide around 384. With notches 50 apart that makes
    // 13 stops: 84, 134 and so on up to 684. The clamp keeps a stored value from outside that
    // range on the track.
    float sliderX =
        std::clamp(static_cast<float>(store().getIntegerForKey("testSlider", 84)), 84.0f, 684.0f);
    // The slider stops at notches 50 points apart, the box at quarter steps, so
    // where they end does not hang on where a pixel fell on a small screen.
    place(root,
          TestSlider::create("slider", {70, 70}, {220, 100, 90}, 84, 684, 50,
                             [](float x) {
                                 store().setIntegerForKey("testSlider",
                                                          static_cast<int>(std::lround(x)));
                                 store().flush();
                             }),
          sliderX, 540);

    eng::Node* pinch =
        place(root,
              TestPinchBox::create("pinchBox", {180, 180}, {100, 200, 210}, 0.25f,
                                   [](float scale) {
                                       // Kept as a whole percentage: scale 1.25 is stored as 125.
                                       store().setIntegerForKey(
                                           "testPinch", static_cast<int>(std::lround(scale * 100)));
                                       store().flush();
                                   }),
              384, 340);
    // Dividing by 100.0f keeps the fraction; with whole numbers 125 / 100 would come back as 1.
    // The limits hold a stored value between half and double size.
    pinch->setScale(std::clamp(store().getIntegerForKey("testPinch", 100) / 100.0f, 0.5f, 2.0f));

    eng::WeakPtr<eng::Node> weakMenu(menuPanel);
    // The listener sits on the scene itself, not on a button, so the keys work wherever the last
    // touch was.
    listenToKeys(root, [weakMenu](eng::KeyCode code) {
        if (code == eng::KeyCode::Back) {
            // The first screen hands Back to the Java side, which may quit.
            KVUtils::sendBackKey();
        } else if (code == eng::KeyCode::Menu) {
            if (eng::Node* menu = weakMenu.get()) menu->setVisible(!menu->isVisible());
        }
    });
    return scene;
}

eng::Scene* createEngineTestScene2() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    scene->setName("EngineTestScene2");
    place(scene, createBox("background", {kDesignWidth, kDesignHeight}, {60, 40, 50}),
          kDesignWidth / 2, kDesignHeight / 2, -1);
    place(scene, createBox("scene2Marker", {400, 60}, {240, 200, 120}), 384, 1000);
    // Shared by the button and the Back key, so both play the sound and fade the same way. It
    // captures nothing and can be copied into both.
    auto back = [] {
        playButtonSound();
        eng::Director::instance().replaceScene(
            eng::TransitionFade::create(0.3f, createEngineTestScene()));
    };
    place(scene, TestButton::create("btnBack", kButtonSize, {90, 160, 170}, back), 384, 800);
    place(scene,
          TestButton::create(
              "btnMovie", kButtonSize, {200, 120, 60},
              [] {
                  playButtonSound();
                  KVUtils::playVideo(
                      "movie/intro.mp4",
                      [](int, const std::string&) {
                          // Both arguments are ignored, so one answer adds one to the count,
                          // whether the movie ran out or was ended by hand. Nothing on screen
                          // shows it; a script has to look in the store.
                          store().setIntegerForKey("testMovie",
                                                   store().getIntegerForKey("testMovie", 0) + 1);
                          store().flush();
                      },
                      "Skip", {0, 0, kDesignWidth, kDesignHeight}, {600, 1200, 150, 80});
              }),
          384, 600);
    // Back returns to the first scene from here and does not go to the Java side, so it cannot
    // quit the program. Menu has no effect.
    listenToKeys(scene, [back](eng::KeyCode code) {
        if (code == eng::KeyCode::Back) back();
    });
    return scene;
}

bool EngineTestApplication::didFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    // The scenes place their boxes in these design units, so the view is told the size before the
    // first scene runs.
    director.view().setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                            eng::ResolutionPolicy::NoBorder);
    director.runWithScene(createEngineTestScene());
    return true;
}

// Stops the frames first and then the sounds; willEnterForeground() undoes both in the same order.
// The calls belong in pairs, or the scene stays frozen or silent.
void EngineTestApplication::didEnterBackground() {
    eng::Director::instance().stopAnimation();
    eng::AudioEngine::instance().pauseAll();
}

void EngineTestApplication::willEnterForeground() {
    eng::Director::instance().startAnimation();
    eng::AudioEngine::instance().resumeAll();
}

} // namespace host
