#pragma once
// The monkey exerciser: a seeded stream of random player actions over whatever
// scene is running (taps, presses, drags, pinches, Back, Menu, short trips to
// the background, answers to the Java side's dialogs), each followed by a short
// random pause. Half the fingers land on a random shown node, half anywhere on
// the screen. After every action it checks that no finger was left down and
// that a scene still runs; a failed check fails the run. The same seed gives
// the same actions against the same game.
#include "host/player_session.h"
#include "host/script_runner.h"

#include <cstdint>
#include <vector>

namespace host {

class Monkey : public CommandSource {
  public:
    Monkey(PlayerSession& session, int actions, uint64_t seed);

    std::optional<Command> next() override;
    bool check(const Command& command, std::string& why) override;

    int actionsDone() const { return actions_; }
    // How many of each command kind were played.
    const std::vector<int>& counts() const { return counts_; }
    std::string summary() const;

  private:
    uint64_t nextBits();
    int below(int n) { return static_cast<int>(nextBits() % static_cast<uint64_t>(n)); }
    float uniform(float lo, float hi);
    Target somewhere();
    Command action();

    PlayerSession& session_;
    int total_;
    int actions_ = 0;
    bool pauseNext_ = false;
    uint64_t state_;
    std::vector<int> counts_;
};

} // namespace host
