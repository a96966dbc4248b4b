/*
 * Stores the keys of each kind of timeline and turns them into a pose at a given time. The setters
 * fill keys by index, and the curve-based ones go through setTime, which keeps the spans between
 * keys up to date. Posing first deals with a time before the first key, then either holds the last
 * key or works from the key frameAt finds. That search is binary, so key times must ascend, and
 * posing needs at least one key because times_[0] is read first. Events are not posed but gathered
 * by time window.
 */
#include "skeleton/timeline.h"

#include "skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace skel {
namespace {

// An angle brought to [-180, 180): the short way round.
inline float wrap180(float degrees) {
    // Angles already in range skip the fmod. Otherwise 270 gives 450 mod 360 = 90, less 180 = -90;
    // fmod keeps the sign, so -200 gives -20, lifted to 340, less 180 = 160.
    if (degrees >= -180.0f && degrees < 180.0f) return degrees;
    float d = std::fmod(degrees + 180.0f, 360.0f);
    return (d < 0 ? d + 360.0f : d) - 180.0f;
}

} // namespace

// Recomputes both spans that touch the key, so keys may be set in any order and the spans are
// right once all are in. Keys at 0.5 and 1.0 give an inverse span of 2; equal or not yet ascending
// times give 0 instead of a division by zero.
void CurveTimeline::setTime(size_t frame, float time) {
    times_[frame] = time;
    auto span = [&](size_t f) {
        float d = times_[f + 1] - times_[f];
        curves_.setInverseSpan(f, d > 0 ? 1 / d : 0);
    };
    if (frame + 1 < times_.size()) span(frame);
    if (frame > 0) span(frame - 1);
}

// --- Rotate ---------------------------------------------------------------------------------

RotateTimeline::RotateTimeline(size_t frames, int boneIndex)
    : CurveTimeline(TimelineType::Rotate,
                    makeId(TimelineType::Rotate, static_cast<uint32_t>(boneIndex)), frames),
      boneIndex_(boneIndex), angles_(frames * 2, 0.0f) {}

// Stores the angle and refreshes the turns on both sides of it, each brought to the short way
// round. Keys of 170 and then -170 store a turn of 20, so the bone passes through 180 instead of
// swinging back 340 degrees.
void RotateTimeline::setFrame(size_t frame, float time, float degrees) {
    setTime(frame, time);
    angles_[frame * 2] = degrees;
    if (frame + 1 < times_.size())
        angles_[frame * 2 + 1] = wrap180(angles_[frame * 2 + 2] - degrees);
    if (frame > 0) angles_[frame * 2 - 1] = wrap180(degrees - angles_[frame * 2 - 2]);
}

void RotateTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
                           MixDirection) const {
    Bone& bone = skeleton.bones()[static_cast<size_t>(boneIndex_)];
    float setup = bone.data().rotation;
    float& rotation = bone.pose().rotation;
    // Before the first key, Setup resets at once and First moves by alpha along the short way:
    // from 350 to a setup of 0 at alpha 0.5 the turn is 10, giving 355. Replace leaves the
    // rotation as it is.
    if (time < times_[0]) {
        if (blend == MixBlend::Setup)
            rotation = setup;
        else if (blend == MixBlend::First)
            rotation += wrap180(setup - rotation) * alpha;
        return;
    }
    float r;
    size_t last = times_.size() - 1;
    // Holding the last key here also ensures that every branch below has a following key to blend
    // towards.
    if (time >= times_[last]) {
        r = angles_[last * 2];
    } else {
        size_t f = frameAt(time);
        r = angles_[f * 2] + angles_[f * 2 + 1] * percentAt(f, time);
    }
    // Full alpha assigns the sum unwrapped, so the rotation may lie outside -180 to 180. A partial
    // mix wraps the difference first: from 170 towards -170 at alpha 0.5 the difference is 20,
    // giving 180.
    if (alpha >= 1)
        rotation = setup + r;
    else if (blend == MixBlend::Setup)
        rotation = setup + wrap180(r) * alpha;
    else
        rotation += wrap180(setup + r - rotation) * alpha;
}

// --- Translate, scale, shear ----------------------------------------------------------------

BoneXYTimeline::BoneXYTimeline(TimelineType type, size_t frames, int boneIndex)
    : CurveTimeline(type, makeId(type, static_cast<uint32_t>(boneIndex)), frames),
      boneIndex_(boneIndex), values_(frames * 2, 0.0f) {}

void BoneXYTimeline::setFrame(size_t frame, float time, float x, float y) {
    setTime(frame, time);
    values_[frame * 2] = x;
    values_[frame * 2 + 1] = y;
}

void BoneXYTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
                           MixDirection) const {
    Bone& bone = skeleton.bones()[static_cast<size_t>(boneIndex_)];
    BonePose& p = bone.pose();
    const BoneData& d = bone.data();
    float *px, *py, sx, sy;
    // Picks the two pose fields and their setup values once, so that the mixing below is shared by
    // all three kinds. Translate is the default case.
    switch (type_) {
    case TimelineType::Scale:
        px = &p.scaleX, py = &p.scaleY, sx = d.scaleX, sy = d.scaleY;
        break;
    case TimelineType::Shear:
        px = &p.shearX, py = &p.shearY, sx = d.shearX, sy = d.shearY;
        break;
    default:
        px = &p.x, py = &p.y, sx = d.x, sy = d.y;
        break;
    }
    // Unlike rotation, these values are mixed without wrapping, shear included.
    if (time < times_[0]) {
        if (blend == MixBlend::Setup) {
            *px = sx;
            *py = sy;
        } else if (blend == MixBlend::First) {
            *px += (sx - *px) * alpha;
            *py += (sy - *py) * alpha;
        }
        return;
    }
    float vx, vy;
    size_t last = times_.size() - 1;
    if (time >= times_[last]) {
        vx = values_[last * 2];
        vy = values_[last * 2 + 1];
    } else {
        size_t f = frameAt(time);
        float t = percentAt(f, time);
        vx = values_[f * 2] + (values_[f * 2 + 2] - values_[f * 2]) * t;
        vy = values_[f * 2 + 1] + (values_[f * 2 + 3] - values_[f * 2 + 1]) * t;
    }
    float tx, ty;
    // Turns the keyed value into an absolute one before mixing: a scale key of 1.5 on a setup of 2
    // gives 3, while a translate key of 5 on a setup of 10 gives 15.
    if (type_ == TimelineType::Scale)
        tx = sx * vx, ty = sy * vy;
    else
        tx = sx + vx, ty = sy + vy;
    // With setup 10, target 15 and alpha 0.5, Setup gives 12.5 whatever the field held before; the
    // other blends start from the current value, so 20 becomes 17.5.
    if (alpha >= 1) {
        *px = tx;
        *py = ty;
    } else if (blend == MixBlend::Setup) {
        *px = sx + (tx - sx) * alpha;
        *py = sy + (ty - sy) * alpha;
    } else {
        *px += (tx - *px) * alpha;
        *py += (ty - *py) * alpha;
    }
}

// --- Colour ---------------------------------------------------------------------------------

ColorTimeline::ColorTimeline(size_t frames, int slotIndex, bool twoColor)
    : CurveTimeline(twoColor ? TimelineType::TwoColor : TimelineType::Color,
                    makeId(TimelineType::Color, static_cast<uint32_t>(slotIndex)), frames),
      slotIndex_(slotIndex), twoColor_(twoColor), values_(frames * (twoColor ? 7 : 4), 0.0f) {}

// Keys lie end to end, 4 floats each or 7 with a dark colour, so two-colour key 2 starts at index
// 14. The dark colour's alpha is not stored.
void ColorTimeline::setFrame(size_t frame, float time, eng::Color4F light, eng::Color4F dark) {
    setTime(frame, time);
    size_t stride = twoColor_ ? 7 : 4;
    float* v = &values_[frame * stride];
    v[0] = light.r, v[1] = light.g, v[2] = light.b, v[3] = light.a;
    if (twoColor_) v[4] = dark.r, v[5] = dark.g, v[6] = dark.b;
}

void ColorTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
                          MixDirection) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slotIndex_)];
    const SlotData& d = slot.data();
    size_t stride = twoColor_ ? 7 : 4;
    // The order of these pointers must match the layout setFrame writes and the setup array below.
    // The loops stop at stride, so a one-colour timeline leaves the slot's dark colour alone.
    float* cur[7] = {&slot.color().r,     &slot.color().g,     &slot.color().b,    &slot.color().a,
                     &slot.darkColor().r, &slot.darkColor().g, &slot.darkColor().b};
    const float setup[7] = {d.color.r,     d.color.g,     d.color.b,    d.color.a,
                            d.darkColor.r, d.darkColor.g, d.darkColor.b};
    if (time < times_[0]) {
        for (size_t i = 0; i < stride; ++i) {
            if (blend == MixBlend::Setup)
                *cur[i] = setup[i];
            else if (blend == MixBlend::First)
                *cur[i] += (setup[i] - *cur[i]) * alpha;
        }
        return;
    }
    float target[7];
    size_t last = times_.size() - 1;
    if (time >= times_[last]) {
        std::copy_n(&values_[last * stride], stride, target);
    } else {
        size_t f = frameAt(time);
        float t = percentAt(f, time);
        const float* a = &values_[f * stride];
        // The next key's values follow directly; the last key was handled above, so this stays
        // inside the array.
        const float* b = a + stride;
        for (size_t i = 0; i < stride; ++i)
            target[i] = a[i] + (b[i] - a[i]) * t;
    }
    for (size_t i = 0; i < stride; ++i) {
        if (alpha >= 1)
            *cur[i] = target[i];
        else if (blend == MixBlend::Setup)
            *cur[i] = setup[i] + (target[i] - setup[i]) * alpha;
        else
            *cur[i] += (target[i] - *cur[i]) * alpha;
    }
}

// --- Attachment -----------------------------------------------------------------------------

AttachmentTimeline::AttachmentTimeline(size_t frames, int slotIndex)
    : Timeline(TimelineType::Attachment,
               makeId(TimelineType::Attachment, static_cast<uint32_t>(slotIndex)), frames),
      slotIndex_(slotIndex), names_(frames) {}

void AttachmentTimeline::setFrame(size_t frame, float time, std::string name) {
    times_[frame] = time;
    names_[frame] = std::move(name);
}

// An attachment cannot be shown in part, so alpha is ignored and the name switches at its key.
void AttachmentTimeline::apply(Skeleton& skeleton, float time, float, MixBlend blend,
                               MixDirection direction) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slotIndex_)];
    auto show = [&](const std::string& name) {
        slot.setKeyedAttachment(name.empty() ? nullptr : skeleton.getAttachment(slotIndex_, name));
    };
    // While mixing out, keyed names are no longer applied: the slot either goes back to its setup
    // attachment or keeps what it shows.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) show(slot.data().attachmentName);
        return;
    }
    if (time < times_[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) show(slot.data().attachmentName);
        return;
    }
    show(names_[frameAt(time)]);
}

// --- Deform ---------------------------------------------------------------------------------

DeformTimeline::DeformTimeline(size_t frames, int slotIndex, const VertexAttachment& attachment)
    : CurveTimeline(
          TimelineType::Deform,
          makeId(TimelineType::Deform, static_cast<uint32_t>(slotIndex), attachment.deformId()),
          frames),
      slotIndex_(slotIndex), deformId_(attachment.deformId()), vertices_(frames) {
    // A weighted attachment's deform holds offsets, so all zeros mean undeformed. An unweighted
    // one's deform holds the positions themselves, so its own vertices are the neutral value.
    if (attachment.weighted())
        setup_.assign(static_cast<size_t>(attachment.deformLength()), 0.0f);
    else
        setup_ = attachment.vertices();
}

void DeformTimeline::setFrame(size_t frame, float time, std::vector<float> vertices) {
    setTime(frame, time);
    // Gives each key exactly as many floats as setup_, because apply reads that many through raw
    // pointers. Missing values become 0 and surplus ones are cut.
    vertices.resize(setup_.size(), 0.0f);
    vertices_[frame] = std::move(vertices);
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBlend blend,
                           MixDirection) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slotIndex_)];
    const Attachment* shown = slot.attachment();
    // The region test has to come before the cast, since only the other types are treated as
    // vertex attachments here. Comparing deform ids rather than pointers lets the keys work on any
    // shown attachment that carries the same id.
    if (!shown || shown->type() == AttachmentType::Region ||
        static_cast<const VertexAttachment*>(shown)->deformId() != deformId_)
        return;
    std::vector<float>& deform = slot.deform();
    const size_t n = setup_.size();
    if (deform.size() != n) {
        // Nothing deformed yet: the current pose is the setup pose.
        deform = setup_;
        if (blend != MixBlend::Setup) blend = MixBlend::Setup;
    }
    if (time < times_[0]) {
        // An empty deform already stands for the undeformed shape, so clearing it is the complete
        // return to setup.
        if (blend == MixBlend::Setup || alpha >= 1) {
            deform.clear();
        } else if (blend == MixBlend::First) {
            for (size_t i = 0; i < n; ++i)
                deform[i] += (setup_[i] - deform[i]) * alpha;
        }
        return;
    }
    size_t last = times_.size() - 1;
    const float* a;
    // Stays null at or after the last key, which tells the loop to take the key's values without
    // blending.
    const float* b = nullptr;
    float t = 0;
    if (time >= times_[last]) {
        a = vertices_[last].data();
    } else {
        size_t f = frameAt(time);
        t = percentAt(f, time);
        a = vertices_[f].data();
        b = vertices_[f + 1].data();
    }
    for (size_t i = 0; i < n; ++i) {
        float target = b ? a[i] + (b[i] - a[i]) * t : a[i];
        if (alpha >= 1)
            deform[i] = target;
        else if (blend == MixBlend::Setup)
            deform[i] = setup_[i] + (target - setup_[i]) * alpha;
        else
            deform[i] += (target - deform[i]) * alpha;
    }
}

// --- Draw order -----------------------------------------------------------------------------

DrawOrderTimeline::DrawOrderTimeline(size_t frames)
    : Timeline(TimelineType::DrawOrder, makeId(TimelineType::DrawOrder, 0), frames),
      orders_(frames) {}

void DrawOrderTimeline::setFrame(size_t frame, float time, std::vector<int> order) {
    times_[frame] = time;
    orders_[frame] = std::move(order);
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float, MixBlend blend,
                              MixDirection direction) const {
    std::vector<Slot*>& order = skeleton.drawOrder();
    std::vector<Slot>& slots = skeleton.slots();
    // The setup order is the order in which the skeleton stores its slots. The draw order points
    // into that vector, so it holds only as long as the slots are not moved in memory.
    auto setup = [&] {
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = &slots[i];
    };
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) setup();
        return;
    }
    if (time < times_[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) setup();
        return;
    }
    const std::vector<int>& keyed = orders_[frameAt(time)];
    // An empty list is how a key asks for the setup order. Any other length that differs from the
    // slot count is treated alike, which keeps the loop below within keyed.
    if (keyed.size() != order.size()) {
        setup();
        return;
    }
    // Entries must be valid slot indices and name each slot once, or a slot would be drawn twice
    // and another not at all.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = &slots[static_cast<size_t>(keyed[i])];
}

// --- Events ---------------------------------------------------------------------------------

EventTimeline::EventTimeline(size_t frames, int timelineIndex)
    : Timeline(TimelineType::Event, makeId(TimelineType::Event, 0), frames),
      timelineIndex_(timelineIndex), events_(frames) {}

// The key's time comes from the event itself, and both indices are overwritten here, so values the
// caller put in them are lost. The time is read before the event is moved away.
void EventTimeline::setFrame(size_t frame, Event event) {
    times_[frame] = event.time;
    event.timelineIndex = timelineIndex_;
    event.frameIndex = static_cast<int>(frame);
    events_[frame] = std::move(event);
}

// With keys at 0, 0.5 and 1, the window 0 to 0.5 gives only 0.5, or 0 and 0.5 when the start is
// included. Leaving out the start lets adjoining windows meet without reporting a key twice.
// Results are appended, and the pointers refer to events owned by this timeline.
void EventTimeline::collectForward(float lo, float hi, bool fromInclusive,
                                   std::vector<const Event*>& out) const {
    auto begin = fromInclusive ? std::lower_bound(times_.begin(), times_.end(), lo)
                               : std::upper_bound(times_.begin(), times_.end(), lo);
    for (auto it = begin; it != times_.end() && *it <= hi; ++it)
        out.push_back(&events_[static_cast<size_t>(it - times_.begin())]);
}

void EventTimeline::collectBackward(float lo, float hi, bool toInclusive,
                                    std::vector<const Event*>& out) const {
    auto first = std::lower_bound(times_.begin(), times_.end(), lo);
    auto end = toInclusive ? std::upper_bound(times_.begin(), times_.end(), hi)
                           : std::lower_bound(times_.begin(), times_.end(), hi);
    // Walks down from the end of the window, so keys at 0 and 0.5 come out as 0.5, then 0 when hi
    // is 0.5 and included. Comparing with > rather than != also ends at once if lo lies beyond hi.
    for (auto it = end; it > first;) {
        --it;
        out.push_back(&events_[static_cast<size_t>(it - times_.begin())]);
    }
}

} // namespace skel
