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
// visit it goes to the map and notes the memory in use there, then plays on,
// going to the next scene every so often. At the end it goes to the map again,
// and the memory in use there may be at most 10 % above what it was after that
// first complete visit (`memoryHeld`).
//
// The memory compared is what the allocator holds for the game (the heap in
// use; under the sanitizers, their allocator's count), both times at the map:
// the resident size is noisy for this (the allocator keeps freed pages, the
// address sanitizer's quarantine fills over minutes, each room needs its own
// amount) and is only reported beside it.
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
    // False (with why) when the memory in use at the map at the end grew more
    // than the limit over its value there after the first complete visit of
    // every scene.
    bool memoryHeld(std::string& why) const;
    // The heap in use at the map after the first complete visit and at the
    // end (0 before each was measured).
    size_t memoryAfterTour() const { return afterTour_.heap; }
    size_t memoryAtEnd() const { return atEnd_.heap; }
    static size_t residentBytes();
    static size_t heapBytes();

  private:
    uint64_t nextBits();
    int below(int n) { return static_cast<int>(nextBits() % static_cast<uint64_t>(n)); }
    float uniform(float lo, float hi);
    Target somewhere();
    Command action();
    Command gotoNext();
    Command gotoMap(); // to measure there
    Command settle();

    struct Memory {
        size_t heap = 0;
        size_t resident = 0;
    };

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
    // The trip to the map to measure: 1 after its goto, 2 after the wait there.
    int measuring_ = 0;
    Memory afterTour_;
    Memory atEnd_;
};

} // namespace host
