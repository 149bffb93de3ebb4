#pragma once
// The interface's event system on one device: the ray test, pointer routing and the
// selection.
//
// Ray test: every raycast-target graphic under a screen point, topmost first. Higher canvas
// sort orders are on top; within an order, what is drawn later (a later sibling, a child
// over its parent, a later canvas) is on top. Inactive objects, disabled components and
// disabled canvases take no part, and a RectMask2D clips its descendants.
//
// Routing, for touches and the mouse each frame and for the test drivers: a press goes to
// the first pointer-down taker from the hit object up (or else the first click taker); the
// release goes back to it and clicks it when it is still the click taker under the pointer
// and no drag took over; a move beyond the drag threshold begins a drag on the first drag
// taker. A press also selects the first selectable taker under it (ending the edit of the
// one selected before).

#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace plat::ui {

class Input;

struct RaycastResult {
    plat::Ref<plat::GameObject> gameObject;
    plat::Ref<Graphic> graphic;
    int sortingOrder = 0;
    int depth = 0;  // drawing order, later on top
};

// What a test driver did: ok, or why it could not.
struct DriveResult {
    bool ok = true;
    std::string reason;
    explicit operator bool() const { return ok; }
    static DriveResult fail(std::string why) { return {false, std::move(why)}; }
};

class EventSystem {
  public:
    explicit EventSystem(plat::Device& device) : device_(device) {}
    static EventSystem& of(plat::Device& device);
    static EventSystem& current();

    std::vector<RaycastResult> raycastAll(glm::vec2 screenPoint) const;
    // The topmost object hit, or null.
    plat::GameObject* hitAt(glm::vec2 screenPoint) const;

    plat::GameObject* selected() const { return selected_.get(); }
    void setSelected(plat::GameObject* object);
    // True while a selection change is delivering its deselect and select: a handler of the
    // old selection's deselection that clears the selection would undo the new one.
    bool alreadySelecting() const { return selecting_; }

    float dragThreshold = 10.0f;  // pixels

    // Test drivers. They act on the object as if the pointer were over its centre (not
    // through the ray test), and fail when the object is inactive or off any enabled canvas.
    DriveResult click(plat::GameObject& object);
    DriveResult pointerDown(plat::GameObject& object);
    DriveResult pointerUp(plat::GameObject& object);
    // Press on the object at `from`, move in steps to `to`, release there.
    DriveResult drag(plat::GameObject& object, glm::vec2 from, glm::vec2 to, int steps = 4);
    // Select an input field, replace its text by typing, and end the edit.
    DriveResult type(plat::GameObject& object, const std::string& text);
    // Why the object cannot take pointer input now, or empty.
    std::string unreachable(const plat::GameObject& object) const;

    // Routes this frame's touches and mouse events (the input phase calls it).
    void process(const Input& input);

  private:
    void press(PointerEventData& p, plat::GameObject* over, glm::vec2 at);
    void move(PointerEventData& p, glm::vec2 to);
    void release(PointerEventData& p, plat::GameObject* over, glm::vec2 at);
    glm::vec2 centreOf(const plat::GameObject& object) const;

    plat::Device& device_;
    plat::Ref<plat::GameObject> selected_;
    bool selecting_ = false;
    std::map<int, PointerEventData> pointers_;   // by finger id, -1 the mouse
    std::map<uint64_t, PointerEventData> held_;  // driver presses, by object id
    int nextDriverPointer_ = -2;
};

}  // namespace plat::ui
