// Start and reset, stars and charms, the first-time flags, the markers and the
// shared play records.
#include "data/m_utils.h"
#include "data/m_utils_store.h"
#include "engine/log.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "platform/kv_utils_strings.h"

#include <algorithm>

// Holds the player's lasting progress as static values mirrored in the key-value store, beside
// play state shared between screens. initAllData loads the stored counts, so it has to run before
// refreshStars or refreshCharms, which add to the values in memory and write the new totals back
// through flushStore. First-time flags have no copy in memory: they are read from the store at
// each call. The marker setters and the makeup records here change memory only. resetAllData
// empties the memory side and lets initAllData load again.
bool MUtils::s_isDataInited = false;
eng::RefPtr<eng::Texture> MUtils::s_makeupTexture;
std::unordered_map<std::string, eng::RefPtr<eng::RenderTexture>> MUtils::s_modelMakeupData;

// ---- start and reset ------------------------------------------------------------------

void MUtils::initAllData() {
    // A second load would put the model and stage choices back to their defaults. The flag is set
    // before the loaders run, so a call made from inside one of them returns at once.
    if (s_isDataInited) return;
    s_isDataInited = true;
    initLocalPhotos();
    initModelInfos();
    initStageInfos();
    initCharmData();
    initClothesData();
    initTinaVotes();
}

void MUtils::resetAllData() {
    s_isDataInited = false;
    s_galaStars = 0;
    s_galaCharms = 0;
    // Level 1 is what charmLevelFor gives for zero charms, so points and level agree even before
    // the next load.
    s_galaCharmsLevel = 1;
    s_isGalaCharmsUp = false;
    s_lastGetCharms = 0;
    s_clothesInfos.clear();
    s_newSpriteInfos.clear();
    s_scrollFirstRunInfos.clear();
    s_tinaVotes = 0;
    s_tinaVotesIncrease = 0;
    s_tinaRankBefore = 0;
    s_tinaRankAfter = 0;
    s_bIsRankUp = false;
    s_currentTask.clear();
    s_lastTask = 0;
    s_modelInfo = MModelInfo{};
    s_stageInfo = MStageInfo{};
    s_localPhotos.clear();
    // Drops the references held here. A raw pointer taken earlier from getMakeupTexture or
    // getRenderData stays usable only while something else owns the object.
    s_makeupTexture.reset();
    s_modelMakeupData.clear();
    resetPixelCache();
}

void MUtils::initCharmData() {
    const eng::UserDefaults& store = mutils::store();
    s_galaStars = store.getIntegerForKey(kKeyStars, 0);
    s_galaCharms = store.getIntegerForKey(kKeyCharms, 0);
    // Read from its own key, not worked out from the charms; refreshCharms keeps the two in step
    // by storing both.
    s_galaCharmsLevel = store.getIntegerForKey(kKeyCharmsLevel, 1);
}

void MUtils::initModelInfos() {
    s_modelInfo = MModelInfo{};
    s_modelInfo.maxiskitId = "001";
    s_modelInfo.shoeId = "001";
}

void MUtils::initStageInfos() {
    // The last value is a key of the sound table, where its row loops.
    s_stageInfo = MStageInfo{"001", "001", "001", "001", "BGM:stage001"};
}

// ---- stars and charms -----------------------------------------------------------------

int MUtils::refreshStars(int delta) {
    // A total outside 0 to 100 is never kept: callers only spend what the
    // player has, and one that did not must not leave a debt in the file.
    s_galaStars = mutils::clampToInt(int64_t(s_galaStars) + delta, 0, kMaxStars);
    // Stores the clamped total, not the change: 95 stars and a delta of 10 store 100, 3 stars and
    // -5 store 0.
    mutils::store().setIntegerForKey(kKeyStars, s_galaStars);
    flushStore("refreshStars");
    return s_galaStars;
}

// Tested from the highest threshold down, so the first match is the level: 599 gives 2, 600 gives
// 3.
int MUtils::charmLevelFor(int charms) {
    if (charms >= 1400) return 4;
    if (charms >= 600) return 3;
    if (charms >= 200) return 2;
    return 1;
}

int MUtils::refreshCharms(int delta) {
    // Taken before the level is overwritten below; the comparison for the rise needs the old one.
    const int oldLevel = s_galaCharmsLevel;
    s_galaCharms = mutils::clampToInt(int64_t(s_galaCharms) + delta, 0, INT32_MAX);
    s_galaCharmsLevel = charmLevelFor(s_galaCharms);
    // Tells of this call alone: going from 190 to 200 charms sets it, and a further 5 clears it
    // again.
    s_isGalaCharmsUp = s_galaCharmsLevel > oldLevel;
    // Points and level in one flush: a reopened store never has one without the other.
    eng::UserDefaults& store = mutils::store();
    store.setIntegerForKey(kKeyCharms, s_galaCharms);
    store.setIntegerForKey(kKeyCharmsLevel, s_galaCharmsLevel);
    flushStore("refreshCharms");
    return s_galaCharms;
}

// Percentage of the way from the current level's threshold to the next. At level 2, 300 charms
// give (300 - 200) * 100 / 400 = 25. The sums are done in double, since charms times 100 could
// overflow an int.
float MUtils::getCharmProgress() {
    const double level = s_galaCharmsLevel;
    const double charms = s_galaCharms;
    if (s_galaCharmsLevel <= 1) return float(((1 - level) * 200 + charms) * 100 / 200);
    if (s_galaCharmsLevel == 2) return float((charms - 200) * 100 / 400);
    if (s_galaCharmsLevel == 3) return float((charms - 600) * 100 / 800);
    // No threshold follows level 4, so a span of 800 is used and the result capped: 1800 charms
    // give 50, 2200 and above give 100.
    return float(std::min(100.0, (charms - 1400) * 100 / 800));
}

int MUtils::getNeedCharms(int position) {
    // Gives the position itself back when it is in range; 0 marks one outside.
    return position >= 1 && position <= kMaxCharmsLevel ? position : 0;
}

// ---- markers ----------------------------------------------------------------------------

bool MUtils::isNewSprite(const std::string& name, bool defaultValue) {
    // Uses find, because operator[] would insert false for an unknown name and later calls would
    // then ignore their default.
    auto it = s_newSpriteInfos.find(name);
    return it == s_newSpriteInfos.end() ? defaultValue : it->second;
}

void MUtils::setNewSprite(const std::string& name, bool value) {
    s_newSpriteInfos[name] = value;
}

bool MUtils::isScrollThumbFirstRun(const std::string& name) {
    auto it = s_scrollFirstRunInfos.find(name);
    // A name without an entry counts as a first run until false is set for it.
    return it == s_scrollFirstRunInfos.end() || it->second;
}

void MUtils::setScrollThumbFirstRun(const std::string& name, bool value) {
    s_scrollFirstRunInfos[name] = value;
}

// ---- first-time flags -------------------------------------------------------------------

namespace {
constexpr int kFirstTipsCount = 3;
}

bool MUtils::isFirstTips(int number) {
    // An unknown number reads as already seen, while a valid flag that was never stored reads as
    // true.
    if (number < 1 || number > kFirstTipsCount) return false;
    return mutils::store().getBoolForKey(KVUtils::stringAddInt(kKeyFirstTipsPrefix, number, 3),
                                         true);
}

void MUtils::setFirstTips(int number, bool value) {
    if (number < 1 || number > kFirstTipsCount) {
        mutils::logLine("setFirstTips", "no first-time flag " + std::to_string(number));
        return;
    }
    mutils::store().setBoolForKey(KVUtils::stringAddInt(kKeyFirstTipsPrefix, number, 3), value);
    flushStore("setFirstTips");
}

bool MUtils::isStoryFirstRun() {
    return mutils::store().getBoolForKey(kKeyStoryFirstRun, true);
}

void MUtils::setStoryFirstRun(bool value) {
    mutils::store().setBoolForKey(kKeyStoryFirstRun, value);
    flushStore("setStoryFirstRun");
}

// ---- shared play state -------------------------------------------------------------------

void MUtils::setMakeupTexture(eng::Texture* texture) {
    s_makeupTexture = texture;
}

eng::Texture* MUtils::getMakeupTexture() {
    return s_makeupTexture.get();
}

void MUtils::addRenderData(const std::string& key, eng::RenderTexture* render) {
    // The first render kept under a key wins; adding another for that key changes nothing until
    // resetAllData clears the map. Null is not stored, so a null from getRenderData means the key
    // has no entry.
    if (render) s_modelMakeupData.try_emplace(key, render);
}

eng::RenderTexture* MUtils::getRenderData(const std::string& key) {
    auto it = s_modelMakeupData.find(key);
    return it == s_modelMakeupData.end() ? nullptr : it->second.get();
}

// ---- the store --------------------------------------------------------------------------

bool MUtils::flushStore(const char* operation) {
    if (mutils::store().flush()) return true;
    mutils::logLine(operation, "the store could not be written; the change is kept in memory "
                               "and goes with the next flush");
    return false;
}

void mutils::logLine(const char* operation, const std::string& message) {
    // The message goes in as an argument, not as the format, so a percent sign in it prints as it
    // stands.
    ENG_WARN("KVUtils", "%s: %s", operation, message.c_str());
}
