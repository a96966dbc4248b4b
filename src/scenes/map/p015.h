#pragma once
// P015: the map of the school, the hub between the rooms. A horizontally
// scrolling picture with one room per scene (a room's name ends in the number
// of the scene it opens), a top bar with the charm ring and level, the fans
// button (the school ranking), the phone (the heroine's photo blog) and a
// letter that brings the current dress task and leads to the party doorway.
// Every room's finish returns here: the map then shows the charms earned in
// the room, a level-up and a new friend if any, and the next letter.
//
// Layout "game/json/map.json": "scroll" holding "layer" with the rooms (each a
// layer whose sprites are hit-tested by their pixels, optionally drawn by an
// "ani_" skeleton; "poster001" and "poster002" in the photo studio "...009"),
// the sparkles "pbg001" ... "pbg004", the top bar "ui001" and the star bar
// "ui002". Dialogs: "game/json/letter_001.json", "game/json/p012_ranking001.json",
// "game/json/p012_ranking002.json" and "game/json/blog.json".
//
// Any non-null scene parameter (the match passes one) shows the ranking first
// when the heroine's rank has just risen. Missing nodes skip what needs them.
#include "engine/math.h"
#include "engine/ref.h"
#include "framework/kv_button.h"
#include "framework/kv_scroll_layer.h"
#include "shell/p_base.h"
#include "shell/p_loader.h"

#include <string>
#include <vector>

class HNModalDialog;
class KVSprite;

// Where the map was scrolled to when a room was opened (0 at process start).
extern float g_lastMapPosX;

class P015 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/map.json";
    static constexpr const char* kLetterFile = "game/json/letter_001.json";
    static constexpr const char* kRankingFile = "game/json/p012_ranking001.json";
    static constexpr const char* kRankDressFile = "game/json/p012_ranking002.json";
    static constexpr const char* kBlogFile = "game/json/blog.json";
    static constexpr const char* kLetterPathFile = "particles/letter.plist";
    static constexpr const char* kLetterGlowFile = "particles/p009.plist";
    // The glow node on the letter, found by this name so it is never added twice.
    static constexpr const char* kLetterGlowName = "letterGlow";
    static constexpr const char* kPortraitFile = "GalaNight.png";
    static constexpr int kLetterZOrder = 1000;
    static constexpr int kRankingZOrder = 1000;
    static constexpr int kRankDressZOrder = 1001;
    static constexpr int kBlogZOrder = 1001;
    static constexpr int kTaskCount = 3;
    static constexpr int kCommentCount = 5;
    // The blog's list shows a little of the next entry below the template.
    static constexpr float kBlogListExtra = 52.0f;
    static constexpr float kLabelLimit = 320.0f;
    static constexpr float kBlogLabelLimit = 420.0f;

    // True until the first visit of the process has glided over the school.
    static bool s_isFirstRun;
    // The first letter of the process opens by itself.
    static bool s_isFirstLetter;
    // The blog comment shown last (0 to 4), -1 before the first.
    static int s_lastBlogComment;
    static PLoader s_loader;

    static eng::Node* createSceneNode(void* param);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return kGameMap; }
    bool init() override;
    void startGame() override;

    void initAllRooms();
    void initButtons();
    void onRoomClick(eng::Node* room, KVTouchEvent* event);
    void onFansClick(eng::Node* node, KVTouchEvent* event);
    void onPhoneClick(eng::Node* node, KVTouchEvent* event);
    void onLetterClick(eng::Node* node, KVTouchEvent* event);
    // The charms earned in the last room (hearts, the ring, a level-up), then
    // the letter; the greeting on the first call.
    void checkCharmsUp();
    // Shows the current task's letter, or draws a new task and brings its letter.
    void receiveLetter();
    HNModalDialog* showLetter();
    HNModalDialog* showRankList();
    HNModalDialog* showRankDress(const std::string& id);
    HNModalDialog* showBlog();

    // The scene number a room's name opens: its last three characters as a
    // number; 0 (nothing) when they are not three digits.
    static int roomNumber(const std::string& name);

    KVScrollLayer* getScroll() const;
    KVLayer* getRoomLayer() const;
    KVLayerJson* getTopBar() const { return topBar_.get(); }
    KVButton* getFansButton() const { return fans_.get(); }
    KVButton* getPhoneButton() const { return phone_.get(); }
    KVButton* getLetterButton() const { return letter_.get(); }
    bool isGreetingPending() const { return greetingPending_; }
    // The blog's photo list while it is open, else null.
    KVVScrollLayer* getBlogList() const { return blogList_.get(); }

  protected:
    ~P015() override = default;

  private:
    // The room's sprites (the pictures its touches are tested on).
    static std::vector<KVSprite*> roomSprites(eng::Node* room);
    static KVSkeletonAnimation* roomSkeleton(eng::Node* room);
    void initPosters(KVLayer* room);
    void putPhoneBack(float duration);
    void addLetterGlow();
    // A layout centred in the window, or null.
    static KVLayerJson* centredLayout(const std::string& file);

    // The ranking (p015_ranking.cpp).
    void onRankingShown(KVLayerJson* layout);

    // The blog (p015_blog.cpp).
    KVLayer* makeBlogEntry(KVLayer* layout, KVLayer* entryTemplate, const std::string& photo);
    void onBlogAction(eng::Node* sprite, KVLayer* entry);
    void deleteBlogEntry(KVLayer* entry);
    std::string nextBlogComment();

    bool greetingPending_ = true;
    eng::WeakPtr<KVLayerJson> topBar_;
    eng::WeakPtr<KVButton> fans_;
    eng::WeakPtr<KVButton> phone_;
    eng::WeakPtr<KVButton> letter_;
    eng::Vec2 phonePosition_;
    eng::Vec2 letterPosition_;
    eng::WeakPtr<KVVScrollLayer> blogList_;
    eng::WeakPtr<KVLayer> blogNoPicture_;
};
