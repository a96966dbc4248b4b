#pragma once
// P014: the opening story. The first Play of every run of the process comes
// here: a fixed sequence of the opening's animations and voices, then a short
// dialogue of three lines, then the map. Until the story has once been seen to
// its end ("StoryFirstRun" stored false) it cannot be skipped; afterwards the
// "skip" button leads straight to the map.
//
// Layout "game/json/p013_story.json": the opening "story001" (a nested layout
// with the ranges "ani001", "ani002", "ani003"), the file's own range
// "animation" (the change to the dialogue), the dialogue "story002" (the girls
// "girl001" and "girl002", the bubble "frame002", the lines "text001" and
// "text002"; a plain layer or a nested layout) and the button "skip".
//
// A missing node skips what depends on it; a layout without "animation" goes on
// to the dialogue at once instead of waiting for a last frame that never comes.
#include "shell/p_base.h"
#include "shell/p_loader.h"

class KVButton;

class P014 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p013_story.json";

    // The timed opening, in seconds after the scene is on.
    static constexpr float kVoice1At = 1.0f;
    static constexpr float kAni002At = 3.0f;
    static constexpr float kAni003At = 7.0f;
    static constexpr float kVoice7At = 8.0f;
    static constexpr float kDialogueAfterVoice7 = 0.5f;

    // One line of the dialogue: what the label shows, its voice and the
    // shortest wait when the voice cannot be played.
    struct Line {
        const char* text;
        const char* voice;
        float minimumSeconds;
    };
    // The voice before the change to the dialogue, then the four lines.
    static constexpr Line kIntroVoice{nullptr, "Story:002", 2.0f};
    static constexpr Line kLines[4] = {
        {"story:story002", "Story:003", 3.0f},
        {"story:story003", "Story:004", 4.0f},
        {"story:story004", "Story:005", 4.0f},
        {"story:story005", "Story:006", 5.0f},
    };

    // True at process start; replaced by the stored "StoryFirstRun" in init.
    static bool s_isFirstRun;
    static PLoader s_loader;

    static eng::Node* createSceneNode(void* param);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return kGameStory; }
    bool init() override;
    // The dialogue's first state (the base's story layer is not used).
    void initStory() override;
    // The timed opening and then the dialogue.
    void startGame() override;
    void initButton();
    // Once: the first time the story ends it is stored as seen; then the map.
    void gotoMap();

    KVButton* getSkipButton() const { return skip_.get(); }
    // The dialogue step reached: 0 before it, 1 the voice before the change,
    // 2 the change, 3 to 6 the lines, 7 over.
    int getDialogueStep() const { return step_; }

  protected:
    ~P014() override = default;

  private:
    // Where the dialogue's nodes are found: "story002" when it is a nested
    // layout, else the scene layout.
    KVLayerJson* dialogue() const;
    void playOpening(const char* range);
    // Runs dialogue step `step` when it is the next one (a late or second
    // callback of an earlier step does nothing).
    void dialogueStep(int step);
    void showLine(const char* labelName, const Line& line);

    eng::WeakPtr<KVButton> skip_;
    int step_ = 0;
    bool leaving_ = false;
};
