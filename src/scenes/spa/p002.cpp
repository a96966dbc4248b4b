// The spa's frame: set-up, the story, the tip dots, the end of each half, the
// camera's hooks, and the small helpers the face and the legs share.
#include "scenes/spa/p002.h"

#include "data/common_sound.h"
#include "data/m_utils.h"
#include "data/message_template.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json_preload.h"
#include "platform/kv_utils.h"
#include "shell/scene_particles.h"
#include "shell/screen_scale.h"

#include <algorithm>

namespace {

constexpr const char* kTag = "KVUtils";
constexpr const char* kFinishEffect = "particles/p003.plist";
// Seconds for a tray to slide in or out and for a dropped tool to fly home.
constexpr float kSlide = 0.2f;

} // namespace

bool P002::s_isFirstRun = true;
PLoader P002::s_loader(kGameSpa, &P002::createSceneNode, &P002::asyncLoadSceneResource);

void P002::asyncLoadSceneResource() {
    KVLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
}

float P002::layoutShiftFor(float toScaleHeight, float visibleBottom) {
    return toScaleHeight < 0.8f ? std::min(visibleBottom, kMaxLayoutShift) : 0.0f;
}

bool P002::init() {
    if (!PBase::init()) return false;
    setName(getGameName());
    treatment_ = kNone;
    faceStep_ = legStep_ = 0;
    faceDone_ = legsDone_ = storyDone_ = false;
    // Must be set before initSceneJson and initStory, which both place things by it.
    layoutShift_ = layoutShiftFor(TO_SCALE_HEIGHT, getVisibleRect().minY());
    initSceneJson(kLayoutFile);
    // Only a warning: set-up goes on, and the steps shown here that need the layout check for it
    // themselves.
    if (!getSceneLayout()) ENG_WARN(kTag, "%s: %s", "P002::init", "the spa has no layout");
    initUI();
    initStory();
    initTipDots();
    initFace();
    initLeg();
    initLove();
    return true;
}

void P002::initSceneJson(const char* file) {
    // Remembers whether a layout was there before, so that a second call does not move the same
    // layout down again.
    const bool had = getSceneLayout() != nullptr;
    PBase::initSceneJson(file);
    KVLayerJson* layout = getSceneLayout();
    // Short screens show less of the design height: the room moves down a little.
    if (layout && !had) layout->setPositionY(layout->positionY() - layoutShift_);
}

KVButton* P002::uiButton(const std::string& name) const {
    KVLayerJson* bar = getUIBar();
    return bar ? bar->getSubButton(name) : nullptr;
}

void P002::initUI() {
    PBase::initUI();
    // All three start hidden. The camera appears when the story ends, and the finish button once
    // both halves are done.
    for (const char* name : {"camera", "next", "finish"}) {
        KVButton* button = uiButton(name);
        if (!button) continue;
        button->setClickAniType(KVButton::ClickAniType::Press);
        button->noClickMoveEffect();
        button->setVisible(false);
    }
    if (KVButton* camera = uiButton("camera"))
        camera->setOnClick([this](eng::Node*, KVTouchEvent*) {
            // Taps that come too soon after an accepted one are dropped, so a double tap does not
            // start two snapshots.
            if (KVUtils::canClick("camera", 2000)) showSnapshot(nullptr);
        });
    // This room never shows "next".
    if (KVButton* next = uiButton("next")) next->setEnabled(false);
    if (KVButton* finish = uiButton("finish")) {
        finish->setOnClick([this](eng::Node*, KVTouchEvent*) { doFinishEvent(); });
        SceneParticles::playCentred(kFinishEffect, finish, 0);
    }
}

void P002::initStory() {
    PBase::initStory();
    KVLayerJson* story = getStoryLayer();
    eng::Node* frame = story ? story->getSubNode("frame") : nullptr;
    if (!frame) return;
    frame->setVisible(false);
    // Raises the frame by the visible bottom plus the room's shift: with 40 for each, a frame at
    // 30 goes to 110.
    frame->setPositionY(frame->positionY() + getVisibleRect().minY() + layoutShift_);
}

void P002::startGame() {
    PBase::startGame();
    playStory();
}

// Shows the story's text and plays its voice, whose end calls storyFinished. The voice does not
// depend on the frame, so the story also ends when the layout has none.
void P002::playStory() {
    KVLayerJson* story = getStoryLayer();
    if (eng::Node* frame = story ? story->getSubNode("frame") : nullptr) {
        frame->setVisible(true);
        if (auto* text = dynamic_cast<eng::Label*>(story->getSubNode("text"))) {
            text->setString(MessageTemplate::text("story:spa001"));
            MUtils::changeToOwnerFont(text);
        }
    }
    MUtils::playEffectWithCallback(
        this, "Spa:004", [this] { storyFinished(); }, 5);
}

void P002::storyFinished() {
    // The voice's end and the player's tap may both ask; the story ends once.
    if (storyDone_) return;
    // Set before the voice is stopped, so a callback that the stop might bring on finds the story
    // already over.
    storyDone_ = true;
    if (KVLayerJson* story = getStoryLayer()) {
        // Switched off before the fade, so the vanishing story takes no more touches.
        story->setEnabled(false, true);
        story->runActionFadeOut(0.2f);
    }
    Common::sound.stop("Spa:004");
    playSound("Spa:001");
    if (KVButton* camera = uiButton("camera")) camera->setVisible(true);
}

// ---- the tip dots ----------------------------------------------------------------------

void P002::initTipDots() {
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return;
    faceDot_ = layout->getSubLayerJson("circle001");
    legDot_ = layout->getSubLayerJson("circle002");
    // Both dots share one handler, which tells them apart by comparing the node with faceDot_ and
    // legDot_.
    for (KVLayerJson* dot : {faceDot_.get(), legDot_.get()}) {
        if (!dot) continue;
        dot->noClickMoveEffect();
        dot->setOnClick([this](eng::Node* node, KVTouchEvent*) { onTipDotClick(node); });
        dot->playAnimationFramesOnly("aniClick", false, true);
    }
}

// Starts the half whose dot was tapped. Both dots vanish, so the other half cannot be started in
// between; onHalfFinished brings its dot back.
void P002::onTipDotClick(eng::Node* dot) {
    KVLayerJson* face = faceDot_.get();
    KVLayerJson* legs = legDot_.get();
    // A null or unknown node is ignored. The null test comes first because a missing dot is null
    // too and would compare equal.
    if (!dot || (dot != face && dot != legs)) return;
    playSound("Common:button02");
    if (KVLayerJson* other = dot == face ? legs : face) {
        other->saveCurrentVisible();
        other->setVisible(false);
    }
    dot->setVisible(false);
    if (dot == face) {
        treatment_ = kFace;
        // Step 0 means not begun, so the treatment starts at 1, and the step is set before it is
        // shown.
        faceStep_ = 1;
        showCurrentFaceStep();
    } else {
        treatment_ = kLegs;
        legStep_ = 1;
        showCurrentLegStep();
    }
}

// Decides what comes after a half. With the face done first, the legs' dot returns; when the legs
// are done too, the finish and camera buttons appear. The order can be the other way round, and
// with neither done nothing changes.
void P002::onHalfFinished() {
    if (faceDone_ && legsDone_) {
        for (const char* name : {"finish", "camera"})
            if (KVButton* button = uiButton(name)) button->setVisible(true);
    } else if (faceDone_) {
        if (KVLayerJson* legs = legDot_.get()) legs->setVisible(true);
    } else if (legsDone_) {
        if (KVLayerJson* face = faceDot_.get()) face->setVisible(true);
    }
}

// ---- the camera ---------------------------------------------------------------------------

void P002::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Drops what an earlier snapshot may have left, so that only this one's nodes are restored.
    snapshotHidden_.clear();
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return;
    // The picture shows only the room and the heroine.
    for (eng::Node* child : layout->children()) {
        const std::string key = layout->getSubKeyByNode(child);
        // Children without a key in the layout are left as they are, neither hidden nor recorded.
        if (key.empty() || key == "bg" || key == "wholebody") continue;
        // The visibility is recorded before the child is hidden. One that was already hidden, such
        // as a used tip dot, therefore stays hidden afterwards.
        snapshotHidden_.emplace_back(eng::WeakPtr<eng::Node>(child), child->isVisible());
        child->setVisible(false);
    }
}

void P002::onSnapshotAfter() {
    PBase::onSnapshotAfter();
    // The nodes are held weakly, so one removed during the snapshot is skipped.
    for (auto& [node, visible] : snapshotHidden_)
        if (eng::Node* child = node.get()) child->setVisible(visible);
    snapshotHidden_.clear();
}

// ---- shared helpers ---------------------------------------------------------------------

void P002::collectStar() {
    collectStars(1, 0);
    playRandomSound();
}

void P002::playSound(const std::string& key) {
    Common::sound.play(key);
}

float P002::visibleRight() const {
    return getVisibleRect().maxX();
}

float P002::visibleLeft() const {
    return getVisibleRect().minX();
}

void P002::moveTrayIn(eng::Node* tray) {
    if (!tray) return;
    if (KVBase* base = KVBase::convertToKVBase(tray)) base->setEnabled(true, false);
    // The tray stops with its position on the visible right edge and keeps its height, so it fits
    // screens of different widths.
    tray->runAction(eng::MoveTo::create(kSlide, {visibleRight(), tray->positionY()}));
}

void P002::moveTrayOut(eng::Node* tray) {
    KVBase* base = KVBase::convertToKVBase(tray);
    if (!base) return;
    // Switched off before the slide, so its tools cannot be grabbed on the way out. The way out
    // leads to the saved position, which must have been stored earlier.
    base->setEnabled(false, false);
    tray->runAction(eng::MoveTo::create(kSlide, base->getSavedPosition()));
}

void P002::playEffectAt(const std::string& file, eng::Node* parent, const eng::Vec2& position,
                        int zOrder) {
    SceneParticles::playAt(file, parent, position, zOrder);
}

void P002::playEffectCentred(const std::string& file, eng::Node* parent, int zOrder) {
    SceneParticles::playCentred(file, parent, zOrder);
}

eng::Vec2 P002::positionIn(const eng::Node* node, const eng::Node* space) {
    return MUtils::getNodePosition(node, space);
}

eng::Rect P002::worldRect(eng::Node* node) {
    if (!node) return {};
    if (KVBase* base = KVBase::convertToKVBase(node)) return base->getContentRectInWorld();
    const eng::Size size = node->contentSize();
    const eng::Vec2 a = node->convertToWorldSpace({0, 0});
    const eng::Vec2 b = node->convertToWorldSpace({size.width, size.height});
    // Built from two opposite corners in either order, so a mirrored node still gets a positive
    // size: corners at x 300 and 200 give x 200 and width 100.
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                     std::abs(b.y - a.y));
}

// Collects the children without the protected node, which holds the layer's background. The result
// is a list of its own, so a caller can move or remove children while walking through it.
eng::RefVector<eng::Node> P002::contentOf(eng::Node* node) {
    eng::RefVector<eng::Node> out;
    if (!node) return out;
    auto* layer = dynamic_cast<KVLayer*>(node);
    eng::Node* background =
        layer && layer->hasProtectedNode() ? layer->getProtectedNode() : nullptr;
    for (eng::Node* child : node->children())
        if (child != background) out.emplace_back(child);
    return out;
}

// ---- the shared drag tool ------------------------------------------------------------------

eng::Node* P002::dragCloneOf(const eng::Node* tool) {
    // The clone is kept in the tool's user object, so that slot must not be used for anything else
    // on a drag tool.
    return tool ? dynamic_cast<eng::Node*>(tool->userObject()) : nullptr;
}

void P002::removeDragClone(eng::Node* tool) {
    if (!tool) return;
    if (eng::Node* clone = dragCloneOf(tool)) clone->removeFromParentAndCleanup(true);
    tool->setUserObject(nullptr);
}

// Begins a drag: the tool itself moves to the finger but is hidden, while a clone in the scene
// layout follows it. Returns false, and so refuses the touch, without a KVBase or a layout.
bool P002::onDragItemTouchAble(eng::Node* tool, KVTouchEvent* event, const eng::Vec2& offset) {
    KVBase* base = KVBase::convertToKVBase(tool);
    KVLayerJson* layout = getSceneLayout();
    if (!base || !layout) return false;
    // A tool grabbed again while flying home still has its old clone, which would otherwise stay
    // on the screen.
    removeDragClone(tool);
    // Also cancels the flight home, whose last step would remove the new clone and show the tool
    // in the middle of the drag.
    tool->stopAllActions();
    if (event) tool->runAction(eng::MoveTo::create(0.1f, event->position + offset));
    playSound("Common:choose01");
    // The player sees the clone above everything; the hidden tool follows the finger.
    if (KVBase* clone = base->cloneToNode(layout, 9998, false, true)) {
        clone->followNode(tool, {0, 0}, true, true);
        clone->nodeInstance()->setVisible(true);
        tool->setUserObject(clone->nodeInstance());
    }
    tool->setVisible(false);
    return true;
}

// Sends the tool back to its saved place and rotation. The clone follows it on the way and is
// exchanged for the real tool only on arrival.
void P002::onDragItemTouchEnded(eng::Node* tool) {
    KVBase* base = KVBase::convertToKVBase(tool);
    if (!base) return;
    tool->stopAllActions();
    tool->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kSlide, base->getSavedPosition()),
                           eng::RotateTo::create(kSlide, base->getSavedRotation())),
        eng::CallFunc::create([tool] {
            removeDragClone(tool);
            tool->setVisible(true);
        })));
}

// Gives the way from the tool's anchor to its tip, in the units of the model's parent; zero
// without a tip.
eng::Vec2 P002::drawingOffsetOf(eng::Node* tool, const std::string& tipName) const {
    eng::Node* tip = tool ? tool->childByName(tipName) : nullptr;
    if (!tip) return {};
    const eng::Size size = tool->contentSize();
    const eng::Vec2 anchor = tool->anchorPoint();
    // The tip's position counts from the tool's corner, so the anchor point is subtracted. In a
    // tool of 100 by 200 anchored at its middle, a tip at (10, 180) gives (-40, 80).
    eng::Vec2 offset = tip->position() - eng::Vec2(anchor.x * size.width, anchor.y * size.height);
    KVLayerJson* model = model_.get();
    const eng::Node* modelParent = model ? model->parent() : nullptr;
    if (modelParent) {
        const float sx = modelParent->scaleX(), sy = modelParent->scaleY();
        // With a parent scale of 0.8 the -40 becomes -50. A scale of 0 is left out to avoid
        // dividing by it.
        if (sx != 0) offset.x /= sx;
        if (sy != 0) offset.y /= sy;
    }
    return offset;
}

void P002::startToolEffect(eng::Node* tool, const std::string& file, int zOrder,
                           const std::string& anchorName) {
    KVBase* base = KVBase::convertToKVBase(tool);
    if (!base) return;
    // An effect made earlier is kept in the user reference and restarted, so a tool does not
    // gather a new particle system with each use.
    if (auto* running = dynamic_cast<eng::ParticleSystem*>(base->getUserRef())) {
        running->resetSystem();
        if (eng::Node* holder = running->parent()) holder->setLocalZOrder(zOrder);
        return;
    }
    // A new effect follows this child of the tool; without it there is no effect.
    eng::Node* anchor = tool->childByName(anchorName);
    if (!anchor) return;
    if (eng::ParticleSystem* effect =
            MUtils::createFollowParticle(getSceneLayout(), file, zOrder, anchor))
        base->setUserRef(effect);
}

void P002::stopToolEffect(eng::Node* tool) {
    KVBase* base = KVBase::convertToKVBase(tool);
    if (auto* running = base ? dynamic_cast<eng::ParticleSystem*>(base->getUserRef()) : nullptr)
        running->stopSystem();
}

void P002::pointArrowAt(eng::Node* arrow, eng::Node* target) const {
    if (!arrow || !target) return;
    const eng::Vec2 at = positionIn(target, arrow->parent());
    // Half the arrow's height as drawn, without the sign of a flipped scale. Height 80 at scale
    // -0.5 gives 20, so a target at (200, 300) puts the arrow at (210, 320).
    const float half = arrow->contentSize().height * std::abs(arrow->scaleY()) / 2;
    arrow->setPosition(at + eng::Vec2(10, half));
}

void P002::showArrowLater(eng::Node* arrow) {
    KVBase* base = KVBase::convertToKVBase(arrow);
    if (!base) return;
    // The arrow appears only after two seconds, a hint for a player who has not acted yet.
    base->runActionDelay(2.0f, [arrow] {
        arrow->setVisible(true);
        MUtils::runActionBreathing(arrow, 1, 1.1f);
    });
}

void P002::stopArrow(eng::Node* arrow) {
    if (!arrow) return;
    // Ends the arrow's running actions before it is hidden, so it does not go on breathing unseen.
    arrow->stopAllActions();
    arrow->setVisible(false);
}
