#pragma once
// The first scene: it builds the welcome scene while it is shown and hands
// over to it no sooner than three seconds after it was made, then tells the
// platform (action 14). The welcome scene is found in the scene registry
// (PLoader) and built with its create function and no parameter, not through
// the loading screen. Engine thread only.
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/scene.h"

#include <cstdint>

class Splash : public eng::Layer {
  public:
    static constexpr int64_t kMinimumMillis = 3000;

    static Splash* create();
    // A new scene holding one splash layer.
    static eng::Scene* createScene();

    bool init() override;
    void onEnterTransitionDidFinish() override;

    int64_t creationTime() const { return creationTime_; }
    eng::Scene* nextScene() const { return next_.get(); }

  private:
    void createNextScene();
    void switchScene();

    int64_t creationTime_ = 0;
    eng::RefPtr<eng::Scene> next_;
};
