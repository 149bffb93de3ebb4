/*
 * Gives concrete layout groups the shared steps for measuring and placing children. A group
 * collects its children with layoutChildren, finds where a block begins through startOffset, and
 * writes the result into a child's RectTransform with setChildAlongAxis. layoutSizesOf carries
 * sizes the other way: a parent group or size fitter calls it to learn what a rectangle needs,
 * which may in turn ask that object's own group.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/rect_transform.h"

namespace plat::ui {

std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (plat::GameObject* child : gameObject().children()) {
        if (!child->activeInHierarchy() || child->destroyPending()) continue;
        auto* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        auto* e = child->getComponent<LayoutElement>();
        if (e && e->enabled() && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

glm::vec2 LayoutGroup::ownSize() const {
    auto* rt = getComponent<RectTransform>();
    return rt ? rt->rectSize() : glm::vec2(0.0f);
}

float LayoutGroup::alignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    // The anchors are numbered row by row, three to a row, so the remainder is the column and the
    // quotient the row: MiddleRight is 5, giving 1.0 across and 0.5 down.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::startOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required =
        requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float surplus = ownSize()[axis] - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos,
                                    std::optional<float> size) {
    float s = size ? *size : child.sizeDelta[axis];
    // Left edge for x, top edge for y.
    float edge = axis == 0 ? 0.0f : 1.0f;
    child.anchorMin[axis] = edge;
    child.anchorMax[axis] = edge;
    child.sizeDelta[axis] = s;
    // On the y axis, pos 10, size 40 and pivot 0.5 give -30, which puts the child's top edge 10
    // below the parent's top.
    child.anchoredPosition[axis] =
        axis == 0 ? pos + s * child.pivot[axis] : -pos - s * (1.0f - child.pivot[axis]);
}

void LayoutGroup::setPadding(std::vector<float> v) {
    if (v.size() != 4) {
        plat::logWarning(describe() + ": padding takes 4 numbers (left, right, top, bottom), got " +
                         std::to_string(v.size()));
        return;
    }
    padding = {v[0], v[1], v[2], v[3]};
}

LayoutSizes layoutSizesOf(const RectTransform& rect, int axis) {
    LayoutSizes s;
    auto* group = rect.getComponent<LayoutGroup>();
    if (group && group->enabled()) s = group->sizes(axis);
    auto* e = rect.getComponent<LayoutElement>();
    if (e && e->enabled()) {
        float min = axis == 0 ? e->minWidth : e->minHeight;
        float preferred = axis == 0 ? e->preferredWidth : e->preferredHeight;
        float flexible = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (min >= 0.0f) s.min = min;
        if (preferred >= 0.0f) s.preferred = preferred;
        if (flexible >= 0.0f) s.flexible = flexible;
    }
    // An element may raise the minimum alone, so preferred is lifted to match: a group preferring
    // 80 under an element minimum of 120 reports 120.
    s.preferred = std::max(s.min, s.preferred);
    return s;
}

}  // namespace plat::ui
