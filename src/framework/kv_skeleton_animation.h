#pragma once
// KVSkeletonAnimation: a skeleton node of the framework, taking touches like every framework node
// (KVBase; the hit area is the skeleton's box, or the touch-able size). On top of the runtime's
// node it plays
// animations by name on tracks (forwards, backwards, queued, mixed), remembers what each track
// started, replaces the pictures of slots (how the heroine is dressed), draws pictures into the
// shared atlas page, fades slots, reads slot and bone positions, carries other nodes along with
// bones, and measures itself with negative scales and rotation.
//
//     auto* girl = KVSkeletonAnimation::createWithFile("game/skeleton/girl");  // .json + .atlas
//     girl->playAnimation("aniIdle01", true);
//     girl->setAnimationMix("aniIdle01", "aniIdle02", 0.5f);
//     girl->playAnimation("aniIdle02", false);
//     girl->addAnimation("aniIdle01", true);
//     girl->setSlotTexture("shoe", "game/model_clothes/shoe/cloth01_shoe.png", "RGBA8888", false);
//     girl->bindNodeToBone(sparkle, "z", {0, 10});
//
// Look-ups of unknown slots, bones, attachments or animations change nothing and answer false,
// null, "" or -1 as stated; they never crash.
#include "engine/image.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "framework/kv_base.h"
#include "framework/kv_skeleton_data.h"
#include "skeleton/skeleton_node.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KVSkeletonAnimation : public skel::SkeletonNode, public KVBase {
  public:
    // ---- creation (autoreleased nodes, or null) ------------------------------------------
    // On cached data (retained by the node). Null for null data.
    static KVSkeletonAnimation* createWithData(KVSkeletonData* data);
    // On runtime data; nothing is retained but the data itself.
    static KVSkeletonAnimation* createWithData(std::shared_ptr<const skel::SkeletonData> data);
    // Through the skeleton data cache; null when the files cannot be read. The scale is unused.
    static KVSkeletonAnimation* createWithFile(const std::string& jsonFile,
                                               const std::string& atlasFile, float scale = 1);
    // name + ".json" and name + ".atlas", through the cache.
    static KVSkeletonAnimation* createWithFile(const std::string& name, float scale = 1);
    // The node reads the JSON with the caller's atlas and owns the data.
    static KVSkeletonAnimation* createWithFile(const std::string& jsonFile,
                                               const skel::Atlas* atlas, float scale = 1);
    // The node reads both files itself (not cached), records their names and owns the data.
    static KVSkeletonAnimation* createWithOwnData(const std::string& jsonFile,
                                                  const std::string& atlasFile, float scale = 1);

    const std::string& getSkeletonDataFile() const { return skeletonDataFile_; }
    void setSkeletonDataFile(const std::string& file) { skeletonDataFile_ = file; }
    const std::string& getAtlasFile() const { return atlasFile_; }
    void setAtlasFile(const std::string& file) { atlasFile_ = file; }
    KVSkeletonData* getSharedData() const { return sharedData_.get(); }
    bool isOwnsSkeletonData() const { return ownsSkeletonData(); }

    // ---- animations (track 0 unless given) -----------------------------------------------
    // Plays at once (a negative time scale is made positive first); null for an unknown name.
    skel::TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    // Queues after what the track plays.
    skel::TrackEntry* addAnimation(const std::string& name, bool loop, int track = 0,
                                   float delay = 0);
    // Plays on track 0 from 0.01 s before its end, backwards (time scale -1).
    skel::TrackEntry* playAnimationReverse(const std::string& name, bool loop);
    void stopAnimation(int track = 0);
    void stopAllAnimation();
    void pauseAllAnimation() { setTimeScale(0); }
    void resumeAllAnimation(float scale = 1) { setTimeScale(scale); }
    // One entry's own time scale and time (null entries are ignored).
    void pauseAnimation(skel::TrackEntry* entry);
    void resumeAnimation(skel::TrackEntry* entry, float scale = 1);
    void seekAnimation(skel::TrackEntry* entry, float time);

    const skel::Animation* getAnimation(const std::string& name) const;
    const skel::EventData* getEvent(const std::string& name) const;
    // The time of the first key of `eventName` (with the text `eventText` unless empty) in the
    // animation's event timelines (all with -1, else the one at that index); -1 when none.
    float getAnimationEventTime(const std::string& animation, const std::string& eventName,
                                const std::string& eventText = "", int timelineIndex = -1) const;
    // What the track plays now, or "".
    std::string getPlayingAnimationName(int track = 0) const;
    // The animation last started on the track, or "".
    std::string getAnimationName(int track = 0) const;
    bool isAnimationLoop(int track = 0) const;
    // True without an entry, or once the entry's time reached the animation's duration.
    bool isSkeletonAniCompleted(int track = 0) const;
    void setAnimationMix(const std::string& from, const std::string& to, float duration);
    // The same mix for every ordered pair of different names.
    void setAnimationMix(const std::vector<std::string>& names, float duration);

    // ---- slots ---------------------------------------------------------------------------
    // Shows the whole picture (a registered texture name, else a file) in the slot, stretched
    // over the place of the slot's setup attachment. False, nothing changed, for an unknown
    // slot, a missing picture, or a slot whose setup attachment is missing or not a region.
    bool setSlotTexture(const std::string& slot, const std::string& imageFile,
                        const std::string& pixelFormat = "RGBA8888", bool flipY = false);
    // The same for a texture in memory (a painted canvas, a photo).
    bool setSlotTexture(const std::string& slot, eng::Texture* texture, bool flipY = false);
    // The slot shows nothing (until the animation or the setup pose gives it an attachment).
    void clearSlotTexture(const std::string& slot);
    // Draws the picture into the slot's region of its atlas page, which every skeleton of that
    // atlas shares (null: the region becomes transparent). The picture must cover the region
    // as it lies in the page (a rotated region has width and height swapped); a larger one
    // gives its top-left part. False, with a log line, otherwise.
    bool setSlotAttachmentTexture(const std::string& slot, const std::string& attachmentName,
                                  const eng::Image* image);
    bool setSlotAttachmentTexture(const std::string& slot, const std::string& attachmentName,
                                  const std::string& imageFile);
    void setSlotOpacity(const std::string& slot, uint8_t opacity);
    // 255 for an unknown slot.
    uint8_t getSlotOpacity(const std::string& slot) const;
    void slotFadeTo(const std::string& slot, float duration, uint8_t opacity);
    void slotFadeIn(const std::string& slot, float duration) { slotFadeTo(slot, duration, 255); }
    void slotFadeOut(const std::string& slot, float duration) { slotFadeTo(slot, duration, 0); }
    void stopSlotFadeTo(const std::string& slot);
    void clearSlotFadeTo();
    bool isSlotFading(const std::string& slot) const;

    // ---- geometry --------------------------------------------------------------------------
    // Where the slot's bone origin lies in its region attachment, as an anchor; (0, 0) unknown.
    eng::Vec2 getSlotAnchorPoint(const std::string& slot) const;
    // False for an unknown slot or one without a region attachment.
    bool getSlotInfo(const std::string& slot, eng::Vec2* anchor, eng::Vec2* position,
                     eng::Size* size, float* rotation) const;
    // In the node's space; (0, 0) when unknown.
    eng::Vec2 getSlotPosition(const std::string& slot) const;
    eng::Vec2 getBonePosition(const std::string& bone) const;
    eng::Vec2 getSlotWorldPosition(const std::string& slot) const;
    eng::Vec2 getBoneWorldPosition(const std::string& bone) const;

    // The node follows the bone every frame (it is not retained; a node that dies is dropped).
    // Binding a node again replaces its binding. False for an unknown bone or a null node.
    bool bindNodeToBone(eng::Node* node, const std::string& bone, eng::Vec2 offset = {},
                        bool followRotation = false, float rotationOffset = 0,
                        bool followScale = false, float scaleFactor = 1);
    // Follows the slot's bone through a region attachment: the named one, else the slot's
    // current one, else the one of the setup pose. False when there is no such region.
    bool bindNodeToSlotAttachment(eng::Node* node, const std::string& slot,
                                  const std::string& attachmentName, bool followRotation = false,
                                  bool followScale = false, eng::Vec2 offset = {},
                                  float rotationOffset = 0, float scaleFactor = 1);
    bool bindNodeToSlotAttachment(eng::Node* node, const std::string& slot,
                                  const char* attachmentName, bool followRotation = false,
                                  bool followScale = false, eng::Vec2 offset = {},
                                  float rotationOffset = 0, float scaleFactor = 1) {
        return bindNodeToSlotAttachment(
            node, slot, std::string(attachmentName ? attachmentName : ""), followRotation,
            followScale, offset, rotationOffset, scaleFactor);
    }
    // Without an attachment name.
    bool bindNodeToSlotAttachment(eng::Node* node, const std::string& slot,
                                  bool followRotation = false, bool followScale = false,
                                  eng::Vec2 offset = {}, float rotationOffset = 0,
                                  float scaleFactor = 1) {
        return bindNodeToSlotAttachment(node, slot, "", followRotation, followScale, offset,
                                        rotationOffset, scaleFactor);
    }
    void removeBindNode(eng::Node* node);
    size_t bindNodeCount() const { return bindings_.size(); }

    // The runtime's box in the node's space (mirroring undone).
    eng::Rect getContentRectInNode() override;
    // In the parent's space: through the node's transform when it is rotated, else the
    // runtime's box (position and scale, no rotation).
    eng::Rect getBoundingBox();
    eng::Rect getContentRectInWorld() override;
    eng::Size getContentScaleSize() override;

    // ---- touches ---------------------------------------------------------------------------
    // Touches land in (-w * anchor x, -h * anchor y, w, h) of the node's space from now on;
    // without it, in the skeleton's box in the node's space (KVBase::containsTouchLocation).
    void setTouchAbleSize(const eng::Size& size);

    // ---- copies ----------------------------------------------------------------------------
    // A node on the same data (with the file names), with the node's properties, opacity,
    // colour and children; slot pictures, bindings and running animations are not copied.
    KVBase* clone(bool copyTouch, bool cloneEngineChildren) override;
    // A node on the same runtime data with the file names; with copyProperties also the
    // node's properties, opacity and colour.
    virtual KVSkeletonAnimation* cloneWithSkeletonData(bool copyProperties, bool copyTouch);

    // Pictures of a skeleton come from its atlas: these do nothing.
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const std::string&, const std::string&, bool) override {}
    void loadSpriteTextureRemoveSuffix(const std::string&, bool) override {}

    // Advances the animations, then moves the bound nodes and the slot fades.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

  protected:
    KVSkeletonAnimation();
    ~KVSkeletonAnimation() override;

    void onAnimationStateEvent(skel::TrackEntry& entry, skel::EventType type,
                               const skel::Event* event, int loopCount) override;
    // The grey look and other programs go to the skeleton's drawing.
    void applyProgram(eng::Program* program) override;

  private:
    struct SlotReplacement {
        std::unique_ptr<skel::Atlas> atlas;
        std::shared_ptr<skel::RegionAttachment> attachment;
    };
    struct SlotFade {
        int slot;
        float speed; // alpha per second
        float target;
    };
    struct Binding {
        eng::WeakPtr<eng::Node> node;
        int bone = 0;
        eng::Vec2 offset;
        bool followRotation = false, followScale = false;
        float rotationOffset = 0, scaleFactor = 1;
        // Bound through a region attachment: its placement in the bone's space.
        bool throughAttachment = false;
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };

    static KVSkeletonAnimation* make(const std::function<bool(KVSkeletonAnimation*)>& init);
    const skel::RegionAttachment* regionOf(const skel::Slot& slot) const;
    eng::Rect contentRectInNode() const;
    eng::Rect boundingBox() const;
    const skel::Attachment* findAttachment(const skel::Slot& slot, const std::string& name) const;
    void addBinding(Binding binding);
    void updateBindings();
    void advanceFades(float dt);

    std::string skeletonDataFile_, atlasFile_;
    eng::RefPtr<KVSkeletonData> sharedData_;
    std::map<std::string, SlotReplacement> slotAttachments_;
    std::vector<Binding> bindings_;
    std::vector<SlotFade> slotFades_;
    std::map<int, std::string> trackAnimationNames_;
};
