#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json_preload.h"
#include "platform/kv_utils.h"
#include "scenes/map/p015.h"
#include "scenes/welcome/p001.h"
#include "shell/loading.h"
#include "shell/p_base.h"
#include "shell/p_loader.h"
#include "shell/stand_in_scene.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class StandIns : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        KVUtils::resetBridge();
        // The rooms built on the scene base ask the Java side for things (advertising,
        // analytics) and need the bridge started; the store lives in a folder of the test's own.
        savedWritable_ = eng::FileUtils::instance().writablePath();
        eng::FileUtils::instance().setFolderPath(eng::FileUtils::Folder::Writable, store_.str());
        eng::UserDefaults::closeInstance();
        KVUtils::setJavaSide(std::make_shared<testsupport::RecordingJavaSide>());
        KVUtils::start("com.example.schoolball");
        director().view().setFrameSize({1080, 1920});
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
        savedPaths_ = eng::FileUtils::instance().searchPaths();
        eng::FileUtils::instance().setSearchPaths({});
        eng::FileUtils::instance().setAssetRoot(KV_ASSET_DIR);
        Loading::s_isLoading = false;
        HNToolbar::setBackKeyEnabled(true);
        HNToolbar::s_keyBackClickedTime = 0;
        P001::s_isFirstRun = true;
    }
    void TearDown() override {
        director().reset();
        KVUtils::setJavaSide(nullptr);
        KVUtils::resetBridge();
        eng::UserDefaults::closeInstance();
        eng::FileUtils::instance().setFolderPath(eng::FileUtils::Folder::Writable, savedWritable_);
        eng::FileUtils::instance().setAssetRoot("");
        eng::FileUtils::instance().setSearchPaths(savedPaths_);
        P001::s_isFirstRun = true;
    }

    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    static eng::Node* sceneNode() {
        eng::Scene* scene = director().runningScene();
        return scene && !scene->children().empty() ? scene->children()[0].get() : nullptr;
    }
    static std::string sceneName() {
        eng::Node* node = sceneNode();
        return node ? node->name() : std::string();
    }
    // Ticks (letting the preloader's workers and the picture loads finish each
    // frame, as the fixed-clock player does) until the
    // running scene is the named one, at most ten seconds.
    static bool arriveAt(const std::string& name) {
        for (int i = 0; i < 600; ++i) {
            if (!Loading::s_isLoading && sceneName() == name &&
                !dynamic_cast<eng::TransitionScene*>(director().runningScene()))
                return true;
            KVLayerJsonPreload::getInstance()->waitForWorkers();
            eng::TextureCache::instance().waitForAsyncLoads();
            frames(1);
        }
        return false;
    }
    static void tapNode(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Vec2 p = node->convertToWorldSpace(
            {node->contentSize().width / 2, node->contentSize().height / 2});
        const eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchBegin(1, px.x, px.y);
        frames(1);
        director().view().touchEnd(1, px.x, px.y);
        frames(1);
    }
    static void back() {
        director().view().handleKey(eng::KeyCode::Back, true);
        director().view().handleKey(eng::KeyCode::Back, false);
    }
    static eng::Node* find(const std::string& name) {
        std::function<eng::Node*(eng::Node*)> search = [&](eng::Node* n) -> eng::Node* {
            for (const auto& child : n->children()) {
                if (child->name() == name) return child.get();
                if (eng::Node* found = search(child.get())) return found;
            }
            return nullptr;
        };
        return sceneNode() ? search(sceneNode()) : nullptr;
    }

  private:
    std::vector<std::string> savedPaths_;
    std::string savedWritable_;
    testsupport::TempDir store_;
};

TEST_F(StandIns, AllFifteenScenesAreRegisteredAndBuiltWithTheirParameter) {
    static const char kParam[] = "1";
    void* param = const_cast<char*>(kParam);
    for (int n = kGameWelcome; n <= kGameMap; ++n) {
        const auto number = static_cast<GameNumber>(n);
        SCOPED_TRACE(Common::getGameName(number));
        const PLoader* loader = PLoader::getLoader(number);
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(loader->getCreateSceneSelector(), nullptr);
        eng::RefPtr<eng::Node> node = Loading::createNextSceneNode(number, param);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->name(), Common::getGameName(number));
        if (number == kGameWelcome) continue;
        // Every room preloads its layout.
        EXPECT_NE(loader->getAsyncLoadSceneSelector(), nullptr);
        // The rooms built on the scene base keep what they were given too.
        if (auto* room = dynamic_cast<PBase*>(node.get())) {
            EXPECT_EQ(room->getGameNumber(), number);
            EXPECT_EQ(room->getSceneParam(), param);
            continue;
        }
        // The stand-ins keep what they were given.
        auto* standIn = dynamic_cast<StandInScene*>(node.get());
        ASSERT_NE(standIn, nullptr);
        EXPECT_EQ(standIn->getGameNumber(), number);
        EXPECT_EQ(standIn->getSceneParam(), param);
        ASSERT_NE(standIn->getToolbar(), nullptr);
        EXPECT_NE(standIn->getToolbar()->getButtonByTag(HNToolbar::kTagBack), nullptr);
        auto* title = node->childByName<eng::Label>("title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->string(), Common::getGameName(number));
    }
    EXPECT_EQ(PLoader::loaders().size(), 15u);
}

// Welcome -> story (the first Play) -> map -> a room and back -> welcome -> map
// (the second Play), all through the loading screen.
TEST_F(StandIns, EveryPathOfTheMapCanBeWalkedWithBack) {
    eng::Scene* first = Loading::createNextScene(kGameWelcome, nullptr);
    ASSERT_NE(first, nullptr);
    director().runWithScene(first);
    frames(1);

    tapNode(find("play"));
    ASSERT_TRUE(arriveAt("P014Story"));
    EXPECT_FALSE(P001::s_isFirstRun);
    back();
    ASSERT_TRUE(arriveAt("P015Map"));

    for (int n = kGameSpa; n <= kGameStory; ++n) {
        const std::string name = Common::getGameName(static_cast<GameNumber>(n));
        SCOPED_TRACE(name);
        tapNode(find("btn" + name));
        ASSERT_TRUE(arriveAt(name));
        if (n % 2 == 0) {
            back();
        } else {
            tapNode(find("btnBack"));
        }
        ASSERT_TRUE(arriveAt("P015Map"));
    }

    back(); // the map goes home
    ASSERT_TRUE(arriveAt("P001Welcome"));
    tapNode(find("play"));
    ASSERT_TRUE(arriveAt("P015Map"));
}

} // namespace
