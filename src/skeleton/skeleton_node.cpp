/*
 * Puts a skeleton into the scene graph and runs it frame by frame. The init paths end in adopt(),
 * which builds a skeleton and an animation state over the same data; until then both are null, and
 * the calls that need them do nothing or return null, false or an empty box. update() advances the
 * state, poses the skeleton from it and then derives the world transforms, and draw() turns the
 * result into a batch for the drawer. Events come back from the state through two hooks, one for
 * the whole state and one per entry, and both end in dispatch().
 */
#include "skeleton/skeleton_node.h"

#include "engine/log.h"
#include "skeleton/engine_atlas.h"

#include <algorithm>
#include <cmath>

namespace skel {
namespace {

constexpr const char* kTag = "skeleton";

// The init step comes in as a callable, so the three factories differ only in which init overload
// they run.
template <class Init>
SkeletonNode* make(SkeletonNode* node, Init&& init) {
    return eng::createAutoreleased(node, std::forward<Init>(init));
}

} // namespace

SkeletonNode::SkeletonNode() = default;

// The state's listener captures this, and the node's listener functions are destroyed before
// state_, which is declared ahead of them.
SkeletonNode::~SkeletonNode() {
    // Nothing may reach this node from the state while it goes.
    if (state_) state_->setListener(nullptr);
}

SkeletonNode* SkeletonNode::createWithData(std::shared_ptr<const SkeletonData> data) {
    // Tested here so that no node is allocated for null data; initWithData() tests again for
    // direct callers.
    if (!data) return nullptr;
    return make(new SkeletonNode(), [&](SkeletonNode* n) { return n->initWithData(data); });
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonFile,
                                           const std::string& atlasFile, float scale) {
    return make(new SkeletonNode(),
                [&](SkeletonNode* n) { return n->initWithFile(jsonFile, atlasFile, scale); });
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonFile, const Atlas* atlas,
                                           float scale) {
    return make(new SkeletonNode(),
                [&](SkeletonNode* n) { return n->initWithFile(jsonFile, atlas, scale); });
}

bool SkeletonNode::initWithData(std::shared_ptr<const SkeletonData> data) {
    if (!data || !init()) return false;
    adopt(std::move(data), false);
    return true;
}

bool SkeletonNode::initWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                float scale) {
    std::string error;
    // This atlas lives only until the function returns, which is enough because it is needed only
    // while the JSON is read.
    std::unique_ptr<Atlas> atlas = readEngineAtlas(atlasFile, &error);
    if (!atlas) {
        ENG_ERROR(kTag, "%s", error.c_str());
        return false;
    }
    // init() is left to this overload, so it runs once on either path and not at all when the
    // atlas fails.
    return initWithFile(jsonFile, atlas.get(), scale);
}

bool SkeletonNode::initWithFile(const std::string& jsonFile, const Atlas* atlas, float scale) {
    if (!init()) return false;
    std::string error;
    std::shared_ptr<SkeletonData> data = readEngineSkeleton(jsonFile, atlas, scale, &error);
    // On failure data_, skeleton_ and state_ stay null, so the node has nothing to play or draw.
    if (!data) {
        ENG_ERROR(kTag, "%s", error.c_str());
        return false;
    }
    adopt(std::move(data), true);
    return true;
}

// The data goes into data_ first, since the skeleton and the state are both built from that
// member. The owns flag only records where the data came from; the pointer is shared either way.
void SkeletonNode::adopt(std::shared_ptr<const SkeletonData> data, bool owns) {
    data_ = std::move(data);
    ownsData_ = owns;
    skeleton_ = Skeleton::create(data_);
    state_ = std::make_unique<AnimationState>(data_);
    // Goes through the virtual method, so a subclass can see or hold back every event before the
    // node's listeners do.
    state_->setListener([this](TrackEntry& entry, EventType type, const Event* event) {
        onAnimationStateEvent(entry, type, event, entry.loopCount());
    });
    // Computes the world transforms once now, so that bounds or a draw before the first update()
    // do not work from unset ones.
    skeleton_->updateWorldTransform();
}

// ---- animations --------------------------------------------------------------------------

TrackEntry* SkeletonNode::setAnimation(int track, std::string_view name, bool loop) {
    if (!state_) return nullptr;
    const Animation* animation = data_->findAnimation(name);
    if (!animation) {
        // A string_view need not end in a zero byte, so its length is passed along, as the int
        // that "%.*s" requires.
        ENG_WARN(kTag, "no animation \"%.*s\"", int(name.size()), name.data());
        return nullptr;
    }
    return state_->setAnimation(track, animation, loop);
}

TrackEntry* SkeletonNode::addAnimation(int track, std::string_view name, bool loop, float delay) {
    if (!state_) return nullptr;
    const Animation* animation = data_->findAnimation(name);
    if (!animation) {
        ENG_WARN(kTag, "no animation \"%.*s\"", int(name.size()), name.data());
        return nullptr;
    }
    return state_->addAnimation(track, animation, loop, delay);
}

TrackEntry* SkeletonNode::setEmptyAnimation(int track, float mixDuration) {
    return state_ ? state_->setEmptyAnimation(track, mixDuration) : nullptr;
}

void SkeletonNode::setEmptyAnimations(float mixDuration) {
    if (state_) state_->setEmptyAnimations(mixDuration);
}

TrackEntry* SkeletonNode::addEmptyAnimation(int track, float mixDuration, float delay) {
    return state_ ? state_->addEmptyAnimation(track, mixDuration, delay) : nullptr;
}

void SkeletonNode::clearTrack(int track) {
    if (state_) state_->clearTrack(track);
}

void SkeletonNode::clearTracks() {
    if (state_) state_->clearTracks();
}

TrackEntry* SkeletonNode::getCurrent(int track) const {
    return state_ ? state_->getCurrent(track) : nullptr;
}

const Animation* SkeletonNode::findAnimation(std::string_view name) const {
    return data_ ? data_->findAnimation(name) : nullptr;
}

bool SkeletonNode::setMix(std::string_view from, std::string_view to, float duration) {
    return state_ && state_->data().setMix(from, to, duration);
}

void SkeletonNode::setToSetupPose() {
    if (skeleton_) skeleton_->setToSetupPose();
}

void SkeletonNode::setBonesToSetupPose() {
    if (skeleton_) skeleton_->setBonesToSetupPose();
}

void SkeletonNode::setSlotsToSetupPose() {
    if (skeleton_) skeleton_->setSlotsToSetupPose();
}

bool SkeletonNode::setSkin(std::string_view name) {
    return skeleton_ && skeleton_->setSkin(name);
}

Bone* SkeletonNode::findBone(std::string_view name) const {
    return skeleton_ ? skeleton_->findBone(name) : nullptr;
}

Slot* SkeletonNode::findSlot(std::string_view name) const {
    return skeleton_ ? skeleton_->findSlot(name) : nullptr;
}

// ---- listeners -----------------------------------------------------------------------------

SkeletonNode::EntryListeners* SkeletonNode::listenersOf(TrackEntry* entry) {
    if (!entry) return nullptr;
    // Keeps the existing record when the entry already has one, so setting a second kind of
    // listener does not lose the first. The hook on the entry is installed only with a new record.
    auto [it, added] = entryListeners_.try_emplace(entry);
    if (added)
        entry->setListener([this](TrackEntry& e, EventType type, const Event* event) {
            onTrackEntryEvent(e, type, event, e.loopCount());
        });
    // Growth of an unordered_map does not move its values, so this pointer holds until the record
    // is erased.
    return &it->second;
}

// Passing an empty function switches this listener off, because dispatch() skips empty ones; the
// entry's hook stays in place. The other setTrack...Listener methods work alike.
void SkeletonNode::setTrackStartListener(TrackEntry* entry, TrackListener listener) {
    if (EntryListeners* l = listenersOf(entry)) l->start = std::move(listener);
}

void SkeletonNode::setTrackInterruptListener(TrackEntry* entry, TrackListener listener) {
    if (EntryListeners* l = listenersOf(entry)) l->interrupt = std::move(listener);
}

void SkeletonNode::setTrackEndListener(TrackEntry* entry, TrackListener listener) {
    if (EntryListeners* l = listenersOf(entry)) l->end = std::move(listener);
}

void SkeletonNode::setTrackCompleteListener(TrackEntry* entry, TrackListener listener) {
    if (EntryListeners* l = listenersOf(entry)) l->complete = std::move(listener);
}

void SkeletonNode::setTrackDisposeListener(TrackEntry* entry, TrackListener listener) {
    if (EntryListeners* l = listenersOf(entry)) l->dispose = std::move(listener);
}

void SkeletonNode::setTrackEventListener(TrackEntry* entry, TrackEventListener listener) {
    if (EntryListeners* l = listenersOf(entry)) l->event = std::move(listener);
}

namespace {

// Calls a copy: the listener may replace itself.
template <class Listeners, class Event>
void dispatch(const Listeners& l, TrackEntry& entry, EventType type, const Event* event) {
    // Serves both EntryListeners and the struct of references in onAnimationStateEvent(), which
    // share these member names.
    switch (type) {
    case EventType::Start:
        if (auto f = l.start) f(entry);
        break;
    case EventType::Interrupt:
        if (auto f = l.interrupt) f(entry);
        break;
    case EventType::End:
        if (auto f = l.end) f(entry);
        break;
    case EventType::Complete:
        if (auto f = l.complete) f(entry);
        break;
    case EventType::Dispose:
        if (auto f = l.dispose) f(entry);
        break;
    case EventType::Event:
        // The listener takes the event by reference, so a null one cannot be passed on.
        if (event)
            if (auto f = l.event) f(entry, *event);
        break;
    }
}

} // namespace

void SkeletonNode::onTrackEntryEvent(TrackEntry& entry, EventType type, const Event* event,
                                     int /*loopCount*/) {
    auto it = entryListeners_.find(&entry);
    if (it == entryListeners_.end()) return;
    // Copies the whole record, because a listener may add or drop records while it runs, and the
    // iterator or the record could then be gone. Entries are keyed by address, so erasing at
    // dispose also keeps a later entry at the same address from inheriting these listeners.
    EntryListeners listeners = it->second;
    // The entry is gone after its dispose event; so are its listeners.
    if (type == EventType::Dispose) entryListeners_.erase(it);
    dispatch(listeners, entry, type, event);
}

void SkeletonNode::onAnimationStateEvent(TrackEntry& entry, EventType type, const Event* event,
                                         int /*loopCount*/) {
    // Holds references so that the six functions are not copied for each event; dispatch() copies
    // just the one it calls.
    struct {
        const TrackListener &start, &interrupt, &end, &complete, &dispose;
        const TrackEventListener& event;
    } node{onStart_, onInterrupt_, onEnd_, onComplete_, onDispose_, onEvent_};
    dispatch(node, entry, type, event);
}

// ---- frames and drawing --------------------------------------------------------------------

void SkeletonNode::update(float dt) {
    if (!state_) return;
    // A listener may remove this node from the scene; it stays alive until the frame's work ends.
    eng::RefPtr<SkeletonNode> keep(this);
    // With a time scale of 0.5, a dt of 0.02 advances the state by 0.01. At 0 no time passes, but
    // the pose is still applied.
    state_->update(dt * timeScale_);
    state_->apply(*skeleton_);
    // Must follow apply(), since world transforms are derived from the pose it has just written.
    skeleton_->updateWorldTransform();
}

void SkeletonNode::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld,
                        uint32_t) {
    if (!skeleton_) return;
    batch_.build(*skeleton_);
    // Nothing visible, so the drawer is not called.
    if (batch_.runs.empty()) return;
    DrawOptions options;
    const eng::Color3B c = displayedColor();
    // Turns 0 to 255 channels into 0 to 1; an opacity of 51 becomes an alpha of 0.2.
    options.tint = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, displayedOpacity() / 255.0f};
    options.program = program_.get();
    options.uniforms = uniforms_.get();
    drawer_.draw(renderer, globalZOrder(), nodeToWorld, batch_, options);
}

// The node keeps a reference to both. Leaving out the uniforms clears those set earlier.
void SkeletonNode::setProgram(eng::Program* program, eng::Uniforms* uniforms) {
    program_ = program;
    uniforms_ = uniforms;
}

// Updates are scheduled only between onEnter() and onExit(), so the animation stands still while
// the node is out of the scene.
void SkeletonNode::onEnter() {
    eng::Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::onExit() {
    eng::Node::onExit();
    unscheduleUpdate();
}

eng::Rect SkeletonNode::skeletonBounds() const {
    return skeleton_ ? skeleton_->bounds() : eng::Rect{};
}

eng::Rect SkeletonNode::skeletonBoundingBox() const {
    const eng::Rect b = skeletonBounds();
    // A negative scale swaps the edges: minX 10 and maxX 30 at scale -2 give x0 = -20 and x1 =
    // -60. The minimum, -60, is then the left edge and the width is 40; at position 100 the box
    // starts at 40.
    const float x0 = b.minX() * scaleX(), x1 = b.maxX() * scaleX();
    const float y0 = b.minY() * scaleY(), y1 = b.maxY() * scaleY();
    return {positionX() + std::min(x0, x1), positionY() + std::min(y0, y1), std::fabs(x1 - x0),
            std::fabs(y1 - y0)};
}

} // namespace skel
