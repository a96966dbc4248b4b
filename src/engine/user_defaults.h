#pragma once
// The persistent key-value store the game keeps its progress and settings in.
//
// One SQLite database file in the writable folder, in WAL mode with full
// synchronisation. Values are typed (bool, integer, float, double, text);
// reads answer from memory, sets are kept until `flush`, which writes every
// change since the last flush in one transaction. When flush returns true the
// changes survive a crash or a kill at any later moment, and a crash at any
// moment leaves the file readable with every flushed value.
//
// A database that is not a database, is damaged or fails its integrity check
// is moved aside (its name gets ".corrupt-<n>") with a log line, and a fresh
// store starts. When the file cannot be used for any other reason (a locked or
// read-only file, a full disk) it is left alone and the store runs in memory for
// the session, logging that nothing is being kept. It never takes the game down.
//
// Thread-safe; the game uses it from the engine thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class UserDefaults {
  public:
    // The name of the database file in the writable folder.
    static constexpr const char* kFileName = "UserDefault.sqlite";

    // The process-wide store in the writable folder, opened on first use.
    static UserDefaults& instance();
    // Flushes and closes the process-wide store; the next `instance()` opens it
    // again (after the host has chosen another writable folder, or in tests).
    static void closeInstance();

    // A store on the given database file.
    explicit UserDefaults(std::string path);
    ~UserDefaults(); // flushes
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Typed reads: the default when the key is missing or holds something that
    // is not that type (numbers convert among themselves; text that is a whole
    // number converts; numbers read as text give their decimal form).
    bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
    int getIntegerForKey(std::string_view key, int defaultValue = 0) const;
    float getFloatForKey(std::string_view key, float defaultValue = 0) const;
    double getDoubleForKey(std::string_view key, double defaultValue = 0) const;
    std::string getStringForKey(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;

    void setBoolForKey(std::string_view key, bool value);
    void setIntegerForKey(std::string_view key, int value);
    void setFloatForKey(std::string_view key, float value);
    void setDoubleForKey(std::string_view key, double value);
    void setStringForKey(std::string_view key, std::string_view value);
    void deleteValueForKey(std::string_view key);

    // Writes the changes made since the last flush; true once they are durable
    // (also when there was nothing to write). On failure the changes stay
    // pending, to be tried again by the next flush.
    bool flush();

    // False when the store runs in memory because its file could not be used.
    bool isPersistent() const;

    // Told of every flush that writes to a file: first the changes about to be
    // written (Writing), then whether they became durable. A harness that kills
    // the game at random moments (the game program's --flush-log) learns from it
    // what a restart must show. One observer for the process, set before any
    // store is used; it runs with the store locked and must not use the store.
    enum class FlushPhase { Writing, Durable, Failed };
    struct FlushChange {
        std::string key;
        std::string value; // as getStringForKey gives it; empty when removed
        bool removed = false;
    };
    using FlushObserver =
        std::function<void(FlushPhase phase, const std::vector<FlushChange>& changes)>;
    static void setFlushObserver(FlushObserver observer);
    const std::string& path() const { return path_; }

  private:
    using Value = std::variant<int64_t, double, std::string>;

    void open();
    bool tryOpen(std::string& why, bool& damaged);
    void closeDatabase();
    void moveAside();
    const Value* find(std::string_view key) const;
    void set(std::string_view key, Value value);
    bool writePending();

    std::string path_;
    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, std::optional<Value>, std::less<>> pending_; // nullopt: delete
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    bool warnedMemoryOnly_ = false;
};

} // namespace eng
