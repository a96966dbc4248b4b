/*
 * Keeps one reading going across two sources: a stored counter moved by hand, or the steady clock
 * plus an offset.
 */
#include "engine/clock.h"

#include <chrono>

namespace eng {

Clock& Clock::instance() {
    static Clock clock;
    return clock;
}

int64_t Clock::steadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Clock::setMode(Mode mode) {
    if (mode == this->mode())
        return;
    // Read before the mode changes, from the old source. At a fixed 5,000,000 with the steady
    // clock at 2,000,000 the offset becomes 3,000,000, so the next reading is again 5,000,000.
    int64_t now = nowMicros();
    if (mode == Mode::Monotonic)
        monotonicBase_.store(now - steadyMicros(), std::memory_order_relaxed);
    else
        fixedMicros_.store(now, std::memory_order_relaxed);
    mode_.store(mode, std::memory_order_relaxed);
}

int64_t Clock::nowMicros() const {
    if (mode() == Mode::Fixed)
        return fixedMicros_.load(std::memory_order_relaxed);
    return monotonicBase_.load(std::memory_order_relaxed) + steadyMicros();
}

void Clock::advanceMicros(int64_t micros) {
    if (mode() == Mode::Fixed && micros > 0)
        fixedMicros_.fetch_add(micros, std::memory_order_relaxed);
}

void Clock::reset() {
    // The monotonic offset can stay as it is, since setMode works it out anew when leaving fixed
    // mode.
    mode_.store(Mode::Fixed, std::memory_order_relaxed);
    fixedMicros_.store(kStartMicros, std::memory_order_relaxed);
}

} // namespace eng
