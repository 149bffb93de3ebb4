#pragma once
// Pointer events and the interfaces of the components that take them. The event system
// sends each to the first object, from the one hit upwards through its parents, that has an
// active and enabled component taking it.

#include <glm/vec2.hpp>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace plat::ui {

struct PointerEventData {
    int pointerId = 0;  // a finger id, -1 for the mouse, below -1 for test drivers
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // since the last event
    glm::vec2 pressPosition{0.0f};
    plat::Ref<plat::GameObject> pointerPress;     // what took the press (or the click)
    plat::Ref<plat::GameObject> rawPointerPress;  // what was hit
    plat::Ref<plat::GameObject> pointerDrag;      // what takes the drag
    bool dragging = false;
    bool eligibleForClick = false;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};
// Selection: the one object that keys go to (an input field being typed in).
class SelectHandler {
  public:
    virtual ~SelectHandler() = default;
    virtual void selected() = 0;
};
class DeselectHandler {
  public:
    virtual ~DeselectHandler() = default;
    virtual void deselected() = 0;
};

}  // namespace plat::ui
