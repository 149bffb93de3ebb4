#pragma once
// Muffles the sound of the source on the same object while enabled.

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"

namespace plat::media {

class AudioLowPassFilter : public plat::Component {
  public:
    float cutoffFrequency() const { return cutoff_; }
    void setCutoffFrequency(float hz) {
        if (std::isfinite(hz)) cutoff_ = std::clamp(hz, 10.0f, 22000.0f);
    }
    float resonanceQ() const { return resonance_; }
    void setResonanceQ(float q) {
        if (std::isfinite(q)) resonance_ = std::clamp(q, 1.0f, 10.0f);
    }

  private:
    float cutoff_ = 5000.0f;
    float resonance_ = 1.0f;
};

}  // namespace plat::media
