/*
 * Builds a posed skeleton from its shared data and keeps bones, slots and draw order consistent
 * with each other. The constructor hands out addresses of bones and slots, so both vectors must
 * never grow or move afterwards. Attachments are looked up by slot index and name, and setSkin,
 * setAttachment and replaceSlotRegion change what a slot shows. bounds reads the world transforms
 * as they are, so updateWorldTransform has to run after a pose change and before it.
 */
#include "skeleton/skeleton.h"

#include <algorithm>
#include <limits>

namespace skel {
namespace {

// Stands in for null data, so data_ is never null and the other methods need no test; such a
// skeleton simply has no bones and no slots.
const std::shared_ptr<const SkeletonData>& emptyData() {
    static const std::shared_ptr<const SkeletonData> empty = std::make_shared<SkeletonData>();
    return empty;
}

} // namespace

std::unique_ptr<Skeleton> Skeleton::create(std::shared_ptr<const SkeletonData> data) {
    if (!data) return nullptr;
    return std::make_unique<Skeleton>(std::move(data));
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data)
    : data_(data ? std::move(data) : emptyData()) {
    const SkeletonData& d = *data_;
    // The reserve is needed for correctness: without it a later emplace_back could move the bones
    // and leave the parent pointers taken below dangling.
    bones_.reserve(d.bones().size());
    for (const BoneData& b : d.bones()) {
        Bone* parent = b.parent >= 0 ? &bones_[static_cast<size_t>(b.parent)] : nullptr;
        bones_.emplace_back(b, *this, parent);
    }
    slots_.reserve(d.slots().size());
    for (const SlotData& s : d.slots())
        slots_.emplace_back(s, bones_[static_cast<size_t>(s.bone)]);
    drawOrder_.reserve(slots_.size());
    for (Slot& s : slots_)
        drawOrder_.push_back(&s);
    // One flag per bone for the partial update, sized once so that the update need not allocate.
    updated_.resize(bones_.size());
    setSlotsToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(std::string_view name) {
    int i = data_->findBoneIndex(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Skeleton::findSlot(std::string_view name) {
    int i = data_->findSlotIndex(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

void Skeleton::updateWorldTransform() {
    for (Bone& b : bones_)
        b.computeWorldTransform();
}

void Skeleton::updateWorldTransform(Bone& bone) {
    size_t first = static_cast<size_t>(bone.index());
    // A bone of another skeleton may have an index that is in range here, but its address differs,
    // so it is ignored.
    if (first >= bones_.size() || &bones_[first] != &bone) return;
    // Parents come before their children, so one pass forward finds every descendant.
    std::fill(updated_.begin() + static_cast<std::ptrdiff_t>(first), updated_.end(), 0);
    updated_[first] = 1;
    bone.computeWorldTransform();
    // With parents -1, 0, 1, 0, 2 and first = 1, bone 2 is marked through bone 1, bone 3 is passed
    // over because its parent 0 lies before first, and bone 4 is marked through bone 2. Flags
    // before first may be left over from an earlier call, hence the index test ahead of the flag.
    for (size_t i = first + 1; i < bones_.size(); ++i) {
        int parent = bones_[i].data().parent;
        if (parent >= 0 && static_cast<size_t>(parent) >= first &&
            updated_[static_cast<size_t>(parent)]) {
            updated_[i] = 1;
            bones_[i].computeWorldTransform();
        }
    }
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_)
        b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    // Relies on drawOrder_ still having one entry per slot, as the constructor left it.
    for (size_t i = 0; i < slots_.size(); ++i)
        drawOrder_[i] = &slots_[i];
    for (Slot& s : slots_)
        s.setToSetupPose();
}

bool Skeleton::setSkin(std::string_view name) {
    if (name.empty()) {
        setSkin(nullptr);
        return true;
    }
    const Skin* skin = data_->findSkin(name);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

// The skin is kept as a raw pointer. Skins found by name live as long as data_; one from elsewhere
// must outlive its use here. Passing null leaves the slots as they are and affects later look-ups
// only.
void Skeleton::setSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        for (Slot& slot : slots_) {
            int i = slot.index();
            if (skin_) {
                // Keep showing "the same" attachment: the new skin's one of that name.
                const std::string* name = skin_->findName(i, slot.attachment());
                // A replacement is the slot's own copy and stands in no skin, so the name is found
                // through the attachment it replaced.
                if (!name && slot.hasReplacement())
                    name = skin_->findName(i, slot.replacedAttachment());
                if (name) {
                    // Without a match in the new skin, the slot keeps showing what it had.
                    if (const Attachment* a = skin->getAttachment(i, *name)) slot.setAttachment(a);
                }
            } else if (!slot.data().attachmentName.empty()) {
                if (const Attachment* a = skin->getAttachment(i, slot.data().attachmentName))
                    slot.setAttachment(a);
            }
        }
    }
    // Set last, because the loop needs the old skin to find the names.
    skin_ = skin;
}

const Attachment* Skeleton::getAttachment(int slotIndex, std::string_view name) const {
    if (name.empty()) return nullptr;
    if (skin_)
        if (const Attachment* a = skin_->getAttachment(slotIndex, name)) return a;
    const Skin* fallback = data_->defaultSkin();
    return fallback ? fallback->getAttachment(slotIndex, name) : nullptr;
}

const Attachment* Skeleton::getAttachment(std::string_view slotName, std::string_view name) const {
    int i = data_->findSlotIndex(slotName);
    return i < 0 ? nullptr : getAttachment(i, name);
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    const Attachment* a = getAttachment(slot->index(), attachmentName);
    if (!a) return false;
    slot->setAttachment(a);
    return true;
}

bool Skeleton::replaceSlotRegion(Slot& slot, const TextureRegion& region) {
    const Attachment* current = slot.attachment();
    if (!current && !slot.data().attachmentName.empty())
        current = getAttachment(slot.index(), slot.data().attachmentName);
    // A bounding box has no picture to replace. Whatever passes here and is not a region is
    // treated as a mesh below.
    if (!current || current->type() == AttachmentType::BoundingBox) return false;
    // The skin's attachment is shared by every skeleton using this data, so the new picture goes
    // into a copy.
    std::shared_ptr<Attachment> copy = current->copy();
    if (copy->type() == AttachmentType::Region)
        static_cast<RegionAttachment&>(*copy).setRegion(region);
    else
        static_cast<MeshAttachment&>(*copy).setRegion(region);
    if (slot.attachment() != current)
        slot.setAttachment(current); // the copy stands for the setup attachment
    slot.replaceAttachment(std::move(copy));
    return true;
}

eng::Rect Skeleton::bounds() const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    for (const Slot* slot : drawOrder_) {
        const Attachment* a = slot->attachment();
        if (!a) continue;
        // Stays 0 for a type without a picture, so the vertex loop does not read stale values in
        // scratch_.
        size_t count = 0;
        if (a->type() == AttachmentType::Region) {
            scratch_.resize(8);
            static_cast<const RegionAttachment*>(a)->computeWorldVertices(slot->bone(),
                                                                          scratch_.data());
            count = 8;
        } else if (a->type() == AttachmentType::Mesh) {
            auto* mesh = static_cast<const MeshAttachment*>(a);
            count = static_cast<size_t>(mesh->vertexCount()) * 2;
            scratch_.resize(count);
            mesh->computeWorldVertices(*slot, scratch_.data());
        }
        for (size_t i = 0; i + 1 < count; i += 2) {
            minX = std::min(minX, scratch_[i]);
            maxX = std::max(maxX, scratch_[i]);
            minY = std::min(minY, scratch_[i + 1]);
            maxY = std::max(maxY, scratch_[i + 1]);
            any = true;
        }
    }
    if (!any) return {};
    // Corners running from (-10, 0) to (30, 20) give the rectangle -10, 0, 40, 20.
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace skel
