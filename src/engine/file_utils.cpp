#include "engine/file_utils.h"

#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <unordered_map>

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "FileUtils";
// Nothing the game reads comes near this; a larger file is a mistake, not data.
constexpr size_t kMaxReadBytes = size_t{1} << 30;

std::string withSlash(std::string_view path) {
    std::string s(path);
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

bool isAbsolute(std::string_view name) {
    return !name.empty() && name.front() == '/';
}

// Bumped after anything is written, removed or made through the file utilities
// (of any instance) or saved as a picture: resolved names made before may be
// stale, a missing name may now exist.
std::atomic<uint64_t> g_filesChanged{0};

enum class Kind { None, File, Directory, Other };

Kind kindOf(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return Kind::None;
    if (S_ISREG(st.st_mode)) return Kind::File;
    if (S_ISDIR(st.st_mode)) return Kind::Directory;
    return Kind::Other;
}

bool makeDirectories(const std::string& path) {
    std::error_code ec;
    if (fs::create_directories(path, ec)) g_filesChanged.fetch_add(1, std::memory_order_acq_rel);
    return kindOf(path) == Kind::Directory;
}

// Opens a regular file for reading and measures it; `missing` tells a file that
// is not there from one that cannot be read.
int openForReading(const std::string& path, size_t& size, std::string& why, bool* missing) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT || errno == ENOTDIR;
        why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return -1;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxReadBytes) {
        why = "file too large";
        ::close(fd);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

// Reads to the end into the target, sized first as the file was when opened; a
// file that has grown since goes on through the small spill buffer. Closes fd.
// A target has start(size) -> room for that many bytes, append(bytes, n) and
// finish(size) (shorter than measured: the file shrank meanwhile).
template <class Target>
bool readToEnd(int fd, size_t measured, Target& target, std::string& why) {
    char* text = target.start(measured);
    if (!text) {
        why = "out of memory";
        ::close(fd);
        return false;
    }
    size_t have = 0, size = measured;
    char spill[4096];
    for (;;) {
        const bool inText = have < size;
        char* into = inText ? text + have : spill;
        const size_t room = inText ? size - have : sizeof spill;
        ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (inText) {
            have += static_cast<size_t>(n);
            continue;
        }
        if (size + static_cast<size_t>(n) > kMaxReadBytes) {
            why = "file too large";
            ::close(fd);
            return false;
        }
        if (!target.append(spill, static_cast<size_t>(n))) {
            why = "out of memory";
            ::close(fd);
            return false;
        }
        size += static_cast<size_t>(n);
        have = size;
    }
    target.finish(have);
    ::close(fd);
    return true;
}

struct StringTarget {
    std::string& out;
    char* start(size_t size) {
        out.clear();
        out.resize(size);
        return out.data();
    }
    bool append(const char* bytes, size_t n) {
        out.append(bytes, n);
        return true;
    }
    void finish(size_t size) { out.resize(size); }
};

// Allocated uninitialised: every byte is read over, only the padding is cleared.
struct PaddedTarget {
    std::unique_ptr<char[]>& bytes;
    size_t padding;
    size_t capacity = 0, used = 0;
    char* grow(size_t size) {
        bytes.reset(new (std::nothrow) char[size + padding]);
        capacity = bytes ? size : 0;
        return bytes.get();
    }
    char* start(size_t size) {
        used = size;
        return grow(size);
    }
    bool append(const char* more, size_t n) {
        if (used + n > capacity) {
            std::unique_ptr<char[]> old = std::move(bytes);
            if (!grow(std::max(used + n, capacity + capacity / 2))) return false;
            if (used) std::memcpy(bytes.get(), old.get(), used);
        }
        std::memcpy(bytes.get() + used, more, n);
        used += n;
        return true;
    }
    void finish(size_t size) {
        used = size;
        std::memset(bytes.get() + size, 0, padding);
    }
};

bool readWhole(const std::string& path, std::string& out, std::string& why,
               bool* missing = nullptr) {
    size_t size = 0;
    const int fd = openForReading(path, size, why, missing);
    if (fd < 0) return false;
    StringTarget target{out};
    return readToEnd(fd, size, target, why);
}

bool readWholePadded(const std::string& path, std::unique_ptr<char[]>& bytes, size_t& size,
                     size_t padding, std::string& why, bool* missing = nullptr) {
    size_t measured = 0;
    const int fd = openForReading(path, measured, why, missing);
    if (fd < 0) return false;
    PaddedTarget target{bytes, padding};
    if (!readToEnd(fd, measured, target, why)) return false;
    size = target.used;
    return true;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::atomic<unsigned> g_writeCounter{0};

// More names than any pack holds: a run that asks for endless odd names (a fuzzer,
// a monkey) starts the cache afresh instead of growing it.
constexpr size_t kMaxCachedNames = 8192;

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

void FileUtils::noteFilesChanged() {
    g_filesChanged.fetch_add(1, std::memory_order_acq_rel);
}

struct FileUtils::Impl {
    mutable std::shared_mutex mutex;
    std::string root;               // empty or ending in "/"
    std::vector<std::string> paths; // as given, each ending in "/"
    std::string folders[3];         // set by the host, each ending in "/", or empty

    mutable std::mutex madeMutex;
    mutable std::string madeWritable; // the fresh temporary writable folder, once made

    // What each relative name resolved to (an empty path with Kind::None for a name
    // found nowhere, as missing files are asked for often), so a look-up is one
    // table search instead of a file-system check per search path.
    struct Resolved {
        std::string path;
        Kind kind = Kind::None;
    };
    mutable std::shared_mutex cacheMutex;
    mutable std::unordered_map<std::string, Resolved, NameHash, std::equal_to<>> cache;
    // Bumped with every change of the paths, under cacheMutex; read without it by
    // resolutionVersion, which every picture look-up asks.
    mutable std::atomic<uint64_t> cacheGeneration{0};
    mutable uint64_t cacheFilesChanged = 0; // g_filesChanged the entries were made under

    // Forgets every resolved name (the search paths or the root changed).
    void clearCache() {
        std::unique_lock lock(cacheMutex);
        cache.clear();
        cacheGeneration.fetch_add(1, std::memory_order_acq_rel);
    }

    std::string resolve(const std::string& entry) const {
        return isAbsolute(entry) ? entry : root + entry;
    }

    // The folders to try, under the caller's shared lock.
    std::vector<std::string> resolvedPaths() const {
        std::vector<std::string> out;
        out.reserve(paths.size() + 1);
        bool rootSeen = false;
        for (const auto& p : paths) {
            out.push_back(resolve(p));
            rootSeen = rootSeen || out.back() == root;
        }
        if (!rootSeen) out.push_back(root);
        return out;
    }
};

FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

FileUtils::FileUtils() : impl_(new Impl) {}

FileUtils::~FileUtils() {
    if (!impl_->madeWritable.empty()) {
        std::error_code ec;
        fs::remove_all(impl_->madeWritable, ec);
    }
    delete impl_;
}

void FileUtils::setAssetRoot(std::string_view path) {
    {
        std::unique_lock lock(impl_->mutex);
        impl_->root = withSlash(path);
    }
    impl_->clearCache();
}

std::string FileUtils::assetRoot() const {
    std::shared_lock lock(impl_->mutex);
    return impl_->root;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> cleaned;
    cleaned.reserve(paths.size());
    for (const auto& p : paths)
        cleaned.push_back(withSlash(p));
    {
        std::unique_lock lock(impl_->mutex);
        impl_->paths = std::move(cleaned);
    }
    impl_->clearCache();
}

void FileUtils::addSearchPath(std::string_view path, bool front) {
    std::string p = withSlash(path);
    {
        std::unique_lock lock(impl_->mutex);
        auto& paths = impl_->paths;
        // The asset root is implicitly last; putting a folder in front of it must
        // keep it there, so an explicit list starts with it when it was implicit.
        if (!front && paths.empty()) paths.push_back("");
        if (front)
            paths.insert(paths.begin(), std::move(p));
        else
            paths.push_back(std::move(p));
    }
    impl_->clearCache();
}

void FileUtils::clearPathCache() {
    impl_->clearCache();
}

uint64_t FileUtils::resolutionVersion() const {
    // Both counters only grow, so their sum moves whenever either does.
    const uint64_t changed = g_filesChanged.load(std::memory_order_acquire);
    return changed + impl_->cacheGeneration.load(std::memory_order_acquire);
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::shared_lock lock(impl_->mutex);
    return impl_->resolvedPaths();
}

// The first existing candidate along the search paths, through the cache.
// The generation is read before the folders: an answer found with folders that
// changed meanwhile is not kept (the change's clearing comes with a new generation).
FileUtils::Found FileUtils::find(std::string_view name) const {
    if (name.empty()) return {};
    if (isAbsolute(name)) {
        std::string path(name);
        const Kind kind = kindOf(path);
        if (kind == Kind::None) return {};
        return {std::move(path), kind == Kind::File, kind == Kind::Directory};
    }
    Impl& impl = *impl_;
    const uint64_t changed = g_filesChanged.load(std::memory_order_acquire);
    uint64_t generation;
    {
        std::shared_lock lock(impl.cacheMutex);
        if (impl.cacheFilesChanged == changed) {
            if (auto it = impl.cache.find(name); it != impl.cache.end())
                return {it->second.path, it->second.kind == Kind::File,
                        it->second.kind == Kind::Directory};
        }
        generation = impl.cacheGeneration.load(std::memory_order_relaxed);
    }
    std::vector<std::string> folders;
    {
        std::shared_lock lock(impl.mutex);
        folders = impl.resolvedPaths();
    }
    Impl::Resolved found;
    for (const auto& folder : folders) {
        std::string candidate = folder;
        candidate.append(name);
        const Kind kind = kindOf(candidate);
        if (kind != Kind::None) {
            found = {std::move(candidate), kind};
            break;
        }
    }
    {
        std::unique_lock lock(impl.cacheMutex);
        if (changed > impl.cacheFilesChanged) { // files changed since the entries were made
            impl.cache.clear();
            impl.cacheFilesChanged = changed;
        }
        if (generation == impl.cacheGeneration.load(std::memory_order_relaxed) &&
            changed == impl.cacheFilesChanged) {
            if (impl.cache.size() >= kMaxCachedNames) impl.cache.clear();
            impl.cache.try_emplace(std::string(name), found);
        }
    }
    return {std::move(found.path), found.kind == Kind::File, found.kind == Kind::Directory};
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
    return find(name).path;
}

bool FileUtils::isFileExist(std::string_view name) const {
    return find(name).file;
}

bool FileUtils::isDirectoryExist(std::string_view name) const {
    return find(name).directory;
}

FileStamp FileUtils::stampOf(const std::string& fullPath) {
    // Time stamps of files come from a clock that may tick only every few
    // milliseconds; two seconds covers every file system in use.
    constexpr long long kSettle = 2'000'000'000LL;
    FileStamp stamp;
    struct stat st;
    if (fullPath.empty() || ::stat(fullPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    auto ns = [](const struct timespec& t) {
        return (long long)t.tv_sec * 1'000'000'000LL + t.tv_nsec;
    };
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.modified = ns(st.st_mtim);
    stamp.changed = ns(st.st_ctim);
    const long long latest = std::max(stamp.modified, stamp.changed);
    stamp.settled = latest < ns(now) - kSettle;
    return stamp;
}

// Where a read of the name goes: absolute names are opened as they stand (no
// separate check that they exist); empty text with a log line when nowhere.
static std::string readPathFor(const FileUtils& files, std::string_view name) {
    if (isAbsolute(name)) return std::string(name);
    std::string path = files.fullPathForFilename(name);
    if (path.empty())
        ENG_WARN(kTag, "file not found: %.*s", static_cast<int>(name.size()), name.data());
    return path;
}

static void warnUnreadable(const std::string& path, bool missing, const std::string& why) {
    if (missing)
        ENG_WARN(kTag, "file not found: %s", path.c_str());
    else
        ENG_WARN(kTag, "cannot read %s: %s", path.c_str(), why.c_str());
}

bool FileUtils::readFile(std::string_view name, std::string& out) const {
    const std::string path = readPathFor(*this, name);
    std::string why;
    bool missing = false;
    if (!path.empty() && readWhole(path, out, why, &missing)) return true;
    if (!path.empty()) warnUnreadable(path, missing && isAbsolute(name), why);
    out.clear();
    return false;
}

bool FileUtils::readFilePadded(std::string_view name, PaddedBytes& out, size_t padding) const {
    out.clear();
    const std::string path = readPathFor(*this, name);
    std::string why;
    bool missing = false;
    if (!path.empty() && readWholePadded(path, out.bytes_, out.size_, padding, why, &missing)) {
        out.padding_ = padding;
        return true;
    }
    if (!path.empty()) warnUnreadable(path, missing && isAbsolute(name), why);
    out.clear();
    return false;
}

std::string FileUtils::getStringFromFile(std::string_view name) const {
    std::string text;
    readFile(name, text);
    return text;
}

std::vector<unsigned char> FileUtils::getDataFromFile(std::string_view name) const {
    std::string bytes;
    if (!readFile(name, bytes)) return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::string FileUtils::writePathFor(std::string_view path) const {
    if (path.empty()) return {};
    if (isAbsolute(path)) return std::string(path);
    std::string folder = writablePath();
    if (folder.empty()) return {};
    return folder.append(path);
}

bool FileUtils::writeFile(std::string_view path, std::string_view bytes) const {
    std::string target = writePathFor(path);
    if (target.empty() || target.back() == '/') {
        ENG_WARN(kTag, "cannot write to \"%.*s\"", static_cast<int>(path.size()), path.data());
        return false;
    }
    std::string parent = fs::path(target).parent_path().string();
    if (!parent.empty() && !makeDirectories(parent)) {
        ENG_WARN(kTag, "cannot make the folder %s", parent.c_str());
        return false;
    }
    std::string temp = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(g_writeCounter.fetch_add(1, std::memory_order_relaxed));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        ENG_WARN(kTag, "cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, bytes);
    int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
        noteFilesChanged();
        return true;
    }
    if (ok) savedErrno = errno;
    ::unlink(temp.c_str());
    noteFilesChanged(); // folders may have been made
    ENG_WARN(kTag, "cannot write %s: %s", target.c_str(), std::strerror(savedErrno));
    return false;
}

bool FileUtils::removeFile(std::string_view path) const {
    std::string target = writePathFor(path);
    if (target.empty()) return false;
    std::error_code ec;
    if (fs::remove(target, ec)) {
        noteFilesChanged();
        return true;
    }
    ENG_WARN(kTag, "cannot remove %s%s%s", target.c_str(), ec ? ": " : ": not there",
             ec ? ec.message().c_str() : "");
    return false;
}

bool FileUtils::createDirectory(std::string_view path) const {
    std::string target = writePathFor(path);
    if (target.empty() || !makeDirectories(target)) {
        ENG_WARN(kTag, "cannot make the folder \"%.*s\"", static_cast<int>(path.size()),
                 path.data());
        return false;
    }
    return true;
}

std::vector<std::string> FileUtils::listFiles(std::string_view folder) const {
    std::string path = fullPathForFilename(folder);
    std::vector<std::string> names;
    if (kindOf(path) != Kind::Directory) return names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (it->is_directory(typeError)) name.push_back('/');
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileUtils::folderPath(Folder folder) const {
    std::string path;
    std::string writable;
    {
        std::shared_lock lock(impl_->mutex);
        path = impl_->folders[static_cast<int>(folder)];
        writable = impl_->folders[static_cast<int>(Folder::Writable)];
    }
    if (path.empty()) {
        if (writable.empty()) {
            std::lock_guard made(impl_->madeMutex);
            if (impl_->madeWritable.empty()) {
                std::error_code ec;
                std::string pattern = (fs::temp_directory_path(ec) / "kv-writable-XXXXXX").string();
                if (::mkdtemp(pattern.data()))
                    impl_->madeWritable = withSlash(pattern);
                else
                    ENG_ERROR(kTag, "cannot make a writable folder: %s", std::strerror(errno));
            }
            writable = impl_->madeWritable;
        }
        if (writable.empty()) return {};
        switch (folder) {
        case Folder::Writable:
            path = writable;
            break;
        case Folder::Temporary:
            path = writable + "temp/";
            break;
        case Folder::Album:
            path = writable + "album/";
            break;
        }
    }
    if (kindOf(path) != Kind::Directory && !makeDirectories(path)) {
        ENG_ERROR(kTag, "cannot make the folder %s", path.c_str());
        return {};
    }
    return path;
}

void FileUtils::setFolderPath(Folder folder, std::string_view path) {
    std::unique_lock lock(impl_->mutex);
    impl_->folders[static_cast<int>(folder)] = withSlash(path);
}

bool FileUtils::isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::string FileUtils::pathInFolder(std::string_view folder, std::string_view name) {
    if (folder.empty()) return {};
    if (!isPlainFileName(name)) {
        ENG_WARN(kTag, "refused the name \"%.*s\": it must stay inside %.*s",
                 static_cast<int>(name.size()), name.data(), static_cast<int>(folder.size()),
                 folder.data());
        return {};
    }
    std::string path = withSlash(folder);
    path.append(name);
    return path;
}

std::string FileUtils::defaultUserDataFolder(std::string_view appName) {
    std::string app = isPlainFileName(appName) ? std::string(appName) : std::string("game");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && isAbsolute(xdg))
        return withSlash(xdg) + app + "/";
    if (const char* home = std::getenv("HOME"); home && isAbsolute(home))
        return withSlash(home) + ".local/share/" + app + "/";
    std::error_code ec;
    return withSlash(fs::temp_directory_path(ec).string()) + app + "/";
}

} // namespace eng
