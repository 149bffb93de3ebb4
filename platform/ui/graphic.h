#pragma once
// Something drawn on a canvas: a colour, and whether the ray test can hit it.

#include <glm/vec4.hpp>

#include "platform/core/component.h"

namespace plat::ui {

using Color = glm::vec4;

class Canvas;
class RectTransform;

class Graphic : public plat::Component {
  public:
    std::string typeName() const override { return "Graphic"; }

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
};

}  // namespace plat::ui
