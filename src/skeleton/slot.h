#pragma once
// A slot: where an attachment is drawn, on which bone, in which colour. The draw order of the
// skeleton lists slots from back to front.
//
// A slot shows either an attachment of the skeleton's data (from a skin) or a replacement it
// holds itself (another picture the game put there). A replacement stands in for the data
// attachment the slot showed when it was set: attachment keys naming that one leave the
// replacement in place, keys naming another attachment (or none) and the setup pose end it.
#include "engine/math.h"
#include "skeleton/attachment.h"
#include "skeleton/skeleton_data.h"

#include <memory>
#include <vector>

namespace skel {

class Bone;
class Skeleton;

class Slot {
  public:
    Slot(const SlotData& data, Bone& bone);

    const SlotData& data() const { return *data_; }
    const std::string& name() const { return data_->name; }
    int index() const { return data_->index; }
    Bone& bone() const { return *bone_; }
    Skeleton& skeleton() const;

    eng::Color4F& color() { return color_; }
    const eng::Color4F& color() const { return color_; }
    void setColor(eng::Color4F c) { color_ = c; }
    eng::Color4F& darkColor() { return dark_; }
    const eng::Color4F& darkColor() const { return dark_; }

    const Attachment* attachment() const { return attachment_; }
    // Shows an attachment of the skeleton's data, or nothing; ends a replacement.
    void setAttachment(const Attachment* attachment);
    // What an attachment key asks for: keeps a replacement that stands for `attachment`.
    void setKeyedAttachment(const Attachment* attachment);
    // Shows an attachment the slot holds itself (null shows nothing, still as a replacement).
    void replaceAttachment(std::shared_ptr<const Attachment> attachment);
    bool hasReplacement() const { return replaced_; }
    // The data attachment a replacement stands for (null when it replaced nothing).
    const Attachment* replacedAttachment() const { return standsFor_; }

    // Vertex offsets of the current vertex attachment set by deform keys (empty: none).
    std::vector<float>& deform() { return deform_; }
    const std::vector<float>& deform() const { return deform_; }

    void setToSetupPose();

  private:
    void show(const Attachment* attachment);
    const SlotData* data_;
    Bone* bone_;
    eng::Color4F color_, dark_;
    const Attachment* attachment_ = nullptr;
    std::shared_ptr<const Attachment> held_;
    const Attachment* standsFor_ = nullptr;
    bool replaced_ = false;
    std::vector<float> deform_;
};

} // namespace skel
