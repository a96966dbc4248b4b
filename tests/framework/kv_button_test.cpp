// Buttons: press and release inside and outside, their animation tags and
// the click sound as the audio engine heard it, the idle and jump animations,
// the title.
#include "engine/audio_engine.h"
#include "engine/recording_audio_output.h"
#include "engine/user_defaults.h"
#include "framework/kv_button.h"
#include "framework_fixture.h"
#include "platform/kv_utils_sound.h"
#include "support/sound_files.h"

namespace {

using eng::Vec2;
using frameworktest::Log;
using frameworktest::PictureTest;
using Kind = eng::AudioEvent::Kind;

// Prepares a button of 100 x 40 with a click sound and a logging click slot, but leaves it out of
// the scene: the tests choose type and scale first and add it themselves where they need touches
// or animations.
class ButtonTest : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        // The audio engine outlives a test, so playing and cached sounds of earlier tests go
        // before the recording output is installed; otherwise they could change what is counted.
        eng::AudioEngine::instance().stopAll();
        eng::AudioEngine::instance().uncacheAll();
        eng::AudioEngine::instance().setOutput(heard);
        // A stored mute setting would outlast the test that wrote it and could silence the clicks
        // counted here.
        eng::UserDefaults::instance().deleteValueForKey("isEffectMute");
        KVUtils::resetSoundState();
        // The file has to exist before its name is registered. If writing fails, the failed
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(testsupport::writeSound(assets.file("sound/click.wav"), 0.2, 8000, 1,
                                            testsupport::SoundFormat::Wav, 0.5, 0));
        KVUtils::addEffect("click", "sound/click.wav");
        writePicture("btn.png", 100, 40);
        button = KVButton::create("btn.png");
        ASSERT_NE(button, nullptr);
        button->setPosition(kAt);
        button->setClickSoundName("click");
        button->setOnClick([this](eng::Node*, KVTouchEvent*) { log.push_back("click"); });
    }
    void TearDown() override {
        // Sounds stop while the recorder is still connected. Then the engine lets go of it, so
        // that later tests do not play into this one's record.
        eng::AudioEngine::instance().stopAll();
        eng::AudioEngine::instance().setOutput(nullptr);
        KVUtils::resetSoundState();
        PictureTest::TearDown();
    }
    // Counts starts since the fixture was made. Each test gets its own recorder, so the count
    // begins at 0.
    size_t clicksHeard() const { return heard->eventsOf(Kind::Start).size(); }
    // An action is found by its tag while it runs; one that has finished or been stopped gives
    // false.
    bool running(int tag) const { return button->actionByTag(tag) != nullptr; }

    static constexpr Vec2 kAt{300, 300}; // x 250..350, y 280..320
    // Shared with the audio engine, which plays into it, and kept here so that the tests can read
    // the events.
    std::shared_ptr<eng::RecordingAudioOutput> heard =
        std::make_shared<eng::RecordingAudioOutput>();
    KVButton* button = nullptr;
};

TEST_F(ButtonTest, ABounceButtonPlaysOnceAndIgnoresTapsWhileItBounces) {
    button->setClickAniType(KVButton::ClickAniType::Bounce);
    button->setScale(2);
    scene->addChild(button); // its scale is saved as it enters
    tap(kAt);
    EXPECT_TRUE(running(KVButton::kTagClickBounce));
    EXPECT_EQ(clicksHeard(), 1u);
    ASSERT_EQ(heard->eventsOf(Kind::Start).size(), 1u);
    EXPECT_NE(heard->eventsOf(Kind::Start)[0].file.find("click.wav"), std::string::npos);
    // A frame is 1/60 s, so 6 frames make 0.1 s; the 18 below bring the total to 24 frames, or 0.4
    // s.
    frames(6); // 0.1 s: growing toward 2 x 1.2
    EXPECT_GT(button->scale(), 2.0f);

    frames(18); // 0.4 s into the 0.6 s bounce: a tap is dropped whole
    tap(kAt);
    EXPECT_EQ(log, (Log{"click"}));
    EXPECT_EQ(clicksHeard(), 1u);

    // 44 frames since the tap are about 0.73 s, past the 0.6 s of the bounce.
    frames(20); // the bounce is over, back at the saved scale
    EXPECT_FALSE(running(KVButton::kTagClickBounce));
    EXPECT_FLOAT_EQ(button->scale(), 2.0f);
    tap(kAt);
    EXPECT_EQ(log, (Log{"click", "click"}));
    EXPECT_EQ(clicksHeard(), 2u);
}

TEST_F(ButtonTest, APressButtonSquashesSpringsBackOutsideAndClicksOnlyInside) {
    button->setClickAniType(KVButton::ClickAniType::Press);
    scene->addChild(button);
    // A press button has to be move-able to hear the finger leave and return, though its position
    // must not change, as the checks below show.
    EXPECT_TRUE(button->isMoveAble());

    // Released inside without leaving the click zone: a click, and the release bounce.
    down(1, kAt);
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(running(KVButton::kTagPressSquash));
    // After 10 frames the squash has reached its final size, wider and flatter, and holds it while
    // the finger stays down.
    frames(10);
    EXPECT_NEAR(button->scaleX(), 1.1f, 1e-4);
    EXPECT_NEAR(button->scaleY(), 0.8f, 1e-4);
    up(1, kAt);
    EXPECT_EQ(log, (Log{"click"}));
    EXPECT_EQ(clicksHeard(), 1u);
    EXPECT_TRUE(running(KVButton::kTagReleaseBounce));
    frames(40);
    EXPECT_FLOAT_EQ(button->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->scaleY(), 1.0f);

    // Dragged out it springs back, never moves, and gives no click.
    down(1, kAt);
    // x 400 lies outside 250..350, so the button lets go although the finger is still down.
    move(1, {400, 300});
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(running(KVButton::kTagReleaseBounce));
    EXPECT_EQ(button->position(), kAt);
    move(1, {310, 300}); // back inside: squashed again
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(running(KVButton::kTagPressSquash));
    EXPECT_FALSE(running(KVButton::kTagReleaseBounce));
    // Leaves a second time and is released outside. The log and the sound count keep the single
    // click of the first part.
    move(1, {500, 300});
    up(1, {500, 300});
    EXPECT_EQ(log, (Log{"click"}));
    EXPECT_EQ(clicksHeard(), 1u);
    EXPECT_EQ(button->position(), kAt);
}

TEST_F(ButtonTest, APressButtonRefusedByItsFilterLetsGoAtOnce) {
    button->setClickAniType(KVButton::ClickAniType::Press);
    button->setOnTouchAble([](eng::Node*, KVTouchEvent*) { return false; });
    scene->addChild(button);
    down(1, kAt);
    // As long as a full squash takes, so a squash that had been left running would show in the
    // scale.
    frames(10);
    EXPECT_FALSE(button->isPressed());
    EXPECT_FLOAT_EQ(button->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->scaleY(), 1.0f);
    up(1, kAt);
}

TEST_F(ButtonTest, AClickFromCodeWithoutAnEventStillSoundsAndCalls) {
    button->setClickAniType(KVButton::ClickAniType::Bounce);
    scene->addChild(button);
    // The click slot and the sound must both work with a null event, which is what a caller in
    // code passes.
    button->doEventClick(button, nullptr);
    EXPECT_EQ(log, (Log{"click"}));
    EXPECT_EQ(clicksHeard(), 1u);
    EXPECT_TRUE(button->doEventTouchAble(button, nullptr));
    button->setClickAniType(KVButton::ClickAniType::Press);
    // A press button answers false to the move itself; that is how it hears the finger without
    // following it.
    EXPECT_FALSE(button->doEventWillMoveTo(button, nullptr));
    button->doEventTouchEnded(button, nullptr);
}

TEST_F(ButtonTest, TheJumpDoesNotStackAndLeavesTheButtonWhereItWas) {
    scene->addChild(button);
    button->playJumpAni();
    frames(10);
    // The first jump has moved the button by now. Starting again must put it back first, or the
    // offset of the broken-off jump would stay for good.
    button->playJumpAni(); // replaces the first one, from where the button stood
    EXPECT_EQ(button->numberOfRunningActionsByTag(KVButton::kTagJump), 1u);
    EXPECT_EQ(button->position(), kAt);
    frames(13);
    EXPECT_NE(button->position(), kAt);
    button->setClickAniType(KVButton::ClickAniType::Bounce);
    // The tap lands while the jump has the button away from its place. Stopping the jump also has
    // to restore the position.
    tap(kAt); // the bounce stops the jump
    EXPECT_FALSE(running(KVButton::kTagJump));
    EXPECT_EQ(button->position(), kAt);
}

TEST_F(ButtonTest, IdleAnimationsRunUnderTheirTag) {
    scene->addChild(button);
    EXPECT_FALSE(running(KVButton::kTagIdle));
    button->setNormalAniType(KVButton::NormalAniType::Breathe);
    EXPECT_TRUE(running(KVButton::kTagIdle));
    // 60 frames are the one second in which breathing goes from scale 1 to its smallest, 0.8.
    frames(60); // one second: down to 0.8
    EXPECT_NEAR(button->scale(), 0.8f, 1e-3);
    button->setNormalAniType(KVButton::NormalAniType::None);
    EXPECT_FALSE(running(KVButton::kTagIdle));
}

TEST_F(ButtonTest, TheTitleShowsOnlyWithTextAndSitsInTheMiddle) {
    EXPECT_EQ(button->getTitleControl(), nullptr);
    button->setTitle("OK");
    eng::Label* title = button->getTitleControl();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->string(), "OK");
    // Half of the 100 x 40 picture.
    EXPECT_EQ(title->position(), (Vec2{50, 20}));
    // The title hangs on the protected node and not on the button itself.
    EXPECT_EQ(title->parent(), button->getProtectedNode());
    EXPECT_EQ(title->localZOrder(), 1);
    button->setTitleColor({10, 20, 30});
    EXPECT_EQ(title->textColor(), eng::Color4B(10, 20, 30, 255));
    button->setTitleFontSize(30);
    EXPECT_FLOAT_EQ(title->renderingFontSize(), 30);
    button->setTitle("");
    // An empty title hides the label but keeps it, so the pointer fetched above is still good.
    EXPECT_FALSE(title->isVisible());
    // A button keeps its size when it gets another picture.
    writePicture("wide.png", 300, 10);
    // The new picture is 300 x 10; the layout size of the button must not follow it.
    button->loadSpriteTexture("wide.png", false);
    EXPECT_EQ(button->contentSize(), eng::Size(100, 40));
}

} // namespace
