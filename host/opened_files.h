#pragma once
// The files opened under a folder tree while it watches, as the kernel reports
// them (inotify): which files a run of the game reads. Watch a folder no other
// process reads meanwhile (see pack_copy.h), or their opens count too.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace host {

class OpenedFiles {
  public:
    explicit OpenedFiles(const std::filesystem::path& root);
    ~OpenedFiles();
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // False when inotify is not available or the folder could not be watched.
    bool ok() const { return fd_ >= 0 && !folders_.empty(); }
    const std::filesystem::path& root() const { return root_; }

    // The full paths of the files opened since the last call, in order
    // (repeats kept).
    std::vector<std::string> take();

  private:
    void watch(const std::filesystem::path& folder);

    std::filesystem::path root_;
    int fd_ = -1;
    std::map<int, std::filesystem::path> folders_;
};

} // namespace host
