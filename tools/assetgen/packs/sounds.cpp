// The sounds area: one file for every file the game's sound table names, so
// the table is the one list of them. Music (the "BGM" group) gets a little
// tune, two seconds when it loops and one for the short jingles; the opening
// story's voices a spoken line of two and a half seconds (the story waits for
// each to end); every other file a short effect of its own. Each sound is derived from the file's path,
// since several keys share some files.
#include "data/sound_template.h"
#include "pack/area_registry.h"

#include <map>
#include <string>

ASSETGEN_AREA(sounds) {
    struct Use {
        bool music = false;
        bool loop = false;
    };
    std::map<std::string, Use> files; // in path order
    for (const SoundTemplate& row : SoundTemplate::tableRows()) {
        for (const std::string& file : SoundTemplate::splitFiles(row.files)) {
            Use& use = files[file];
            use.music = use.music || row.key.starts_with("BGM:");
            use.loop = use.loop || row.loop;
        }
    }
    for (const auto& [file, use] : files) {
        if (use.music)
            pack.sound(file, assetgen::tuneForKey(file, use.loop ? 2.0 : 1.0));
        else if (file.starts_with("sound/Story_"))
            pack.sound(file, assetgen::voiceForKey(file, 2.5));
        else
            pack.sound(file, assetgen::soundForKey(file));
    }
}
