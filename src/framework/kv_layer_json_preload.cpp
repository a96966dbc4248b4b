#include "framework/kv_layer_json_preload.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "framework/kv_preload_scan.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kTag = "KVUtils";
constexpr const char* kCheckKey = "onCheckPreloadTimer";
constexpr const char* kAllCompletedKey = "onAsyncLoadImageAllCompleted";
constexpr int kWorkers = 2;

// Stops the process-wide preloader's workers when statics are destroyed. Statics go in the
// reverse order of their making, so everything with a destructor that a worker may be using
// when the process ends is made before this: the file utilities, the JSON reader's tables,
// the caches and the skeleton runtime's picture registry.
struct StopAtExit {
    KVLayerJsonPreload* preload;
    ~StopAtExit() { preload->shutdown(); }
};

} // namespace

KVLayerJsonPreload* KVLayerJsonPreload::getInstance() {
    static KVLayerJsonPreload* instance = [] {
        eng::FileUtils::instance();
        eng::TextureCache::instance();
        eng::JsonDocument::parse("{}");
        prepareSkeletonCache();
        auto* preload = new KVLayerJsonPreload(Services{});
        preload->installAsSkeletonCacheLoader();
        return preload;
    }();
    static StopAtExit stopAtExit{instance};
    return instance;
}

KVLayerJsonPreload* KVLayerJsonPreload::create(Services services) {
    return eng::createAutoreleased(new KVLayerJsonPreload(std::move(services)),
                                   [](KVLayerJsonPreload*) { return true; });
}

KVLayerJsonPreload::KVLayerJsonPreload(Services services)
    : files_(services.files ? services.files : &eng::FileUtils::instance()),
      textures_(services.textures ? services.textures : &eng::TextureCache::instance()),
      scheduler_(services.scheduler ? services.scheduler : &eng::Director::instance().scheduler()),
      events_(services.events ? services.events : &eng::Director::instance().eventDispatcher()),
      loadSkeleton_(services.loadSkeleton ? std::move(services.loadSkeleton)
                                          : skeletonCacheLoader()) {
    runningWorkers_.store(kWorkers, std::memory_order_release);
    workers_.reserve(kWorkers);
    for (int i = 0; i < kWorkers; ++i)
        workers_.emplace_back([this] { parseJsonThreadRun(); });
}

KVLayerJsonPreload::~KVLayerJsonPreload() {
    shutdown();
    scheduler_->unscheduleAllForTarget(this);
}

void KVLayerJsonPreload::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        stopping_ = true;
        dropped.swap(requestQueue_);
        unfinished_ -= static_cast<int>(dropped.size());
    }
    wake_.notify_all();
    idle_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
    const auto requests = std::count_if(dropped.begin(), dropped.end(),
                                        [](const Job& job) { return job.request != nullptr; });
    if (requests == 0) return;
    ENG_WARN(kTag, "preload: %zu requests dropped at shutdown", size_t(requests));
    // They will have no result to take.
    taskCount_ -= static_cast<int>(requests);
    if (taskCount_ <= 0) {
        taskCount_ = 0;
        scheduler_->unschedule(this, kCheckKey);
    }
}

// ---- requests (engine thread) ------------------------------------------------------------

void KVLayerJsonPreload::asyncPreload(const std::string& fileName, void* userData,
                                      PreloadCallback callback) {
    if (shutDown_) {
        ENG_WARN(kTag, "preload: %s refused, the preloader has stopped", fileName.c_str());
        return;
    }
    eng::RefPtr<KVLayerJsonPreload> keep(this); // a listener may let go of us
    events_->dispatchCustomEvent(kStartNotification, userData);
    auto info = std::make_unique<PreloadInfo>();
    info->jsonFile = fileName;
    info->userData = userData;
    info->callback = std::move(callback);
    info->tree = std::make_shared<PreloadTree>();
    info->tree->layouts.insert(fileName);
    queueRequest(std::move(info));
}

void KVLayerJsonPreload::asyncPreloadSpine(const std::string& jsonFile,
                                           const std::string& atlasFile, void* userData,
                                           PreloadCallback callback) {
    if (shutDown_) {
        ENG_WARN(kTag, "preload: %s refused, the preloader has stopped", jsonFile.c_str());
        return;
    }
    eng::RefPtr<KVLayerJsonPreload> keep(this);
    events_->dispatchCustomEvent(kStartNotification, userData);
    auto info = std::make_unique<PreloadInfo>();
    info->jsonFile = jsonFile;
    info->atlasFile = atlasFile;
    info->userData = userData;
    info->callback = std::move(callback);
    queueRequest(std::move(info));
}

void KVLayerJsonPreload::asyncPreload(std::unique_ptr<PreloadInfo> info) {
    if (!info) return;
    if (shutDown_) {
        ENG_WARN(kTag, "preload: %s refused, the preloader has stopped", info->jsonFile.c_str());
        return;
    }
    queueRequest(std::move(info));
}

void KVLayerJsonPreload::queueRequest(std::unique_ptr<PreloadInfo> info) {
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        requestQueue_.push_back(Job{std::move(info), {}, 0, {}});
        ++unfinished_;
    }
    wake_.notify_one();
    if (taskCount_++ == 0)
        scheduler_->schedule(
            this, kCheckKey, [this](float) { onCheckPreloadTimer(); }, 0.0f, eng::kRepeatForever,
            0.0f);
}

void KVLayerJsonPreload::waitForWorkers() {
    std::unique_lock<std::mutex> lock(requestMutex_);
    idle_.wait(lock, [this] { return stopping_ || unfinished_ <= 0; });
}

void KVLayerJsonPreload::queuePictures(const std::vector<std::string>& pictures, uint64_t batch) {
    eng::WeakPtr<KVLayerJsonPreload> self(this);
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        for (const std::string& picture : pictures)
            requestQueue_.push_back(Job{nullptr, picture, batch, self});
        unfinished_ += static_cast<int>(pictures.size());
    }
    // One signal per picture: both workers share them out.
    for (size_t i = 0; i < pictures.size(); ++i)
        wake_.notify_one();
}

// ---- workers -----------------------------------------------------------------------------

void KVLayerJsonPreload::parseJsonThreadRun() {
    for (;;) {
        Job job;
        {
            // The emptiness check and the wait share the queue's mutex, so no signal is lost.
            std::unique_lock<std::mutex> lock(requestMutex_);
            wake_.wait(lock, [this] { return stopping_ || !requestQueue_.empty(); });
            if (stopping_) break;
            job = std::move(requestQueue_.front());
            requestQueue_.pop_front();
        }
        if (!job.request) {
            loadPicture(job);
            std::lock_guard<std::mutex> lock(requestMutex_);
            if (--unfinished_ == 0) idle_.notify_all();
            continue;
        }
        std::unique_ptr<PreloadInfo> request = std::move(job.request);
        Result result;
        if (request->resourceInfo) {
            // The skeleton phase: the request's pictures are all in the texture cache now.
            result = std::move(request->resourceInfo);
            loadSkeletons(*result);
            result->skeletonsLoaded = true;
            request.reset();
        } else {
            result = std::make_unique<PreloadJsonResourceInfo>(files_);
            result->request = std::move(request);
            if (!result->request->atlasFile.empty())
                parseSpineJson(*result);
            else
                parseJson(*result);
        }
        {
            std::lock_guard<std::mutex> lock(resultMutex_);
            resultQueue_.push_back(std::move(result));
        }
        std::lock_guard<std::mutex> lock(requestMutex_); // the other lock, after that one
        if (--unfinished_ == 0) idle_.notify_all();
    }
    runningWorkers_.fetch_sub(1, std::memory_order_acq_rel);
}

void KVLayerJsonPreload::loadPicture(const Job& job) {
    // The texture cache's table is locked: a worker may load into it while the engine thread
    // draws. The answer goes to the engine thread, which alone counts it.
    eng::RefPtr<eng::Texture> texture = textures_->acquireImage(job.picture);
    scheduler_->runOnEngineThread(
        [owner = job.owner, batch = job.batch, texture = std::move(texture)] {
            KVLayerJsonPreload* preload = owner.get();
            if (!preload) return;
            if (texture)
                preload->onAsyncLoadImageCallback(batch, texture.get());
            else
                preload->onAsyncLoadImageFailCallback(batch);
        });
}

void KVLayerJsonPreload::parseJson(PreloadJsonResourceInfo& info) const {
    // A missing or broken file collects nothing; the request still completes.
    KVPreloadScan::scanLayoutFile(info.request->jsonFile, info);
}

void KVLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo& info) const {
    KVPreloadScan::scanSkeleton(info.request->jsonFile, info.request->atlasFile, info);
}

void KVLayerJsonPreload::loadSkeletons(PreloadJsonResourceInfo& info) const {
    // What is built is released on the engine thread with the collection, never here.
    for (const auto& [json, atlas] : info.skeletons)
        if (eng::RefPtr<eng::Ref> data = loadSkeleton_(json, atlas))
            info.built.push_back(std::move(data));
}

// ---- engine thread -----------------------------------------------------------------------

void KVLayerJsonPreload::onCheckPreloadTimer() {
    if (loadingImages_) return; // one request's pictures at a time
    Result info;
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        if (resultQueue_.empty()) return;
        info = std::move(resultQueue_.front());
        resultQueue_.pop_front();
    }
    eng::RefPtr<KVLayerJsonPreload> keep(this);
    // Nested layouts first: their start notices come before this request's completion.
    if (!info->nestedLayouts.empty()) queueNestedLayouts(*info);

    if (info->skeletonsLoaded) {
        doCallback(std::move(info));
    } else {
        loadingImages_ = true;
        loadedImageCount_ = 0;
        const uint64_t batch = ++imageBatch_;
        currentInfo_ = std::move(info);
        if (currentInfo_->images.empty())
            onAsyncLoadImageCallback(batch, nullptr);
        else
            queuePictures({currentInfo_->images.begin(), currentInfo_->images.end()}, batch);
    }
    if (--taskCount_ == 0) scheduler_->unschedule(this, kCheckKey);
}

void KVLayerJsonPreload::queueNestedLayouts(PreloadJsonResourceInfo& info) {
    std::shared_ptr<PreloadTree> tree = info.request ? info.request->tree : nullptr;
    if (!tree) {
        // A request queued as it was: its tree starts here.
        tree = std::make_shared<PreloadTree>();
        if (info.request) tree->layouts.insert(info.request->jsonFile);
    }
    for (const std::string& path : info.nestedLayouts) {
        // A layout already asked for in this tree (a cycle, or one nested twice) is not loaded
        // again: a cycle would otherwise queue requests for ever.
        if (!tree->layouts.insert(path).second) {
            ENG_WARN(kTag, "preload: %s is already loading in this layout tree, skipped",
                     path.c_str());
            continue;
        }
        events_->dispatchCustomEvent(kStartNotification, nullptr);
        auto nested = std::make_unique<PreloadInfo>();
        nested->jsonFile = path;
        nested->tree = tree;
        queueRequest(std::move(nested));
    }
    info.nestedLayouts.clear();
}

void KVLayerJsonPreload::onAsyncLoadImageCallback(uint64_t batch, eng::Texture*) {
    if (!loadingImages_ || batch != imageBatch_ || !currentInfo_) return;
    ++loadedImageCount_;
    // With no pictures the one call counts 1 against 0: reached.
    if (loadedImageCount_ >= currentInfo_->images.size())
        scheduler_->scheduleOnce(
            this, kAllCompletedKey, [this](float) { onAsyncLoadImageAllCompleted(); }, 0.0f);
}

void KVLayerJsonPreload::onAsyncLoadImageFailCallback(uint64_t batch) {
    onAsyncLoadImageCallback(batch, nullptr); // a picture that fails counts as done
}

void KVLayerJsonPreload::onAsyncLoadImageAllCompleted() {
    Result info = std::move(currentInfo_);
    loadingImages_ = false;
    if (!info) return;
    eng::RefPtr<KVLayerJsonPreload> keep(this);
    if (!info->skeletons.empty()) {
        // The skeleton phase, back on a worker; it sends no start notification.
        auto phase = std::make_unique<PreloadInfo>();
        phase->resourceInfo = std::move(info);
        asyncPreload(std::move(phase));
    } else {
        doCallback(std::move(info));
    }
}

void KVLayerJsonPreload::doCallback(Result info) {
    PreloadInfo* request = info->request.get();
    void* userData = request ? request->userData : nullptr;
    if (request && request->callback) {
        const std::string file = request->jsonFile;
        request->callback(file, userData);
    }
    events_->dispatchCustomEvent(kCompleteNotification, userData);
}
