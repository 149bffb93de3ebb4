/*
 * Samples colour and alpha as two independent tracks and joins them into one colour. The
 * constructor sorts both key lists, because the binary search behind evaluate relies on that
 * order. One shared template handles the end keys, the mode and the blending for both tracks.
 */
#include "platform/core/gradient.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// The index of the first key after `time` (keys.size() when none), for keys sorted by time.
template <class Key>
size_t nextKey(const std::vector<Key>& keys, float time) {
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
    return static_cast<size_t>(it - keys.begin());
}

// Where `time` lies between keys a and b, 0..1 (0 for keys of equal time).
float between(float a, float b, float time) {
    return b > a ? std::clamp((time - a) / (b - a), 0.0f, 1.0f) : 1.0f;
}

// With Fixed keys at 0 and 0.5, time 0.25 yields the key at 0.5, but time 0 yields the first key,
// because an exact hit returns that key itself. If several keys share the time, the last of them
// wins.
template <class Key, class Value, class Get, class Mix>
Value sample(const std::vector<Key>& keys, float time, GradientMode mode, Value none, Get get,
             Mix mix) {
    if (keys.empty()) return none;
    // NaN compares false with every key time, so the search would run to the last key.
    if (std::isnan(time)) time = 0.0f;
    size_t next = nextKey(keys, time);
    if (next == 0) return get(keys.front());
    if (next == keys.size()) return get(keys.back());
    const Key& a = keys[next - 1];
    const Key& b = keys[next];
    if (a.time == time) return get(a);
    if (mode == GradientMode::Fixed) return get(b);
    return mix(get(a), get(b), between(a.time, b.time, time));
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)), mode_(mode) {
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    std::stable_sort(colorKeys_.begin(), colorKeys_.end(), byTime);
    std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(), byTime);
}

Color Gradient::evaluate(float time) const {
    auto lerp = [](float a, float b, float f) { return a + (b - a) * f; };
    Color c = sample(
        colorKeys_, time, mode_, Color{1, 1, 1, 1},
        [](const GradientColorKey& k) { return k.color; },
        [&](const Color& a, const Color& b, float f) {
            return Color{lerp(a.r, b.r, f), lerp(a.g, b.g, f), lerp(a.b, b.b, f), 1.0f};
        });
    // Alpha comes from its own keys alone, replacing whatever alpha the colour key carried.
    c.a = sample(
        alphaKeys_, time, mode_, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; }, lerp);
    return c;
}

}  // namespace plat
