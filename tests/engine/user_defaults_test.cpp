/*
 * Exercises a key-value store kept in SQLite: typed round trips, conversions, flushing, recovery
 * from ruined files and survival of killed writers. Setters change the store's memory and flush
 * writes the pending changes, so the tests tell the two apart by opening another store or a
 * separate SQLite connection on the same path. Apart from the test of the process-wide store, each
 * test works in temporary folders of its own. The process-wide store and the flush observer are
 * shared state, which the tests using them have to reset.
 */
#include "engine/file_utils.h"
#include "engine/user_defaults.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {
using eng::UserDefaults;
namespace fs = std::filesystem;

// Runs a query on its own read-only connection and gives the first column of the first row as
// text, or an empty string if the file cannot be opened or no row comes back. The observer test
// sends a SELECT through it as well.
std::string pragma(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Finalizing a null statement does nothing, so a failed prepare may end here too. It has
        // to precede the close, which refuses while a statement is open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

TEST(UserDefaults, TypedValuesRoundTripThroughTheFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("UserDefault.sqlite");
    {
        // The inner scope destroys this store before the next one opens, so the later reads come
        // from the file.
        UserDefaults store(path);
        EXPECT_TRUE(store.isPersistent());
        // Defaults while missing.
        EXPECT_TRUE(store.getBoolForKey("FirstTips001", true));
        EXPECT_EQ(store.getIntegerForKey("LanguageType", -1), -1);
        EXPECT_FLOAT_EQ(store.getFloatForKey("f", 2.5f), 2.5f);
        EXPECT_DOUBLE_EQ(store.getDoubleForKey("d", -1.25), -1.25);
        EXPECT_EQ(store.getStringForKey("localPhotos", "none"), "none");
        EXPECT_FALSE(store.hasKey("galaStars"));

        store.setBoolForKey("FirstTips001", false);
        store.setIntegerForKey("galaStars", 100);
        store.setIntegerForKey("min", INT32_MIN);
        store.setFloatForKey("f", 0.1f);
        store.setDoubleForKey("d", 1.0 / 3.0);
        store.setStringForKey("localPhotos", "a.png|b.png");
        store.setStringForKey("empty", "");
        // The length is explicit because the text holds a zero byte, and the 10 also takes in the
        // literal's ending zero. Handled as a C string, it would end after 6 bytes.
        store.setStringForKey("unicode", std::string("\xc3\xa9t\xc3\xa9 \0 z", 10));
        store.setIntegerForKey("gone", 5);
        ASSERT_TRUE(store.flush());
        // The key was flushed first, so the delete has to remove a stored row and not just drop a
        // pending value.
        store.deleteValueForKey("gone");
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(store.flush()); // nothing pending is a success
    }
    UserDefaults store(path);
    // The default is the opposite of the stored value, so a lost key cannot pass for a match.
    EXPECT_FALSE(store.getBoolForKey("FirstTips001", true));
    EXPECT_EQ(store.getIntegerForKey("galaStars"), 100);
    EXPECT_EQ(store.getIntegerForKey("min"), INT32_MIN);
    EXPECT_EQ(store.getFloatForKey("f"), 0.1f); // exactly the float that was set
    EXPECT_EQ(store.getDoubleForKey("d"), 1.0 / 3.0);
    EXPECT_EQ(store.getStringForKey("localPhotos"), "a.png|b.png");
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getStringForKey("empty", "x"), "");
    EXPECT_EQ(store.getStringForKey("unicode"), std::string("\xc3\xa9t\xc3\xa9 \0 z", 10));
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_EQ(pragma(path, "PRAGMA journal_mode"), "wal");
}

// Nothing is flushed here, so the conversions apply to values still held in memory.
TEST(UserDefaults, ValuesReadAsAnotherTypeConvertOrFallBack) {
    testsupport::TempDir dir;
    UserDefaults store(dir.file("s.sqlite"));
    store.setFloatForKey("real", 3.75f);
    store.setIntegerForKey("int", 7);
    store.setStringForKey("numeric", "42");
    store.setStringForKey("word", "hello");
    store.setStringForKey("truth", "true");
    store.setDoubleForKey("huge", 1e300);
    EXPECT_EQ(store.getIntegerForKey("real"), 3);
    EXPECT_DOUBLE_EQ(store.getDoubleForKey("int"), 7.0);
    EXPECT_TRUE(store.getBoolForKey("int"));
    EXPECT_EQ(store.getIntegerForKey("numeric"), 42);
    // Text that is no number yields the caller's default, not 0.
    EXPECT_EQ(store.getIntegerForKey("word", -3), -3);
    EXPECT_FALSE(store.getBoolForKey("word", false));
    EXPECT_TRUE(store.getBoolForKey("truth"));
    EXPECT_EQ(store.getStringForKey("int"), "7");
    // 1e300 does not fit an int and is clamped to the largest one.
    EXPECT_EQ(store.getIntegerForKey("huge"), INT32_MAX);
}

TEST(UserDefaults, ChangesReachTheFileOnlyAtFlush) {
    testsupport::TempDir dir;
    const std::string path = dir.file("s.sqlite");
    UserDefaults writer(path);
    writer.setIntegerForKey("Votes", 12);
    EXPECT_EQ(writer.getIntegerForKey("Votes"), 12); // visible at once in memory
    // This second store opens the file while the writer still holds its change in memory.
    EXPECT_FALSE(UserDefaults(path).hasKey("Votes"));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(UserDefaults(path).getIntegerForKey("Votes"), 12);
}

// Ways a store file can be ruined; each is moved aside and a fresh store starts.
struct Damage {
    const char* name;
    void (*ruin)(const std::string& path);
};

// Writes about 400 x 200 = 80,000 bytes, so that the damage done afterwards lands inside real
// data. The store is closed on return, before the file is ruined.
void fillStore(const std::string& path) {
    UserDefaults store(path);
    for (int i = 0; i < 400; ++i)
        store.setStringForKey("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
    store.flush();
}

const Damage kDamages[] = {
    {"garbage",
     [](const std::string& path) { std::ofstream(path) << "this is not a database at all"; }},
    {"trashed pages",
     [](const std::string& path) {
         fillStore(path);
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         // The first 12,288 bytes, with SQLite's header, stay intact and the next 16,384 are
         // overwritten, so the file still starts like a proper database.
         f.seekp(4096 * 3);
         for (int i = 0; i < 4096 * 4; ++i)
             f.put(static_cast<char>(i * 7 + 3));
     }},
    {"truncated",
     [](const std::string& path) {
         fillStore(path);
         // Leaves 8,292 bytes, two blocks of 4096 and a piece of a third, far less than was
         // written.
         fs::resize_file(path, 4096 * 2 + 100);
     }},
    {"foreign table",
     [](const std::string& path) {
         // This is a well-formed SQLite file whose table has the expected name but other columns,
         // so an integrity check alone would not notice it.
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE defaults(a, b, c)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
    {"folder", [](const std::string& path) { fs::create_directories(path + "/inside"); }},
};

TEST(UserDefaults, DamagedDatabaseIsMovedAsideAndAFreshStoreStarts) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        testsupport::TempDir dir;
        const std::string path = dir.file("UserDefault.sqlite");
        damage.ruin(path);
        // Capturing starts after the ruin because fillStore runs a store of its own, whose
        // messages must not count.
        testsupport::LogCapture log;
        {
            UserDefaults store(path);
            EXPECT_TRUE(log.contains("damaged"));
            EXPECT_TRUE(log.contains("UserDefault.sqlite.corrupt-1"));
            EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
            EXPECT_TRUE(store.isPersistent());
            EXPECT_FALSE(store.hasKey("key1"));
            store.setIntegerForKey("galaStars", 9);
            EXPECT_TRUE(store.flush());
        }
        EXPECT_EQ(UserDefaults(path).getIntegerForKey("galaStars"), 9);
        EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
    }
}

TEST(UserDefaults, UnusableFileIsLeftAloneAndTheStoreRunsInMemory) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("plain")) << "x";
    const std::string path = dir.file("plain/UserDefault.sqlite"); // parent is a file
    testsupport::LogCapture log;
    UserDefaults store(path);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_FALSE(log.contains("damaged"));
    store.setIntegerForKey("galaStars", 3);
    EXPECT_EQ(store.getIntegerForKey("galaStars"), 3);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    // Two flushes failed, but the loss is logged only once.
    EXPECT_EQ(log.count("not kept"), 1u);
    EXPECT_EQ(std::ifstream(dir.file("plain")).get(), 'x');
}

// The observer hears each written flush twice, before and after the write, with
// the changes as text; nothing for an empty flush or a store without a file.
TEST(UserDefaults, FlushObserverHearsTheChangesBeforeAndAfterTheyAreDurable) {
    struct Heard {
        UserDefaults::FlushPhase phase;
        std::vector<std::string> changes; // "key=value" or "key removed"
        std::string storedAtWriting;      // what the file held for galaStars then
    };
    testsupport::TempDir dir;
    const std::string path = dir.file("UserDefault.sqlite");
    std::vector<Heard> heard;
    // The observer is set for the class, not for one store, and it captures locals by reference,
    // so it must be cleared before they go out of scope.
    UserDefaults::setFlushObserver([&](UserDefaults::FlushPhase phase,
                                       const std::vector<UserDefaults::FlushChange>& changes) {
        Heard h{phase, {}, {}};
        for (const auto& c : changes)
            h.changes.push_back(c.removed ? c.key + " removed" : c.key + "=" + c.value);
        // A separate connection reads the file in the middle of the flush and so sees only what
        // was stored before it.
        if (phase == UserDefaults::FlushPhase::Writing)
            h.storedAtWriting = pragma(path, "SELECT value FROM defaults WHERE key='galaStars'");
        heard.push_back(std::move(h));
    });
    {
        UserDefaults store(path);
        store.setIntegerForKey("galaStars", 7);
        store.setDoubleForKey("half", 0.5);
        store.setStringForKey("name", "a b");
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(store.flush()); // nothing pending: not heard
        store.setIntegerForKey("galaStars", 8);
        store.deleteValueForKey("name");
        ASSERT_TRUE(store.flush());

        testsupport::TempDir other;
        std::ofstream(other.file("plain")) << "x";
        UserDefaults memoryOnly(other.file("plain/UserDefault.sqlite"));
        memoryOnly.setIntegerForKey("galaStars", 1);
        EXPECT_FALSE(memoryOnly.flush()); // no file: not heard
    }
    // Both stores are destroyed by now and closing them added no calls: two written flushes with
    // two phases each make the 4 entries.
    UserDefaults::setFlushObserver(nullptr);
    using Phase = UserDefaults::FlushPhase;
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].phase, Phase::Writing);
    EXPECT_EQ(heard[0].changes, (std::vector<std::string>{"galaStars=7", "half=0.5", "name=a b"}));
    EXPECT_EQ(heard[0].storedAtWriting, ""); // told before the write
    EXPECT_EQ(heard[1].phase, Phase::Durable);
    EXPECT_EQ(heard[1].changes, heard[0].changes);
    EXPECT_EQ(heard[2].phase, Phase::Writing);
    EXPECT_EQ(heard[2].changes, (std::vector<std::string>{"galaStars=8", "name removed"}));
    EXPECT_EQ(heard[2].storedAtWriting, "7");
    EXPECT_EQ(heard[3].phase, Phase::Durable);
}

TEST(UserDefaults, ProcessStoreLivesInTheWritableFolder) {
    // Drops an instance that may be open already, so that the store under test starts from its
    // file.
    UserDefaults::closeInstance();
    auto& store = UserDefaults::instance();
    EXPECT_EQ(store.path(), eng::FileUtils::instance().writablePath() + "UserDefault.sqlite");
    store.setStringForKey("probe", "kept");
    ASSERT_TRUE(store.flush());
    UserDefaults::closeInstance();
    EXPECT_EQ(UserDefaults::instance().getStringForKey("probe"), "kept");
    UserDefaults::instance().deleteValueForKey("probe");
    UserDefaults::closeInstance(); // flushes on the way out
    EXPECT_FALSE(UserDefaults::instance().hasKey("probe"));
}

// A child writes numbered values and flushes in a loop, reporting each flushed
// number through a pipe, and is killed at a random moment. Every reopen must
// succeed and hold the last reported value or the one after it (flushed but
// killed before it could report), with the values of one flush together.
TEST(UserDefaults, SurvivesFiftySigkillsMidWrite) {
    testsupport::TempDir dir;
    const std::string path = dir.file("UserDefault.sqlite");
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pause(0, 12000);
    int expected = 0; // last value known to be flushed
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: it loops until it is killed or ends by _exit, which
        // skips the exit handlers inherited from the test process. It opens its store after the
        // fork because an SQLite connection must not be carried across one.
        if (child == 0) {
            ::close(fds[0]);
            UserDefaults store(path);
            int n = store.getIntegerForKey("n", 0);
            for (;;) {
                ++n;
                store.setIntegerForKey("n", n);
                store.setStringForKey("text", "value " + std::to_string(n));
                store.setDoubleForKey("half", n / 2.0);
                if (!store.flush()) ::_exit(3);
                // A number is reported only after its flush, so whatever is in the pipe is also in
                // the file. An int is small enough for the pipe to take in one piece.
                if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(4);
            }
        }
        ::close(fds[1]);
        // Wait for the child's first flush, so every round kills a writer at
        // work however slowly a loaded machine starts processes.
        int value = 0;
        // If the child ends before its first report, the read returns 0 bytes and the test stops
        // here.
        ASSERT_EQ(::read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        expected = value;
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // Takes in the reports sent before the kill. The loop ends because the parent has closed
        // its own write end and the child is dead.
        while (::read(fds[0], &value, sizeof value) == sizeof value)
            expected = value;
        ::close(fds[0]);

        testsupport::LogCapture log;
        UserDefaults store(path);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_FALSE(log.contains("damaged"));
        int n = store.getIntegerForKey("n", 0);
        // With 41 as the last report, 41 and 42 are both right, since the kill may fall between a
        // flush and its report.
        EXPECT_TRUE(n == expected || n == expected + 1) << n << " after " << expected;
        if (n > 0) {
            EXPECT_EQ(store.getStringForKey("text"), "value " + std::to_string(n));
            EXPECT_EQ(store.getDoubleForKey("half"), n / 2.0);
        }
        expected = n;
    }
    // Each child goes on from the stored n and adds at least 1, so 50 rounds reach at least 50.
    EXPECT_GE(expected, 50); // every child flushed at least once
}

} // namespace
