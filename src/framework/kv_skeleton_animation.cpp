// KVSkeletonAnimation: creation, tracks and what they report.
#include "framework/kv_skeleton_animation.h"

#include "framework/kv_skeleton_data_cache.h"
#include "skeleton/animation.h"

#include <cmath>

KVSkeletonAnimation::KVSkeletonAnimation() : KVBase(*this, KVInstanceTypeSkeletonAnimation) {
    // Cascading makes this node's colour and opacity count for its children as well.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

KVSkeletonAnimation::~KVSkeletonAnimation() = default;

// The creators below that build a node themselves pass through here; their init function returns
// false to reject it, and clone relies on getting null then.
KVSkeletonAnimation*
KVSkeletonAnimation::make(const std::function<bool(KVSkeletonAnimation*)>& init) {
    return eng::createAutoreleased(new KVSkeletonAnimation(), init);
}

KVSkeletonAnimation* KVSkeletonAnimation::createWithData(KVSkeletonData* data) {
    if (!data || !data->data()) return nullptr;
    return make([&](KVSkeletonAnimation* n) {
        if (!n->initWithData(data->data())) return false;
        // Set only once the skeleton is initialised. Holding the shared data here is also what
        // lets clone take its first route.
        n->sharedData_ = data;
        return true;
    });
}

// Leaves sharedData_ unset, so a clone of such a node ends up sharing the bare skeleton data
// instead.
KVSkeletonAnimation*
KVSkeletonAnimation::createWithData(std::shared_ptr<const skel::SkeletonData> data) {
    if (!data) return nullptr;
    return make([&](KVSkeletonAnimation* n) { return n->initWithData(data); });
}

// Takes the data through the cache, so nodes made from the same files can share it. Null from the
// cache is caught in createWithData and gives a null node.
KVSkeletonAnimation* KVSkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                         const std::string& atlasFile, float) {
    return createWithData(
        KVSkeletonDataCache::getInstance()->addSkeletonData(jsonFile, atlasFile).get());
}

// The name comes without an extension: "hero" reads hero.json and hero.atlas.
KVSkeletonAnimation* KVSkeletonAnimation::createWithFile(const std::string& name, float scale) {
    return createWithFile(name + ".json", name + ".atlas", scale);
}

KVSkeletonAnimation* KVSkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                         const skel::Atlas* atlas, float scale) {
    return make([&](KVSkeletonAnimation* n) { return n->initWithFile(jsonFile, atlas, scale); });
}

KVSkeletonAnimation* KVSkeletonAnimation::createWithOwnData(const std::string& jsonFile,
                                                            const std::string& atlasFile,
                                                            float scale) {
    return make([&](KVSkeletonAnimation* n) {
        if (!n->initWithFile(jsonFile, atlasFile, scale)) return false;
        // The file names are noted so that clone can read the files again and give the copy data
        // of its own.
        n->skeletonDataFile_ = jsonFile;
        n->atlasFile_ = atlasFile;
        return true;
    });
}

// ---- tracks --------------------------------------------------------------------------------

skel::TrackEntry* KVSkeletonAnimation::playAnimation(const std::string& name, bool loop,
                                                     int track) {
    // playAnimationReverse leaves the whole node running backwards; this turns it forward again at
    // the same speed, so -0.5 becomes 0.5. A positive scale is left alone.
    if (timeScale() < 0) setTimeScale(-timeScale());
    return setAnimation(track, name, loop);
}

skel::TrackEntry* KVSkeletonAnimation::addAnimation(const std::string& name, bool loop, int track,
                                                    float delay) {
    // Qualified because this class's own addAnimation hides the base one, which takes the track
    // first. Unlike playAnimation, queuing leaves the time scale as it is.
    return skel::SkeletonNode::addAnimation(track, name, loop, delay);
}

skel::TrackEntry* KVSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop) {
    skel::TrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry) return nullptr;
    // The update below may run listeners that clear or replace the track. The weak handle shows
    // afterwards whether the entry still exists, so the caller gets null and not a dangling
    // pointer.
    std::weak_ptr<skel::TrackEntry> handle = entry->handle();
    // Read now, while the entry is known to exist. A duration of 2 s means advancing 1.99 s, or
    // about 20000 s when looping, just short of the end in both cases.
    const float duration = entry->animation().duration();
    // The jump must run forward at normal speed; a scale left over from earlier play would change
    // how far it goes.
    setTimeScale(1);
    // Straight to the end (to the end of many loops when looping, so that it can run backwards
    // for as long), poses there, then backwards. Only the skeleton advances: slot fades keep
    // their own time.
    skel::SkeletonNode::update((loop ? duration * 10000.0f : duration) - 0.01f);
    // The base update was called directly, so the bindings that this class's own update refreshes
    // have to be brought to the new pose here.
    updateBindings();
    // Applies to the whole node, so other tracks run backwards too, until playAnimation or
    // setTimeScale changes it.
    setTimeScale(-1);
    auto alive = handle.lock();
    return alive ? alive.get() : nullptr;
}

void KVSkeletonAnimation::stopAnimation(int track) {
    clearTrack(track);
}

void KVSkeletonAnimation::stopAllAnimation() {
    clearTracks();
}

// Stops this one entry through its own time scale while other tracks go on. The former scale is
// not kept, which is why resumeAnimation asks for one.
void KVSkeletonAnimation::pauseAnimation(skel::TrackEntry* entry) {
    if (entry) entry->setTimeScale(0);
}

void KVSkeletonAnimation::resumeAnimation(skel::TrackEntry* entry, float scale) {
    if (entry) entry->setTimeScale(scale);
}

void KVSkeletonAnimation::seekAnimation(skel::TrackEntry* entry, float time) {
    if (entry) entry->setTrackTime(time);
}

const skel::Animation* KVSkeletonAnimation::getAnimation(const std::string& name) const {
    return findAnimation(name);
}

const skel::EventData* KVSkeletonAnimation::getEvent(const std::string& name) const {
    // Null as well while the node has no skeleton data.
    return skeletonData() ? skeletonData()->findEvent(name) : nullptr;
}

float KVSkeletonAnimation::getAnimationEventTime(const std::string& animation,
                                                 const std::string& eventName,
                                                 const std::string& eventText,
                                                 int timelineIndex) const {
    // An unknown animation gives -1. An empty eventText is handed on as null and not as a text to
    // compare with.
    const skel::Animation* a = getAnimation(animation);
    if (!a) return -1.0f;
    return a->findEventTime(eventName, eventText.empty() ? nullptr : &eventText, timelineIndex);
}

// Asks the track as it is now, so a free track or an empty animation gives an empty name.
// getAnimationName gives the name recorded at the last start instead, which can outlast the entry.
std::string KVSkeletonAnimation::getPlayingAnimationName(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    if (!entry || entry->isEmptyAnimation()) return "";
    return entry->animation().name();
}

std::string KVSkeletonAnimation::getAnimationName(int track) const {
    auto it = trackAnimationNames_.find(track);
    return it == trackAnimationNames_.end() ? "" : it->second;
}

bool KVSkeletonAnimation::isAnimationLoop(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    return entry && entry->loop();
}

// A track with nothing on it counts as completed. The time is compared with a single run of the
// animation, whether or not the entry loops.
bool KVSkeletonAnimation::isSkeletonAniCompleted(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    return !entry || entry->trackTime() >= entry->animation().duration();
}

void KVSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to,
                                          float duration) {
    setMix(from, to, duration);
}

// Sets the mix in both directions for each pair of different names: three names make six mixes.
void KVSkeletonAnimation::setAnimationMix(const std::vector<std::string>& names, float duration) {
    for (const std::string& from : names)
        for (const std::string& to : names)
            if (from != to) setMix(from, to, duration);
}

void KVSkeletonAnimation::onAnimationStateEvent(skel::TrackEntry& entry, skel::EventType type,
                                                const skel::Event* event, int loopCount) {
    // Recorded before the base handler runs, so whatever that notifies already finds the new name
    // through getAnimationName. Empty animations are skipped and leave the previous name in place.
    if (type == skel::EventType::Start && !entry.isEmptyAnimation())
        trackAnimationNames_[entry.trackIndex()] = entry.animation().name();
    skel::SkeletonNode::onAnimationStateEvent(entry, type, event, loopCount);
}

// ---- copies and life cycle -----------------------------------------------------------------

KVBase* KVSkeletonAnimation::clone(bool copyTouch, bool cloneEngineChildren) {
    // Tries three sources in turn: the shared data, then a fresh read of the files for a node that
    // owns its data, then this node's own skeleton data. Each later one is used only if no copy
    // exists yet.
    KVSkeletonAnimation* copy = nullptr;
    if (sharedData_)
        copy = createWithData(sharedData_.get());
    else if (ownsSkeletonData() && !skeletonDataFile_.empty())
        copy = createWithFile(skeletonDataFile_, atlasFile_, 1.0f);
    // Files that cannot be read again (or none known): the same data serves.
    if (!copy) copy = createWithData(skeletonData());
    if (!copy) return nullptr;
    // Passed on by hand, as the createWithData routes do not set them; a copy of the copy can then
    // still find the files.
    copy->skeletonDataFile_ = skeletonDataFile_;
    copy->atlasFile_ = atlasFile_;
    KVBase::copyProperties(this, copy, copyTouch);
    copy->setOpacity(opacity());
    copy->setColor(color());
    // Comes last, once the copy has its own properties, colour and opacity.
    cloneSubNodes(this, copy, copyTouch, cloneEngineChildren);
    return copy;
}

// Lighter than clone: it uses this node's skeleton data directly, reads no files and leaves out
// the sub-nodes. copyTouch matters only together with copyProperties.
KVSkeletonAnimation* KVSkeletonAnimation::cloneWithSkeletonData(bool copyProperties,
                                                                bool copyTouch) {
    KVSkeletonAnimation* copy = createWithData(skeletonData());
    if (!copy) return nullptr;
    copy->skeletonDataFile_ = skeletonDataFile_;
    copy->atlasFile_ = atlasFile_;
    if (copyProperties) {
        KVBase::copyProperties(this, copy, copyTouch);
        copy->setOpacity(opacity());
        copy->setColor(color());
    }
    return copy;
}

void KVSkeletonAnimation::applyProgram(eng::Program* program) {
    setProgram(program);
}

void KVSkeletonAnimation::onEnter() {
    doOnEnter();
    skel::SkeletonNode::onEnter();
}

void KVSkeletonAnimation::onExit() {
    doOnExit();
    skel::SkeletonNode::onExit();
}

void KVSkeletonAnimation::update(float dt) {
    eng::RefPtr<KVSkeletonAnimation> keep(this); // listeners may remove the node meanwhile
    // The order matters: the skeleton takes its new pose first, the bindings then follow that
    // pose, and the fades advance by the same dt at the end.
    skel::SkeletonNode::update(dt);
    updateBindings();
    advanceFades(dt);
}
