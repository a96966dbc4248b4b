#include "platform/kv_utils_time.h"

#include "engine/clock.h"
#include "engine/director.h"
#include "engine/scheduler.h"
#include "platform/kv_utils_timer.h"

#include <ctime>
#include <unordered_map>

namespace KVUtils {

namespace {

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::unordered_map<std::string, int64_t, StringHash, std::equal_to<>> g_lastClicks;
unsigned g_delayCounter = 0;

// The 48-bit generator of drand48: x' = (a x + c) mod 2^48.
constexpr uint64_t kLcgA = 0x5DEECE66DULL;
constexpr uint64_t kLcgC = 0xBULL;
constexpr uint64_t kLcgMask = (uint64_t{1} << 48) - 1;
uint64_t g_lcgState = 0x1234ABCD330EULL; // srand48(0x1234ABCD), the C library's start
std::optional<int64_t> g_fixedSeed;

} // namespace

int64_t millisecond() {
    return eng::Clock::instance().nowMillis();
}

bool canClick(std::string_view key, int64_t intervalMs) {
    const int64_t now = millisecond();
    auto it = g_lastClicks.find(key);
    if (it == g_lastClicks.end()) {
        g_lastClicks.emplace(std::string(key), now);
        return true;
    }
    if (now - it->second > intervalMs) {
        it->second = now;
        return true;
    }
    return false;
}

void resetClickThrottles() {
    g_lastClicks.clear();
}

std::string delayExecute(float seconds, std::function<void()> job) {
    std::string key = "_utilsTimer" + std::to_string(++g_delayCounter);
    if (!job) return key;
    eng::Director::instance().scheduler().scheduleOnce(
        KVUtilsTimer::shared(), key, [job = std::move(job)](float) { job(); }, seconds);
    return key;
}

void cancelDelayedJobs() {
    eng::Director::instance().scheduler().unscheduleAllForTarget(KVUtilsTimer::shared());
}

void setRandomSeed(std::optional<int64_t> seed) {
    g_fixedSeed = seed;
}

void randomize() {
    if (g_fixedSeed) {
        seedRandom(*g_fixedSeed);
    } else if (eng::Clock::instance().mode() == eng::Clock::Mode::Fixed) {
        // A scripted run: the fixed clock, so it repeats.
        seedRandom(millisecond() / 1000);
    } else {
        // The window's clock starts at the same reading every run; the seconds
        // of the calendar make each run different.
        seedRandom(static_cast<int64_t>(std::time(nullptr)));
    }
}

void seedRandom(int64_t seed) {
    // As srand48: the low 32 bits of the seed above the constant 0x330E.
    g_lcgState = ((static_cast<uint64_t>(seed) & 0xFFFFFFFFULL) << 16 | 0x330EULL) & kLcgMask;
}

long randomBits() {
    g_lcgState = (kLcgA * g_lcgState + kLcgC) & kLcgMask;
    return static_cast<long>(g_lcgState >> 17);
}

int randomInt(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(randomBits() % n);
}

} // namespace KVUtils
