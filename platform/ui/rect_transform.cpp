/*
 * Turns anchors, pivot and size delta into rectangles, and screen positions or wanted sizes back
 * into those settings. canvasRect and parentCanvasRect call each other up the parent chain until
 * they reach a root canvas or a parent without a RectTransform, where the screen size divided by
 * the scale is used. Nothing is cached, so a changed ancestor shows in the next call.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input.h"

namespace plat::ui {

ScreenRect RectTransform::rectIn(const ScreenRect& parent) const {
    glm::vec2 span = parent.size();
    glm::vec2 lo = parent.min + anchorMin * span;
    glm::vec2 hi = parent.min + anchorMax * span;
    // In a parent 200 wide, anchors 0 and 1 with a size delta of -20 give a width of 180; with a
    // centred pivot it runs from 10 to 190.
    glm::vec2 size = (hi - lo) + sizeDelta;
    glm::vec2 pivotPoint = lo + (hi - lo) * pivot + anchoredPosition;
    glm::vec2 min = pivotPoint - size * pivot;
    return {min, min + size};
}

bool RectTransform::isCanvasRoot() const {
    const Canvas* c = getComponent<Canvas>();
    return c && c->isRootCanvas();
}

Canvas* RectTransform::canvas() const {
    return gameObject().getComponentInParent<Canvas>();
}

float RectTransform::scaleFactor() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

ScreenRect RectTransform::parentCanvasRect() const {
    plat::GameObject* parent = gameObject().parent();
    if (parent) {
        if (auto* rt = parent->getComponent<RectTransform>()) return rt->canvasRect();
    }
    float scale = scaleFactor();
    return {glm::vec2(0.0f), Input::of(engine().device()).screenSize() / scale};
}

ScreenRect RectTransform::canvasRect() const {
    if (isCanvasRoot()) {
        return {glm::vec2(0.0f), Input::of(engine().device()).screenSize() / scaleFactor()};
    }
    return rectIn(parentCanvasRect());
}

glm::vec2 RectTransform::position() const {
    ScreenRect r = canvasRect();
    return (r.min + r.size() * pivot) * scaleFactor();
}

void RectTransform::setPosition(glm::vec2 screenPoint) {
    float scale = scaleFactor();
    // A root canvas's rectangle ignores its anchored position, so moving it would have no effect.
    // The negated test also rejects a NaN scale.
    if (isCanvasRoot() || !(scale > 0.0f)) return;
    anchoredPosition += (screenPoint - position()) / scale;
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    glm::vec2 parent = parentCanvasRect().size();
    // Inverts the size formula in rectIn: for 150 in a parent 400 wide with anchors 0.25 and 0.75,
    // the delta is -50.
    sizeDelta[axis] = size - parent[axis] * (anchorMax[axis] - anchorMin[axis]);
}

}  // namespace plat::ui
