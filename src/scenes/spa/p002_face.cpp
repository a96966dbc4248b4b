// The spa's face: building the tools, the six steps, and the dish with its
// cleansers, masks and cucumbers.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "engine/render_texture.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "platform/kv_utils.h"
#include "scenes/spa/p002.h"

namespace {

// Shared by the slides of the dish, tools and clock, and by the waits that must match them: step 4
// holds the cucumbers back for this long, and the mask brush hops this long after it starts to
// slide in. Changing it keeps these in step.
constexpr float kSlide = 0.2f;
constexpr const char* kStepDoneEffect = "particles/spa_005.plist";

// Every child of the node that is a framework sprite, in order.
std::vector<KVSprite*> spriteChildren(const eng::Node* node) {
    // A null node gives an empty list, and children of other classes are skipped, so callers can
    // loop over the result without testing it.
    std::vector<KVSprite*> out;
    if (!node) return out;
    for (eng::Node* child : node->children())
        if (auto* sprite = dynamic_cast<KVSprite*>(child)) out.push_back(sprite);
    return out;
}

void enableNode(eng::Node* node, bool enabled, bool recursive) {
    if (KVBase* base = KVBase::convertToKVBase(node)) base->setEnabled(enabled, recursive);
}

// A node that is no framework object counts as disabled, so a touch that depends on it is refused.
bool isNodeEnabled(const eng::Node* node) {
    KVBase* base = KVBase::convertToKVBase(node);
    return base && base->isEnabled();
}

} // namespace

KVSprite* P002::dishItem(const std::string& name) const {
    eng::Node* frame = layoutNode("frame");
    return frame ? frame->childByName<KVSprite>(name) : nullptr;
}

void P002::initFace() {
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return;
    // Has to come before the first modelNode() call: that lookup goes through model_ and answers
    // null until it is set, so the set-up of the face nodes below would be skipped silently.
    model_ = layout->getSubLayerJson("model");
    KVLayerJson* model = model_.get();
    if (eng::Node* eyeClose = modelNode("eyeClose")) eyeClose->setVisible(false);

    if (auto* bubbles = modelNode<KVLayer>("bubbleLayer")) {
        bubbles->saveCurrentPosition();
        bubbles->noClickMoveEffect();
        // The foam layer stays off until onToolClick() has stored a cleanser's number in it, so
        // the face can't be rubbed before a cleanser is chosen.
        bubbles->setEnabled(false, true);
        bubbles->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onBubbleTouchAble(n, e); });
        bubbles->setOnMoving([this](eng::Node* n, KVTouchEvent* e) { onBubbleMoving(n, e); });
        bubbles->setOnTouchEnded(
            [this](eng::Node* n, KVTouchEvent* e) { onBubbleTouchEnded(n, e); });
    }

    // The mask is painted on a render over the face's "mask" sprite.
    auto* mask = modelNode<KVSprite>("mask");
    // The condition reads as (mask && model) ? create : nullptr, so a drawing is made when both
    // the sprite and the face layout exist.
    if (MDrawing* drawing = mask && model ? MDrawing::createWithSprite(mask) : nullptr) {
        drawing->initRender("mask", "", false);
        // Starts fully transparent, so the bare face shows until the brush paints. Step 4 clears
        // the render the same way to remove what is left of the mask.
        if (eng::RenderTexture* render = drawing->getRender()) render->clear(0, 0, 0, 0);
        drawing->skipErase = false;
        model->addChild(drawing, mask->localZOrder(), "maskDrawNode");
        drawing->setEnabled(false, true);
        drawing->setSoundFile("Spa:006");
        // The face layout holds the drawing as a child; maskDrawing_ is a weak pointer and has to
        // be tested before each use.
        maskDrawing_ = drawing;
    }

    for (const char* name : {"cuke001", "cuke002"}) {
        auto* place = modelNode<KVSprite>(name);
        if (!place) continue;
        // An eye place is hidden and disabled while empty. Touches on an invisible node are
        // allowed, so once step 4 enables the places a tap on a bare eye can lay a slice there.
        place->setEnabled(false, true);
        place->setVisible(false);
        place->setInvisibleTouchAble(true);
        place->setOnClick([this](eng::Node* n, KVTouchEvent* e) { onCukeClick(n, e); });
    }

    if (auto* frame = layoutNode<KVLayer>("frame")) {
        frame->saveCurrentPosition();
        // The second argument is false, so the items keep their own enabled state. That is why
        // onDishItemTouchAble() asks whether the frame is enabled before it takes a touch.
        frame->setEnabled(false, false);
        for (KVSprite* item : spriteChildren(frame)) {
            item->noClickMoveEffect();
            // returnDishItem() slides and turns an item back to the values saved here, so this
            // must run before anything moves or rotates the item.
            item->saveCurrentProperties();
            item->setOnTouchAble(
                [this](eng::Node* n, KVTouchEvent* e) { return onDishItemTouchAble(n, e); });
            item->setOnClick([this](eng::Node* n, KVTouchEvent* e) { onToolClick(n, e); });
            if (item->name().starts_with("cuke"))
                item->setOnWillMoveTo(
                    [this](eng::Node* n, KVTouchEvent* e) { return onCukeItemWillMoveTo(n, e); });
            item->setOnTouchEnded(
                [this](eng::Node* n, KVTouchEvent* e) { onDishItemTouchEnded(n, e); });
        }
    }

    if (auto* shower = layoutNode<KVSprite>("shower")) {
        // Its layout place is where it waits out of sight; it works 240 further left.
        shower->setSavedPosition(shower->position() - eng::Vec2(kToolAway, 0));
        if (eng::Node* touch = shower->childByName("touch"))
            shower->setCustomizeTouchRect(touch->boundingBox(), true);
        shower->setUserString("none");
        shower->setEnabled(false, true);
        shower->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onShowerTouchAble(n, e); });
        shower->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onShowerWillMoveTo(n, e); });
        shower->setOnTouchEnded(
            [this](eng::Node* n, KVTouchEvent* e) { onShowerTouchEnded(n, e); });
    }

    if (auto* stage = layoutNode<KVLayer>("stage")) {
        stage->saveCurrentPosition();
        stage->setEnabled(false, false);
    }
    if (auto* trasing = layoutNode<KVSprite>("trasing")) {
        trasing->saveCurrentPosition();
        trasing->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onTrasingTouchAble(n, e); });
        trasing->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onTrasingWillMoveTo(n, e); });
        trasing->setOnTouchEnded(
            [this](eng::Node* n, KVTouchEvent* e) { onTrasingTouchEnded(n, e); });
    }
    if (auto* razor = layoutNode<KVSprite>("razor")) {
        razor->saveCurrentPosition();
        razor->loadSpriteTexture(KVUtils::getFilePath(razor->getSpriteFileName()) + "razoropen.png",
                                 false);
        razor->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onRazorTouchAble(n, e); });
        razor->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onRazorWillMoveTo(n, e); });
        razor->setOnTouchEnded([this](eng::Node* n, KVTouchEvent* e) { onRazorTouchEnded(n, e); });
    }

    if (auto* brush = layoutNode<KVSprite>("maskbrush")) {
        brush->setEnabled(false, true);
        // The saved position is the working place, 320 left of the layout place. With a layout x
        // of 900 the brush works at 580, and step 4 sends it to 580 + 320 = 900 again.
        brush->setSavedPosition(brush->position() - eng::Vec2(kBrushAway, 0));
        brush->setOnTouchAble(
            [this](eng::Node* n, KVTouchEvent* e) { return onMaskTouchAble(n, e); });
        brush->setOnWillMoveTo(
            [this](eng::Node* n, KVTouchEvent* e) { return onMaskWillMoveTo(n, e); });
        brush->setOnTouchEnded([this](eng::Node* n, KVTouchEvent* e) { onMaskTouchEnded(n, e); });
        // The player paints by touching the face; the brush comes to the finger.
        brush->setCustomizeTouchRect(getVisibleRect(), false);
    }

    // An empty name means that nothing of that kind is chosen yet, so the first pick has no
    // earlier item to send home.
    selectedCleanser_.clear();
    selectedMask_.clear();
    selectedCuke_.clear();
}

// ---- the steps ---------------------------------------------------------------------------

void P002::showCurrentFaceStep() {
    // Each case puts away what the step before it left out, then brings in its own tools. A step
    // outside 1 to 6 changes nothing.
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return;
    auto* shower = layoutNode<KVSprite>("shower");
    auto* stage = layoutNode("stage");
    const auto sendShowerAway = [shower] {
        if (!shower) return;
        shower->setEnabled(false, true);
        // Adding the distance that initFace() took off gives the layout place again: laid out at x
        // 900, saved as 660, sent away to 900.
        shower->runAction(
            eng::MoveTo::create(kSlide, shower->getSavedPosition() + eng::Vec2(kToolAway, 0)));
    };
    const auto show = [this](const char* name, bool visible) {
        if (eng::Node* node = layoutNode(name)) node->setVisible(visible);
    };
    const auto showInModel = [this](const char* name, bool visible) {
        if (eng::Node* node = modelNode(name)) node->setVisible(visible);
    };

    switch (faceStep_) {
    case 1:
        // The dish waits for the zoom to end. Without that animation it comes in at once, since
        // nothing else would start the step.
        if (KVActionTimeline* zoom = layout->playAnimationFramesOnly("aniFace001", true, false))
            zoom->setLastFrameCallback([this] { moveInDishTool("cleanser"); });
        else
            moveInDishTool("cleanser");
        break;
    case 2:
        moveOutDishTool();
        if (eng::Node* hand = layoutNode("hand")) {
            // The hint loop from onToolClick() repeats forever, so it has to be stopped as well as
            // hidden.
            hand->stopAllActions();
            hand->setVisible(false);
        }
        if (eng::Node* bubbles = modelNode("bubbleLayer")) {
            bubbles->removeAllChildren();
            enableNode(bubbles, false, true);
        }
        showInModel("eyeClose", false);
        sendShowerAway();
        // The tray serves two steps: here it shows "trasing" and hides "razor", and step 5 turns
        // that round.
        moveTrayIn(stage);
        show("razor", false);
        show("trasing", true);
        break;
    case 3:
        moveTrayOut(stage);
        moveInDishTool("mask");
        break;
    case 4: {
        moveOutDishTool();
        // The dish must be out before it comes back. Both slides move the same frame, and
        // moveInDishTool() switches the visible items at once, so without the wait the masks would
        // turn into cucumbers in full view and two moves would compete.
        runAction(eng::Sequence::create(eng::DelayTime::create(kSlide),
                                        eng::CallFunc::create([this] { moveInDishTool("cuke"); })));
        // The places can be tapped from here on, but onCukeClick() ignores them until a cucumber
        // has given them its number.
        for (const char* name : {"cuke001", "cuke002"})
            enableNode(modelNode(name), true, true);
        if (MDrawing* drawing = maskDrawing_.get())
            if (eng::RenderTexture* render = drawing->getRender()) render->clear(0, 0, 0, 0);
        showInModel("eyeClose", false);
        sendShowerAway();
        if (auto* brush = layoutNode<KVSprite>("maskbrush")) {
            brush->setEnabled(false, true);
            brush->runAction(
                eng::MoveTo::create(kSlide, brush->getSavedPosition() + eng::Vec2(kBrushAway, 0)));
        }
        break;
    }
    case 5:
        moveOutDishTool();
        Common::sound.stop("Spa:009");
        if (auto* clock = layoutNode<KVSkeletonAnimation>("clock")) {
            // On the usual path finishCucumberClock() has just started the same slide. Stopping
            // the actions drops that one, so a single move takes the clock away.
            clock->stopAllActions();
            clock->playAnimation("aniIdle", true);
            clock->runAction(eng::MoveTo::create(kSlide, {kClockAwayX, kClockY}));
        }
        showInModel("pandaEye", false);
        stopArrow(layoutNode("arrows002"));
        dropEyePlaceClones();
        for (const char* name : {"cuke001", "cuke002"}) {
            if (eng::Node* place = modelNode(name)) {
                place->setVisible(false);
                // finishCucumberClock() leaves the places enabled, and they take touches while
                // invisible, so they are switched off here before the plucking starts.
                enableNode(place, false, true);
            }
        }
        moveTrayIn(stage);
        show("razor", true);
        show("trasing", false);
        break;
    case 6:
        moveTrayOut(stage);
        // Both values are set before the zoom because onHalfFinished() depends on which halves are
        // done, and without the animation it is called within this very step.
        faceDone_ = true;
        treatment_ = kNone;
        if (KVActionTimeline* zoom = layout->playAnimationFramesOnly("aniFace002", true, false))
            zoom->setLastFrameCallback([this] { onHalfFinished(); });
        else
            onHalfFinished();
        break;
    default:
        break;
    }
}

void P002::faceStepDone() {
    // Steps 1 to 5 can be finished. Step 5 moves on to 6, while a call at 0 (not begun) or 6
    // (closing) is ignored, so a late call can't push the step past the end.
    if (faceStep_ < 1 || faceStep_ >= kFaceSteps) return;
    // Step 4 is left out because finishCucumberClock() plays its own effect and the same sound
    // before it calls this.
    if (faceStep_ == 1 || faceStep_ == 3) {
        if (KVLayerJson* model = model_.get())
            playEffectAt(kStepDoneEffect, model, positionIn(modelNode("face"), model), 1000);
        playSound("Common:015");
    }
    ++faceStep_;
    showCurrentFaceStep();
}

// ---- the dish -------------------------------------------------------------------------------

void P002::moveInDishTool(const std::string& kind) {
    auto* frame = layoutNode<KVLayer>("frame");
    if (!frame) return;
    frame->setEnabled(true, false);
    // One frame holds the items of all three kinds, and the name prefix picks them: with "mask",
    // "mask001" is shown while "cleanser001" and "cuke001" are hidden.
    for (KVSprite* item : spriteChildren(frame))
        item->setVisible(item->name().starts_with(kind));
    frame->runAction(eng::MoveTo::create(kSlide, {visibleLeft(), frame->positionY()}));
}

void P002::moveOutDishTool() {
    auto* frame = layoutNode<KVLayer>("frame");
    if (!frame) return;
    frame->runAction(eng::MoveTo::create(kSlide, frame->getSavedPosition()));
    frame->setEnabled(false, false);
}

// Hands out the member itself, so a caller can read and replace the choice through the pointer. An
// unknown kind gives null, which callers must test.
std::string* P002::selectedOf(const std::string& kind) {
    if (kind == "cleanser") return &selectedCleanser_;
    if (kind == "mask") return &selectedMask_;
    if (kind == "cuke") return &selectedCuke_;
    return nullptr;
}

void P002::returnDishItem(KVSprite* item) {
    if (!item) return;
    // A chosen item may be wobbling in an endless loop, which would go on turning it against the
    // rotation below.
    item->stopAllActions();
    item->runAction(eng::Spawn::create(eng::MoveTo::create(kSlide, item->getSavedPosition()),
                                       eng::RotateTo::create(kSlide, item->getSavedRotation())));
}

void P002::wobble(KVSprite* item) {
    if (!item) return;
    // Starting upright makes the swing even: 0, -15, 0, 15, 0 in 0.8 s. This doesn't stop an
    // earlier wobble, so the callers stop the item's actions first; otherwise two loops would turn
    // it at once.
    item->setRotation(0);
    item->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateTo::create(0.2f, -15), eng::RotateTo::create(0.2f, 0),
                              eng::RotateTo::create(0.2f, 15), eng::RotateTo::create(0.2f, 0))));
}

bool P002::onDishItemTouchAble(eng::Node* node, KVTouchEvent* event) {
    auto* item = dynamic_cast<KVSprite*>(node);
    if (!item || !MUtils::isTouchInPixel(item, event) || !isNodeEnabled(layoutNode("frame")))
        return false;
    // Forgets an earlier drag of this plate, so that the first move of the new touch runs the drag
    // set-up in onCukeItemWillMoveTo() again.
    if (slicePlate_.get() == item) slicePlate_ = nullptr;
    // This also ends the wobble of a chosen item while it is held; onDishItemTouchEnded() starts
    // it again.
    item->stopAllActions();
    item->runAction(eng::ScaleTo::create(0.1f, 0.95f));
    return true;
}

void P002::onToolClick(eng::Node* node, KVTouchEvent*) {
    // The last three characters are the number: "mask002" gives kind "mask" and number "002". A
    // shorter name is refused because size() - 3 would wrap round to a huge value.
    if (!node || node->name().size() < 3) return;
    const std::string& name = node->name();
    const std::string kind = name.substr(0, name.size() - 3);
    const std::string number = name.substr(kind.size());
    playSound("Common:choose02");

    if (kind == "cleanser") {
        if (auto* bubbles = modelNode<KVLayer>("bubbleLayer")) {
            bubbles->setUserString(number);
            if (!bubbles->isEnabled()) bubbles->setEnabled(true, true);
        }
        if (eng::Node* hand = layoutNode("hand")) {
            hand->stopAllActions();
            hand->setVisible(true);
            hand->setPosition(415, 610);
            hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveTo::create(0.5f, {320, 490}), eng::MoveTo::create(0.5f, {415, 610}))));
        }
    } else if (kind == "mask") {
        auto* brush = layoutNode<KVSprite>("maskbrush");
        if (!brush) return;
        brush->setUserString(number);
        // Enabled doubles as "already brought in". The first mask picked slides the brush to its
        // working place and makes it hop on arrival; a later pick just makes it hop.
        if (brush->isEnabled()) {
            MUtils::runActionJump(brush, 1, 0);
        } else {
            brush->setEnabled(true, true);
            brush->runAction(eng::MoveTo::create(kSlide, brush->getSavedPosition()));
            brush->runActionDelay(kSlide, [brush] { MUtils::runActionJump(brush, 1, 0); });
        }
        brush->loadSpriteTexture(MUtils::newImageFilePath(brush->getSpriteFileName(), number),
                                 false);
    } else if (kind == "cuke") {
        // Both eyes get the number, so a tap on either one lays a slice of this cucumber.
        for (const char* name : {"cuke001", "cuke002"})
            if (auto* place = modelNode<KVSprite>(name)) place->setUserString(number);
        eng::Node* arrow = layoutNode("arrows002");
        KVSprite* place = freeEyePlace();
        if (arrow && place) {
            arrow->stopAllActions();
            arrow->setVisible(true);
            pointArrowAt(arrow, place);
            MUtils::runActionBreathing(arrow, 1, 1.1f);
        }
    }
}

KVSprite* P002::freeEyePlace() const {
    auto* first = modelNode<KVSprite>("cuke001");
    auto* second = modelNode<KVSprite>("cuke002");
    // A hidden place is a free one, because laySlice() shows the place it covers. With both free
    // the choice is random; with both covered the answer is null and no arrow is shown.
    const bool firstFree = first && !first->isVisible();
    const bool secondFree = second && !second->isVisible();
    if (firstFree && secondFree) return KVUtils::randomInt(10) < 6 ? second : first;
    if (secondFree) return second;
    if (firstFree) return first;
    return nullptr;
}

void P002::onDishItemTouchEnded(eng::Node* node, KVTouchEvent* event) {
    auto* item = dynamic_cast<KVSprite*>(node);
    if (!item) return;
    const std::string kind = item->name().substr(0, item->name().size() - 3);
    if (slicePlate_.get() == item) slicePlate_ = nullptr;
    // A slice dragged from a cucumber plate lands or falls.
    if (auto* slice = dynamic_cast<KVSprite*>(item->userObject()); slice && slice->isVisible()) {
        // User objects form a chain: the plate holds its floating slice, and that holds the dish
        // slice it was taken from. On landing the dish slice passes to the eye place, which keeps
        // it until finishCucumberClock() puts it back on the plate.
        auto* dishSlice = dynamic_cast<eng::Node*>(slice->userObject());
        if (KVSprite* place = sliceTarget_.get()) {
            // Must come before onCukeClick(): laySlice() takes another slice from the dish when
            // the place holds none, so one drag would use up two.
            place->setUserObject(dishSlice);
            sliceTarget_ = nullptr;
            slice->setUserObject(nullptr);
            slice->setVisible(false);
            onCukeClick(place, nullptr);
        } else {
            // Dropped away from a free eye: the slice taken from the plate grows back there while
            // a copy of the floating one falls.
            if (dishSlice) {
                dishSlice->setVisible(true);
                dishSlice->setScale(0);
                dishSlice->runAction(eng::ScaleTo::create(kSlide, 1));
            }
            slice->setVisible(false);
            slice->setUserObject(nullptr);
            // A copy falls because the floating slice itself is kept for the plate's next drag. It
            // has just been hidden, so the copy is made visible explicitly.
            if (KVBase* fall = slice->cloneToNode(getSceneLayout(), 1000, false, true)) {
                fall->nodeInstance()->setVisible(true);
                MUtils::runActionFalling(fall->nodeInstance());
            }
        }
        // Skips the click handling: the first move of the drag has already chosen this plate and
        // set it wobbling.
        return;
    }
    item->stopAllActions();
    item->runAction(eng::ScaleTo::create(0.1f, 1));
    std::string* selected = selectedOf(kind);
    if (!selected) return;
    // Only a click changes the choice. With "mask001" chosen, a click on "mask002" sends the first
    // one home and makes the second the choice; clicking the chosen item again sends nothing home.
    if (event && event->isClick()) {
        if (!selected->empty() && *selected != item->name()) returnDishItem(dishItem(*selected));
        *selected = item->name();
    }
    // Also reached when the press was no click, since picking the item up stopped the wobble of a
    // chosen one.
    if (*selected == item->name()) wobble(item);
}

// ---- the cucumbers --------------------------------------------------------------------------

bool P002::onCukeItemWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    // Every path answers false: the drag moves the floating slice, which is placed by hand below,
    // and not the plate.
    auto* item = dynamic_cast<KVSprite*>(node);
    KVLayerJson* layout = getSceneLayout();
    if (!item || !event || !event->touch || !layout) return false;
    // Drops the "cuke" prefix, so "cuke002" gives "002". initFace() sets this handler just on
    // items whose names start with it.
    const std::string number = item->name().substr(4);
    if (slicePlate_.get() != item) {
        // The first move makes it a drag (however far it went): this plate
        // becomes the chosen one.
        slicePlate_ = item;
        event->setIsClick(false);
        item->stopAllActions();
        item->runAction(eng::ScaleTo::create(0.1f, 1));
        if (!selectedCuke_.empty() && selectedCuke_ != item->name())
            returnDishItem(dishItem(selectedCuke_));
        selectedCuke_ = item->name();
        wobble(item);
    }
    const eng::Vec2 world = event->touch->location();
    KVSprite* slice = floatingSliceOf(item, world);
    if (!slice) return false;
    // Runs until a dish slice has been taken. From then on the floating slice holds it as its user
    // object, and further moves of the same drag take no second one.
    if (!slice->userObject()) {
        // Take the dish slice nearer to the finger (the other when that one is gone).
        auto* a = item->childByName("001");
        auto* b = item->childByName("002");
        const eng::Vec2 p = item->convertToNodeSpace(world);
        // If the finger is 10 from "002" and 30 from "001", the two are swapped and "002" is
        // taken, or "001" when "002" is already gone. If one child is missing there is no swap,
        // and the test below falls through to the one that exists.
        eng::Node* nearer = a;
        eng::Node* farther = b;
        if (a && b && p.distance(b->position()) < p.distance(a->position()))
            std::swap(nearer, farther);
        eng::Node* taken = nearer && nearer->isVisible()
                               ? nearer
                               : (farther && farther->isVisible() ? farther : nullptr);
        if (taken) {
            taken->setVisible(false);
            slice->setUserObject(taken);
        }
    }
    slice->setVisible(true);
    slice->setPosition(layout->convertToNodeSpace(world));
    // Measured after the slice has been moved, so the hit test uses the finger's present place.
    const eng::Rect sliceRect = worldRect(slice);
    for (const char* name : {"cuke001", "cuke002"}) {
        auto* place = modelNode<KVSprite>(name);
        if (!place || place->isVisible()) continue;
        // Set before the hit test because onCukeClick() refuses a place without a number, and the
        // landing goes through it.
        place->setUserString(number);
        if (sliceRect.containsPoint(MUtils::getWorldPosition(place))) {
            // The target has to be recorded before the touch is ended: onDishItemTouchEnded() lays
            // the slice if there is a target and lets it fall if not.
            sliceTarget_ = place;
            item->endThisTouch(event->touch);
            break;
        }
    }
    return false;
}

KVSprite* P002::floatingSliceOf(KVSprite* item, const eng::Vec2& worldPoint) {
    // Each plate makes its floating slice once and keeps it as its user object; later drags show
    // the same sprite again.
    if (auto* slice = dynamic_cast<KVSprite*>(item->userObject())) return slice;
    auto* place = modelNode<KVSprite>("cuke001");
    KVLayerJson* layout = getSceneLayout();
    if (!place || !layout) return nullptr;
    KVSprite* slice = KVSprite::create(
        MUtils::newImageFilePath(place->getSpriteFileName(), item->name().substr(4)));
    if (!slice) return nullptr;
    slice->setName("floatingSlice");
    slice->setPosition(layout->convertToNodeSpace(worldPoint));
    layout->addChild(slice, 1000);
    item->setUserObject(slice);
    return slice;
}

void P002::onCukeClick(eng::Node* node, KVTouchEvent*) {
    auto* place = dynamic_cast<KVSprite*>(node);
    // An empty number means that no cucumber has been chosen since the places were last cleared,
    // so the tap does nothing.
    if (!place || place->getUserString().empty()) return;
    laySlice(place);
}

void P002::laySlice(KVSprite* place) {
    const std::string number = place->getUserString();
    stopArrow(layoutNode("arrows002"));
    // A dropped slice arrives with its dish slice attached. After a tap there is none, so the
    // first one still visible on the plate is taken here.
    if (!place->userObject()) {
        if (KVSprite* item = dishItem("cuke" + number)) {
            eng::Node* first = item->childByName("001");
            eng::Node* second = item->childByName("002");
            eng::Node* taken = first && first->isVisible()
                                   ? first
                                   : (second && second->isVisible() ? second : nullptr);
            if (taken) {
                taken->setVisible(false);
                place->setUserObject(taken);
            }
        }
    }
    place->loadSpriteTexture(MUtils::newImageFilePath(place->getSpriteFileName(), number), false);
    place->setVisible(true);
    // A covered eye takes no more taps, so it can't earn a second star.
    place->setEnabled(false, true);
    playSound("Spa:011");
    collectStar();

    auto* first = modelNode("cuke001");
    auto* second = modelNode("cuke002");
    // The slice that covers the second eye starts the clock, whichever eye that is.
    if (first && second && first->isVisible() && second->isVisible()) startCucumberClock();
}

void P002::startCucumberClock() {
    // No more slices can be picked up while the clock runs; finishCucumberClock() enables the dish
    // again.
    enableNode(layoutNode("frame"), false, false);
    returnDishItem(dishItem(selectedCuke_));
    auto* clock = layoutNode<KVSkeletonAnimation>("clock");
    // Without a clock the step ends at once, since nothing else would finish it.
    if (!clock) {
        finishCucumberClock();
        return;
    }
    const skel::Animation* start = clock->getAnimation("aniStart");
    // A missing animation counts as 0 s, so the treatment ends as soon as the clock has slid in.
    // With one of 5 s it ends after 0.2 + 5 = 5.2 s.
    const float duration = start ? start->duration() : 0;
    clock->stopAllActions();
    clock->setPosition(kClockAwayX, kClockY);
    // The end of the treatment hangs on this sequence, so stopping the clock's actions before it
    // has run through also cancels finishCucumberClock().
    clock->runAction(eng::Sequence::create(
        eng::MoveTo::create(kSlide, {kClockWorkX, kClockY}), eng::CallFunc::create([clock] {
            clock->playAnimation("aniStart", false);
            Common::sound.play("Spa:009");
        }),
        eng::DelayTime::create(duration),
        eng::CallFunc::create([this] { finishCucumberClock(); })));
}

void P002::finishCucumberClock() {
    Common::sound.stop("Spa:009");
    if (eng::Node* clock = layoutNode("clock"))
        clock->runAction(eng::MoveTo::create(kSlide, {kClockAwayX, kClockY}));
    if (eng::Node* panda = modelNode("pandaEye")) panda->setVisible(false);
    // The falling copies are made while the slices still lie on the eyes; the loop below hides the
    // places and clears their numbers.
    dropEyePlaceClones();
    for (const char* name : {"cuke001", "cuke002"}) {
        auto* place = modelNode<KVSprite>(name);
        if (!place) continue;
        // The slice that was taken for this eye grows back on its plate, so the dish is whole
        // again.
        if (auto* dishSlice = dynamic_cast<eng::Node*>(place->userObject())) {
            dishSlice->setVisible(true);
            dishSlice->setScale(0);
            dishSlice->runAction(eng::ScaleTo::create(kSlide, 1));
        }
        place->setUserObject(nullptr);
        place->setVisible(false);
        place->setEnabled(true, true);
        place->setUserString("");
    }
    if (KVLayerJson* model = model_.get())
        playEffectAt("particles/spa_004.plist", model, positionIn(modelNode("pandaEye"), model),
                     1000);
    playSound("Common:015");
    // Must stay before faceStepDone(): step 5 sends the dish out and disables it, and enabling it
    // afterwards would leave it open to touches.
    enableNode(layoutNode("frame"), true, false);
    // The step moves on just from the cucumber step, so a clock that ends after a jump to another
    // step doesn't skip that one.
    if (faceStep_ == 4) faceStepDone();
}

void P002::dropEyePlaceClones() {
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return;
    for (const char* name : {"cuke001", "cuke002"}) {
        auto* place = modelNode<KVSprite>(name);
        if (!place) continue;
        // The copies belong to the scene layout and not to the face, so hiding or reusing the eye
        // places doesn't disturb their fall.
        if (KVBase* clone = place->cloneToNode(layout, 100, false, true))
            MUtils::runActionFalling(clone->nodeInstance());
    }
}
