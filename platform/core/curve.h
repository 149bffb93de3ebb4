#pragma once
// A curve of one value over time: keys (time, value and the slopes into and out of the key)
// sorted by time, sampled with evaluate. Between two keys the value follows the cubic
// Hermite segment their value and slopes describe; before the first key and after the last
// one the end key's value holds. An empty curve reads 0.
//
// Authored as a list of keys: [{"time": 0, "value": 0.2, "inTangent": 0, "outTangent": 1.5},
// ...] (slopes optional, 0 when left out).

#include <vector>

namespace plat {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope (value per time) arriving at the key
    float outTangent = 0.0f;  // slope leaving it
    bool operator==(const CurveKey&) const = default;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // The keys are sorted by time (keys of equal time keep their order).
    explicit AnimationCurve(std::vector<CurveKey> keys);

    float evaluate(float time) const;

    const std::vector<CurveKey>& keys() const { return keys_; }
    bool operator==(const AnimationCurve&) const = default;

  private:
    std::vector<CurveKey> keys_;
};

}  // namespace plat
