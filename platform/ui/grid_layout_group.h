#pragma once
// Children in a grid of equal cells, filled row by row (or column by column) from a
// corner. Without a constraint as many columns fit as the width allows.

#include <glm/vec2.hpp>

#include "platform/ui/layout_group.h"

namespace plat::ui {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
  public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    LayoutSizes sizes(int axis) const override;
    void arrange() override;
};

}  // namespace plat::ui
