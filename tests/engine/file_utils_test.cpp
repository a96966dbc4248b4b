#include "engine/file_utils.h"
#include "engine/font_face.h"
#include "engine/parsed_file_cache.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using eng::FileUtils;
namespace fs = std::filesystem;

// An asset tree with a base file, a language copy hiding it and a base-only file.
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files.setAssetRoot(assets.str());
        put("a.txt", "base a");
        put("b.txt", "base b");
        put("zh-cn/a.txt", "chinese a");
        put("sub/c.txt", "c");
        files.setFolderPath(FileUtils::Folder::Writable, writable.str());
    }
    void put(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(assets.file(name)).parent_path());
        ASSERT_TRUE(FileUtils::instance().writeFile(assets.file(name), text));
    }

    testsupport::TempDir assets;
    testsupport::TempDir writable;
    FileUtils files;
};

TEST_F(FileUtilsTest, LanguageFolderInFrontHidesTheBaseFile) {
    EXPECT_EQ(files.getStringFromFile("a.txt"), "base a");
    files.addSearchPath("zh-cn", /*front=*/true);
    EXPECT_EQ(files.searchPaths(),
              (std::vector<std::string>{assets.str() + "/zh-cn/", assets.str() + "/"}));
    EXPECT_EQ(files.getStringFromFile("a.txt"), "chinese a");
    EXPECT_EQ(files.fullPathForFilename("a.txt"), assets.file("zh-cn/a.txt"));
    EXPECT_EQ(files.getStringFromFile("b.txt"), "base b"); // falls through to the base
    EXPECT_TRUE(files.isDirectoryExist("sub"));
    EXPECT_FALSE(files.isFileExist("sub"));

    // A folder added at the back never hides the base; a replaced list keeps the root last.
    files.setSearchPaths({});
    files.addSearchPath("zh-cn/");
    EXPECT_EQ(files.getStringFromFile("a.txt"), "base a");
    files.setSearchPaths({"zh-cn/"});
    EXPECT_EQ(files.getStringFromFile("a.txt"), "chinese a");
    EXPECT_EQ(files.getStringFromFile("b.txt"), "base b");
}

TEST_F(FileUtilsTest, MissingAndOddNamesAnswerEmptyWithALogLine) {
    testsupport::LogCapture log;
    std::string out = "stale";
    EXPECT_FALSE(files.readFile("nope.txt", out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("nope.txt"));
    EXPECT_EQ(files.fullPathForFilename(""), "");
    EXPECT_FALSE(files.isFileExist(assets.file("nope.txt")));
    EXPECT_TRUE(files.getDataFromFile("sub").empty());                 // a folder is not a file
    EXPECT_EQ(files.getDataFromFile(assets.file("b.txt")).size(), 6u); // absolute name
    EXPECT_TRUE(files.listFiles("nowhere").empty());
}

TEST_F(FileUtilsTest, WritesReadsListsAndRemovesInTheWritableFolder) {
    std::string bytes("\0\x01\xff binary", 10);
    ASSERT_TRUE(files.writeFile("saves/one.bin", bytes)); // relative: inside the writable folder
    EXPECT_EQ(files.writePathFor("saves/one.bin"), writable.file("saves/one.bin"));
    std::string back;
    ASSERT_TRUE(files.readFile(writable.file("saves/one.bin"), back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(files.writeFile("saves/one.bin", "shorter")); // replaces the whole file
    EXPECT_EQ(files.getStringFromFile(writable.file("saves/one.bin")), "shorter");
    ASSERT_TRUE(files.createDirectory("saves/deeper"));
    ASSERT_TRUE(files.writeFile("saves/two.bin", ""));
    // No temporary siblings are left behind; folders are marked.
    EXPECT_EQ(files.listFiles(writable.file("saves")),
              (std::vector<std::string>{"deeper/", "one.bin", "two.bin"}));
    EXPECT_EQ(files.listFiles("sub"), (std::vector<std::string>{"c.txt"})); // search paths apply
    EXPECT_TRUE(files.removeFile("saves/one.bin"));
    EXPECT_FALSE(files.isFileExist(writable.file("saves/one.bin")));
    testsupport::LogCapture log;
    EXPECT_FALSE(files.removeFile("saves/one.bin"));
    EXPECT_FALSE(files.writeFile(assets.file("a.txt/inside"), "x")); // parent is a file
    EXPECT_EQ(log.count("FileUtils"), 2u);

    // A large file comes back whole, and so does one whose size is not known
    // when it is opened (the system reports 0 for it).
    std::string large(300 * 1024 + 7, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    ASSERT_TRUE(files.writeFile("saves/large.bin", large));
    EXPECT_EQ(files.getStringFromFile(writable.file("saves/large.bin")), large);
    const std::string status = files.getStringFromFile("/proc/self/status");
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_NE(status.find("Threads:"), std::string::npos);
}

// Every padding byte after the file's own is there and zero.
bool zeroPadded(const eng::PaddedBytes& bytes, size_t padding) {
    if (bytes.padding() != padding || !bytes.data()) return false;
    for (size_t i = 0; i < padding; ++i)
        if (bytes.data()[bytes.size() + i] != 0) return false;
    return true;
}

TEST_F(FileUtilsTest, PaddedReadsAnswerWhatPlainReadsDo) {
    std::string large(300 * 1024 + 7, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    ASSERT_TRUE(files.writeFile("large.bin", large));
    ASSERT_TRUE(files.writeFile("empty.txt", ""));
    files.addSearchPath("zh-cn", /*front=*/true);
    // By relative name through the search paths, by absolute name, empty, large,
    // and files whose size the system reports as 0 (read on past the measure).
    const std::vector<std::string> names = {"a.txt",
                                            "b.txt",
                                            "sub/c.txt",
                                            writable.file("large.bin"),
                                            writable.file("empty.txt"),
                                            "/proc/self/cmdline",
                                            "/proc/self/environ"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string plain;
        ASSERT_TRUE(files.readFile(name, plain));
        for (size_t padding : {size_t{0}, size_t{1}, size_t{64}}) {
            eng::PaddedBytes padded;
            ASSERT_TRUE(files.readFilePadded(name, padded, padding));
            EXPECT_EQ(padded.view(), plain);
            EXPECT_EQ(padded.empty(), plain.empty());
            EXPECT_TRUE(zeroPadded(padded, padding));
        }
    }

    // Missing names, folders and empty names fail with a log line and leave nothing.
    const std::vector<std::string> bad = {"nope.txt", assets.file("nope.txt"), "sub",
                                          assets.file("sub"), ""};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        testsupport::LogCapture log;
        eng::PaddedBytes padded;
        ASSERT_TRUE(files.readFilePadded("a.txt", padded, 8));
        EXPECT_FALSE(files.readFilePadded(name, padded, 8));
        EXPECT_TRUE(padded.empty());
        EXPECT_EQ(padded.data(), nullptr);
        EXPECT_EQ(padded.padding(), 0u);
        EXPECT_GE(log.count("FileUtils"), 1u);
    }
}

TEST_F(FileUtilsTest, FoldersAreRootsThatOutsideNamesCannotLeave) {
    std::string album = files.albumPath();
    std::string temp = files.temporaryPath();
    EXPECT_EQ(album, writable.str() + "/album/");
    EXPECT_EQ(temp, writable.str() + "/temp/");
    EXPECT_TRUE(fs::is_directory(album));
    EXPECT_TRUE(fs::is_directory(temp));

    std::string photo = files.pathInFolder(FileUtils::Folder::Album, "GalaNight20240102030405.png");
    EXPECT_EQ(photo, album + "GalaNight20240102030405.png");
    ASSERT_TRUE(files.writeFile(photo, "jpeg"));
    EXPECT_TRUE(files.isFileExist(photo));
    EXPECT_EQ(files.pathInFolder(FileUtils::Folder::Temporary, "..name"), temp + "..name");

    testsupport::LogCapture log;
    const std::string bad[] = {
        "../escape.png", "GalaNight../../x.png", "a/b.png", "/etc/passwd", "..", ".", "",
        "a\\b.png",      std::string("a\0b", 3)};
    for (const auto& name : bad) {
        EXPECT_EQ(files.pathInFolder(FileUtils::Folder::Album, name), "") << name;
        EXPECT_EQ(FileUtils::pathInFolder(temp, name), "") << name;
    }
    EXPECT_GE(log.count("refused"), 9u);
    EXPECT_EQ(FileUtils::pathInFolder("", "fine.png"), ""); // no folder, no path

    // A folder set by the host is used as given.
    files.setFolderPath(FileUtils::Folder::Album, writable.file("Pictures"));
    EXPECT_EQ(files.albumPath(), writable.file("Pictures") + "/");
    EXPECT_TRUE(fs::is_directory(writable.file("Pictures")));
}

TEST(FileUtilsFolders, UnsetWritableFolderIsAFreshTemporaryOneRemovedAfterwards) {
    std::string made;
    {
        FileUtils files;
        made = files.writablePath();
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_TRUE(fs::is_empty(made));
        EXPECT_EQ(files.writablePath(), made); // made once
        FileUtils other;
        EXPECT_NE(other.writablePath(), made);
        ASSERT_TRUE(files.writeFile("x.txt", "x"));
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_NE(FileUtils::defaultUserDataFolder("ballgame").find("ballgame/"), std::string::npos);
    EXPECT_EQ(FileUtils::defaultUserDataFolder("../x").find(".."), std::string::npos);
}

// Answers are remembered, missing names too, but never outlive what they depend on.
TEST_F(FileUtilsTest, RememberedAnswersFollowWritesRootsAndClearing) {
    EXPECT_EQ(files.fullPathForFilename("late.txt"), "");
    EXPECT_FALSE(files.isFileExist("late.txt"));
    ASSERT_TRUE(files.writeFile(assets.file("late.txt"), "late")); // through the file utilities
    EXPECT_EQ(files.fullPathForFilename("late.txt"), assets.file("late.txt"));
    EXPECT_EQ(files.getStringFromFile("late.txt"), "late");

    EXPECT_FALSE(files.isDirectoryExist("made"));
    fs::create_directories(assets.file("made")); // behind the file utilities' back
    EXPECT_FALSE(files.isDirectoryExist("made"));
    files.clearPathCache();
    EXPECT_TRUE(files.isDirectoryExist("made"));
    EXPECT_FALSE(files.isFileExist("made"));

    // Another root answers for itself at once.
    testsupport::TempDir other;
    std::ofstream(other.file("a.txt")) << "other a";
    files.setAssetRoot(other.str());
    EXPECT_EQ(files.getStringFromFile("a.txt"), "other a");
    EXPECT_FALSE(files.isFileExist("b.txt"));
    files.setAssetRoot(assets.str());
    EXPECT_TRUE(files.isFileExist("b.txt"));

    // A file removed through any instance is missing for every instance.
    ASSERT_TRUE(files.isFileExist("late.txt"));
    ASSERT_TRUE(FileUtils::instance().removeFile(assets.file("late.txt")));
    EXPECT_FALSE(files.isFileExist("late.txt"));
}

// A cached value is made again whenever the file's bytes change, even when the
// file keeps its size and is rewritten within one tick of the file system's clock,
// and a file left alone for a while is known by its stamp without being read.
TEST_F(FileUtilsTest, ParsedFileCacheMakesAgainOnlyWhatChanged) {
    eng::ParsedFileCache<std::string> cache;
    int made = 0;
    auto get = [&](const std::string& path) {
        return cache.get(path, [&](const std::string& text) {
            ++made;
            return text == "bad" ? nullptr : std::make_shared<const std::string>(text);
        });
    };
    const std::string path = assets.file("value.txt");
    std::ofstream(path) << "one";
    auto first = get(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "one");
    EXPECT_EQ(get(path), first); // the same bytes: nothing made
    EXPECT_EQ(made, 1);
    std::ofstream(path) << "two"; // the same size, at once
    ASSERT_TRUE(get(path));
    EXPECT_EQ(*get(path), "two");
    EXPECT_EQ(made, 2);

    // A file's stamp is settled only once it has been left alone for a while (its
    // change time cannot be set back), and any later change shows in the stamp.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, old);
    EXPECT_FALSE(FileUtils::stampOf(path).settled);
    EXPECT_EQ(*get(path), "two");
    EXPECT_EQ(made, 2);
    const eng::FileStamp stamp = FileUtils::stampOf(path);
    std::ofstream(path) << "six";
    EXPECT_FALSE(FileUtils::stampOf(path).sameAs(stamp));
    EXPECT_EQ(*get(path), "six");
    EXPECT_TRUE(FileUtils::stampOf(eng::FontFace::defaultFontPath()).settled); // installed long ago

    // Unusable text and missing files are not kept.
    std::ofstream(path) << "bad";
    const int madeBefore = made;
    EXPECT_EQ(get(path), nullptr);
    EXPECT_EQ(get(path), nullptr);
    EXPECT_EQ(made, madeBefore + 2);
    testsupport::LogCapture log;
    EXPECT_EQ(get(assets.file("none.txt")), nullptr);
    EXPECT_TRUE(log.contains("none.txt"));
    EXPECT_FALSE(FileUtils::stampOf(assets.file("none.txt")).exists);
}

// Worker threads read while the engine thread changes the search paths and writes.
TEST_F(FileUtilsTest, ThreadedReadsWhileSearchPathsChange) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&] {
            while (!stop.load()) {
                std::string a = files.getStringFromFile("a.txt");
                if (a != "base a" && a != "chinese a") ++bad;
                if (files.getStringFromFile("b.txt") != "base b" || !files.isFileExist("sub/c.txt"))
                    ++bad;
            }
        });
    for (int i = 0; i < 200; ++i) {
        files.setSearchPaths(i % 2 ? std::vector<std::string>{"zh-cn/"}
                                   : std::vector<std::string>{});
        ASSERT_TRUE(files.writeFile("w.txt", std::to_string(i)));
    }
    stop = true;
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
