/*
 * Counts steps per room and returns the voice key once enough have gathered; playing it is left to
 * the caller.
 */
#include "shell/praise_counter.h"

#include "shell/room_rules.h"

PraiseCounter& PraiseCounter::instance() {
    static PraiseCounter counter;
    return counter;
}

std::string PraiseCounter::step(GameNumber room, const IsPlaying& isPlaying) {
    const RoomRules::PraiseVoice praise = RoomRules::praiseVoice(room);
    if (praise.voice.empty()) return {};
    int& n = counts_[room];
    ++n;
    if (n < kEvery) return {};
    if (isPlaying)
        for (const std::string& key : praise.notWhilePlaying)
            if (isPlaying(key)) return {};
    // A blocked step returns above with n kept at 4, 5 and so on, so the next one tries again.
    n = 0;
    return praise.voice;
}

int PraiseCounter::count(GameNumber room) const {
    auto it = counts_.find(room);
    return it == counts_.end() ? 0 : it->second;
}
