/*
 * Stores the parts of a skeleton in the order they are added and finds them by name. An add method
 * records the item's index under its name and appends it; a find method asks that map and turns -1
 * into null. Bones and slots are held by value, so a reference from addBone or addSlot lasts only
 * until the next add, while skins, events and animations sit on the heap and keep their address.
 */
#include "skeleton/skeleton_data.h"

#include "skeleton/animation.h"

namespace skel {

// Constructor and destructor are defined here because the header only declares Animation, and
// destroying the list of owned animations needs the complete type.
SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

int SkeletonData::findBoneIndex(std::string_view name) const {
    return findOr(boneIndex_, name, -1);
}
int SkeletonData::findSlotIndex(std::string_view name) const {
    return findOr(slotIndex_, name, -1);
}
const BoneData* SkeletonData::findBone(std::string_view name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}
const SlotData* SkeletonData::findSlot(std::string_view name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}
const Skin* SkeletonData::findSkin(std::string_view name) const {
    int i = findOr(skinIndex_, name, -1);
    return i < 0 ? nullptr : skins_[static_cast<size_t>(i)].get();
}
const EventData* SkeletonData::findEvent(std::string_view name) const {
    int i = findOr(eventIndex_, name, -1);
    return i < 0 ? nullptr : events_[static_cast<size_t>(i)].get();
}
const Animation* SkeletonData::findAnimation(std::string_view name) const {
    int i = findOr(animationIndex_, name, -1);
    return i < 0 ? nullptr : animations_[static_cast<size_t>(i)].get();
}

BoneData& SkeletonData::addBone(BoneData bone) {
    // The index is set here whatever the caller stored, and the name is entered in the map before
    // the bone is moved away.
    bone.index = static_cast<int>(bones_.size());
    boneIndex_.emplace(bone.name, bone.index);
    bones_.push_back(std::move(bone));
    return bones_.back();
}

SlotData& SkeletonData::addSlot(SlotData slot) {
    slot.index = static_cast<int>(slots_.size());
    slotIndex_.emplace(slot.name, slot.index);
    slots_.push_back(std::move(slot));
    return slots_.back();
}

Skin& SkeletonData::addSkin(std::unique_ptr<Skin> skin) {
    // The size before the push is the index the new skin will get.
    skinIndex_.emplace(skin->name(), static_cast<int>(skins_.size()));
    skins_.push_back(std::move(skin));
    // The first skin of that name stays the default.
    if (skins_.back()->name() == "default" && !defaultSkin_) defaultSkin_ = skins_.back().get();
    return *skins_.back();
}

EventData& SkeletonData::addEvent(std::unique_ptr<EventData> event) {
    eventIndex_.emplace(event->name, static_cast<int>(events_.size()));
    events_.push_back(std::move(event));
    return *events_.back();
}

Animation& SkeletonData::addAnimation(std::unique_ptr<Animation> animation) {
    animationIndex_.emplace(animation->name(), static_cast<int>(animations_.size()));
    animations_.push_back(std::move(animation));
    return *animations_.back();
}

void SkeletonData::setHeader(std::string hash, std::string version, std::string images, float fps,
                             eng::Rect bounds) {
    hash_ = std::move(hash);
    version_ = std::move(version);
    imagesPath_ = std::move(images);
    fps_ = fps;
    setupBounds_ = bounds;
}

} // namespace skel
