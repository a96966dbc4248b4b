/*
 * Generates the whole pack into a temporary folder and lets checkPack compare the files on disk
 * with the manifest, first intact and then with one file damaged per case. Suite setup has to run
 * in order: describe the areas, produce the bytes, write them and finish the output. The tests
 * share that pack and folder and only read them, while damage goes into numbered copies that
 * belong to the running test. A separate test reads the generated showcase files themselves and
 * looks for the features they should contain.
 */
#include "engine/json.h"
#include "pack/area_registry.h"
#include "pack/asset_inspector.h"
#include "pack/file_output.h"
#include "pack/pack.h"
#include "pack/pack_checker.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {
using namespace assetgen;

// The real pack, written once for the whole suite; each test copies what it breaks.
class PackChecker : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pack_ = new Pack();
        describeAreas(*pack_);
        // Mistakes in the descriptions are collected in the pack, so they are checked before a
        // file is written. The text after << is evaluated only when the assertion fails, so
        // errors()[0] is not reached on an empty list.
        ASSERT_TRUE(pack_->errors().empty()) << pack_->errors()[0];
        dir_ = new testsupport::TempDir();
        FileOutput out(dir_->path());
        ASSERT_TRUE(pack_->produce([&](const std::string& p, const Bytes& b) { out.write(p, b); }));
        ASSERT_TRUE(out.finish());
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete pack_;
    }

    // A copy of the pack in which `path` has `from` replaced by `to` (the
    // whole file removed when `from` is empty). The copy links to the pack's
    // files where the file system allows it, and the broken file is a new file,
    // so the pack itself is never changed and no case sees another's change.
    CheckReport checkWith(const std::string& path, const std::string& from, const std::string& to) {
        namespace fs = std::filesystem;
        // The counter gives each call a new folder, 0, 1, 2 and so on, so a copy never meets files
        // left by an earlier case.
        const fs::path root = copy_.path() / std::to_string(copies_++);
        // With an error code the copy reports a failure instead of throwing, for example when the
        // file system has no hard links, and the code below can fall back to real copies.
        std::error_code linked;
        fs::copy(dir_->path(), root,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
        if (linked) {
            // The failed attempt may have left part of the tree behind. Without this removal the
            // plain copy would fail on the first file that exists already.
            fs::remove_all(root);
            fs::copy(dir_->path(), root, fs::copy_options::recursive);
        }
        const fs::path target = root / path;
        std::vector<uint8_t> bytes;
        // The content has to be read before the file is removed below, because the replacement is
        // built from it.
        if (!from.empty()) {
            EXPECT_TRUE(readFile(target, bytes)) << path;
        }
        // This step protects the shared pack. The copy may be a hard link, and opening it with
        // trunc would overwrite the pack's own file; removing it first drops just this name, and
        // the stream then creates a separate file.
        fs::remove(target);
        if (!from.empty()) {
            std::string text(bytes.begin(), bytes.end());
            size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            // Only the first match is replaced, so a case must choose text whose first occurrence
            // is the one it means. If the text is not found, the expectation above fails and the
            // content is written back unchanged.
            if (at != std::string::npos) text.replace(at, from.size(), to);
            std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
        }
        // The manifest still describes the intact pack. It says what the code expects, while the
        // folder holds the damage.
        return checkPack(pack_->manifest(), root);
    }

    // Static, because gtest creates a new fixture object for each test and these two must outlive
    // them. The copy folder and its counter are ordinary members and start afresh with every test.
    static Pack* pack_;
    static testsupport::TempDir* dir_;
    testsupport::TempDir copy_;
    int copies_ = 0;
};
Pack* PackChecker::pack_ = nullptr;
testsupport::TempDir* PackChecker::dir_ = nullptr;

TEST_F(PackChecker, TheGeneratedPackPassesItsOwnLint) {
    CheckReport report = checkPack(pack_->manifest(), dir_->path());
    EXPECT_TRUE(report.ok()) << report.problems[0];
    // Comparing the count with the manifest keeps a checker that skipped files from passing merely
    // because it found no problem.
    EXPECT_EQ(report.filesChecked, pack_->manifest().entries().size());
}

TEST_F(PackChecker, ListsWhatABrokenPackLacks) {
    struct Case {
        const char* path;
        const char* from; // empty: the file is removed
        const char* to;
        const char* problem;
    };
    // A misspelt name leaves the file readable, so the report is about the missing name; turning
    // the first { of nested.json into [ breaks the parse itself and gives another message. Some
    // patterns carry delimiters on purpose: the space after "char id=65 " keeps it from matching
    // 650, and the line breaks around head_red make it match a whole line. In the bezier case the
    // curve 0,1,2,7 refers to a point 7 that the file does not define.
    const Case cases[] = {
        {"showcase/icon_star.png", "", "", "showcase/icon_star.png: missing (picture)"},
        {"showcase/showcase.json", "\"Name\": \"btnPlay\"", "\"Name\": \"btnPlai\"",
         "showcase/showcase.json: lacks the node \"btnPlay\" (button)"},
        {"showcase/showcase.json", "\"ctype\": \"TextObjectData\"",
         "\"ctype\": \"SpriteObjectData\"",
         "showcase/showcase.json: node \"ninePanelText\" is a sprite, the code expects a text"},
        {"showcase/showcase.json", "\"Name\": \"aniIdle\"", "\"Name\": \"aniIdel\"",
         "showcase/showcase.json: lacks the animation \"aniIdle\""},
        // Marked editor-only, the loader never makes it.
        {"showcase/showcase.json", "\"Name\": \"gift\",",
         "\"Name\": \"gift\", \"EditorOnly\": true,",
         "showcase/showcase.json: lacks the node \"gift\" (sprite)"},
        {"showcase/showcase.json", "showcase/photo.png", "showcase/photo2.png",
         "showcase/showcase.json: names the file \"showcase/photo2.png\", which the pack lacks"},
        {"showcase/legacy.json", "\"name\": \"legacyLoop\"", "\"name\": \"legacyLoops\"",
         "showcase/legacy.json: lacks the animation \"legacyLoop\""},
        {"showcase/legacy.json", "\"classname\": \"LabelBMFont\"", "\"classname\": \"Label\"",
         "node \"legacyScore\" is a text, the code expects a bitmap-font text"},
        {"showcase/skeleton.json", "\"name\": \"hand\",", "\"name\": \"paw\",",
         "showcase/skeleton.json: lacks the slot \"hand\""},
        {"showcase/skeleton.json",
         "\"walk\":", "\"walking\":", "showcase/skeleton.json: lacks the animation \"walk\""},
        {"showcase/skeleton.json",
         "\"blue\":", "\"azure\":", "showcase/skeleton.json: lacks the skin \"blue\""},
        {"showcase/skeleton.atlas", "\nhead_red\n", "\nhead_pink\n",
         "showcase/skeleton.atlas: lacks the region \"head_red\""},
        {"showcase/skeleton.atlas", "skeleton.png", "skeleton2.png",
         "names the file \"showcase/skeleton2.png\", which the pack lacks"},
        {"showcase/messages.xml", "showcase:title", "showcase:titel",
         "showcase/messages.xml: lacks the key \"showcase:title\""},
        {"showcase/sheet.plist", "<key>sheet_moon.png</key>", "<key>moon.png</key>",
         "showcase/sheet.plist: lacks the frame \"sheet_moon.png\""},
        {"fonts/bmfont.fnt", "char id=65 ", "char id=1065 ",
         "fonts/bmfont.fnt: lacks the glyph 65 ('A')"},
        {"showcase/particle_file.plist", "<string>particle_star.png</string>",
         "<string>../../etc/passwd</string>",
         "names \"../../etc/passwd\", which points outside the pack"},
        {"showcase/nested.json", "{", "[",
         "showcase/nested.json: cannot be read as a layout: not JSON"},
        {"showcase/sound/tap.wav", "RIFF", "JUNK",
         "showcase/sound/tap.wav: cannot be read as a sound"},
        {"particles/letter.plist", "<string>0,1,2,3</string>", "<string>0,1,2,7</string>",
         "particles/letter.plist: cannot be read as a bezier path: a curve names the point \"7\""},
        {"particles/letter.plist", "<key>curves</key>", "<key>bends</key>",
         "no \"points\" and \"curves\" arrays"},
    };
    for (const Case& c : cases) {
        CheckReport report = checkWith(c.path, c.from, c.to);
        EXPECT_FALSE(report.ok()) << c.problem;
        // The expected text may be just a part of the message, and other problems may stand beside
        // it, since one change can have several effects.
        bool found =
            std::any_of(report.problems.begin(), report.problems.end(), [&](const std::string& p) {
                return p.find(c.problem) != std::string::npos;
            });
        EXPECT_TRUE(found) << "expected: " << c.problem << "\nfirst: "
                           << (report.problems.empty() ? "(none)" : report.problems[0]);
    }
}

// The showcase is there to exercise the loaders: it must keep using every node
// kind, every timeline property and every skeleton feature.
TEST_F(PackChecker, TheShowcaseUsesEveryFeatureOfTheFormats) {
    // Node kinds are taken from the manifest, where the writer registered them. Timeline
    // properties and easings are not among those names, so the file itself is read further down.
    const ManifestEntry* layout = pack_->manifest().find("showcase/showcase.json");
    ASSERT_TRUE(layout);
    std::set<int> kinds;
    for (const AssetName& n : layout->names)
        if (n.kind == NameKind::Node) kinds.insert(n.nodeType);
    // Goes through the kinds 1 to 13 one by one, so that a failure names the missing number.
    for (int kind = 1; kind <= 13; ++kind)
        EXPECT_TRUE(kinds.count(kind)) << "node kind " << kind;

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFile(dir_->path() / "showcase/showcase.json", bytes));
    auto doc = eng::JsonDocument::parse(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(doc);
    std::set<std::string> properties;
    std::set<int> easings;
    bool points = false, noTween = false;
    for (auto t : doc->root()["Content"]["Content"]["Animation"]["Timelines"]) {
        properties.insert(std::string(t.value.getString("Property")));
        for (auto f : t.value["Frames"]) {
            easings.insert(f.value["EasingData"].getInt("Type"));
            points = points || f.value.has("Points");
            // A frame without a Tween entry counts as tweened; an explicit false is needed to set
            // the flag. Once set, both flags stay set for the remaining frames.
            noTween = noTween || !f.value.getBool("Tween", true);
        }
    }
    for (const char* p :
         {"VisibleForFrame", "Position", "Scale", "RotationSkew", "CColor", "FrameEvent",
          "FileData", "Alpha", "AnchorPoint", "ZOrder", "ActionValue"})
        EXPECT_TRUE(properties.count(p)) << p;
    // The set drops repeats, so this asks for four different easing types, not four eased frames.
    EXPECT_GE(easings.size(), 4u);
    EXPECT_TRUE(points);
    EXPECT_TRUE(noTween);

    ASSERT_TRUE(readFile(dir_->path() / "showcase/skeleton.json", bytes));
    std::string skeleton(bytes.begin(), bytes.end());
    // The quotes belong to the search text: "mesh" with its quotes does not match inside
    // "weightedmesh" or "linkedmesh", so each attachment type has to occur by itself.
    for (const char* feature :
         {"\"mesh\"", "\"weightedmesh\"", "\"linkedmesh\"", "\"boundingbox\"",
          "\"inheritRotation\"", "\"inheritScale\"", "\"stepped\"", "\"drawOrder\"", "\"deform\"",
          "\"events\"", "\"attachment\"", "\"color\"", "\"shear\""})
        EXPECT_NE(skeleton.find(feature), std::string::npos) << feature;
    ASSERT_TRUE(readFile(dir_->path() / "showcase/skeleton.atlas", bytes));
    std::string atlas(bytes.begin(), bytes.end());
    // Both values must occur, so the atlas needs at least one region packed turned and one packed
    // upright.
    EXPECT_NE(atlas.find("rotate: true"), std::string::npos);
    EXPECT_NE(atlas.find("rotate: false"), std::string::npos);
    EXPECT_NE(atlas.find("offset: 7, 7"), std::string::npos); // a trimmed head
}

} // namespace
