#pragma once
// Scales a root canvas: a constant factor, or one that fits a reference resolution to the
// screen, matching its width (0), its height (1) or a blend of the two.

#include <cmath>

#include <glm/vec2.hpp>

#include "platform/core/component.h"

namespace plat::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public plat::Component {
  public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;

    float factorFor(glm::vec2 screen) const {
        if (uiScaleMode == ScaleMode::ConstantPixelSize)
            return scaleFactor > 0.0f ? scaleFactor : 1.0f;
        if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f)) return 1.0f;
        // Blend in log space, so that matching halfway treats doubling and halving alike.
        float w = std::log2(screen.x / referenceResolution.x);
        float h = std::log2(screen.y / referenceResolution.y);
        float m = matchWidthOrHeight < 0.0f
                      ? 0.0f
                      : (matchWidthOrHeight > 1.0f ? 1.0f : matchWidthOrHeight);
        return std::exp2(w + (h - w) * m);
    }
};

}  // namespace plat::ui
