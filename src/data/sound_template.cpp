/*
 * Turns the compiled-in list of sounds into the catalogue that is looked up by key. The first call
 * of tableRows expands the short rows into full SoundTemplate values, asking fileForKey for a path
 * where a row names none. InitData then inserts copies of those values each time the config table
 * wants a fill. The expanded rows do not depend on the language, so a refill reuses them.
 * splitFiles is the counterpart of the ':' lists in the rows and takes such a text apart into
 * single paths.
 */
#include "data/sound_template.h"

#include <cctype>
#include <memory>

namespace {

// One row as written: a null `files` means the naming rule gives the file.
struct SoundRow {
    // The text fields point at literals, which lets the whole table be constexpr. Rows name only
    // the fields that differ from the defaults, and designated initializers have to follow the
    // order of declaration here.
    const char* key;
    // Null and "" are different: null asks for the naming rule, while "" is kept as it is and
    // splits into no paths, as in the row for "Map:002".
    const char* files = nullptr;
    float duration = 0;
    float delay = 0;
    bool loop = false;
    // A row that lists its own key, such as "Nail:004", is refused while it is still sounding, so
    // it cannot overlap itself.
    const char* blockingKeys = "";
};

// Both entries are the same path, so either choice plays the same file. "Spa:006", "Nail:004" and
// "Hair:006" share this text, and a change here reaches all three.
constexpr const char* kSpa006 = "sound/Spa_006_1.mp3:sound/Spa_006_1.mp3";
// Used by "Makeup:002" and "DressUp:002". The two literals are joined into one text, so the ':'
// that ends the first is needed to keep the third and fourth paths apart.
constexpr const char* kTina005To010 = "sound/tina005.mp3:sound/tina006.mp3:sound/tina007.mp3:"
                                      "sound/tina008.mp3:sound/tina009.mp3:sound/tina010.mp3";

// In table order. Every row plays "NoRepetitionRandom" at volume 1.
constexpr SoundRow kRows[] = {
    // Common
    {.key = "Common:button", .files = "sound/button01.mp3"},
    {.key = "Common:button02"},
    {.key = "Common:camera"},
    {.key = "Common:close"},
    {.key = "Common:popup"},
    {.key = "Common:choose01"},
    {.key = "Common:choose02", .files = "sound/choose_002.mp3"},
    {.key = "Common:choose03", .files = "sound/choose_002.mp3"},
    {.key = "Common:choose04", .files = "sound/choose_002.mp3"},
    {.key = "Common:choose05"},
    {.key = "Common:UI"},
    {.key = "Common:UI_1"},
    {.key = "Common:like"},
    {.key = "Common:messages_01"},
    {.key = "Common:messages_02"},
    {.key = "Common:fly01"},
    {.key = "Common:charisma_02"},
    {.key = "Common:charisma_03"},
    {.key = "Common:001"},
    {.key = "Common:002"},
    {.key = "Common:003"},
    {.key = "Common:004"},
    {.key = "Common:006"},
    {.key = "Common:011", .files = "sound/Common_011.mp3", .delay = 0.5f},
    {.key = "Common:012", .files = "sound/Common_012.mp3", .delay = 0.5f},
    {.key = "Common:013"},
    {.key = "Common:014", .files = "sound/Common_014.mp3", .blockingKeys = "Common:014"},
    {.key = "Common:015", .files = "sound/Common_015.mp3", .blockingKeys = "Common:015"},
    {.key = "Common:016"},
    // BGM: the music loops; the four short "BGM:<digit>" jingles do not.
    {.key = "BGM:001", .files = "sound/BGM_001.mp3", .loop = true},
    {.key = "BGM:002", .files = "sound/BGM_004.mp3", .loop = true},
    {.key = "BGM:003", .files = "sound/BGM_003.mp3", .loop = true},
    {.key = "BGM:004", .files = "sound/BGM_004.mp3", .loop = true},
    {.key = "BGM:005", .files = "sound/BGM_004.mp3", .loop = true},
    {.key = "BGM:006", .files = "sound/BGM_004.mp3", .loop = true},
    {.key = "BGM:008", .files = "sound/BGM_003.mp3", .loop = true},
    {.key = "BGM:009", .files = "sound/BGM_003.mp3", .loop = true},
    {.key = "BGM:010", .files = "sound/BGM_003.mp3", .loop = true},
    {.key = "BGM:011", .files = "sound/BGM_010.mp3", .loop = true},
    {.key = "BGM:014", .files = "sound/BGM_001.mp3", .loop = true},
    {.key = "BGM:015", .files = "sound/BGM_001.mp3", .loop = true},
    {.key = "BGM:stage001", .files = "sound/BGM_stage001.mp3", .loop = true},
    {.key = "BGM:stage002", .files = "sound/BGM_stage002.mp3", .loop = true},
    {.key = "BGM:stage003", .files = "sound/BGM_stage003.mp3", .loop = true},
    {.key = "BGM:stage004", .files = "sound/BGM_stage004.mp3", .loop = true},
    {.key = "BGM:1", .files = "sound/BGM_1.mp3"},
    {.key = "BGM:3", .files = "sound/BGM_2.mp3"},
    {.key = "BGM:4", .files = "sound/BGM_3.mp3"},
    {.key = "BGM:2", .files = "sound/BGM_4.mp3"},
    // Homepage
    {.key = "Homepage:play"},
    {.key = "Homepage:title"},
    {.key = "Homepage:welcome"},
    {.key = "Homepage:drop"},
    // Spa
    {.key = "Spa:001", .files = "sound/tina011.mp3:sound/tina012.mp3"},
    {.key = "Spa:002", .files = "sound/tina014.mp3:sound/tina015.mp3"},
    {.key = "Spa:003"},
    {.key = "Spa:004", .files = "sound/tina036.mp3"},
    {.key = "Spa:005"},
    {.key = "Spa:006", .files = kSpa006, .duration = 0.7f},
    {.key = "Spa:007", .files = "sound/Spa_007.mp3", .loop = true},
    {.key = "Spa:008"},
    {.key = "Spa:009", .files = "sound/Spa_009.mp3", .loop = true},
    {.key = "Spa:010"},
    {.key = "Spa:011"},
    {.key = "Spa:012"},
    {.key = "Spa:013", .files = "sound/Spa_013.mp3", .duration = 0.7f},
    // Makeup, with the dress-up voices
    {.key = "Makeup:001", .files = "sound/tina022.mp3:sound/tina023.mp3"},
    {.key = "Makeup:002", .files = kTina005To010},
    {.key = "Makeup:003", .files = "sound/dressup_002.mp3"},
    {.key = "Makeup:004"},
    {.key = "Makeup:005"},
    {.key = "Makeup:006"},
    {.key = "dressup:003"},
    {.key = "dressup:004"},
    {.key = "dressup:005"},
    {.key = "DressUp:001", .files = "sound/tina024.mp3:sound/tina025.mp3"},
    {.key = "DressUp:002", .files = kTina005To010},
    // Nail
    {.key = "Nail:001", .files = "sound/tina019.mp3:sound/tina020.mp3:sound/tina021.mp3"},
    {.key = "Nail:002"},
    {.key = "Nail:003"},
    {.key = "Nail:004", .files = kSpa006, .duration = 0.7f, .blockingKeys = "Nail:004"},
    {.key = "Nail:005"},
    {.key = "Nail:006"},
    {.key = "Nail:007"},
    {.key = "Nail:008", .files = "sound/nail_008.mp3", .blockingKeys = "Nail:008"},
    // Hair (there is no 004)
    {.key = "Hair:001", .files = "sound/tina016.mp3:sound/tina017.mp3:sound/tina018.mp3"},
    {.key = "Hair:002"},
    {.key = "Hair:003"},
    {.key = "Hair:005", .files = "sound/hair_005.mp3", .blockingKeys = "Hair:005"},
    {.key = "Hair:006", .files = kSpa006, .blockingKeys = "Hair:006"},
    {.key = "Hair:007", .files = "sound/hair_007.mp3", .blockingKeys = "Hair:007"},
    {.key = "Hair:008", .files = "sound/hair_008.mp3", .loop = true},
    {.key = "Hair:009", .files = "sound/hair_009.mp3", .loop = true},
    // Stage: the last three digits number the four boys
    {.key = "Stage:001"},
    {.key = "Stage:002"},
    {.key = "Stage:003_001", .files = "sound/Tom006.mp3"},
    {.key = "Stage:004_001"},
    {.key = "Stage:003_002"},
    {.key = "Stage:004_002"},
    {.key = "Stage:003_003"},
    {.key = "Stage:004_003"},
    {.key = "Stage:003_004"},
    {.key = "Stage:004_004"},
    // Party
    {.key = "Party:001_001"},
    {.key = "Party:002_001"},
    {.key = "Party:001_002", .files = "sound/Justin001.mp3"},
    {.key = "Party:002_002"},
    {.key = "Party:001_003", .files = "sound/Richard001.mp3"},
    {.key = "Party:002_003"},
    {.key = "Party:001_004", .files = "sound/Allen001.mp3"},
    {.key = "Party:002_004"},
    {.key = "Party:003_001"},
    {.key = "Party:004_001"},
    {.key = "Party:005_001"},
    {.key = "Party:003_002"},
    {.key = "Party:004_002"},
    {.key = "Party:005_002"},
    {.key = "Party:003_003"},
    {.key = "Party:004_003"},
    {.key = "Party:005_003"},
    {.key = "Party:003_004"},
    {.key = "Party:004_004"},
    {.key = "Party:005_004"},
    // Match
    {.key = "Match:001", .files = "sound/tina026.mp3:sound/tina027.mp3"},
    {.key = "Match:002"},
    {.key = "Match:003", .files = "sound/tina029.mp3:sound/tina030.mp3"},
    {.key = "Match:match_01"},
    {.key = "Match:match_02"},
    {.key = "Match:match_03"},
    {.key = "Match:match_04"},
    {.key = "Match:match_05", .files = "sound/match_05.mp3", .loop = true},
    {.key = "Match:match_06"},
    {.key = "Match:match_07"},
    {.key = "Match:match_08"},
    {.key = "Match:match_09"},
    {.key = "Match:match_10"},
    {.key = "Match:006"},
    // Cloth
    {.key = "Cloth:001", .files = "sound/tina032.mp3:sound/tina033.mp3"},
    {.key = "Cloth:002"},
    {.key = "Cloth:003"},
    {.key = "Cloth:004"},
    {.key = "Cloth:005"},
    // Training
    {.key = "Training:001"},
    {.key = "Training:002", .files = "sound/training_002.mp3", .loop = true},
    // Studio
    {.key = "Studio:001"},
    {.key = "Studio:002"},
    {.key = "Studio:003"},
    {.key = "Studio:004"},
    // Map: the second key plays nothing
    {.key = "Map:001"},
    {.key = "Map:002", .files = ""},
    // Story
    {.key = "Story:001"},
    {.key = "Story:002"},
    {.key = "Story:003"},
    {.key = "Story:004"},
    {.key = "Story:005"},
    {.key = "Story:006"},
    {.key = "Story:007"},
};

// Also true when the text is the word and nothing more; fileForKey checks for itself what follows
// the word.
bool startsWithWordIgnoringCase(std::string_view text, std::string_view word) {
    // Keeps the loop from reading past the end of a shorter text.
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        // The casts are needed because tolower is undefined for a negative char, which a byte
        // above 127 can be where char is signed.
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

} // namespace

// Cuts the key at its colon and puts the group in front of the name unless the name already
// carries it. "Hair:002" has the name "002", which does not begin with "Hair", and becomes
// "sound/Hair_002.mp3".
std::string SoundTemplate::fileForKey(std::string_view key) {
    // Only the first colon divides. A second one would stay in the name, and splitFiles would
    // later take it for the border between two paths.
    const size_t colon = key.find(':');
    // A key without a group is used whole as the file name.
    if (colon == std::string_view::npos) return "sound/" + std::string(key) + ".mp3";
    const std::string_view group = key.substr(0, colon);
    const std::string_view name = key.substr(colon + 1);
    std::string file = "sound/";
    // The size test has to stand before the index, since a name equal to its group has no
    // character after it. "Match:match" therefore gets the group and becomes
    // "sound/Match_match.mp3"; so does "Match:matches", where the next character is not '_'.
    if (!(startsWithWordIgnoringCase(name, group) && name.size() > group.size() &&
          name[group.size()] == '_')) {
        // The group keeps the case it has in the key, so "dressup:003" gives
        // "sound/dressup_003.mp3" with small letters.
        file += group;
        file += '_';
    }
    file += name;
    file += ".mp3";
    return file;
}

// Each ':' ends one path, so a text with n of them gives n + 1 entries. Two colons in a row or one
// at the end give an empty path, which is kept.
std::vector<std::string> SoundTemplate::splitFiles(std::string_view files) {
    std::vector<std::string> out;
    // The loop adds at least one entry, so without this line an empty text would give a list with
    // one empty path.
    if (files.empty()) return out;
    size_t start = 0;
    while (true) {
        const size_t end = files.find(':', start);
        // At the last path the count is npos and substr takes the rest. For "a:b" the first round
        // takes one character from 0, the second everything from 2.
        out.emplace_back(files.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

// The list is a local static, built once at the first call even when threads race for it. It lives
// until the program ends, so the reference may be kept.
const std::vector<SoundTemplate>& SoundTemplate::tableRows() {
    static const std::vector<SoundTemplate> rows = [] {
        std::vector<SoundTemplate> out;
        out.reserve(std::size(kRows));
        for (const SoundRow& r : kRows) {
            SoundTemplate row;
            row.key = r.key;
            // Tests the pointer and not the text, so that an empty files text is not replaced by a
            // made-up name. playMode and volume are not set here and keep the defaults of
            // SoundTemplate.
            row.files = r.files ? std::string(r.files) : fileForKey(r.key);
            row.duration = r.duration;
            row.delay = r.delay;
            row.loop = r.loop;
            row.blockingKeys = r.blockingKeys;
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

void SoundTemplate::InitData() {
    // Nothing is inserted again while the table is still filled for the current language.
    if (!ConfigDataTemplate<SoundTemplate>::beginFill()) return;
    // The table receives its own copy of each row, which leaves the static list whole for the next
    // fill.
    for (const SoundTemplate& row : tableRows())
        ConfigDataTemplate<SoundTemplate>::insertRow(row.key, std::make_unique<SoundTemplate>(row));
}
