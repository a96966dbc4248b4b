#pragma once
// The base of the tests that run the game's scenes: the process-wide state a
// new run of the game has, set up before each test and put back after it. A
// fresh director on the fixed clock, the sample pack as the only assets, the
// player's store and a temporary folder of the test's own, English, the
// progression read afresh, a Java side that records what it is asked, and
// sounds written down instead of played. Fixtures add their frame size, their
// scene and their own way of ticking frames.
#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/recording_audio_output.h"
#include "engine/texture_cache.h"
#include "engine/user_defaults.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_base.h"
#include "platform/kv_utils.h"
#include "shell/loading.h"
#include "shell/praise_counter.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class GameWorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        KVBase::globalMovingTouchId = -1;
        HNToolbar::s_keyBackClickedTime = 0;
        HNToolbar::setBackKeyEnabled(true);
        Loading::s_isLoading = false;
        eng::FileUtils& files = eng::FileUtils::instance();
        savedPaths_ = files.searchPaths();
        savedWritable_ = files.writablePath();
        savedTemporary_ = files.temporaryPath();
        files.setSearchPaths({});
        files.setAssetRoot(KV_ASSET_DIR);
        files.setFolderPath(eng::FileUtils::Folder::Writable, store_.str());
        files.setFolderPath(eng::FileUtils::Folder::Temporary, temporary_.str());
        eng::TextureCache::instance().removeAllTextures();
        ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kEnglish);
        eng::UserDefaults::closeInstance();
        freshProgress();
        KVUtils::resetBridge();
        KVUtils::resetClickThrottles();
        KVUtils::seedRandom(17);
        java = std::make_shared<RecordingJavaSide>();
        prepareJavaSide(*java);
        KVUtils::setJavaSide(java);
        KVUtils::start("com.example.schoolball");
        eng::AudioEngine::instance().stopAll();
        eng::AudioEngine::instance().setOutput(heard);
        PraiseCounter::instance().reset();
    }
    void TearDown() override {
        director().reset();
        Loading::s_isLoading = false;
        HNToolbar::setBackKeyEnabled(true);
        // The process-wide sound state goes back to what a new run has.
        Common::sound.clearAllExcept();
        KVUtils::resetSoundState();
        eng::AudioEngine::instance().stopAll();
        eng::AudioEngine::instance().uncacheAll();
        eng::AudioEngine::instance().setOutput(nullptr);
        KVUtils::setJavaSide(nullptr);
        KVUtils::resetBridge();
        eng::UserDefaults::closeInstance();
        MUtils::resetAllData();
        eng::TextureCache::instance().removeAllTextures();
        eng::FileUtils& files = eng::FileUtils::instance();
        files.setAssetRoot("");
        files.setSearchPaths(savedPaths_);
        files.setFolderPath(eng::FileUtils::Folder::Writable, savedWritable_);
        files.setFolderPath(eng::FileUtils::Folder::Temporary, savedTemporary_);
        KVBase::globalMovingTouchId = -1;
    }

    // The progression as a new run reads it from the store.
    virtual void freshProgress() {
        MUtils::resetAllData();
        MUtils::initAllData();
    }
    // Answers the Java side gives before the game starts talking to it.
    virtual void prepareJavaSide(RecordingJavaSide&) {}

    static eng::Director& director() { return eng::Director::instance(); }

    // The middle of a node on screen (of its own rectangle for a framework node).
    static eng::Vec2 centreOf(const eng::Node* node) {
        if (!node) return {};
        if (KVBase* base = KVBase::convertToKVBase(node))
            return base->getContentRectInWorld().center();
        const eng::Size s = node->contentSize();
        return node->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    // How often one of the key's files started since the test began.
    size_t heardCount(const std::string& key) const {
        const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
        if (!row) return 0;
        size_t n = 0;
        for (const std::string& file : SoundTemplate::splitFiles(row->files))
            n += heard->eventsOf(eng::AudioEvent::Kind::Start, file).size();
        return n;
    }

    // The temporary folder (the photos, the posters, the portrait).
    const TempDir& temporaryFolder() const { return temporary_; }

    std::shared_ptr<eng::RecordingAudioOutput> heard =
        std::make_shared<eng::RecordingAudioOutput>();
    std::shared_ptr<RecordingJavaSide> java;

  private:
    TempDir store_;
    TempDir temporary_;
    std::vector<std::string> savedPaths_;
    std::string savedWritable_;
    std::string savedTemporary_;
};

} // namespace testsupport
