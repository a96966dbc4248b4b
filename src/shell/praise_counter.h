#pragma once
// The praise voices: every fourth completed step in the spa, at the make-up
// table, in the nail salon and in the wardrobe, the room's voice plays, unless
// one of its voices is already playing; then the next step tries again. One
// counter per room for the whole process.
#include "shell/game_number.h"

#include <functional>
#include <map>
#include <string>

class PraiseCounter {
  public:
    // Steps to count before the voice is due.
    static constexpr int kEvery = 4;

    using IsPlaying = std::function<bool(const std::string& key)>;

    // The process-wide counters.
    static PraiseCounter& instance();

    // Counts one step of the room; answers the voice to play now, or empty
    // text (a room without a voice, not due yet, or one of its voices playing).
    std::string step(GameNumber room, const IsPlaying& isPlaying);
    int count(GameNumber room) const;
    // Forgets every count (a new run, tests).
    void reset() { counts_.clear(); }

  private:
    std::map<GameNumber, int> counts_;
};
