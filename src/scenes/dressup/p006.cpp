// The wardrobe's life: set-up, the start, the camera's hooks, the buttons of the top bar or of
// the task run, the hint and the reset.
#include "scenes/dressup/p006.h"

#include "data/common_sound.h"
#include "data/m_utils.h"
#include "data/message_template.h"
#include "engine/log.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "platform/kv_utils.h"
#include "shell/loading.h"
#include "shell/scene_particles.h"

#include <string>

namespace {

constexpr const char* kBadgeRefreshKey = "P006::refreshBadges";

} // namespace

bool P006::s_isFirstRun = true;
PLoader P006::s_loader(kGameDressUp, &P006::createSceneNode, &P006::asyncLoadSceneResource);

void P006::asyncLoadSceneResource() {
    // The same layout file that init hands to initSceneJson, so the two calls must keep naming one
    // file.
    KVLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
}

bool P006::init() {
    if (!PBase::init()) return false;
    setName(getGameName());
    model_ = nullptr;
    // Any scene parameter at all selects the task run; its content is not looked at here. This
    // must be set before the initUI call below, which branches on it.
    taskMode_ = getSceneParam() != nullptr;
    initSceneJson(kLayoutFile);
    if (!getSceneLayout()) {
        // Nothing to dress her with: the player can only go back to the map.
        ENG_ERROR("KVUtils", "%s: %s %s", "P006::init", "the wardrobe has no layout:", kLayoutFile);
        if (HNToolbar* back =
                HNToolbar::createBackKey([] { Loading::gotoScene(kGameMap, nullptr); }))
            addChild(back);
        // Success is still reported, but the model, the love bar, the buttons and the badge
        // refresh have not been set up on this path, so code that runs later must allow for their
        // absence.
        return true;
    }
    initMainButton();
    initModel();
    initLove();
    initUI();
    refreshBadges();
    // The direct call above fills the badges without waiting for the timer; this one repeats it
    // every kBadgeRefreshSeconds.
    schedule([this](float) { refreshBadges(); }, kBadgeRefreshSeconds, kBadgeRefreshKey);
    return true;
}

void P006::startGame() {
    PBase::startGame();
    Common::sound.play("DressUp:001");
}

void P006::onSnapshotBefore() {
    PBase::onSnapshotBefore(); // the interface
    // Each bar may be absent, hence the tests. What is hidden here is shown again in
    // onSnapshotAfter, so a bar added to one hook must be added to the other.
    if (KVLayer* bar = bar01_.get()) bar->setVisible(false);
    if (KVLayer* bar = bar02_.get()) bar->setVisible(false);
}

void P006::onSnapshotAfter() {
    PBase::onSnapshotAfter();
    if (KVLayer* bar = bar01_.get()) bar->setVisible(true);
    if (KVLayer* bar = bar02_.get()) bar->setVisible(true);
}

void P006::setUpButton(KVButton* button) {
    button->setClickAniType(KVButton::ClickAniType::Press);
    button->noClickMoveEffect();
}

// The top bar is wired first in both modes. A task run then hides that bar and takes "finish" and
// "tips" from the scene layout instead, so the order matters: the later assignment to
// finishButton_ has to win.
void P006::initUI() {
    PBase::initUI();
    if (KVLayerJson* ui = getUIBar()) {
        if (KVButton* camera = ui->getSubButton("camera")) {
            cameraButton_ = camera;
            setUpButton(camera);
            camera->setOnClick([this](eng::Node*, KVTouchEvent*) {
                // Taps at 0, 1500 and 2001 ms take two pictures: the second is refused and, as a
                // refusal stores no time, the third is measured from the first. The key is shared
                // by every caller that uses "camera".
                if (KVUtils::canClick("camera", 2000)) showSnapshot(nullptr);
            });
        }
        if (KVButton* finish = ui->getSubButton("finish")) {
            finishButton_ = finish;
            setUpButton(finish);
            finish->setVisible(false);
            finish->setOnClick([this](eng::Node*, KVTouchEvent*) { doFinishEvent(); });
            SceneParticles::playCentred(kFinishGlowFile, finish);
        }
        if (KVButton* reset = ui->getSubButton("reset")) {
            resetButton_ = reset;
            setUpButton(reset);
            reset->setOnClick([this](eng::Node*, KVTouchEvent*) {
                Common::sound.play("Common:button");
                KVUtils::showMessageYesNo(
                    MessageTemplate::text("message:reset"), kResetDialogId,
                    [this](int, const std::string& answer) {
                        // Only an answer starting with 'Y' resets; an empty answer counts as a no.
                        if (answer.empty() || answer[0] != 'Y') return;
                        Common::sound.play("Common:revert");
                        resetGame();
                    },
                    this);
            });
        }
    }
    if (!taskMode_) return;

    // The task run: the bars make way for the room's own finish and hint.
    if (KVLayerJson* ui = getUIBar()) {
        ui->setVisible(false);
        ui->setEnabled(false, true);
    }
    if (KVLayerJson* love = getLoveBarLayer()) love->setVisible(false);
    KVLayerJson* layout = getSceneLayout();
    auto moveIntoUILayer = [this, layout](const char* name) -> KVButton* {
        KVButton* button = layout->getSubButton(name);
        if (!button || !getUILayer()) return nullptr;
        // Keeps a reference while the button has no parent; without it, leaving the layout could
        // free the button before addChild takes it.
        eng::RefPtr<KVButton> held(button);
        button->removeFromParentAndCleanup(false);
        // Lowers the button by the bottom edge of the visible area: with an origin of 60, a button
        // at 700 moves to 640. Its x stays the same.
        button->setPositionY(button->positionY() - getVisibleRect().origin.y);
        getUILayer()->addChild(button);
        setUpButton(button);
        return button;
    };
    // From here finishButton_ is the layout's button. If the layout has none, or there is no UI
    // layer, it keeps pointing to the one in the hidden top bar.
    if (KVButton* finish = moveIntoUILayer("finish")) {
        finishButton_ = finish;
        finish->setVisible(false);
        finish->setOnClick([this](eng::Node*, KVTouchEvent*) { doFinishEvent(); });
        SceneParticles::playCentred(kFinishGlowFile, finish);
    }
    if (KVButton* tips = moveIntoUILayer("tips")) {
        tipsButton_ = tips;
        tips->setVisible(true);
        tips->setOnClick([this](eng::Node*, KVTouchEvent*) {
            Common::sound.play("Common:button");
            showTips();
        });
    }
}

void P006::showTips() {
    // The key is built at each tap, so the hint follows the task that is current then: a task
    // named "x" asks for "tips:x".
    showTips002("tips:" + MUtils::getCurrentTaskName());
}

// Runs once the reset dialog is answered with yes. The stored model infos are set up anew before
// the model's hair and animation are touched, and the trays come last; a garment kind without a
// tray is skipped.
void P006::resetGame() {
    MUtils::initModelInfos();
    MUtils::setHair(model_.get(), "");
    resetModelAnimation();
    // Nothing chosen here is worn any more: no tray keeps a glow on what came off.
    for (const std::string& kind : MUtils::getGarmentKinds())
        if (KVScrollLayer* scroll = getScroll(kind)) scroll->setSelectedItem(-1);
}
