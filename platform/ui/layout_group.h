#pragma once
// Base of the layout groups: they place their active children inside their own rectangle,
// top-left first, within padding, aligned by the child alignment, and tell the layout
// around them (a content size fitter, a parent group) what size they need.

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/component.h"

namespace plat::ui {

class RectTransform;

struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class LayoutGroup : public plat::Component {
  public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Authored as [left, right, top, bottom].
    void setPadding(std::vector<float> values);

    // The sizes it needs along an axis (0 width, 1 height), padding included.
    virtual LayoutSizes sizes(int axis) const = 0;
    // Places and sizes the children inside its rectangle.
    virtual void arrange() = 0;

  protected:
    std::vector<RectTransform*> layoutChildren() const;
    glm::vec2 ownSize() const;
    float alignmentOnAxis(int axis) const;
    // Where a block of the given size starts, padding and alignment applied.
    float startOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Pins the child to the top-left corner along the axis, `pos` in from that edge.
    static void setChildAlongAxis(RectTransform& child, int axis, float pos,
                                  std::optional<float> size = std::nullopt);
};

// What an object asks of the layout around it: its own layout group's sizes, overridden by
// its layout element where that sets them.
LayoutSizes layoutSizesOf(const RectTransform& rect, int axis);

}  // namespace plat::ui
