/*
 * Tracks what a slot shows, with its colours and deform. Changes go through show(), which keeps
 * the deform only for the same attachment or one sharing a non-zero deform id.
 */
#include "skeleton/slot.h"

#include "skeleton/bone.h"
#include "skeleton/skeleton.h"

namespace skel {
namespace {

// 0 means there is no deform to carry over.
uint32_t deformIdOf(const Attachment* a) {
    if (!a || a->type() == AttachmentType::Region) return 0;
    return static_cast<const VertexAttachment*>(a)->deformId();
}

} // namespace

Slot::Slot(const SlotData& data, Bone& bone) : data_(&data), bone_(&bone) {
    color_ = data.color;
    dark_ = data.darkColor;
}

Skeleton& Slot::skeleton() const {
    return bone_->skeleton();
}

void Slot::show(const Attachment* attachment) {
    // A deform belongs to the vertices it was made for.
    if (attachment != attachment_ &&
        (deformIdOf(attachment) == 0 || deformIdOf(attachment) != deformIdOf(attachment_)))
        deform_.clear();
    attachment_ = attachment;
}

void Slot::setAttachment(const Attachment* attachment) {
    show(attachment);
    held_.reset();
    standsFor_ = nullptr;
    replaced_ = false;
}

void Slot::setKeyedAttachment(const Attachment* attachment) {
    // The replacement stays while keys name the attachment it stands for.
    if (replaced_ && attachment == standsFor_) return;
    if (!replaced_ && attachment == attachment_) return;
    setAttachment(attachment);
}

void Slot::replaceAttachment(std::shared_ptr<const Attachment> attachment) {
    // A second replacement still stands for the original attachment.
    if (!replaced_) standsFor_ = attachment_;
    replaced_ = true;
    show(attachment.get());
    // Comes after show(), which still reads the old attachment that held_ may keep alive.
    held_ = std::move(attachment);
}

void Slot::setToSetupPose() {
    color_ = data_->color;
    dark_ = data_->darkColor;
    const Attachment* a = nullptr;
    if (!data_->attachmentName.empty())
        a = skeleton().getAttachment(data_->index, data_->attachmentName);
    setAttachment(a);
    // show() keeps the deform when the attachment is unchanged.
    deform_.clear();
}

} // namespace skel
