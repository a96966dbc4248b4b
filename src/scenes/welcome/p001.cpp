/*
 * Shows the welcome screen and sends a Play tap on to the story or the map. init() fits the layout
 * and toolbar to the visible area and the current language, leaving hidden what is to be animated;
 * onEnterTransitionDidFinish() then starts the sounds, the button's pop-in and the title's drop.
 * chinese_, set while the layout is prepared, decides later whether the pop-in runs at all.
 * s_isFirstRun outlives the scene object and is cleared by the first Play, so the choice of
 * destination holds for the whole process.
 */
#include "scenes/welcome/p001.h"

#include "data/common_sound.h"
#include "data/common_template.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/store_settings.h"
#include "engine/actions.h"
#include "engine/particle_system.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_skeleton_animation.h"
#include "platform/kv_utils.h"
#include "shell/common_sign_in.h"
#include "shell/loading.h"
#include "shell/scene_particles.h"
#include "skeleton/animation.h"

#include <algorithm>
#include <string>

bool P001::s_isFirstRun = true;
// The splash and the loading screen find the scene here (the library is linked whole).
PLoader P001::s_loader(kGameWelcome, &P001::createSceneNode, &P001::asyncLoadSceneResource);

namespace {

constexpr const char* kStoreChinaTelecom = "China_Telecom";
constexpr const char* kStoreHuawei = "Huawei_InTouch";

// A key without a row gives an empty string, so callers can pass the result on without a null
// check.
std::string commonValue(const char* key) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key);
    return row ? row->value : std::string();
}

// A setting of the build's store settings that the common table does not carry.
std::string storeSetting(const char* key) {
    // The lookup takes the current language's name as well as the key, so the answer can differ by
    // language; a missing entry becomes an empty string.
    const std::string* value = StoreSettings::build().find(
        key, ConfigLanguageSetting::instance()->getCurLanguageName());
    return value ? *value : std::string();
}

} // namespace

eng::Node* P001::createSceneNode(void* param) {
    return createRoom<P001>(param);
}

void P001::asyncLoadSceneResource() {
    KVLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
}

bool P001::init() {
    if (!PBase::init()) return false;
    setName(getGameName());
    MUtils::initAllData();
    initSceneJson(kLayoutFile);
    initToolbar();
    return true;
}

void P001::initSceneJson(const char* file) {
    // The base call has to come first: the adjustments below work on the layout that
    // getSceneLayout() returns.
    PBase::initSceneJson(file);
    KVLayerJson* layout = getSceneLayout();
    if (!layout) return;
    const eng::Rect visible = getVisibleRect();
    // The visible area need not start at zero: an origin of 40 and a height of 640 put the top
    // edge at 680.
    const float top = visible.origin.y + visible.size.height;

    if (KVLayer* play = layout->getSubLayer("play")) {
        play->noClickMoveEffect();
        // A tap anywhere on the screen is a Play.
        play->setCustomizeTouchRect(visible, false);
        play->setOnClick(
            [this](eng::Node* node, KVTouchEvent* event) { onPlayClick(node, event); });
    }
    chinese_ =
        ConfigLanguageSetting::instance()->getCurLanguage() == ConfigLanguageSetting::kChinese;
    // The Chinese button is on show from the start, while the English one waits for
    // popInPlayButton().
    if (chinese_) {
        if (eng::Node* english = layout->getSubNode("play_en")) english->setVisible(false);
        if (KVSkeletonAnimation* button = layout->getSubSkeleton("play_zh"))
            button->setVisible(true);
    } else {
        if (eng::Node* chinese = layout->getSubNode("play_zh")) chinese->setVisible(false);
        // Shown when it pops in, once the screen is on.
        if (KVSkeletonAnimation* button = layout->getSubSkeleton("play_en"))
            button->setVisible(false);
    }

    if (KVLayer* title = layout->getSubLayer("title")) {
        // The title rests 10 units below the visible top, but never higher than kTitleTop. With a
        // top of 680 that is 670, or kTitleTop if that is lower.
        title->setPositionY(std::min(top - 10, kTitleTop));
        // The resting place must be saved before the next line lifts the title above the screen,
        // since moveInTitle() uses the saved position as its target.
        title->saveCurrentPosition();
        title->setPositionY(top + kTitleStartAbove);
        title->setVisible(false);
        for (const char* name : {"particle001", "particle002", "particle003"})
            if (auto* sparkles = dynamic_cast<eng::ParticleSystem*>(title->childByName(name)))
                sparkles->setPositionType(eng::ParticleSystem::PositionType::Relative);
    }
    // On a cropped screen the frame stays on the visible bottom edge.
    if (eng::Node* frame = layout->getSubNode("frame"))
        frame->setPositionY(frame->positionY() + visible.origin.y);
}

void P001::initToolbar() {
    HNToolbar* toolbar = HNToolbar::create(
        [this](eng::Node* node, KVTouchEvent* event) { onToolbarClick(node, event); });
    if (!toolbar) return;
    toolbar_ = toolbar;
    addChild(toolbar, kToolbarZOrder, "toolbar");

    const eng::Rect visible = getVisibleRect();
    const float left = visible.origin.x, bottom = visible.origin.y;
    // All toolbar positions are measured from the edges of the visible area, so the buttons stay
    // on screen when it is cropped.
    const float right = left + visible.size.width, top = bottom + visible.size.height;
    const std::string store = KVUtils::getPlatformStoreName();
    // The China Telecom store gets neither this button nor the info button; the Huawei store gets
    // this one only.
    if (store != kStoreChinaTelecom)
        if (KVButton* parents =
                toolbar->addButton("button/forParents.png", left + 10, top - 10, kTagForParents))
            parents->setAnchorPoint({0, 1});
    // The anchor in the lower left corner makes the picture grow up and to the right from its 10
    // unit margin.
    if (store != kStoreChinaTelecom && store != kStoreHuawei)
        if (KVButton* info =
                toolbar->addButton("button/uiButton014.png", left + 10, bottom + 10, kTagInfo))
            info->setAnchorPoint({0, 0});
    // The anchor set below makes this the button's right edge. With right at 1136 it lies at 1021,
    // or at 976 on a small screen.
    const float musicX = right - (KVUtils::isSmallScreen() ? 160 : 115);
    if (KVButton* music =
            toolbar->addButton("base/none.png", musicX, bottom + 10, HNToolbar::kTagMusic)) {
        music->setAnchorPoint({1, 0});
        // The empty picture only holds the place: the button takes the size
        // of the music pictures that replace it.
        music->keepContentSize(false);
        toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
        toolbar->musicButtonStatus();
    }
}

void P001::onToolbarClick(eng::Node* node, KVTouchEvent* event) {
    (void)event;
    if (!node) return;
    // The buttons share one handler and are told apart by the tag given to addButton().
    switch (node->tag()) {
    case kTagForParents:
        Common::sound.play("Common:button");
        KVUtils::showForParentDialog(commonValue("Google:THIS_APP_ID"),
                                     storeSetting("Google:FOR_PARENTS_URL"));
        break;
    case kTagInfo:
        showInfoDialog();
        break;
    default: // the music button switches itself
        break;
    }
}

void P001::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    KVUtils::showMoreGameButton(-1, -1, 74, 74, commonValue("Google:THIS_APP_ID"),
                                storeSetting("Google:STORE_SEARCH_URL"), 0, '1');
    // Only the English layout speaks the title and pops its button in; the Chinese button is
    // already visible and enabled.
    if (!chinese_) {
        Common::sound.play("Homepage:title");
        popInPlayButton();
    }
    moveInTitle();
    // Sent on each entry until the first Play clears the flag, and not again in this process.
    if (s_isFirstRun) KVUtils::umengEvent0("gameTime");
}

void P001::popInPlayButton() {
    KVLayerJson* layout = getSceneLayout();
    KVSkeletonAnimation* button = layout ? layout->getSubSkeleton("play_en") : nullptr;
    if (!button) return;
    const skel::Animation* popIn = button->getAnimation("aniIdle");
    KVLayer* play = layout->getSubLayer("play");
    // Without the pop-in nothing would enable Play again: it stays enabled.
    if (popIn && play) {
        // Play stays off until the pop-in has ended. The animation starts after 0.1 seconds, so
        // one lasting 0.6 seconds enables Play again at 0.7.
        play->setEnabled(false, true);
        eng::WeakPtr<KVLayer> weak(play);
        layout->runActionDelay(0.1f + popIn->duration(), [weak] {
            if (KVLayer* p = weak.get()) p->setEnabled(true, true);
        });
    }
    // The delayed call holds the button weakly, so it neither keeps it alive nor touches it once
    // it is gone.
    eng::WeakPtr<KVSkeletonAnimation> weakButton(button);
    layout->runActionDelay(0.1f, [weakButton] {
        KVSkeletonAnimation* b = weakButton.get();
        if (!b) return;
        b->setVisible(true);
        b->playAnimation("aniIdle", false);
        // Queued behind the single run of aniIdle, this one loops for as long as the screen stays.
        b->addAnimation("aniIdle2", true);
    });
}

void P001::moveInTitle() {
    KVLayerJson* layout = getSceneLayout();
    KVLayer* title = layout ? layout->getSubLayer("title") : nullptr;
    if (!title) return;
    Common::sound.play("Homepage:drop");
    title->setVisible(true);
    // BackOut carries the title slightly past its saved position before it settles there.
    title->runAction(eng::EaseAction::create(eng::MoveTo::create(0.5f, title->getSavedPosition()),
                                             eng::Easing::BackOut));
    // The delay equals the length of the move, so the welcome is heard as the title lands.
    title->runActionDelay(0.5f, [] { Common::sound.play("Homepage:welcome"); });
}

void P001::onPlayClick(eng::Node* node, KVTouchEvent* event) {
    (void)event;
    Common::sound.play("Homepage:play");
    // The play-button advertisement (asked for on every store but
    // "GOOGLE_PLAY") has no request of its own on this platform; the store's
    // sign-in button goes.
    Common::hideHuaweiSignInButton();
    SceneParticles::playCentred("particles/play.plist", node, 100);
    // One Play: no second tap before the scene changes.
    if (KVLayerJson* layout = getSceneLayout()) layout->setEnabled(false, true);
    // The delay runs on the scene itself rather than on the layout just disabled, and leaves time
    // for the sound and the particles. The callback captures nothing and uses only static members.
    runActionDelay(kPlayDelay, [] {
        if (s_isFirstRun) {
            // Cleared before the scene changes, so the first Play of the process leads to the
            // story and the next one to the map.
            s_isFirstRun = false;
            Loading::gotoScene(kGameStory, nullptr);
        } else {
            Loading::gotoScene(kGameMap, nullptr);
        }
    });
}

void P001::onExit() {
    PBase::onExit();
    // Undoes the call made in onEnterTransitionDidFinish(), so the button does not stay up over
    // the next scene.
    KVUtils::hideMoreGameButton();
}
