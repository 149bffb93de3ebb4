#pragma once
// Pointer and selection events of any interface object, for authored bindings: on-screen
// controls that act while held use the pointer down and up events. It takes drags too, so
// a scroll view above it does not scroll while it is pressed.

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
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
    plat::WidgetBindings bindings;
    WidgetSignal<> pointerDown{plat::WidgetEvent::PointerDown};
    WidgetSignal<> pointerUp{plat::WidgetEvent::PointerUp};
    WidgetSignal<> beginDrag{plat::WidgetEvent::BeginDrag};
    WidgetSignal<> select{plat::WidgetEvent::Select};
    WidgetSignal<> deselect{plat::WidgetEvent::Deselect};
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
