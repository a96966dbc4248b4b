#pragma once
// The monkey exerciser: a seeded stream of random player actions over whatever
// scene is running (taps, presses, drags, pinches, Back, Menu, short trips to
// the background, answers to the Java side's dialogs), each followed by a short
// random pause. Half the fingers land on a random shown node, half anywhere on
// the screen. After every action it checks that no finger was left down and
// that a scene still runs; a failed check fails the run. The same seed gives
// the same actions against the same game.
//
// Over the game (not the engine's test scene) the monkey visits every
// registered scene: after the splash it goes to each in turn (a goto, as the
// map would) and plays a burst of actions there; once every scene had its
// visit it notes the resident memory, then plays on, going to the next scene
// every so often. At the end the resident memory may be at most 10 % above
// what it was after that first complete visit (`memoryHeld`).
#include "host/player_session.h"
#include "host/script_runner.h"

#include <cstdint>
#include <vector>

namespace host {

class Monkey : public CommandSource {
  public:
    // Actions in each scene on the first visit, and between later visits.
    static constexpr int kTourActions = 40;
    static constexpr int kHopEvery = 500;
    static constexpr double kMemoryGrowthLimit = 0.10;

    // `tour`: visit every registered scene as above (the game); otherwise stay
    // in whatever runs (the test scene).
    Monkey(PlayerSession& session, int actions, uint64_t seed, bool tour = false);

    std::optional<Command> next() override;
    bool check(const Command& command, std::string& why) override;

    int actionsDone() const { return actions_; }
    // How many of each command kind were played.
    const std::vector<int>& counts() const { return counts_; }
    std::string summary() const;
    // False (with why) when the resident memory at the end grew more than the
    // limit over its value after the first complete visit of every scene.
    bool memoryHeld(std::string& why) const;
    // Bytes resident after the first complete visit (0 before it), and now.
    size_t memoryAfterTour() const { return memoryAfterTour_; }
    static size_t residentBytes();

  private:
    uint64_t nextBits();
    int below(int n) { return static_cast<int>(nextBits() % static_cast<uint64_t>(n)); }
    float uniform(float lo, float hi);
    Target somewhere();
    Command action();
    Command gotoNext();

    PlayerSession& session_;
    int total_;
    int actions_ = 0;
    bool pauseNext_ = false;
    uint64_t state_;
    std::vector<int> counts_;
    bool tour_;
    bool started_ = false; // the splash has been waited out
    std::vector<std::string> scenes_;
    size_t nextScene_ = 0; // the next one to go to
    int sinceGoto_ = 0;    // actions since the last goto
    size_t memoryAfterTour_ = 0;
};

} // namespace host
