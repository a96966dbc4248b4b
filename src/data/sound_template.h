#pragma once
// The sound catalogue: every playable sound key ("Common:button", "Spa:006",
// "BGM:stage001"), the files it plays and how.
//
// File naming: a row whose file the table does not name plays
// "sound/<group>_<name>.mp3", the key with its colon turned into '_' and the
// group written as in the key ("Common:013" plays "sound/Common_013.mp3",
// "Homepage:play" plays "sound/Homepage_play.mp3", "Stage:003_002" plays
// "sound/Stage_003_002.mp3"); a name that already begins with its group's word
// and '_', in any case, stands alone ("Match:match_01" plays
// "sound/match_01.mp3"). This is the form of the files the table does name,
// such as "sound/Common_011.mp3", "sound/BGM_stage001.mp3" and
// "sound/match_05.mp3"; the sample asset pack makes one file for each name.
#include "data/config_data_template.h"

#include <string>
#include <string_view>
#include <vector>

struct SoundTemplate {
    std::string key;
    // One or more asset paths separated by ':'; one of them is chosen per play.
    std::string files;
    // "NoRepetitionRandom", "Order", anything else: plain random.
    std::string playMode = "NoRepetitionRandom";
    // Seconds: stop the effect after this time when above 0.
    float duration = 0;
    // Seconds: start the effect this long after the request when above 0.
    float delay = 0;
    bool loop = false;
    // Keys separated by ','; while any of them sounds this key is refused.
    std::string blockingKeys;
    float volume = 1;

    // Fills the table when the language name changed since the last fill.
    static void InitData();

    // Every row, in table order (the order they are inserted), as values.
    static const std::vector<SoundTemplate>& tableRows();
    // The file of a row the table gives no file for (the naming rule above).
    static std::string fileForKey(std::string_view key);
    // The paths of a files text, in order ("" gives none).
    static std::vector<std::string> splitFiles(std::string_view files);
};
