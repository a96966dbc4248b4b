#pragma once
// PBase: the frame every room of the game is built on. A room derives from it,
// names its number and sets itself up in a fixed order:
//
//     class P002 : public PBase {
//       public:
//         static eng::Node* createSceneNode(void* param) { return createRoom<P002>(param); }
//         GameNumber getGameNumber() const override { return kGameSpa; }
//         bool init() override {
//             if (!PBase::init()) return false;          // UI and overlay layers, Back
//             initSceneJson("game/json/p002_spa002.json");
//             initUI();                                   // the top bar "ui"
//             ...                                         // the room's own tools
//             initLove();                                 // the star bar "ui002"
//             initStory();                                // the opening "story", if any
//             return true;
//         }
//         void startGame() override { ... }               // after the entering transition
//         void storyFinished() override { ... }           // rooms with a story
//     };
//
// Each completed step calls collectStars(count, delay) (stars times the room's
// factor fly to the star bar and fill the gift); the finish button calls
// doFinishEvent() (a full gift opens the reward first; then the map, or in the
// task run the stage). The dialogs the frame opens (tips, reward, new friend,
// not enough stars, information) and the camera hooks are here too.
//
// Every node is looked up by name and may be missing: what depends on it is
// skipped. Every delay is an action on the scene's nodes, so leaving the room
// cancels what is still pending. Engine thread only.
#include "engine/color_layer.h"
#include "engine/label.h"
#include "engine/math.h"
#include "engine/progress_timer.h"
#include "engine/ref.h"
#include "framework/kv_layer.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_skeleton_animation.h"
#include "shell/game_number.h"
#include "shell/star_collection.h"

#include <functional>
#include <string>
#include <vector>

class HNModalDialog;
class KVButton;

class PBase : public KVLayer {
  public:
    // Layouts of the dialogs the frame opens.
    static constexpr const char* kTipsOneButtonFile = "game/json/publicTips002.json";
    static constexpr const char* kTipsTwoButtonFile = "game/json/publicTips.json";
    static constexpr const char* kTipsImageFile = "game/json/publicTips003.json";
    static constexpr const char* kStarsNotEnoughFile = "game/json/p007_partydoor001.json";
    static constexpr const char* kRewardFile = "game/json/p010_studio002.json";
    static constexpr const char* kNewFriendFile = "game/json/ending.json";
    static constexpr const char* kInfoFile = "game/json/infoDialog.json";

    static constexpr int kUiZOrder = 1000;
    static constexpr int kDialogZOrder = 1000;
    static constexpr int kNewFriendZOrder = 9000;
    static constexpr int kAdsZOrder = 8000;
    // The store flag of the first passage to the stage (free once).
    static constexpr int kFirstPassageTips = 3;

    // The three reward gifts: skeleton "gift01" .. "gift03", the kind of cloth
    // piece (user tag) and its name (user string, part of the animation names).
    struct RewardGift {
        const char* node;
        const char* kind;
        int piece;
    };
    static const RewardGift kRewardGifts[3];

    // A room of type Room for the opaque parameter, set up (null when its init fails).
    template <class Room>
    static Room* createRoom(void* param) {
        return eng::createAutoreleased(new Room, [param](Room* room) {
            room->sceneParam_ = param;
            return room->init();
        });
    }

    // ---- what each room gives ---------------------------------------------------------
    virtual GameNumber getGameNumber() const = 0;

    // ---- set-up, in this order ----------------------------------------------------------
    // The KVLayer, the screen sizes, the UI and overlay layers; Back on the
    // welcome screen goes to the Java side (action 16); the banner area in the
    // rooms that carry one.
    bool init() override;
    // The room's layout, centred in the window at z-order 0 (once).
    virtual void initSceneJson(const char* file);
    // The top bar: sub-layout "ui" of the room's layout, moved into the UI
    // layer, with the charm bar, level, gift bar, gift, map button and the
    // room's buttons shown or hidden for the room.
    virtual void initUI();
    // The star bar: sub-layout "ui002", moved into the UI layer.
    virtual void initLove();
    // The opening story: sub-layout "story", tapped away after 1.5 s.
    virtual void initStory();
    // A room with a story overrides this (it typically removes the story and
    // starts the room).
    virtual void storyFinished() {}

    // ---- the room's life ----------------------------------------------------------------
    virtual void initAdsBanner();
    virtual void startGame() {}
    virtual void pauseGame() {}
    virtual void resumeGame() {}
    virtual void showGameAds();
    virtual void playGameBgMusic();
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- stars, charms and the finish -------------------------------------------------
    // One completed step: while the room still hands out stars, count stars to
    // the room's collection and count x the room's factor to the player; the
    // star bar and the gift bar fill after `delay` seconds (plus the heart's
    // flight, when the star bar has its "love" icon).
    void collectStars(int count, float delay);
    // Charms earned: with `show`, added at once with the three hearts and a
    // possible level-up (the new-friend dialog); without, kept for the map.
    void addLove(int charms, bool show);
    // The finish button.
    void doFinishEvent();
    // Every fourth step a praise voice, in the rooms that have one.
    void playRandomSound();
    void setUmengEvent();
    std::string getGameName() const { return Common::getGameName(getGameNumber()); }
    void initMapButton(KVButton* button);

    // ---- dialogs -------------------------------------------------------------------------
    // Two buttons: "no" closes, "go" calls onGo (the dialog stays).
    HNModalDialog* showTips001(const std::string& key, std::function<void()> onGo);
    // One button, "ok", that closes.
    HNModalDialog* showTips002(const std::string& key);
    // As showTips001 with a picture, whose layout animations play once shown.
    HNModalDialog* showTips003(const std::string& key, const std::string& imageFile,
                               std::function<void()> onGo);
    HNModalDialog* showCharmsNotEnough();
    // Suggests a room to earn stars in and goes there on "ok".
    HNModalDialog* showStarsNotEnough();
    // Three gifts are shuffled and one is picked: a cloth piece of its kind.
    // With finishAfter the room finishes 3 s after the pick, else the dialog
    // closes and the room hands out no more stars in this visit.
    HNModalDialog* showRewardDialog(bool finishAfter);
    // The shuffle of the reward gifts; answers the seconds it takes (5).
    float playRewardAni();
    // A friend joins at a new charm level; the dialog closes itself after 3 s.
    HNModalDialog* showGotFriend(int level);
    virtual void showInfoDialog();

    // ---- the camera --------------------------------------------------------------------
    virtual void showSnapshot(const char* frameFile);
    virtual void onSnapshotClick(eng::Node* node, KVTouchEvent* event);
    // Hides the UI and overlay layers (and the banner area) for the picture.
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter();
    virtual void onSnapshotClosed(bool closedByUser);

    // ---- state, for the rooms ------------------------------------------------------------
    void* getSceneParam() const { return sceneParam_; }
    void setSceneParam(void* param) { sceneParam_ = param; }
    KVLayerJson* getSceneLayout() const { return sceneLayout_.get(); }
    KVLayer* getUILayer() const { return uiLayer_.get(); }
    KVLayer* getOverlayLayer() const { return overlayLayer_.get(); }
    KVLayerJson* getUIBar() const { return uiBar_.get(); }
    KVLayerJson* getLoveBarLayer() const { return loveBarLayer_.get(); }
    KVLayerJson* getStoryLayer() const { return storyLayer_.get(); }
    eng::ProgressTimer* getLoveBar() const { return loveBar_.get(); }
    eng::ProgressTimer* getGiftBar() const { return giftBar_.get(); }
    eng::ProgressTimer* getCharmBar() const { return charmBar_.get(); }
    eng::Label* getLevelLabel() const { return levelLabel_.get(); }
    eng::Node* getAdsBannerArea() const { return adsArea_.get(); }
    StarCollection& stars() { return stars_; }
    const StarCollection& stars() const { return stars_; }
    // The training room hands out 4 stars instead of 10.
    void setStarGoal(int goal) { stars_.setGoal(goal); }
    const std::vector<eng::Vec2>& getRewardSlots() const { return rewardSlots_; }
    const std::vector<eng::RefPtr<KVSkeletonAnimation>>& getRewardGifts() const {
        return rewardGifts_;
    }
    bool isRewardPickable() const { return rewardPickable_; }
    eng::Size getWinSize() const { return winSize_; }
    eng::Size getVisibleSize() const { return visibleSize_; }
    eng::Vec2 getVisibleOrigin() const { return visibleOrigin_; }
    eng::Rect getVisibleRect() const { return visibleRect_; }

  protected:
    PBase() = default;
    ~PBase() override;

    // Leaves for the map or the stage, or opens what the finish needs first;
    // answers whether a scene change is under way.
    bool finishRoom();
    // Moves a sub-layout of the room's layout into the UI layer, lowered by the
    // visible origin's y; null when the layout has none.
    KVLayerJson* moveBarToUILayer(const std::string& name);
    // The map button's click and the Back key.
    void onMapAction();
    // A click on a reward gift.
    void onRewardGiftClick(eng::Node* node, bool finishAfter);
    void playRewardIntroduction();
    // The reward cannot be shown: the room goes on as after a pick.
    void skipReward(bool finishAfter);
    // Where an effect or a flying clone in the UI layer meets the node.
    eng::Vec2 positionInUILayer(const eng::Node* node) const;
    // The dialog a node of its content belongs to, or null.
    static HNModalDialog* dialogOf(eng::Node* node);
    // The label's text set to the message row of the key, in the owner font.
    static void showMessage(eng::Label* label, const std::string& key);

    void* sceneParam_ = nullptr;
    eng::Size winSize_;
    eng::Size visibleSize_;
    eng::Rect visibleRect_;
    eng::Vec2 visibleOrigin_;
    eng::RefPtr<KVLayer> uiLayer_;
    eng::RefPtr<KVLayer> overlayLayer_;
    eng::RefPtr<KVLayerJson> sceneLayout_;
    eng::RefPtr<eng::ColorLayer> adsArea_;
    eng::WeakPtr<eng::ProgressTimer> loveBar_;
    eng::WeakPtr<eng::ProgressTimer> giftBar_;
    StarCollection stars_;
    std::vector<eng::Vec2> rewardSlots_;
    std::vector<eng::RefPtr<KVSkeletonAnimation>> rewardGifts_;
    bool rewardPickable_ = false;
    eng::WeakPtr<KVLayerJson> storyLayer_;
    eng::WeakPtr<KVLayerJson> uiBar_;
    eng::WeakPtr<eng::ProgressTimer> charmBar_;
    eng::WeakPtr<eng::Label> levelLabel_;
    eng::WeakPtr<KVLayerJson> loveBarLayer_;
    // The seconds of the visit so far, for the time analytics event.
    float umengSeconds_ = 0;
    std::string umengName_;
};
