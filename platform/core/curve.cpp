/*
 * Sorts curve keys once at construction, then samples them by binary search and cubic
 * interpolation.
 */
#include "platform/core/curve.h"

#include <algorithm>
#include <cmath>

namespace plat {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // A NaN time would otherwise read the last key.
    if (std::isnan(time)) time = keys_.front().time;
    // Finds the first key strictly later than time, so among keys of equal time the last one wins.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    if (it == keys_.begin()) return keys_.front().value;
    if (it == keys_.end()) return keys_.back().value;
    const CurveKey& a = *(it - 1);
    const CurveKey& b = *it;
    float span = b.time - a.time;
    float s = (time - a.time) / span;  // keys of equal time never form a segment here
    float s2 = s * s;
    float s3 = s2 * s;
    // Cubic Hermite basis.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Slopes are per unit of time, so span scales them to s. Keys (0, 0) and (2, 10) with zero
    // slopes give 5 at time 1.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace plat
