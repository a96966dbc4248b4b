#include "data/common_sound.h"

#include "data/config_data_template.h"

namespace Common {

HNAudioControllerT<SoundTemplate>& sound = *new HNAudioControllerT<SoundTemplate>();

void loadCommonEffect() {
    // Keys, not rows: a refill of the table during the loop cannot leave them dangling.
    std::vector<std::string> keys;
    for (const SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common"))
        keys.push_back(row->key);
    for (const std::string& key : keys)
        sound.preloadOne(key);
}

} // namespace Common
