#pragma once
// The device's seeded random source. Deterministic on every platform (no std distributions):
// an int range excludes its maximum, a float range includes it.

#include <cstdint>

namespace plat {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    uint64_t nextU64();
    // [min, max) for ints; max <= min returns min.
    int range(int min, int max);
    // [min, max] for floats.
    float range(float min, float max);
    // [0, 1]
    float value();

    // Current device's source, with the names game code uses.
    static int Range(int min, int max);
    static float Range(float min, float max);
    static float Value();

  private:
    uint64_t s_[4]{};
};

}  // namespace plat
