#pragma once
// Files: the asset search paths, the writable folder and the folders beside it,
// whole-file reads and writes.
//
// A name without a leading "/" is looked up along the search paths, in order,
// so a language folder put in front hides the base file of the same name. Each
// search path is a folder, absolute or relative to the asset root; the asset
// root itself always comes last. A name with a leading "/" is used as it stands.
//
// The writable folder holds what the game keeps between runs (the user-default
// store). The host chooses it from a setting (`defaultUserDataFolder`); when
// nobody does, a fresh temporary folder is made on first use and removed at
// exit, which is what tests get. The temporary folder and the album folder are
// roots of the same kind (by default "temp/" and "album/" inside the writable
// folder). A name that comes from outside (a photo name read back from the
// store) is joined to one of them only through `pathInFolder`, which refuses
// anything that could reach outside the folder.
//
// What a relative name resolves to is remembered, found or not, so asking again
// costs no file-system check. The memory is cleared when the search paths or the
// asset root change and whenever anything is written, removed or made through
// the file utilities or saved as a picture; a file put into the asset folders by
// other means is seen after clearPathCache() (or noteFilesChanged()).
//
// Every look-up and read is safe from any thread: the preloader reads files on
// its worker threads while the engine thread does too. Changing the search
// paths or the folders is for the engine thread (start-up, between scenes);
// readers running at that moment see either the old or the new list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// What a file looks like from outside, enough to tell that it changed: caches of
// what was made from a file keep the stamp taken before reading it.
struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = 0, changed = 0; // nanoseconds since 1970
    bool exists = false;
    // Last changed well before the stamp was taken: any later change shows in the
    // times, however coarse the file system's clock. A file changed just before
    // may change again within the same tick unseen, so its contents must be
    // compared instead.
    bool settled = false;
    bool sameAs(const FileStamp& o) const {
        return exists && o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified == o.modified && changed == o.changed;
    }
};

// A file's bytes followed by zero bytes that are not part of it, for readers
// that scan in wide steps past the end (the JSON parser). Moves, never copies.
class PaddedBytes {
  public:
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Readable zero bytes after the last one (0 before a read).
    size_t padding() const { return padding_; }
    std::string_view view() const { return {bytes_.get(), size_}; }
    void clear() {
        bytes_.reset();
        size_ = padding_ = 0;
    }

  private:
    friend class FileUtils;
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
    size_t padding_ = 0;
};

class FileUtils {
  public:
    enum class Folder { Writable, Temporary, Album };

    // The process-wide instance. Tests may also make their own.
    static FileUtils& instance();

    FileUtils();
    ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // ---- search paths ------------------------------------------------------
    // Where relative search paths start; empty means the working directory.
    void setAssetRoot(std::string_view path);
    std::string assetRoot() const;
    // Replaces the list (the asset root is added at the end when missing).
    void setSearchPaths(const std::vector<std::string>& paths);
    // Adds one folder at the front (it then hides the others) or at the back.
    void addSearchPath(std::string_view path, bool front = false);
    // The folders tried, in order, each ending in "/".
    std::vector<std::string> searchPaths() const;
    // Forgets what names resolved to (this instance).
    void clearPathCache();
    // Tells every instance that files may have appeared or gone (their memory of
    // resolved names is dropped at the next look-up).
    static void noteFilesChanged();
    // Changes whenever what a relative name resolves to may have changed (the
    // search paths or the root of this instance, files through any instance), so
    // answers drawn from resolved names hold while it stays the same. Read it
    // before resolving.
    uint64_t resolutionVersion() const;

    // The first existing file or folder for the name along the search paths,
    // or the name itself when absolute and existing; empty text when nowhere.
    std::string fullPathForFilename(std::string_view name) const;
    // A regular file / a folder for the name (search paths apply).
    bool isFileExist(std::string_view name) const;
    bool isDirectoryExist(std::string_view name) const;
    // The stamp of a file by its full path (no search paths); not `exists` when missing.
    static FileStamp stampOf(const std::string& fullPath);

    // ---- reading -----------------------------------------------------------
    // The whole file into `out`; false with a log line when missing or unreadable.
    bool readFile(std::string_view name, std::string& out) const;
    // The same, answering empty text / no bytes on failure.
    std::string getStringFromFile(std::string_view name) const;
    std::vector<unsigned char> getDataFromFile(std::string_view name) const;
    // The whole file straight into one buffer with `padding` zero bytes after it
    // (no filling beforehand, no copy afterwards); on failure false, a log line and
    // `out` emptied. An empty file succeeds with no bytes and the padding.
    bool readFilePadded(std::string_view name, PaddedBytes& out, size_t padding) const;

    // ---- writing (a relative path is taken inside the writable folder) ------
    // Writes the whole file through a temporary sibling and a rename, so a
    // reader or a crash never sees half a file. Missing parent folders are made.
    bool writeFile(std::string_view path, std::string_view bytes) const;
    bool removeFile(std::string_view path) const;
    bool createDirectory(std::string_view path) const;
    // Names in a folder (search paths apply to a relative one), sorted; folders
    // carry a trailing "/". Empty when the folder is missing.
    std::vector<std::string> listFiles(std::string_view folder) const;
    // Where a write of this path would go.
    std::string writePathFor(std::string_view path) const;

    // ---- folders -----------------------------------------------------------
    // The folder, ending in "/", made on demand; empty text when it cannot be made.
    std::string folderPath(Folder folder) const;
    void setFolderPath(Folder folder, std::string_view path);
    std::string writablePath() const { return folderPath(Folder::Writable); }
    std::string temporaryPath() const { return folderPath(Folder::Temporary); }
    std::string albumPath() const { return folderPath(Folder::Album); }

    // `folder` followed by `name` when the name is one plain file name: not
    // empty, not "." or "..", without "/", "\" or NUL. Otherwise empty text and a
    // warning, so a name from outside never reaches outside its folder.
    static std::string pathInFolder(std::string_view folder, std::string_view name);
    std::string pathInFolder(Folder folder, std::string_view name) const {
        return pathInFolder(folderPath(folder), name);
    }
    static bool isPlainFileName(std::string_view name);

    // The per-user data folder of a host program: $XDG_DATA_HOME/<app>/, else
    // $HOME/.local/share/<app>/, else a folder in the system's temporary folder.
    static std::string defaultUserDataFolder(std::string_view appName);

  private:
    struct Found {
        std::string path; // empty when nowhere
        bool file = false;
        bool directory = false;
    };
    Found find(std::string_view name) const;

    struct Impl;
    Impl* impl_;
};

} // namespace eng
