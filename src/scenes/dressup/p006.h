#pragma once
// The wardrobe (room 6): the heroine stands in the middle of the dressing room while two bars
// slide in and out on the right. The main bar ("bar01") opens the clothes ("dressup") or the
// jewellery ("jewelry"); the item bar ("bar02") then shows that page's four tabs and, below them,
// the tray (a scroll layer) of the chosen kind. Touching a thumbnail puts the item on her at once
// and keeps it in the model record, with a sound, a sparkle and, outside the task run, a star.
// A skirt outfit and a long dress exclude each other; a piece of jewellery touched again comes
// off. Garments the clothing studio tailors carry a design badge until they have been made (a
// touch then explains where to make them), and a "new" badge once made, until first touched.
//
// Entered from the map or the clothing studio with a null parameter; from the party doorway
// with "task" (any non-null parameter): the task run, in which the top bar and the star bar make
// way for the room's own finish and hint buttons, items earn no stars, and finishing goes on to
// the stage (free the first time, then for 100 stars).
//
// Layout "game/json/p005_dressUp.json"; the look is MUtils::getModelInfo(), which outlives the
// room. Engine thread only.
#include "engine/ref.h"
#include "framework/kv_button.h"
#include "framework/kv_layer.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_sprite.h"
#include "shell/p_base.h"
#include "shell/p_loader.h"

#include <string>
#include <vector>

class P006 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p005_dressUp.json";
    static constexpr const char* kLightFile = "game/08_ui/06_dressUp/dressLight.png";
    static constexpr const char* kDesignBadgeFile = "game/08_ui/06_dressUp/design.png";
    static constexpr const char* kNewBadgeFile = "button/new.png";
    static constexpr const char* kFinishGlowFile = "particles/p003.plist";
    // The suffix of every tray's name after its kind.
    static constexpr const char* kScrollSuffix = "ScrollView";
    // Where the sparkles go in the layout.
    static constexpr int kSparkleZOrder = 900;
    // The platform's yes/no dialog of the reset question.
    static constexpr int kResetDialogId = 106;
    static constexpr float kBarSeconds = 0.2f;
    static constexpr float kIdleVariationSeconds = 10.0f;
    static constexpr float kBadgeRefreshSeconds = 1.0f;
    static constexpr float kFirstShowGlideSeconds = 1.0f;

    // True until the first visit's behaviour has been used (one run of the process).
    static bool s_isFirstRun;
    static PLoader s_loader;

    static eng::Node* createSceneNode(void* param) { return createRoom<P006>(param); }
    // Queues the layout with the preloader while the loading screen is up.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return kGameDressUp; }
    bool init() override;
    using KVLayer::init;
    void startGame() override;
    // The bars leave the picture with the scene base's interface.
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;
    // The scene base's top bar, then the room's camera, finish and reset, or in the task run
    // the room's own finish and hint buttons instead of both bars.
    void initUI() override;

    // The main bar's two doors, the eight trays and the item bar's back buttons.
    void initMainButton();
    // The heroine: dressed from the model record, idling, with the made-up face.
    void initModel();
    void initScroll(const std::string& kind);
    // Selects the kind's tab and shows its tray alone; its first showing in the process glides
    // from the last page to the first, `delay` + 0.2 s later, with the tray shut meanwhile.
    void showScroll(const std::string& kind, float delay);
    // Puts item `id` of the tray's kind on (or, for jewellery worn already, off), stores it,
    // selects `index` (or nothing), and plays the sound and sparkle.
    void onItemClik(KVScrollLayer* scroll, const std::string& id, int index);
    // The model record's garments and the made-up face on the heroine again (not the hair: a
    // new hair style is what calls this).
    void resetModelAnimation();
    // Back to the starting look: the long dress 001, shoes 001 and hair style 1.
    void resetGame();
    // The current task's hint.
    void showTips();
    // The design and "new" badges of the tailored garments, as the studio left them.
    void refreshBadges();

    // ---- for the rooms' tests ----------------------------------------------------------------
    KVSkeletonAnimation* getModel() const { return model_.get(); }
    bool isTaskMode() const { return taskMode_; }
    const std::string& getCurrentKind() const { return currentKind_; }
    // The tray of the kind, or null.
    KVScrollLayer* getScroll(const std::string& kind) const;
    KVButton* getCameraButton() const { return cameraButton_.get(); }
    KVButton* getFinishButton() const { return finishButton_.get(); }
    KVButton* getResetButton() const { return resetButton_.get(); }
    KVButton* getTipsButton() const { return tipsButton_.get(); }
    // The memory-only key of a tray's first showing: the scene name, the kind, "ScrollView".
    static std::string firstShowKey(const std::string& kind);

    P006() = default;

  protected:
    ~P006() override = default;

  private:
    // A touch on a thumbnail of the tray.
    void onItemTouch(KVScrollLayer* scroll, KVSprite* item);
    void onMainButtonClick(const std::string& name);
    void onBackButtonClick(KVSprite* button);
    // Moves a bar to a place in kBarSeconds, shut while it moves.
    static void moveBar(KVLayer* bar, const eng::Vec2& to);
    // The "light" behind a selected thumbnail.
    static void showLight(eng::Node* item, bool selected);
    // A button of the room that sinks while pressed and carries the finish glow when asked.
    static void setUpButton(KVButton* button);
    void playIdleVariation();

    eng::WeakPtr<KVSkeletonAnimation> model_;
    bool taskMode_ = false;
    std::string currentKind_;
    eng::WeakPtr<KVLayer> bar01_;
    eng::WeakPtr<KVLayer> bar02_;
    eng::WeakPtr<KVButton> cameraButton_;
    eng::WeakPtr<KVButton> finishButton_;
    eng::WeakPtr<KVButton> resetButton_;
    eng::WeakPtr<KVButton> tipsButton_;
};
