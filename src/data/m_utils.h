#pragma once
// MUtils: the player's progress and the play state the rooms share.
//
// Progress is a handful of numbers kept in process-wide statics and written
// through to the engine's user-default store at once: every change is stored
// and flushed before the call returns, and changes that belong together (a
// garment and the pieces it cost, the charm points and their level) go in one
// flush, so a kill at any moment leaves either all of them or none. After
// `initAllData` the statics are the one truth; the store is only read again by
// a new process (or after `resetAllData`).
//
// Persisted keys:
//   "galaStars"        int  0    stars, 0 to 100
//   "galaCharms"       int  0    charm points, never below 0
//   "galaCharmsLevel"  int  1    charm level, 1 to 4
//   "Fastener", "Material", "Drawing"  int 0   cloth pieces of each kind
//   "cloth001" ... "cloth008"  bool false  that recipe's garment is tailored
//   "Votes"            int  the votes of VotesTemplate row "020"
//   "FirstTips001" ... "FirstTips003"  bool true  first-time offers not yet taken
//   "StoryFirstRun"    bool true  the opening story has not been seen to its end
//   "localPhotos"      text ""    the in-game album's photo names, oldest first, joined by "|"
//
// All of it is for the engine thread.
#include "data/m_cloth_info.h"
#include "data/m_local_photo_info.h"
#include "data/m_model_info.h"
#include "data/npc_votes_info.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "framework/kv_touch_event.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class KVSkeletonAnimation;

namespace eng {
class Image;
class Label;
class Node;
class ParticleSystem;
class ProgressTimer;
class RenderTexture;
class Sprite;
class Texture;
class Touch;
} // namespace eng

class HNModalDialog;
class KVLayerJson;
class KVScrollLayer;
class KVSprite;

class MUtils {
  public:
    // ---- persisted keys -------------------------------------------------------------
    static constexpr const char* kKeyStars = "galaStars";
    static constexpr const char* kKeyCharms = "galaCharms";
    static constexpr const char* kKeyCharmsLevel = "galaCharmsLevel";
    static constexpr const char* kKeyFastener = "Fastener";
    static constexpr const char* kKeyMaterial = "Material";
    static constexpr const char* kKeyDrawing = "Drawing";
    static constexpr const char* kKeyVotes = "Votes";
    static constexpr const char* kKeyStoryFirstRun = "StoryFirstRun";
    // "FirstTips" and the number in three digits.
    static constexpr const char* kKeyFirstTipsPrefix = "FirstTips";
    // "cloth" and the recipe id; also the recipes' keys in s_clothesInfos.
    static constexpr const char* kClothKeyPrefix = "cloth";
    // The heroine's id in the ranking.
    static constexpr const char* kTinaId = "020";

    static constexpr int kMaxStars = 100;
    // The action tag of runActionBreathing.
    static constexpr int kBreathingTag = 350;
    static constexpr int kMaxCharmsLevel = 4;

    // ---- start and reset --------------------------------------------------------------
    // Once per process (later calls do nothing): the album, the model and stage
    // records, the stars and charms, the recipes and the heroine's votes.
    static void initAllData();
    // Forgets every static as a fresh process has them (the next initAllData
    // loads again from the store). For a store that was reopened, and tests.
    static void resetAllData();
    // Loads the in-game album's list from "localPhotos" (a stored empty text
    // keeps the list as it is); names that are not plain file names are left
    // out, and only the first ten count.
    static void initLocalPhotos();
    // Loads s_galaStars, s_galaCharms and s_galaCharmsLevel from their keys.
    static void initCharmData();
    // Every item id empty but the long dress and the shoes ("001"); ints 0.
    static void initModelInfos();
    // Floor, gate, light and wall "001"; music "BGM:stage001".
    static void initStageInfos();

    // ---- stars and charms -------------------------------------------------------------
    // Adds delta (negative to spend), keeps the total within 0 to 100, stores
    // and flushes it; answers the new total.
    static int refreshStars(int delta);
    // Adds delta to the charm points (never below 0), sets the level from them
    // and s_isGalaCharmsUp to whether it rose, stores both in one flush;
    // answers the new points.
    static int refreshCharms(int delta);
    // The level that many charm points give: 1 below 200, 2 from 200, 3 from
    // 600, 4 from 1400.
    static int charmLevelFor(int charms);
    // Percent of the way through the current level (level 4 is full at 2200).
    static float getCharmProgress();
    // The charm level the friend at `position` (1 to 4) needs; 0 for any other.
    static int getNeedCharms(int position);

    // ---- cloth pieces and garments ------------------------------------------------------
    // Adds delta to the kind's count, never below 0, and flushes; another kind
    // does nothing.
    static void refreshClothPiece(MClothPiece kind, int delta);
    // The stored count of the kind; 0 for another kind.
    static int getClothPieceNumber(MClothPiece kind);
    // Fills s_clothesInfos from the eight ClothTemplate rows.
    static void initClothesData();
    // The recipe's obtained flag, or for any other key the stored flag.
    static bool isGetCloth(const std::string& key);
    // Tailors the recipe's garment: takes the pieces it needs (each count
    // floors at 0), marks it obtained and new, and keeps all of that in one
    // flush. Nothing happens for an obtained garment or an unknown key.
    static void getCloth(const std::string& key);
    // The recipe's garment ("kilt:013"), or empty text.
    static std::string getClothName(const std::string& key);
    // The pieces of the kind the recipe needs; 0 for unknown keys and kinds.
    static int getClothNeedNumber(const std::string& key, MClothPiece kind);
    // The key of the first recipe (in key order) yielding exactly that
    // garment, or empty text.
    static std::string getDiyClothKey(const std::string& garmentName);

    // ---- markers (kept for the process only) ------------------------------------------
    static bool isNewSprite(const std::string& name, bool defaultValue);
    static void setNewSprite(const std::string& name, bool value);
    // True for a thumb never marked.
    static bool isScrollThumbFirstRun(const std::string& name);
    static void setScrollThumbFirstRun(const std::string& name, bool value);

    // ---- first-time flags (persisted) --------------------------------------------------
    // "FirstTips" + number (1: the first letter, 2: the party doorway's first
    // choice, 3: the first passage to the stage); true until set otherwise.
    // Numbers other than 1 to 3 answer false and are never written.
    static bool isFirstTips(int number);
    static void setFirstTips(int number, bool value);
    static bool isStoryFirstRun();
    static void setStoryFirstRun(bool value);

    // ---- the ranking ----------------------------------------------------------------------
    // s_tinaVotes from "Votes" (default: VotesTemplate row "020").
    static void initTinaVotes();
    // The twenty girls ("001" ... "019" from VotesTemplate, "020" with
    // s_tinaVotes), most votes first. Equal votes keep the order of their ids.
    static std::vector<NPCVotesInfo> getNPCVotesInfos();
    // Their ids in that order.
    static std::vector<std::string> getNPCList();
    // Adds to the heroine's votes, stores and flushes them, and sets
    // s_tinaVotesIncrease, s_tinaRankBefore, s_tinaRankAfter and s_bIsRankUp.
    static void addTinaVotes(int increase);

    // ---- dress tasks ----------------------------------------------------------------------
    // The current task as a number (1 to 3), drawn at random when there is none.
    static int getCurrentTask();
    // The `name` of the current task's TaskTemplate row (drawn as above).
    static std::string getCurrentTaskName();
    // The long-dress numbers and the skirt-outfit numbers (":"-separated) that
    // fit the task; both empty for an unknown task.
    static void getTaskDress(int task, std::string& firstItems, std::string& secondItems);

    // ---- shared play state ----------------------------------------------------------------
    static MModelInfo& getModelInfo() { return s_modelInfo; }
    static void setModelGameId(int id) { s_modelInfo.modelGameId = id; }
    static MStageInfo& getStageInfo() { return s_stageInfo; }
    // Holds the made-up face (retained; null lets go).
    static void setMakeupTexture(eng::Texture* texture);
    static eng::Texture* getMakeupTexture();
    // Keeps a painted layer across scenes under a key: the first render given
    // for a key stays (retained) for the rest of the run; later ones for the
    // same key, and null, are ignored.
    static void addRenderData(const std::string& key, eng::RenderTexture* render);
    // The render kept under the key, or null.
    static eng::RenderTexture* getRenderData(const std::string& key);

    // ---- the in-game album -----------------------------------------------------------
    // At most ten photos, oldest first, kept under "localPhotos" after every
    // change. A photo's file is the temporary folder's "GalaNight" + its name,
    // the name being the local time stamp + ".png" (the bytes are JPEG).
    static constexpr const char* kKeyLocalPhotos = "localPhotos";
    static constexpr const char* kLocalPhotoFilePrefix = "GalaNight";
    static constexpr int kMaxLocalPhotos = 10;

    // Puts the last screenshot into the album as its newest photo: the picture
    // is written first (as JPEG to the temporary "screenshot.jpg", then copied
    // to the photo's file); only once that worked is the entry added (when the
    // album is full, the oldest entry and its file go) and the list stored.
    // Answers the new name, or empty text when nothing could be written (the
    // album is then as it was).
    static std::string addLocalPhoto();
    // Stores the list's names under "localPhotos" and flushes.
    static void saveLocalPhotos();
    // Takes entry `index` out of the list and stores it; answers its name, or
    // empty text (and no change) for an index outside 0 to size - 1. The caller
    // deletes the file (getLocalPhotoPath).
    static std::string removeLocalPhoto(int index);
    static std::vector<MLocalPhotoInfo> getLocalPhotos() { return s_localPhotos; }
    // The number of photos, never more than ten.
    static int getLocalPhotosSize();
    // Entry `index`, or null outside 0 to size - 1.
    static MLocalPhotoInfo* getLocalPhotoInfo(int index);
    // The album holds ten photos: the next one replaces the oldest.
    static bool is2LocalPhotoMax();
    // The file of the photo of that name; empty text for a name that is not
    // one plain file name (never a path outside the temporary folder).
    static std::string getLocalPhotoPath(const std::string& name);

    // ---- numbered file names -------------------------------------------------------------
    // The path with the `number` written over as many characters just before
    // the extension: the first (path length - number length - extension
    // length) characters (none when the path is shorter), the number, the
    // extension. ("a/pic001.png", "002", ".png") gives "a/pic002.png".
    static std::string newFilePath(std::string_view path, std::string_view number,
                                   std::string_view extension);
    // The same with ".jpg" when the path ends in ".jpg", else ".png".
    static std::string newImageFilePath(std::string_view path, std::string_view number);

    // ---- dressing a girl's skeleton (m_utils_dressing.cpp) -----------------------------
    // Everything a girl wears is a picture in a named slot of the heroine's rig (the rivals
    // share it); hair styles are skins of the rig, "hair01" ... "hair22". Putting a garment
    // kind on empties every slot of the kind, then fills the slots the item uses with
    // "game/model_clothes/" + slot + "/cloth" + NN + "_" + slot + ".png" (NN the item number in
    // two digits). Item ids are three-digit texts read as numbers; an empty or non-numeric id
    // is 0, nothing of the kind worn. Each garment operation answers the point of the dress-up
    // layout where that kind's sparkle plays, the same for every item. A null skeleton changes
    // nothing. Choosing a skirt outfit or a long dress never takes the other off: that is the
    // wardrobe's rule.
    //
    // The wardrobe's kind names, which are also the names given to setGarment and the slot
    // look-ups below.
    static constexpr const char* kKindHair = "hair";
    static constexpr const char* kKindKilt = "kilt";         // skirt outfit
    static constexpr const char* kKindMaxiskit = "maxiskit"; // long dress
    static constexpr const char* kKindShoe = "shoe";
    static constexpr const char* kKindTiara = "tiara";
    static constexpr const char* kKindNecklace = "necklace";
    static constexpr const char* kKindEarrings = "earings";
    static constexpr const char* kKindProp = "beg";
    // The eight kinds in the wardrobe's order.
    static const std::vector<std::string>& getGarmentKinds();
    static constexpr const char* kClothesFolder = "game/model_clothes/";
    static constexpr const char* kSkinToneFolder = "game/npc/";
    // What the face slots show once the made-up face covers the head.
    static constexpr const char* kNoPicture = "base/none.png";
    static constexpr const char* kPixelFormat = "RGBA8888";
    // The slots a skin tone recolours and the slots of the face.
    static constexpr std::array<const char*, 10> kSkinToneSlots = {
        "armlx", "armrs", "armrx", "armrxx1", "armrxx1h", "body", "legl", "legr", "shouyin", "tou"};
    static constexpr const char* kHeadSlot = "tou";
    static constexpr std::array<const char*, 5> kFaceSlots = {"mouth", "meimao", "tongkong",
                                                              "yanbai", "yanxian"};

    // The style's skin ("hair" + two digits; style 1 for 0 or less), then the setup pose,
    // which also takes every picture out of the slots: re-dress afterwards (setDressInfo
    // does hair first). An unknown style keeps the skin, with a log line.
    static eng::Vec2 setHair(KVSkeletonAnimation* skeleton, const std::string& id);
    static eng::Vec2 setWaist(KVSkeletonAnimation* skeleton, const std::string& id);
    static eng::Vec2 setDress(KVSkeletonAnimation* skeleton, const std::string& id);
    static eng::Vec2 setShoes(KVSkeletonAnimation* skeleton, const std::string& id);
    static eng::Vec2 setTiara(KVSkeletonAnimation* skeleton, const std::string& id);
    static eng::Vec2 setNecklace(KVSkeletonAnimation* skeleton, const std::string& id);
    static eng::Vec2 setEarrings(KVSkeletonAnimation* skeleton, const std::string& id);
    static eng::Vec2 setProp(KVSkeletonAnimation* skeleton, const std::string& id);
    // The operation of that kind name (hair included); (0, 0) and a log line for another.
    static eng::Vec2 setGarment(KVSkeletonAnimation* skeleton, const std::string& kind,
                                const std::string& id);
    // Dresses the skeleton as the record says: hair, skirt outfit, long dress, shoes, tiara,
    // necklace, earrings, prop (the skin tone and the face are separate). Without a record:
    // the heroine's, getModelInfo().
    static void setDressInfo(KVSkeletonAnimation* skeleton);
    static void setDressInfo(KVSkeletonAnimation* skeleton, const MModelInfo& info);
    // Skin tone 2 to 6 for a rival: the skin slots get "game/npc/" pictures (slot + n + ".png";
    // "armrxx" + n + ".png" and "armrxx" + n + "h.png" for the hand). 1 or less: the rig's own
    // tone, nothing changes.
    static void setSKin(KVSkeletonAnimation* skeleton, const std::string& id);
    // The made-up face (getMakeupTexture) on the head, sampled smoothly, with the painted-over
    // face slots emptied to kNoPicture; nothing without a face.
    static void setMakeupFace(KVSkeletonAnimation* skeleton);

    // folder + slot + "/cloth" + two-digit number + ("__" or "_") + slot + ".png".
    static std::string getSkeletonSlotFilename(const std::string& folder, const std::string& slot,
                                               int number, bool doubleUnderscore);
    // The picture of the skin tone for one of kSkinToneSlots; empty for another slot.
    static std::string getSkinToneFilename(const std::string& slot, int tone);
    // "hair07" for "007"; "hair01" for an empty id.
    static std::string getHairSkinName(const std::string& id);
    // The number in an item id as the dressing reads it: leading digits after an optional
    // sign, 0 without any (out-of-range values are cut to the int range).
    static int getItemNumber(const std::string& id);
    // Every slot of the kind, in the order they are emptied; empty for hair or another kind.
    static const std::vector<std::string>& getGarmentSlots(const std::string& kind);
    // The slots the item fills; empty for nothing worn, hair or another kind.
    static std::vector<std::string> getGarmentItemSlots(const std::string& kind,
                                                        const std::string& id);
    // How many items of the kind the wardrobe offers and the rivals draw from ("001" up to
    // that); 0 for another kind.
    static int getGarmentItemCount(const std::string& kind);
    // The record's item id of that kind, or null for another kind.
    static std::string* getModelItemId(MModelInfo& info, const std::string& kind);
    // A design garment (one the clothing studio tailors) is wearable once it has been made;
    // every other item always is.
    static bool isGarmentWearable(const std::string& kind, const std::string& id);

    // ---- small helpers ------------------------------------------------------------------
    // A random integer in [0, n) other than a and b; -1 when no value is left.
    static int randomIntExcept(int n, int a, int b);
    // The part after the last ':' (the whole text without one).
    static std::string getLastKey(std::string_view key);
    // The point at `angle` radians on the circle; with yDown the angle turns
    // towards smaller y (centre.y - radius * sin).
    static eng::Vec2 circleTo(const eng::Vec2& centre, float radius, float angle, bool yDown);

    // ---- scene helpers -------------------------------------------------------------------
    // Shows or hides the node at once, or after `delay` seconds when above 0.
    static void runActionVisible(eng::Node* node, bool visible, float delay);
    // Up 30 points in 0.2 s, then down 100 while fading out over 0.5 s, then
    // removed from its parent.
    static void runActionFalling(eng::Node* node);
    // Puts an interactive node back at its saved position (any other node
    // jumps from where it is) and jumps it: up 20 points in 0.2 s, down again
    // in 0.2 s, then a wait of `delay` s; `count` times, or forever for -1.
    // The node's child "shadow" is hidden while it is in the air.
    static void runActionJump(eng::Node* node, int count, float delay);
    // For an interactive node: forever, scale to its saved scale x `factor` in
    // `duration` s and back in `duration` s, under kBreathingTag (replacing a
    // breathing already running). Other nodes do not breathe.
    static void runActionBreathing(eng::Node* node, float duration, float factor);
    // Stops the breathing and puts back the saved scale.
    static void stopActionBreathing(eng::Node* node);
    // A layer named `file` is added to `parent` at `zOrder`, follows `target`'s
    // position, and plays the particle effect `file`; answers the effect, or
    // null (and no layer) when the file cannot be read.
    static eng::ParticleSystem* createFollowParticle(eng::Node* parent, const std::string& file,
                                                     int zOrder, eng::Node* target);
    // Plays the effect `file` at `position` in `node`: in a holder child named
    // `file` (made at `zOrder` on first use), whose effect of that name is
    // restarted, or made when absent, centred and removing itself when done.
    // Answers the effect, or null when the file cannot be read.
    static eng::ParticleSystem* runActionParticle(eng::Node* node, const std::string& file,
                                                  const eng::Vec2& position, int zOrder);
    // Replaces the sprite by a progress timer showing its picture: "O" radial;
    // "LR" a bar filling left to right, "RL" right to left, "BT" bottom to top,
    // anything else top to bottom. The timer takes the sprite's anchor, scale,
    // position, rotation, opacity, colour and name, and its place (parent,
    // z-order and tag); the sprite leaves its parent. Null for no sprite.
    static eng::ProgressTimer* createProgressBar(eng::Sprite* sprite, const std::string& type);
    // The same for the layout's sprite `name`, after which the layout finds the
    // timer under that name. Null when the layout has no sprite of that name.
    static eng::ProgressTimer* createProgressBar(KVLayerJson* layout, const std::string& name,
                                                 const std::string& type);
    // Whether a node inside the scroll layer may take this touch: the layer is
    // enabled, its scrolling is not paused and the touch lies in its touch
    // area. False for a null layer, event or touch.
    static bool isScrollTouchEnabel(KVScrollLayer* scrollLayer, const KVTouchEvent* event);
    // Plays the key on Common::sound and runs `callback` once it is over: at
    // the effect's natural end when it started (a stopped effect never calls
    // back), else, when nothing could be played, after the larger of
    // `minSeconds` and its length + 1 s, as an action on `node`. The callback
    // never runs once `node` is gone. Answers the effect id (-1: none).
    static int playEffectWithCallback(eng::Node* node, const std::string& soundKey,
                                      std::function<void()> callback, float minSeconds);
    // The node's position in world space; (0, 0) for no node.
    static eng::Vec2 getWorldPosition(const eng::Node* node);
    // The node's world position in `space` (null: the node's parent).
    static eng::Vec2 getNodePosition(const eng::Node* node, const eng::Node* space = nullptr);
    // Scales the label down uniformly, just enough for its size times its scale
    // to fit within maxWidth x maxHeight (a limit of 0 is no limit that way); a
    // label that fits keeps its scale.
    static void setLabelLimit(eng::Node* label, float maxWidth, float maxHeight);

    // ---- dialogs ---------------------------------------------------------------------------
    // The owner font every dialog text is set in, drawn at this pixel size.
    static constexpr const char* kOwnerFontFile = "fonts/bmfont.fnt";
    static constexpr float kOwnerFontSize = 48.0f;
    // A dialog around the layout `layoutFile`, centred in the window: the node
    // `buttonName` gets the click callback and the close role (tag 3103), the
    // dialog (removed once closed) joins `parent` at z-order 1001 and pops in
    // (bounce) after "Common:popup" plays; with a delay above 0, sound and
    // show wait that long. Null (with a log line) for no parent or a layout
    // that cannot be read; a missing button leaves the dialog without one.
    static HNModalDialog* showDialogOneButton(eng::Node* parent, const std::string& layoutFile,
                                              const std::string& buttonName,
                                              KVTouchCallback onClick, float delay);
    // The same with two buttons sharing the callback; only the first gets the
    // close role; z-order 1000; the dialog shows, then "Common:popup" plays.
    static HNModalDialog* showDialogTwoButton(eng::Node* parent, const std::string& layoutFile,
                                              const std::string& firstName,
                                              const std::string& secondName,
                                              KVTouchCallback onClick, float delay);
    // Shows the label's text in the owner font instead: a bitmap-font label
    // (made on the first call and kept as the label's user object) in the same
    // parent, with the label's alignment, line width times its scale, anchor,
    // position, text colour and z-order, scaled by min(1, font size / 48 x the
    // label's scale); the label itself is hidden. Answers the label to use
    // from now on: the owner-font one, or the label itself when the font
    // cannot be read. Null for null.
    static eng::Label* changeToOwnerFont(eng::Label* label);

    // ---- pixel tests ------------------------------------------------------------------------
    // The picture `file` is decoded once and kept for the last sprite tested,
    // keyed by that sprite and that file. A pixel is part of the picture when
    // its alpha is above 50; node points map to pixels with y flipped (row =
    // height - 1 - y), and points off the picture are never part of it.
    //
    // The touch, in the sprite's space, lies on its content rectangle over a
    // pixel of the picture.
    static bool isTouchInPixel(const eng::Node* sprite, const std::string& file,
                               const eng::Touch& touch);
    // The point (in the sprite's space) lies on the content rectangle at least
    // dx from its left and right and dy from its bottom and top edges, on a
    // pixel of the picture, and so does one of the four points dx to the left
    // or right or dy up or down.
    static bool isSpriteInSpriteByPixel(const eng::Vec2& point, const eng::Node* sprite,
                                        const std::string& file, float dx, float dy);
    // The same on a framework sprite's own picture file.
    static bool isTouchInPixel(const KVSprite* sprite, const eng::Touch& touch);
    // False for a null event or an event without a touch.
    static bool isTouchInPixel(const KVSprite* sprite, const KVTouchEvent* event);
    static bool isSpriteInSpriteByPixel(const eng::Vec2& point, const KVSprite* sprite, float dx,
                                        float dy);

    // ---- the statics ----------------------------------------------------------------------
    // Read them freely; change the persisted ones only through the calls
    // above, which keep the store in step.
    static inline int s_galaStars = 0;
    static inline int s_galaCharms = 0;
    static inline int s_galaCharmsLevel = 1;
    // The last refreshCharms raised the level.
    static inline bool s_isGalaCharmsUp = false;
    // Charms earned in the last room, shown and cleared by the map.
    static inline int s_lastGetCharms = 0;
    static inline std::map<std::string, MClothInfo> s_clothesInfos;
    static inline std::map<std::string, bool> s_newSpriteInfos;
    static inline std::map<std::string, bool> s_scrollFirstRunInfos;
    static inline int s_tinaVotes = 0;
    static inline int s_tinaVotesIncrease = 0;
    static inline int s_tinaRankBefore = 0;
    static inline int s_tinaRankAfter = 0;
    static inline bool s_bIsRankUp = false;
    // "001", "002" or "003"; empty: no task.
    static inline std::string s_currentTask;
    static inline int s_lastTask = 0;
    static inline MModelInfo s_modelInfo;
    static inline MStageInfo s_stageInfo;
    // The in-game album, oldest first.
    static inline std::vector<MLocalPhotoInfo> s_localPhotos;

  private:
    // Flushes the store; a failure is logged (the changes stay pending and go
    // with the next flush).
    static bool flushStore(const char* operation);
    // The store key of a piece kind, or null for a value that names none.
    static const char* pieceKey(MClothPiece kind);
    // Sets the kind's new count in the store without flushing.
    static void storePieces(const char* key, int delta);

    static void resetPixelCache();
    static const eng::Image& pictureOf(const eng::Node* sprite, const std::string& file);
    static bool isOpaqueAt(const eng::Image& picture, float x, float y);

    static bool s_isDataInited;
    // The pixel tests' one-entry cache.
    static eng::WeakPtr<eng::Node> s_lastSprite;
    static std::string s_lastFile;
    static eng::Image s_lastImage;
    static eng::RefPtr<eng::Texture> s_makeupTexture;
    static std::unordered_map<std::string, eng::RefPtr<eng::RenderTexture>> s_modelMakeupData;
};
