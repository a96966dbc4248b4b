// The MUtils helpers the rooms' dialogs go through, on the sample pack's
// dialog layouts: one- and two-button dialogs, the owner font, progress bars
// found by name, and whether a scroll layer lets its items take a touch.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "engine/recording_audio_output.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/touch.h"
#include "engine/view.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils_sound.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Gives each test an empty running scene on the asset folder and an audio output that records
// instead of playing. Clock, director, audio engine, file paths and texture cache are
// process-wide, so what SetUp changes is reset or emptied again in TearDown.
class DialogHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        director().view().setFrameSize({768, 1363});
        // Frame and design size are equal, so design units and pixels match one to one and the
        // middle of the screen is (384, 681.5).
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
        eng::FileUtils::instance().setSearchPaths({});
        eng::FileUtils::instance().setAssetRoot(KV_ASSET_DIR);
        eng::AudioEngine::instance().stopAll();
        eng::AudioEngine::instance().setOutput(heard);
        scene = eng::Scene::create();
        director().runWithScene(scene);
        // Advances one frame so that the new scene is running before a test adds anything to it.
        frames(1);
    }
    void TearDown() override {
        director().reset();
        Common::sound.clearAllExcept();
        KVUtils::resetSoundState();
        eng::AudioEngine::instance().stopAll();
        eng::AudioEngine::instance().uncacheAll();
        // Detaches the recorder, which belongs to this fixture object, so that the next test
        // starts with its own and an empty list of events.
        eng::AudioEngine::instance().setOutput(nullptr);
        eng::TextureCache::instance().removeAllTextures();
        eng::FileUtils::instance().setAssetRoot("");
    }
    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    // Turns seconds into whole frames at 60 per second, rounded to the nearest: 0.4 gives 24
    // frames and 0.2 gives 12.
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // Counts how often the popup sound has started since SetUp. The file name is taken from the
    // sound table, so the row must exist and have at least one file.
    size_t popups() const {
        const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem("Common:popup");
        return heard
            ->eventsOf(eng::AudioEvent::Kind::Start, SoundTemplate::splitFiles(row->files).front())
            .size();
    }
    // Null if the dialog's content is not a JSON layout, which the tests check before using it.
    static KVLayerJson* layoutOf(HNModalDialog* dialog) {
        return dynamic_cast<KVLayerJson*>(dialog->getContentNode());
    }

    std::shared_ptr<eng::RecordingAudioOutput> heard =
        std::make_shared<eng::RecordingAudioOutput>();
    eng::Scene* scene = nullptr;
};

// Covers placing, button wiring and the delay. The dialog is attached to the scene at once, but it
// only shows and sounds when the delay has passed.
TEST_F(DialogHelpers, OneButtonDialogsAreCentredWiredAndShownAfterTheirDelay) {
    int clicks = 0;
    HNModalDialog* dialog = MUtils::showDialogOneButton(
        scene, "game/json/publicTips002.json", "ok",
        [&clicks](eng::Node*, KVTouchEvent*) { ++clicks; }, 0.5f);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), scene);
    EXPECT_EQ(dialog->localZOrder(), 1001);
    EXPECT_TRUE(dialog->isAutoRemove());
    KVLayerJson* layout = layoutOf(dialog);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->anchorPoint(), (eng::Vec2{0.5f, 0.5f}));
    // Half of the 768 by 1363 design size; with the anchor in the middle, the layout is centred.
    EXPECT_EQ(layout->position(), (eng::Vec2{384, 681.5f}));
    eng::Node* ok = layout->getSubNode("ok");
    EXPECT_EQ(ok->tag(), HNToolbar::kTagBack);
    // Not yet: the sound and the show wait.
    seconds(0.4);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(popups(), 0u);
    // Brings the total to 36 frames. The delay of 0.5 seconds is 30 frames, so it lies between the
    // 24 frames already advanced and this point.
    seconds(0.2);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_EQ(popups(), 1u);
    // Calls the click handler directly, without a touch, so the event is null and the callback
    // must not read it.
    KVBase::convertToKVBase(ok)->getOnClick()(ok, nullptr);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DialogHelpers, TwoButtonDialogsShareTheCallbackAndOnlyTheFirstCloses) {
    std::vector<std::string> clicked;
    HNModalDialog* dialog = MUtils::showDialogTwoButton(
        scene, "game/json/publicTips.json", "no", "go",
        [&clicked](eng::Node* node, KVTouchEvent*) { clicked.push_back(node->name()); }, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->localZOrder(), 1000);
    // With a delay of 0 the dialog shows within the call itself; no frame has been advanced since.
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_EQ(popups(), 1u);
    KVLayerJson* layout = layoutOf(dialog);
    eng::Node* no = layout->getSubNode("no");
    eng::Node* go = layout->getSubNode("go");
    EXPECT_EQ(no->tag(), HNToolbar::kTagBack);
    // Only the first named button carries the back tag. The second one reports its click through
    // the shared callback and leaves closing to the caller.
    EXPECT_NE(go->tag(), HNToolbar::kTagBack);
    // Clicked in the reverse of the order in which the buttons were named, so the recorded names
    // show that the callback is handed the node that was clicked.
    KVBase::convertToKVBase(go)->getOnClick()(go, nullptr);
    KVBase::convertToKVBase(no)->getOnClick()(no, nullptr);
    EXPECT_EQ(clicked, (std::vector<std::string>{"go", "no"}));
}

// A missing parent or layout gives no dialog at all, while a missing button is only logged. The
// log capture has to exist before the calls whose messages it looks for.
TEST_F(DialogHelpers, MissingParentsLayoutsAndButtonsAreSkipped) {
    testsupport::LogCapture log;
    EXPECT_EQ(MUtils::showDialogOneButton(nullptr, "game/json/publicTips002.json", "ok", {}, 0),
              nullptr);
    EXPECT_EQ(MUtils::showDialogOneButton(scene, "game/json/nothing.json", "ok", {}, 0), nullptr);
    EXPECT_TRUE(log.contains("nothing.json"));
    // A dialog without its button still shows (Back closes it).
    HNModalDialog* dialog =
        MUtils::showDialogOneButton(scene, "game/json/publicTips002.json", "missing", {}, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_TRUE(log.contains("missing"));
}

// The replacement takes over text, colour, alignment, anchor, position and z order from the system
// font label, which stays in the scene but hidden. Calling again updates the same replacement
// instead of adding another.
TEST_F(DialogHelpers, TheOwnerFontTakesTheLabelsPlaceOnce) {
    eng::Label* label = eng::Label::createWithSystemFont("Hello there", "", 24);
    ASSERT_NE(label, nullptr);
    label->setAlignment(eng::TextHAlignment::Right);
    label->setDimensions(200, 80);
    label->setTextColor({10, 20, 30, 255});
    label->setAnchorPoint({0, 1});
    label->setPosition(120, 340);
    label->setScale(1.5f);
    scene->addChild(label, 7);

    eng::Label* owner = MUtils::changeToOwnerFont(label);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(owner, label);
    EXPECT_EQ(owner->bmFontFilePath().find("bmfont.fnt") != std::string::npos, true);
    EXPECT_EQ(owner->parent(), scene);
    EXPECT_EQ(owner->localZOrder(), 7);
    EXPECT_EQ(owner->string(), "Hello there");
    EXPECT_EQ(owner->horizontalAlignment(), eng::TextHAlignment::Right);
    // The label's width of 200 times its scale of 1.5.
    EXPECT_FLOAT_EQ(owner->maxLineWidth(), 300);
    EXPECT_EQ(owner->textColor(), (eng::Color4B{10, 20, 30, 255}));
    EXPECT_EQ(owner->anchorPoint(), (eng::Vec2{0, 1}));
    EXPECT_EQ(owner->position(), (eng::Vec2{120, 340}));
    // The label's font size of 24 over 48, times its own scale: 0.5 * 1.5 = 0.75.
    EXPECT_FLOAT_EQ(owner->scale(), 24.0f / 48 * 1.5f);
    EXPECT_FALSE(label->isVisible());
    // The hidden label keeps a reference to its replacement, so the one can be reached from the
    // other.
    EXPECT_EQ(label->userObject(), owner);

    // Again, with new text: the same owner label, never above scale 1.
    label->setString("Changed");
    // The formula would now give 24 / 48 * 3 = 1.5, which is above the limit, so the expected
    // scale is 1.
    label->setScale(3);
    EXPECT_EQ(MUtils::changeToOwnerFont(label), owner);
    EXPECT_EQ(owner->string(), "Changed");
    EXPECT_FLOAT_EQ(owner->scale(), 1);
    // Counts the labels directly under the scene: the hidden original and one replacement. A
    // second replacement would make it 3.
    size_t labels = 0;
    for (eng::Node* child : scene->children())
        labels += dynamic_cast<eng::Label*>(child) != nullptr;
    EXPECT_EQ(labels, 2u);
    EXPECT_EQ(MUtils::changeToOwnerFont(nullptr), nullptr);
}

TEST_F(DialogHelpers, ProgressBarsByNameAreFoundUnderTheSameName) {
    // The layout is not added to a parent, so the RefPtr keeps it alive for the length of the
    // test.
    eng::RefPtr<KVLayerJson> layout(KVLayerJson::create("game/json/p007_partydoor001.json"));
    ASSERT_NE(layout, nullptr);
    KVSprite* sprite = layout->getSubSprite("progressstar003");
    ASSERT_NE(sprite, nullptr);
    // Parent and z order are noted before the call, because the bar takes the sprite's place and
    // the sprite must not be relied on afterwards.
    eng::Node* parent = sprite->parent();
    const int z = sprite->localZOrder();
    eng::ProgressTimer* bar = MUtils::createProgressBar(layout.get(), "progressstar003", "LR");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(layout->getSubNode("progressstar003"), bar);
    EXPECT_EQ(layout->getSubSprite("progressstar003"), nullptr);
    EXPECT_EQ(bar->parent(), parent);
    EXPECT_EQ(bar->localZOrder(), z);
    EXPECT_EQ(bar->type(), eng::ProgressTimer::Type::Bar);
    // A midpoint on the left edge makes the bar grow from left to right, which is what "LR" asks
    // for.
    EXPECT_EQ(bar->midpoint(), (eng::Vec2{0, 0.5f}));
    // The name now belongs to the bar, which is not a sprite, so a second call finds nothing to
    // convert and answers null.
    EXPECT_EQ(MUtils::createProgressBar(layout.get(), "progressstar003", "LR"), nullptr);
    EXPECT_EQ(MUtils::createProgressBar(layout.get(), "nothing", "O"), nullptr);
    EXPECT_EQ(MUtils::createProgressBar(static_cast<KVLayerJson*>(nullptr), "x", "O"), nullptr);
}

TEST_F(DialogHelpers, AScrollLayerLetsItsItemsTakeTouchesWhileEnabledAndRunning) {
    KVHScrollLayer* list = KVHScrollLayer::create();
    ASSERT_NE(list, nullptr);
    // The list covers x from 100 to 500 and y from 300 to 500. The point (200, 400) lies within
    // it, and (50, 50) is outside on both axes.
    list->initWithItems({}, {100, 300, 400, 200});
    scene->addChild(list);
    frames(1);
    // The second point is the same place with y measured from the other edge: 1363 - 400 = 963.
    eng::Touch inside(1, {200, 400}, {200, 963});
    eng::Touch outside(2, {50, 50}, {50, 1313});
    KVTouchEvent event;
    event.touch = &inside;
    EXPECT_TRUE(MUtils::isScrollTouchEnabel(list, &event));
    event.touch = &outside;
    EXPECT_FALSE(MUtils::isScrollTouchEnabel(list, &event));
    event.touch = &inside;
    list->pauseScroll();
    EXPECT_FALSE(MUtils::isScrollTouchEnabel(list, &event));
    list->resumeScroll();
    // Twelve frames pass before the check, so the test only says that touches are let through
    // again by then, not in the same instant as the resume.
    seconds(0.2);
    EXPECT_TRUE(MUtils::isScrollTouchEnabel(list, &event));
    list->setEnabled(false);
    EXPECT_FALSE(MUtils::isScrollTouchEnabel(list, &event));
    // Enabled again so that the refusals below come from the missing list, event or touch and not
    // from a disabled list.
    list->setEnabled(true);
    EXPECT_FALSE(MUtils::isScrollTouchEnabel(nullptr, &event));
    EXPECT_FALSE(MUtils::isScrollTouchEnabel(list, nullptr));
    KVTouchEvent noTouch;
    EXPECT_FALSE(MUtils::isScrollTouchEnabel(list, &noTouch));
}

} // namespace
