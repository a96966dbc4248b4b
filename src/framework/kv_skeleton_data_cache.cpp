/*
 * Keeps one counted entry for each JSON path and reads the files only on a miss. The atlas is read
 * first because the skeleton reader needs it, and both then go into a single KVSkeletonData. The
 * mutex covers just the map and the loader variable, not file reading or the loader's own work,
 * and removals move entries out so that they are released after unlocking. An asynchronous add
 * goes to the installed loader or, without one, runs in place.
 */
#include "framework/kv_skeleton_data_cache.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "skeleton/engine_atlas.h"

#include <vector>

namespace {
constexpr const char* kTag = "KVUtils";
}

KVSkeletonDataCache* KVSkeletonDataCache::getInstance() {
    static KVSkeletonDataCache* cache = new KVSkeletonDataCache(); // lives for the process
    return cache;
}

eng::RefPtr<KVSkeletonData> KVSkeletonDataCache::addSkeletonData(const std::string& jsonFile,
                                                                 const std::string& atlasFile) {
    // The JSON path alone is the key: a hit ignores atlasFile, so the answer keeps the atlas it
    // was first read with.
    if (auto cached = getSkeletonData(jsonFile)) return cached;

    // Built without the lock: reading a skeleton takes a while, and the engine thread must not
    // wait for a worker's file.
    std::string error;
    std::unique_ptr<skel::Atlas> atlas = skel::readEngineAtlas(atlasFile, &error);
    if (!atlas) {
        ENG_ERROR(kTag, "create spine atlas failed: %s, %s", jsonFile.c_str(), atlasFile.c_str());
        return nullptr;
    }
    // The string is reused, so text left by the atlas read must not be logged as a JSON error.
    error.clear();
    std::shared_ptr<skel::SkeletonData> data =
        skel::readEngineSkeleton(jsonFile, atlas.get(), 1, &error);
    if (!error.empty())
        ENG_ERROR(kTag, "create spine read skeleton data file error: %s, %s, %s", error.c_str(),
                  jsonFile.c_str(), atlasFile.c_str());
    if (!data) {
        ENG_ERROR(kTag, "create spine data failed: %s, %s", jsonFile.c_str(), atlasFile.c_str());
        return nullptr;
    }
    // adopt takes over the one reference createOwned hands out; a surplus one would keep
    // removeUnusedSkeletonData from ever seeing a count of 1.
    auto made = eng::RefPtr<KVSkeletonData>::adopt(
        KVSkeletonData::createOwned(std::move(data), std::move(atlas)));

    // Another thread may have cached the same file meanwhile: its entry wins, ours is dropped
    // (after the lock is let go, by `made` going out of scope).
    std::lock_guard lock(mutex_);
    auto [it, inserted] = entries_.try_emplace(jsonFile, made);
    return it->second;
}

eng::RefPtr<KVSkeletonData>
KVSkeletonDataCache::getSkeletonData(const std::string& jsonFile) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(jsonFile);
    return it == entries_.end() ? nullptr : it->second;
}

void KVSkeletonDataCache::removeSkeletonData(const std::string& jsonFile) {
    eng::RefPtr<KVSkeletonData> dropped; // released outside the lock
    std::lock_guard lock(mutex_);
    auto it = entries_.find(jsonFile);
    if (it == entries_.end()) return;
    dropped = std::move(it->second);
    entries_.erase(it);
}

size_t KVSkeletonDataCache::removeUnusedSkeletonData() {
    std::vector<eng::RefPtr<KVSkeletonData>> dropped; // released outside the lock
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A count of 1 is the map's own reference. New ones are copied out of the map under this
        // mutex, so none can appear between test and erase.
        if (it->second->referenceCount() == 1) {
            dropped.push_back(std::move(it->second));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return dropped.size();
}

void KVSkeletonDataCache::removeAllSkeletonData() {
    std::map<std::string, eng::RefPtr<KVSkeletonData>, std::less<>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
}

size_t KVSkeletonDataCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

KVSkeletonDataCache::AsyncLoader KVSkeletonDataCache::setAsyncLoader(AsyncLoader loader) {
    std::lock_guard lock(mutex_);
    std::swap(asyncLoader_, loader);
    return loader;
}

void KVSkeletonDataCache::addSkeletonDataAsync(const std::string& jsonFile,
                                               const std::string& atlasFile, void* user,
                                               AsyncDone done) {
    AsyncLoader loader;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the call runs unlocked: a loader that calls addSkeletonData on this
        // thread would otherwise block on the non-recursive mutex.
        loader = asyncLoader_;
    }
    if (loader) {
        loader(jsonFile, atlasFile, user, std::move(done));
        return;
    }
    addSkeletonData(jsonFile, atlasFile);
    if (!done) return;
    eng::Director::instance().scheduler().runOnEngineThread(
        [jsonFile, atlasFile, user, done = std::move(done)] { done(jsonFile, atlasFile, user); });
}
