/*
 * Keeps a four-word generator state that reseed fills from one seed and nextU64 advances. The
 * integer and float draws are built on nextU64, so the order of calls decides what a given seed
 * yields. The static forms draw from the Device's shared generator.
 */
#include "platform/core/random.h"

#include "platform/core/device.h"

namespace plat {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    // k must stay within 1 to 63, as a shift by 64 is undefined.
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::reseed(uint64_t seed) {
    // splitmix advances seed by reference, so the words differ and cannot all be zero, a state
    // nextU64 would never leave.
    for (auto& s : s_)
        s = splitmix(seed);
}

uint64_t Random::nextU64() {
    // xoshiro256**
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int min, int max) {
    // max is exclusive: range(0, 3) gives 0, 1 or 2. An empty or reversed range uses no draw.
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the result unbiased.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = nextU64();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    constexpr uint32_t kSteps = (1u << 24) - 1;
    return static_cast<float>(nextU64() >> 40) / static_cast<float>(kSteps);
}

float Random::range(float min, float max) {
    float v = min + (max - min) * value();
    // Rounding can push v just past a bound; reversed bounds skip the clamp.
    if (min <= max) {
        if (v > max) v = max;
        if (v < min) v = min;
    }
    return v;
}

int Random::Range(int min, int max) {
    return Device::require().random().range(min, max);
}
float Random::Range(float min, float max) {
    return Device::require().random().range(min, max);
}
float Random::Value() {
    return Device::require().random().value();
}

}  // namespace plat
