/*
 * Connects widget events to component operations. raise passes the bindings of one event to
 * invoke, which resolves the target, the component, the operation and then the argument, and gives
 * up with a warning at the first step that fails. Event names and the argument wording of those
 * warnings are translated here too.
 */
#include "platform/core/binding.h"

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace plat {

namespace {

// Indexed by WidgetEvent, so the order must match the enumerators: both lookups below turn a
// position into an event or back.
constexpr std::string_view kEventNames[kWidgetEventCount] = {
    "click",   "valueChanged", "pointerDown", "pointerUp", "beginDrag",
    "endEdit", "select",       "deselect",    "adReward",  "adFailure",
};

// The widget's value as the operation's argument kind, if it can be one.
std::optional<OperationArg> fromDynamic(const Value& v, ArgKind kind) {
    // None drops whatever the widget sends, so a dynamic binding can call an operation without an
    // argument. An int widens for a float operation: a dropdown index 2 arrives as 2.0.
    switch (kind) {
        case ArgKind::None:
            return OperationArg{};
        case ArgKind::Bool:
            if (auto b = v.asBool()) return OperationArg{*b};
            break;
        case ArgKind::Int:
            if (auto i = v.asInt()) return OperationArg{*i};
            if (auto b = v.asByte()) return OperationArg{static_cast<int32_t>(*b)};
            break;
        case ArgKind::Float:
            if (auto f = v.asFloat()) return OperationArg{*f};
            if (auto i = v.asInt()) return OperationArg{static_cast<float>(*i)};
            break;
        case ArgKind::String:
            if (auto s = v.asString()) return OperationArg{*s};
            break;
        // A widget value never becomes an object reference, so a dynamic binding to such an
        // operation ends in invoke's warning.
        case ArgKind::Object:
            break;
    }
    return std::nullopt;
}

std::string describe(const Binding& b) {
    return b.component + "." + b.operation;
}

}  // namespace

std::string_view argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

std::string argKindPhrase(ArgKind kind) {
    bool vowel = kind == ArgKind::Int || kind == ArgKind::Object;
    return (vowel ? "an " : "a ") + std::string(argKindName(kind));
}

std::string_view widgetEventName(WidgetEvent event) {
    auto i = static_cast<size_t>(event);
    return i < kWidgetEventCount ? kEventNames[i] : std::string_view("?");
}

// Matches exactly, case included: "pointerUp" is found at index 3 and becomes PointerUp; an
// unknown name gives nullopt.
std::optional<WidgetEvent> widgetEventFromName(std::string_view name) {
    for (size_t i = 0; i < kWidgetEventCount; ++i) {
        if (kEventNames[i] == name) return static_cast<WidgetEvent>(i);
    }
    return std::nullopt;
}

bool invoke(const Binding& binding, const Value& dynamicValue) {
    GameObject* target = binding.target.get();
    if (!target) {
        logWarning("binding " + describe(binding) + ": the target object is missing");
        return false;
    }
    Component* component = target->getComponent(binding.component);
    if (!component) {
        logWarning("binding " + describe(binding) + ": " + target->name() + " has no " +
                   binding.component);
        return false;
    }
    // The operation is looked up through the component's own registered type, not the name in the
    // binding, which may be an interface. An unregistered type ends in the same warning as an
    // unknown operation.
    const ComponentType* type = component->registeredType();
    const Operation* op = type ? type->operation(binding.operation) : nullptr;
    if (!op) {
        logWarning("binding " + describe(binding) + ": " + component->typeName() +
                   " has no such operation");
        return false;
    }
    OperationArg arg = binding.argument;
    if (binding.dynamic) {
        auto converted = fromDynamic(dynamicValue, op->arg);
        if (!converted) {
            logWarning("binding " + describe(binding) + ": the widget's value " +
                       dynamicValue.debugString() + " is not " + argKindPhrase(op->arg));
            return false;
        }
        arg = std::move(*converted);
    } else if (argKindOf(arg) != op->arg) {
        // Constants must match the kind exactly: int 3 for a float operation is refused here,
        // though the same value sent dynamically would convert.
        logWarning("binding " + describe(binding) + ": expected " + argKindPhrase(op->arg) +
                   " argument, got " + argKindPhrase(argKindOf(arg)));
        return false;
    }
    // The guard logs and swallows an exception from the operation, so the true below means called,
    // not succeeded.
    target->engine().device().guarded(component, op->name.c_str(),
                                      [&] { op->call(*component, arg); });
    return true;
}

bool WidgetBindings::empty() const {
    for (auto& l : lists_) {
        if (!l.empty()) return false;
    }
    return true;
}

void WidgetBindings::raise(WidgetEvent event, const Value& dynamicValue) const {
    // A binding removed by an earlier call still runs in this round, and one added waits for the
    // next raise.
    std::vector<Binding> snapshot = on(event);
    for (const Binding& b : snapshot)
        invoke(b, dynamicValue);
}

}  // namespace plat
