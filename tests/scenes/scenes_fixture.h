#pragma once
// The real scenes as the player meets them: the library's registry (the
// welcome screen, the story, the map and the stand-ins of the rooms not built
// yet), the sample pack, a phone-sized frame, the fixed clock, a store and a
// temporary folder of the test's own, sounds written down instead of played,
// and a Java side that records what it is asked. Scene changes go through the
// loading screen; fingers go through the view as the host's do.
#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/recording_audio_output.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_base.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "platform/kv_utils.h"
#include "scenes/map/p015.h"
#include "scenes/story/p014.h"
#include "scenes/welcome/p001.h"
#include "shell/loading.h"
#include "shell/praise_counter.h"
#include "support/game_world_test.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scenestest {

class ScenesTest : public testsupport::GameWorldTest {
  protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        setFrame(1080, 1920);
    }
    void prepareJavaSide(testsupport::RecordingJavaSide& side) override {
        side.answers[KVUtils::kActionTemporaryFolder] = temporaryFolder().str();
        side.answers[KVUtils::kActionStoreName] = "Google";
    }
    void freshProgress() override { freshProcess(); }
    void TearDown() override {
        director().reset();
        KVLayerJsonPreload::getInstance()->waitForWorkers();
        GameWorldTest::TearDown();
        freshScenes();
    }

    // The process-wide state of the three scenes and the progression as a new
    // run of the process has it (the store is kept: it is the phone's).
    static void freshProcess() {
        freshScenes();
        MUtils::resetAllData();
        MUtils::initAllData();
        PraiseCounter::instance().reset();
    }
    // The three scenes' process-wide flags as a new run has them.
    static void freshScenes() {
        P001::s_isFirstRun = true;
        P014::s_isFirstRun = true;
        P015::s_isFirstRun = true;
        P015::s_isFirstLetter = true;
        P015::s_lastBlogComment = -1;
        g_lastMapPosX = 0;
    }

    // Frames of the fixed clock, each after the background loads (as the host does).
    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            KVLayerJsonPreload::getInstance()->waitForWorkers();
            eng::TextureCache::instance().waitForAsyncLoads();
            director().advanceFixedFrames(1);
        }
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    static void setFrame(float width, float height) {
        director().view().setFrameSize({width, height});
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
    }

    // The scene node of the running scene (its first child), or null.
    static eng::Node* sceneNode() {
        eng::Scene* scene = director().runningScene();
        return scene && !scene->children().empty() ? scene->children()[0].get() : nullptr;
    }
    static std::string sceneName() {
        eng::Node* node = sceneNode();
        return node ? node->name() : std::string();
    }
    template <class T>
    static T* running() {
        return dynamic_cast<T*>(sceneNode());
    }
    // Ticks until the named scene runs past its transition (at most `limit` seconds).
    static bool arriveAt(const std::string& name, double limit = 10) {
        for (int i = 0; i < limit * 60; ++i) {
            if (!Loading::s_isLoading && sceneName() == name &&
                !dynamic_cast<eng::TransitionScene*>(director().runningScene()))
                return true;
            frames(1);
        }
        return false;
    }
    // Starts the scene of that number as the running one, built as the loading
    // screen builds it, and runs its first frame (its entering transition is over).
    template <class T>
    T* open(GameNumber number, void* param = nullptr) {
        eng::Scene* scene = Loading::createNextScene(number, param);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        if (director().runningScene())
            director().replaceScene(scene);
        else
            director().runWithScene(scene);
        frames(1);
        return running<T>();
    }

    // The first node of that name below the running scene, depth first.
    static eng::Node* find(const std::string& name, eng::Node* from = nullptr) {
        std::function<eng::Node*(eng::Node*)> search = [&](eng::Node* n) -> eng::Node* {
            for (const auto& child : n->children()) {
                if (child->name() == name) return child.get();
                if (eng::Node* found = search(child.get())) return found;
            }
            return nullptr;
        };
        eng::Node* root = from ? from : director().runningScene();
        return root ? search(root) : nullptr;
    }

    // A finger down and up 0.1 s later at a point in design points.
    static void tapAt(eng::Vec2 p, intptr_t finger = 1) {
        const eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchBegin(finger, px.x, px.y);
        seconds(0.1);
        director().view().touchEnd(finger, px.x, px.y);
        frames(1);
    }
    static void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(centreOf(node));
    }
    static void back() {
        director().view().handleKey(eng::KeyCode::Back, true);
        director().view().handleKey(eng::KeyCode::Back, false);
        frames(1);
    }

    // The open dialog (child of `parent`) whose content is the layout of that file.
    static HNModalDialog* dialogOfFile(const eng::Node* parent, const std::string& file) {
        if (!parent) return nullptr;
        for (const auto& child : parent->children())
            if (auto* dialog = dynamic_cast<HNModalDialog*>(child.get()))
                if (auto* layout = dynamic_cast<KVLayerJson*>(dialog->getContentNode()))
                    if (layout->getJsonFileName() == file && dialog->isShowing()) return dialog;
        return nullptr;
    }
    static KVLayerJson* layoutOf(HNModalDialog* dialog) {
        return dialog ? dynamic_cast<KVLayerJson*>(dialog->getContentNode()) : nullptr;
    }
};

} // namespace scenestest
