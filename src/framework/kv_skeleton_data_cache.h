#pragma once
// The process-wide cache of skeleton data by JSON path. Built on the engine thread or on the
// preloader's workers: every access takes the cache's own mutex, and the data is read-only once
// cached. Entries stay until removed or until a clean-up finds that only the cache holds them.
//
//     auto data = KVSkeletonDataCache::getInstance()->addSkeletonData("x.json", "x.atlas");
//     KVSkeletonAnimation* node = KVSkeletonAnimation::createWithData(data);
#include "engine/ref.h"
#include "framework/kv_skeleton_data.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class KVSkeletonDataCache {
  public:
    // Called on the engine thread when an asynchronous add has finished (with or without data).
    using AsyncDone =
        std::function<void(const std::string& jsonFile, const std::string& atlasFile, void* user)>;
    // What hands an asynchronous add to the background loader (the preloader installs one).
    using AsyncLoader = std::function<void(const std::string& jsonFile,
                                           const std::string& atlasFile, void* user, AsyncDone)>;

    static KVSkeletonDataCache* getInstance();

    // The cached data of jsonFile, else reads the atlas and the JSON (through the file
    // utilities) and caches them. Null, with a log line, when they cannot be read. Two threads
    // adding the same file at once get the same entry. The answer holds a reference of its own.
    eng::RefPtr<KVSkeletonData> addSkeletonData(const std::string& jsonFile,
                                                const std::string& atlasFile);
    // Null when not cached.
    eng::RefPtr<KVSkeletonData> getSkeletonData(const std::string& jsonFile) const;
    void removeSkeletonData(const std::string& jsonFile);
    // Drops every entry nobody but the cache holds; answers how many went.
    size_t removeUnusedSkeletonData();
    void removeAllSkeletonData();
    size_t size() const;

    // Loads in the background and calls done(jsonFile, atlasFile, user) on the engine thread
    // afterwards. Without a background loader the add runs at once and done comes a tick later.
    void addSkeletonDataAsync(const std::string& jsonFile, const std::string& atlasFile, void* user,
                              AsyncDone done);
    // Answers the loader it replaces (empty when there was none).
    AsyncLoader setAsyncLoader(AsyncLoader loader);

  private:
    KVSkeletonDataCache() = default;
    ~KVSkeletonDataCache() = default;

    mutable std::mutex mutex_;
    std::map<std::string, eng::RefPtr<KVSkeletonData>, std::less<>> entries_;
    AsyncLoader asyncLoader_;
};
