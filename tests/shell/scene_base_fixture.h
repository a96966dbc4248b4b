#pragma once
// A stand-in room for the scene base's tests: a PBase made of the common
// layouts of the sample pack ("showcase/scene_base/room.json" nests the top
// bar, the star bar and the story), set up in the order every room follows,
// on the fixed clock with the design area filling a phone-sized frame. The
// player's store lives in a folder of the test's own, sounds are written
// down instead of played, the Java side records what it is asked, and the
// map, the stage and every room the dialogs may lead to are registered as
// small scenes that say which they are; changes go through the loading screen.
#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/recording_audio_output.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_base.h"
#include "platform/kv_utils.h"
#include "shell/loading.h"
#include "shell/p_base.h"
#include "shell/p_loader.h"
#include "shell/praise_counter.h"
#include "support/game_world_test.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenebasetest {

inline constexpr const char* kStandInRoomFile = "showcase/scene_base/room.json";

// A room made of nothing but the common layouts.
class StandInRoom : public PBase {
  public:
    // What the next room made is (set before createRoom).
    static inline GameNumber s_nextNumber = kGameSpa;
    static inline const char* s_nextLayout = kStandInRoomFile;

    GameNumber getGameNumber() const override { return number_; }
    bool init() override {
        number_ = s_nextNumber;
        if (!PBase::init()) return false;
        initSceneJson(s_nextLayout);
        initUI();
        initLove();
        initStory();
        return true;
    }
    void startGame() override { ++startCount; }
    void storyFinished() override { ++storyFinishedCount; }

    int startCount = 0;
    int storyFinishedCount = 0;

  private:
    GameNumber number_ = kGameSpa;
};

class SceneBaseTest : public testsupport::GameWorldTest {
  protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        setFrame(768, 1363);
        StandInRoom::s_nextNumber = kGameSpa;
        StandInRoom::s_nextLayout = kStandInRoomFile;
        loaders_.push_back(std::make_unique<PLoader>(kGameSpa, &arrivedAt<kGameSpa>, nullptr));
        loaders_.push_back(std::make_unique<PLoader>(kGameHair, &arrivedAt<kGameHair>, nullptr));
        loaders_.push_back(
            std::make_unique<PLoader>(kGameMakeup, &arrivedAt<kGameMakeup>, nullptr));
        loaders_.push_back(std::make_unique<PLoader>(kGameNail, &arrivedAt<kGameNail>, nullptr));
        loaders_.push_back(
            std::make_unique<PLoader>(kGameDressUp, &arrivedAt<kGameDressUp>, nullptr));
        loaders_.push_back(std::make_unique<PLoader>(kGameStage, &arrivedAt<kGameStage>, nullptr));
        loaders_.push_back(
            std::make_unique<PLoader>(kGameTraining, &arrivedAt<kGameTraining>, nullptr));
        loaders_.push_back(std::make_unique<PLoader>(kGameMap, &arrivedAt<kGameMap>, nullptr));
    }
    void TearDown() override {
        director().reset();
        loaders_.clear();
        GameWorldTest::TearDown();
    }

    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    // Frames for that many seconds of the fixed clock.
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    static void setFrame(float width, float height) {
        director().view().setFrameSize({width, height});
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
    }

    // A stand-in room of that number, entered with `param`, running and past
    // its entering transition.
    StandInRoom* open(GameNumber number, void* param = nullptr,
                      const char* layout = kStandInRoomFile) {
        StandInRoom::s_nextNumber = number;
        StandInRoom::s_nextLayout = layout;
        StandInRoom* room = PBase::createRoom<StandInRoom>(param);
        EXPECT_NE(room, nullptr);
        if (!room) return nullptr;
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(room);
        if (director().runningScene())
            director().replaceScene(scene);
        else
            director().runWithScene(scene);
        frames(1);
        EXPECT_EQ(director().runningScene(), scene);
        return room;
    }

    // The scenes the room may lead to: a layer that says which it is, with
    // the parameter it was given.
    template <GameNumber N>
    static eng::Node* arrivedAt(void* param) {
        eng::Layer* layer = eng::Layer::create();
        layer->setName("arrived");
        layer->setTag(N);
        layer->setUserData(param);
        return layer;
    }
    // The number of the registered scene running now, or 0.
    static int arrived() {
        eng::Scene* scene = director().runningScene();
        eng::Node* layer = scene ? scene->childByName("arrived") : nullptr;
        return layer ? layer->tag() : 0;
    }
    // Ticks until a registered scene is running (at most `limit` seconds);
    // answers its number, or 0.
    static int waitForArrival(double limit = 6) {
        for (int i = 0; i < limit * 60; ++i) {
            if (arrived()) return arrived();
            frames(1);
        }
        return arrived();
    }

    // Fingers in design points, through the view like host input.
    void tapAt(eng::Vec2 p, intptr_t finger = 1) {
        const eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchBegin(finger, px.x, px.y);
        director().view().touchEnd(finger, px.x, px.y);
        frames(1);
    }
    void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(centreOf(node));
    }
    static void back() {
        director().view().handleKey(eng::KeyCode::Back, true);
        director().view().handleKey(eng::KeyCode::Back, false);
        frames(1);
    }

    // Every dialog of the node's children, in order.
    static std::vector<HNModalDialog*> dialogsIn(const eng::Node* parent) {
        std::vector<HNModalDialog*> out;
        for (eng::Node* child : parent->children())
            if (auto* dialog = dynamic_cast<HNModalDialog*>(child)) out.push_back(dialog);
        return out;
    }
    // The open dialog whose content is the layout of that file, or null.
    static HNModalDialog* dialogOfFile(const eng::Node* parent, const std::string& file) {
        for (HNModalDialog* dialog : dialogsIn(parent))
            if (auto* layout = dynamic_cast<KVLayerJson*>(dialog->getContentNode()))
                if (layout->getJsonFileName() == file && dialog->isShowing()) return dialog;
        return nullptr;
    }
    static KVLayerJson* layoutOf(HNModalDialog* dialog) {
        return dialog ? dynamic_cast<KVLayerJson*>(dialog->getContentNode()) : nullptr;
    }

  private:
    std::vector<std::unique_ptr<PLoader>> loaders_;
};

} // namespace scenebasetest
