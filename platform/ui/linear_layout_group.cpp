/*
 * Lays children out in a line on one axis and side by side within the same band on the other.
 * sizes reports the total need to whatever lays out the group, and arrangeAxis uses that total to
 * share the actual room among the children. Both go through childSizes, so measuring and placing
 * agree on what a child asks for. The vertical_ flag is the one difference between a row and a
 * column.
 */
#include "platform/ui/linear_layout_group.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"

namespace plat::ui {

LayoutSizes LinearLayoutGroup::childSizes(const RectTransform& child, int axis) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    LayoutSizes s;
    if (control) {
        s = layoutSizesOf(child, axis);
    } else {
        // The group does not resize this child, so its current sizeDelta serves as both minimum
        // and preferred; any flexibility then widens its cell, not the child.
        s.min = s.preferred = child.sizeDelta[axis];
    }
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

LayoutSizes LinearLayoutGroup::sizes(int axis) const {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    // For a column (vertical_ true) this is true on axis 0 and false on axis 1; for a row it is
    // the reverse.
    bool across = vertical_ != (axis == 1);  // the axis the children do not follow each other on
    LayoutSizes total{pad, pad, 0.0f};
    std::vector<RectTransform*> children = layoutChildren();
    for (RectTransform* child : children) {
        LayoutSizes s = childSizes(*child, axis);
        if (across) {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    if (!across && !children.empty()) {
        // The loop added a spacing after each child, including the last. Three children of 30 with
        // spacing 5 and padding 10 reach 115, and 110 once one spacing is taken off. An empty
        // group must skip this, or it would report less than its padding.
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void LinearLayoutGroup::arrangeAxis(int axis) {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool across = vertical_ != (axis == 1);
    float size = ownSize()[axis];
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    float alignment = alignmentOnAxis(axis);
    std::vector<RectTransform*> children = layoutChildren();
    if (across) {
        float inner = size - pad;
        for (RectTransform* child : children) {
            LayoutSizes s = childSizes(*child, axis);
            // A flexible child may fill the inner room, while others stop at their preferred size:
            // with 180 inside and a preferred size of 100, the cell is 180 or 100. The minimum
            // wins even if it overflows.
            float upper = s.flexible > 0.0f ? size : s.preferred;
            float required = inner < s.min ? s.min : (inner > upper ? upper : inner);
            float start = startOffset(axis, required);
            if (control) {
                setChildAlongAxis(*child, axis, start, required);
            } else {
                float inCell = (required - child->sizeDelta[axis]) * alignment;
                setChildAlongAxis(*child, axis, start + inCell);
            }
        }
        return;
    }
    LayoutSizes total = sizes(axis);
    float pos = axis == 0 ? padding.left : padding.top;
    float perFlexible = 0.0f;
    float surplus = size - total.preferred;
    if (surplus > 0.0f) {
        if (total.flexible == 0.0f) {
            // With no flexible child to absorb the surplus, the whole block is shifted by the
            // alignment instead. startOffset adds the padding itself, hence the subtraction.
            pos = startOffset(axis, total.preferred - pad);
        } else {
            perFlexible = surplus / total.flexible;
        }
    }
    float minToPreferred = 0.0f;
    if (total.min != total.preferred) {
        // In a tight group each child moves the same fraction from minimum to preferred: size 150
        // between totals of 100 and 200 gives 0.5. The test above avoids dividing by zero.
        minToPreferred = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    }
    for (RectTransform* child : children) {
        LayoutSizes s = childSizes(*child, axis);
        float childSize = s.min + (s.preferred - s.min) * minToPreferred + s.flexible * perFlexible;
        if (control) {
            setChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float inCell = (childSize - child->sizeDelta[axis]) * alignment;
            setChildAlongAxis(*child, axis, pos + inCell);
        }
        pos += childSize + spacing;
    }
}

void LinearLayoutGroup::arrange() {
    arrangeAxis(0);
    arrangeAxis(1);
}

}  // namespace plat::ui
