#pragma once
// Timelines: keyed values of one property (a bone's rotation, a slot's colour ...) over an
// animation's time. Bone values are relative to the setup pose: rotation, translation and shear
// are added to it, scale multiplies it.
#include "skeleton/curve.h"
#include "skeleton/skeleton_data.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace skel {

class Skeleton;
class VertexAttachment;

enum class TimelineType : uint8_t {
    Rotate,
    Translate,
    Scale,
    Shear,
    Attachment,
    Color,
    TwoColor,
    Deform,
    DrawOrder,
    Event
};

// What a timeline mixes its value with: Setup mixes with the setup pose; First and Replace mix
// with the current pose (First also brings the property back to the setup pose before the
// timeline's first key).
enum class MixBlend { Setup, First, Replace };
// In while an animation plays or mixes in, Out while it mixes out.
enum class MixDirection { In, Out };

class Timeline {
  public:
    virtual ~Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    TimelineType type() const { return type_; }
    // Identifies the property: two timelines with one id pose the same thing.
    uint64_t propertyId() const { return propertyId_; }
    size_t frameCount() const { return times_.size(); }
    float frameTime(size_t frame) const { return times_[frame]; }
    const std::vector<float>& times() const { return times_; }
    float duration() const { return times_.empty() ? 0 : times_.back(); }

    // Poses the skeleton at `time`; alpha 1 sets the keyed value, less mixes it (see MixBlend).
    virtual void apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
                       MixDirection direction) const = 0;

    static uint64_t makeId(TimelineType type, uint32_t index, uint32_t extra = 0) {
        return (uint64_t(type) << 56) | (uint64_t(index & 0xffffff) << 32) | extra;
    }

  protected:
    Timeline(TimelineType type, uint64_t id, size_t frames)
        : type_(type), propertyId_(id), times_(frames, 0.0f) {}
    // The last key at or before `time`; `time` must not be before the first key.
    size_t frameAt(float time) const {
        auto it = std::upper_bound(times_.begin(), times_.end(), time);
        return it == times_.begin() ? 0 : static_cast<size_t>(it - times_.begin()) - 1;
    }

    TimelineType type_;
    uint64_t propertyId_;
    std::vector<float> times_;
};

class CurveTimeline : public Timeline {
  public:
    Curves& curves() { return curves_; }
    const Curves& curves() const { return curves_; }

  protected:
    CurveTimeline(TimelineType type, uint64_t id, size_t frames) : Timeline(type, id, frames) {
        curves_.resize(frames);
    }
    // The eased fraction of the way from `frame` to the next key at `time`.
    float percentAt(size_t frame, float time) const {
        return curves_.percent(frame, time - times_[frame]);
    }
    // Sets a key's time (and the spans on either side of it).
    void setTime(size_t frame, float time);
    Curves curves_;
};

class RotateTimeline final : public CurveTimeline {
  public:
    RotateTimeline(size_t frames, int boneIndex);
    int boneIndex() const { return boneIndex_; }
    void setFrame(size_t frame, float time, float degrees);
    void apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
               MixDirection direction) const override;

  private:
    int boneIndex_;
    std::vector<float> angles_; // per key: the angle, then the turn to the next key's angle
};

// Translate, scale or shear: two values per key.
class BoneXYTimeline final : public CurveTimeline {
  public:
    BoneXYTimeline(TimelineType type, size_t frames, int boneIndex);
    int boneIndex() const { return boneIndex_; }
    void setFrame(size_t frame, float time, float x, float y);
    void apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
               MixDirection direction) const override;

  private:
    int boneIndex_;
    std::vector<float> values_; // x, y per key
};

class ColorTimeline final : public CurveTimeline {
  public:
    // `twoColor` keys also a dark colour (r, g, b).
    ColorTimeline(size_t frames, int slotIndex, bool twoColor);
    int slotIndex() const { return slotIndex_; }
    void setFrame(size_t frame, float time, eng::Color4F light, eng::Color4F dark = {0, 0, 0, 1});
    void apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
               MixDirection direction) const override;

  private:
    int slotIndex_;
    bool twoColor_;
    std::vector<float> values_; // r, g, b, a (and dark r, g, b) per key
};

class AttachmentTimeline final : public Timeline {
  public:
    AttachmentTimeline(size_t frames, int slotIndex);
    int slotIndex() const { return slotIndex_; }
    // An empty name hides the slot's attachment.
    void setFrame(size_t frame, float time, std::string name);
    const std::string& name(size_t frame) const { return names_[frame]; }
    void apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
               MixDirection direction) const override;

  private:
    int slotIndex_;
    std::vector<std::string> names_;
};

// Moves a vertex attachment's vertices; keys hold the full deform (see VertexAttachment).
class DeformTimeline final : public CurveTimeline {
  public:
    DeformTimeline(size_t frames, int slotIndex, const VertexAttachment& attachment);
    int slotIndex() const { return slotIndex_; }
    void setFrame(size_t frame, float time, std::vector<float> vertices);
    void apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
               MixDirection direction) const override;

  private:
    int slotIndex_;
    uint32_t deformId_;
    std::vector<float> setup_; // the deform that equals the setup pose
    std::vector<std::vector<float>> vertices_;
};

class DrawOrderTimeline final : public Timeline {
  public:
    explicit DrawOrderTimeline(size_t frames);
    // Slot indices from back to front; empty means the setup order.
    void setFrame(size_t frame, float time, std::vector<int> order);
    void apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
               MixDirection direction) const override;

  private:
    std::vector<std::vector<int>> orders_;
};

// Events fire as the animation state passes their keys; posing does nothing.
class EventTimeline final : public Timeline {
  public:
    EventTimeline(size_t frames, int timelineIndex);
    void setFrame(size_t frame, Event event);
    const Event& event(size_t frame) const { return events_[frame]; }
    void apply(Skeleton&, float, float, MixBlend, MixDirection) const override {}

    // Keys with lo < time <= hi (lo <= time when `fromInclusive`), earliest first.
    void collectForward(float lo, float hi, bool fromInclusive,
                        std::vector<const Event*>& out) const;
    // Keys with lo <= time < hi (time <= hi when `toInclusive`), latest first.
    void collectBackward(float lo, float hi, bool toInclusive,
                         std::vector<const Event*>& out) const;

  private:
    int timelineIndex_;
    std::vector<Event> events_;
};

} // namespace skel
