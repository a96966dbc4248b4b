#pragma once
// Textures by key. A picture file is loaded once and kept under its full path
// (found through the file utilities' search paths, so a language folder in front
// decides which file a name means); pictures made in code are kept under a key
// of their own ("_K_KV_SC" for the last screenshot, for instance). Every look-up
// by name tries the name as a key first, then its full path.
//
// Asynchronous loads read and decode on a worker thread and call back on the
// engine thread (through the scheduler's engine-thread queue), once per request:
// the success callback with the texture, or the failure callback with the name.
// Requests for a file already cached or already on its way are answered from
// that one load. Callbacks come at a later tick, never inside the request.
//
// The cache holds one reference to each texture. removeUnusedTextures drops the
// ones nobody else holds (the director's purge calls it). The table is locked, so
// the preloader's workers may load synchronously (acquireImage) while the engine
// thread draws; everything else, and every callback, is for the engine thread.
#include "engine/image.h"
#include "engine/ref.h"
#include "engine/texture.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils;
class Scheduler;

class TextureCache {
  public:
    using LoadedCallback = std::function<void(Texture* texture)>;
    using FailedCallback = std::function<void(const std::string& name)>;

    // The process-wide cache (on the process-wide files and the director's scheduler),
    // registered with the director's purge. Made on first use: let that be on the
    // engine thread (start-up), before any worker uses it.
    static TextureCache& instance();

    // Null: the process-wide files / the director's scheduler.
    explicit TextureCache(const FileUtils* files = nullptr, Scheduler* scheduler = nullptr);
    // Stops the worker; callbacks not yet delivered are dropped.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // ---- synchronous (engine thread) -------------------------------------------
    // The texture of a picture file, loaded now if needed; null with a log line when
    // the file is missing or broken. The cache keeps it; retain it to keep it longer.
    Texture* addImage(std::string_view name);
    // A picture made in code, under a key. A key already in use keeps its texture,
    // which is answered instead (remove the key first to replace it).
    Texture* addImage(Image image, const std::string& key);
    // By key, or by the full path of a file name; null when not cached.
    Texture* textureForKey(std::string_view key) const;
    bool contains(std::string_view key) const { return textureForKey(key) != nullptr; }
    // The key a cached texture is kept under (empty when it is not cached).
    std::string keyForTexture(const Texture* texture) const;

    // ---- from any thread --------------------------------------------------------
    // The same as addImage(name), answering an owning pointer (safe on a worker).
    RefPtr<Texture> acquireImage(std::string_view name);

    // ---- asynchronous -------------------------------------------------------------
    void addImageAsync(std::string_view name, LoadedCallback onLoaded,
                       FailedCallback onFailed = {});
    // Forgets the callbacks of the requests for a name (the load itself goes on).
    void unbindImageAsync(std::string_view name);
    void unbindAllImageAsync();
    // Requests read or decoded, or waiting for that.
    size_t pendingAsyncLoads() const;
    // Blocks until the worker has finished every request so far (their callbacks
    // then wait in the engine-thread queue). For hosts and tests.
    void waitForAsyncLoads() const;

    // ---- removal -------------------------------------------------------------------
    bool removeTexture(const Texture* texture);
    // By key, or by the full path of a file name.
    bool removeTextureForKey(std::string_view key);
    // Drops every texture only the cache holds; answers how many went.
    size_t removeUnusedTextures();
    void removeAllTextures();
    size_t textureCount() const;
    std::vector<std::string> keys() const;

  private:
    struct Request {
        uint64_t id;
        LoadedCallback onLoaded;
        FailedCallback onFailed;
    };
    struct Load {
        std::string name;     // as first asked
        std::string fullPath; // the key it will have
        std::vector<Request> requests;
    };
    // What callbacks in the engine queue hold, so they know the cache is gone.
    struct Shared {
        std::mutex mutex;
        TextureCache* cache = nullptr;
    };

    std::string fullPathOf(std::string_view name) const;
    Texture* findLocked(std::string_view key, const std::string& fullPath) const;
    Texture* insertLocked(const std::string& key, Image image);
    void ensureWorker();
    void workerLoop();
    void deliver(const Load& load, const Image& image);
    // Whether a request is still bound (and forgets it: each one is answered once).
    bool takeBinding(uint64_t id);
    void post(std::function<void(TextureCache&)> work);

    const FileUtils* files_;
    Scheduler* scheduler_;
    std::shared_ptr<Shared> shared_;
    int purgeHandler_ = 0;

    // Hashed: every sprite of a layout asks for its picture, under keys (full
    // paths) that share long prefixes.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    mutable std::mutex mutex_; // the table and the names
    std::unordered_map<std::string, RefPtr<Texture>, KeyHash, std::equal_to<>> textures_;
    // The texture each picture name led to (through its full path, or as a key),
    // so asking again is one search of short names. Good while the
    // file utilities resolve names as they did (aliasVersion_) and the table is
    // unchanged: any insertion or removal forgets them all.
    std::unordered_map<std::string, Texture*, KeyHash, std::equal_to<>> aliases_;
    uint64_t aliasVersion_ = 0;
    Texture* aliasLocked(std::string_view name, uint64_t version);
    Texture* knownLocked(std::string_view name, uint64_t version);
    void rememberLocked(std::string_view name, uint64_t version, Texture* texture);

    mutable std::mutex loadMutex_; // the requests
    mutable std::condition_variable loadWake_;
    mutable std::condition_variable loadIdle_;
    std::deque<std::string> queue_;                           // full paths waiting for the worker
    std::map<std::string, Load, std::less<>> inFlight_;       // by full path, including queued ones
    std::multimap<std::string, uint64_t, std::less<>> bound_; // full path -> live request ids
    uint64_t nextRequest_ = 1;
    bool working_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace eng
