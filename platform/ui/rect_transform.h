#pragma once
// The rectangle of an interface object, placed in its parent's rectangle by anchors (as
// fractions of the parent), a pivot (as a fraction of itself), an anchored position (pivot
// from the anchor point) and a size delta (its size beyond the anchors' span). Units are the
// canvas's: screen pixels divided by the canvas's scale factor. Screen coordinates start at
// the bottom-left corner, y up.

#include <glm/vec2.hpp>

#include "platform/core/component.h"

namespace plat::ui {

class Canvas;

struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Edges included.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    ScreenRect scaled(float factor) const { return {min * factor, max * factor}; }
};

class RectTransform : public plat::Component {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    // Where these settings put the rectangle inside a parent rectangle (canvas units).
    ScreenRect rectIn(const ScreenRect& parent) const;
    // Its rectangle and its parent's, in canvas units from the screen's corner; a root
    // canvas covers the screen.
    ScreenRect canvasRect() const;
    ScreenRect parentCanvasRect() const;
    // In screen pixels.
    ScreenRect screenRect() const { return canvasRect().scaled(scaleFactor()); }
    // Width and height in canvas units.
    glm::vec2 rectSize() const { return canvasRect().size(); }

    // The pivot's place on the screen, in pixels; setting it moves the anchored position.
    glm::vec2 position() const;
    void setPosition(glm::vec2 screenPoint);
    // Makes the rectangle `size` wide (axis 0) or high (axis 1) whatever its anchors.
    void setSizeWithCurrentAnchors(int axis, float size);

    // The scale of the root canvas above it (1 without one).
    float scaleFactor() const;
    // The nearest canvas on it or above it.
    Canvas* canvas() const;
    bool isCanvasRoot() const;
};

}  // namespace plat::ui
