#pragma once
// The authored side of widget events: what the scene file binds to a widget's click, value
// change, pointer presses and edits. Until the engine core's binding list lands this is a
// stand-in with the same shape (a list per event, raised with the widget's dynamic value,
// each call guarded); widgets only ever call raise().

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/value.h"

namespace plat::ui {

enum class BindingEvent : uint8_t {
    Click,
    ValueChanged,
    PointerDown,
    PointerUp,
    BeginDrag,
    EndEdit,
    Select,
    Deselect,
};

class AuthoredBindings {
  public:
    using Call = std::function<void(const plat::Value& dynamicValue)>;

    std::vector<Call>& on(BindingEvent event) { return lists_[static_cast<size_t>(event)]; }
    void add(BindingEvent event, Call call) { on(event).push_back(std::move(call)); }

    // Every call of the event in list order, over a copy (a call may change the list); a
    // throwing call is logged and the rest still run.
    void raise(BindingEvent event, const plat::Value& dynamicValue = {}) const {
        auto calls = lists_[static_cast<size_t>(event)];
        for (const auto& call : calls) {
            if (plat::Device* d = plat::Device::current()) {
                d->guarded(nullptr, "binding", [&] { call(dynamicValue); });
            } else {
                call(dynamicValue);
            }
        }
    }

  private:
    std::array<std::vector<Call>, 8> lists_;
};

}  // namespace plat::ui
