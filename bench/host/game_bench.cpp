// The game as a whole, each figure beside its floor measured in the same run:
//
//  - SceneFrame/<scene>: every registered scene at the phone's 1080 x 1920, its
//    frames of the default play-through (topped up to 600 by waiting in the
//    scene after a goto): the median and 99th percentile of the frame's time,
//    beside the same for compositing that frame's draws straight on pixman
//    (the floor of what it draws). "ratio" = 99th percentiles, goal 1.3.
//  - ColdStart: the game program from its start to the first frame of the
//    welcome screen, without the splash's deliberate wait, beside reading and
//    decoding the files it opened to get there (the floor). Goal 2.
//  - PeakMemory: the peak resident memory of the default play-through beside
//    the decoded size of every picture it opened. Goal 1.5.
#include "engine/director.h"
#include "engine/frame_renderer.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "host/frame_writer.h"
#include "host/opened_files.h"
#include "host/pack_copy.h"
#include "host/pixman_replay.h"
#include "host/player_session.h"
#include "host/script.h"
#include "host/script_runner.h"
#include "shell/game_number.h"
#include "shell/loading.h"
#include "shell/p_loader.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this. runGame() hands it to posix_spawn, so the game
// gets the same environment as the benchmark.
extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1080, kHeight = 1920;
// Used twice: to top a scene up when it has too few samples, and to cut its samples when it has
// more.
constexpr int kFramesPerScene = 600;

double microsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Nearest rank, without interpolation: for 600 values and p = 0.99 the index is int(0.99 * 599 +
// 0.5) = 593 of the sorted values. The vector is taken by value, so sorting leaves the caller's
// order alone. No values give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// With an even count this is the upper of the two middle values, not their mean: 600 values give
// index 300, five give index 2.
double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

// The folder lives as long as the object. Keep one owner per folder, since a copy would delete the
// same path.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kv-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place. If it fails, path stays empty and
        // the destructor removes nothing.
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// ---- frames of every scene ---------------------------------------------------------

struct Samples {
    // The two run in step: the same index is the same frame, because play() appends to both
    // together.
    std::vector<double> ours, floor; // microseconds per frame
};

// The room fully on screen: no loading screen, no transition.
std::string settledRoom(const eng::Scene* scene) {
    // An empty result means that the frame belongs to no room, and play() then drops its sample.
    if (!scene || Loading::s_isLoading || dynamic_cast<const eng::TransitionScene*>(scene))
        return {};
    for (const eng::Node* child : scene->children()) {
        if (dynamic_cast<const Loading*>(child)) return {};
        // A nonzero game number marks the child as a room; its name becomes the key of the
        // samples.
        if (Common::getGameNumber(child->name()) != 0) return child->name();
    }
    return {};
}

// Runs a game session inside this process and plays scripts in it. A failed start does not throw,
// so check ok() before calling play(). The session lives on between calls: a second script
// continues where the first one stopped.
class FramePlayer {
  public:
    FramePlayer() {
        host::PlayerSession::Settings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.assetDir = KV_ASSET_DIR;
        // A fresh temporary folder, so nothing saved by an earlier run affects this one.
        settings.dataDir = data_.path.string();
        session_ = std::make_unique<host::PlayerSession>(settings);
        ok_ = session_->start(error_);
        input_ = std::make_unique<host::DirectInput>(*session_, frames_);
    }
    ~FramePlayer() {
        // The observer is cleared before the members go, because the backend is reached through a
        // shared instance and must not call an object that is gone. The input follows, ahead of
        // the session it was built on.
        eng::FrameRenderer::instance().renderer().backend().setDrawObserver(nullptr);
        input_.reset();
        session_.reset();
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Plays the commands, timing every frame and its floor.
    bool play(const host::Script& script, std::map<std::string, Samples>& samples) {
        // Each pass lets the runner act, ticks the session once, then replays that frame's draws
        // on pixman. The loop ends only when the runner reports Finished or Failed; the reason for
        // a failure is left in error_.
        host::ScriptSource source(script);
        host::ScriptRunner runner(source, *session_, *input_);
        eng::CpuBackend& backend = eng::FrameRenderer::instance().renderer().backend();
        replay_.attach(backend);
        for (;;) {
            // Asked before the tick, so a finished or failed script adds no further frame.
            const host::RunState state = runner.beforeTick();
            if (state == host::RunState::Failed) {
                error_ = runner.failure();
                return false;
            }
            if (state == host::RunState::Finished) return true;
            const auto t0 = Clock::now();
            session_->tick();
            const double ours = microsSince(t0);
            const auto t1 = Clock::now();
            // Must follow the tick directly: the floor belongs to the draws of the frame just
            // timed, and another tick in between would pair it with the wrong one.
            replay_.replay(kWidth, kHeight);
            const double floor = microsSince(t1);
            // Judged after the tick, by the scene the frame ended in. Frames of loading screens
            // and transitions are still played, but not counted.
            const std::string room = settledRoom(session_->runningScene());
            if (!room.empty()) {
                samples[room].ours.push_back(ours);
                samples[room].floor.push_back(floor);
            }
        }
    }

  private:
    // Declared first and so destroyed last: the folder outlasts the session that uses it.
    TempFolder data_;
    std::unique_ptr<host::PlayerSession> session_;
    host::FrameWriter frames_{"", false};
    std::unique_ptr<host::DirectInput> input_;
    hostbench::PixmanReplay replay_;
    bool ok_ = false;
    std::string error_;
};

// Samples are keyed by scene name. A non-empty error makes sceneFrame() skip every scene, even
// those already measured.
struct SceneFrames {
    std::map<std::string, Samples> samples;
    std::string error;
};

// The static result is computed on the first call and shared by all the scene benchmarks, so the
// play-through happens once however many of them run. Later calls only read it.
const SceneFrames& sceneFrames() {
    static const SceneFrames result = [] {
        SceneFrames r;
        FramePlayer player;
        if (!player.ok()) {
            r.error = player.error();
            return r;
        }
        host::Script script;
        if (!host::loadScript(KV_DEFAULT_SCRIPT, script, r.error)) return r;
        if (!player.play(script, r.samples)) {
            r.error = player.error();
            return r;
        }
        // Each scene up to its 600 frames: a goto, then waiting there.
        for (const auto& [number, loader] : PLoader::loaders()) {
            const std::string name = Common::getGameName(number);
            // operator[] creates an empty entry for a scene the play-through never showed, which
            // is why sceneFrame() checks for empty samples as well as for a missing name.
            const size_t have = r.samples[name].ours.size();
            if (have >= size_t(kFramesPerScene)) continue;
            host::Script more;
            // A scene that already has 450 frames gets "goto", "wait 150f" and "wait 1f".
            const std::string text = "goto " + name + "\nwait " +
                                     std::to_string(kFramesPerScene - have) + "f\nwait 1f\n";
            if (!host::parseScript(text, "bench", more, r.error) || !player.play(more, r.samples)) {
                // A parse error is already in r.error; a failed play leaves its text in the
                // player.
                if (r.error.empty()) r.error = player.error();
                return r;
            }
        }
        return r;
    }();
    return result;
}

// Plays nothing itself beyond triggering the shared run; it only evaluates the samples stored
// under its scene's name.
void sceneFrame(benchmark::State& state, const std::string& scene) {
    const SceneFrames& frames = sceneFrames();
    for (auto _ : state) {
        if (!frames.error.empty()) {
            state.SkipWithError(frames.error.c_str());
            return;
        }
        auto found = frames.samples.find(scene);
        if (found == frames.samples.end() || found->second.ours.empty()) {
            state.SkipWithError("no frame of the scene was measured");
            return;
        }
        const Samples& s = found->second;
        // A scene with more samples is judged by its first 600. The same n fits the floor, as both
        // vectors have equal length.
        const size_t n = std::min(s.ours.size(), size_t(kFramesPerScene));
        const std::vector<double> ours(s.ours.begin(), s.ours.begin() + long(n));
        const std::vector<double> floor(s.floor.begin(), s.floor.begin() + long(n));
        double total = 0;
        for (double t : ours)
            total += t;
        // The samples are microseconds and SetIterationTime wants seconds.
        state.SetIterationTime(total / 1e6);
        state.counters["frames"] = double(n);
        state.counters["ours_median_ms"] = median(ours) / 1e3;
        state.counters["ours_p99_ms"] = percentile(ours, 0.99) / 1e3;
        state.counters["floor_median_ms"] = median(floor) / 1e3;
        state.counters["floor_p99_ms"] = percentile(floor, 0.99) / 1e3;
        // The lower bound of a thousandth of a microsecond keeps a floor of zero from dividing by
        // zero.
        state.counters["ratio"] = percentile(ours, 0.99) / std::max(1e-3, percentile(floor, 0.99));
        state.counters["goal"] = 1.3;
    }
}

// ---- the game program as a child ---------------------------------------------------

struct ChildRun {
    // Stays -1 when the pack could not be copied, the program did not start or a signal ended it,
    // so callers need only test for nonzero.
    int status = -1;
    std::string output;
    long maxResidentKb = 0;
    std::vector<std::string> opened; // files of the (shared) pack, each once, in order
};

// Runs the game once on its own copy of the pack with its own data folder, waits for it to end,
// and gathers exit status, output, peak memory and opened files. Everything needed is copied into
// the result, because the folder is deleted on return.
ChildRun runGame(const std::vector<std::string>& args, Clock::time_point* spawnedAt = nullptr) {
    ChildRun run;
    TempFolder dir;
    const fs::path pack = dir.path / "pack";
    std::string error;
    if (!host::copyPack(KV_ASSET_DIR, pack, error)) {
        std::fprintf(stderr, "game bench: %s\n", error.c_str());
        return run;
    }
    const std::string log = (dir.path / "output.txt").string();
    std::vector<std::string> argStrings{KV_GAME_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    argStrings.push_back("--data");
    argStrings.push_back((dir.path / "data").string());
    argStrings.push_back("--assets");
    argStrings.push_back(pack.string());
    std::vector<char*> argv;
    // The pointers lead into argStrings, so that vector must not change from here until the spawn.
    // The null after them ends the list.
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Set up after the copying and before the spawn, so the files it collects are those the game
    // opens, not those copyPack touched.
    host::OpenedFiles opened(pack);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: output is sent to the log first, then errors are made a duplicate of it.
    // The other way round, errors would go to the benchmark's own output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // Taken at the last moment, so copying the pack does not count towards the start.
    if (spawnedAt) *spawnedAt = Clock::now();
    const int rc = posix_spawn(&pid, KV_GAME_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. There is no child to wait for in that case.
    if (rc != 0) return run;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.maxResidentKb = usage.ru_maxrss;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    // As files of the shared pack (the copy goes with this folder).
    for (const std::string& file : opened.take()) {
        // Swaps the copy's root for the shared one: a.png in the copy becomes a.png under
        // KV_ASSET_DIR, which can still be read after the copy is gone.
        const std::string shared =
            (fs::path(KV_ASSET_DIR) / fs::relative(file, opened.root())).string();
        // A linear search instead of a set keeps the order of first opening.
        if (std::find(run.opened.begin(), run.opened.end(), shared) == run.opened.end())
            run.opened.push_back(shared);
    }
    return run;
}

bool isPicture(const std::string& file) {
    const std::string ext = fs::path(file).extension().string();
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// ---- cold start --------------------------------------------------------------------

void coldStart(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> starts, floors;
        size_t files = 0;
        // Each round gets a new pack copy and data folder from runGame(); the medians over the
        // five are what counts.
        for (int round = 0; round < 5; ++round) {
            Clock::time_point spawned;
            ChildRun run = runGame(
                {"--headless", "--size", "1080x1920", "--run", "0", "--until-scene", "P001Welcome"},
                &spawned);
            long long frame = 0, reachedUs = 0, waitUs = 0;
            const size_t at = run.output.find("until-scene P001Welcome: frame ");
            // All three numbers must be read, or the benchmark is skipped rather than computed
            // from zeros.
            if (run.status != 0 || at == std::string::npos ||
                std::sscanf(run.output.c_str() + at,
                            "until-scene P001Welcome: frame %lld at %lld us on the monotonic "
                            "clock, %lld us",
                            &frame, &reachedUs, &waitUs) != 3) {
                state.SkipWithError("the game program did not reach the welcome screen");
                return;
            }
            // The game reports its time on the monotonic clock, which steady_clock also reads on
            // Linux, so times from the two processes can be subtracted.
            const double spawnedUs = double(
                std::chrono::duration_cast<std::chrono::microseconds>(spawned.time_since_epoch())
                    .count());
            // Spawned at 5,000,000 us, reached at 7,500,000 us with 2,000,000 us of waiting: the
            // start took 500,000 us.
            starts.push_back(double(reachedUs) - spawnedUs - double(waitUs));

            // The floor: the same files read, and the pictures decoded.
            const auto t0 = Clock::now();
            size_t pixels = 0;
            for (const std::string& file : run.opened) {
                std::vector<uint8_t> bytes = bytesOf(file);
                // The widths are summed only to give the decoding a result that is used.
                if (isPicture(file)) pixels += size_t(eng::Image::decode(bytes).width());
                benchmark::DoNotOptimize(bytes.data());
            }
            benchmark::DoNotOptimize(pixels);
            floors.push_back(microsSince(t0));
            files = run.opened.size();
        }
        const double start = median(starts), floor = median(floors);
        state.SetIterationTime(start / 1e6);
        state.counters["files"] = double(files);
        state.counters["ours_ms"] = start / 1e3;
        state.counters["floor_ms"] = floor / 1e3;
        state.counters["ratio"] = start / std::max(1.0, floor);
        state.counters["goal"] = 2;
    }
}

// ---- peak memory -------------------------------------------------------------------

void peakMemory(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ChildRun run = runGame({"--headless", "--size", "1080x1920"});
        // This covers the whole of runGame(), pack copy included; the memory figures are in the
        // counters.
        state.SetIterationTime(microsSince(t0) / 1e6);
        if (run.status != 0) {
            state.SkipWithError("the default play-through failed");
            return;
        }
        double decoded = 0;
        int pictures = 0;
        for (const std::string& file : run.opened) {
            if (!isPicture(file)) continue;
            const eng::Image image = eng::Image::decode(bytesOf(file));
            // Four bytes per pixel: a 1080 x 1920 picture adds 8,294,400 bytes. Each image is
            // freed before the next, as only the sizes are added up.
            decoded += double(image.width()) * double(image.height()) * 4;
            ++pictures;
        }
        // Linux reports ru_maxrss in kilobytes; this turns it into bytes, the unit of the decoded
        // size.
        const double peak = double(run.maxResidentKb) * 1024;
        state.counters["pictures"] = pictures;
        state.counters["ours_MB"] = peak / 1048576;
        state.counters["floor_MB"] = decoded / 1048576;
        state.counters["ratio"] = peak / std::max(1.0, decoded);
        state.counters["goal"] = 1.5;
    }
}

} // namespace

// Written out instead of using the library's main macro because the scene benchmarks come from the
// loader table at run time. All must be registered before RunSpecifiedBenchmarks().
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const auto& [number, loader] : PLoader::loaders()) {
        const std::string name = Common::getGameName(number);
        // The name is captured by value: the loop's string is gone by the time the benchmark runs.
        benchmark::RegisterBenchmark(("SceneFrame/" + name).c_str(),
                                     [name](benchmark::State& s) { sceneFrame(s, name); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("ColdStartToWelcome", coldStart)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PeakMemoryOfThePlayThrough", peakMemory)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
