/*
 * Keeps typed values by key in memory and saves them to an SQLite file. Opening a store loads the
 * whole table into values_, which answers the getters from then on. A setter or a deletion changes
 * values_ at once and notes the latest change per key in pending_; flush(), also run by the
 * destructor, writes those notes in one transaction. A damaged file is moved aside and replaced by
 * a fresh one, while other failures to open leave db_ null and the store working from memory
 * alone. The public calls on a store take mutex_, and the private helpers rely on their caller
 * holding it.
 */
#include "engine/user_defaults.h"

#include "engine/file_utils.h"
#include "engine/log.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace eng {
namespace {

constexpr const char* kTag = "UserDefaults";

// Errors that say the file's content is not a usable store; anything else
// (locked, read-only, full disk, out of memory) is not the file's fault.
bool isDamage(int rc) {
    // Extended result codes carry the primary code in their low byte, so 267 (11 + 256) is still
    // recognised as SQLITE_CORRUPT, which is 11.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        // Compared in full, because its low byte is the general I/O error, which does not speak
        // against the file's content.
        return rc == SQLITE_IOERR_SHORT_READ;
    }
}

bool fileExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    // isRegularFile() does follow them and accepts a link to a regular file.
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<int64_t> parseInteger(std::string_view text) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number: "12" gives 12, while "12a", " 12", the empty text and a
    // number too large for 64 bits give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // As strict as parseInteger(), but fractions and exponents count too: "1e3" gives 1000.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// The one flush observer (set before any store is used).
UserDefaults::FlushObserver& flushObserver() {
    static UserDefaults::FlushObserver observer;
    return observer;
}

// Converts without the undefined behaviour of casting an out-of-range double. The limit is 2 to
// the power 63, one more than the largest int64_t. Inside the range the fraction is cut off, so
// 2.9 gives 2 and -2.9 gives -2.
int64_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

} // namespace

// ---- the process-wide store ------------------------------------------------

namespace {

// Guards the making and closing of the shared store. The values inside a store have their own
// mutex.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<UserDefaults>& instanceSlot() {
    // The file utilities are made first so that they outlive the store, whose
    // destruction at exit still flushes into the writable folder.
    FileUtils::instance();
    static std::unique_ptr<UserDefaults> store;
    return store;
}

} // namespace

UserDefaults& UserDefaults::instance() {
    std::lock_guard lock(instanceMutex());
    auto& slot = instanceSlot();
    if (!slot) {
        std::string folder = FileUtils::instance().writablePath();
        // An empty path makes open() keep the store in memory.
        slot = std::make_unique<UserDefaults>(folder.empty() ? std::string() : folder + kFileName);
    }
    return *slot;
}

// Destroying the store flushes it. References obtained from instance() end here; the next call of
// instance() makes a new store, which reads the file again.
void UserDefaults::closeInstance() {
    std::lock_guard lock(instanceMutex());
    instanceSlot().reset();
}

// ---- one store ---------------------------------------------------------------

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    std::lock_guard lock(mutex_);
    open();
}

UserDefaults::~UserDefaults() {
    // Comes before the lock because flush() locks mutex_ itself, and before closing because it
    // needs the connection and its prepared statements.
    flush();
    std::lock_guard lock(mutex_);
    closeDatabase();
}

// Tries the file once and, only if it is damaged, a second time after moving it away. On other
// errors, such as a locked or read-only file, the file is left where it is, since its content may
// be fine.
void UserDefaults::open() {
    if (path_.empty()) {
        ENG_ERROR(kTag, "no writable folder: the store is kept in memory for this session");
        return;
    }
    std::string why;
    bool damaged = false;
    if (tryOpen(why, damaged)) return;
    // A failed attempt can leave an open connection and half of the rows loaded. Both are dropped:
    // a null db_ is what marks a memory-only store, and a damaged file has to be closed before it
    // is renamed.
    closeDatabase();
    values_.clear();
    if (!damaged) {
        ENG_ERROR(kTag, "cannot open %s (%s): the store is kept in memory for this session",
                  path_.c_str(), why.c_str());
        return;
    }
    ENG_ERROR(kTag, "the store %s is damaged (%s)", path_.c_str(), why.c_str());
    moveAside();
    if (!tryOpen(why, damaged)) {
        closeDatabase();
        values_.clear();
        ENG_ERROR(kTag, "cannot start a fresh store at %s (%s): kept in memory for this session",
                  path_.c_str(), why.c_str());
    }
}

bool UserDefaults::tryOpen(std::string& why, bool& damaged) {
    damaged = false;
    std::error_code ec;
    // An error here is not looked at, because opening the file in a folder that does not exist
    // fails just below and is reported there.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    // A folder or a dangling link under the store's name counts as damage, so that open() moves it
    // out of the way.
    if (fileExists(path_) && !isRegularFile(path_)) {
        why = "not a file";
        damaged = true;
        return false;
    }
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and the message is read
        // from it. Without one, only the code can be put into words.
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        damaged = isDamage(rc);
        return false;
    }
    // Lets later calls return the detailed codes, which isDamage() needs to see a short read.
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 3 seconds for another connection's lock before a call gives up as busy.
    sqlite3_busy_timeout(db_, 3000);

    auto failed = [&](int code) {
        why = sqlite3_errmsg(db_);
        damaged = isDamage(code);
        return false;
    };
    // One row of text from a statement, or the error code.
    auto single = [&](const char* sql, std::string& text) {
        sqlite3_stmt* stmt = nullptr;
        int code = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(stmt);
            if (code == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(stmt, 0);
                text = t ? reinterpret_cast<const char*>(t) : "";
                code = SQLITE_OK;
            } else if (code == SQLITE_DONE) {
                // A statement that gives no row counts as success and leaves the text as it was.
                code = SQLITE_OK;
            }
        }
        // Reached on success and on failure alike; finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        return code;
    };

    std::string text;
    if ((rc = single("PRAGMA journal_mode=WAL", text)) != SQLITE_OK) return failed(rc);
    if (text != "wal")
        ENG_WARN(kTag, "%s: journal mode is %s, not wal", path_.c_str(), text.c_str());
    // Syncs the log at each commit, so that a flush reported as done also survives a power cut.
    if ((rc = single("PRAGMA synchronous=FULL", text)) != SQLITE_OK) return failed(rc);
    // Drops the journal mode, so that it cannot be mistaken for the answer of the integrity check.
    text.clear();
    // A sound database answers with the single row "ok". Otherwise the first row names a problem
    // and becomes the reason that is logged.
    if ((rc = single("PRAGMA integrity_check", text)) != SQLITE_OK) return failed(rc);
    if (text != "ok") {
        why = "integrity check: " + text;
        damaged = true;
        return false;
    }
    // The value column has no declared type, so SQLite keeps integers, reals and texts as they
    // were bound, and the loading below can tell them apart.
    rc = sqlite3_exec(db_,
                      "CREATE TABLE IF NOT EXISTS defaults("
                      "key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM defaults", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        // A table of that name made by something else: not our store.
        failed(rc);
        // Overrides the verdict that failed() drew from the code, which for a missing column would
        // not be damage.
        damaged = true;
        return false;
    }
    values_.clear();
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(select, 0);
        if (!k) continue;
        // Takes the length from SQLite, so a key containing zero bytes is not cut short. The text
        // values below are read the same way.
        std::string key(reinterpret_cast<const char*>(k),
                        static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_type(select, 1)) {
        case SQLITE_INTEGER:
            values_[key] = int64_t{sqlite3_column_int64(select, 1)};
            break;
        case SQLITE_FLOAT:
            values_[key] = sqlite3_column_double(select, 1);
            break;
        case SQLITE_TEXT: {
            const unsigned char* v = sqlite3_column_text(select, 1);
            values_[key] = std::string(reinterpret_cast<const char*>(v),
                                       static_cast<size_t>(sqlite3_column_bytes(select, 1)));
            break;
        }
        // Nulls and blobs have no counterpart among the value types. The key then reads as absent,
        // while its row stays in the file until a setter replaces it.
        default:
            ENG_WARN(kTag, "%s: ignoring the value of \"%s\"", path_.c_str(), key.c_str());
        }
    }
    sqlite3_finalize(select);
    // The loop also ends on a read error. That fails the opening, so a partly loaded store is not
    // taken for the whole.
    if (rc != SQLITE_DONE) return failed(rc);

    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_, "INSERT OR REPLACE INTO defaults(key, value) VALUES(?1, ?2)"},
        {&erase_, "DELETE FROM defaults WHERE key = ?1"},
    };
    // Prepared once and reused by each flush until closeDatabase(). If one fails, those already
    // made are finalized there.
    for (auto& s : statements)
        if ((rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr)) !=
            SQLITE_OK)
            return failed(rc);
    return true;
}

void UserDefaults::closeDatabase() {
    // Statements that were not prepared are null, which finalizing accepts, so this also works
    // after an opening that stopped halfway. With all pointers reset, a second call does nothing.
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &erase_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void UserDefaults::moveAside() {
    std::string target;
    // Takes the first free name: with ".corrupt-1" and ".corrupt-2" present it is ".corrupt-3".
    // The search stops at 10000 at the latest, whether or not that name is free.
    for (int n = 1;; ++n) {
        target = path_ + ".corrupt-" + std::to_string(n);
        if (!fileExists(target) || n > 9999) break;
    }
    if (std::rename(path_.c_str(), target.c_str()) == 0) {
        ENG_ERROR(kTag, "moved the damaged store to %s; starting a fresh one", target.c_str());
    } else {
        // Cannot keep it for a look later; it must still not stop the game.
        std::error_code ec;
        // remove_all also clears a folder that has the store's name. Its error is not looked at;
        // the second attempt to open shows whether the path is free.
        std::filesystem::remove_all(path_, ec);
        ENG_ERROR(kTag, "could not move the damaged store aside; removed it; starting afresh");
    }
    // The log belongs to the old database. It goes along under the matching name, so the two can
    // still be opened together, and must not stay beside the fresh store, where SQLite would look
    // for it. The -shm file is only an index of the log that SQLite can rebuild, so it is deleted.
    std::string wal = path_ + "-wal";
    if (fileExists(wal) && std::rename(wal.c_str(), (target + "-wal").c_str()) != 0)
        ::unlink(wal.c_str());
    ::unlink((path_ + "-shm").c_str());
}

bool UserDefaults::isPersistent() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

// ---- values --------------------------------------------------------------------

const UserDefaults::Value* UserDefaults::find(std::string_view key) const {
    // The pointer leads into values_, so it may be used only while the caller still holds mutex_.
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void UserDefaults::set(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Value()).first;
    // Readers see the new value at once, before it is flushed.
    it->second = value;
    // One note per key: setting 1 and then 2 before a flush writes only 2, and setting a key again
    // replaces a deletion still waiting.
    pending_.insert_or_assign(std::string(key), std::move(value));
}

bool UserDefaults::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return find(key) != nullptr;
}

bool UserDefaults::getBoolForKey(std::string_view key, bool defaultValue) const {
    std::lock_guard lock(mutex_);
    const Value* v = find(key);
    if (!v) return defaultValue;
    if (auto* i = std::get_if<int64_t>(v)) return *i != 0;
    if (auto* d = std::get_if<double>(v)) return *d != 0;
    // Texts count as "true", "false" in exactly this spelling, or as a number: "0.0" is false and
    // "2" is true. Others, such as "yes", give the default.
    const std::string& s = std::get<std::string>(*v);
    if (s == "true") return true;
    if (s == "false") return false;
    if (auto d = parseReal(s)) return *d != 0;
    return defaultValue;
}

int UserDefaults::getIntegerForKey(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    const Value* v = find(key);
    if (!v) return defaultValue;
    int64_t n;
    if (auto* i = std::get_if<int64_t>(v)) {
        n = *i;
    } else if (auto* d = std::get_if<double>(v)) {
        n = saturate(*d);
    } else if (auto p = parseInteger(std::get<std::string>(*v))) {
        n = *p;
    } else if (auto r = parseReal(std::get<std::string>(*v))) {
        n = saturate(*r);
    } else {
        return defaultValue;
    }
    // Larger numbers stop at the limits of int instead of wrapping: with a 32-bit int, 3000000000
    // reads as 2147483647.
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

double UserDefaults::getDoubleForKey(std::string_view key, double defaultValue) const {
    std::lock_guard lock(mutex_);
    const Value* v = find(key);
    if (!v) return defaultValue;
    // Integers beyond 2 to the power 53 may be rounded here.
    if (auto* i = std::get_if<int64_t>(v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(v)) return *d;
    return parseReal(std::get<std::string>(*v)).value_or(defaultValue);
}

float UserDefaults::getFloatForKey(std::string_view key, float defaultValue) const {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string UserDefaults::getStringForKey(std::string_view key,
                                          std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    const Value* v = find(key);
    if (!v) return std::string(defaultValue);
    if (auto* i = std::get_if<int64_t>(v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(v)) {
        char buffer[32];
        // 17 significant digits are enough to read back the same double, at the price of a longer
        // text: 0.1 becomes 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return buffer;
    }
    return std::get<std::string>(*v);
}

// Stored as the integer 1 or 0, so getStringForKey() gives "1" for a true value and not "true".
void UserDefaults::setBoolForKey(std::string_view key, bool value) {
    set(key, int64_t{value ? 1 : 0});
}
void UserDefaults::setIntegerForKey(std::string_view key, int value) {
    set(key, int64_t{value});
}
void UserDefaults::setFloatForKey(std::string_view key, float value) {
    set(key, static_cast<double>(value));
}
void UserDefaults::setDoubleForKey(std::string_view key, double value) {
    set(key, value);
}
void UserDefaults::setStringForKey(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

void UserDefaults::deleteValueForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // A key that is not in values_ leaves no note, so deleting it again causes no write.
    if (it == values_.end()) return;
    values_.erase(it);
    // An empty optional stands for a deletion and replaces an unsaved value of the same key. If
    // that key never reached the file, the later DELETE simply finds no row.
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

// ---- flushing --------------------------------------------------------------------

bool UserDefaults::writePending() {
    // None of these statements returns rows, so one step runs them completely and SQLITE_DONE is
    // the only success. The reset makes the statement ready for its next use.
    auto run = [](sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    };
    // BEGIN IMMEDIATE takes the write lock first. If another connection holds it beyond the busy
    // timeout, the flush fails here, before a change is written.
    int rc = run(begin_);
    if (rc != SQLITE_DONE) {
        ENG_ERROR(kTag, "flush of %s failed: %s", path_.c_str(), sqlite3_errmsg(db_));
        return false;
    }
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* stmt = value ? upsert_ : erase_;
        // SQLITE_STATIC lets SQLite use the bytes in place without a copy. They belong to
        // pending_, which is not changed until the loop is over.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (auto* i = std::get_if<int64_t>(&*value))
                sqlite3_bind_int64(stmt, 2, *i);
            else if (auto* d = std::get_if<double>(&*value))
                sqlite3_bind_double(stmt, 2, *d);
            else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        rc = run(stmt);
        // Removes the pointers into pending_ from the statement, which outlives these entries.
        sqlite3_clear_bindings(stmt);
        // The error code stays in rc, so the commit below is skipped and the transaction is rolled
        // back as a whole.
        if (rc != SQLITE_DONE) break;
    }
    if (rc == SQLITE_DONE) rc = run(commit_);
    if (rc != SQLITE_DONE) {
        ENG_ERROR(kTag, "flush of %s failed: %s", path_.c_str(), sqlite3_errmsg(db_));
        // Some errors make SQLite roll back by itself. Autocommit is off only while a transaction
        // is still open, and only then is there something to undo.
        if (!sqlite3_get_autocommit(db_)) run(rollback_);
        return false;
    }
    // Cleared only after the commit. After a failure the notes stay, and the next flush tries them
    // again together with newer ones.
    pending_.clear();
    return true;
}

void UserDefaults::setFlushObserver(FlushObserver observer) {
    flushObserver() = std::move(observer);
}

bool UserDefaults::flush() {
    std::lock_guard lock(mutex_);
    // With nothing to write this is a success, even for a store without a file.
    if (pending_.empty()) return true;
    if (!db_) {
        if (!warnedMemoryOnly_)
            ENG_ERROR(kTag, "the store has no file: changes are not kept after this session");
        // Logged once per store, although each flush with waiting changes goes on returning false.
        warnedMemoryOnly_ = true;
        return false;
    }
    const FlushObserver& observer = flushObserver();
    // Without an observer the list of changes is not built.
    if (!observer) return writePending();
    std::vector<FlushChange> changes;
    for (const auto& [key, value] : pending_) {
        // The last field marks a deletion, whose value stays empty. Numbers are turned into text
        // the way getStringForKey() does it.
        FlushChange change{key, {}, !value};
        if (value) {
            if (auto* i = std::get_if<int64_t>(&*value)) {
                change.value = std::to_string(*i);
            } else if (auto* d = std::get_if<double>(&*value)) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.17g", *d);
                change.value = buffer;
            } else {
                change.value = std::get<std::string>(*value);
            }
        }
        changes.push_back(std::move(change));
    }
    // The observer runs with mutex_ held, so other threads using this store wait until it returns.
    // It is called twice per flush with the same list, which was copied beforehand because
    // writePending() empties pending_ on success.
    observer(FlushPhase::Writing, changes);
    const bool durable = writePending();
    observer(durable ? FlushPhase::Durable : FlushPhase::Failed, changes);
    return durable;
}

} // namespace eng
