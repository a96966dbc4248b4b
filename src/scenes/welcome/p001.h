#pragma once
// P001: the title screen. The splash builds it the first time; later the
// loading screen does. It loads the player's progress, drops the title in,
// pops the Play button in and sends the first Play of a run of the process to
// the opening story and every later Play to the map. A toolbar carries the page
// for parents, the information dialog and the music switch.
//
// Layout "game/json/welcome.json": "title" (with the sparkles "particle001" ...
// "particle003"), "play" (a tap anywhere on the screen once it is enabled)
// holding the Play button's skeletons "play_en" and "play_zh", and "frame" on
// the bottom edge. Every node may be missing: what depends on it is skipped.
#include "framework/hn_toolbar.h"
#include "shell/p_base.h"
#include "shell/p_loader.h"

class P001 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/welcome.json";
    // Toolbar buttons.
    static constexpr int kTagForParents = 131;
    static constexpr int kTagInfo = 126;
    static constexpr int kToolbarZOrder = 10;
    // Where the title rests at most, and how far above the screen it starts.
    static constexpr float kTitleTop = 1250.0f;
    static constexpr float kTitleStartAbove = 400.0f;
    static constexpr float kPlayDelay = 0.5f;

    // True until the first Play of the run (one run of the process).
    static bool s_isFirstRun;
    static PLoader s_loader;

    static eng::Node* createSceneNode(void* param);
    // Queues the layout with the preloader while the loading screen is up.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return kGameWelcome; }
    bool init() override;
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void initToolbar();
    void onToolbarClick(eng::Node* node, KVTouchEvent* event);
    // The story the first time in a run, the map afterwards, 0.5 s after the tap.
    void onPlayClick(eng::Node* node, KVTouchEvent* event);
    void moveInTitle();

    HNToolbar* getToolbar() const { return toolbar_.get(); }

  protected:
    ~P001() override = default;

  private:
    // The English Play button pops in; the screen takes no Play until it has.
    void popInPlayButton();

    eng::WeakPtr<HNToolbar> toolbar_;
    bool chinese_ = false;
};
