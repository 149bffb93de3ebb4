#pragma once
// Pointer and selection events of any interface object, for authored bindings: on-screen
// controls that act while held use the pointer down and up events. It takes drags too, so
// a scroll view above it does not scroll while it is pressed.

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/ui/authored_bindings.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget_signal.h"

namespace plat::ui {

class EventTrigger : public plat::Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public SelectHandler,
                     public DeselectHandler {
  public:
    std::string typeName() const override { return "EventTrigger"; }

    AuthoredBindings bindings;
    WidgetSignal<> pointerDown{BindingEvent::PointerDown};
    WidgetSignal<> pointerUp{BindingEvent::PointerUp};
    WidgetSignal<> beginDrag{BindingEvent::BeginDrag};
    WidgetSignal<> select{BindingEvent::Select};
    WidgetSignal<> deselect{BindingEvent::Deselect};
    // Run-time only: every movement of a drag and its end.
    plat::Event<const PointerEventData&> dragged;
    plat::Event<const PointerEventData&> dragEnded;

    void onPointerDown(PointerEventData&) override { pointerDown.raise(bindings); }
    void onPointerUp(PointerEventData&) override { pointerUp.raise(bindings); }
    void onBeginDrag(PointerEventData&) override { beginDrag.raise(bindings); }
    void onDrag(PointerEventData& e) override { dragged(e); }
    void onEndDrag(PointerEventData& e) override { dragEnded(e); }
    void selected() override { select.raise(bindings); }
    void deselected() override { deselect.raise(bindings); }
};

}  // namespace plat::ui
