// The scene base: set-up, the bars, the room's life, music, analytics and the
// banner area.
#include "shell/p_base.h"

#include "data/common_sound.h"
#include "data/common_template.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "engine/color_layer.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_skeleton_data_cache.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils.h"
#include "shell/loading.h"
#include "shell/praise_counter.h"
#include "shell/room_rules.h"
#include "shell/scene_particles.h"

#include <cmath>
#include <string>

namespace {

// The banner: a standard 320 x 50 advertisement across the visible width.
constexpr float kBannerAspect = 50.0f / 320.0f;
constexpr const char* kUmengKey = "umeng";
constexpr float kUmengSeconds = 30.0f;
constexpr const char* kAdsPlaceKey = "PBase::placeAdsArea";

} // namespace

const PBase::RewardGift PBase::kRewardGifts[3] = {
    {"gift01", "Fastener", 1},
    {"gift02", "Material", 2},
    {"gift03", "Drawing", 3},
};

PBase::~PBase() = default;

bool PBase::init() {
    if (!KVLayer::init()) return false;
    eng::Director& director = eng::Director::instance();
    // A snapshot taken once here; the set-up steps place things by these values, so PBase::init
    // must succeed before a room calls them.
    winSize_ = director.winSize();
    visibleSize_ = director.visibleSize();
    visibleOrigin_ = director.visibleOrigin();
    visibleRect_ = eng::Rect(visibleOrigin_, visibleSize_);

    uiLayer_ = KVLayer::create();
    overlayLayer_ = KVLayer::create();
    // Both layers are required, since moveBarToUILayer adds to uiLayer_ without a check.
    if (!uiLayer_ || !overlayLayer_) return false;
    uiLayer_->saveCurrentPosition();
    overlayLayer_->saveCurrentPosition();
    addChild(uiLayer_.get(), kUiZOrder);
    addChild(overlayLayer_.get(), kUiZOrder);

    const GameNumber room = getGameNumber();
    if (room == kGameWelcome) {
        // What Back does on the first screen is the Java side's decision.
        if (HNToolbar* back = HNToolbar::createBackKey(
                [] { KVUtils::callaction_void(KVUtils::kActionBackKey, ""); }))
            addChild(back);
    } else if (RoomRules::hasAdsBanner(room)) {
        initAdsBanner();
    }
    return true;
}

// Must run before initUI, initLove and initStory, which find their bars inside sceneLayout_ and
// otherwise do nothing. The member is set only on success, so after a failed load a later call may
// try again.
void PBase::initSceneJson(const char* file) {
    if (sceneLayout_) return;
    KVLayerJson* layout = KVLayerJson::create(file ? file : "");
    if (!layout) return;
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(winSize_.width / 2, winSize_.height / 2);
    addChild(layout, 0);
    sceneLayout_ = layout;
}

KVLayerJson* PBase::moveBarToUILayer(const std::string& name) {
    KVLayerJson* bar = sceneLayout_ ? sceneLayout_->getSubLayerJson(name) : nullptr;
    if (!bar) return nullptr;
    // A bar designed against the top edge of the design area sits at the top
    // of the visible area when the screen is cropped.
    eng::RefPtr<KVLayerJson> held(bar);
    // Removal drops the parent's reference, and held keeps the bar alive until the UI layer takes
    // it. Passing false keeps its running actions and timers.
    bar->removeFromParentAndCleanup(false);
    // With 60 cropped off the top and bottom of a 768 high design, the visible area ends at 708; a
    // bar placed at 768 moves to 768 - 60 = 708.
    bar->setPositionY(bar->positionY() - visibleOrigin_.y);
    uiLayer_->addChild(bar);
    return bar;
}

void PBase::initUI() {
    KVLayerJson* ui = moveBarToUILayer("ui");
    if (!ui) return;
    uiBar_ = ui;

    if (eng::ProgressTimer* charm = MUtils::createProgressBar(ui, "starProgress", "O")) {
        charm->setPercentage(std::floor(MUtils::getCharmProgress()));
        charmBar_ = charm;
    }
    if (KVSprite* star = ui->getSubSprite("star")) {
        star->noClickMoveEffect();
        star->setOnClick([this](eng::Node*, KVTouchEvent*) { showTips002("tips:love"); });
    }
    if (eng::Label* level = ui->getSubLabel("text_lv")) {
        level->setString(std::to_string(MUtils::s_galaCharmsLevel));
        levelLabel_ = level;
    }
    if (eng::ProgressTimer* gift = MUtils::createProgressBar(ui, "giftProgress", "O")) {
        gift->setPercentage(0);
        giftBar_ = gift;
    }
    if (KVSprite* gift = ui->getSubSprite("gift")) {
        gift->noClickMoveEffect();
        gift->setOnClick([this](eng::Node* node, KVTouchEvent*) {
            if (stars_.giftPercent() < 100) {
                showTips002("tips:gift");
                return;
            }
            // Disabled before the fade, so a second tap can't open another reward during those 0.2
            // s.
            if (KVBase* base = KVBase::convertToKVBase(node)) {
                base->setEnabled(false);
                base->runActionFadeOut(0.2f);
            }
            if (KVLayerJson* bar = uiBar_.get())
                for (const char* name : {"reset", "camera"})
                    if (eng::Node* button = bar->getSubNode(name))
                        button->runAction(eng::MoveBy::create(0.2f, {0, 120}));
            showRewardDialog(false);
        });
    }
    initMapButton(ui->getSubButton("map"));

    // The order decides: the common hidden list comes first, so a name that is also in bar.shown
    // ends up visible, and hideMap comes last and wins over both.
    for (const std::string& name : RoomRules::hiddenTopBarNodes())
        if (eng::Node* node = ui->getSubNode(name)) node->setVisible(false);
    const RoomRules::TopBar bar = RoomRules::topBar(getGameNumber());
    for (const std::string& name : bar.shown)
        if (eng::Node* node = ui->getSubNode(name)) node->setVisible(true);
    // cameraTo names another node of the bar whose place the camera button takes; an empty name
    // leaves the button where the layout put it.
    if (!bar.cameraTo.empty()) {
        eng::Node* camera = ui->getSubNode("camera");
        eng::Node* place = ui->getSubNode(bar.cameraTo);
        if (camera && place) camera->setPosition(place->position());
    }
    // Hiding the button also stops the Back key from leaving, because onMapAction refuses while
    // the button can't be seen.
    if (bar.hideMap)
        if (eng::Node* map = ui->getSubNode("map")) map->setVisible(false);
}

void PBase::initMapButton(KVButton* button) {
    if (!button) return;
    // The phone's Back key does what the map button does.
    if (HNToolbar* back = HNToolbar::createBackKey([this] { onMapAction(); })) addChild(back);
    button->setOnClick([this](eng::Node*, KVTouchEvent*) { onMapAction(); });
    button->setClickAniType(KVButton::ClickAniType::Press);
    button->noClickMoveEffect();
    KVUtils::umengEvent0("gameIn");
}

void PBase::onMapAction() {
    // Looked up afresh at each press, so the tap and the Back key both follow the button's present
    // state.
    KVLayerJson* ui = uiBar_.get();
    KVButton* map = ui ? ui->getSubButton("map") : nullptr;
    // Only while the button can be seen and pressed: a room that hides or
    // disables its bar keeps the player in.
    if (!map || !map->isEnabled() || !KVUtils::isVisibleInParent(map)) return;
    // Played before gotoScene, which stops other sounds but spares this key.
    Common::sound.play("Common:button");
    KVUtils::showChartboost(3);
    Loading::gotoScene(kGameMap, nullptr);
    KVUtils::umengEvent0("gameBack");
}

void PBase::initLove() {
    KVLayerJson* love = moveBarToUILayer("ui002");
    if (!love) return;
    loveBarLayer_ = love;
    if (KVLayer* tips = love->getSubLayer("loveLayer")) {
        tips->noClickMoveEffect();
        tips->setOnClick([this](eng::Node*, KVTouchEvent*) { showTips002("tips:star"); });
    }
    if (eng::ProgressTimer* bar = MUtils::createProgressBar(love, "loveprogresss", "LR")) {
        bar->setPercentage(static_cast<float>(MUtils::s_galaStars));
        loveBar_ = bar;
        if (MUtils::s_galaStars == MUtils::kMaxStars)
            SceneParticles::playCentred("particles/p009_002.plist", bar);
    }
}

void PBase::initStory() {
    KVLayerJson* story = sceneLayout_ ? sceneLayout_->getSubLayerJson("story") : nullptr;
    if (!story) return;
    storyLayer_ = story;
    story->setCustomizeTouchRect(visibleRect_, false);
    story->noClickMoveEffect();
    // Busy for the first 1.5 s, so a tap meant for the room before it does
    // not skip the story.
    story->setUserString("1");
    // The action runs on the story itself, so the captured pointer is valid when it fires, and
    // removing the story cancels it.
    story->runActionDelay(1.5f, [story] { story->setUserString("0"); });
    // The string stays "0" after a tap, so storyFinished is called again by further taps until the
    // room's override removes the story or changes the string.
    story->setOnClick([this](eng::Node* node, KVTouchEvent*) {
        KVBase* base = KVBase::convertToKVBase(node);
        if (base && base->getUserString() == "0") storyFinished();
    });
}

// The room comes alive here: an override must call this version, or the room gets no
// advertisement, music, analytics or startGame. startGame runs after the other three, so it can
// count on them having been set off.
void PBase::onEnterTransitionDidFinish() {
    KVLayer::onEnterTransitionDidFinish();
    showGameAds();
    playGameBgMusic();
    setUmengEvent();
    startGame();
    // A second clearing after the one Loading made before the preload: the room is built by now,
    // so what has fallen out of use since can go.
    runActionDelay(0.1f, [] {
        if (KVSkeletonDataCache* cache = KVSkeletonDataCache::getInstance())
            cache->removeUnusedSkeletonData();
        eng::Director::instance().purgeCachedData();
    });
}

void PBase::onExit() {
    KVLayer::onExit();
    // The advertisement is shown through KVUtils and not as a child node, so it doesn't go with
    // the scene and has to be hidden here.
    KVUtils::hideAds();
}

// Rooms that play stage music take the key from the current stage, so it can differ between
// visits; the others go by their number alone.
void PBase::playGameBgMusic() {
    const GameNumber room = getGameNumber();
    const std::string key = RoomRules::playsStageMusic(room) ? MUtils::getStageInfo().musicKey
                                                             : RoomRules::musicKey(room);
    Common::sound.playBackgroundMusic(key, -1.0f);
}

void PBase::playRandomSound() {
    const std::string voice = PraiseCounter::instance().step(
        getGameNumber(), [](const std::string& key) { return Common::sound.isPlaying(key); });
    if (!voice.empty()) Common::sound.play(voice);
}

void PBase::setUmengEvent() {
    umengName_ = RoomRules::analyticsName(getGameNumber());
    if (umengName_.empty()) return;
    KVUtils::umengEvent0(umengName_);
    umengSeconds_ = 0;
    schedule(
        [this](float dt) {
            umengSeconds_ += dt;
            // Sends once per visit, at the first frame past 30 s; the fraction is cut, so 30.02 is
            // reported as "30". A player who leaves earlier sends no time event.
            if (umengSeconds_ <= kUmengSeconds) return;
            unschedule(kUmengKey);
            KVUtils::umengEvent1(umengName_ + "time",
                                 std::to_string(static_cast<int>(umengSeconds_)));
        },
        kUmengKey);
}

void PBase::initAdsBanner() {
    if (adsArea_ || RoomRules::isAdvertisingOff(KVUtils::getPlatformStoreName())) return;
    // A visible width of 640 gives a height of 640 x 50 / 320 = 100.
    eng::ColorLayer* area = eng::ColorLayer::create({110, 110, 110, 125}, visibleSize_.width,
                                                    visibleSize_.width * kBannerAspect);
    if (!area) return;
    adsArea_ = area;
    addChild(area, kAdsZOrder);
    auto place = [area](float) {
        // The visible area can change (a window resized): the banner stays at
        // its bottom edge.
        const eng::Director& director = eng::Director::instance();
        area->setPosition(director.visibleOrigin());
    };
    // The timer first fires after 0.2 s, so the area is placed once by hand. Scheduling on the
    // area itself keeps the captured pointer valid: the timer ends with the area.
    place(0);
    area->schedule(place, 0.2f, kAdsPlaceKey);
}

void PBase::showGameAds() {
    eng::ColorLayer* area = adsArea_.get();
    if (!area) return;
    // Measured from the visible corner, so an area lying exactly there gives 0, 0 whatever the
    // crop. Rooms without an area have already returned.
    const eng::Vec2 origin = area->position() - visibleOrigin_;
    const CommonTemplate* unit = ConfigDataTemplate<CommonTemplate>::Tem("Google:GOOGLE_ADS_ID");
    KVUtils::showAds('b', origin.x, origin.y, area->contentSize().width, area->contentSize().height,
                     unit ? unit->value : std::string());
}

// Goes through world coordinates because the node may sit in another branch of the scene with its
// own offset. A null node or layer gives (0, 0), which a caller can't tell from a real position
// there.
eng::Vec2 PBase::positionInUILayer(const eng::Node* node) const {
    if (!node || !uiLayer_) return {};
    return uiLayer_->convertToNodeSpace(MUtils::getWorldPosition(node));
}
