#pragma once
// The shared, read-only description of a skeleton: bones, slots, skins, events and animations.
// Many skeletons (and threads) may use one SkeletonData at once; see skeleton_json.h for
// reading it.
#include "engine/math.h"
#include "skeleton/skin.h"
#include "skeleton/string_map.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

class Animation;

// Which parts of its parent's transform a bone takes on. Its position always follows the parent.
enum class Inherit {
    Normal,                 // rotation, scale, shear and reflection
    OnlyTranslation,        // none of them
    NoRotationOrReflection, // the parent's scale only, along the skeleton's axes
    NoScale,                // the parent's rotation and reflection, not its scale
    NoScaleOrReflection,    // the parent's rotation only
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1; // index of an earlier bone, -1 for a root
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    eng::Color4F color;
    bool hasDarkColor = false;
    eng::Color4F darkColor{0, 0, 0, 1};
    std::string attachmentName; // empty: the slot shows nothing in the setup pose
    BlendMode blend = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1, balance = 0;
};

// One key of an event timeline, as listeners receive it when the key is passed.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
    int timelineIndex = -1; // position of its timeline among the animation's timelines
    int frameIndex = -1;    // position of the key within that timeline
};

class SkeletonData {
  public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    const std::vector<BoneData>& bones() const { return bones_; }
    const std::vector<SlotData>& slots() const { return slots_; }
    const std::vector<std::unique_ptr<Skin>>& skins() const { return skins_; }
    const std::vector<std::unique_ptr<EventData>>& events() const { return events_; }
    const std::vector<std::unique_ptr<Animation>>& animations() const { return animations_; }

    // Index by name, or -1.
    int findBoneIndex(std::string_view name) const;
    int findSlotIndex(std::string_view name) const;
    const BoneData* findBone(std::string_view name) const;
    const SlotData* findSlot(std::string_view name) const;
    const Skin* findSkin(std::string_view name) const;
    const EventData* findEvent(std::string_view name) const;
    const Animation* findAnimation(std::string_view name) const;
    // The skin named "default", or null.
    const Skin* defaultSkin() const { return defaultSkin_; }

    // The setup pose's bounds as the file states them, and what else its header says.
    eng::Rect setupBounds() const { return setupBounds_; }
    const std::string& hash() const { return hash_; }
    const std::string& version() const { return version_; }
    const std::string& imagesPath() const { return imagesPath_; }
    float fps() const { return fps_; }

    // Building (the reader uses these; the data is read-only once shared).
    BoneData& addBone(BoneData bone);
    SlotData& addSlot(SlotData slot);
    Skin& addSkin(std::unique_ptr<Skin> skin);
    EventData& addEvent(std::unique_ptr<EventData> event);
    Animation& addAnimation(std::unique_ptr<Animation> animation);
    void setHeader(std::string hash, std::string version, std::string images, float fps,
                   eng::Rect bounds);

  private:
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<std::unique_ptr<Skin>> skins_;
    std::vector<std::unique_ptr<EventData>> events_;
    std::vector<std::unique_ptr<Animation>> animations_;
    StringMap<int> boneIndex_, slotIndex_, skinIndex_, eventIndex_, animationIndex_;
    const Skin* defaultSkin_ = nullptr;
    eng::Rect setupBounds_;
    std::string hash_, version_, imagesPath_;
    float fps_ = 30;
};

} // namespace skel
