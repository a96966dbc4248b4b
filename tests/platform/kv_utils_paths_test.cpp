/*
 * Checks how point and curve lists in a plist become action sequences that move a node along
 * Bezier curves. Each test writes its plist into a temporary folder, has KVUtils read it by bare
 * name through the search path, and plays the resulting parts on a fresh node to compare
 * positions. The parsed-plist cache and the search paths are shared by the whole process, so the
 * fixture resets both around each test.
 */
#include "engine/action_instant.h"
#include "engine/action_interval.h"
#include "engine/file_utils.h"
#include "engine/node.h"
#include "platform/kv_utils_paths.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Three entries; curve 0 visits 0, 1, 2; curve 1 visits 2, 0.
const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>points</key><array>
<string>{10,20}|{5,5}|{15,35}</string>
<string>{30,40}|{25,35}|{35,45}</string>
<string>{50,10}|{45,5}|{55,15}</string>
</array>
<key>curves</key><array><string>0,1,2</string><string>2,0</string></array>
</dict></plist>)";

class BezierPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        KVUtils::clearBezierPlistCache();
        files.setSearchPaths({dir.str() + "/"});
    }
    void TearDown() override {
        KVUtils::clearBezierPlistCache();
        files.setSearchPaths(saved);
    }
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(files.writeFile(dir.file(name), text));
    }

    // Runs a sequence on a fresh node to its end, sampling the position
    // after each of its parts.
    std::vector<eng::Vec2> ends(eng::Sequence* sequence) {
        eng::RefPtr<eng::Node> node(eng::Node::create());
        std::vector<eng::Vec2> out;
        for (const auto& part : sequence->actions()) {
            // Each part runs as a clone, so the sequence under test is not started itself. The
            // clones share one node, which lets a move begin where the part before it ended.
            eng::RefPtr<eng::FiniteTimeAction> copy(part->clone());
            copy->startWithTarget(node);
            copy->update(1.0f);
            copy->stop();
            out.push_back(node->position());
        }
        return out;
    }

    eng::FileUtils& files = eng::FileUtils::instance();
    // Read while the fixture is constructed, before SetUp replaces the paths, and declared after
    // files because it is initialised from it.
    std::vector<std::string> saved = files.searchPaths();
    testsupport::TempDir dir;
};

TEST_F(BezierPaths, ControlPointsComeFromThePreviousAndTheCurrentEntry) {
    write("letter.plist", kPlist);
    const KVUtils::BezierPath& path = KVUtils::preReadBezierPlist("letter.plist");
    ASSERT_EQ(path.entries.size(), 3u);
    ASSERT_EQ(path.curves.size(), 2u);

    auto open = KVUtils::readBezierActionPlist("letter.plist", 0.3f, false);
    ASSERT_EQ(open.size(), 2u);
    const auto& parts = open[0]->actions();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NE(dynamic_cast<eng::Place*>(parts[0].get()), nullptr);
    // Three entries make one instant placement and two moves of 0.3 seconds each; the placement
    // adds no time, hence 0.6.
    EXPECT_FLOAT_EQ(open[0]->duration(), 0.6f);
    EXPECT_EQ(ends(open[0]), (std::vector<eng::Vec2>{{10, 20}, {30, 40}, {50, 10}}));

    // The move 0 -> 1 bends through entry 0's second and entry 1's first control point.
    eng::RefPtr<eng::Node> node(eng::Node::create());
    // The placement has to run first: the expected curve starts at (10,20), and a move started on
    // the untouched node would not begin there.
    eng::RefPtr<eng::FiniteTimeAction> place(parts[0]->clone());
    place->startWithTarget(node);
    place->update(1);
    eng::RefPtr<eng::FiniteTimeAction> move(parts[1]->clone());
    move->startWithTarget(node);
    move->update(0.5f);
    // Midpoint of the cubic (10,20) (15,35) (25,35) (30,40): (a + 3b + 3c + d) / 8.
    EXPECT_NEAR(node->position().x, (10 + 45 + 75 + 30) / 8.0f, 1e-3);
    EXPECT_NEAR(node->position().y, (20 + 105 + 105 + 40) / 8.0f, 1e-3);

    // Closed: each curve's last move goes back to its first entry.
    auto closed = KVUtils::readBezierActionPlist("letter.plist", 0.3f, true);
    ASSERT_EQ(closed.size(), 2u);
    // Closing does not add a part. The move to the last listed entry is replaced by one to the
    // first, so curve 0 never reaches (50,10), and curve 1 is placed on entry 2 and returns to it.
    EXPECT_EQ(ends(closed[0]), (std::vector<eng::Vec2>{{10, 20}, {30, 40}, {10, 20}}));
    EXPECT_EQ(ends(closed[1]), (std::vector<eng::Vec2>{{50, 10}, {50, 10}}));
}

TEST_F(BezierPaths, MissingFilesAndBadIndicesGiveNothingForThemWithALogLine) {
    testsupport::LogCapture log;
    EXPECT_TRUE(KVUtils::readBezierActionPlist("missing.plist", 1, false).empty());

    write("bad.plist", R"(<plist version="1.0"><dict>
<key>points</key><array><string>{1,2}|{0,0}|{0,0}</string></array>
<key>curves</key><array><string>0,5</string><string>-1</string><string>0</string></array>
</dict></plist>)");
    auto sequences = KVUtils::readBezierActionPlist("bad.plist", 1, false);
    // With one entry only index 0 is valid. The curve "0,5" is dropped whole although its first
    // index is good, "-1" is dropped too, and a curve of one index gives just the placement.
    ASSERT_EQ(sequences.size(), 1u); // only the curve "0"
    EXPECT_EQ(ends(sequences[0]), (std::vector<eng::Vec2>{{1, 2}}));
    EXPECT_TRUE(log.contains("does not exist"));
}

} // namespace
