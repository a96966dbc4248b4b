/*
 * Drives the snapshot panel and the actions behind its buttons on a fixed clock, and checks
 * scales, animation, clicks, saved files and the requests sent to the Java side. Each test gets a
 * running scene, a store and folders of its own; input goes in as frame pixels through the view
 * and takes effect as frames are advanced. The panel's picture and the photo that the buttons send
 * or save are separate: the latter is the last screenshot held by KVUtils, so a test that shares
 * or saves has to capture one first. The engine's singletons outlive a test, so the fixture puts
 * them back.
 */
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "data/store_settings.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/color_layer.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/recording_audio_output.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils.h"
#include "shell/hn_snapshot_layer_json.h"
#include "shell/snapshot_flow.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The game's screen (a 1080 x 1920 phone over the 768 x 1363 design) with the
// sample pack, a Java side with a temporary and an album folder, and a store
// of the test's own.
class SnapshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kEnglish);
        eng::Clock::instance().reset();
        director().reset();
        // The touch id and the Back key's state are static, so whatever an earlier test left there
        // would decide how the first tap or Back of this one is taken.
        KVBase::globalMovingTouchId = -1;
        HNToolbar::s_keyBackClickedTime = 0;
        HNToolbar::setBackKeyEnabled(true);
        director().view().setFrameSize({1080, 1920});
        // NoBorder takes the larger of the two ratios: 1080 / 768 is about 1.406 and 1920 / 1363
        // about 1.409. The height therefore fits exactly and the width loses a little more than
        // one design point.
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);

        eng::FileUtils& files = eng::FileUtils::instance();
        // The paths are noted before they are changed, so that TearDown can put them back for
        // tests that run later in the same process.
        savedRoot_ = files.assetRoot();
        savedPaths_ = files.searchPaths();
        savedWritable_ = files.writablePath();
        files.setAssetRoot(KV_ASSET_DIR);
        // Files a test writes into its assets folder are found by their short names, such as
        // "wide.json", next to the pack under the asset root.
        files.setSearchPaths({assets.str() + "/"});
        files.setFolderPath(eng::FileUtils::Folder::Writable, store.str());
        // The defaults are closed after the writable folder has changed, so that the data set up
        // next is read from and written to the test's own store.
        eng::UserDefaults::closeInstance();
        MUtils::resetAllData();
        MUtils::initAllData();

        KVUtils::resetBridge();
        KVUtils::resetClickThrottles();
        java = std::make_shared<testsupport::RecordingJavaSide>();
        // The answers have to be in place before the Java side is installed. Both end in a slash,
        // as file names are put straight after them.
        java->answers[KVUtils::kActionTemporaryFolder] = temp.str() + "/";
        java->answers[KVUtils::kActionAlbumPath] = album.str() + "/";
        KVUtils::setJavaSide(java);
        // A screenshot left by an earlier test would make a test about a missing photo pass or
        // fail for the wrong reason.
        KVUtils::releaseLastScreenShot();
        eng::AudioEngine::instance().stopAll();
        if (auto heard = audioRecord()) heard->clear();

        scene = eng::Scene::create();
        director().runWithScene(scene);
        // One frame lets the director start the scene before a test adds to it.
        frames(1);
    }
    // The scene is taken down first, while the store, the Java side and the paths it may use are
    // still there. The defaults are closed before the writable folder goes back, so the test's
    // data is not mixed with the saved place. Panels in `held` live on until the fixture itself is
    // destroyed.
    void TearDown() override {
        eng::AudioEngine::instance().stopAll();
        KVUtils::releaseLastScreenShot();
        director().reset();
        KVUtils::setJavaSide(nullptr);
        KVUtils::resetBridge();
        eng::UserDefaults::closeInstance();
        MUtils::resetAllData();
        eng::FileUtils& files = eng::FileUtils::instance();
        files.setFolderPath(eng::FileUtils::Folder::Writable, savedWritable_);
        files.setAssetRoot(savedRoot_);
        files.setSearchPaths(savedPaths_);
    }

    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    // The cast cuts off the fraction, so half a frame is added to round to the nearest one: 0.55 s
    // gives 33 frames.
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // A picture of one colour is enough, because the panel's layout depends on its size alone.
    static eng::Texture* photo(int width, int height, eng::Color4B color = {40, 160, 90, 255}) {
        eng::Image image(width, height);
        image.fill(color);
        return eng::Texture::create(std::move(image));
    }

    // Taps the middle of a node's content, as a finger on the screen would.
    static void tapOn(eng::Node* node) {
        const eng::Size size = node->contentSize();
        tapAt(node->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    static void tapAt(eng::Vec2 world) {
        // The view takes frame pixels, so the design point is converted first. Press and release
        // come at the same spot with no frame between them, which makes a tap and not a drag.
        const eng::Vec2 px = director().view().designToFrame(world);
        director().view().touchBegin(1, px.x, px.y);
        director().view().touchEnd(1, px.x, px.y);
        frames(1);
    }
    static void back() {
        director().view().handleKey(eng::KeyCode::Back, true);
        director().view().handleKey(eng::KeyCode::Back, false);
        frames(1);
    }

    // A panel on the screen, shown to its end, its buttons written to `clicks`.
    HNSnapshotLayerJson* openPanel(eng::Texture* texture) {
        // Without a parent the panel goes to the running scene, here at z-order 7.
        HNSnapshotLayerJson* panel =
            HNSnapshotLayerJson::snapShow(SnapshotFlow::kPanelLayout, texture, nullptr, 7);
        if (!panel) return nullptr;
        // Closing takes the panel out of the scene. This reference keeps it alive so that a test
        // can still ask for its parent afterwards.
        held.emplace_back(panel);
        panel->setOnButtonClick([this](eng::Node* node, KVTouchEvent* event) {
            // A click that comes without a touch event is marked, so a test can tell a report the
            // panel makes itself from a finger on a button.
            clicks.push_back(node->name() + (event ? "" : " (no touch)"));
        });
        // Waits at most 120 frames, or two seconds. A panel that is still not shown is returned
        // all the same, so a test that depends on it checks isShown itself.
        for (int i = 0; i < 120 && !panel->isShown(); ++i)
            frames(1);
        return panel;
    }

    // Gives null when the engine plays through some other output, so callers test the result.
    static std::shared_ptr<eng::RecordingAudioOutput> audioRecord() {
        return std::dynamic_pointer_cast<eng::RecordingAudioOutput>(
            eng::AudioEngine::instance().output());
    }
    // One key may stand for several files, so the starts of each file in its row are added up. The
    // count runs from SetUp, not from the last call. A missing record or an unknown key also gives
    // 0.
    static size_t timesHeard(const std::string& key) {
        auto heard = audioRecord();
        const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
        if (!heard || !row) return 0;
        size_t n = 0;
        for (const std::string& file : SoundTemplate::splitFiles(row->files))
            n += heard->eventsOf(eng::AudioEvent::Kind::Start, file).size();
        return n;
    }

    testsupport::TempDir assets, store, temp, album;
    std::shared_ptr<testsupport::RecordingJavaSide> java;
    eng::Scene* scene = nullptr;
    std::vector<std::string> clicks;
    std::vector<eng::RefPtr<HNSnapshotLayerJson>> held;

  private:
    std::string savedRoot_, savedWritable_;
    std::vector<std::string> savedPaths_;
};

// ---- the panel -----------------------------------------------------------------------------

TEST_F(SnapshotTest, ThePhotoKeepsItsProportionsAndTheBodyFitsTheScreen) {
    // The photo area is 432 x 768; the visible area 766.7 x 1363.
    struct Case {
        int width, height;
        float bodyX, bodyY;   // "mainLayer"'s scales at the end
        float buttonY;        // the close and action buttons' y scale
        float photoX, photoY; // the picture sprite's scales
    };
    // The area is 432 wide and 768 high: 432 / 640 is 0.675 and 768 / 1920 is 0.4, so the body has
    // to grow 1.6875 times in height. Its 1000 points become 1687.5, more than the 1363 of the
    // screen, and both axes then shrink by about 0.808.
    const float stretch = 0.675f / 0.4f;          // a 640-pixel-wide photo
    const float fit = 1363.0f / (1000 * stretch); // the stretched body is too high
    // The first photo has the proportions of the area, 0.4 both ways, and nothing is stretched.
    // The second gives 0.5 and 0.4: the body becomes 1.25 times as high, and 1250 still fits the
    // screen.
    for (const Case& c : {
             Case{1080, 1920, 1, 1, 1, 0.4f, 0.4f},
             Case{864, 1920, 1, 1.25f, 0.8f, 0.5f, 0.4f},
             Case{640, 1920, fit, stretch * fit, 1 / stretch, 0.675f, 0.4f},
         }) {
        SCOPED_TRACE(c.width);
        eng::RefPtr<HNSnapshotLayerJson> panel =
            HNSnapshotLayerJson::create(SnapshotFlow::kPanelLayout, photo(c.width, c.height));
        ASSERT_TRUE(panel);
        KVLayerJson* layout = panel->getLayerJson();
        eng::Node* body = layout->getSubNode("mainLayer");
        EXPECT_NEAR(body->scaleX(), c.bodyX, 1e-3);
        EXPECT_NEAR(body->scaleY(), c.bodyY, 1e-3);
        for (const char* name : {"close", "button1", "button4"}) {
            eng::Node* button = layout->getSubNode(name);
            // The buttons undo only the uneven stretch, 1 / 1.25 = 0.8 in the second case. The
            // even shrinking of the third case is left on them, which makes them smaller without
            // distorting them.
            EXPECT_NEAR(button->scaleX(), 1, 1e-4) << name;
            EXPECT_NEAR(button->scaleY(), c.buttonY, 1e-4) << name;
        }
        EXPECT_EQ(layout->getSubNode("close")->tag(), HNToolbar::kTagSnapshotClose);

        KVSprite* picture = panel->getPictureSprite();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->parent(), layout->getSubLayer("pic"));
        // The picture fills its area with unequal scales, and the body's stretch evens them out:
        // in the second case 0.5 x 1 across equals 0.4 x 1.25 upwards.
        EXPECT_NEAR(picture->scaleX(), c.photoX, 1e-5);
        EXPECT_NEAR(picture->scaleY(), c.photoY, 1e-5);
        EXPECT_EQ(picture->anchorPoint(), eng::Vec2(0, 0));
        // Source one and destination zero copy the photo over what lies below, so alpha in a
        // screenshot lets nothing of the panel show through.
        EXPECT_EQ(picture->blendFunc().src, eng::gl::kOne);
        EXPECT_EQ(picture->blendFunc().dst, eng::gl::kZero);
        // On screen the photo has the picture's proportions.
        const eng::Rect shown = picture->getContentRectInWorld();
        EXPECT_NEAR(shown.size.width / shown.size.height,
                    static_cast<float>(c.width) / static_cast<float>(c.height), 1e-3);
        // The layout is centred on the window.
        EXPECT_EQ(layout->position(), eng::Vec2(384, 681.5f));
        EXPECT_EQ(layout->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    }
}

TEST_F(SnapshotTest, AWideAreaStretchesTheBodySidewaysAndTheCloseButtonIsOptional) {
    // A panel of our own: a landscape photo area, no close button.
    std::ofstream(assets.file("wide.json")) << R"({"Content": {"Content": {"ObjectData":
        {"Name": "root", "ActionTag": 1, "Size": {"X": 768, "Y": 1363}, "ctype": "LayerObjectData",
         "Children": [{"Name": "mainLayer", "ActionTag": 2, "Size": {"X": 700, "Y": 500},
           "ctype": "LayerObjectData", "Children": [
             {"Name": "bg", "ActionTag": 3, "ctype": "SpriteObjectData",
              "FileData": {"Type": "Normal", "Path": "game/snapshot/bg.png", "Plist": ""}},
             {"Name": "pic", "ActionTag": 4, "Size": {"X": 600, "Y": 300}, "ctype": "LayerObjectData"},
             {"Name": "button1", "ActionTag": 5, "ctype": "SpriteObjectData",
              "FileData": {"Type": "Normal", "Path": "game/snapshot/share.png", "Plist": ""}}]}]}}}})";
    eng::RefPtr<HNSnapshotLayerJson> wide =
        HNSnapshotLayerJson::snapShow("wide.json", photo(1080, 1920), scene, 3);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->parent(), scene);
    EXPECT_EQ(wide->localZOrder(), 3);
    // The scales are about 0.556 across and 0.156 upwards. In this landscape area the body's x
    // scale takes up the difference, 0.156 / 0.556 = 0.281, while its height stays as it is. The
    // button gets the inverse, about 3.56.
    const float sx = 600.0f / 1080, sy = 300.0f / 1920;
    eng::Node* body = wide->getLayerJson()->getSubNode("mainLayer");
    EXPECT_NEAR(body->scaleX(), sy / sx, 1e-4);
    EXPECT_NEAR(body->scaleY(), 1, 1e-4);
    EXPECT_NEAR(wide->getLayerJson()->getSubNode("button1")->scaleX(), sx / sy, 1e-3);

    // Without timelines it is shown at once, and Back still closes it.
    frames(2);
    EXPECT_TRUE(wide->isShown());
    wide->setOnButtonClick(
        [this](eng::Node* node, KVTouchEvent*) { clicks.push_back(node->name()); });
    back();
    seconds(0.2);
    EXPECT_EQ(wide->parent(), nullptr);
    // This layout has no close button to report, so Back closes the panel without a click.
    EXPECT_TRUE(clicks.empty());

    // Layouts that cannot make a panel.
    EXPECT_EQ(HNSnapshotLayerJson::create("missing.json", photo(10, 10)), nullptr);
    // A layout that loads is not enough: without a picture there is no panel either.
    EXPECT_EQ(HNSnapshotLayerJson::create(SnapshotFlow::kPanelLayout, nullptr), nullptr);
}

TEST_F(SnapshotTest, APictureFileBecomesTheLastScreenshotAndGoesToTheScene) {
    // The picture is smaller than the photo area, so it has to be enlarged: 432 / 90 gives 4.8.
    eng::Image poster(90, 160);
    poster.fill({250, 200, 20, 255});
    ASSERT_TRUE(poster.saveToFile(assets.file("poster.png")));
    eng::Node* elsewhere = eng::Node::create();
    scene->addChild(elsewhere);
    eng::RefPtr<HNSnapshotLayerJson> panel =
        HNSnapshotLayerJson::snapShow(SnapshotFlow::kPanelLayout, "poster.png", elsewhere, 5);
    ASSERT_TRUE(panel);
    // Opened with a file name, the panel goes to the running scene at z-order 0; the node and the
    // 5 passed above have no effect on that.
    EXPECT_EQ(panel->parent(), scene);
    EXPECT_EQ(panel->localZOrder(), 0);
    EXPECT_EQ(KVUtils::getLastScreenShotFileName(), "poster.png");
    // The sprite and the last screenshot share one texture, so the buttons act on the very picture
    // that is shown.
    EXPECT_EQ(panel->getPictureSprite()->texture(), KVUtils::getLastScreenShotTexture());
    EXPECT_NEAR(panel->getPictureSprite()->scaleX(), 432.0f / 90, 1e-4);
}

TEST_F(SnapshotTest, ItFlashesThenRisesWithTheMask) {
    HNSnapshotLayerJson* panel =
        HNSnapshotLayerJson::snapShow(SnapshotFlow::kPanelLayout, photo(1080, 1920), nullptr, 7);
    ASSERT_NE(panel, nullptr);
    // The test holds its own reference, because it opens the panel without the fixture's helper.
    eng::RefPtr<HNSnapshotLayerJson> keep(panel);
    EXPECT_EQ(panel->parent(), scene);
    EXPECT_EQ(panel->localZOrder(), 7);
    KVLayerJson* layout = panel->getLayerJson();
    EXPECT_TRUE(layout->isVisible());

    // The flash: the mask waits.
    frames(6);
    // Six frames are 0.1 s: the flash is already visible while the mask is still fully
    // transparent.
    EXPECT_EQ(panel->getMaskLayer()->opacity(), 0);
    EXPECT_GT(layout->getSubNode("flash")->opacity(), 0);
    EXPECT_FALSE(panel->isShown());
    // Then the rise, over which the mask fades in.
    frames(12);
    // At 18 frames, 0.3 s in, the rise is under way. The mask takes its duration from that
    // timeline, so a layout with a slower rise gets a slower fade.
    EXPECT_FLOAT_EQ(panel->getMaskDuration(), layout->getAnimationDuration("aniShow"));
    EXPECT_GT(panel->getMaskLayer()->opacity(), 0);
    EXPECT_FALSE(panel->isShown());
    frames(30);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->getMaskLayer()->opacity(), HNModalDialog::kDefaultMaskOpacity);
    // The body comes to rest at half the design height, 1363 / 2. The half point of tolerance
    // allows for the last animation step.
    EXPECT_NEAR(layout->getSubNode("mainLayer")->positionY(), 681.5f, 0.5f);
}

TEST_F(SnapshotTest, EveryWayOfClosingIsOneClickOnClose) {
    struct Case {
        const char* how;
        bool backKey;
    };
    for (const Case& c : {Case{"close button", false}, Case{"Back", true}}) {
        SCOPED_TRACE(c.how);
        // Both ways run in one fixture, so what the first pass recorded has to go before the
        // second is compared.
        clicks.clear();
        HNSnapshotLayerJson* panel = openPanel(photo(1080, 1920));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isShown());
        if (c.backKey)
            back();
        else
            tapOn(panel->getLayerJson()->getSubNode("close"));
        // The button and the Back key leave the same single entry, without a touch event. A
        // callback therefore needs only one branch for closing.
        EXPECT_EQ(clicks, (std::vector<std::string>{"close (no touch)"}));

        // The fall, with the mask fading out as long; gone 0.1 s after it.
        const float fall = panel->getLayerJson()->getAnimationDuration("aniClose");
        EXPECT_FLOAT_EQ(panel->getMaskDuration(), fall);
        // Just after the fall the panel is still attached. The next 0.15 s cover the 0.1 s it
        // waits before it leaves the scene.
        seconds(fall);
        EXPECT_NE(panel->parent(), nullptr);
        seconds(0.15);
        EXPECT_EQ(panel->parent(), nullptr);
        // Nothing more is heard, and the scene's Back is its own again.
        back();
        // A Back pressed after the panel has gone adds no second click.
        EXPECT_EQ(clicks.size(), 1u);
        // The time of that Back is static and would carry over into the next pass, which presses
        // Back itself.
        HNToolbar::s_keyBackClickedTime = 0;
    }
}

TEST_F(SnapshotTest, ButtonsAreTouchedOverTheirLabelsAndLabelsCanBeChanged) {
    HNSnapshotLayerJson* panel = openPanel(photo(1080, 1920));
    ASSERT_NE(panel, nullptr);
    KVLayerJson* layout = panel->getLayerJson();
    for (const char* name : {"button1", "button2", "button3", "button4"}) {
        KVBase* button = layout->getSubBase(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->getEffectOpacity(), HNSnapshotLayerJson::kButtonPressedOpacity);
        ASSERT_TRUE(button->hasCustomizeTouchRect()) << name;
        // The label hangs below the picture: the area reaches down to it.
        const eng::Rect area = button->getCustomizeTouchRect();
        // The label is the button's first child and its box is in the button's own coordinates, as
        // the touch area is, so the two can be compared directly.
        const eng::Rect label = button->nodeInstance()->children().front()->boundingBox();
        // The area runs from the bottom of the label to the top of the picture. Without it a
        // finger on the text would miss the button.
        EXPECT_FLOAT_EQ(area.origin.y, label.origin.y);
        EXPECT_FLOAT_EQ(area.origin.y + area.size.height,
                        button->nodeInstance()->contentSize().height);
    }
    // The label's middle, below the picture, is a click on the button.
    eng::Label* label = layout->getSubLabel("label2");
    ASSERT_NE(label, nullptr);
    // The tap lands on the label, yet the click carries the name of the button that owns it.
    tapOn(label);
    tapOn(layout->getSubNode("button3"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"button2", "button3"}));

    panel->setButtonLabelString("label2", "E-mail");
    EXPECT_EQ(label->string(), "E-mail");
    panel->setButtonLabelString("noSuchLabel", "x"); // nothing to change
}

// ---- the flow ---------------------------------------------------------------------------------

TEST_F(SnapshotTest, SharingAndMailingSendTheSavedPhoto) {
    // The account comes from the build's store settings, not from code.
    const std::string* setting =
        StoreSettings::build().find(SnapshotFlow::kShareAccountSetting, "");
    ASSERT_NE(setting, nullptr);
    const std::string account = *setting;
    // The share and mail actions take the last screenshot, so one has to exist before they are
    // called.
    ASSERT_NE(KVUtils::captureScreen(scene, true), nullptr);
    const std::string jpg = temp.str() + "/screenshot.jpg";
    // Bare nodes will do, since the handler picks the action by the node's name. The references
    // keep them alive through the calls.
    eng::RefPtr<eng::Node> button1 = eng::Node::create(), button2 = eng::Node::create();
    button1->setName("button1");
    button2->setName("button2");

    EXPECT_FALSE(SnapshotFlow::onSnapshotClick(button1.get()));
    ASSERT_NE(java->last(KVUtils::kActionSharePhoto), nullptr);
    // Three fields parted by bars: the account, the path of the photo and an empty last one.
    EXPECT_EQ(java->last(KVUtils::kActionSharePhoto)->payload, account + "|" + jpg + "|");
    EXPECT_TRUE(fs::exists(jpg));
    EXPECT_EQ(account.size(), 16u);

    EXPECT_FALSE(SnapshotFlow::onSnapshotClick(button2.get()));
    ASSERT_NE(java->last(KVUtils::kActionSendEMail), nullptr);
    const std::string mail = java->last(KVUtils::kActionSendEMail)->payload;
    std::vector<std::string> fields;
    KVUtils::split("x" + mail, "|", fields); // "x": the recipient is empty
    ASSERT_EQ(fields.size(), 4u) << mail;
    EXPECT_EQ(fields[0], "x");
    EXPECT_NE(fields[2].find("https://"), std::string::npos);
    // A "%s" left in the text would mean that the link had not been filled in.
    EXPECT_EQ(mail.find("%s"), std::string::npos);
    EXPECT_EQ(fields[3], jpg);
    // Each of the two clicks plays the button sound once.
    EXPECT_EQ(timesHeard("Common:button"), 2u);

    // The store link goes in as it stands, even when it looks like a format.
    const std::string text = SnapshotFlow::shareMailText("%d%n");
    // Were the link itself read as a format, "%d" and "%n" would be taken as conversions and the
    // end of the text would differ.
    EXPECT_TRUE(text.ends_with("|%d%n")) << text;

    // Without a photo nothing is written, and the path is empty.
    KVUtils::releaseLastScreenShot();
    // The file from the first share is removed, so that its presence further down could only come
    // from a new write.
    fs::remove(jpg);
    SnapshotFlow::onSnapshotClick(button1.get());
    // The empty path leaves its field in place, so the receiver still finds the same number of
    // bars.
    EXPECT_EQ(java->last(KVUtils::kActionSharePhoto)->payload, account + "||");
    EXPECT_FALSE(fs::exists(jpg));
}

TEST_F(SnapshotTest, AlbumButtonsSaveOnceForTwoQuickTaps) {
    HNSnapshotLayerJson* panel = openPanel(photo(1080, 1920));
    ASSERT_NE(panel, nullptr);
    // The panel's picture was made by hand and is not the last screenshot, so one is captured for
    // the buttons to save.
    ASSERT_NE(KVUtils::captureScreen(scene, true), nullptr);
    KVLayerJson* layout = panel->getLayerJson();
    eng::Node* deviceAlbum = layout->getSubNode("button3");
    eng::Node* gameAlbum = layout->getSubNode("button4");

    // The handler is called directly, so no touch or panel state stands between the two clicks.
    SnapshotFlow::onSnapshotClick(deviceAlbum);
    seconds(1);
    SnapshotFlow::onSnapshotClick(deviceAlbum);
    // The second click comes one second after the first and is swallowed. The one 1.1 s later, 2.1
    // s after the first, saves again.
    EXPECT_EQ(java->count(KVUtils::kActionPictureSaved), 1u);
    EXPECT_EQ(java->count(KVUtils::kActionAlbumSaveDone), 1u);
    const std::string saved = java->last(KVUtils::kActionPictureSaved)->payload;
    EXPECT_TRUE(saved.starts_with(album.str() + "/GalaNight")) << saved;
    EXPECT_TRUE(fs::exists(saved));
    seconds(1.1);
    SnapshotFlow::onSnapshotClick(deviceAlbum);
    EXPECT_EQ(java->count(KVUtils::kActionPictureSaved), 2u);

    // Counted with the panel already in the scene, so the differences below come from the flight
    // alone.
    const size_t before = scene->childrenCount();
    SnapshotFlow::onSnapshotClick(gameAlbum);
    SnapshotFlow::onSnapshotClick(gameAlbum);
    // The two clicks come in the same frame and still store a single photo.
    ASSERT_EQ(MUtils::getLocalPhotosSize(), 1);
    EXPECT_TRUE(fs::exists(MUtils::getLocalPhotoPath(MUtils::getLocalPhotoInfo(0)->name)));
    // The phone and the flying photo, over everything.
    ASSERT_EQ(scene->childrenCount(), before + 2);
    int topmost = 0;
    // The comparison adds 0 or 1 for each child, which gives the number of nodes at the top
    // z-order.
    for (const auto& child : scene->children())
        topmost += child->localZOrder() == SnapshotFlow::kTopZOrder;
    EXPECT_EQ(topmost, 2);
    // Three clicks on one button and two on the other: the sound also plays for the clicks that
    // save nothing.
    EXPECT_EQ(timesHeard("Common:button"), 5u);

    // Hearts where it lands; then all of it goes.
    seconds(0.55);
    EXPECT_EQ(timesHeard("Common:fly01"), 1u);
    // The hearts are one more child beside the phone and the photo; the flight's nodes leave by
    // themselves within the next three seconds.
    EXPECT_EQ(scene->childrenCount(), before + 3);
    seconds(3);
    EXPECT_EQ(scene->childrenCount(), before);
}

TEST_F(SnapshotTest, AFailedAlbumSaveKeepsTheAlbumAndShowsNoFlight) {
    HNSnapshotLayerJson* panel = openPanel(photo(1080, 1920));
    ASSERT_NE(panel, nullptr);
    // With the last screenshot released there is nothing to write, which makes the save fail.
    KVUtils::releaseLastScreenShot();
    const size_t before = scene->childrenCount();
    // An empty path is the sign of failure. The photo list is left as it was and no flight is
    // started, so the player is not shown a save that did not happen.
    EXPECT_EQ(SnapshotFlow::saveToGameAlbum(panel), "");
    EXPECT_EQ(MUtils::getLocalPhotosSize(), 0);
    EXPECT_EQ(scene->childrenCount(), before);
}

TEST_F(SnapshotTest, TakingASnapshotPhotographsTheRoomWithTheWatermarkAndOverlay) {
    auto* room = eng::ColorLayer::create({200, 30, 30, 255}, 768, 1363);
    scene->addChild(room);
    // An overlay 100 x 50, blue, stretched to the visible width along the bottom.
    eng::Image overlay(100, 50);
    overlay.fill({20, 40, 220, 255});
    ASSERT_TRUE(overlay.saveToFile(assets.file("overlay.png")));
    // Counted before the snapshot, to show afterwards that what was added to the room for the
    // picture has been taken out again.
    const size_t children = room->childrenCount();

    bool heard = false;
    HNSnapshotLayerJson* panel = SnapshotFlow::showSnapshot(
        room, "overlay.png", [&heard](eng::Node*, KVTouchEvent*) { heard = true; });
    ASSERT_NE(panel, nullptr);
    held.emplace_back(panel);
    EXPECT_EQ(panel->parent(), scene);
    EXPECT_EQ(timesHeard("Common:camera"), 1u);

    // The photo: device pixels, red, the overlay at the bottom, the watermark
    // in the bottom-right corner.
    const eng::Image* shot = KVUtils::getLastScreenShotImage();
    ASSERT_NE(shot, nullptr);
    // The photo is as large as the frame in device pixels, not as the 768 x 1363 design.
    EXPECT_EQ(shot->width(), 1080);
    EXPECT_EQ(shot->height(), 1920);
    // Rows count from the top. The overlay is twice as wide as high, so across 1080 pixels it is
    // about 540 high and covers the rows from about 1380 down: 1910 is blue, while 200 and 1300
    // still show the red room.
    EXPECT_EQ(shot->pixel(540, 200), eng::Color4B(200, 30, 30, 255));
    EXPECT_EQ(shot->pixel(10, 1910), eng::Color4B(20, 40, 220, 255));
    EXPECT_EQ(shot->pixel(540, 1300), eng::Color4B(200, 30, 30, 255)); // above the overlay
    // This point, (984, 1824), lies in the overlay's rows as well. A colour other than its blue
    // shows that the watermark is drawn on top of it.
    const eng::Color4B corner = shot->pixel(1080 - 28 - 68, 1920 - 28 - 68);
    EXPECT_NE(corner, eng::Color4B(20, 40, 220, 255));
    EXPECT_EQ(panel->getPictureSprite()->texture(), KVUtils::getLastScreenShotTexture());

    // The room is as it was, and the overlay's picture is not kept.
    EXPECT_EQ(room->childrenCount(), children);
    // The picture is looked up under its full path, the key the cache would hold it by; an overlay
    // left there would keep its memory after the photo is done.
    EXPECT_FALSE(eng::TextureCache::instance().contains(assets.file("overlay.png")));

    // Its buttons report to the callback.
    for (int i = 0; i < 120 && !panel->isShown(); ++i)
        frames(1);
    // The panel has to be fully shown before the tap. The click then goes to the callback given to
    // showSnapshot, which the fixture's own list of clicks takes no part in.
    tapOn(panel->getLayerJson()->getSubNode("button1"));
    EXPECT_TRUE(heard);
}

} // namespace
