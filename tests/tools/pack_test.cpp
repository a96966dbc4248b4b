/*
 * Exercises Pack, which gathers asset descriptions by area and turns them into bytes, and
 * FileOutput, which keeps a folder on disk in step with those bytes. An area is opened with
 * beginArea before anything is registered, and its name then appears as owner and in error
 * messages. Mistakes go into errors() as they are found: some during registration, others when
 * checkReferences or produce runs. The FileOutput test runs two outputs over the same folder,
 * because the second relies on the record left by the first.
 */
#include "pack/area_registry.h"
#include "pack/file_output.h"
#include "pack/pack.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {
using namespace assetgen;

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Collects the files by path, so two results can be compared whatever order produce hands them out
// in. A failed produce is reported as a test failure, but the files received so far are still
// returned.
std::map<std::string, Bytes> produceAll(Pack& pack) {
    std::map<std::string, Bytes> files;
    EXPECT_TRUE(pack.produce([&](const std::string& p, const Bytes& b) { files[p] = b; }));
    return files;
}

TEST(Pack, AcceptsOnlyPlainRelativePaths) {
    struct Case {
        const char* path;
        bool ok;
    };
    // Digits, "-", "+", "@" and "_" are accepted inside a name. Empty segments, as in a//b.png or
    // dir/, are refused, and so are dot segments, a leading slash, backslashes and spaces.
    const Case cases[] = {{"a.png", true},      {"game/03_spa/x-1+b@2x.png", true},
                          {"", false},          {"/abs.png", false},
                          {"../up.png", false}, {"a/../b.png", false},
                          {"a//b.png", false},  {"./a.png", false},
                          {"a\\b.png", false},  {"with space.png", false},
                          {"dir/", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Pack::isValidPath(c.path), c.ok) << c.path;
    Pack pack;
    pack.beginArea("spa");
    pack.placeholder("../evil.png", 8, 8);
    EXPECT_TRUE(mentions(pack.errors(), "spa: \"../evil.png\" is not a pack path"));
    // A refused path leaves no entry behind, just the error with the area's name in front.
    EXPECT_EQ(pack.manifest().entries().size(), 0u);
}

TEST(Pack, APathBelongsToOneArea) {
    Pack pack;
    pack.beginArea("spa");
    pack.placeholder("shared/star.png", 8, 8);
    pack.beginArea("map");
    pack.placeholder("shared/star.png", 8, 8);
    EXPECT_TRUE(mentions(pack.errors(),
                         "map: \"shared/star.png\" is registered already by the area \"spa\""));
    // The first area stays the owner; the second registration does not replace its entry.
    EXPECT_EQ(pack.manifest().find("shared/star.png")->area, "spa");
}

TEST(Pack, ReportsFilesNamedButNotWritten) {
    Pack pack;
    pack.beginArea("map");
    Layout ui;
    ui.root = layer("root").add({sprite("a", "map/a.png"), sprite("b", "map/typo.png")});
    pack.layout("map/map.json", ui);
    pack.placeholder("map/a.png", 8, 8);
    // Naming a file that is not registered yet is no error at this point. The layout comes before
    // map/a.png here, and a later call may still supply a file, so the question is settled by
    // checkReferences.
    EXPECT_TRUE(pack.errors().empty());
    EXPECT_FALSE(pack.checkReferences());
    ASSERT_EQ(pack.errors().size(), 1u);
    EXPECT_EQ(pack.errors()[0], "map: map/map.json names \"map/typo.png\", which no area writes");
}

TEST(Pack, RegistersEveryFileOfACompoundAsset) {
    Pack pack;
    pack.beginArea("gifts");
    Skeleton s;
    s.bones = {{.name = "root"}};
    s.slots = {{.name = "box", .bone = "root", .attachment = "box"}};
    s.skins = {{"default", {{"box", "box", {.width = 8, .height = 8}}}}};
    s.regions = {{"box", 8, 8, [](Picture& p) {
                      p.rect(0, 0, 8, 8, {Fill::solid(palette::gold), {}});
                  }}};
    // One call registers three files, the JSON, the atlas and the picture, with names derived from
    // the path given. The font adds its .fnt and its picture, which makes the five files expected
    // below.
    pack.skeleton("gifts/gift.json", s);
    pack.bitmapFont("gifts/digits.fnt", {.codepoints = {'0', '1'}});
    ASSERT_TRUE(pack.errors().empty());
    for (const char* p : {"gifts/gift.json", "gifts/gift.atlas", "gifts/gift.png",
                          "gifts/digits.fnt", "gifts/digits.png"})
        EXPECT_TRUE(pack.manifest().find(p)) << p;
    EXPECT_EQ(pack.manifest().find("gifts/gift.atlas")->kind, AssetKind::Atlas);
    EXPECT_TRUE(pack.checkReferences());
    auto files = produceAll(pack);
    EXPECT_EQ(files.size(), 5u);
    std::string atlas(files["gifts/gift.atlas"].begin(), files["gifts/gift.atlas"].end());
    // Ten characters are a line break, the eight of gift.png and another line break.
    EXPECT_EQ(atlas.substr(0, 10), "\ngift.png\n"); // the page, relative to the atlas
}

TEST(Pack, TwoIdenticalSoundsAreAnError) {
    Pack pack;
    pack.beginArea("spa");
    pack.sound("sound/a.wav", soundForKey("Spa:001"));
    // The same key yields the same sound, so two different paths end up with equal content. The
    // clash is reported by produce.
    pack.sound("sound/b.wav", soundForKey("Spa:001"));
    EXPECT_FALSE(pack.produce([](const std::string&, const Bytes&) {}));
    EXPECT_TRUE(mentions(pack.errors(), "sound/b.wav: sounds exactly like another sound"));
}

TEST(Pack, TheWholePackIsTheSameOnEveryRun) {
    // Two separate packs are described and produced, so a result that depended on chance or on
    // memory addresses could show up as a difference.
    Pack first, second;
    describeAreas(first);
    describeAreas(second);
    ASSERT_TRUE(first.errors().empty()) << first.errors()[0];
    EXPECT_TRUE(first.checkReferences());
    auto a = produceAll(first);
    auto b = produceAll(second);
    // Without a lower bound two empty packs would also compare equal.
    EXPECT_GT(a.size(), 30u);
    EXPECT_TRUE(a == b);
}

TEST(FileOutput, LeavesUnchangedFilesAndRemovesStaleOnes) {
    testsupport::TempDir dir;
    const std::filesystem::path root = dir.path() / "pack";
    {
        // The block ends the first run before the second one opens the same folder. Both files are
        // new, so both count as changed.
        FileOutput out(root);
        EXPECT_TRUE(out.write("a/keep.txt", {'k'}));
        EXPECT_TRUE(out.write("a/old.txt", {'o'}));
        EXPECT_TRUE(out.finish());
        EXPECT_EQ(out.changed(), 2u);
    }
    // Files the tool never wrote stay, and its record cannot reach outside the folder.
    std::filesystem::create_directories(root / "other");
    for (auto p : {root / "other/by_hand.txt", dir.path() / "outside.txt"}) {
        std::FILE* f = std::fopen(p.c_str(), "w");
        std::fclose(f);
    }
    // Opened for appending, so the genuine entries stay and one more line claims a file above the
    // root.
    std::FILE* record = std::fopen((root / FileOutput::kRecordName).c_str(), "a");
    std::fputs("../outside.txt\n", record);
    std::fclose(record);

    // Taken before the second run; a rewrite with the same content could alter the time.
    auto stamp = std::filesystem::last_write_time(root / "a/keep.txt");
    FileOutput again(root);
    EXPECT_TRUE(again.write("a/keep.txt", {'k'}));
    // a/old.txt is in the record but was not written in this run, so finish removes it as stale.
    // by_hand.txt is not in the record and is left alone.
    EXPECT_TRUE(again.finish());
    EXPECT_EQ(again.unchanged(), 1u);
    // The count is 1 and not 2: the added line for ../outside.txt is not acted on.
    EXPECT_EQ(again.removed(), 1u);
    EXPECT_EQ(std::filesystem::last_write_time(root / "a/keep.txt"), stamp);
    EXPECT_FALSE(std::filesystem::exists(root / "a/old.txt"));
    EXPECT_TRUE(std::filesystem::exists(root / "other/by_hand.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "outside.txt"));
}

} // namespace
