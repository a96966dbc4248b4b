#pragma once
// The audience vote, for now the least scene that stands in for it: its name on the
// stand-in backdrop, and Back to the map. The room proper grows here.
#include "shell/p_loader.h"
#include "shell/stand_in_scene.h"

class P012 : public StandInScene {
  public:
    // True until the first visit's behaviour has been used (one run of the process).
    static bool s_isFirstRun;
    static PLoader s_loader;

    static eng::Node* createSceneNode(void* param) { return create<P012>(param); }
    static void asyncLoadSceneResource() { preloadLayout(); }

    P012() : StandInScene(kGameVoting) {}
};
