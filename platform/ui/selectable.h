#pragma once
// Base of the widgets a player operates. A widget that is not interactable still stops the
// ray test (it is drawn) but ignores presses, clicks and drags.

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/graphic.h"

namespace plat::ui {

class Selectable : public plat::Component {
  public:
    bool interactable = true;
    plat::Ref<Graphic> targetGraphic;
    plat::WidgetBindings bindings;

    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace plat::ui
