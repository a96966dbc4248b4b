#pragma once
// A scene-graph node that shows one skeleton and plays its animations: every frame it advances
// the animation state (times the node's time scale), poses the skeleton, updates the world
// transforms and draws the slots (skeleton_drawer.h). Skeleton space is the node's space.
//
// The node is made on shared skeleton data, or reads the data itself from a JSON file with an
// atlas (it then owns the data, see ownsSkeletonData()).
//
//     auto* node = skel::SkeletonNode::createWithData(data);
//     node->setAnimation(0, "walk", true);
//     node->addAnimation(0, "idle", true, 0);
//     node->setMix("walk", "idle", 0.2f);
//     node->setCompleteListener([](skel::TrackEntry& e) { ... });
//
// Listeners: the state's events reach onAnimationStateEvent (every entry), and the events of an
// entry given listeners through setTrack...Listener reach onTrackEntryEvent first. The default
// implementations call the listeners set on the node and on the entry. They run on the engine
// thread inside update() or inside the call that caused them, and may set or clear animations.
#include "engine/math.h"
#include "engine/node.h"
#include "engine/program.h"
#include "skeleton/animation_state.h"
#include "skeleton/atlas.h"
#include "skeleton/draw_batch.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_drawer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skel {

using TrackListener = std::function<void(TrackEntry& entry)>;
using TrackEventListener = std::function<void(TrackEntry& entry, const Event& event)>;

class SkeletonNode : public eng::Node {
  public:
    // Null for null data.
    static SkeletonNode* createWithData(std::shared_ptr<const SkeletonData> data);
    // Reads the atlas and the JSON (through the file utilities); null, with a log line, when
    // either cannot be read.
    static SkeletonNode* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                        float scale = 1);
    // Reads the JSON with an atlas the caller keeps (it may go once this returns).
    static SkeletonNode* createWithFile(const std::string& jsonFile, const Atlas* atlas,
                                        float scale = 1);

    bool initWithData(std::shared_ptr<const SkeletonData> data);
    bool initWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale);
    bool initWithFile(const std::string& jsonFile, const Atlas* atlas, float scale);

    Skeleton* skeleton() const { return skeleton_.get(); }
    AnimationState* state() const { return state_.get(); }
    const std::shared_ptr<const SkeletonData>& skeletonData() const { return data_; }
    // True when the node read its data from files itself.
    bool ownsSkeletonData() const { return ownsData_; }

    // ---- animations --------------------------------------------------------------------
    // Null for an unknown animation or track.
    TrackEntry* setAnimation(int track, std::string_view name, bool loop);
    TrackEntry* addAnimation(int track, std::string_view name, bool loop, float delay = 0);
    TrackEntry* setEmptyAnimation(int track, float mixDuration);
    void setEmptyAnimations(float mixDuration);
    TrackEntry* addEmptyAnimation(int track, float mixDuration, float delay = 0);
    void clearTrack(int track = 0);
    void clearTracks();
    TrackEntry* getCurrent(int track = 0) const;
    const Animation* findAnimation(std::string_view name) const;
    // False when either name is unknown.
    bool setMix(std::string_view from, std::string_view to, float duration);
    // Multiplies the time of every frame step (0 pauses, negative plays backwards).
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // False for an unknown skin.
    bool setSkin(std::string_view name);
    Bone* findBone(std::string_view name) const;
    Slot* findSlot(std::string_view name) const;

    // ---- listeners -----------------------------------------------------------------------
    void setStartListener(TrackListener listener) { onStart_ = std::move(listener); }
    void setInterruptListener(TrackListener listener) { onInterrupt_ = std::move(listener); }
    void setEndListener(TrackListener listener) { onEnd_ = std::move(listener); }
    void setCompleteListener(TrackListener listener) { onComplete_ = std::move(listener); }
    void setDisposeListener(TrackListener listener) { onDispose_ = std::move(listener); }
    void setEventListener(TrackEventListener listener) { onEvent_ = std::move(listener); }
    // Listeners of one entry (null entries are ignored); they hear the entry before the node's.
    void setTrackStartListener(TrackEntry* entry, TrackListener listener);
    void setTrackInterruptListener(TrackEntry* entry, TrackListener listener);
    void setTrackEndListener(TrackEntry* entry, TrackListener listener);
    void setTrackCompleteListener(TrackEntry* entry, TrackListener listener);
    void setTrackDisposeListener(TrackEntry* entry, TrackListener listener);
    void setTrackEventListener(TrackEntry* entry, TrackEventListener listener);

    // ---- drawing and bounds -----------------------------------------------------------------
    // The box around what the skeleton shows, in the parent's space: the node's position and
    // scale applied (sizes stay positive under a negative scale), its rotation not.
    eng::Rect skeletonBoundingBox() const;
    // The same box in the node's (skeleton) space.
    eng::Rect skeletonBounds() const;
    // Drawn with this program (null: textures times colours).
    void setProgram(eng::Program* program, eng::Uniforms* uniforms = nullptr);
    eng::Program* program() const { return program_.get(); }

    // Advances by dt (times the time scale), poses and updates the world transforms.
    void update(float dt) override;
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld,
              uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

  protected:
    SkeletonNode();
    ~SkeletonNode() override;

    // Every event of every entry. Calls the node's listeners.
    virtual void onAnimationStateEvent(TrackEntry& entry, EventType type, const Event* event,
                                       int loopCount);
    // Events of entries given listeners through setTrack...Listener, before the state's.
    virtual void onTrackEntryEvent(TrackEntry& entry, EventType type, const Event* event,
                                   int loopCount);

  private:
    struct EntryListeners {
        TrackListener start, interrupt, end, complete, dispose;
        TrackEventListener event;
    };
    EntryListeners* listenersOf(TrackEntry* entry);
    void adopt(std::shared_ptr<const SkeletonData> data, bool owns);

    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    bool ownsData_ = false;
    float timeScale_ = 1;
    TrackListener onStart_, onInterrupt_, onEnd_, onComplete_, onDispose_;
    TrackEventListener onEvent_;
    std::unordered_map<const TrackEntry*, EntryListeners> entryListeners_;
    eng::RefPtr<eng::Program> program_;
    eng::RefPtr<eng::Uniforms> uniforms_;
    DrawBatch batch_;
    SkeletonDrawer drawer_;
};

} // namespace skel
