#pragma once
// Something drawn on a canvas: a colour, and whether the ray test can hit it.

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace plat::ui {

using Color = plat::Color;

class Canvas;
class RectTransform;

class Graphic : public plat::Component {
  public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
};

}  // namespace plat::ui
