#pragma once
// A colour gradient over [0, 1]: colour keys and alpha keys, each sorted by time, sampled
// with evaluate. Between keys the colour blends linearly (Blend) or takes the next key's
// value (Fixed); before the first key and after the last one the end key holds. No colour
// keys read as white, no alpha keys as opaque.
//
// Authored as {"mode": "Blend", "colorKeys": [{"time": 0, "color": "#1A2440"}, ...],
//              "alphaKeys": [{"time": 0, "alpha": 1}, ...]}  (every key optional; times in
// [0, 1]; a colour in any of the colour forms of field.h).

#include <vector>

#include "platform/core/color.h"

namespace plat {

struct GradientColorKey {
    float time = 0.0f;
    Color color;
    bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
    float time = 0.0f;
    float alpha = 1.0f;
    bool operator==(const GradientAlphaKey&) const = default;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
  public:
    Gradient() = default;
    // The keys are sorted by time (keys of equal time keep their order).
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);

    Color evaluate(float time) const;

    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    GradientMode mode() const { return mode_; }
    bool operator==(const Gradient&) const = default;

  private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
    GradientMode mode_ = GradientMode::Blend;
};

}  // namespace plat
