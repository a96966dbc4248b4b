#pragma once
// One posed instance of a SkeletonData: bones, slots, draw order, skin and colour.
//
// Usage per frame: AnimationState::update(dt), AnimationState::apply(skeleton),
// skeleton.updateWorldTransform(), then draw (draw_batch.h) or read bone positions.
// Skeletons hold pointers into themselves: they are neither copied nor moved (use create()).
#include "engine/math.h"
#include "skeleton/bone.h"
#include "skeleton/skeleton_data.h"
#include "skeleton/slot.h"

#include <memory>
#include <string_view>
#include <vector>

namespace skel {

class Skeleton {
  public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    // Null when there is no data.
    static std::unique_ptr<Skeleton> create(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Slots from back to front.
    std::vector<Slot*>& drawOrder() { return drawOrder_; }
    const std::vector<Slot*>& drawOrder() const { return drawOrder_; }

    // The first bone (the root); every skeleton has one.
    Bone* rootBone() { return bones_.empty() ? nullptr : &bones_.front(); }
    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);
    int findSlotIndex(std::string_view name) const { return data_->findSlotIndex(name); }

    // World transforms of every bone, parents first.
    void updateWorldTransform();
    // World transforms of `bone` and its descendants only.
    void updateWorldTransform(Bone& bone);

    void setToSetupPose();
    void setBonesToSetupPose();
    // Slot colours, attachments (replacements end) and the draw order.
    void setSlotsToSetupPose();

    // The skin looked in before the default skin; null for the default skin alone.
    const Skin* skin() const { return skin_; }
    // Selects a skin by name ("" for none); false, nothing changed, for an unknown name.
    // Slots showing an attachment of the old skin take the new skin's attachment of that name;
    // without an old skin, slots take the new skin's setup attachments.
    bool setSkin(std::string_view name);
    void setSkin(const Skin* skin);

    // The attachment `name` for a slot: from the skin, else the default skin; null if none.
    const Attachment* getAttachment(int slotIndex, std::string_view name) const;
    const Attachment* getAttachment(std::string_view slotName, std::string_view name) const;
    // Shows `attachmentName` ("" for nothing) in the slot; false for unknown slot or attachment.
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);
    // Gives the slot its own copy of its attachment with another picture (a region or mesh
    // attachment; the current one, else the setup one). False when there is none to copy.
    bool replaceSlotRegion(Slot& slot, const TextureRegion& region);

    eng::Color4F& color() { return color_; }
    const eng::Color4F& color() const { return color_; }
    void setColor(eng::Color4F c) { color_ = c; }
    // Where the root bones are placed, and the skeleton's scale (negative mirrors it).
    float x() const { return x_; }
    float y() const { return y_; }
    void setPosition(float x, float y) { x_ = x, y_ = y; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }

    // The smallest rectangle around every region and mesh shown, in skeleton space (with the
    // current world transforms); an empty rectangle at the origin when nothing is shown.
    eng::Rect bounds() const;

  private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    const Skin* skin_ = nullptr;
    eng::Color4F color_;
    float x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1;
    std::vector<unsigned char> updated_;
    mutable std::vector<float> scratch_;
};

} // namespace skel
