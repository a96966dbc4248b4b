#pragma once
// P002: the spa. The heroine lies on a spa bed; two blinking tip dots let the
// player treat her face or her legs first.
//
// The face: six steps with tools that slide in from the screen edges.
//   1 cleansing   a cleanser from the dish, foam rubbed on the face, rinsed
//                 off with the shower
//   2 pimples     the pimple tool from the right tray turns each pimple into
//                 an acne mark
//   3 mask        a mask from the dish, painted with the brush (acne marks
//                 under the brush fade), washed off with the shower
//   4 cucumber    slices from the dish laid on both eyes while a clock runs
//   5 eyebrows    stray hairs plucked with the tweezers from the tray
//   6 closing     the zoom back out
// The legs (p002_legs.cpp): cream brushed on, wax strips pasted and pulled,
// lotion dabbed and rubbed in. When both halves are done the finish button and
// the camera show. Every finished action earns a star (collectStars(1, 0) and
// playRandomSound()).
//
// Tools are dragged with a shared pick-up and release: a clone of the tool
// follows it above everything while the hidden tool follows the finger, and
// goes home with it. Every node is looked up by name and may be missing: what
// depends on it is skipped. Dish items (children of "frame") and the eye
// places (in the nested face layout "model") share the names "cuke001" and
// "cuke002"; each is only ever looked up under its own parent.
//
// Engine thread only.
#include "engine/math.h"
#include "engine/ref.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_sprite.h"
#include "painting/m_drawing.h"
#include "shell/p_base.h"
#include "shell/p_loader.h"

#include <string>
#include <utility>
#include <vector>

class KVButton;

class P002 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p002_spa002.json";
    static constexpr int kFaceSteps = 6;
    static constexpr int kLegSteps = 4;
    // How far the layout moves down on short screens, at most.
    static constexpr float kMaxLayoutShift = 50.0f;
    // The foam layer takes no more bubbles once it holds this many children.
    static constexpr int kMaxBubbleChildren = 200;
    // Tools are kept away 240 (the mask brush 320) to the right of their working place.
    static constexpr float kToolAway = 240.0f;
    static constexpr float kBrushAway = 320.0f;
    // The cucumber clock, off the right edge and working.
    static constexpr float kClockAwayX = 730.0f, kClockWorkX = 450.0f, kClockY = 160.0f;

    enum Treatment : int { kNone = 0, kFace = 1, kLegs = 2 };

    // True until the first visit's behaviour has been used (one run of the process).
    static bool s_isFirstRun;
    static PLoader s_loader;

    static eng::Node* createSceneNode(void* param) { return createRoom<P002>(param); }
    // Queues the room's layout with the background preloader.
    static void asyncLoadSceneResource();
    // min(visible bottom, 50) on screens showing less than 0.8 of the design
    // height, else 0.
    static float layoutShiftFor(float toScaleHeight, float visibleBottom);

    GameNumber getGameNumber() const override { return kGameSpa; }
    bool init() override;
    void initSceneJson(const char* file) override;
    void initUI() override;
    void initStory() override;
    void startGame() override;
    void storyFinished() override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;

    // ---- the room frame ---------------------------------------------------------------
    void playStory();
    void initTipDots();
    // A tip dot was clicked: its half begins.
    void onTipDotClick(eng::Node* dot);
    // After the face's closing animation or the last leg step: the other dot,
    // or, with both halves done, the finish button and the camera.
    void onHalfFinished();

    // ---- the face ----------------------------------------------------------------------
    void initFace();
    void showCurrentFaceStep();
    // The current face step is finished: on to the next.
    void faceStepDone();
    // Brings the dish in from the left showing the items of one kind.
    void moveInDishTool(const std::string& kind);
    void moveOutDishTool();
    bool onDishItemTouchAble(eng::Node* node, KVTouchEvent* event);
    void onToolClick(eng::Node* node, KVTouchEvent* event);
    bool onCukeItemWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onDishItemTouchEnded(eng::Node* node, KVTouchEvent* event);
    void onCukeClick(eng::Node* node, KVTouchEvent* event);

    // The shared pick-up of a drag tool; answers true.
    bool onDragItemTouchAble(eng::Node* tool, KVTouchEvent* event, const eng::Vec2& offset);
    void onDragItemTouchEnded(eng::Node* tool);

    bool onBubbleTouchAble(eng::Node* node, KVTouchEvent* event);
    void onBubbleMoving(eng::Node* node, KVTouchEvent* event);
    void onBubbleTouchEnded(eng::Node* node, KVTouchEvent* event);
    bool onShowerTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onShowerWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onShowerTouchEnded(eng::Node* node, KVTouchEvent* event);
    bool onTrasingTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onTrasingWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onTrasingTouchEnded(eng::Node* node, KVTouchEvent* event);
    bool onMaskTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onMaskWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onMaskTouchEnded(eng::Node* node, KVTouchEvent* event);
    bool onRazorTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onRazorWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onRazorTouchEnded(eng::Node* node, KVTouchEvent* event);

    // ---- the legs (p002_legs.cpp) --------------------------------------------------------
    void initLeg();
    void showCurrentLegStep();
    // The current leg step is finished: on to the next, never beyond the last.
    void legStepDone();
    bool onLegBrushTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onLegBrushWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onLegBrushTouchEnded(eng::Node* node, KVTouchEvent* event);
    bool onRemovalTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onRemovalWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onRemovalTouchEnded(eng::Node* node, KVTouchEvent* event);
    void onRemovalPasteClick(eng::Node* node, KVTouchEvent* event);
    bool onLotionBoxTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onLotionBoxWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onLotionBoxTouchEnded(eng::Node* node, KVTouchEvent* event);
    bool onLotionTouchAble(eng::Node* node, KVTouchEvent* event);
    bool onLotionWillMoveTo(eng::Node* node, KVTouchEvent* event);
    void onLotionTouchEnded(eng::Node* node, KVTouchEvent* event);

    // ---- state -------------------------------------------------------------------------
    int getTreatment() const { return treatment_; }
    int getFaceStep() const { return faceStep_; }
    int getLegStep() const { return legStep_; }
    bool isFaceDone() const { return faceDone_; }
    bool isLegsDone() const { return legsDone_; }
    float getLayoutShift() const { return layoutShift_; }
    KVLayerJson* getModel() const { return model_.get(); }
    MDrawing* getMaskDrawing() const { return maskDrawing_.get(); }
    const std::string& getSelectedCleanser() const { return selectedCleanser_; }
    const std::string& getSelectedMask() const { return selectedMask_; }
    const std::string& getSelectedCuke() const { return selectedCuke_; }
    // For tests and the room's own jumps: the step the next show starts.
    void setFaceStep(int step) { faceStep_ = step; }
    void setLegStep(int step) { legStep_ = step; }
    void setTreatment(int treatment) { treatment_ = treatment; }

    // A scene-layout node by name (null when missing or of another class).
    template <class T = eng::Node>
    T* layoutNode(const std::string& name) const {
        KVLayerJson* layout = getSceneLayout();
        return layout ? dynamic_cast<T*>(layout->getSubNode(name)) : nullptr;
    }
    // A node of the face layout by name.
    template <class T = eng::Node>
    T* modelNode(const std::string& name) const {
        KVLayerJson* model = model_.get();
        return model ? dynamic_cast<T*>(model->getSubNode(name)) : nullptr;
    }
    // A dish item by name: a child of "frame", never the eye place of that name.
    KVSprite* dishItem(const std::string& name) const;

    P002() = default;

  protected:
    ~P002() override = default;

  private:
    void collectStar();
    void playSound(const std::string& key);
    KVButton* uiButton(const std::string& name) const;
    // The visible rectangle's right edge and left edge, in world points.
    float visibleRight() const;
    float visibleLeft() const;
    // Slides a tray in to the right edge, or back to where it was saved.
    void moveTrayIn(eng::Node* tray);
    void moveTrayOut(eng::Node* tray);
    // Plays an effect once at a point of `parent` (removed when finished).
    void playEffectAt(const std::string& file, eng::Node* parent, const eng::Vec2& position,
                      int zOrder);
    void playEffectCentred(const std::string& file, eng::Node* parent, int zOrder);
    // The world position of `node` in the space of `space`.
    static eng::Vec2 positionIn(const eng::Node* node, const eng::Node* space);
    // The rectangle of `node`'s content, in world points.
    static eng::Rect worldRect(eng::Node* node);
    // The node's children without a framework layer's protected node (its
    // background), which is no content of the layer.
    static eng::RefVector<eng::Node> contentOf(eng::Node* node);
    // The drag clone a tool carries as its user object, if any.
    static eng::Node* dragCloneOf(const eng::Node* tool);
    static void removeDragClone(eng::Node* tool);
    // The tip child's offset from the tool's anchor, in the model's parent's points.
    eng::Vec2 drawingOffsetOf(eng::Node* tool, const std::string& tipName) const;
    // Restarts the tool's follow effect, or makes it the first time.
    void startToolEffect(eng::Node* tool, const std::string& file, int zOrder,
                         const std::string& anchorName);
    static void stopToolEffect(eng::Node* tool);
    // The dish item returns to where it was saved, turned as it was.
    static void returnDishItem(KVSprite* item);
    // The selected item of a kind wobbles forever.
    static void wobble(KVSprite* item);
    std::string* selectedOf(const std::string& kind);
    // Lays a slice of the chosen cucumber on an eye place.
    void laySlice(KVSprite* place);
    void startCucumberClock();
    void finishCucumberClock();
    // A falling copy of each eye place.
    void dropEyePlaceClones();
    // The place the hint arrow points at for the cucumber step (null: none free).
    KVSprite* freeEyePlace() const;
    // Puts a hint arrow at a node + (10, half the arrow's height), in the arrow's space.
    void pointArrowAt(eng::Node* arrow, eng::Node* target) const;
    // Shows the arrow 2 s later, breathing.
    static void showArrowLater(eng::Node* arrow);
    static void stopArrow(eng::Node* arrow);
    // The face's floating slice of a cucumber item (made on first need).
    KVSprite* floatingSliceOf(KVSprite* item, const eng::Vec2& worldPoint);
    bool allPimplesMarked() const;
    // Rinses the foam, or washes the mask, at the shower's spray point.
    void washAtShower(eng::Node* shower, KVTouchEvent* event);
    int hiddenSpotCount() const;
    KVSprite* spot(int index) const; // 0 .. 3
    void allStripsPasted(eng::Node* tool);

    int treatment_ = kNone;
    int faceStep_ = 0;
    int legStep_ = 0;
    bool faceDone_ = false;
    bool legsDone_ = false;
    bool storyDone_ = false;
    float layoutShift_ = 0;
    eng::WeakPtr<KVLayerJson> model_;
    eng::WeakPtr<MDrawing> maskDrawing_;
    std::string selectedCleanser_;
    std::string selectedMask_;
    std::string selectedCuke_;
    eng::WeakPtr<KVLayerJson> faceDot_;
    eng::WeakPtr<KVLayerJson> legDot_;
    // The cucumber plate a slice is being dragged from, from its first move on.
    eng::WeakPtr<KVSprite> slicePlate_;
    // The eye place a dragged slice was dropped on, until its touch ends.
    eng::WeakPtr<KVSprite> sliceTarget_;
    // The dab the lotion bottle reached, until its touch ends.
    eng::WeakPtr<KVSprite> lotionTarget_;
    // What the snapshot hid, with the visibility to give back.
    std::vector<std::pair<eng::WeakPtr<eng::Node>, bool>> snapshotHidden_;
};
