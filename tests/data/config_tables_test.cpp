/*
 * Compares the rows that ConfigDataTemplate serves for sounds, cloths, tasks, votes and hair slots
 * with expected values written out below. Tem looks up one row by its whole key and Lis collects a
 * group; both work on a table that is filled on demand and filled again when the current
 * language's name has changed. The table and the language setting are shared by the whole process,
 * so tests compare fill counts with a number taken on the spot and the fixture puts the language
 * back. The sound checks also use SoundTemplate's own naming rule and splitter, which have
 * separate tests with fixed strings.
 */
#include "data/cloth_template.h"
#include "data/config_language_setting.h"
#include "data/hair_slot.h"
#include "data/sound_template.h"
#include "data/task_template.h"
#include "data/votes_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Lang = ConfigLanguageSetting;
using Sounds = ConfigDataTemplate<SoundTemplate>;

// Starts and ends its tests in English. The language is process-wide state that one of these tests
// changes, so without the reset the result of a test could depend on which one ran before it.
class ConfigTables : public ::testing::Test {
  protected:
    void SetUp() override { Lang::instance()->setCurLanguage(Lang::kEnglish); }
    // Repeated after the test because a failed ASSERT leaves the test body early, while TearDown
    // still runs.
    void TearDown() override { Lang::instance()->setCurLanguage(Lang::kEnglish); }
};

// Copies the keys out of a Lis result. The copy matters: Lis hands back the same vector on each
// call, so two results can only be compared if the first is taken out before the second is asked
// for.
std::vector<std::string> keysOf(const std::vector<SoundTemplate*>& rows) {
    std::vector<std::string> keys;
    for (const SoundTemplate* row : rows)
        keys.push_back(row->key);
    return keys;
}

// Follows the fill counter through a series of look-ups and language changes. A refill is tied to
// the language's name, not to its number, and it happens inside the next look-up instead of inside
// setCurLanguage.
TEST_F(ConfigTables, TemAnswersTheSameRowUntilTheLanguageNameChanges) {
    SoundTemplate* row = Sounds::Tem("Spa:006");
    ASSERT_NE(row, nullptr);
    // Read after the first Tem, which may itself have filled the table. Later checks are relative
    // to this value, since earlier tests in the same process may have caused fills of their own.
    const uint64_t filled = Sounds::generation();
    EXPECT_EQ(Sounds::Tem("Spa:006"), row);
    EXPECT_EQ(Sounds::Tem(std::string("Spa:006")), row);

    // Keys the scenes ask for without a row, and near misses: null, nothing added.
    for (const char* key : {"Common:revert", "Match:005", "Story:008", "Hair:004", "Spa",
                            "Spa:", "spa:006", "Spa:006 ", ""})
        EXPECT_EQ(Sounds::Tem(key), nullptr) << key;
    // A look-up that inserted a null entry for an unknown key, as operator[] on a map does, would
    // answer null above but raise this count.
    EXPECT_EQ(Sounds::rows().size(), 157u);
    EXPECT_EQ(Sounds::generation(), filled);

    // Another name: one refill on the next look-up, rows with equal contents.
    Lang::instance()->setCurLanguage(Lang::kChinese);
    EXPECT_EQ(Sounds::generation(), filled); // lazily, at the next look-up
    // Fetched anew instead of reusing the earlier pointer: after the name changed, this look-up
    // refills the table, and the test does not rely on the old row outliving that.
    const SoundTemplate* again = Sounds::Tem("Spa:006");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Sounds::generation(), filled + 1);
    EXPECT_EQ(again->files, "sound/Spa_006_1.mp3:sound/Spa_006_1.mp3");
    EXPECT_FLOAT_EQ(again->duration, 0.7f);
    // One more Tem, for another key, and a Lis under the same name: neither may refill, so the
    // counter stays at one above the starting value.
    Sounds::Tem("Spa:001");
    Sounds::Lis("Spa");
    EXPECT_EQ(Sounds::generation(), filled + 1);
    EXPECT_EQ(Sounds::loadedLanguage(), "Chinese");

    // Dutch and an unknown number share the name "Default": no refill between them.
    Lang::instance()->setCurLanguage(Lang::kDutch);
    // The name goes from "Chinese" to "Default", which costs the second refill. The step to 99
    // changes the number but not the name, so the total stays at filled + 2 and does not reach
    // filled + 3.
    Sounds::Tem("Spa:006");
    Lang::instance()->setCurLanguage(99);
    Sounds::Tem("Spa:006");
    EXPECT_EQ(Sounds::generation(), filled + 2);
}

// Lis takes a group name, with or without its colon, or a whole key. The order of the result is
// that of plain byte comparison of the keys, and callers that need to keep a result have to copy
// it.
TEST_F(ConfigTables, LisSelectsAGroupInByteOrderWithOrWithoutTheColon) {
    const std::vector<std::string> common = keysOf(Sounds::Lis("Common"));
    EXPECT_EQ(common, keysOf(Sounds::Lis("Common:")));
    ASSERT_EQ(common.size(), 29u);
    EXPECT_EQ(common.front(), "Common:001"); // digits sort before letters
    EXPECT_EQ(common.back(), "Common:popup");
    EXPECT_TRUE(std::is_sorted(common.begin(), common.end()));
    // Position 11 means that eleven keys sort before this one. Upper case letters come after the
    // digits and before the lower case letters in byte order, so "UI" stands between the numbered
    // keys and names such as "popup".
    EXPECT_EQ(std::find(common.begin(), common.end(), "Common:UI") - common.begin(), 11);

    // Numbers inside keys are compared as text: "BGM:015" comes before "BGM:1" because the first
    // differing byte is '0' against '1', whatever the numeric values are.
    EXPECT_EQ(keysOf(Sounds::Lis("BGM")),
              (std::vector<std::string>{
                  "BGM:001", "BGM:002",      "BGM:003",      "BGM:004",      "BGM:005",
                  "BGM:006", "BGM:008",      "BGM:009",      "BGM:010",      "BGM:011",
                  "BGM:014", "BGM:015",      "BGM:1",        "BGM:2",        "BGM:3",
                  "BGM:4",   "BGM:stage001", "BGM:stage002", "BGM:stage003", "BGM:stage004"}));

    // A whole key selects that key; a part of a name selects nothing; groups are
    // told apart by case.
    struct Case {
        const char* prefix;
        size_t count;
    };
    // The zero counts are near misses of keys that do exist: "Spa:00" against "Spa:001",
    // "Common:choose" against "Common:choose02", "Dress" against "DressUp:001" and "Stage:003"
    // against "Stage:003_001". A plain starts-with search would find rows for them. An empty
    // prefix selects nothing, not the whole table.
    const Case cases[] = {
        {"Spa:006", 1}, {"Spa:00", 0}, {"Common:choose", 0}, {"Makeup", 6}, {"dressup", 3},
        {"DressUp", 2}, {"Dress", 0},  {"Stage:003", 0},     {"", 0},       {":", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sounds::Lis(c.prefix).size(), c.count) << c.prefix;

    // The result is one shared vector, overwritten by the next call.
    std::vector<SoundTemplate*>& first = Sounds::Lis("Map");
    // This call replaces what the first reference sees. Below, first.size() is therefore the 7
    // rows of Story and no longer the 2 rows of Map.
    std::vector<SoundTemplate*>& second = Sounds::Lis("Story");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.size(), 7u);
}

// Shows that the groups cover the table without gaps or overlaps: each group has its expected
// size, and the sizes add up to the number of rows. A row added under a new group name changes the
// table's size but not this sum, so the list has to grow with it.
TEST_F(ConfigTables, SoundGroupsAddUpToTheWholeTable) {
    const std::map<std::string, size_t> groups = {
        {"Common", 29}, {"BGM", 20},    {"Homepage", 4}, {"Spa", 13},     {"Makeup", 6},
        {"dressup", 3}, {"DressUp", 2}, {"Nail", 8},     {"Hair", 8},     {"Stage", 10},
        {"Party", 20},  {"Match", 14},  {"Cloth", 5},    {"Training", 2}, {"Studio", 4},
        {"Map", 2},     {"Story", 7},
    };
    // Adds the expected counts, not the ones found, so a wrong group fails on its own line and
    // does not disturb the sum.
    size_t total = 0;
    for (const auto& [group, count] : groups) {
        EXPECT_EQ(Sounds::Lis(group).size(), count) << group;
        total += count;
    }
    EXPECT_EQ(total, 157u);
    EXPECT_EQ(SoundTemplate::tableRows().size(), 157u); // no key repeats
}

// Every row whose fields the table states; all other rows follow the defaults.
TEST_F(ConfigTables, SoundRowsHoldTheirStatedFieldsAndTheRestTheDefaults) {
    // The member defaults stand for a row that states nothing but its files. An entry below
    // therefore only goes as far as its last unusual field; zeros in the middle are fillers needed
    // to reach a later one.
    struct Row {
        const char* key;
        const char* files;
        float duration = 0;
        float delay = 0;
        bool loop = false;
        const char* blockingKeys = "";
    };
    // Used by three rows that differ elsewhere: Spa:006 and Nail:004 have a duration of 0.7,
    // Hair:006 has none, and the last two also name themselves as blocking keys. The same file is
    // listed twice, which the comparison keeps as it is.
    const char* spa006 = "sound/Spa_006_1.mp3:sound/Spa_006_1.mp3";
    const char* tina5to10 = "sound/tina005.mp3:sound/tina006.mp3:sound/tina007.mp3:"
                            "sound/tina008.mp3:sound/tina009.mp3:sound/tina010.mp3";
    // Holds 59 rows that differ from the rule in their files or from the defaults in another
    // field. Common:011, for example, has the file the rule would give, but is listed for its
    // delay of 0.5. In this list, a row with blocking keys names just its own key.
    const Row rows[] = {
        {"Common:button", "sound/button01.mp3"},
        {"Common:choose02", "sound/choose_002.mp3"},
        {"Common:choose03", "sound/choose_002.mp3"},
        {"Common:choose04", "sound/choose_002.mp3"},
        {"Common:011", "sound/Common_011.mp3", 0, 0.5f},
        {"Common:012", "sound/Common_012.mp3", 0, 0.5f},
        {"Common:014", "sound/Common_014.mp3", 0, 0, false, "Common:014"},
        {"Common:015", "sound/Common_015.mp3", 0, 0, false, "Common:015"},
        {"BGM:001", "sound/BGM_001.mp3", 0, 0, true},
        {"BGM:014", "sound/BGM_001.mp3", 0, 0, true},
        {"BGM:015", "sound/BGM_001.mp3", 0, 0, true},
        {"BGM:002", "sound/BGM_004.mp3", 0, 0, true},
        {"BGM:004", "sound/BGM_004.mp3", 0, 0, true},
        {"BGM:005", "sound/BGM_004.mp3", 0, 0, true},
        {"BGM:006", "sound/BGM_004.mp3", 0, 0, true},
        {"BGM:003", "sound/BGM_003.mp3", 0, 0, true},
        {"BGM:008", "sound/BGM_003.mp3", 0, 0, true},
        {"BGM:009", "sound/BGM_003.mp3", 0, 0, true},
        {"BGM:010", "sound/BGM_003.mp3", 0, 0, true},
        {"BGM:011", "sound/BGM_010.mp3", 0, 0, true},
        {"BGM:stage001", "sound/BGM_stage001.mp3", 0, 0, true},
        {"BGM:stage002", "sound/BGM_stage002.mp3", 0, 0, true},
        {"BGM:stage003", "sound/BGM_stage003.mp3", 0, 0, true},
        {"BGM:stage004", "sound/BGM_stage004.mp3", 0, 0, true},
        {"BGM:1", "sound/BGM_1.mp3"}, // the short jingles cross over and do not loop
        {"BGM:3", "sound/BGM_2.mp3"},
        {"BGM:4", "sound/BGM_3.mp3"},
        {"BGM:2", "sound/BGM_4.mp3"},
        {"Spa:001", "sound/tina011.mp3:sound/tina012.mp3"},
        {"Spa:002", "sound/tina014.mp3:sound/tina015.mp3"},
        {"Spa:004", "sound/tina036.mp3"},
        {"Spa:006", spa006, 0.7f},
        {"Spa:007", "sound/Spa_007.mp3", 0, 0, true},
        {"Spa:009", "sound/Spa_009.mp3", 0, 0, true},
        {"Spa:013", "sound/Spa_013.mp3", 0.7f},
        {"Makeup:001", "sound/tina022.mp3:sound/tina023.mp3"},
        {"Makeup:002", tina5to10},
        {"DressUp:002", tina5to10},
        {"Makeup:003", "sound/dressup_002.mp3"},
        {"DressUp:001", "sound/tina024.mp3:sound/tina025.mp3"},
        {"Nail:001", "sound/tina019.mp3:sound/tina020.mp3:sound/tina021.mp3"},
        {"Nail:004", spa006, 0.7f, 0, false, "Nail:004"},
        {"Nail:008", "sound/nail_008.mp3", 0, 0, false, "Nail:008"},
        {"Hair:001", "sound/tina016.mp3:sound/tina017.mp3:sound/tina018.mp3"},
        {"Hair:005", "sound/hair_005.mp3", 0, 0, false, "Hair:005"},
        {"Hair:007", "sound/hair_007.mp3", 0, 0, false, "Hair:007"},
        {"Hair:006", spa006, 0, 0, false, "Hair:006"},
        {"Hair:008", "sound/hair_008.mp3", 0, 0, true},
        {"Hair:009", "sound/hair_009.mp3", 0, 0, true},
        {"Stage:003_001", "sound/Tom006.mp3"},
        {"Party:001_002", "sound/Justin001.mp3"},
        {"Party:001_003", "sound/Richard001.mp3"},
        {"Party:001_004", "sound/Allen001.mp3"},
        {"Match:001", "sound/tina026.mp3:sound/tina027.mp3"},
        {"Match:003", "sound/tina029.mp3:sound/tina030.mp3"},
        {"Match:match_05", "sound/match_05.mp3", 0, 0, true},
        {"Cloth:001", "sound/tina032.mp3:sound/tina033.mp3"},
        {"Training:002", "sound/training_002.mp3", 0, 0, true},
        {"Map:002", ""},
    };
    // Remembers the keys checked here, so that the second pass can tell them from the rows that
    // must follow the rule.
    std::set<std::string> stated;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const SoundTemplate* row = Sounds::Tem(r.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, r.key);
        EXPECT_EQ(row->files, r.files);
        // Compared exactly, without a tolerance: the table has to hold the very float written
        // here, such as 0.7f, not one that came out of a calculation.
        EXPECT_EQ(row->duration, r.duration);
        EXPECT_EQ(row->delay, r.delay);
        EXPECT_EQ(row->loop, r.loop);
        EXPECT_EQ(row->blockingKeys, r.blockingKeys);
        stated.insert(r.key);
    }
    // Which rows play each file: a file the rule names is played by its row alone.
    std::map<std::string, std::set<std::string>> keysOfFile;
    // Collects the keys per file in a set, so a row that lists one file twice, as Spa:006 does,
    // counts once for that file. A row with empty files, such as Map:002, adds nothing.
    for (const auto& [key, row] : Sounds::rows())
        for (const std::string& file : SoundTemplate::splitFiles(row->files))
            keysOfFile[file].insert(key);
    size_t byRule = 0;
    // Play mode and volume are checked before the stated rows are skipped, so they hold for the
    // whole table. The remaining fields are compared with the defaults only for rows outside the
    // list above.
    for (const auto& [key, row] : Sounds::rows()) {
        SCOPED_TRACE(key);
        EXPECT_EQ(row->key, key);
        EXPECT_EQ(row->playMode, "NoRepetitionRandom");
        EXPECT_EQ(row->volume, 1.0f);
        if (stated.count(key)) continue;
        ++byRule;
        EXPECT_EQ(row->files, SoundTemplate::fileForKey(key));
        // The whole files string can serve as the map key because a rule row has exactly one file
        // and no colon. If a second row played the same file, the set would hold two keys and the
        // comparison would fail.
        EXPECT_EQ(keysOfFile[row->files], std::set<std::string>{key});
        EXPECT_EQ(row->duration, 0.0f);
        EXPECT_EQ(row->delay, 0.0f);
        EXPECT_FALSE(row->loop);
        EXPECT_EQ(row->blockingKeys, "");
    }
    // With the 59 stated rows this makes up the 157 of the table. A new row that follows the rule
    // raises this number and needs no entry in the list.
    EXPECT_EQ(byRule, 98u);
}

TEST(SoundNaming, TheRuleGivesGroupUnderscoreNameAndReproducesTheStatedFiles) {
    // The colon becomes an underscore, unless the name already starts with the group and an
    // underscore: "match_01" stays as it is, while "matches" and "match" lack the underscore and
    // get the prefix. A key with an empty name keeps its trailing underscore, and one without a
    // colon gets none.
    const std::pair<const char*, const char*> cases[] = {
        {"Common:013", "sound/Common_013.mp3"},
        {"Common:UI_1", "sound/Common_UI_1.mp3"},
        {"Homepage:play", "sound/Homepage_play.mp3"},
        {"Stage:003_002", "sound/Stage_003_002.mp3"},
        {"dressup:003", "sound/dressup_003.mp3"},
        {"Match:match_01", "sound/match_01.mp3"}, // the name already carries its group
        {"Match:matches", "sound/Match_matches.mp3"},
        {"Match:match", "sound/Match_match.mp3"},
        {"Story:", "sound/Story_.mp3"},
        {"plain", "sound/plain.mp3"},
    };
    for (const auto& [key, file] : cases)
        EXPECT_EQ(SoundTemplate::fileForKey(key), file) << key;
    // The stated files of the "<group>_<name>" form come out of the rule unchanged.
    for (const char* key : {"Common:011", "Common:012", "Common:014", "Common:015", "BGM:001",
                            "BGM:003", "BGM:stage001", "BGM:stage004", "BGM:1", "Spa:007",
                            "Spa:009", "Spa:013", "Match:match_05"})
        EXPECT_EQ(SoundTemplate::fileForKey(key), Sounds::Tem(key)->files) << key;
}

TEST(SoundNaming, FilesSplitAtColons) {
    using V = std::vector<std::string>;
    // Empty input gives no entries at all, not a single empty one.
    EXPECT_EQ(SoundTemplate::splitFiles(""), V{});
    EXPECT_EQ(SoundTemplate::splitFiles("sound/a.mp3"), V{"sound/a.mp3"});
    EXPECT_EQ(SoundTemplate::splitFiles("a:b:a"), (V{"a", "b", "a"}));
    // Once there is a colon, empty pieces are kept: two colons give three entries, the last two of
    // them empty.
    EXPECT_EQ(SoundTemplate::splitFiles("a::"), (V{"a", "", ""}));
}

// Compares the four smaller tables in full. The size check next to each list catches surplus rows,
// which the look-ups by id would not notice.
TEST_F(ConfigTables, ClothTaskVotesAndHairSlotRows) {
    const std::vector<std::vector<std::string>> cloth = {
        {"001", "kilt:013", "2:3:1"},     {"002", "kilt:004", "4:3:2"},
        {"003", "kilt:010", "2:4:1"},     {"004", "kilt:018", "3:1:5"},
        {"005", "maxiskit:011", "3:3:3"}, {"006", "maxiskit:005", "5:5:4"},
        {"007", "maxiskit:018", "2:6:4"}, {"008", "maxiskit:013", "3:4:3"},
    };
    EXPECT_EQ(ConfigDataTemplate<ClothTemplate>::rows().size(), cloth.size());
    for (const auto& c : cloth) {
        const ClothTemplate* row = ConfigDataTemplate<ClothTemplate>::Tem(c[0]);
        ASSERT_NE(row, nullptr) << c[0];
        // Gathers the text fields into one vector, so a single comparison covers them and a
        // failure prints the row as a whole.
        EXPECT_EQ((std::vector<std::string>{row->id, row->cloth, row->pieces}), c);
        EXPECT_FALSE(row->isMade);
    }

    // In the last column a comma separates the kinds of dress, a bar ends the kind's name and
    // colons separate the numbers. It is compared as one string, so the order of the numbers
    // counts too.
    const std::vector<std::vector<std::string>> tasks = {
        {"001", "ladies", "maxiskit|001:003:004:011:013:014,kilt|001:006:009:011:016:019"},
        {"002", "princess",
         "maxiskit|002:005:009:010:015:017:019,kilt|005:007:008:010:015:017:018:020"},
        {"003", "fashion", "maxiskit|006:007:008:012:016:018:020,kilt|002:003:004:012:013:014"},
    };
    EXPECT_EQ(ConfigDataTemplate<TaskTemplate>::rows().size(), tasks.size());
    for (const auto& t : tasks) {
        const TaskTemplate* row = ConfigDataTemplate<TaskTemplate>::Tem(t[0]);
        ASSERT_NE(row, nullptr) << t[0];
        EXPECT_EQ((std::vector<std::string>{row->id, row->name, row->dresses}), t);
    }

    struct Votes {
        const char* id;
        const char* name;
        int32_t votes;
        const char* rankImage;
    };
    // Listed by falling votes, although rows are looked up by id, so the order itself is not
    // tested. Only the first three entries have a rank image; for the others the field must be an
    // empty string.
    const Votes votes[] = {
        {"005", "npc005", 49963, "game/rankingnpc/001.png"},
        {"017", "npc017", 45698, "game/rankingnpc/002.png"},
        {"006", "npc006", 38774, "game/rankingnpc/003.png"},
        {"015", "npc015", 35021, ""},
        {"009", "npc009", 32166, ""},
        {"010", "npc010", 28805, ""},
        {"003", "npc003", 25697, ""},
        {"008", "npc008", 23035, ""},
        {"001", "npc001", 20869, ""},
        {"007", "npc007", 18069, ""},
        {"016", "npc016", 15263, ""},
        {"018", "npc018", 13664, ""},
        {"002", "npc002", 11540, ""},
        {"011", "npc011", 9510, ""},
        {"004", "npc004", 8258, ""},
        {"014", "npc014", 6675, ""},
        {"012", "npc012", 4855, ""},
        {"013", "npc013", 2560, ""},
        {"019", "npc019", 630, ""},
        {"020", "tina", 100, ""},
    };
    EXPECT_EQ(ConfigDataTemplate<VotesTemplate>::rows().size(), std::size(votes));
    for (const Votes& v : votes) {
        const VotesTemplate* row = ConfigDataTemplate<VotesTemplate>::Tem(v.id);
        ASSERT_NE(row, nullptr) << v.id;
        EXPECT_EQ(row->id, v.id);
        EXPECT_EQ(row->name, v.name);
        EXPECT_EQ(row->votes, v.votes) << v.id;
        EXPECT_EQ(row->rankImage, v.rankImage) << v.id;
    }

    // Ids have no leading zeros here, unlike in the tables above, and the order column is text
    // that runs one behind the id: slot "1" has order "0".
    const std::vector<std::vector<std::string>> hair = {
        {"1", "a_1_t1:b_7_t1", "", "0"},          {"2", "a_2_t2:b_8_t2:b_9_t3", "", "1"},
        {"3", "a_3_t3:b_10_t4:b_11_t5", "", "2"}, {"4", "a_4_t4:b_12_t6", "", "3"},
        {"5", "a_5_t5:b_13_t7", "", "4"},         {"6", "a_6_t6", "", "5"},
    };
    EXPECT_EQ(ConfigDataTemplate<HairSlot>::rows().size(), hair.size());
    for (const auto& h : hair) {
        const HairSlot* row = ConfigDataTemplate<HairSlot>::Tem(h[0]);
        ASSERT_NE(row, nullptr) << h[0];
        EXPECT_EQ((std::vector<std::string>{row->id, row->slots, row->extra, row->order}), h);
    }
}

} // namespace
