#pragma once
// The welcome scene, for now the least that shows it was reached: a layer named
// "P001Welcome" with its name as a label, which the splash hands over to. The
// title screen proper (its layout, Play button and toolbar) grows here.
#include "engine/layer.h"
#include "shell/game_number.h"
#include "shell/p_loader.h"

class P001 : public eng::Layer {
  public:
    // True until the first visit's behaviour has been used (one run of the process).
    static bool s_isFirstRun;

    // The scene's node, as the splash and the loading screen make it.
    static eng::Node* createSceneNode(void* param);
    static PLoader s_loader;

    GameNumber getGameNumber() const { return kGameWelcome; }
    bool init() override;
};
