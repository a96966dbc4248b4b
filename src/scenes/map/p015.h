#pragma once
// The map hub, for now the least scene that stands in for it: its name at the
// top and one button per room ("btnP002Spa" ... "btnP014Story"), each leading
// into its room through the loading screen, a music button, and Back home to
// the welcome screen. The map proper grows here.
#include "shell/p_loader.h"
#include "shell/stand_in_scene.h"

class P015 : public StandInScene {
  public:
    static constexpr const char* kRoomButtonFile = "game/standin/room.png";

    // True until the first visit's behaviour has been used (one run of the process).
    static bool s_isFirstRun;
    static PLoader s_loader;

    static eng::Node* createSceneNode(void* param) { return create<P015>(param); }
    static void asyncLoadSceneResource() { preloadLayout(); }

    P015() : StandInScene(kGameMap) {}

    GameNumber getBackTarget() const override { return kGameWelcome; }
    void onToolbarClick(eng::Node* button, KVTouchEvent* event) override;
    bool init() override;
};
