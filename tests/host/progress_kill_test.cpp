// Crash safety of progress: the game program plays the default play-through
// (the rooms collecting stars and cloth pieces) on a fresh data folder and is
// killed with SIGKILL at a random moment: a random number of the store's
// writes into the play-through (as the flush log shows them), and a random
// fraction of a second after (so now and then during the next write). The
// moment follows the game's progress, not the clock, so a loaded machine
// shifts none of them past the end. Its flush log says what the store had
// made durable and what it was writing when it died. Every restart must
// open the store (not damaged, not in memory) and hold every durable value,
// or the value of the one write in flight; now and then the game itself is
// started on the folder and must see the same progress.
//
// Short form: ten kills; `make soak`: a hundred.
#include "engine/user_defaults.h"
#include "host/gates_support.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

using Values = std::map<std::string, std::optional<std::string>>; // nullopt: removed

struct FlushLog {
    Values durable;  // every change whose write finished
    Values inFlight; // the last write, when the kill came before it finished
    int durableWrites = 0;
};

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whole lines only: a kill in the middle of a record leaves a partial last line.
FlushLog readFlushLog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    FlushLog log;
    Values writing;
    bool open = false;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.rfind("writing ", 0) == 0) {
            writing.clear();
            std::stringstream fields(line.substr(8));
            for (std::string field; std::getline(fields, field, '\t');) {
                const size_t eq = field.find('=');
                if (eq == std::string::npos)
                    writing[unescape(field)] = std::nullopt;
                else
                    writing[unescape(field.substr(0, eq))] = unescape(field.substr(eq + 1));
            }
            open = true;
        } else if (line == "durable" && open) {
            for (auto& [key, value] : writing)
                log.durable[key] = value;
            ++log.durableWrites;
            open = false;
        } else if (line == "failed") {
            open = false;
        }
    }
    if (open) log.inFlight = writing;
    return log;
}

// The keys a player's progress lives in (settings and first-run marks are
// rewritten by every start, so a restart cannot show them as they were).
bool isProgressKey(const std::string& key) {
    static const std::set<std::string> keys{"galaStars", "galaCharms", "galaCharmsLevel",
                                            "Fastener",  "Material",   "Drawing",
                                            "Votes",     "localPhotos"};
    return keys.count(key) > 0 || key.rfind("cloth", 0) == 0;
}

std::vector<std::string> playArgs(const std::string& data, const std::string& flushLog) {
    return {"--headless",
            "--size",
            std::to_string(gates::kWidth) + "x" + std::to_string(gates::kHeight),
            "--data",
            data,
            "--flush-log",
            flushLog};
}

TEST(ProgressKill, EveryRestartShowsAtLeastTheLastFlushedProgress) {
    testsupport::TempDir dir;

    // One run to its end: how many writes a play-through makes, and what it keeps.
    gates::ProgramRun full =
        gates::runGame(playArgs(dir.file("full"), dir.file("full.log")), dir.file("full.txt"));
    ASSERT_EQ(full.status, 0) << full.output;
    const FlushLog fullLog = readFlushLog(dir.file("full.log"));
    ASSERT_GT(fullLog.durableWrites, 1) << "the play-through wrote little to the store";

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> writesBefore(0, fullLog.durableWrites - 1);
    std::uniform_int_distribution<int> thenMicros(0, 50000);
    const int kills = gates::count(10, 100);
    int killedWhilePlaying = 0, afterAWrite = 0;
    std::set<std::string> progressChecked;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        const std::string data = dir.file("data" + std::to_string(round));
        const std::string logFile = dir.file("flush" + std::to_string(round) + ".log");
        const int writes = writesBefore(random);
        const auto then = std::chrono::microseconds(thenMicros(random));
        {
            gates::GameChild child(playArgs(data, logFile), dir.file("child.txt"));
            ASSERT_TRUE(child.spawned());
            while (readFlushLog(logFile).durableWrites < writes && !child.ended())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(then);
            if (child.kill())
                ++killedWhilePlaying;
            else
                ASSERT_EQ(child.wait(), 0) << child.output();
        }
        const FlushLog log = readFlushLog(logFile);
        if (log.durableWrites > 0) ++afterAWrite;

        // The restart: the store opens from its file, undamaged.
        std::map<std::string, std::string> progress;
        {
            testsupport::LogCapture capture;
            eng::UserDefaults store(data + "/" + eng::UserDefaults::kFileName);
            if (log.durableWrites > 0) {
                EXPECT_TRUE(store.isPersistent());
            }
            EXPECT_FALSE(capture.contains("damaged")) << "the store was damaged by the kill";
            for (const auto& [key, value] : log.durable) {
                const bool has = store.hasKey(key);
                const std::string stored = has ? store.getStringForKey(key) : std::string();
                const bool asDurable = value ? has && stored == *value : !has;
                const auto flight = log.inFlight.find(key);
                const bool asInFlight = flight != log.inFlight.end() &&
                                        (flight->second ? has && stored == *flight->second : !has);
                EXPECT_TRUE(asDurable || asInFlight)
                    << key << ": the store holds " << (has ? "\"" + stored + "\"" : "nothing")
                    << ", the last durable write " << (value ? "\"" + *value + "\"" : "removed it");
                if (has && isProgressKey(key)) {
                    progress[key] = stored;
                    progressChecked.insert(key);
                }
            }
        }

        // Now and then the game itself restarts on the folder and sees the same.
        if (round % 5 == 4 || round + 1 == kills) {
            std::string check = "wait 4s\nexpect scene P001Welcome\n";
            for (const auto& [key, value] : progress)
                check += "expect key " + key + " \"" + value + "\"\n";
            const std::string script = dir.file("restart.play");
            std::ofstream(script) << check;
            gates::ProgramRun restart = gates::runGame(
                {"--headless", "--size", "108x192", "--data", data, "--script", script},
                dir.file("restart.txt"));
            EXPECT_EQ(restart.status, 0) << restart.output;
        }
    }
    // Most kills came while the game played, and after it had written something.
    EXPECT_GE(killedWhilePlaying * 5, kills * 4) << killedWhilePlaying << " of " << kills;
    EXPECT_GE(afterAWrite * 2, kills) << afterAWrite << " of " << kills;
    std::string keys;
    for (const std::string& key : progressChecked)
        keys += " " + key;
    RecordProperty("progress_keys_checked", keys);
}

} // namespace
