/*
 * Scrolls by changing the content's anchored position; the normalised position is not stored but
 * worked out from the content and viewport rectangles when asked for. Setters and drags both
 * compare that value before and after their change and raise onValueChanged once if it differs. A
 * drag counts only between onBeginDrag and onEndDrag.
 */
#include "platform/ui/scroll_rect.h"

#include <cmath>

#include "platform/core/game_object.h"

namespace plat::ui {

ScreenRect ScrollRect::viewRect() const {
    if (viewport) return viewport->canvasRect();
    auto* own = getComponent<RectTransform>();
    return own ? own->canvasRect() : ScreenRect{};
}

glm::vec2 ScrollRect::contentSize() const {
    return content ? content->rectSize() : glm::vec2(0.0f);
}

float ScrollRect::normalizedOn(int axis) const {
    if (!content) return 0.0f;
    ScreenRect view = viewRect();
    ScreenRect c = content->canvasRect();
    float hidden = c.size()[axis] - view.size()[axis];
    // Content that fits has no range to divide by, so the result is just one end or the other.
    if (hidden <= 0.0f) return view.min[axis] > c.min[axis] ? 1.0f : 0.0f;
    // Content 300 wide behind a viewport of 100 hides 200; with its left edge 50 left of the
    // viewport's, the position is 0.25.
    return (view.min[axis] - c.min[axis]) / hidden;
}

glm::vec2 ScrollRect::normalizedPosition() const {
    return {normalizedOn(0), normalizedOn(1)};
}

void ScrollRect::setNormalizedOn(int axis, float value) {
    // A non-finite value leaves this axis where it is. Finite values are not clamped, so one
    // outside 0 to 1 moves the content past its ends.
    if (!content || !std::isfinite(value)) return;
    ScreenRect view = viewRect();
    ScreenRect c = content->canvasRect();
    float hidden = c.size()[axis] - view.size()[axis];
    float wantedMin = view.min[axis] - value * hidden;
    content->anchoredPosition[axis] += wantedMin - c.min[axis];
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
    glm::vec2 before = normalizedPosition();
    setNormalizedOn(0, position.x);
    setNormalizedOn(1, position.y);
    if (normalizedPosition() != before) onValueChanged.raise(bindings, normalizedPosition());
}

void ScrollRect::setHorizontalNormalizedPosition(float v) {
    setNormalizedPosition({v, verticalNormalizedPosition()});
}

void ScrollRect::setVerticalNormalizedPosition(float v) {
    setNormalizedPosition({horizontalNormalizedPosition(), v});
}

void ScrollRect::onBeginDrag(PointerEventData&) {
    // A drag begun while the view is inactive or has no content stays ignored until the next
    // begin.
    dragging_ = isActiveAndEnabled() && content;
}

void ScrollRect::onDrag(PointerEventData& e) {
    if (!dragging_ || !content) return;
    glm::vec2 before = normalizedPosition();
    float scale = content->scaleFactor();
    ScreenRect view = viewRect();
    ScreenRect c = content->canvasRect();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        // Pointer deltas are in screen pixels, while anchored positions are in canvas units.
        float moveBy = e.delta[axis] / scale;
        if (movementType != MovementType::Unrestricted) {
            float hidden = c.size()[axis] - view.size()[axis];
            if (hidden <= 0.0f) continue;  // nothing to scroll on this axis
            // Keep the viewport inside the content.
            float lowest = view.max[axis] - c.max[axis];   // content moved down to its end
            float highest = view.min[axis] - c.min[axis];  // content moved up to its start
            // With a viewport from 0 to 100 and content from -50 to 250, the limits are -150 and
            // 50, so a move of 80 becomes 50. The limits lie exactly hidden apart, so the check
            // above keeps them in order.
            moveBy = std::fmin(std::fmax(moveBy, lowest), highest);
        }
        content->anchoredPosition[axis] += moveBy;
    }
    if (normalizedPosition() != before) onValueChanged.raise(bindings, normalizedPosition());
}

void ScrollRect::onEndDrag(PointerEventData&) {
    dragging_ = false;
}

}  // namespace plat::ui
