#pragma once
// StandInScene: the least scene of a room that is not built yet, so that every
// path through the map can be walked. It shows the room's name in the middle
// of the screen over the stand-in backdrop, and its back button (tag 3103, at
// the top left; the Back key presses it) goes to the map through the loading
// screen. A room's folder holds its class until the room proper replaces it:
//
//     // scenes/spa/p002.h
//     class P002 : public StandInScene {
//       public:
//         P002() : StandInScene(kGameSpa) {}
//         static bool s_isFirstRun;
//         static PLoader s_loader;
//         static eng::Node* createSceneNode(void* param) { return create<P002>(param); }
//         static void asyncLoadSceneResource() { preloadLayout(); }
//     };
//     // scenes/spa/p002.cpp
//     bool P002::s_isFirstRun = true;
//     PLoader P002::s_loader(kGameSpa, &P002::createSceneNode, &P002::asyncLoadSceneResource);
//
// The scene node is named after the room ("P002Spa"). Engine thread only.
#include "engine/ref.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer.h"
#include "shell/game_number.h"

class StandInScene : public KVLayer {
  public:
    static constexpr const char* kLayoutFile = "game/json/standin.json";
    static constexpr const char* kBackButtonFile = "game/standin/back.png";

    // Queues the backdrop's layout with the preloader (while the loading
    // screen is up).
    static void preloadLayout();

    // Allocates the scene, stores the parameter, and runs init (whose answer is
    // not needed: a missing backdrop or button only leaves it out).
    template <class T>
    static eng::Node* create(void* param) {
        T* scene = new T();
        scene->sceneParam_ = param;
        scene->autorelease();
        scene->init();
        return scene;
    }

    GameNumber getGameNumber() const { return number_; }
    // What the scene was given, unchanged.
    void* getSceneParam() const { return sceneParam_; }
    // Carries the back button (and whatever a stand-in adds).
    HNToolbar* getToolbar() const { return toolbar_.get(); }

    // Where the back button goes: the map.
    virtual GameNumber getBackTarget() const { return kGameMap; }
    // Clicks on the toolbar's buttons; the back button goes to the back target.
    virtual void onToolbarClick(eng::Node* button, KVTouchEvent* event);

    bool init() override;
    using KVLayer::init;

  protected:
    explicit StandInScene(GameNumber number) : number_(number) {}
    ~StandInScene() override = default;

  private:
    GameNumber number_;
    void* sceneParam_ = nullptr;
    eng::RefPtr<HNToolbar> toolbar_;
};
