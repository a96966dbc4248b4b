// The sounds and messages areas against the game's own tables and readers.
#include "data/config_language_setting.h"
#include "data/message_template.h"
#include "data/sound_template.h"
#include "data/task_template.h"
#include "data/votes_template.h"
#include "engine/audio_clip.h"
#include "engine/file_utils.h"
#include "pack/area_registry.h"
#include "pack/pack.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
using namespace assetgen;
using Lang = ConfigLanguageSetting;

// Builds one area in memory: describeAreas fills a fresh pack, and produce hands each file to the
// lambda, which stores the bytes by path. Failures are reported with EXPECT, so the caller carries
// on with whatever was made.
std::map<std::string, Bytes> produceArea(const char* area) {
    Pack pack;
    describeAreas(pack, area);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(pack.errors().empty()) << pack.errors().front();
    std::map<std::string, Bytes> files;
    EXPECT_TRUE(pack.produce([&](const std::string& p, const Bytes& b) { files[p] = b; }));
    return files;
}

// Compares paths as sets, which makes the check work both ways: a sound that a table row names but
// the pack lacks fails, and so does a produced file that no row names. Rows may share a file, as
// the set keeps it once.
TEST(SoundsArea, EveryFileTheSoundTableNamesIsAPlayableSound) {
    const auto files = produceArea("sounds");
    std::set<std::string> named;
    for (const SoundTemplate& row : SoundTemplate::tableRows())
        for (const std::string& file : SoundTemplate::splitFiles(row.files))
            named.insert(file);
    std::set<std::string> made;
    for (const auto& [path, bytes] : files)
        made.insert(path);
    EXPECT_EQ(made, named);

    // Decoded by content whatever the extension; effects are short, music a tune.
    const std::pair<const char*, std::pair<double, double>> lengths[] = {
        {"sound/Common_013.mp3", {0.1, 0.7}},
        {"sound/Spa_006_1.mp3", {0.1, 0.7}},
        {"sound/BGM_001.mp3", {1.9, 2.1}},
        {"sound/BGM_1.mp3", {0.9, 1.1}},
    };
    for (const auto& [path, range] : lengths) {
        // at() throws for a path that was not produced, which ends the test as a failure.
        const Bytes& b = files.at(path);
        std::string error;
        auto clip = eng::AudioClip::fromBytes(path, std::string(b.begin(), b.end()), &error);
        ASSERT_NE(clip, nullptr) << path << ": " << error;
        EXPECT_GE(clip->duration(), range.first) << path;
        EXPECT_LE(clip->duration(), range.second) << path;
    }
}

// The keys the rooms read; the table-built ones are added from the tables.
std::vector<std::string> keysTheRoomsRead() {
    std::vector<std::string> keys = {
        "tips:love",        "tips:star",        "tips:gift",        "tips:boyfriend",
        "tips:craft",       "tips:new_cloth",   "tips:diy",         "tips:letter",
        "tips:vote",        "tips:game002",     "tips:game003",     "tips:game004",
        "tips:game005",     "tips:game006",     "tips:game010",     "tips:second001",
        "tips:second002",   "tips:second003",   "task:choose001",   "task:choose002",
        "story:spa001",     "story:hair001",    "story:hair002",    "story:nail001",
        "story:nail002",    "story:cloth",      "story:studio",     "story:training",
        "story:story002",   "story:story003",   "story:story004",   "story:story005",
        "friend:text",      "friend:text001",   "friend:text002",   "friend:text005",
        "friend:text006",   "tina:text001",     "tina:text002",     "info:contact_us",
        "info:like_us",     "info:rate_us",     "message:gohome",   "message:reset",
        "train:go",         "blog:comment_001", "blog:comment_002", "blog:comment_003",
        "blog:comment_004", "blog:comment_005",
    };
    // Each task adds two keys: one named "x" needs both "task:x" and "tips:x".
    for (const auto& [id, task] : ConfigDataTemplate<TaskTemplate>::rows()) {
        keys.push_back("task:" + task->name);
        keys.push_back("tips:" + task->name);
    }
    for (const auto& [id, girl] : ConfigDataTemplate<VotesTemplate>::rows())
        keys.push_back("npc:" + girl->name);
    return keys;
}

// Writes the produced tables to a temp folder, makes that the asset root and reads them through
// the game's own table class, once per language. The texts are copied into plain maps, so the
// checks run after the shared state has been put back.
TEST(MessagesArea, BothFilesReadBackWithATextForEveryKeyTheRoomsRead) {
    testsupport::TempDir dir;
    auto& fileUtils = eng::FileUtils::instance();
    for (const auto& [path, bytes] : produceArea("messages"))
        ASSERT_TRUE(fileUtils.writeFile(dir.file(path), std::string(bytes.begin(), bytes.end())));
    // The FileUtils instance is shared by the whole process, so root and search paths are saved
    // here and restored after the reading. No ASSERT stands between the change and the restore, as
    // one would return early and leave later tests on a deleted folder.
    const std::string oldRoot = fileUtils.assetRoot();
    const std::vector<std::string> oldPaths = fileUtils.searchPaths();
    fileUtils.setAssetRoot(dir.str());
    fileUtils.setSearchPaths({});

    using Messages = ConfigDataTemplateXml<MessageTemplate>;
    Lang::instance()->setCurLanguage(Lang::kEnglish);
    // Called once the root has moved and before the first read, so that the rows come from the
    // files just written.
    Messages::invalidate();
    std::map<std::string, std::string> english;
    for (const auto& [key, row] : Messages::rows())
        english[key] = row->Text;
    Lang::instance()->setCurLanguage(Lang::kChinese);
    std::map<std::string, std::string> chinese;
    for (const auto& [key, row] : Messages::rows())
        chinese[key] = row->Text;
    Lang::instance()->setCurLanguage(Lang::kEnglish);
    fileUtils.setAssetRoot(oldRoot);
    fileUtils.setSearchPaths(oldPaths);

    for (const std::string& key : keysTheRoomsRead()) {
        // operator[] gives an empty string for an absent key, so a missing row and an empty text
        // fail the same check.
        EXPECT_FALSE(english[key].empty()) << key;
        EXPECT_FALSE(chinese[key].empty()) << key;
        // Equal texts would also be the sign of one file having been read for both languages.
        EXPECT_NE(english[key], chinese[key]) << key;
    }
    // The two files hold the same keys.
    std::set<std::string> englishKeys, chineseKeys;
    for (const auto& [key, text] : english)
        englishKeys.insert(key);
    for (const auto& [key, text] : chinese)
        chineseKeys.insert(key);
    EXPECT_EQ(englishKeys, chineseKeys);
}

} // namespace
