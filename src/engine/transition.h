#pragma once
// Scene transitions. A transition is a scene that shows the outgoing and the
// incoming scene for a while and then hands over to the incoming one. Calls in
// order: outgoing onExitTransitionDidStart, incoming onEnter, (the transition
// runs), outgoing onExit, incoming onEnterTransitionDidFinish, outgoing
// cleanup. Touches and keys are off while it runs.
#include "engine/scene.h"

#include <functional>

namespace eng {

class TransitionScene : public Scene {
  public:
    // A transition that only waits `duration` seconds before handing over.
    static TransitionScene* create(float duration, Scene* scene);

    Scene* inScene() const { return in_.get(); }
    Scene* outScene() const { return out_.get(); }
    float duration() const { return duration_; }

    // Hands over to the incoming scene at the next tick.
    void finish();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    // Draws the colour overlays of transitions (set by the renderer). It gets
    // the overlay node: its size, displayed colour and opacity and its transform.
    using OverlayPainter =
        std::function<void(Renderer&, const Node& overlay, const AffineTransform& nodeToWorld)>;
    static void setOverlayPainter(OverlayPainter painter);
    static const OverlayPainter& overlayPainter();

  protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* scene);
    // Starts what the transition shows; it calls finish() when done. The base
    // only waits for the duration.
    virtual void runTransition();
    // Which scene is drawn on top (the incoming one unless a subclass says otherwise).
    bool inSceneOnTop_ = true;

  private:
    void handOver();

    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    float duration_ = 0;
    bool sendCleanupToOut_ = true;
    bool finishing_ = false;
};

// Fades the outgoing scene into a colour (black by default) in the first half,
// then the colour into the incoming scene in the second half.
class TransitionFade : public TransitionScene {
  public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::black());

    // The overlay's current opacity: 0 at the ends, 255 halfway.
    uint8_t overlayOpacity() const;
    const Color3B& overlayColor() const { return color_; }
    // The node the overlay is drawn as (a child above both scenes).
    Node* overlay() const { return overlay_.get(); }

  protected:
    void runTransition() override;

  private:
    TransitionFade() = default;
    void setOpacity255(float value);
    void hideOutShowIn();

    Color3B color_;
    RefPtr<Node> overlay_;
};

} // namespace eng
