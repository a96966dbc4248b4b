#pragma once
// KVLayerJsonPreload: loads what a layout will need in the background while the loading screen
// is up, so that the layout built afterwards finds its pictures in the texture cache and its
// skeletons in the skeleton data cache.
//
// A request goes: queued -> read and collected on a worker (pictures, skeletons, nested layout
// files) -> taken by the engine thread, at most one result per frame -> its nested layouts are
// queued as requests of their own -> its pictures are loaded into the texture cache, one
// request at a time (the workers share them out and decode them; each picture is answered on
// the engine thread, a failed one counting as loaded) -> when it has skeletons, back to a
// worker that builds their data -> completed on the engine thread: the callback, then the
// "AsyncPreloadCompleteNotification" custom event.
// Every asyncPreload / asyncPreloadSpine call sends "AsyncPreloadStartNotification" at once and
// exactly one completion later, both with the request's user data; nested layouts are queued
// before their parent completes, so a listener that counts starts against completions reaches
// zero only when the whole tree is done.
//
//     auto* preload = KVLayerJsonPreload::getInstance();
//     preload->asyncPreload("game/03_spa/spa.json", nullptr, {});
//     // listeners of the two notifications count until the starts are all completed
//
// Threads: everything public is for the engine thread. Two workers read files and build
// skeleton data; the request queue and the result queue each have a mutex, idle workers sleep
// on a condition variable, and no lock is held while files are read or callbacks run, nor are
// two locks ever held at once. The workers only use the file utilities, their own JSON trees,
// the texture cache's locked loads and the skeleton loader (the skeleton data cache, which has
// its own mutex); what they load is answered on the engine thread through the scheduler.
#include "engine/ref.h"
#include "framework/kv_preload_info.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {
class EventDispatcher;
class FileUtils;
class Scheduler;
class Texture;
class TextureCache;
} // namespace eng

class KVLayerJsonPreload : public eng::Ref {
  public:
    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";

    // Builds the data of one skeleton into its cache (called on a worker, from both at once).
    // Answers what it built (or null); the preloader lets go of it on the engine thread, once
    // the request has completed.
    using SkeletonLoader = std::function<eng::RefPtr<eng::Ref>(const std::string& jsonFile,
                                                               const std::string& atlasFile)>;

    // What a preloader works with; null or empty members mean the process-wide ones (the file
    // utilities, the texture cache, the director's scheduler and event dispatcher, the
    // skeleton data cache).
    struct Services {
        const eng::FileUtils* files = nullptr;
        eng::TextureCache* textures = nullptr;
        eng::Scheduler* scheduler = nullptr;
        eng::EventDispatcher* events = nullptr;
        SkeletonLoader loadSkeleton;
    };

    // The one preloader of the process, made on first use with its two workers (and installed
    // as the skeleton data cache's background loader). Its workers are stopped and joined
    // before static destruction.
    static KVLayerJsonPreload* getInstance();
    // A preloader of its own (autoreleased), for tests and tools.
    static KVLayerJsonPreload* create(Services services);

    // Preloads a layout file (either generation). The callback may be empty.
    void asyncPreload(const std::string& fileName, void* userData, PreloadCallback callback);
    // Loads one skeleton (its atlas pages into the texture cache, then its data into the
    // skeleton data cache).
    void asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile,
                           void* userData, PreloadCallback callback);
    // Queues a request as it is, without a start notification (this is how the skeleton phase
    // of a request goes back to the workers).
    void asyncPreload(std::unique_ptr<PreloadInfo> info);

    // Requests queued whose result the engine thread has not taken yet; a request whose
    // skeleton phase is queued counts again until that result is taken. At 0 the pictures of
    // the last request may still be loading.
    int getTaskCount() const { return taskCount_; }

    // Blocks until the workers have handed over every request and picture queued so far (the
    // results and answers then wait for the engine thread's next frame). For hosts and tests.
    void waitForWorkers();

    // Stops and joins the workers; requests not yet taken by a worker are dropped without
    // notices, and later requests are refused with a log line. Called by the destructor and,
    // for the process-wide preloader, before static destruction.
    void shutdown();
    bool isRunning() const { return !shutDown_; }
    // Workers whose loop is still running (2 while running, 0 after shutdown).
    int runningWorkers() const { return runningWorkers_.load(std::memory_order_acquire); }

  protected:
    explicit KVLayerJsonPreload(Services services);
    ~KVLayerJsonPreload() override;

  private:
    using Result = std::unique_ptr<PreloadJsonResourceInfo>;

    // The link to the skeleton data cache (kv_layer_json_preload_skeletons.cpp): made before
    // the process-wide preloader so that it outlives the workers; its add as the skeleton
    // loader; and this preloader as the cache's background loader.
    static void prepareSkeletonCache();
    static SkeletonLoader skeletonCacheLoader();
    void installAsSkeletonCacheLoader();

    // What a worker takes from the queue: a request, or one picture of the request whose
    // pictures are loading (with the batch it belongs to and who to answer).
    struct Job {
        std::unique_ptr<PreloadInfo> request;
        std::string picture;
        uint64_t batch = 0;
        eng::WeakPtr<KVLayerJsonPreload> owner;
    };

    // Workers.
    void parseJsonThreadRun();
    void loadPicture(const Job& job);
    void parseJson(PreloadJsonResourceInfo& info) const;
    void parseSpineJson(PreloadJsonResourceInfo& info) const;
    void loadSkeletons(PreloadJsonResourceInfo& info) const;

    // Engine thread.
    void queueRequest(std::unique_ptr<PreloadInfo> info);
    void queuePictures(const std::vector<std::string>& pictures, uint64_t batch);
    void onCheckPreloadTimer();
    void queueNestedLayouts(PreloadJsonResourceInfo& info);
    void onAsyncLoadImageCallback(uint64_t batch, eng::Texture* texture);
    void onAsyncLoadImageFailCallback(uint64_t batch);
    void onAsyncLoadImageAllCompleted();
    void doCallback(Result info);

    const eng::FileUtils* files_;
    eng::TextureCache* textures_;
    eng::Scheduler* scheduler_;
    eng::EventDispatcher* events_;
    SkeletonLoader loadSkeleton_;

    std::mutex requestMutex_; // guards requestQueue_, unfinished_ and stopping_
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> requestQueue_;
    int unfinished_ = 0; // queued or being worked on
    bool stopping_ = false;

    std::mutex resultMutex_; // guards resultQueue_
    std::deque<Result> resultQueue_;

    std::vector<std::thread> workers_;
    std::atomic<int> runningWorkers_{0};

    // Engine thread only.
    int taskCount_ = 0;
    bool loadingImages_ = false;
    size_t loadedImageCount_ = 0;
    uint64_t imageBatch_ = 0; // tells callbacks of an earlier batch from the current one
    Result currentInfo_;
    bool shutDown_ = false;
};
