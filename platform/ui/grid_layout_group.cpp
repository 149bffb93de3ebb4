/*
 * Measures and places children in a grid of equal cells. The sizing pass turns the child count and
 * the constraint into columns or rows, and then into a width or height; the arranging pass works
 * out the same grid against the actual size and sets position and size for each child. With a
 * flexible grid the height depends on the width the group already has, so the width must be
 * settled before the height is asked for.
 */
#include "platform/ui/grid_layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace plat::ui {

namespace {
// Rounds up, so a partly filled line still counts: 7 children in lines of 3 give (7 + 3 - 1) / 3 =
// 3 lines.
int ceilDiv(int a, int b) {
    return b <= 0 ? a : (a + b - 1) / b;
}
}  // namespace

LayoutSizes GridLayoutGroup::sizes(int axis) const {
    int n = static_cast<int>(layoutChildren().size());
    int count = std::max(1, constraintCount);
    if (axis == 0) {
        int minColumns = 1, preferredColumns;
        if (constraint == GridConstraint::FixedColumnCount) {
            minColumns = preferredColumns = count;
        } else if (constraint == GridConstraint::FixedRowCount) {
            minColumns = preferredColumns = ceilDiv(n, count);
        } else {
            // With no constraint the preferred shape is near square, while the minimum stays at
            // one column: 5 children prefer ceil(2.24) = 3 columns.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        auto width = [&](int columns) {
            return padding.horizontal() + (cellSize.x + spacing.x) * columns - spacing.x;
        };
        return {width(minColumns), std::max(width(minColumns), width(preferredColumns)), 0.0f};
    }
    int minRows;
    if (constraint == GridConstraint::FixedColumnCount) {
        minRows = ceilDiv(n, count);
    } else if (constraint == GridConstraint::FixedRowCount) {
        minRows = count;
    } else {
        // The small tolerance stops rounding from losing a column that fits exactly. Width 320,
        // cells of 100 and spacing 10 without padding give 330.001 / 110, so 3 columns.
        float width = ownSize().x;
        int columns = std::max(
            1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                           (cellSize.x + spacing.x))));
        minRows = ceilDiv(n, columns);
    }
    float height = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    return {height, height, 0.0f};
}

void GridLayoutGroup::arrange() {
    std::vector<RectTransform*> children = layoutChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    glm::vec2 size = ownSize();
    int columns = 1, rows = 1;
    int count = std::max(1, constraintCount);
    auto fit = [](float space, float pad, float cell, float gap) {
        if (cell + gap <= 0.0f) return INT_MAX;
        return std::max(1,
                        static_cast<int>(std::floor((space - pad + gap + 0.001f) / (cell + gap))));
    };
    if (constraint == GridConstraint::FixedColumnCount) {
        columns = count;
        // Fewer children than columns leave the single row set above.
        if (n > columns) rows = ceilDiv(n, columns);
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = count;
        if (n > rows) columns = ceilDiv(n, rows);
    } else {
        columns = fit(size.x, padding.horizontal(), cellSize.x, spacing.x);
        rows = fit(size.y, padding.vertical(), cellSize.y, spacing.y);
    }
    // Relies on the order of GridCorner: odd values are the right corners, values from 2 up the
    // lower ones.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perLine, usedX, usedY;
    if (startAxis == GridAxis::Horizontal) {
        perLine = columns;
        usedX = std::clamp(columns, 1, n);
        usedY = std::clamp(rows, 1, ceilDiv(n, perLine));
    } else {
        perLine = rows;
        usedY = std::clamp(rows, 1, n);
        usedX = std::clamp(columns, 1, ceilDiv(n, perLine));
    }
    // Spacing lies only between cells: 3 columns of 100 with spacing 10 need 320, not 330.
    glm::vec2 required{usedX * cellSize.x + (usedX - 1) * spacing.x,
                       usedY * cellSize.y + (usedY - 1) * spacing.y};
    glm::vec2 start{startOffset(0, required.x), startOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x = startAxis == GridAxis::Horizontal ? i % perLine : i / perLine;
        int y = startAxis == GridAxis::Horizontal ? i / perLine : i % perLine;
        // Mirrors the index within the used cells, so filling starts at the chosen corner: of 3
        // columns, column 0 becomes 2.
        if (cornerX == 1) x = usedX - 1 - x;
        if (cornerY == 1) y = usedY - 1 - y;
        setChildAlongAxis(*children[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        setChildAlongAxis(*children[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

}  // namespace plat::ui
