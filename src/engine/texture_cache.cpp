/*
 * Keeps textures in a hashed table by key and loads picture files into it, either at once or
 * through one worker thread. A synchronous request tries the remembered names, then the keys, then
 * the resolved full path, and decodes the file only when all three miss. An asynchronous request
 * joins or starts a load for its path; the worker decodes, and a posted call to deliver inserts
 * the texture and answers the requests still bound. mutex_ guards the table and the names,
 * loadMutex_ the requests and the queue, and neither is taken while the other is held.
 */
#include "engine/texture_cache.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/scheduler.h"

#include <algorithm>

namespace eng {

namespace {
constexpr const char* kTag = "TextureCache";
// More picture names than any pack holds: endless odd names start the memory afresh.
constexpr size_t kMaxAliases = 8192;
} // namespace

TextureCache& TextureCache::instance() {
    // Never destroyed: textures may be released by nodes that die late.
    static TextureCache* cache = new TextureCache;
    return *cache;
}

TextureCache::TextureCache(const FileUtils* files, Scheduler* scheduler)
    : files_(files ? files : &FileUtils::instance()),
      scheduler_(scheduler ? scheduler : &Director::instance().scheduler()),
      shared_(std::make_shared<Shared>()) {
    shared_->cache = this;
    // The handler captures this, so the destructor has to take it back.
    purgeHandler_ = Director::instance().addPurgeHandler([this] { removeUnusedTextures(); });
}

TextureCache::~TextureCache() {
    {
        // Calls already posted find a null cache from here on and do nothing, so they may outlive
        // this object in the engine queue.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->cache = nullptr;
    }
    {
        // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
        // through the wake-up.
        std::lock_guard<std::mutex> lock(loadMutex_);
        stopping_ = true;
    }
    loadWake_.notify_all();
    // A picture being decoded is finished first, so this can block for that long. The members the
    // worker uses must stay alive until it returns.
    if (worker_.joinable()) worker_.join();
    Director::instance().removePurgeHandler(purgeHandler_);
}

std::string TextureCache::fullPathOf(std::string_view name) const {
    if (name.empty()) return {};
    return files_->fullPathForFilename(name);
}

Texture* TextureCache::findLocked(std::string_view key, const std::string& fullPath) const {
    auto it = textures_.find(key);
    if (it == textures_.end() && !fullPath.empty()) it = textures_.find(fullPath);
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::aliasLocked(std::string_view name, uint64_t version) {
    // Versions only move forward here. With the table at 5, a caller bringing 6 empties it and
    // moves it to 6; a later caller still holding 5 gets no answer and leaves the newer names
    // alone.
    if (version > aliasVersion_) { // names may resolve otherwise now
        aliases_.clear();
        aliasVersion_ = version;
    }
    if (version != aliasVersion_) return nullptr; // an answer older than the table's
    auto it = aliases_.find(name);
    return it == aliases_.end() ? nullptr : it->second;
}

void TextureCache::rememberLocked(std::string_view name, uint64_t version, Texture* texture) {
    // A name resolved under an older version is not stored: the search may have changed between
    // resolving and storing, and the name could now mean another file.
    if (!texture || version != aliasVersion_) return;
    // A key of that very name, put in since the name was looked up, comes first.
    if (auto it = textures_.find(name); it != textures_.end() && it->second.get() != texture)
        return;
    // Forgetting the names costs only a slower next look-up; the textures themselves stay.
    if (aliases_.size() >= kMaxAliases) aliases_.clear();
    aliases_.try_emplace(std::string(name), texture);
}

Texture* TextureCache::insertLocked(const std::string& key, Image image) {
    // Texture::create hands its reference to the calling thread's pool; a scoped pool
    // gives it back at once, whichever thread this is, so the table holds the only one.
    AutoreleasePool pool;
    Texture* texture = Texture::create(std::move(image));
    // An empty image ends here, before the table or the remembered names are touched.
    if (!texture) return nullptr;
    texture->setKey(key);
    textures_[key] = texture;
    aliases_.clear(); // the key may be a name that led elsewhere
    return texture;
}

// ---- synchronous ---------------------------------------------------------------------

Texture* TextureCache::knownLocked(std::string_view name, uint64_t version) {
    // A name asked for before, as a key or as a file name, is one search of the
    // names; a key is then remembered as leading to itself.
    if (Texture* t = aliasLocked(name, version)) return t;
    auto it = textures_.find(name);
    // A miss says only that the name is no key. It may still be a file name, which the caller has
    // to resolve.
    if (it == textures_.end()) return nullptr;
    rememberLocked(name, version, it->second.get());
    return it->second.get();
}

Texture* TextureCache::addImage(std::string_view name) {
    if (!name.empty()) { // the common case without the owning pointer's count traffic
        // Read before the look-up, so a remembered name is judged by the version in force when the
        // request began.
        const uint64_t version = files_->resolutionVersion();
        std::lock_guard<std::mutex> lock(mutex_);
        if (Texture* t = knownLocked(name, version)) return t; // the table keeps it alive
    }
    return acquireImage(name).get(); // the table keeps it alive
}

RefPtr<Texture> TextureCache::acquireImage(std::string_view name) {
    if (name.empty()) {
        ENG_WARN(kTag, "a picture without a name");
        return nullptr;
    }
    const uint64_t version = files_->resolutionVersion(); // before the name is resolved
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The owning pointer is built before the lock is let go, so a removal on another thread
        // cannot free the texture in between.
        if (Texture* t = knownLocked(name, version)) return t;
    }
    const std::string fullPath = fullPathOf(name);
    if (fullPath.empty()) {
        ENG_WARN(kTag, "no picture file \"%.*s\"", int(name.size()), name.data());
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Another name may have led to the same file already. Remembering this one spares the path
        // search next time.
        if (Texture* t = findLocked(fullPath, {})) {
            rememberLocked(name, version, t);
            return t;
        }
    }
    // Decoded outside the lock: a large picture must not stall the engine thread's look-ups.
    Image image = Image::decode(files_->getDataFromFile(fullPath));
    if (image.empty()) {
        ENG_WARN(kTag, "cannot use the picture \"%s\"", fullPath.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    Texture* texture = findLocked(fullPath, {}); // another thread may have been quicker
    if (!texture) texture = insertLocked(fullPath, std::move(image));
    // Comes after the insertion, which empties the remembered names; the other way round, this
    // name would be lost at once.
    rememberLocked(name, version, texture);
    return texture;
}

Texture* TextureCache::addImage(Image image, const std::string& key) {
    if (key.empty()) {
        ENG_WARN(kTag, "a picture needs a key");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before the image is looked at, so a key in use answers its texture even when the new
    // image is empty.
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    return insertLocked(key, std::move(image));
}

Texture* TextureCache::textureForKey(std::string_view key) const {
    if (key.empty()) return nullptr;
    {
        // Keys are tried before any path search, so pictures made in code are found without one.
        // The lock is let go while the path is resolved.
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    }
    const std::string fullPath = fullPathOf(key);
    if (fullPath.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return findLocked(fullPath, {});
}

std::string TextureCache::keyForTexture(const Texture* texture) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The table is hashed by key, so finding a texture means walking all of it.
    for (const auto& [key, t] : textures_)
        if (t.get() == texture) return key;
    return {};
}

// ---- asynchronous --------------------------------------------------------------------

void TextureCache::post(std::function<void(TextureCache&)> work) {
    // The posted call holds the shared block and not this, so it can learn that the cache is gone
    // without reading a destroyed object.
    std::shared_ptr<Shared> shared = shared_;
    scheduler_->runOnEngineThread([shared, work = std::move(work)] {
        TextureCache* cache;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            cache = shared->cache;
        }
        if (cache) work(*cache);
    });
}

bool TextureCache::takeBinding(uint64_t id) {
    std::lock_guard<std::mutex> lock(loadMutex_);
    // Bindings are sorted by path, not by id, hence the walk. Erasing the entry makes a second
    // call with the same id answer false.
    for (auto it = bound_.begin(); it != bound_.end(); ++it)
        if (it->second == id) {
            bound_.erase(it);
            return true;
        }
    return false;
}

void TextureCache::addImageAsync(std::string_view name, LoadedCallback onLoaded,
                                 FailedCallback onFailed) {
    const std::string fullPath = fullPathOf(name);
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(loadMutex_);
        // The request is bound before its outcome is known, so an unbind reaches it in each case:
        // missing file, cached texture or load. Bindings go by full path, so two names of one file
        // share them, and unbinding either name forgets both.
        id = nextRequest_++;
        bound_.emplace(fullPath.empty() ? std::string(name) : fullPath, id);
    }
    if (fullPath.empty()) {
        ENG_WARN(kTag, "no picture file \"%.*s\" to load", int(name.size()), name.data());
        post([n = std::string(name), id, onFailed = std::move(onFailed)](TextureCache& cache) {
            if (cache.takeBinding(id) && onFailed) onFailed(n);
        });
        return;
    }
    RefPtr<Texture> cached;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cached = findLocked(name, fullPath);
    }
    if (cached) {
        // The captured owning pointer keeps the texture alive until the callback, even if the
        // cache drops it in the meantime.
        post([id, cached, onLoaded = std::move(onLoaded)](TextureCache& cache) {
            if (cache.takeBinding(id) && onLoaded) onLoaded(cached.get());
        });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(loadMutex_);
        auto it = inFlight_.find(fullPath);
        // Only the first request for a path queues it. Three requests before the load ends make
        // one queue entry with three callbacks, and this also holds while the worker is decoding,
        // since the entry leaves inFlight_ only afterwards.
        if (it == inFlight_.end()) {
            it = inFlight_.emplace(fullPath, Load{std::string(name), fullPath, {}}).first;
            queue_.push_back(fullPath);
        }
        it->second.requests.push_back({id, std::move(onLoaded), std::move(onFailed)});
        ensureWorker();
    }
    loadWake_.notify_one();
}

void TextureCache::ensureWorker() {
    // Called with loadMutex_ held.
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
}

void TextureCache::workerLoop() {
    std::unique_lock<std::mutex> lock(loadMutex_);
    for (;;) {
        loadWake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Tested before the queue is read, so loads still waiting are abandoned at shutdown.
        if (stopping_) return;
        std::string fullPath = std::move(queue_.front());
        queue_.pop_front();
        working_ = true;
        // Unlocked for the slow part, so that new requests can queue or join this load meanwhile.
        lock.unlock();

        // Whole-file reads are safe on this thread; the picture is only decoded here,
        // the texture itself is made on the engine thread.
        Image image = Image::decode(files_->getDataFromFile(fullPath));

        lock.lock();
        working_ = false;
        auto it = inFlight_.find(fullPath);
        if (it != inFlight_.end()) {
            // Copying the posted function copies a shared pointer, not the pixels and the
            // callbacks.
            auto payload =
                std::make_shared<std::pair<Load, Image>>(std::move(it->second), std::move(image));
            inFlight_.erase(it);
            // Queued before the lock is let go, so whoever waits for the loads finds the
            // answer already in the engine queue.
            post(
                [payload](TextureCache& cache) { cache.deliver(payload->first, payload->second); });
        }
        // Empty means nothing is queued or being decoded, which is what waitForAsyncLoads waits
        // for.
        if (inFlight_.empty()) loadIdle_.notify_all();
    }
}

void TextureCache::deliver(const Load& load, const Image& image) {
    RefPtr<Texture> texture;
    if (!image.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A synchronous load or an earlier delivery may have put the file in meanwhile. That
        // texture is kept, so its holders and the new callers share one.
        texture = findLocked(load.fullPath, {});
        if (!texture) texture = insertLocked(load.fullPath, image);
    }
    if (!texture) ENG_WARN(kTag, "cannot use the picture \"%s\"", load.fullPath.c_str());
    for (const Request& r : load.requests) {
        // Asked just before each callback, so a callback that unbinds the name also silences the
        // requests after it in this load.
        if (!takeBinding(r.id)) continue;
        if (texture) {
            if (r.onLoaded) r.onLoaded(texture.get());
        } else if (r.onFailed) {
            r.onFailed(load.name);
        }
    }
}

void TextureCache::unbindImageAsync(std::string_view name) {
    const std::string fullPath = fullPathOf(name);
    std::lock_guard<std::mutex> lock(loadMutex_);
    // Requests whose file was not found are bound under the plain name, the others under the full
    // path. Each erase drops every request under its key.
    bound_.erase(std::string(name));
    if (!fullPath.empty()) bound_.erase(fullPath);
}

void TextureCache::unbindAllImageAsync() {
    std::lock_guard<std::mutex> lock(loadMutex_);
    bound_.clear();
}

size_t TextureCache::pendingAsyncLoads() const {
    std::lock_guard<std::mutex> lock(loadMutex_);
    // Counts files, not callbacks: three requests joined to one load count as one.
    return inFlight_.size();
}

void TextureCache::waitForAsyncLoads() const {
    std::unique_lock<std::mutex> lock(loadMutex_);
    loadIdle_.wait(lock, [this] { return inFlight_.empty(); });
}

// ---- removal -------------------------------------------------------------------------

bool TextureCache::removeTexture(const Texture* texture) {
    if (!texture) return false;
    RefPtr<Texture> dropped; // released after the lock
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.get() == texture) {
            dropped = std::move(it->second);
            textures_.erase(it);
            aliases_.clear();
            return true;
        }
    return false;
}

bool TextureCache::removeTextureForKey(std::string_view key) {
    if (key.empty()) return false;
    std::string fullPath;
    {
        // The lock is dropped before the path search below, which is needed only when the name is
        // no key.
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = textures_.find(key); it != textures_.end()) {
            textures_.erase(it);
            aliases_.clear();
            return true;
        }
    }
    fullPath = fullPathOf(key);
    if (fullPath.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    aliases_.clear();
    return textures_.erase(fullPath) > 0;
}

size_t TextureCache::removeUnusedTextures() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t removed = 0;
    aliases_.clear();
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of one is the table's own reference. acquireImage takes its reference under the
        // same lock, so it cannot pick up a texture while it is being dropped here.
        if (it->second->referenceCount() == 1) {
            it = textures_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void TextureCache::removeAllTextures() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The remembered names hold plain pointers, so they must go along with the textures they point
    // to.
    aliases_.clear();
    textures_.clear();
}

size_t TextureCache::textureCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return textures_.size();
}

std::vector<std::string> TextureCache::keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& entry : textures_)
        out.push_back(entry.first);
    // Hash order is arbitrary; sorting gives callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace eng
