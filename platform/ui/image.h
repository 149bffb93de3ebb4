#pragma once
// An image: a sprite (by name; empty draws a plain rectangle), tinted by the colour, and a
// fill amount for bars and cooldowns.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/graphic.h"

namespace plat::ui {

class Image : public Graphic {
  public:
    std::string sprite;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount) {
        if (std::isfinite(amount)) fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
    }

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace plat::ui
