/*
 * Puts an inotify watch on each folder of a tree and turns the queued open events into full paths.
 * An event carries only a watch number and a bare file name, so folders_ maps the number back to
 * its folder. The tree is walked once, in the constructor, so folders made later are not watched.
 */
#include "host/opened_files.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace host {
namespace fs = std::filesystem;

OpenedFiles::OpenedFiles(const fs::path& root) {
    std::error_code ec;
    root_ = fs::canonical(root, ec);
    if (ec) return;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    watch(root_);
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) watch(it->path());
}

OpenedFiles::~OpenedFiles() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> OpenedFiles::take() {
    std::vector<std::string> files;
    if (fd_ < 0) return files;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue ends the loop as a failed read.
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Opening a folder, as the constructor's own walk does, is not a file read.
            if ((event->mask & IN_ISDIR) || event->len == 0) continue;
            const auto folder = folders_.find(event->wd);
            if (folder != folders_.end()) files.push_back((folder->second / event->name).string());
        }
    }
    return files;
}

void OpenedFiles::watch(const fs::path& folder) {
    const int wd = inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    if (wd >= 0) folders_[wd] = folder;
}

} // namespace host
