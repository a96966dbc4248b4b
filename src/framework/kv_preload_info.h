#pragma once
// What the background preloader passes between its threads: one request (PreloadInfo) and what
// that request turned out to need (PreloadJsonResourceInfo). Each is used by one thread at a
// time; ownership moves with every hand-over through the preloader's queues.
#include "engine/ref.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class FileUtils;
}

struct PreloadInfo;

// Called on the engine thread when a request has completed: (the request's file, its user data).
using PreloadCallback = std::function<void(const std::string& jsonFile, void* userData)>;

// The layout files already asked for in one tree of nested layouts (engine thread only), so a
// layout that nests itself, directly or through others, is not loaded again and again.
struct PreloadTree {
    std::set<std::string, std::less<>> layouts;
};

// What one request needs, collected on a worker.
struct PreloadJsonResourceInfo {
    // Existence checks go through `files` (null: the process-wide file utilities).
    explicit PreloadJsonResourceInfo(const eng::FileUtils* files = nullptr);
    ~PreloadJsonResourceInfo();
    PreloadJsonResourceInfo(const PreloadJsonResourceInfo&) = delete;
    PreloadJsonResourceInfo& operator=(const PreloadJsonResourceInfo&) = delete;
    PreloadJsonResourceInfo(PreloadJsonResourceInfo&&) noexcept;
    PreloadJsonResourceInfo& operator=(PreloadJsonResourceInfo&&) noexcept;

    // Adds a picture file when it exists along the search paths; an empty path, a missing file
    // and a path already there add nothing. Answers whether it is in the set now.
    bool addImage(std::string_view path);
    // Records a skeleton; the first atlas recorded for a JSON path is kept.
    void addSkeleton(std::string_view jsonFile, std::string_view atlasFile);
    bool hasSkeleton(std::string_view jsonFile) const;
    // Where files are looked up and read.
    const eng::FileUtils& files() const { return *files_; }
    // Records a nested layout file (an empty path adds nothing).
    void addNestedLayout(std::string_view layoutFile);

    std::unique_ptr<PreloadInfo> request;                      // the request this answers
    std::set<std::string, std::less<>> images;                 // picture files, in path order
    std::map<std::string, std::string, std::less<>> skeletons; // skeleton JSON -> atlas
    bool skeletonsLoaded = false;                              // the skeleton phase has run
    std::set<std::string, std::less<>> nestedLayouts;          // layout files of nested layouts
    // What the skeleton phase built, held until the engine thread lets go of it.
    std::vector<eng::RefPtr<eng::Ref>> built;

  private:
    const eng::FileUtils* files_;
};

// One request.
struct PreloadInfo {
    PreloadInfo();
    ~PreloadInfo();
    PreloadInfo(const PreloadInfo&) = delete;
    PreloadInfo& operator=(const PreloadInfo&) = delete;

    std::string jsonFile;  // the layout file, or the skeleton JSON of a skeleton request
    std::string atlasFile; // the skeleton's atlas for a skeleton request, else empty
    void* userData = nullptr;
    PreloadCallback callback; // may be empty
    // Set only for the skeleton phase of a request: what that request collected.
    std::unique_ptr<PreloadJsonResourceInfo> resourceInfo;
    // The tree of nested layouts this request belongs to (engine thread only; null for the
    // skeleton phase).
    std::shared_ptr<PreloadTree> tree;
};
