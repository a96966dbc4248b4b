/*
 * Shows two scenes inside a third one and then replaces that third scene with the incoming one.
 * Entering switches input off, enters the incoming scene and starts runTransition(), whose action
 * ends in finish(). That call puts both scenes back to a neutral state and schedules handOver(),
 * which asks the director for the switch; onExit() and cleanup() then pass the remaining lifecycle
 * calls on to the two scenes. The fade replaces only runTransition() and adds a coloured overlay
 * node, drawn through one process-wide painter.
 */
#include "engine/transition.h"

#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "engine/action_interval.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"

namespace eng {

namespace {

// Built on first use, so the painter can be installed at any point of start-up. It is empty until
// then.
TransitionScene::OverlayPainter& painterSlot() {
    static TransitionScene::OverlayPainter painter;
    return painter;
}

// The overlay draws through the painter the renderer installs.
class OverlayNode : public Node {
  public:
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) override {
        // Without an installed painter the overlay draws nothing, and a fade shows only its change
        // of scenes.
        if (const auto& painter = painterSlot()) painter(renderer, *this, nodeToWorld);
    }
};

} // namespace

void TransitionScene::setOverlayPainter(OverlayPainter painter) {
    painterSlot() = std::move(painter);
}
const TransitionScene::OverlayPainter& TransitionScene::overlayPainter() {
    return painterSlot();
}

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createAutoreleased(new TransitionScene, [&](TransitionScene* t) {
        return t->initWithDuration(duration, scene);
    });
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        ENG_ERROR("engine", "a transition needs the scene it leads to");
        return false;
    }
    if (!Scene::init()) return false;
    duration_ = duration < 0 ? 0 : duration;
    in_ = scene;
    // The outgoing scene is fixed here, at creation and not on entering, so create the transition
    // while the scene it should leave is running.
    out_ = Director::instance().runningScene();
    if (!out_) {
        // Nothing runs yet: an empty scene stands in for the outgoing one.
        out_ = Scene::create();
        // Entered by hand, because onExit() will later call onExit() on it like on a scene that
        // was running.
        out_->onEnter();
    }
    if (out_ == in_) {
        ENG_ERROR("engine", "a transition cannot lead to the scene that is running");
        return false;
    }
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::instance().eventDispatcher().setInputEnabled(false);
    out_->onExitTransitionDidStart();
    // Entered before runTransition(), so the incoming scene is already running when it is first
    // shown.
    in_->onEnter();
    runTransition();
}

void TransitionScene::runTransition() {
    runAction(
        Sequence::create(DelayTime::create(duration_), CallFunc::create([this] { finish(); })));
}

void TransitionScene::finish() {
    // Later calls do nothing, so the hand-over is scheduled once.
    if (finishing_) return;
    finishing_ = true;
    // Undoes what a transition may have done to visibility, position, scale and rotation. The
    // outgoing scene stays hidden only until handOver().
    in_->setVisible(true);
    in_->setPosition(0, 0);
    in_->setScale(1.0f);
    in_->setRotation(0);
    out_->setVisible(false);
    out_->setPosition(0, 0);
    out_->setScale(1.0f);
    out_->setRotation(0);
    // The switch waits for the next tick: this may run inside the transition's own action.
    scheduleOnce([this](float) { handOver(); }, 0, "transitionHandOver");
}

void TransitionScene::handOver() {
    Director& director = Director::instance();
    // Kept for cleanup(), which needs the director's choice after the replacement.
    sendCleanupToOut_ = director.isSendCleanupToScene();
    director.replaceScene(in_.get());
    director.eventDispatcher().setInputEnabled(true);
    out_->setVisible(true);
}

void TransitionScene::onExit() {
    Scene::onExit();
    // Also covers a transition that is taken off before handOver() has run.
    Director::instance().eventDispatcher().setInputEnabled(true);
    out_->onExit();
    // The incoming scene entered at the start; now it only hears that the transition ended.
    in_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (sendCleanupToOut_) out_->cleanup();
}

void TransitionScene::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    // The scene visited first lies underneath: by default the outgoing one, with the incoming one
    // over it.
    Scene* first = inSceneOnTop_ ? out_.get() : in_.get();
    Scene* second = inSceneOnTop_ ? in_.get() : out_.get();
    first->visit(renderer, nodeToWorld, flags);
    second->visit(renderer, nodeToWorld, flags);
}

// --- fade --------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createAutoreleased(new TransitionFade, [&](TransitionFade* t) {
        if (!t->initWithDuration(duration, scene)) return false;
        t->color_ = color;
        t->overlay_ = createNode<OverlayNode>();
        t->overlay_->setContentSize(Director::instance().winSize());
        t->overlay_->setColor(color);
        t->overlay_->setOpacity(0);
        t->addChild(t->overlay_.get(), 2);
        return true;
    });
}

uint8_t TransitionFade::overlayOpacity() const {
    return overlay_->opacity();
}

void TransitionFade::setOpacity255(float value) {
    // Clamped before the cast, since converting a float outside 0 to 255 to uint8_t is undefined.
    // Fractions are dropped: 127.5 becomes 127.
    overlay_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

void TransitionFade::hideOutShowIn() {
    inScene()->setVisible(true);
    outScene()->setVisible(false);
}

void TransitionFade::runTransition() {
    // The incoming scene is drawn on top and would cover the outgoing one from the start. With a
    // duration of 1, the overlay rises from 0 to 255 in 0.5 seconds, the scenes swap behind it,
    // and it falls back to 0 in the other 0.5.
    inScene()->setVisible(false);
    const float half = duration() / 2;
    runAction(
        Sequence::create(ActionFloat::create(half, 0, 255, [this](float v) { setOpacity255(v); }),
                         CallFunc::create([this] { hideOutShowIn(); }),
                         ActionFloat::create(half, 255, 0, [this](float v) { setOpacity255(v); }),
                         CallFunc::create([this] { finish(); })));
}

} // namespace eng
