#pragma once
// A button: a click raises onClick, unless it is not interactable.

#include "platform/ui/pointer.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widget_signal.h"

namespace plat::ui {

class Button : public Selectable, public PointerClickHandler {
  public:
    WidgetSignal<> onClick{plat::WidgetEvent::Click};

    // A click as the event system delivers it.
    void onPointerClick(PointerEventData&) override {
        if (isInteractable()) onClick.raise(bindings);
    }
};

}  // namespace plat::ui
