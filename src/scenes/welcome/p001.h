#pragma once
// The welcome scene, for now the least that leads on: a layer named
// "P001Welcome" with its name as a label, which the splash hands over to, and
// "play", a tap anywhere on the screen that goes to the opening story the first
// time in a run of the process and to the map afterwards. The title screen
// proper (its layout, Play button and toolbar) grows here.
#include "engine/layer.h"
#include "shell/game_number.h"
#include "shell/p_loader.h"

class KVTouchEvent;

class P001 : public eng::Layer {
  public:
    // True until the first Play of the run (one run of the process).
    static bool s_isFirstRun;

    // The scene's node, as the splash and the loading screen make it.
    static eng::Node* createSceneNode(void* param);
    static PLoader s_loader;

    GameNumber getGameNumber() const { return kGameWelcome; }
    bool init() override;
    // The story the first time, the map afterwards.
    void onPlayClick(eng::Node* node, KVTouchEvent* event);
};
