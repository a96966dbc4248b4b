#pragma once
// The engine's own test scene, and an application that runs it: what the game
// program plays with --test-scene (and the monkey exerciser's playground). It
// uses only the engine and the bridge, on the game's design size, and keeps
// what the player did in the store, so scripts can check every kind of effect:
//
// "EngineTestScene"
//   btnPlus    adds one to the stored key "testTaps"; "tapBar" grows with it
//   btnToggle  shows or hides "star" (stored "testStar": 1 shown, 0 hidden)
//   btnSound   plays the sound key "Common:button"
//   btnDialog  asks yes/no through the Java side (request 3); "yes" shows
//              "dialogYes", "no" hides it (stored "testDialog": "yes"/"no")
//   btnNext    a short transition to "EngineTestScene2"
//   slider     dragged along its track to notches 50 points apart (stored
//              "testSlider": its x, 84 to 684)
//   pinchBox   scaled by two fingers in quarter steps (stored "testPinch": its
//              scale times 100, 50 to 200)
//   spinner    turns all the time, so frames show the clock
//   Menu key   shows or hides "menuPanel"; Back key asks the Java side to quit (16)
// "EngineTestScene2"
//   btnBack or the Back key: back to the first scene
//   btnMovie   plays a movie through the Java side (request 90); when it ends
//              the stored "testMovie" counts it
#include "engine/application.h"

namespace eng {
class Scene;
}

namespace host {

// The design size the game uses, so the test scene is laid out the same way.
constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1363;

eng::Scene* createEngineTestScene();
eng::Scene* createEngineTestScene2();

class EngineTestApplication : public eng::Application {
  public:
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
};

} // namespace host
