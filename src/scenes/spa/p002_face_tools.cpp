// The spa's face tools: the foam, the shower, the pimple tool, the mask brush
// and the tweezers.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "engine/sprite.h"
#include "framework/kv_layer.h"
#include "platform/kv_utils.h"
#include "scenes/spa/p002.h"

#include <cstdlib>

namespace {

constexpr const char* kShowerEffect = "particles/spa_shower.plist";
constexpr const char* kBrushEffect = "particles/makeup_004.plist";
constexpr const char* kPen = "pen/solid_brush.png";
// A node the shower or the brush is already taking away.
constexpr int kLeavingTag = 2020;

// A node that does not convert to a KVBase counts as disabled, so the pick-up handlers below
// refuse the touch for it.
bool isNodeEnabled(const eng::Node* node) {
    KVBase* base = KVBase::convertToKVBase(node);
    return base && base->isEnabled();
}

// Takes the node away once, with the action given.
void takeAway(eng::Node* node, eng::FiniteTimeAction* action) {
    // The node stays a child until RemoveSelf runs at the end of the sequence, and the move
    // handlers can meet it again meanwhile. The tag keeps a second sequence from starting on it.
    if (!node || node->tag() == kLeavingTag) return;
    node->setTag(kLeavingTag);
    node->runAction(eng::Sequence::create(action, eng::RemoveSelf::create()));
}

} // namespace

// ---- step 1: the foam -------------------------------------------------------------------

bool P002::onBubbleTouchAble(eng::Node*, KVTouchEvent* event) {
    if (eng::Node* eyeClose = modelNode("eyeClose")) eyeClose->setVisible(true);
    if (eng::Node* hand = layoutNode("hand")) {
        hand->stopAllActions();
        hand->setVisible(true);
        if (event && event->touch && hand->parent())
            hand->setPosition(hand->parent()->convertTouchToNodeSpace(*event->touch));
    }
    collectStar();
    return true;
}

// Lays one bubble at the finger when three conditions hold: canClick allows it, the layer's user
// string is set and the touch hits the mask picture. The hand follows the finger even when they
// fail.
void P002::onBubbleMoving(eng::Node* node, KVTouchEvent* event) {
    auto* layer = dynamic_cast<KVLayer*>(node);
    if (!layer || !event || !event->touch) return;
    // The foam layer stays where it is; only the hand follows the finger.
    layer->restoreSavedPosition();
    if (eng::Node* hand = layoutNode("hand"); hand && hand->parent())
        hand->setPosition(hand->parent()->convertTouchToNodeSpace(*event->touch));
    // The user string holds the number that picks the bubble picture, read with atoi below. While
    // it is empty no foam is laid.
    if (!KVUtils::canClick("bubble", 20) || layer->getUserString().empty()) return;
    auto* mask = modelNode<KVSprite>("mask");
    if (!mask) return;
    // The touch is converted twice: into the mask's space for the pixel test, and into the layer's
    // space because the bubble becomes the layer's child.
    const eng::Vec2 onMask = mask->convertTouchToNodeSpace(*event->touch);
    if (!MUtils::isSpriteInSpriteByPixel(onMask, mask, 20, 20)) return;
    const eng::Vec2 point = layer->convertTouchToNodeSpace(*event->touch);
    // The limit is tested again after the bubble is added, since that bubble may be the one that
    // fills the layer: at 199 children a bubble still fits, but its puff does not.
    if (static_cast<int>(contentOf(layer).size()) < kMaxBubbleChildren) {
        const std::string file = KVUtils::createFileName(
            "game/03_spa/03_clean/bubble", std::atoi(layer->getUserString().c_str()), 3, nullptr);
        if (eng::Sprite* bubble = eng::Sprite::create(file)) {
            bubble->setPosition(point);
            bubble->setScale(0.2f);
            bubble->setRotation(static_cast<float>(KVUtils::randomInt(360)));
            bubble->setOpacity(0);
            layer->addChild(bubble);
            bubble->runAction(eng::FadeIn::create(0.3f));
            // The final size is random: a draw of 0 gives 0.8 and a draw of 5 gives 0.8 + 0.5 =
            // 1.3. It grows while it fades in, both over 0.3 seconds.
            bubble->runAction(eng::ScaleTo::create(0.3f, 0.8f + 0.1f * KVUtils::randomInt(16)));
        }
        // The layer holds at most 200 children, the foam's puffs included.
        if (static_cast<int>(contentOf(layer).size()) < kMaxBubbleChildren &&
            KVUtils::canClick("bubbleParticle", 100))
            playEffectAt("particles/spa_001.plist", layer, point, 100);
    }
    // Started only when silent, so a long stroke does not restart the sound with each bubble.
    if (!Common::sound.isPlaying("Spa:013")) playSound("Spa:013");
}

void P002::onBubbleTouchEnded(eng::Node* node, KVTouchEvent*) {
    const bool hasBubbles = !contentOf(node).empty();
    // The eyes stay closed after the release as long as there is foam to wash off.
    if (eng::Node* eyeClose = modelNode("eyeClose")) eyeClose->setVisible(hasBubbles);
    if (eng::Node* hand = layoutNode("hand")) hand->setVisible(false);
    auto* shower = layoutNode<KVSprite>("shower");
    // The first release with foam on the face calls the shower in. Once it is enabled, later
    // releases skip this block. The user string "cleanser" tells washAtShower and
    // onShowerTouchEnded which job the shower has.
    if (hasBubbles && shower && !shower->isEnabled()) {
        shower->setEnabled(true, true);
        shower->setUserString("cleanser");
        shower->runAction(eng::MoveTo::create(0.2f, shower->getSavedPosition()));
    }
}

// ---- the shower (steps 1 and 3) ---------------------------------------------------------

bool P002::onShowerTouchAble(eng::Node* node, KVTouchEvent* event) {
    auto* shower = dynamic_cast<KVSprite*>(node);
    if (!shower) return false;
    onDragItemTouchAble(shower, event, {0, 0});
    startToolEffect(shower, kShowerEffect, 9999, "particleNode");
    playSound("Spa:007");
    // For the mask the shower works as an eraser on the same drawing the brush paints on. Mode and
    // pen are set before the stroke begins, so that its first point already erases.
    if (shower->getUserString() == "mask") {
        if (MDrawing* drawing = maskDrawing_.get()) {
            drawing->eraseOnly = true;
            drawing->setWashModeEnable(true);
            drawing->setCanvasPen(kPen, drawingOffsetOf(shower, "drawNode"), 0.01f);
            drawing->doCanvasTouchBegan(event ? event->touch : nullptr);
        }
    } else if (eng::Node* hand = layoutNode("hand")) {
        hand->stopAllActions();
        hand->setVisible(false);
    }
    if (eng::Node* eyeClose = modelNode("eyeClose")) eyeClose->setVisible(true);
    return true;
}

bool P002::onShowerWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    // Washing is rate-limited, but the answer is true either way, so the shower keeps following
    // the finger between two washes.
    if (KVUtils::canClick("wash", 50)) washAtShower(node, event);
    return true;
}

void P002::washAtShower(eng::Node* shower, KVTouchEvent* event) {
    auto* base = KVBase::convertToKVBase(shower);
    if (!base) return;
    if (base->getUserString() == "cleanser") {
        eng::Node* bubbles = modelNode("bubbleLayer");
        eng::Node* spray = shower->childByName("drawNode");
        if (!bubbles || !spray) return;
        // The spray is brought into the foam layer's coordinates, because the bubbles' own
        // positions are given in them.
        const eng::Vec2 at = positionIn(spray, bubbles);
        const eng::RefVector<eng::Node> children = contentOf(bubbles);
        // The reach is a circle that includes its edge: a bubble 120 across and 90 up lies exactly
        // 150 away and is still taken.
        for (eng::Node* child : children)
            if (child->position().distance(at) <= 150)
                takeAway(child, eng::ScaleTo::create(0.2f, 0));
    } else if (base->getUserString() == "mask") {
        if (MDrawing* drawing = maskDrawing_.get())
            drawing->doCanvasTouchMoved(event ? event->touch : nullptr);
    }
}

void P002::onShowerTouchEnded(eng::Node* node, KVTouchEvent* event) {
    auto* shower = dynamic_cast<KVSprite*>(node);
    if (!shower) return;
    // Spray and sound are stopped before the branches, since some of the paths below return early.
    stopToolEffect(shower);
    Common::sound.stop("Spa:007");
    const std::string use = shower->getUserString();
    eng::Node* eyeClose = modelNode("eyeClose");
    // The shower stays where the player left it and the step ends.
    const auto finishStep = [&](int step) {
        // This replaces onDragItemTouchEnded, which the other paths use, so the clone has to be
        // removed and the shower shown again here. The step check keeps a release after the step
        // has passed from advancing it again.
        removeDragClone(shower);
        shower->setVisible(true);
        if (faceStep_ == step) faceStepDone();
    };
    // A bubble hit by the spray still counts until its 0.2 second shrink is over. A release right
    // after the last hit therefore sends the shower home, and a later release on an empty layer
    // ends the step.
    if (use == "cleanser") {
        collectStar();
        eng::Node* bubbles = modelNode("bubbleLayer");
        // Foam still on the face (bubbles or puffs not finished) sends it home.
        if (!bubbles || !contentOf(bubbles).empty()) {
            onDragItemTouchEnded(shower);
            return;
        }
        if (eyeClose) eyeClose->setVisible(false);
        finishStep(1);
    } else if (use == "mask") {
        MDrawing* drawing = maskDrawing_.get();
        // Whether the stroke reached the face is known only until it ends.
        if (drawing && drawing->isEffectiveDrawing()) collectStar();
        if (drawing) drawing->doCanvasTouchEnded(event ? event->touch : nullptr);
        if (eyeClose) eyeClose->setVisible(false);
        // The step is judged by the marks, not by how much of the mask is washed off. The brush
        // removes them in onMaskWillMoveTo, so the shower alone cannot end the step. A missing
        // mark layer counts as finished, while a missing foam layer above does not.
        eng::Node* marks = modelNode("pimpleLayer");
        if (marks && !contentOf(marks).empty()) {
            onDragItemTouchEnded(shower);
            return;
        }
        finishStep(3);
    } else {
        onDragItemTouchEnded(shower);
    }
}

// ---- step 2: pimples -----------------------------------------------------------------------

bool P002::onTrasingTouchAble(eng::Node* node, KVTouchEvent* event) {
    // Only from the tray that is in: a refused touch gets no release.
    if (!isNodeEnabled(layoutNode("stage"))) return false;
    return onDragItemTouchAble(node, event, {0, 0});
}

// Treats untouched pimples within 10 of the tool's "dotNode", the edge included: an offset of 6
// and 8 is exactly 10 and counts. There is no rate limit, and one move may treat several.
bool P002::onTrasingWillMoveTo(eng::Node* node, KVTouchEvent*) {
    eng::Node* tip = node ? node->childByName("dotNode") : nullptr;
    eng::Node* pimples = modelNode("pimpleLayer");
    if (!tip || !pimples) return true;
    const eng::Vec2 at = positionIn(tip, pimples);
    const eng::RefVector<eng::Node> children = contentOf(pimples);
    for (eng::Node* child : children) {
        auto* pimple = dynamic_cast<KVSprite*>(child);
        if (!pimple || !pimple->getUserString().empty() || pimple->position().distance(at) > 10)
            continue;
        // The pimple stays in the layer as a mark, which the mask brush fades out in the next
        // step. The user string makes the loop skip it from now on and is what allPimplesMarked
        // looks for.
        pimple->loadSpriteTexture("game/03_spa/04_pimple/acnemark.png", false);
        pimple->setUserString("acnemark");
        playEffectCentred("particles/spa_002.plist", pimple, 0);
        playSound("Spa:008");
        collectStar();
    }
    return true;
}

// Done means that no KVBase child has an empty user string. Children of another kind are ignored,
// and a missing or empty layer counts as done.
bool P002::allPimplesMarked() const {
    eng::Node* pimples = modelNode("pimpleLayer");
    if (!pimples) return true;
    for (eng::Node* child : pimples->children()) {
        KVBase* base = KVBase::convertToKVBase(child);
        if (base && base->getUserString().empty()) return false;
    }
    return true;
}

void P002::onTrasingTouchEnded(eng::Node* node, KVTouchEvent*) {
    // The step ends on the release and not at the last pimple, so the tool is not taken from the
    // player in mid-drag.
    if (allPimplesMarked() && faceStep_ == 2) faceStepDone();
    onDragItemTouchEnded(node);
}

// ---- step 3: the mask ----------------------------------------------------------------------

bool P002::onMaskTouchAble(eng::Node* node, KVTouchEvent* event) {
    auto* brush = dynamic_cast<KVSprite*>(node);
    auto* mask = modelNode<KVSprite>("mask");
    if (!brush || !event || !event->touch) return false;
    // A stroke may start on the brush itself or anywhere in the mask's rectangle, so the player
    // can go on painting without going back to the brush.
    const bool onFace = mask && mask->getContentRectInNode().containsPoint(
                                    mask->convertTouchToNodeSpace(*event->touch));
    if (!onFace && !MUtils::isTouchInPixel(brush, event)) return false;
    onDragItemTouchAble(brush, event, {0, 0});
    startToolEffect(brush, kBrushEffect, 9998, "drawNode");
    if (MDrawing* drawing = maskDrawing_.get()) {
        // The chosen colour is painted through the brush's strokes.
        if (KVSprite* colour = drawing->getSpriteClone()) {
            colour->loadSpriteTexture(
                MUtils::newImageFilePath(colour->getSpriteFileName(), brush->getUserString()),
                false);
            drawing->setCurSpriteImage(colour);
        }
        // The shower turns wash mode on for the same drawing, so it has to be off again before
        // this stroke begins.
        drawing->setWashModeEnable(false);
        drawing->setCanvasPen(kPen, drawingOffsetOf(brush, "drawNode"), 2);
        drawing->doCanvasTouchBegan(event->touch);
    }
    if (eng::Node* eyeClose = modelNode("eyeClose")) eyeClose->setVisible(true);
    return true;
}

bool P002::onMaskWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    MDrawing* drawing = maskDrawing_.get();
    if (drawing) drawing->doCanvasTouchMoved(event ? event->touch : nullptr);
    eng::Node* tip = node ? node->childByName("drawNode") : nullptr;
    // Whatever lies in the layer within 50 of the tip fades out, whether it is marked or not.
    // Emptying this layer is what later lets the shower end step 3.
    if (eng::Node* pimples = modelNode("pimpleLayer"); pimples && tip) {
        const eng::Vec2 at = positionIn(tip, pimples);
        const eng::RefVector<eng::Node> children = contentOf(pimples);
        for (eng::Node* child : children)
            if (child->position().distance(at) <= 50) takeAway(child, eng::FadeOut::create(0.5f));
    }
    auto* shower = layoutNode<KVSprite>("shower");
    // The shower comes in as soon as a stroke has reached the face. It must be disabled at this
    // point: while it is still enabled it keeps its old user string and is not given the "mask"
    // job.
    if (drawing && drawing->isEffectiveDrawing() && shower && !shower->isEnabled()) {
        shower->setEnabled(true, true);
        shower->setUserString("mask");
        shower->runAction(eng::MoveTo::create(0.2f, shower->getSavedPosition()));
    }
    return true;
}

// Does not end the step, however well the face is covered. That is left to the shower, once the
// marks are gone.
void P002::onMaskTouchEnded(eng::Node* node, KVTouchEvent* event) {
    MDrawing* drawing = maskDrawing_.get();
    // Whether the stroke reached the face is known only until it ends.
    if (drawing && drawing->isEffectiveDrawing()) collectStar();
    if (drawing) drawing->doCanvasTouchEnded(event ? event->touch : nullptr);
    stopToolEffect(node);
    if (eng::Node* eyeClose = modelNode("eyeClose")) eyeClose->setVisible(false);
    onDragItemTouchEnded(node);
}

// ---- step 5: eyebrows ----------------------------------------------------------------------

bool P002::onRazorTouchAble(eng::Node* node, KVTouchEvent* event) {
    // Only from the tray that is in: a refused touch gets no release.
    if (!isNodeEnabled(layoutNode("stage"))) return false;
    return onDragItemTouchAble(node, event, {0, 0});
}

bool P002::onRazorWillMoveTo(eng::Node* node, KVTouchEvent*) {
    // One pass of this limit covers the whole snip: the hair, the picture change, the effect and
    // the star. Without it they would repeat on every move.
    if (!KVUtils::canClick("tweezers", 500)) return true;
    eng::Node* tip = node ? node->childByName("dotNode") : nullptr;
    eng::Node* hairs = modelNode("eyebrowLayer");
    const eng::Vec2 at = MUtils::getWorldPosition(tip);
    if (tip && hairs) {
        // At most one hair goes per snip. The break also leaves the loop right after a child has
        // been removed from the layer.
        for (eng::Node* hair : contentOf(hairs)) {
            if (worldRect(hair).containsPoint(at)) {
                hair->removeFromParentAndCleanup(true);
                break;
            }
        }
    }
    // The pictures change on the clone, because the tool itself is hidden behind it during the
    // drag. It closes after 0.15 seconds and opens again after 0.3, whether or not a hair was hit.
    if (auto* clone = dynamic_cast<KVSprite*>(dragCloneOf(node))) {
        const std::string folder = KVUtils::getFilePath(clone->getSpriteFileName());
        clone->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.15f), eng::CallFunc::create([clone, folder] {
                clone->loadSpriteTexture(folder + "razorclose.png", false);
                Common::sound.play("Spa:010");
            }),
            eng::DelayTime::create(0.15f), eng::CallFunc::create([clone, folder] {
                clone->loadSpriteTexture(folder + "razoropen.png", false);
            })));
    }
    if (tip) {
        KVLayerJson* layout = getSceneLayout();
        if (layout)
            playEffectAt("particles/eyebrow.plist", layout, layout->convertToNodeSpace(at), 900);
    }
    collectStar();
    return true;
}

void P002::onRazorTouchEnded(eng::Node* node, KVTouchEvent*) {
    eng::Node* hairs = modelNode("eyebrowLayer");
    // Like the pimples, the eyebrows are checked on the release, and the step number keeps it from
    // counting twice.
    if (contentOf(hairs).empty() && faceStep_ == 5) faceStepDone();
    onDragItemTouchEnded(node);
}
