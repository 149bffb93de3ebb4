#pragma once
// Base of the widgets a player operates. A widget that is not interactable still stops the
// ray test (it is drawn) but ignores presses, clicks and drags.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/authored_bindings.h"
#include "platform/ui/graphic.h"

namespace plat::ui {

class Selectable : public plat::Component {
  public:
    std::string typeName() const override { return "Selectable"; }

    bool interactable = true;
    plat::Ref<Graphic> targetGraphic;
    AuthoredBindings bindings;

    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace plat::ui
