#pragma once
// Millisecond time, per-key click throttles, delayed jobs on the engine
// thread, and the game's random numbers.
//
// Time is the engine's clock (eng::Clock): monotonic in the window, fixed in
// the headless player and the tests, far from zero at start and running on in
// the background, so a change of the wall clock never freezes a throttle and a
// scripted run repeats exactly.
//
// Engine thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace KVUtils {

// The engine clock in milliseconds.
int64_t millisecond();

// True the first time a key is seen and whenever more than `intervalMs` have
// passed since that key's last accepted call; an accepted call stores the
// time, a refused one changes nothing.
bool canClick(std::string_view key, int64_t intervalMs);
// Forgets every key (tests, a new run).
void resetClickThrottles();

// Runs `job` once on the engine thread after `seconds`, under a fresh
// scheduler key "_utilsTimer" + counter of the shared KVUtilsTimer; it
// survives scene changes. Answers the key.
std::string delayExecute(float seconds, std::function<void()> job);
// Drops every job delayExecute has queued (a new run).
void cancelDelayedJobs();

// --- random numbers --------------------------------------------------------------
// A fixed seed for randomize() (the player's --seed); nullopt goes back to the clock.
void setRandomSeed(std::optional<int64_t> seed);
// Seeds the generator: with the seed set above; else from the fixed clock
// (a scripted run repeats) or, in the window, from the calendar time.
void randomize();
// Seeds the generator with this value.
void seedRandom(int64_t seed);
// A uniform integer in [0, n) from the 48-bit linear congruential generator;
// 0 when n <= 0.
int randomInt(int n);
// The generator's next 31 bits, as lrand48 gives them.
long randomBits();

// The same generator for std::shuffle and the <random> distributions.
struct RandomGenerator {
    using result_type = uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<int32_t>::max(); }
    result_type operator()() const { return static_cast<result_type>(randomBits()); }
};

} // namespace KVUtils
