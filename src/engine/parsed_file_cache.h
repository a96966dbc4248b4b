#pragma once
// What was made from files (parsed particle definitions, maps), kept by full path
// and made again only when the file changed. A file that has not changed for a
// while is known by its stamp alone (no read); one changed recently is read and
// its bytes compared with the ones the kept value was made from, so a file
// rewritten in place within one tick of the file system's clock is still seen.
// Locked: workers may ask too. Values are shared and never changed once made.
#include "engine/file_utils.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace eng {

template <class T>
class ParsedFileCache {
  public:
    // Makes the value from the file's text; null when the text is unusable (it is
    // then not kept, so the maker runs, and reports, again next time).
    using Maker = std::function<std::shared_ptr<const T>(const std::string& text)>;

    // The value for a file by its full path; null when the file cannot be read
    // (with the file utilities' log line) or the maker refuses it.
    std::shared_ptr<const T> get(const std::string& fullPath, const Maker& make) {
        const FileStamp stamp = FileUtils::stampOf(fullPath); // before reading: see above
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = entries_.find(fullPath);
            if (it != entries_.end() && it->second.stamp.sameAs(stamp) && it->second.stamp.settled)
                return it->second.value;
        }
        std::string text;
        if (!FileUtils::instance().readFile(fullPath, text)) return nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = entries_.find(fullPath);
            if (it != entries_.end() && it->second.text == text) {
                it->second.stamp = stamp;
                return it->second.value;
            }
        }
        std::shared_ptr<const T> value = make(text); // outside the lock: it may be slow
        if (!value) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.insert_or_assign(fullPath, Entry{stamp, std::move(text), value});
        return value;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }

  private:
    struct Entry {
        FileStamp stamp;
        std::string text;
        std::shared_ptr<const T> value;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace eng
