#pragma once
// Widget bindings: what a widget calls when one of its events happens, authored in scene and
// prefab files or made in code. Each binding names a target object, a registered component
// type on it, one of that type's operations and the argument: a constant (none, bool, int,
// float, string, object reference) or the widget's dynamic value (a slider's float, a
// toggle's bool, an input field's text, a dropdown's index).
//
//   JSON, in a widget component's fields:
//   "bindings": {"click": [{"target": "Menu", "component": "MenuController",
//                           "operation": "ShowScreen", "argument": "Play"}],
//                "valueChanged": [{"target": 12, "component": "Volume",
//                                  "operation": "SetLevel", "dynamic": true}]}
//
//   A widget holds `plat::WidgetBindings bindings;`, registers it as a field and calls
//   `bindings.raise(plat::WidgetEvent::Click)` or `raise(WidgetEvent::ValueChanged, Value(v))`.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/operation.h"
#include "platform/core/value.h"

namespace plat {

enum class WidgetEvent : uint8_t {
    Click,
    ValueChanged,
    PointerDown,
    PointerUp,
    BeginDrag,
    EndEdit,
    Select,
    Deselect,
    AdReward,
    AdFailure,
};
inline constexpr size_t kWidgetEventCount = 10;

// The authored names: "click", "valueChanged", "pointerDown", "pointerUp", "beginDrag",
// "endEdit", "select", "deselect", "adReward", "adFailure".
std::string_view widgetEventName(WidgetEvent event);
std::optional<WidgetEvent> widgetEventFromName(std::string_view name);

struct Binding {
    Ref<GameObject> target;
    std::string component;  // a registered component type name (or interface name)
    std::string operation;  // one of that type's registered operations
    OperationArg argument;  // the constant argument; none when dynamic
    bool dynamic = false;   // pass the widget's value instead
};

// Calls the binding: finds the target's component by registered name, converts the argument
// (the dynamic value when the binding is dynamic; an int is accepted for a float), and calls
// the operation inside the device's exception guard. A missing target, component or
// operation, or an argument of the wrong kind, logs a warning and skips the call. Returns
// whether the operation ran (it may still have thrown; that is logged).
bool invoke(const Binding& binding, const Value& dynamicValue = {});

// The bindings of one widget, a list per event, called in list order.
class WidgetBindings {
  public:
    std::vector<Binding>& on(WidgetEvent event) { return lists_[static_cast<size_t>(event)]; }
    const std::vector<Binding>& on(WidgetEvent event) const {
        return lists_[static_cast<size_t>(event)];
    }
    void add(WidgetEvent event, Binding binding) { on(event).push_back(std::move(binding)); }
    bool empty() const;

    // Invokes every binding of the event over a copy of its list (a called operation may
    // change the bindings); one failing binding does not stop the rest.
    void raise(WidgetEvent event, const Value& dynamicValue = {}) const;

  private:
    std::array<std::vector<Binding>, kWidgetEventCount> lists_;
};

}  // namespace plat
