#pragma once
// Children in a row or a column, `spacing` apart. Along each axis the group either sizes
// the children (from their layout sizes, sharing any spare room by flexibility) or leaves
// their sizes alone; forcing expansion gives every child a share of the spare room.

#include "platform/ui/layout_group.h"

namespace plat::ui {

class LinearLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0.0f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    LayoutSizes sizes(int axis) const override;
    void arrange() override;

  protected:
    explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    LayoutSizes childSizes(const RectTransform& child, int axis) const;
    void arrangeAxis(int axis);

    bool vertical_;
};

class VerticalLayoutGroup : public LinearLayoutGroup {
  public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
  public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

}  // namespace plat::ui
