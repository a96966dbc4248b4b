/*
 * Plays animations on numbered tracks, crossfades between them and reports events. update moves
 * the clocks, starts queued entries and drops finished ones; apply then poses the skeleton from
 * track 0 upwards and finds the event keys passed since the last apply. A track slot owns its
 * current entry, which owns the queued one through next_ and the one it fades out through
 * mixingFrom_; previous_ and mixingTo_ point back without owning. Listener calls are collected in
 * a queue and delivered by drain once the tracks are consistent again, so listeners may call back
 * into the state.
 */
#include "skeleton/animation_state.h"

#include "engine/log.h"
#include "skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace skel {
namespace {

// How a timeline of a track entry mixes, decided from the tracks below and the entries it
// mixes into (see computeModes):
enum Mode : uint8_t {
    kFirst,      // nothing below keys the property: mix with the setup pose
    kSubsequent, // something below keys it: mix with the pose there
    kHold,       // the entry this one mixes into keys it too: hold it fully, the other blends
};

} // namespace

// --- TrackEntry -----------------------------------------------------------------------------

void TrackEntry::setTrackTime(double seconds) {
    trackTime_ = seconds;
    // Moving lastTime_ along makes a jump silent: queueTimes compares with the new time and does
    // not report the keys that were skipped.
    lastTime_ = seconds;
    started_ = true;
}

float TrackEntry::animationTime() const {
    double start = animationStart_, end = animationEnd_;
    if (loop_) {
        double duration = end - start;
        // A zero length would make fmod answer NaN.
        if (duration <= 0) return animationStart_;
        // With start 1 and end 3, a looping entry at track time 5 wraps to 1 and shows animation
        // time 2; without looping it is held at 3.
        double t = std::fmod(trackTime_, duration);
        if (t < 0) t += duration;
        return static_cast<float>(start + t);
    }
    return static_cast<float>(std::clamp(trackTime_ + start, start, std::max(start, end)));
}

int TrackEntry::loopCount() const {
    double duration = animationEnd_ - animationStart_;
    if (duration <= 0) return 0;
    double n = std::floor(trackTime_ / duration);
    // Clamped before the cast, since converting a double outside the int range is undefined.
    return static_cast<int>(std::clamp(n, -2e9, 2e9));
}

// --- AnimationState -------------------------------------------------------------------------

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

AnimationState::~AnimationState() = default;

// Also grows tracks_ to hold the track, so callers may index the slot right afterwards. Growing
// can move the slots, so no reference to one may be held across this call.
bool AnimationState::validTrack(int track) {
    if (track < 0 || track >= kMaxTracks) {
        ENG_WARN("skeleton", "track %d is outside 0..%d", track, kMaxTracks - 1);
        return false;
    }
    if (static_cast<size_t>(track) >= tracks_.size())
        tracks_.resize(static_cast<size_t>(track) + 1);
    return true;
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)].get();
}

std::shared_ptr<TrackEntry> AnimationState::makeEntry(int track, const Animation& animation,
                                                      bool loop, const TrackEntry* last) {
    std::shared_ptr<TrackEntry> e(new TrackEntry);
    // The entry keeps a plain pointer, so the animation must outlive it.
    e->animation_ = &animation;
    e->track_ = track;
    e->loop_ = loop;
    e->animationEnd_ = animation.duration();
    e->mixDuration_ = last ? data_.getMix(last->animation_, &animation) : 0;
    return e;
}

// Puts the entry in the slot and makes the old one its mixingFrom_. The slot must exist already,
// and events are only queued here: the caller drains once its own changes are done.
void AnimationState::setCurrent(int track, std::shared_ptr<TrackEntry> entry, bool interrupt) {
    auto& slot = tracks_[static_cast<size_t>(track)];
    std::shared_ptr<TrackEntry> from = std::move(slot);
    slot = entry;
    entry->previous_ = nullptr;
    // If the old entry was 0.1 s into a 0.4 s fade of its own, the new entry's interruptAlpha_ is
    // multiplied by 0.25, and applyMixingFrom weakens the old one by that factor.
    if (from) {
        if (interrupt) queue(EventType::Interrupt, from);
        from->mixingTo_ = entry.get();
        entry->mixTime_ = 0;
        // Interrupting a crossfade: start from how far it had come, not from full strength.
        if (from->mixingFrom_ && from->mixDuration_ > 0)
            entry->interruptAlpha_ *= std::min(1.0f, from->mixTime_ / from->mixDuration_);
        entry->mixingFrom_ = std::move(from);
    }
    queue(EventType::Start, entry);
    // Who keys a property first may have changed, so the next apply works out the modes again.
    animationsChanged_ = true;
}

TrackEntry* AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    return setAnimation(track, data_.findAnimation(name), loop);
}

// The caller does not own the returned pointer. Null means there is no such animation, the track
// is out of range, or the listeners run by drain have already got rid of the entry.
TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (!animation || !validTrack(track)) return nullptr;
    bool interrupt = true;
    std::shared_ptr<TrackEntry> current = tracks_[static_cast<size_t>(track)];
    if (current) {
        if (!current->applied_) {
            // Never shown: replace it outright, mixing from what it was mixing from.
            std::shared_ptr<TrackEntry> under = std::move(current->mixingFrom_);
            if (under) under->mixingTo_ = nullptr;
            tracks_[static_cast<size_t>(track)] = under;
            queue(EventType::Interrupt, current);
            queueEnd(current);
            disposeNext(*current);
            current = under;
            // The entry underneath had its Interrupt when the unseen one displaced it, so it must
            // not get a second.
            interrupt = false;
        } else {
            disposeNext(*current);
        }
    }
    std::shared_ptr<TrackEntry> entry = makeEntry(track, *animation, loop, current.get());
    setCurrent(track, entry, interrupt);
    drain();
    // A listener may have replaced it already.
    return entry.use_count() > 1 ? entry.get() : nullptr;
}

TrackEntry* AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    return addAnimation(track, data_.findAnimation(name), loop, delay);
}

TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop,
                                         float delay) {
    if (!animation || !validTrack(track)) return nullptr;
    TrackEntry* last = tracks_[static_cast<size_t>(track)].get();
    while (last && last->next_)
        last = last->next_.get();
    std::shared_ptr<TrackEntry> entry = makeEntry(track, *animation, loop, last);
    // On an empty track the entry becomes current at once and update counts its delay down. Behind
    // another entry, the delay is a track time of that entry instead.
    if (!last) {
        setCurrent(track, entry, true);
        drain();
    } else {
        last->next_ = entry;
        entry->previous_ = last;
        // Zero or less counts from the end of the entry before, less the mix time. With length 2
        // and a mix of 0.2, delay 0 becomes 1.8; if that entry loops and stands at 5, its current
        // loop ends at 6 and the delay becomes 5.8.
        if (delay <= 0) {
            float duration = last->animationEnd_ - last->animationStart_;
            if (duration != 0) {
                if (last->loop_)
                    delay += static_cast<float>(
                        duration * (1 + std::floor(std::max(0.0, last->trackTime_) / duration)));
                else
                    delay += static_cast<float>(std::max<double>(duration, last->trackTime_));
                delay -= data_.getMix(last->animation_, animation);
            } else {
                delay = static_cast<float>(last->trackTime_);
            }
        }
    }
    entry->delay_ = delay;
    return entry.use_count() > 1 ? entry.get() : nullptr;
}

TrackEntry* AnimationState::setEmptyAnimation(int track, float mixDuration) {
    TrackEntry* e = setAnimation(track, &Animation::empty(), false);
    if (e) {
        e->mixDuration_ = mixDuration;
        // Ending the track with the fade lets update drop the entry once nothing is left to mix
        // out.
        e->trackEnd_ = mixDuration;
    }
    return e;
}

TrackEntry* AnimationState::addEmptyAnimation(int track, float mixDuration, float delay) {
    TrackEntry* e = addAnimation(track, &Animation::empty(), false, delay);
    // addAnimation has already taken off the mix time from the data, so that is put back before
    // this one is subtracted: after an entry of length 2 with a data mix of 0.2, a mixDuration of
    // 0.5 turns 1.8 into 1.5, and the fade runs from 1.5 to 2.
    if (e) {
        // Counted from the end of the entry before, the mix-out ends with it.
        if (delay <= 0 && e->previous_)
            e->delay_ += data_.getMix(e->previous_->animation_, e->animation_) - mixDuration;
        e->mixDuration_ = mixDuration;
        e->trackEnd_ = mixDuration;
    }
    return e;
}

void AnimationState::setEmptyAnimations(float mixDuration) {
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i]) setEmptyAnimation(static_cast<int>(i), mixDuration);
}

// Drops the track without a fade. The skeleton is not touched and keeps the pose it was last
// given.
void AnimationState::clearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size() ||
        !tracks_[static_cast<size_t>(track)])
        return;
    std::shared_ptr<TrackEntry> current = std::move(tracks_[static_cast<size_t>(track)]);
    queueEnd(current);
    disposeNext(*current);
    std::shared_ptr<TrackEntry> e = current;
    // Entries still fading out were started too, so they get their own End and Dispose, from the
    // newest to the oldest.
    while (e->mixingFrom_) {
        std::shared_ptr<TrackEntry> from = std::move(e->mixingFrom_);
        from->mixingTo_ = nullptr;
        queueEnd(from);
        e = std::move(from);
    }
    animationsChanged_ = true;
    drain();
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i)
        clearTrack(static_cast<int>(i));
}

void AnimationState::queueEnd(const std::shared_ptr<TrackEntry>& entry) {
    queue(EventType::End, entry);
    queue(EventType::Dispose, entry);
}

// Queued entries have not started, so they get Dispose without an End.
void AnimationState::disposeNext(TrackEntry& entry) {
    std::shared_ptr<TrackEntry> n = std::move(entry.next_);
    while (n) {
        queue(EventType::Dispose, n);
        n = std::move(n->next_);
    }
}

void AnimationState::drain() {
    if (draining_) return; // the outer drain delivers what listeners cause
    draining_ = true;
    // Walked by index with the size read again on each pass: events queued by a listener are
    // delivered in this same run, and growth of the queue would invalidate iterators.
    for (size_t i = 0; i < queue_.size(); ++i) {
        Queued q = queue_[i]; // listeners may add to the queue
        TrackEntry& e = *q.entry;
        if (e.listener_) {
            // Called through a copy, so a listener may replace or clear itself while it runs.
            AnimationListener l = e.listener_;
            l(e, q.type, q.event);
        }
        if (listener_) {
            AnimationListener l = listener_;
            l(e, q.type, q.event);
        }
        // Dispose is the entry's last event; clearing the listener releases whatever it captured.
        if (q.type == EventType::Dispose) e.listener_ = nullptr;
    }
    queue_.clear();
    draining_ = false;
}

void AnimationState::update(float delta) {
    if (!std::isfinite(delta)) return;
    delta *= timeScale_;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i].get();
        if (!current) continue;
        double step = static_cast<double>(delta) * current->timeScale_;
        if (current->delay_ > 0) {
            current->delay_ -= static_cast<float>(step);
            if (current->delay_ > 0) continue;
            // What is left of the step after the delay is played: a delay of 0.1 and a step of
            // 0.25 leave 0.15.
            step = -current->delay_;
            current->delay_ = 0;
        }
        if (TrackEntry* next = current->next_.get()) {
            double reached = current->trackTime_ + step;
            // The queued entry's delay is measured on this entry's clock, and running backwards
            // does not start it.
            if (step >= 0 && reached >= next->delay_) {
                // The queued entry starts: it has already played for the time past its start.
                double over =
                    current->timeScale_ == 0 ? 0 : (reached - next->delay_) / current->timeScale_;
                // The overshoot is turned back into unscaled time first: reached 2.1 with a delay
                // of 2.0 at scale 0.5 gives 0.2 s, which a next entry at scale 2 plays as 0.4.
                next->delay_ = 0;
                next->trackTime_ += over * next->timeScale_;
                current->trackTime_ = reached;
                std::shared_ptr<TrackEntry> started = std::move(current->next_);
                setCurrent(static_cast<int>(i), started, true);
                // Must follow setCurrent, which sets mixTime_ to 0. The fade is then as far along
                // as the entry has played.
                started->mixTime_ = static_cast<float>(over);
                for (TrackEntry* e = started->mixingFrom_.get(); e && e->mixingFrom_;
                     e = e->mixingFrom_.get())
                    e->mixTime_ += std::fabs(delta);
                continue;
            }
        } else if (current->trackTime_ >= current->trackEnd_ && !current->mixingFrom_) {
            // Reached when nothing is queued and no fade is left underneath. The end is tested
            // before this step is added, so an apply between two updates still sees the entry past
            // its end.
            std::shared_ptr<TrackEntry> ended = std::move(tracks_[i]);
            queueEnd(ended);
            disposeNext(*ended);
            animationsChanged_ = true;
            continue;
        }
        if (current->mixingFrom_) updateMixingFrom(*current, delta);
        current->trackTime_ += step;
    }
    drain();
}

// Advances a chain of fades from the oldest entry up. Fades run on the state's time, not on an
// entry's own timeScale_.
void AnimationState::updateMixingFrom(TrackEntry& to, float delta) {
    TrackEntry* from = to.mixingFrom_.get();
    if (!from) return;
    updateMixingFrom(*from, delta);
    // Set by applyMixingFrom, so an entry leaves the chain only after an apply has posed it with
    // the fade complete.
    if (from->mixedOut_) {
        std::shared_ptr<TrackEntry> gone = std::move(to.mixingFrom_);
        to.mixingFrom_ = std::move(gone->mixingFrom_);
        if (to.mixingFrom_) to.mixingFrom_->mixingTo_ = &to;
        gone->mixingTo_ = nullptr;
        // The entry now directly underneath was being weakened by the removed one's factor, so
        // that factor is taken over with it.
        to.interruptAlpha_ = gone->interruptAlpha_;
        queueEnd(gone);
        animationsChanged_ = true;
        return;
    }
    from->trackTime_ += static_cast<double>(delta) * from->timeScale_;
    // The absolute value lets a fade go forward while the animations play backwards.
    to.mixTime_ += std::fabs(delta);
}

bool AnimationState::apply(Skeleton& skeleton) {
    if (!data_.skeletonData() || &skeleton.data() != data_.skeletonData().get()) {
        ENG_ERROR("skeleton", "an animation state posed a skeleton of other data");
        return false;
    }
    // Must come before posing: modes_ is indexed by timeline position and has to match the entry's
    // animation.
    if (animationsChanged_) computeModes();
    bool posed = false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        std::shared_ptr<TrackEntry> keep = tracks_[i];
        TrackEntry* current = keep.get();
        if (!current || current->delay_ > 0) continue;
        posed = true;
        MixBlend blend = i == 0 ? MixBlend::First : current->mixBlend_;
        float mix = current->alpha_;
        // The outgoing entry is posed inside this call, before the current one goes over it. The
        // answer is the fade's progress: an alpha of 0.8 at progress 0.25 gives 0.2.
        if (current->mixingFrom_)
            mix *= applyMixingFrom(*current, skeleton, blend);
        else if (current->trackTime_ >= current->trackEnd_ && !current->next_)
            mix = 0;
        float time = current->animationTime();
        const auto& timelines = current->animation_->timelines();
        if (i == 0 && mix == 1) {
            for (const auto& t : timelines)
                t->apply(skeleton, time, 1, MixBlend::First, MixDirection::In);
        } else {
            for (size_t k = 0; k < timelines.size(); ++k) {
                // The current entry mixes into nothing, so kHold does not occur here: a timeline
                // is either the first on its property or follows another.
                MixBlend b = current->modes_[k] == kSubsequent ? blend : MixBlend::Setup;
                timelines[k]->apply(skeleton, time, mix, b, MixDirection::In);
            }
        }
        queueTimes(*current, true);
        // From here on setAnimation fades this entry out instead of replacing it outright.
        current->applied_ = true;
    }
    drain();
    return posed;
}

float AnimationState::applyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend) {
    TrackEntry& from = *to.mixingFrom_;
    // The oldest entry of the chain is posed first, and each later one mixes over it.
    if (from.mixingFrom_) applyMixingFrom(from, skeleton, blend);
    // Without a duration the mix is complete at once, which also avoids dividing by zero. 0.1 s
    // into a 0.4 s fade gives 0.25.
    float mix = to.mixDuration_ <= 0 ? 1.0f : std::min(1.0f, to.mixTime_ / to.mixDuration_);
    if (mix >= 1) {
        mix = 1;
        from.mixedOut_ = true;
    }
    // A threshold of 0.5 keeps the old entry's attachment keys for the first half of the fade; 0
    // drops them from the start.
    bool attachments = mix < from.attachmentThreshold_;
    bool drawOrder = mix < from.drawOrderThreshold_;
    // A held timeline does not fade, because the next entry blends over it. With a setup value of
    // 0 and both entries keying 10, holding gives 10 halfway through; fading would give 5 and then
    // 7.5, a visible dip.
    float alphaHold = from.alpha_ * to.interruptAlpha_;
    float alphaMix = alphaHold * (1 - mix);
    float time = from.animationTime();
    const auto& timelines = from.animation_->timelines();
    for (size_t k = 0; k < timelines.size(); ++k) {
        const Timeline& t = *timelines[k];
        MixBlend b = MixBlend::Setup;
        float alpha = alphaMix;
        if (from.modes_[k] == kSubsequent)
            b = blend;
        else if (from.modes_[k] == kHold)
            alpha = alphaHold;
        switch (t.type()) {
        case TimelineType::Attachment:
            // Its keys show only below the threshold; otherwise an attachment only it keyed goes
            // back to the setup one at once, and one keyed below is left to that track.
            if (attachments)
                t.apply(skeleton, time, alpha, b, MixDirection::In);
            else if (b == MixBlend::Setup)
                t.apply(skeleton, time, alpha, b, MixDirection::Out);
            break;
        case TimelineType::DrawOrder:
            if (drawOrder)
                t.apply(skeleton, time, alpha, b, MixDirection::In);
            else if (b == MixBlend::Setup)
                t.apply(skeleton, time, alpha, b, MixDirection::Out);
            break;
        // Event keys pose nothing; queueTimes reports them below.
        case TimelineType::Event:
            break;
        default:
            t.apply(skeleton, time, alpha, b, MixDirection::Out);
            break;
        }
    }
    // Called even when events are muted, so that lastTime_ keeps up and Complete is still
    // reported.
    queueTimes(from, to.mixDuration_ > 0 && mix < from.eventThreshold_);
    from.applied_ = true;
    return mix;
}

// Queues the event keys passed between the last posed time and now, with Complete placed where the
// animation's end was crossed.
void AnimationState::queueTimes(TrackEntry& e, bool withEvents) {
    double now = e.trackTime_;
    bool first = !e.started_;
    double prev = e.lastTime_;
    e.started_ = true;
    e.lastTime_ = now;
    // Applying twice without a change of time reports nothing twice.
    if (!first && now == prev) return;
    const EventTimeline* keys = withEvents ? e.animation_->eventTimeline() : nullptr;
    events_.clear();
    double start = e.animationStart_, end = std::max<double>(e.animationEnd_, start);
    double duration = end - start;
    bool complete = false;
    size_t beforeComplete = 0;
    auto at = [](double t) { return static_cast<float>(t); };
    if (first || now > prev) {
        if (e.loop_ && duration > 0) {
            // c0 and c1 number the loops. With length 2, going from 1.5 to 2.5 crosses from loop 0
            // to loop 1: keys from 1.5 to 2 come first, then Complete, then keys from 0 to 0.5.
            double c0 = first ? 0 : std::floor(prev / duration), c1 = std::floor(now / duration);
            double a0 = first ? start : start + (prev - c0 * duration);
            double a1 = start + (now - c1 * duration);
            if (c1 == c0) {
                if (keys) keys->collectForward(at(a0), at(a1), first, events_);
                beforeComplete = events_.size();
            } else {
                if (keys) keys->collectForward(at(a0), at(end), first, events_);
                beforeComplete = events_.size();
                complete = true;
                if (keys) keys->collectForward(at(start), at(a1), true, events_);
            }
        } else {
            double a0 = first ? start : std::clamp(prev + start, start, end);
            double a1 = std::clamp(now + start, start, end);
            if (keys) keys->collectForward(at(a0), at(a1), first, events_);
            beforeComplete = events_.size();
            // True only on the step that reaches the end, so an entry held on its last frame does
            // not complete again.
            complete = (first || prev < duration) && now >= duration;
        }
    } else {
        // Backwards: keys fire as they are passed going down, the latest first.
        if (e.loop_ && duration > 0) {
            double c0 = std::floor(prev / duration), c1 = std::floor(now / duration);
            double a0 = start + (prev - c0 * duration);
            double a1 = start + (now - c1 * duration);
            if (c1 == c0) {
                if (keys) keys->collectBackward(at(a1), at(a0), false, events_);
                beforeComplete = events_.size();
            } else {
                // With length 2, going from 2.5 down to 1.5 collects from 0.5 down to 0, then
                // Complete, then from 2 down to 1.5.
                if (keys) keys->collectBackward(at(start), at(a0), false, events_);
                beforeComplete = events_.size();
                complete = true;
                if (keys) keys->collectBackward(at(a1), at(end), true, events_);
            }
        } else {
            double a0 = std::clamp(prev + start, start, end);
            double a1 = std::clamp(now + start, start, end);
            if (keys) keys->collectBackward(at(a1), at(a0), false, events_);
            beforeComplete = events_.size();
            complete = prev > 0 && now <= 0;
        }
    }
    if (!complete && events_.empty()) return;
    // The queue needs an owning reference, since a listener may drop the entry before its events
    // are delivered.
    std::shared_ptr<TrackEntry> self = e.shared_from_this();
    for (size_t i = 0; i < events_.size(); ++i) {
        if (i == beforeComplete && complete) queue(EventType::Complete, self);
        queue(EventType::Event, self, events_[i]);
    }
    // The loop places Complete only in front of an event; when none follows the end, it is queued
    // here.
    if (complete && beforeComplete == events_.size()) queue(EventType::Complete, self);
}

void AnimationState::computeModes() {
    animationsChanged_ = false;
    claimed_.clear();
    for (const auto& track : tracks_) {
        TrackEntry* e = track.get();
        if (!e) continue;
        // Goes down to the oldest fading entry and comes back up through mixingTo_. This is the
        // order in which apply poses them, so claimed_ holds just what was keyed earlier.
        while (e->mixingFrom_)
            e = e->mixingFrom_.get();
        for (; e; e = e->mixingTo_)
            computeEntryModes(*e);
    }
}

void AnimationState::computeEntryModes(TrackEntry& e) {
    const TrackEntry* to = e.mixingTo_;
    const auto& timelines = e.animation_->timelines();
    e.modes_.assign(timelines.size(), kFirst);
    for (size_t k = 0; k < timelines.size(); ++k) {
        const Timeline& t = *timelines[k];
        uint64_t id = t.propertyId();
        TimelineType type = t.type();
        // insert fails when something earlier keys the property. If a walk fades into a run on
        // track 0 and both key one rotation, the walk gets kHold and the run kSubsequent; a
        // rotation only the walk keys gets kFirst and fades back to the setup pose. Attachments,
        // draw order and events are not held, as thresholds decide about them.
        if (!claimed_.insert(id).second)
            e.modes_[k] = kSubsequent;
        else if (!to || type == TimelineType::Attachment || type == TimelineType::DrawOrder ||
                 type == TimelineType::Event || !to->animation_->hasTimeline(id))
            e.modes_[k] = kFirst;
        else
            e.modes_[k] = kHold;
    }
}

} // namespace skel
