/*
 * Plays the opening story as a chain of timers and callbacks, then goes to the map. init() hides
 * the characters and moves the skip button into the UI layer; startGame() schedules the timed part
 * on the scene layout, and its last timer enters dialogueStep(1). From there the end of a voice or
 * animation asks for the next step, with step_ deciding whether the request still counts. The last
 * step and the skip button share one exit, gotoMap(), where leaving_ lets only the first call
 * through.
 */
#include "scenes/story/p014.h"

#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/label.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_sprite.h"
#include "shell/loading.h"

bool P014::s_isFirstRun = true;
PLoader P014::s_loader(kGameStory, &P014::createSceneNode, &P014::asyncLoadSceneResource);

eng::Node* P014::createSceneNode(void* param) {
    return createRoom<P014>(param);
}

void P014::asyncLoadSceneResource() {
    KVLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
}

bool P014::init() {
    if (!PBase::init()) return false;
    setName(getGameName());
    // Storage is read only while the flag is still true, so once gotoMap() has cleared it, later
    // visits in this process keep it false. This has to come before initButton(), which derives
    // the skip button's visibility from it.
    if (s_isFirstRun) s_isFirstRun = MUtils::isStoryFirstRun();
    initSceneJson(kLayoutFile);
    initStory();
    initButton();
    return true;
}

KVLayerJson* P014::dialogue() const {
    // The result is null only when the scene has no layout.
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return nullptr;
    if (KVLayerJson* nested = layout->getSubLayerJson("story002")) return nested;
    return layout;
}

void P014::initStory() {
    KVLayerJson* lines = dialogue();
    if (!lines) return;
    if (KVSprite* friendGirl = lines->getSubSprite("girl002")) {
        friendGirl->setVisible(false);
        // Zero opacity gives the fade-in of step 3 its starting point; making her visible alone
        // would show nothing.
        friendGirl->setOpacity(0);
    }
    // She stands on the visible bottom edge of a cropped screen.
    if (KVSprite* heroine = lines->getSubSprite("girl001")) {
        // The shift comes before the save, so the saved position is the corrected one: a layout y
        // of 100 with a visible origin of 40 stores 140.
        heroine->setPositionY(heroine->positionY() + getVisibleOrigin().y);
        heroine->saveCurrentPosition();
        heroine->setVisible(false);
    }
}

void P014::initButton() {
    KVLayerJson* layout = getSceneLayout();
    KVButton* skip = layout ? layout->getSubButton("skip") : nullptr;
    if (!skip) return;
    // Into the UI layer, against the visible top edge like the rooms' bars.
    eng::RefPtr<KVButton> held(skip);
    // Removal can drop the parent's reference, so held keeps the button alive until the UI layer
    // takes it over.
    skip->removeFromParentAndCleanup(false);
    // With a visible origin of 40, a button at y 700 moves down to 660.
    skip->setPositionY(skip->positionY() - getVisibleOrigin().y);
    getUILayer()->addChild(skip);
    skip->setClickAniType(KVButton::ClickAniType::Press);
    skip->noClickMoveEffect();
    skip->setVisible(!s_isFirstRun);
    skip->setOnClick([this](eng::Node*, KVTouchEvent*) { gotoMap(); });
    skip_ = skip;
}

void P014::playOpening(const char* range) {
    KVLayerJson* layout = getSceneLayout();
    if (KVLayerJson* opening = layout ? layout->getSubLayerJson("story001") : nullptr)
        opening->playAnimation(range, false, false);
    Common::sound.play("Common:006");
}

// The four delays count from this call, not from one another: 1, 3, 7 and 8 seconds. The dialogue
// follows half a second after the last, at about 8.5 seconds. They run on the layout, which is
// where gotoMap() stops them.
void P014::startGame() {
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return;
    playOpening("ani001");
    layout->runActionDelay(kVoice1At, [] { Common::sound.play("Story:001"); });
    layout->runActionDelay(kAni002At, [this] { playOpening("ani002"); });
    layout->runActionDelay(kAni003At, [this] { playOpening("ani003"); });
    layout->runActionDelay(kVoice7At, [this] {
        Common::sound.play("Story:007");
        if (KVLayerJson* l = getSceneLayout())
            l->runActionDelay(kDialogueAfterVoice7, [this] { dialogueStep(1); });
    });
}

void P014::dialogueStep(int step) {
    // While step_ is 3 only a request for 4 passes; a repeated 3 or an early 5 is dropped.
    if (leaving_ || step != step_ + 1) return;
    // Recorded before the work below, because step 2 may call dialogueStep(3) directly and that
    // call must find step_ at 2.
    step_ = step;
    KVLayerJson* layout = getSceneLayout();
    KVLayerJson* lines = dialogue();
    if (!layout || !lines) return;
    switch (step) {
    case 1:
        MUtils::playEffectWithCallback(
            layout, kIntroVoice.voice, [this] { dialogueStep(2); }, kIntroVoice.minimumSeconds);
        break;
    case 2: {
        // The change to the dialogue; its last frame leads on. Without the
        // range (or with an empty one) no last frame would ever come.
        KVActionTimeline* change = layout->getAnimationDuration("animation") > 0
                                       ? layout->playAnimation("animation", false, false)
                                       : nullptr;
        if (change)
            change->setLastFrameCallback([this] { dialogueStep(3); });
        else
            dialogueStep(3);
        break;
    }
    case 3:
        Common::sound.play("Story:008");
        if (KVSprite* friendGirl = lines->getSubSprite("girl002")) {
            friendGirl->setVisible(true);
            friendGirl->runActionFadeIn(0.5f);
        }
        showLine("text002", kLines[0]);
        break;
    case 4:
    case 5:
        // Step 4 shows kLines[1] and step 5 shows kLines[2], both in the label that step 3 used.
        showLine("text002", kLines[step - 3]);
        break;
    case 6:
        // The speaker changes here: the bubble and its text go before the heroine appears with her
        // own label.
        for (const char* name : {"frame002", "text002"})
            if (eng::Node* node = lines->getSubNode(name)) {
                node->setVisible(false);
                // The line is shown in the owner font by a label of its own.
                if (auto* owner = dynamic_cast<eng::Node*>(node->userObject()))
                    owner->setVisible(false);
            }
        if (KVSprite* heroine = lines->getSubSprite("girl001")) heroine->setVisible(true);
        showLine("text001", kLines[3]);
        break;
    default:
        // Steps advance by one, so this is reached with 7, requested when the voice of step 6
        // ends.
        gotoMap();
        break;
    }
}

void P014::showLine(const char* labelName, const Line& line) {
    if (KVLayerJson* lines = dialogue()) showMessage(lines->getSubLabel(labelName), line.text);
    // Captured by value, so the callback carries the number that was due when its line began, even
    // if step_ has moved on by then.
    const int next = step_ + 1;
    if (KVLayerJson* layout = getSceneLayout())
        MUtils::playEffectWithCallback(
            layout, line.voice, [this, next] { dialogueStep(next); }, line.minimumSeconds);
}

void P014::gotoMap() {
    if (leaving_) return;
    // Set before anything else, so a voice callback arriving after the exit can neither advance
    // the dialogue nor change scene again.
    leaving_ = true;
    if (s_isFirstRun) {
        s_isFirstRun = false;
        MUtils::setStoryFirstRun(false);
    }
    // What the opening still had to do dies here, not during the fade.
    if (KVLayerJson* layout = getSceneLayout()) layout->stopAllActions();
    Loading::gotoScene(kGameMap, nullptr);
}
