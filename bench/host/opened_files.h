#pragma once
// The files opened under a folder tree while it watches, as the kernel reports
// them (inotify): which files a run of the game reads.
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hostbench {

class OpenedFiles {
  public:
    explicit OpenedFiles(const std::filesystem::path& root)
        : root_(std::filesystem::canonical(root)) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return;
        watch(root_);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
            if (entry.is_directory()) watch(entry.path());
    }
    ~OpenedFiles() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // The full paths of the files opened since the last call, in order (repeats kept).
    std::vector<std::string> take() {
        std::vector<std::string> files;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if ((event->mask & IN_ISDIR) || event->len == 0) continue;
                const auto folder = folders_.find(event->wd);
                if (folder != folders_.end())
                    files.push_back((folder->second / event->name).string());
            }
        }
        return files;
    }

  private:
    void watch(const std::filesystem::path& folder) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
        if (wd >= 0) folders_[wd] = folder;
    }

    std::filesystem::path root_;
    int fd_ = -1;
    std::map<int, std::filesystem::path> folders_;
};

} // namespace hostbench
