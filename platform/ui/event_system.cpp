/*
 * Turns touches, mouse events and scripted actions into pointer events on scene objects. Real
 * input and the scripted pointer calls share the same path of press, move and release, and one
 * PointerEventData per pointer carries the state between them: who took the press, who takes the
 * drag and whether a click may still follow. For real input a ray test over the active root
 * canvases picks the front object, and each kind of event then climbs from there to the nearest
 * ancestor that handles it. Scripted presses name their object instead, and typing goes straight
 * to the input field.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <optional>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace plat::ui {

namespace {

// The first object, from `o` up through its parents, with an active and enabled H.
template <class H>
plat::GameObject* takerOf(plat::GameObject* o) {
    // The object itself is tried before its parents, so a press on a label inside a button reaches
    // the button when the label has no handler of its own.
    for (; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!c->destroyPending() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) {
                return o;
            }
        }
    }
    return nullptr;
}

// Calls fn on every active and enabled H of the object, each inside the device's guard.
template <class H, class F>
void send(plat::Device& device, plat::GameObject* o, F&& fn) {
    if (!o) return;
    // References are gathered first because a handler may change the object's component list; each
    // one is checked again just before its call.
    std::vector<plat::Ref<plat::Component>> components;
    for (const auto& c : o->components())
        components.emplace_back(c.get());
    for (const auto& ref : components) {
        plat::Component* c = ref.get();
        if (!c || c->destroyPending() || !c->isActiveAndEnabled()) continue;
        if (H* h = dynamic_cast<H*>(c)) device.guarded(c, "pointer", [&] { fn(*h); });
    }
}

// Walks canvas trees parent first, collecting the graphics under the point in canvas units. The
// depth count runs on across all roots, so an object visited later ranks above earlier ones of
// equal sorting order.
struct Walker {
    glm::vec2 point;
    std::vector<RaycastResult>& hits;
    int depth = 0;

    // Clip and order are passed by value, so a mask or an overriding canvas affects its own
    // subtree and not its siblings. An early return drops the whole subtree.
    void visit(plat::GameObject& o, const ScreenRect& parent, std::optional<ScreenRect> clip,
               int order, bool root) {
        if (!o.activeInHierarchy() || o.destroyPending()) return;
        auto* canvas = o.getComponent<Canvas>();
        if (canvas && !canvas->enabled()) return;
        if (canvas && !root && canvas->overrideSorting) order = canvas->sortingOrder;
        auto* rt = o.getComponent<RectTransform>();
        // A root canvas takes the rectangle it was given, the full screen, whatever its own
        // RectTransform says.
        ScreenRect rect = root || !rt ? parent : rt->rectIn(parent);
        auto* mask = o.getComponent<RectMask2D>();
        if (mask && mask->enabled()) {
            ScreenRect r = rect;
            // Nested masks intersect: a clip from 0 to 100 and a mask from 60 to 150 leave 60 to
            // 100.
            if (clip) r = {glm::max(clip->min, rect.min), glm::min(clip->max, rect.max)};
            clip = r;
        }
        bool inside = rect.contains(point) && (!clip || clip->contains(point));
        for (Graphic* g : o.getComponents<Graphic>()) {
            if (inside && g->enabled() && g->raycastTarget) {
                hits.push_back(
                    {plat::Ref<plat::GameObject>(&o), plat::Ref<Graphic>(g), order, depth});
            }
        }
        ++depth;
        // Children are visited even when the point is outside this object, since a child's
        // rectangle may reach beyond its parent's.
        for (plat::GameObject* child : o.children())
            visit(*child, rect, clip, order, false);
    }
};

}  // namespace

EventSystem& EventSystem::of(plat::Device& device) {
    return device.subsystem<EventSystem>();
}
EventSystem& EventSystem::current() {
    return of(plat::Device::require());
}

std::vector<RaycastResult> EventSystem::raycastAll(glm::vec2 screenPoint) const {
    std::vector<RaycastResult> hits;
    Walker walker{screenPoint, hits};
    glm::vec2 screen = Input::of(device_).screenSize();
    for (Canvas* root : CanvasRegistry::of(device_).activeRoots()) {
        float scale = root->scaleFactor();
        // Both the point and the screen are converted to canvas units: at scale 2, pixel 400 on a
        // screen 1600 wide becomes 200 of 800.
        walker.point = screenPoint / scale;
        walker.visit(root->gameObject(), {glm::vec2(0.0f), screen / scale}, std::nullopt,
                     root->sortingOrder, true);
    }
    // The front hit comes first. Graphics on one object share a depth, and the stable sort keeps
    // them in component order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

plat::GameObject* EventSystem::hitAt(glm::vec2 screenPoint) const {
    auto hits = raycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front().gameObject.get();
}

void EventSystem::setSelected(plat::GameObject* object) {
    if (selected_.get() == object) return;
    plat::GameObject* old = selected_.get();
    // Stored before the handlers run, so a handler that changes the selection again is compared
    // with the new object, not the old one.
    selected_ = object;
    // Back to the outer change's state on every way out, a throwing handler included.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{selecting_, selecting_};
    // A nested change finds the flag already true and puts back true, so it stays set until the
    // outermost change ends.
    selecting_ = true;
    send<DeselectHandler>(device_, old, [](DeselectHandler& h) { h.deselected(); });
    send<SelectHandler>(device_, object, [](SelectHandler& h) { h.selected(); });
}

// A null object means nothing was hit: the selection is cleared and no press or drag target is
// set.
void EventSystem::press(PointerEventData& p, plat::GameObject* over, glm::vec2 at) {
    p.position = p.pressPosition = at;
    p.delta = glm::vec2(0.0f);
    p.eligibleForClick = true;
    p.dragging = false;
    p.rawPointerPress = over;
    // A press away from the selected object ends its selection; selectables under the
    // pointer select themselves as they take the press.
    if (takerOf<SelectHandler>(over) != selected_.get()) setSelected(nullptr);
    plat::GameObject* target = takerOf<PointerDownHandler>(over);
    if (target) {
        send<PointerDownHandler>(device_, target,
                                 [&](PointerDownHandler& h) { h.onPointerDown(p); });
    } else {
        // An object that handles clicks but not presses must still be recorded as pressed, or
        // release could not match the click to it.
        target = takerOf<PointerClickHandler>(over);
    }
    p.pointerPress = target;
    // Looked up separately from the press: with a button inside a scrolling list, the button can
    // take the press and the list the drag.
    p.pointerDrag = takerOf<DragHandler>(over);
}

void EventSystem::move(PointerEventData& p, glm::vec2 to) {
    p.delta = to - p.position;
    p.position = to;
    plat::GameObject* dragged = p.pointerDrag.get();
    // Distance is taken from where the press began, not from the last position, so a slow drag of
    // many small moves still starts. Until then moves send no events.
    if (dragged && !p.dragging && glm::distance(to, p.pressPosition) >= dragThreshold) {
        send<BeginDragHandler>(device_, dragged, [&](BeginDragHandler& h) { h.onBeginDrag(p); });
        p.dragging = true;
        // A drag taken by another object cancels the press: no click follows.
        if (p.pointerPress.get() != dragged) {
            // When one object holds both the press and the drag this is skipped, and a release
            // over it can still click.
            send<PointerUpHandler>(device_, p.pointerPress.get(),
                                   [&](PointerUpHandler& h) { h.onPointerUp(p); });
            p.eligibleForClick = false;
            // Cleared so that release does not send a second pointer-up.
            p.pointerPress = nullptr;
        }
    }
    if (p.dragging && dragged) {
        send<DragHandler>(device_, dragged, [&](DragHandler& h) { h.onDrag(p); });
    }
}

void EventSystem::release(PointerEventData& p, plat::GameObject* over, glm::vec2 at) {
    // A release at a new place counts as a move first, which may start a drag and cancel the
    // press; pointerPress is therefore read only afterwards.
    if (at != p.position) move(p, at);
    plat::GameObject* pressed = p.pointerPress.get();
    send<PointerUpHandler>(device_, pressed, [&](PointerUpHandler& h) { h.onPointerUp(p); });
    // The click needs the release to lead back to the pressed object: pressing a button and
    // letting go elsewhere gives pointer-up but no click.
    if (pressed && p.eligibleForClick && takerOf<PointerClickHandler>(over) == pressed) {
        send<PointerClickHandler>(device_, pressed,
                                  [&](PointerClickHandler& h) { h.onPointerClick(p); });
    }
    if (p.dragging) {
        send<EndDragHandler>(device_, p.pointerDrag.get(),
                             [&](EndDragHandler& h) { h.onEndDrag(p); });
    }
    p.pointerPress = nullptr;
    p.pointerDrag = nullptr;
    p.rawPointerPress = nullptr;
    p.dragging = false;
    p.eligibleForClick = false;
}

void EventSystem::process(const Input& input) {
    for (const Touch& t : input.touches()) {
        auto it = pointers_.find(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began: {
                PointerEventData& p = pointers_[t.fingerId] = PointerEventData{};
                p.pointerId = t.fingerId;
                press(p, hitAt(t.position), t.position);
                break;
            }
            case TouchPhase::Moved:
                if (it != pointers_.end()) move(it->second, t.position);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (it != pointers_.end()) {
                    // Copied and erased before any handler runs, so the pointer is no longer
                    // listed as down while they do.
                    PointerEventData p = it->second;
                    pointers_.erase(it);
                    release(p, hitAt(t.position), t.position);
                }
                break;
        }
    }
    for (const MouseEvent& m : input.mouseEvents()) {
        if (m.button != 0 && m.kind != MouseEvent::Kind::Move) continue;
        // The mouse shares the map with the fingers under id -1. The entry exists only between
        // press and release, so moves with no button held are ignored.
        auto it = pointers_.find(-1);
        if (m.kind == MouseEvent::Kind::Down) {
            PointerEventData& p = pointers_[-1] = PointerEventData{};
            p.pointerId = -1;
            press(p, hitAt(m.position), m.position);
        } else if (it != pointers_.end()) {
            if (m.kind == MouseEvent::Kind::Move) {
                move(it->second, m.position);
            } else {
                PointerEventData p = it->second;
                pointers_.erase(it);
                release(p, hitAt(m.position), m.position);
            }
        }
    }
}

// An empty result means reachable. It looks at activity and canvases only, so an object covered by
// another still passes. The walk continues to the top because a disabled canvas at any level rules
// the object out.
std::string EventSystem::unreachable(const plat::GameObject& object) const {
    std::string name = "\"" + object.name() + "\"";
    if (object.destroyPending()) return name + " is destroyed";
    if (!object.activeInHierarchy()) return name + " is not active";
    bool onCanvas = false;
    for (const plat::GameObject* o = &object; o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>()) {
            if (!c->enabled()) return name + " is on a disabled canvas";
            onCanvas = true;
        }
    }
    return onCanvas ? std::string() : name + " is not on a canvas";
}

glm::vec2 EventSystem::centreOf(const plat::GameObject& object) const {
    auto* rt = object.getComponent<RectTransform>();
    return rt ? rt->screenRect().center() : glm::vec2(0.0f);
}

DriveResult EventSystem::pointerDown(plat::GameObject& object) {
    if (std::string why = unreachable(object); !why.empty()) return DriveResult::fail(why);
    if (held_.count(object.id()))
        return DriveResult::fail("\"" + object.name() + "\" is already pressed");
    PointerEventData p;
    p.pointerId = nextDriverPointer_--;
    // The object is passed as the one under the pointer with no ray test, so whatever lies over it
    // does not matter.
    press(p, &object, centreOf(object));
    held_[object.id()] = p;
    return {};
}

DriveResult EventSystem::pointerUp(plat::GameObject& object) {
    auto it = held_.find(object.id());
    if (it == held_.end()) return DriveResult::fail("\"" + object.name() + "\" is not pressed");
    PointerEventData p = it->second;
    held_.erase(it);
    // If the object became unreachable while held, the press is released over nothing and no click
    // follows. Reusing the stored position means no move is sent.
    release(p, unreachable(object).empty() ? &object : nullptr, p.position);
    return {};
}

DriveResult EventSystem::click(plat::GameObject& object) {
    DriveResult r = pointerDown(object);
    return r ? pointerUp(object) : r;
}

DriveResult EventSystem::drag(plat::GameObject& object, glm::vec2 from, glm::vec2 to, int steps) {
    if (std::string why = unreachable(object); !why.empty()) return DriveResult::fail(why);
    PointerEventData p;
    p.pointerId = nextDriverPointer_--;
    press(p, &object, from);
    steps = std::max(1, steps);
    // Evenly spaced moves ending at the target: from 0 to 100 in 4 steps gives 25, 50, 75 and 100.
    for (int i = 1; i <= steps; ++i)
        move(p, from + (to - from) * (static_cast<float>(i) / steps));
    // The end of a drag does use the ray test, unlike its start.
    release(p, hitAt(to), to);
    return {};
}

DriveResult EventSystem::type(plat::GameObject& object, const std::string& text) {
    if (std::string why = unreachable(object); !why.empty()) return DriveResult::fail(why);
    // The field must be on this very object; parents and children are not searched. No pointer
    // events are sent.
    auto* field = object.getComponent<InputField>();
    if (!field) return DriveResult::fail("\"" + object.name() + "\" has no input field");
    if (!field->isInteractable()) {
        return DriveResult::fail("\"" + object.name() + "\" is not interactable");
    }
    field->activateInputField();
    field->setText("");
    field->typeText(text);
    field->submit();
    return {};
}

}  // namespace plat::ui
