// The user-default store's set-and-flush beside SQLite's own cost for the same
// statement loop on the same kind of database (WAL, full synchronisation).
#include "engine/file_utils.h"
#include "engine/user_defaults.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes per side, run as 20 turns of 500; both time sums are divided by this count. Keep it a
// multiple of kChunk: a turn that has begun runs to its end, so 10,100 would perform 10,500 writes
// and still divide by 10,100.
constexpr int kWrites = 10000;
constexpr int kChunk = 500; // the two loops take turns, so machine noise hits both alike
constexpr int kKeys = 16;   // the game rewrites a handful of keys over and over

// The strings are built once, on the first call, and handed out by reference, so later calls
// allocate nothing. Indexes wrap: 17 gives "key1".
const std::string& keyName(int i) {
    static const auto names = [] {
        std::vector<std::string> v;
        for (int k = 0; k < kKeys; ++k)
            v.push_back("key" + std::to_string(k));
        return v;
    }();
    return names[static_cast<size_t>(i % kKeys)];
}

// Owns one connection and one prepared statement, which every write reuses.
struct BareStore {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    explicit BareStore(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS defaults(key TEXT PRIMARY KEY NOT NULL, value) "
                     "WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO defaults(key, value) VALUES(?1, ?2)", -1,
                           &insert, nullptr);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    ~BareStore() {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    // No transaction is opened around the writes, so SQLite commits each one by itself.
    void write(const std::string& key, int value) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the key must outlive the
        // step. The strings of keyName() do.
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, value);
        sqlite3_step(insert);
        // Without the reset, the next write could not bind new values to the statement.
        sqlite3_reset(insert);
    }
};

void BM_UserDefaultsSetAndFlush(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    eng::FileUtils files; // a fresh temporary writable folder, removed afterwards
    std::string folder = files.writablePath();
    for (auto _ : state) {
        std::filesystem::remove(folder + "ours.sqlite");
        std::filesystem::remove(folder + "bare.sqlite");
        eng::UserDefaults ours(folder + "ours.sqlite");
        BareStore bare(folder + "bare.sqlite");
        Clock::duration oursTime{}, bareTime{};
        for (int done = 0; done < kWrites; done += kChunk) {
            auto t0 = Clock::now();
            for (int i = done; i < done + kChunk; ++i) {
                ours.setIntegerForKey(keyName(i), i);
                // Flushing after each set matches the other side's commit per write.
                ours.flush();
            }
            auto t1 = Clock::now();
            for (int i = done; i < done + kChunk; ++i)
                bare.write(keyName(i), i);
            auto t2 = Clock::now();
            oursTime += t1 - t0;
            bareTime += t2 - t1;
        }
        double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / kWrites;
        double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / kWrites;
        state.counters["us_per_write"] = oursUs;
        state.counters["bare_us_per_write"] = bareUs;
        state.counters["ratio"] = oursUs / bareUs;
        // Only the store's own time is reported as the iteration's; the bare side appears in the
        // counters.
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
}
BENCHMARK(BM_UserDefaultsSetAndFlush)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
