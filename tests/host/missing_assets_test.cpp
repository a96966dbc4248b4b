// Missing files: every file a room reads is taken away in turn, and the
// default play-through is played as far as that room with the rest of the
// pack. The room shows what it can, the log names the missing file, and the
// game never crashes (nor does a sanitizer speak up, in its build).
//
// Which files a room reads is found by playing the default play-through in
// this process, on a private copy of the pack, while the kernel reports every
// file opened in its folders (inotify); each file goes to the room on screen
// when it was first opened (the room being loaded, while the loading screen
// is up).
//
// Short form: two files of each room; `make soak`: every file of every room.
#include "host/gates_support.h"
#include "host/opened_files.h"
#include "host/script.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {
namespace fs = std::filesystem;

struct FileOfARoom {
    std::string room;
    std::string file;       // relative to the pack
    size_t scriptFiles = 0; // how many script files to play to reach and leave the room
};

// Plays the default play-through here, noting each file's first room.
std::vector<FileOfARoom> filesOfEachRoom(std::string& failure) {
    const std::vector<std::string> scripts = gates::defaultScriptFiles();
    host::Script script;
    for (const std::string& file : scripts)
        if (!host::loadScript(file, script, failure)) return {};
    // A pack of our own: other tests read the shared one meanwhile.
    gates::PackCopy pack;
    if (!pack.ok()) {
        failure = "the pack could not be copied: " + pack.error();
        return {};
    }
    host::OpenedFiles opened(pack.path());
    if (!opened.ok()) {
        failure = "inotify is not available";
        return {};
    }
    gates::InProcessGame game(pack.path());
    if (!game.started()) {
        failure = game.startError();
        return {};
    }
    std::vector<FileOfARoom> found;
    std::set<std::string> seen;
    auto note = [&](const host::Command* current) {
        const std::string room = game.currentRoom();
        size_t upTo = scripts.size();
        if (current) {
            const auto at = std::find(scripts.begin(), scripts.end(), current->file);
            if (at != scripts.end()) upTo = static_cast<size_t>(at - scripts.begin()) + 1;
        }
        for (const std::string& path : opened.take()) {
            const std::string file = fs::relative(path, opened.root()).string();
            if (seen.insert(file).second) found.push_back({room, file, upTo});
        }
    };
    note(nullptr); // what the start-up opened
    for (auto& f : found)
        f.scriptFiles = 1;
    if (!game.play(script, failure, note)) return {};
    return found;
}

// The pack without one file: a tree of links to every other file.
void packWithout(const fs::path& pack, const std::string& missing, const fs::path& out) {
    const fs::path root = fs::canonical(pack);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = fs::relative(entry.path(), root);
        if (entry.is_directory()) {
            fs::create_directories(out / relative);
        } else if (relative.string() != missing) {
            fs::create_directories((out / relative).parent_path());
            fs::create_symlink(entry.path(), out / relative);
        }
    }
}

TEST(MissingAssets, EachFileOfEachRoomTakenAwayInTurn) {
    std::string failure;
    const std::vector<FileOfARoom> all = filesOfEachRoom(failure);
    ASSERT_FALSE(all.empty()) << failure;

    // The files to take away: all of them, or the first two of each room.
    std::vector<FileOfARoom> chosen;
    std::map<std::string, int> perRoom;
    for (const FileOfARoom& f : all)
        if (gates::longForm() || perRoom[f.room]++ < 2) chosen.push_back(f);
    std::set<std::string> rooms;
    for (const FileOfARoom& f : all)
        rooms.insert(f.room);
    EXPECT_GE(rooms.size(), 3u) << "the play-through should pass through several rooms";
    for (const std::string& room : rooms)
        std::printf("missing files: %s reads %d file(s)\n", room.c_str(), perRoom[room]);

    const std::vector<std::string> scripts = gates::defaultScriptFiles();
    testsupport::TempDir dir;
    int runs = 0;
    for (const FileOfARoom& f : chosen) {
        SCOPED_TRACE(f.room + " without " + f.file);
        const fs::path run = dir.path() / ("run" + std::to_string(runs++));
        packWithout(KV_ASSET_DIR, f.file, run / "pack");
        fs::create_directories(run / "script");
        for (size_t i = 0; i < f.scriptFiles && i < scripts.size(); ++i)
            fs::create_symlink(scripts[i], run / "script" / fs::path(scripts[i]).filename());

        gates::ProgramRun game = gates::runGame(
            {"--headless", "--size",
             std::to_string(gates::kWidth) + "x" + std::to_string(gates::kHeight), "--assets",
             (run / "pack").string(), "--script", (run / "script").string(), "--keep-going"},
            (run / "output.txt").string());
        // Never a crash, nor a sanitizer report; the run plays to its end.
        ASSERT_NE(game.status, -1) << "ended by signal " << game.signal << "\n" << game.output;
        EXPECT_FALSE(gates::sanitizerReported(game.output)) << game.output;
        EXPECT_LE(game.status, 1) << game.output;
        EXPECT_NE(game.output.find("command(s) played"), std::string::npos) << game.output;
        // The log says what is missing.
        const std::string name = fs::path(f.file).filename().string();
        EXPECT_NE(game.output.find(name), std::string::npos)
            << "nothing in the log names " << f.file << "\n"
            << game.output;
        fs::remove_all(run);
    }
    RecordProperty("files_taken_away", static_cast<int>(chosen.size()));
}

} // namespace
