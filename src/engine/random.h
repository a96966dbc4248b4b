#pragma once
// The engine's random source: what particles and other engine effects draw
// their variations from. It is seeded, so a run repeats exactly: tests and the
// headless player seed it, a window run may seed it from the time.
//
// A small permuted congruential generator; the same seed gives the same numbers
// on every machine. Engine thread only.
#include <cstdint>

namespace eng {

class Random {
  public:
    static constexpr uint64_t kDefaultSeed = 0x853c49e6748fea9bULL;

    // The process-wide source.
    static Random& instance();

    explicit Random(uint64_t seed = kDefaultSeed) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t nextU32();
    // [0, 1)
    float nextFloat();
    // [-1, 1)
    float nextSigned() { return nextFloat() * 2.0f - 1.0f; }
    // [0, n) for n > 0, else 0.
    uint32_t below(uint32_t n);

  private:
    uint64_t state_ = 0;
    uint64_t seed_ = kDefaultSeed;
};

} // namespace eng
