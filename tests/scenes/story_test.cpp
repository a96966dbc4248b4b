/*
 * Plays the story scene on the test clock and measures when each dialogue step begins. The tests
 * open it, let the opening of about 8.5 seconds pass, and then follow the steps until the map is
 * reached. Files of the pack can be covered by the test's own to see what happens without voices
 * or without the change animation. The flag for the first run is shared through MUtils and the
 * player's store, and it decides whether the skip button shows.
 */
#include "data/message_template.h"
#include "engine/label.h"
#include "framework/kv_button.h"
#include "scenes_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using scenestest::ScenesTest;

// One file for each of the five dialogue steps that wait for a voice: step 1 and steps 3 to 6.
constexpr const char* kVoiceFiles[] = {"sound/Story_002.mp3", "sound/Story_003.mp3",
                                       "sound/Story_004.mp3", "sound/Story_005.mp3",
                                       "sound/Story_006.mp3"};

class Story : public ScenesTest {
  protected:
    // Files of the pack replaced by others of the test's own, found first.
    void shadow(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = shadows_.path() / name;
        // Names carry their folder, as in sound/Story_002.mp3, so the folder has to exist before
        // the file can be written.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        // The folder goes in front of the other search paths, and only once; files shadowed later
        // land in the same folder.
        if (!shadowing_) eng::FileUtils::instance().addSearchPath(shadows_.str(), true);
        shadowing_ = true;
    }
    // Reads from the asset folder itself and not through FileUtils, so it gives the pack's own
    // bytes even when a shadow covers the file.
    static std::string packFile(const std::string& name) {
        std::ifstream in(std::string(KV_ASSET_DIR) + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // When each dialogue step began, in seconds after the story came on;
    // played until the map is reached (or `limit` seconds).
    std::vector<double> playToTheMap(P014* story, double limit = 60) {
        eng::RefPtr<P014> held(story); // watched to the end, past its scene
        std::vector<double> began;
        const int64_t start = eng::Clock::instance().nowMillis();
        // The clock moves 60 frames a second, so the default limit of 60 seconds is 3600 ticks.
        for (int i = 0; i < limit * 60 && sceneName() != "P015Map"; ++i) {
            frames(1);
            // A loop, because several steps can begin within one frame. Each one gets its own
            // entry with the same time, so began[i] is the start of step i + 1 in every case.
            while (static_cast<int>(began.size()) < story->getDialogueStep()) {
                began.push_back((eng::Clock::instance().nowMillis() - start) / 1000.0);
                const int step = static_cast<int>(began.size());
                // What the line label shows, in the owner font.
                if (step >= 3 && step <= 6)
                    if (eng::Label* shown = lineShown(story, step == 6 ? "text001" : "text002"))
                        lines.push_back(shown->string());
            }
        }
        return began;
    }
    // When the layout's label carries another label as its user object, that one holds the visible
    // text; otherwise the label itself does. Null when the layout has no label of that name.
    static eng::Label* lineShown(P014* story, const char* name) {
        eng::Label* label = story->getSceneLayout()->getSubLabel(name);
        if (!label) return nullptr;
        auto* owner = dynamic_cast<eng::Label*>(label->userObject());
        return owner ? owner : label;
    }

    // Grows with every call of playToTheMap(); a test that plays twice clears it in between.
    std::vector<std::string> lines;

  private:
    testsupport::TempDir shadows_;
    bool shadowing_ = false;
};

TEST_F(Story, TheFirstStoryCannotBeSkippedAndIsStoredAsSeenAtItsEnd) {
    P014* story = open<P014>(kGameStory);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->name(), "P014Story");
    EXPECT_TRUE(P014::s_isFirstRun);
    ASSERT_NE(story->getSkipButton(), nullptr);
    EXPECT_FALSE(story->getSkipButton()->isVisible());
    EXPECT_EQ(story->getSkipButton()->parent(), story->getUILayer());
    KVLayerJson* layout = story->getSceneLayout();
    EXPECT_FALSE(layout->getSubSprite("girl001")->isVisible());
    EXPECT_FALSE(layout->getSubSprite("girl002")->isVisible());

    // The opening: its three scenes and their voices at their times.
    heard->clear();
    seconds(1.05);
    EXPECT_EQ(heardCount("Story:001"), 1u);
    seconds(7.0);
    EXPECT_EQ(heardCount("Common:006"), 2u) << "ani002 at 3 s, ani003 at 7 s";
    EXPECT_EQ(heardCount("Story:007"), 1u);
    EXPECT_EQ(story->getDialogueStep(), 0);

    const std::vector<double> began = playToTheMap(story);
    ASSERT_EQ(began.size(), 7u);
    // 1.05 s and 7.0 s have been played, 8.05 s in all. Step 1 is due at 8.5 s, which leaves 0.45
    // s on the clock that playToTheMap() starts.
    EXPECT_NEAR(began[0], 0.45, 0.05) << "0.5 s after the voice at 8 s";
    ASSERT_TRUE(arriveAt("P015Map"));
    EXPECT_FALSE(P014::s_isFirstRun);
    EXPECT_FALSE(MUtils::isStoryFirstRun());
    // Stored for good: a new process reads it from the store.
    eng::UserDefaults::closeInstance();
    // The default is true, so a key that was never stored would fail here.
    EXPECT_FALSE(eng::UserDefaults::instance().getBoolForKey(MUtils::kKeyStoryFirstRun, true));
    const std::vector<std::string> expected = {
        MessageTemplate::text("story:story002"), MessageTemplate::text("story:story003"),
        MessageTemplate::text("story:story004"), MessageTemplate::text("story:story005")};
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
}

TEST_F(Story, EachLineFollowsItsVoiceOrItsMinimumWhenTheVoiceCannotPlay) {
    struct Case {
        const char* name;
        bool voices;
    };
    for (const Case c : {Case{"voices", true}, Case{"no voices", false}}) {
        SCOPED_TRACE(c.name);
        if (!c.voices)
            for (const char* file : kVoiceFiles)
                shadow(file, "not a sound");
        freshProcess();
        P014* story = open<P014>(kGameStory);
        ASSERT_NE(story, nullptr);
        // Stops just before step 1 at 8.5 s, so that its start is still recorded.
        seconds(8.4);
        lines.clear();
        // Taken from the layout, so the expected wait for step 2 follows the pack. It must be
        // above zero for that wait to test anything.
        const double change = story->getSceneLayout()->getAnimationDuration("animation");
        EXPECT_GT(change, 0);
        const std::vector<double> began = playToTheMap(story);
        ASSERT_EQ(began.size(), 7u);
        // step 1 voice, 2 change, 3-6 lines, then the map.
        const double voice = 2.5; // the pack's spoken lines
        // A voice that plays sets the wait alone: step 6 takes 2.5 s with it, although it takes
        // 5.0 s without. The second number in each pair therefore counts only when the voice can't
        // play.
        const double waits[] = {c.voices ? voice : 2.0, change,
                                c.voices ? voice : 3.0, c.voices ? voice : 4.0,
                                c.voices ? voice : 4.0, c.voices ? voice : 5.0};
        // Seven starts give six waits; the last step ends with the map and has no start after it.
        for (size_t i = 0; i + 1 < began.size(); ++i)
            EXPECT_NEAR(began[i + 1] - began[i], waits[i], 0.1) << "step " << i + 1;
        ASSERT_TRUE(arriveAt("P015Map"));
        director().reset();
    }
}

TEST_F(Story, AStoryWithoutItsChangeToTheDialogueStillGoesOn) {
    std::string layout = packFile(P014::kLayoutFile);
    const size_t range = layout.find("\"animation\"");
    ASSERT_NE(range, std::string::npos);
    // Eleven characters are the name with its two quotes, and the new name is just as long. The
    // range stays in the layout but can't be found under the name the story asks for.
    layout.replace(range, 11, "\"unused001\"");
    shadow(P014::kLayoutFile, layout);
    P014* story = open<P014>(kGameStory);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->getSceneLayout()->getAnimationDuration("animation"), 0);
    seconds(8.4);
    const std::vector<double> began = playToTheMap(story);
    ASSERT_EQ(began.size(), 7u);
    // The allowance of 0.02 s is a little more than one frame of 1/60 s, so step 3 may begin in
    // the same frame as step 2 or in the next one.
    EXPECT_NEAR(began[2] - began[1], 0, 0.02) << "the lines follow the voice at once";
    EXPECT_TRUE(arriveAt("P015Map"));
}

TEST_F(Story, LaterRunsOfferTheSkipButtonWhichLeadsToTheMapAtOnce) {
    MUtils::setStoryFirstRun(false);
    freshProcess(); // a new run of the process: the flag is read from the store
    P014* story = open<P014>(kGameStory);
    ASSERT_NE(story, nullptr);
    EXPECT_FALSE(P014::s_isFirstRun);
    KVButton* skip = story->getSkipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->isVisible());
    // On the visible top edge of a cropped screen.
    EXPECT_LE(centreOf(skip).y, director().visibleRect().maxY());
    // Story:001 is due at about one second. Skipping at half a second leaves it pending, so the
    // count of zero at the end shows that the skip also stops what was still to come.
    seconds(0.5);
    tap(skip);
    heard->clear();
    ASSERT_TRUE(arriveAt("P015Map"));
    EXPECT_EQ(heardCount("Story:001"), 0u) << "nothing of the story after the skip";
    EXPECT_FALSE(MUtils::isStoryFirstRun());
}

} // namespace
