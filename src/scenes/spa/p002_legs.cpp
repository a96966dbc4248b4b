// The spa's legs: the tray "stage02" brings one tool per step.
//   1 cream     the brush spreads depilatory cream on both legs
//   2 strips    the wax strip is pressed on four spots, then each is pulled off
//   3 lotion    the bottle puts a dab on each leg, each dab is rubbed in until
//               the reddened skin has gone
//   4 end
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "framework/kv_layer.h"
#include "platform/kv_utils.h"
#include "scenes/spa/p002.h"

#include <algorithm>

namespace {

constexpr float kSlide = 0.2f;
constexpr const char* kLegEffect = "particles/spa_003.plist";
constexpr const char* kPulledStrip = "game/03_spa/02_unhairing/removalsend.png";
constexpr int kCreamStep = 25;
// A little below full: ten passes of 25 give 250, which is enough for the step. The eleventh
// reaches 255 and brings the effect and the star.
constexpr int kCreamDone = 250;
constexpr int kSkinStep = 100;
constexpr int kLotionStep = 25;

// The numbers at the end tie nodes together: "removal001" goes with "removaldown001", and the
// first two spots belong to "hurtleg001", the other two to "hurtleg002".
const char* const kSpots[] = {"removal001", "removal002", "removal003", "removal004"};
const char* const kCreams[] = {"depilatory001", "depilatory002"};
// The handlers cut the number out of the dab's name to find its "lotionall" and "hurtleg" nodes,
// so these names must keep their form.
const char* const kDabs[] = {"lotionsmall001", "lotionsmall002"};

bool isNodeEnabled(const eng::Node* node) {
    KVBase* base = KVBase::convertToKVBase(node);
    return base && base->isEnabled();
}

} // namespace

// Gives null for an index outside 0 to 3 as well as for a spot the layout lacks, so callers test
// the result.
KVSprite* P002::spot(int index) const {
    return index >= 0 && index < 4 ? layoutNode<KVSprite>(kSpots[index]) : nullptr;
}

// A spot missing from the layout is not counted as hidden, so it cannot hold up step 2.
int P002::hiddenSpotCount() const {
    int count = 0;
    for (int i = 0; i < 4; ++i)
        if (KVSprite* s = spot(i); s && !s->isVisible()) ++count;
    return count;
}

// Saves the tools' home places before anything moves them. Later slides and returns go by these
// saved values, so this has to run before the first step is shown.
void P002::initLeg() {
    if (auto* tray = layoutNode<KVLayer>("stage02")) {
        tray->saveCurrentPosition();
        // While the tray is disabled, the pick-up handlers of the brush, the strip and the bottle
        // refuse the touch.
        tray->setEnabled(false, false);
    }
    if (auto* brush = layoutNode<KVSprite>("leghairbrush")) {
        brush->setVisible(false);
        brush->saveCurrentPosition();
        brush->saveCurrentRotation();
        brush->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onLegBrushTouchAble(n, e); });
        brush->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onLegBrushWillMoveTo(n, e); });
        brush->setOnTouchEnded(
            [this](eng::Node* n, KVTouchEvent* e) { onLegBrushTouchEnded(n, e); });
    }
    for (const char* name : kCreams) {
        if (eng::Node* cream = layoutNode(name)) {
            // Visible but fully transparent: the opacity doubles as the measure of how much cream
            // has been spread.
            cream->setVisible(true);
            cream->setOpacity(0);
        }
    }
    if (auto* strip = layoutNode<KVSprite>("removal")) {
        strip->saveCurrentPosition();
        strip->setVisible(false);
        strip->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onRemovalTouchAble(n, e); });
        strip->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onRemovalWillMoveTo(n, e); });
        strip->setOnTouchEnded(
            [this](eng::Node* n, KVTouchEvent* e) { onRemovalTouchEnded(n, e); });
    }
    // A spot's state is read from two flags: hidden means not pasted yet, visible but disabled
    // means pasted, and enabled means ready to be pulled off. Pulling disables it again.
    for (int i = 0; i < 4; ++i) {
        KVSprite* s = spot(i);
        if (!s) continue;
        s->setEnabled(false, true);
        s->noClickMoveEffect();
        s->setOnClick([this](eng::Node* n, KVTouchEvent* e) { onRemovalPasteClick(n, e); });
    }
    if (auto* bottle = layoutNode<KVSprite>("lotion")) {
        bottle->saveCurrentPosition();
        bottle->saveCurrentRotation();
        bottle->setVisible(false);
        bottle->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onLotionBoxTouchAble(n, e); });
        bottle->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onLotionBoxWillMoveTo(n, e); });
        bottle->setOnTouchEnded(
            [this](eng::Node* n, KVTouchEvent* e) { onLotionBoxTouchEnded(n, e); });
    }
    for (int i = 0; i < 2; ++i) {
        auto* dab = layoutNode<KVSprite>(kDabs[i]);
        auto* lotion = layoutNode<KVSprite>(i == 0 ? "lotionall001" : "lotionall002");
        if (lotion) {
            lotion->setVisible(true);
            lotion->setOpacity(0);
        }
        if (!dab) continue;
        dab->saveCurrentProperties();
        dab->setEnabled(false, true);
        // The dab answers to touches over the leg's whole lotion area, not just on its own small
        // picture. onLotionTouchAble then narrows this down to the pixels of the lotion.
        if (lotion) dab->setCustomizeTouchRect(lotion->getContentRectInWorld(), false);
        dab->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onLotionTouchAble(n, e); });
        dab->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onLotionWillMoveTo(n, e); });
        dab->setOnTouchEnded([this](eng::Node* n, KVTouchEvent* e) { onLotionTouchEnded(n, e); });
    }
}

void P002::showCurrentLegStep() {
    auto* tray = layoutNode("stage02");
    const auto comeIn = [](KVSprite* tool) {
        if (!tool) return;
        // An earlier slide is stopped first, or it would go on moving the tool away from the
        // starting place set here.
        tool->stopAllActions();
        tool->setPosition(tool->getSavedPosition() + eng::Vec2(kToolAway, 0));
        tool->setVisible(true);
        tool->runAction(eng::MoveTo::create(kSlide, tool->getSavedPosition()));
    };
    // The tool is not hidden, just moved kToolAway from its home. The saved position stays as it
    // was, so the tool can still find its way back.
    const auto goAway = [](KVSprite* tool) {
        if (tool)
            tool->runAction(
                eng::MoveTo::create(kSlide, tool->getSavedPosition() + eng::Vec2(kToolAway, 0)));
    };
    switch (legStep_) {
    case 1:
        moveTrayIn(tray);
        if (eng::Node* brush = layoutNode("leghairbrush")) brush->setVisible(true);
        break;
    case 2:
        goAway(layoutNode<KVSprite>("leghairbrush"));
        comeIn(layoutNode<KVSprite>("removal"));
        break;
    case 3:
        goAway(layoutNode<KVSprite>("removal"));
        comeIn(layoutNode<KVSprite>("lotion"));
        break;
    case 4:
        // The flags are set before onHalfFinished, so that it already finds the legs done and no
        // treatment running.
        moveTrayOut(tray);
        legsDone_ = true;
        treatment_ = kNone;
        onHalfFinished();
        break;
    default:
        // Nothing lies beyond the last step.
        break;
    }
}

void P002::legStepDone() {
    // Ignored before the first step and at the last one, so legStep_ cannot run past kLegSteps.
    if (legStep_ < 1 || legStep_ >= kLegSteps) return;
    ++legStep_;
    showCurrentLegStep();
}

// ---- step 1: cream --------------------------------------------------------------------------

bool P002::onLegBrushTouchAble(eng::Node* node, KVTouchEvent* event) {
    // Only from the tray that is in: a refused touch gets no release, so a
    // pick-up before this check would leave the tool hidden behind its clone.
    if (!isNodeEnabled(layoutNode("stage02"))) return false;
    return onDragItemTouchAble(node, event, {0, 0});
}

bool P002::onLegBrushWillMoveTo(eng::Node* node, KVTouchEvent*) {
    // The limit sets how fast the cream builds up, since each pass adds kCreamStep to the cream
    // under the brush.
    if (!KVUtils::canClick("legbrush", 100)) return true;
    eng::Node* tip = node ? node->childByName("drawNode") : nullptr;
    if (!tip) return true;
    const eng::Vec2 world = MUtils::getWorldPosition(tip);
    for (const char* name : kCreams) {
        auto* cream = layoutNode<KVSprite>(name);
        // A full cream is skipped, which also keeps its effect, sound and star from coming more
        // than once.
        if (!cream || cream->opacity() == 255) continue;
        if (!MUtils::isSpriteInSpriteByPixel(cream->convertToNodeSpace(world), cream, 20, 20))
            continue;
        // Added as an int and capped before the cast: 250 + 25 is 275 and becomes 255, where eight
        // bits alone would wrap round to 19.
        const int opacity = std::min(255, cream->opacity() + kCreamStep);
        cream->setOpacity(static_cast<uint8_t>(opacity));
        if (opacity == 255) {
            playEffectAt(kLegEffect, getSceneLayout(), positionIn(cream, getSceneLayout()), 100);
            playSound("Common:015");
            collectStar();
        }
    }
    return true;
}

void P002::onLegBrushTouchEnded(eng::Node* node, KVTouchEvent*) {
    auto* brush = KVBase::convertToKVBase(node);
    if (!brush) return;
    // Both creams must reach kCreamDone while step 1 is running. A missing cream counts as not
    // covered, and the brush then simply goes home.
    bool covered = legStep_ == 1;
    for (const char* name : kCreams) {
        eng::Node* cream = layoutNode(name);
        covered = covered && cream && cream->opacity() >= kCreamDone;
    }
    if (!covered) {
        onDragItemTouchEnded(node);
        return;
    }
    node->stopAllActions();
    // The step changes only after the brush is home and visible again. showCurrentLegStep then
    // slides the same brush away, and an earlier call would set two moves against each other.
    node->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kSlide, brush->getSavedPosition()),
                           eng::RotateTo::create(kSlide, brush->getSavedRotation())),
        eng::CallFunc::create([this, node] {
            removeDragClone(node);
            node->setVisible(true);
            legStepDone();
        })));
}

// ---- step 2: wax strips ---------------------------------------------------------------------

bool P002::onRemovalTouchAble(eng::Node* node, KVTouchEvent* event) {
    if (!isNodeEnabled(layoutNode("stage02"))) return false;
    onDragItemTouchAble(node, event, {0, 0});
    // The arrow points at a random spot among those without a strip. When none is left it is not
    // shown.
    std::vector<KVSprite*> hidden;
    for (int i = 0; i < 4; ++i)
        if (KVSprite* s = spot(i); s && !s->isVisible()) hidden.push_back(s);
    auto* arrow = layoutNode<KVSprite>("arrows001");
    if (!hidden.empty() && arrow) {
        KVSprite* target =
            hidden[static_cast<size_t>(KVUtils::randomInt(static_cast<int>(hidden.size())))];
        arrow->stopAllActions();
        arrow->setVisible(true);
        arrow->setAnchorPoint({0.5f, 0});
        arrow->setPosition(positionIn(target, arrow->parent()));
        arrow->saveCurrentPosition();
        MUtils::runActionJump(arrow, -1, 0);
    }
    return true;
}

bool P002::onRemovalWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    auto* tool = KVBase::convertToKVBase(node);
    if (!tool) return true;
    // Measured from the strip's own position, not from a tip node. A spot exactly 20 away is not
    // pasted, one at 19 is.
    const eng::Vec2 at = MUtils::getWorldPosition(node);
    bool pasted = false;
    for (int i = 0; i < 4; ++i) {
        KVSprite* s = spot(i);
        if (!s || s->isVisible() || MUtils::getWorldPosition(s).distance(at) >= 20) continue;
        s->setVisible(true);
        s->setUserString("paste");
        playSound("Spa:011");
        stopArrow(layoutNode("arrows001"));
        collectStar();
        pasted = true;
    }
    // A paste uses up this strip. It is put beside the tray before the touch is ended, so the
    // player has to pick up a new one for the next spot.
    if (pasted) {
        node->stopAllActions();
        node->setPosition(tool->getSavedPosition() + eng::Vec2(kToolAway, 0));
        tool->endThisTouch(event ? event->touch : nullptr);
    }
    return true;
}

void P002::onRemovalTouchEnded(eng::Node* node, KVTouchEvent*) {
    // The last paste leads on to the pulling. With a spot still free, or outside step 2, the strip
    // just goes home.
    if (hiddenSpotCount() > 0 || legStep_ != 2) {
        onDragItemTouchEnded(node);
        return;
    }
    allStripsPasted(node);
}

// Turns the pasted strips into ones that can be clicked off and shows the reddened skin under
// them. legStep_ stays at 2 until onRemovalPasteClick has seen the last strip go.
void P002::allStripsPasted(eng::Node* tool) {
    for (int i = 0; i < 4; ++i) {
        KVSprite* s = spot(i);
        if (!s) continue;
        // The strips become clickable only after half a second, together with their new picture,
        // so none can be pulled while the cream is still fading.
        s->runActionDelay(0.5f, [s] {
            s->loadSpriteTexture(kPulledStrip, false);
            s->setEnabled(true, true);
        });
    }
    for (const char* name : kCreams) {
        if (eng::Node* cream = layoutNode(name)) {
            cream->runAction(eng::FadeTo::create(0.5f, 180));
            MUtils::runActionVisible(cream, false, 0.5f);
        }
    }
    for (const char* name : {"leghair001", "leghair002"})
        if (eng::Node* hair = layoutNode(name)) hair->setVisible(false);
    for (const char* name : {"hurtleg001", "hurtleg002"}) {
        if (eng::Node* skin = layoutNode(name)) {
            skin->setVisible(true);
            // Leaves room for two strips per leg: 55 + 100 is 155 after the first pull and 255
            // after the second.
            skin->setOpacity(55);
        }
    }
    if (eng::Node* arrow = layoutNode("arrows002")) {
        stopArrow(arrow);
        // Any of the four will do here, as none has been pulled yet. They are not enabled until
        // the delay above is over, so a search for enabled spots would find nothing.
        pointArrowAt(arrow, spot(KVUtils::randomInt(4)));
        showArrowLater(arrow);
    }
    removeDragClone(tool);
    if (tool) tool->setVisible(true);
}

void P002::onRemovalPasteClick(eng::Node* node, KVTouchEvent*) {
    auto* s = dynamic_cast<KVSprite*>(node);
    if (!s) return;
    // Disabled first, so that a second click is not counted and the search for remaining strips
    // below leaves this one out.
    s->setEnabled(false, true);
    s->runActionFadeOut(0.1f);
    std::string downName = s->name();
    KVUtils::replace(downName, "removal", "removaldown");
    if (eng::Node* down = layoutNode(downName)) {
        // An earlier run is stopped, then the pulled strip shows for 0.5 seconds in all: 0.2
        // fading in, 0.2 waiting and 0.1 fading out, after which it is hidden.
        down->stopAllActions();
        down->setOpacity(0);
        down->setVisible(true);
        down->runAction(eng::Sequence::create(eng::FadeIn::create(0.2f),
                                              eng::DelayTime::create(0.2f),
                                              eng::FadeOut::create(0.1f), eng::Hide::create()));
    }
    playSound("Spa:011");
    Common::sound.stop("Spa:002");
    if (!Common::sound.isPlaying("Spa:003")) playSound("Spa:003");
    const bool firstLeg = KVUtils::endWith(s->name(), "001") || KVUtils::endWith(s->name(), "002");
    if (eng::Node* skin = layoutNode(firstLeg ? "hurtleg001" : "hurtleg002"))
        skin->setOpacity(static_cast<uint8_t>(std::min(255, skin->opacity() + kSkinStep)));
    eng::Node* arrow = layoutNode("arrows002");
    stopArrow(arrow);
    std::vector<KVSprite*> left;
    // Enabled spots are the ones still to be pulled. When there are none the step ends, otherwise
    // the arrow moves on to one of them.
    for (int i = 0; i < 4; ++i)
        if (KVSprite* other = spot(i); other && other->isEnabled()) left.push_back(other);
    if (left.empty()) {
        if (legStep_ == 2) legStepDone();
    } else if (arrow) {
        pointArrowAt(arrow,
                     left[static_cast<size_t>(KVUtils::randomInt(static_cast<int>(left.size())))]);
        showArrowLater(arrow);
    }
    collectStar();
}

// ---- step 3: lotion -------------------------------------------------------------------------

bool P002::onLotionBoxTouchAble(eng::Node* node, KVTouchEvent* event) {
    if (!isNodeEnabled(layoutNode("stage02"))) return false;
    return onDragItemTouchAble(node, event, {0, 0});
}

bool P002::onLotionBoxWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    eng::Node* nozzle = node ? node->childByName("drawNode") : nullptr;
    KVBase* bottle = KVBase::convertToKVBase(node);
    // A target already set means this drag has found its leg, and it must not be replaced before
    // the release has used it.
    if (!nozzle || !bottle || lotionTarget_.get()) return true;
    const eng::Vec2 world = MUtils::getWorldPosition(nozzle);
    for (int i = 0; i < 2; ++i) {
        auto* dab = layoutNode<KVSprite>(kDabs[i]);
        auto* lotion = layoutNode<KVSprite>(i == 0 ? "lotionall001" : "lotionall002");
        // A leg whose dab is showing gets no second one. A used-up dab is hidden again, so the
        // bottle can then refill that leg.
        if (!dab || !lotion || dab->isVisible()) continue;
        if (!MUtils::isSpriteInSpriteByPixel(lotion->convertToNodeSpace(world), lotion, 20, 20))
            continue;
        // Stored before the touch is ended, because the release handler reads it to know where to
        // squeeze.
        lotionTarget_ = dab;
        bottle->endThisTouch(event ? event->touch : nullptr);
        break;
    }
    return true;
}

void P002::onLotionBoxTouchEnded(eng::Node* node, KVTouchEvent*) {
    KVSprite* dab = lotionTarget_.get();
    // Cleared at once, whichever way the release goes on, so the next drag starts without a
    // target.
    lotionTarget_ = nullptr;
    if (!dab || !node) {
        onDragItemTouchEnded(node);
        return;
    }
    dab->setVisible(true);
    dab->setScale(0);
    // The bottle's top edge meets the dab, it squeezes, and goes home.
    const float height = node->contentSize().height * node->scaleY();
    // Works out where the anchor must be for the top edge to meet the dab. With a scaled height of
    // 200 and an anchor at 0.5, the bottle stops 100 below it.
    const eng::Vec2 to =
        positionIn(dab, node->parent()) - eng::Vec2(0, height * (1 - node->anchorPoint().y));
    node->stopAllActions();
    node->runAction(eng::Sequence::create(
        eng::MoveTo::create(kSlide, to), eng::CallFunc::create([this] {
            playSound("Spa:012");
            collectStar();
        }),
        eng::ScaleTo::create(0.1f, 0.95f, 1), eng::ScaleTo::create(0.1f, 1, 1),
        eng::CallFunc::create([this, node] { onDragItemTouchEnded(node); })));
    // The dab waits 0.2 seconds for the bottle to arrive and grows for another 0.2. Rubbing is
    // possible only after that, so a touch cannot cut its growth short.
    dab->runAction(
        eng::Sequence::create(eng::DelayTime::create(kSlide), eng::ScaleTo::create(kSlide, 1),
                              eng::CallFunc::create([dab] { dab->setEnabled(true, true); })));
    if (eng::Node* arrow = layoutNode("arrows002")) {
        stopArrow(arrow);
        pointArrowAt(arrow, dab);
        showArrowLater(arrow);
    }
}

bool P002::onLotionTouchAble(eng::Node* node, KVTouchEvent* event) {
    auto* dab = dynamic_cast<KVSprite*>(node);
    if (!dab || !event || !event->touch) return false;
    std::string number = dab->name();
    KVUtils::replace(number, "lotionsmall", "");
    auto* lotion = layoutNode<KVSprite>("lotionall" + number);
    if (!lotion || !MUtils::isTouchInPixel(lotion, *event->touch)) return false;
    removeDragClone(dab);
    dab->stopAllActions();
    // The clone stays where the dab lies; the hidden dab follows the finger.
    if (KVBase* clone = dab->cloneToNode(getSceneLayout(), 9999, false, true)) {
        // The clone is kept as the dab's user object until onLotionTouchEnded clears it. Its
        // opacity records how much of the dab is left during the rub.
        clone->nodeInstance()->setVisible(true);
        dab->setUserObject(clone->nodeInstance());
    }
    dab->setVisible(false);
    stopArrow(layoutNode("arrows002"));
    return true;
}

bool P002::onLotionWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    if (!node || !event || !event->touch || !KVUtils::canClick("lotion", 100)) return true;
    std::string number = node->name();
    KVUtils::replace(number, "lotionsmall", "");
    // The finger's own place counts here, not the position of the hidden dab.
    const eng::Vec2 world = event->touch->location();
    auto* lotion = layoutNode<KVSprite>("lotionall" + number);
    eng::Node* skin = layoutNode("hurtleg" + number);
    if (!lotion || !skin) return true;
    if (!MUtils::isSpriteInSpriteByPixel(lotion->convertToNodeSpace(world), lotion, 20, 20))
        return true;
    // A full rub from zero takes nine passes. The first six bring the lotion to 150 and leave the
    // skin alone. The next three start at 150, 175 and 200 and take the skin from 255 to 155, 55
    // and 0. On the ninth the clone is set to 230 - 200 = 30.
    const int a = lotion->opacity();
    if (skin->opacity() != 0) {
        lotion->setOpacity(static_cast<uint8_t>(std::min(a + kLotionStep, 255)));
        if (eng::Node* clone = dragCloneOf(node))
            clone->setOpacity(static_cast<uint8_t>(std::max(230 - a, 0)));
        if (a + kLotionStep > 150)
            skin->setOpacity(static_cast<uint8_t>(std::max(0, skin->opacity() - kSkinStep)));
        // The visibility test makes the healing effect and its star come once, as the skin is
        // hidden right here.
        if (skin->isVisible() && skin->opacity() == 0) {
            skin->setVisible(false);
            playEffectAt(kLegEffect, getSceneLayout(), positionIn(skin, getSceneLayout()), 100);
            playSound("Common:015");
            collectStar();
        }
    } else {
        // A healed leg: rubbing on thins its lotion again.
        lotion->setOpacity(static_cast<uint8_t>(std::max(a - kLotionStep, 0)));
    }
    return true;
}

void P002::onLotionTouchEnded(eng::Node* node, KVTouchEvent*) {
    auto* dab = dynamic_cast<KVSprite*>(node);
    if (!dab) return;
    // Both legs must be healed, which is read from the skin being hidden. A leg without a skin
    // node does not hold up the step.
    bool healed = true;
    for (const char* name : {"hurtleg001", "hurtleg002"}) {
        eng::Node* skin = layoutNode(name);
        if (!skin) continue;
        healed = healed && !skin->isVisible();
        // A healed skin gets its full opacity back while it stays hidden, so a later rub takes the
        // first branch of onLotionWillMoveTo again.
        if (!skin->isVisible()) skin->setOpacity(255);
    }
    dab->restoreSavedPosition();
    if (eng::Node* clone = dragCloneOf(dab)) {
        // The dab takes over what the clone has left. Above 50 it stays for another rub: at 55 it
        // is still there, at 30 it is used up.
        dab->setOpacity(clone->opacity());
        dab->setVisible(dab->opacity() > 50);
        // Just one of the two is seen from here on. If the dab stays, the clone goes at once,
        // otherwise the clone is what fades out in its place.
        clone->setVisible(!dab->isVisible());
        if (!dab->isVisible()) {
            // Rubbed until nothing was left: the dab is used up.
            dab->setOpacity(255);
            std::string number = dab->name();
            KVUtils::replace(number, "lotionsmall", "");
            if (eng::Node* lotion = layoutNode("lotionall" + number);
                lotion && lotion->opacity() > 0)
                lotion->runAction(eng::FadeTo::create(0.5f, 0));
        }
        clone->runAction(
            eng::Sequence::create(eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
    }
    // The clone now removes itself after its fade, so the dab must no longer point to it.
    dab->setUserObject(nullptr);
    if (healed && legStep_ == 3) legStepDone();
}
