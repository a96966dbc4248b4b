// The keyframe animations of the older layout format: each node's keyframes
// become a sequence of eased steps (move, rotate, scale and fade at once).
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/node.h"
#include "framework/kv_layer_json_1x.h"

#include <algorithm>

// Entries are read in file order, which decides the winner when two of them share a name.
void KVLayerJson1x::readAllJsonAnimation(const eng::JsonValue& animation) {
    for (auto entry : animation["actionlist"])
        readJsonAnimation(entry.value);
}

// Needs the layout's nodes to be registered already, because each track finds its node through
// getSubNode. An entry without a name or without node entries is left before anything is stored,
// so an earlier animation of the same name stays in place.
void KVLayerJson1x::readJsonAnimation(const eng::JsonValue& object) {
    const std::string name(object.getString("name"));
    if (name.empty()) return;
    const bool loop = object.getBool("loop", false);
    const float unitTime = object.getFloat("unittime", 0.1f);
    const eng::JsonValue nodes = object["actionnodelist"];
    if (nodes.size() == 0) return;
    auto animation = std::make_unique<KVJsonAnimation>();
    // Shared by the tracks: readJsonNodeAnimation raises it to its own end when that is later, so
    // tracks ending at 1.5 and 0.8 seconds leave 1.5.
    float duration = 0;
    for (auto entry : nodes) {
        const std::string nodeName(entry.value.getString("name"));
        if (nodeName.empty()) continue;
        eng::Node* node = getSubNode(nodeName);
        // A name that finds no node costs just its own track; the other nodes still animate.
        if (!node) continue;
        if (eng::Action* track =
                readJsonNodeAnimation(node, entry.value, loop, unitTime, &duration))
            animation->addTrack(node, track);
    }
    animation->setDuration(duration);
    animation->setLoop(loop);
    // A later animation of the same name replaces (and frees) the earlier one.
    animations_[name] = std::move(animation);
}

// Chains the keyframes into one sequence and answers null when no step could be made, in which
// case duration stays untouched too.
eng::Action* KVLayerJson1x::readJsonNodeAnimation(eng::Node* node, const eng::JsonValue& entry,
                                                  bool loop, float unitTime, float* duration) {
    std::vector<eng::FiniteTimeAction*> steps;
    int previous = 0;
    for (auto frame : entry["actionframelist"]) {
        const int frameId = frame.value.getInt("frameid", 0);
        // A keyframe stores an absolute frame number but a step needs its own length, so the
        // previous number is subtracted. With a unit time of 0.1, the ids 0, 5 and 15 give steps
        // of 0, 0.5 and 1 second. This expects ids in ascending order.
        const float t = static_cast<float>(frameId - previous) * unitTime;
        if (eng::FiniteTimeAction* step = readJsonNodeAnimationFrame(node, frame.value, t))
            steps.push_back(step);
        previous = frameId;
    }
    if (steps.empty()) return nullptr;
    eng::Sequence* sequence = eng::Sequence::create(steps);
    if (!sequence) return nullptr;
    eng::Action* track = sequence;
    // The tag below goes on the outer action, since that is the one handed out as the track. The
    // duration still counts a single pass of a looping track.
    if (loop) track = eng::RepeatForever::create(sequence);
    if (!track) return nullptr;
    track->setTag(entry.getInt("ActionTag", 0));
    const float end = static_cast<float>(previous) * unitTime;
    if (duration) *duration = std::max(*duration, end);
    return track;
}

eng::FiniteTimeAction*
KVLayerJson1x::readJsonNodeAnimationFrame(eng::Node* node, const eng::JsonValue& frame, float t) {
    // Stored positions are relative to the parent's anchor point, while the node's position counts
    // from the parent's corner. In a parent of 200 by 100 with anchor 0.5, 0.5 the offset is 100,
    // 50, so a stored x of -20 becomes 80. Without a parent the offset stays at its default.
    eng::Vec2 offset;
    if (eng::Node* parent = node ? node->parent() : nullptr) {
        const eng::Size size = parent->contentSize();
        offset = {size.width * parent->anchorPoint().x, size.height * parent->anchorPoint().y};
    }
    const eng::Vec2 position{frame.getFloat("positionx", 0) + offset.x,
                             frame.getFloat("positiony", 0) + offset.y};
    // Keeps the low eight bits and does not clamp: 256 becomes 0.
    const uint8_t opacity =
        static_cast<uint8_t>(static_cast<unsigned>(frame.getInt("opacity", 255)) & 0xffu);
    eng::Spawn* all = eng::Spawn::create(
        {eng::MoveTo::create(t, position), eng::RotateTo::create(t, frame.getFloat("rotation", 0)),
         eng::ScaleTo::create(t, frame.getFloat("scalex", 1), frame.getFloat("scaley", 1)),
         eng::FadeTo::create(t, opacity)});
    const eng::Easing easing = eng::easingForLegacyTweenType(frame.getInt("tweenType", 0));
    // A linear step needs no wrapper, and a failed spawn is passed on as null for the caller to
    // skip.
    if (!all || easing == eng::Easing::Linear) return all;
    return eng::EaseAction::create(all, easing);
}

// --- playing -------------------------------------------------------------------------------

const KVJsonAnimation* KVLayerJson1x::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

// The loop flag, target and callback are ignored: looping was fixed when the animation was read.
// The result is null even when the animation was found, as this format has no timeline to hand
// out.
KVActionTimeline* KVLayerJson1x::playAnimation(const std::string& name, bool stopOthers, bool,
                                               eng::Node*, const KVTimelineCreated&) {
    auto it = animations_.find(name);
    if (it != animations_.end()) it->second->playAnimation(stopOthers);
    return nullptr;
}

KVActionTimeline* KVLayerJson1x::playAllAnimation(bool stopOthers, bool, eng::Node*,
                                                  const KVTimelineCreated&) {
    // The names are copied first and looked up again one by one, so the walk over animations_ is
    // finished before any animation starts.
    std::vector<std::string> names;
    for (const auto& [name, animation] : animations_)
        names.push_back(name);
    for (const auto& name : names)
        playAnimation(name, stopOthers, true, nullptr, {});
    return nullptr;
}

void KVLayerJson1x::stopAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it != animations_.end()) it->second->stopAnimation();
}

void KVLayerJson1x::stopAllAnimation() {
    for (auto& [name, animation] : animations_)
        animation->stopAnimation();
}

// An unknown name counts as not playing, as it counts as not looping and as zero seconds long in
// the two methods below.
bool KVLayerJson1x::isAnimationPlaying(const std::string& name) const {
    const KVJsonAnimation* animation = getAnimation(name);
    return animation && animation->isAnimationPlaying();
}

bool KVLayerJson1x::isAnimationLoop(const std::string& name) const {
    const KVJsonAnimation* animation = getAnimation(name);
    return animation && animation->isLoop();
}

float KVLayerJson1x::getAnimationDuration(const std::string& name) const {
    const KVJsonAnimation* animation = getAnimation(name);
    return animation ? animation->getDuration() : 0.0f;
}
