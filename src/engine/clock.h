#pragma once
// The engine's one clock. Everything that measures time (actions, the scheduler,
// touch timing, throttles, sounds) reads it, so a scripted run repeats exactly.
//
// Fixed mode (the headless player and tests): time moves only when the host
// advances it, by whole ticks. Monotonic mode (the window): time follows the
// system's steady clock. Either way it starts far from zero, because the game's
// own time stamps start at 0 and a clock at 0 would make a first tap look like
// the second half of a double tap, and it runs on while the app is in the
// background.
#include <atomic>
#include <cstdint>

namespace eng {

class Clock {
public:
    enum class Mode { Fixed, Monotonic };

    // Where every clock starts: about eleven days, in microseconds.
    static constexpr int64_t kStartMicros = int64_t{1'000'000'000} * 1000;

    static Clock& instance();

    Mode mode() const { return mode_.load(std::memory_order_relaxed); }
    // Switching keeps the current reading; time goes on from there.
    void setMode(Mode mode);

    int64_t nowMicros() const;
    int64_t nowMillis() const { return nowMicros() / 1000; }
    double nowSeconds() const { return static_cast<double>(nowMicros()) / 1e6; }

    // Fixed mode only: moves time forward (negative amounts are ignored).
    void advanceMicros(int64_t micros);
    void advanceSeconds(double seconds) { advanceMicros(static_cast<int64_t>(seconds * 1e6 + 0.5)); }

    // Back to the start reading in fixed mode (tests and the headless player).
    void reset();

private:
    Clock() = default;
    static int64_t steadyMicros();

    std::atomic<Mode> mode_{Mode::Fixed};
    std::atomic<int64_t> fixedMicros_{kStartMicros};
    std::atomic<int64_t> monotonicBase_{0}; // reading of the clock at steady time 0
};

} // namespace eng
