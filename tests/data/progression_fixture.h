#pragma once
// A fresh player for each progression test: the store in a folder of the
// test's own, the MUtils statics as a new process has them, English tables.
// `restart()` closes the store and loads everything again, as the next run of
// the game would.
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "engine/file_utils.h"
#include "engine/user_defaults.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace progressiontest {

class ProgressionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kEnglish);
        eng::UserDefaults::closeInstance();
        savedWritable_ = files().writablePath();
        files().setFolderPath(eng::FileUtils::Folder::Writable, folder.str());
        MUtils::resetAllData();
        MUtils::initAllData();
    }
    void TearDown() override {
        eng::UserDefaults::closeInstance();
        MUtils::resetAllData();
        files().setFolderPath(eng::FileUtils::Folder::Writable, savedWritable_);
    }

    static eng::FileUtils& files() { return eng::FileUtils::instance(); }
    static eng::UserDefaults& store() { return eng::UserDefaults::instance(); }

    // A new process on the same files.
    static void restart() {
        eng::UserDefaults::closeInstance();
        MUtils::resetAllData();
        MUtils::initAllData();
    }

    // A second connection to the store's file: it sees only what was flushed.
    static std::unique_ptr<eng::UserDefaults> flushedView() {
        return std::make_unique<eng::UserDefaults>(store().path());
    }

    testsupport::TempDir folder;

  private:
    std::string savedWritable_;
};

} // namespace progressiontest
