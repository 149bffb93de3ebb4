#pragma once
// One event of a widget (a click, a value change...): the authored bindings of the widget
// for that event run first, then the listeners added at run time. Run-time listeners can be
// removed (all at once too) without touching what the scene file bound.

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/binding.h"
#include "platform/core/event.h"
#include "platform/core/value.h"

namespace plat::ui {

inline plat::Value widgetValue() {
    return {};
}
inline plat::Value widgetValue(bool v) {
    return v;
}
inline plat::Value widgetValue(int v) {
    return static_cast<int32_t>(v);
}
inline plat::Value widgetValue(float v) {
    return v;
}
inline plat::Value widgetValue(const std::string& v) {
    return v;
}
inline plat::Value widgetValue(glm::vec2 v) {
    return glm::vec3(v, 0.0f);
}

template <class... Args>
class WidgetSignal {
  public:
    using Token = typename plat::Event<Args...>::Token;

    explicit WidgetSignal(plat::WidgetEvent kind) : kind_(kind) {}

    plat::WidgetEvent kind() const { return kind_; }

    // Run-time listeners.
    Token addListener(std::function<void(Args...)> fn) {
        return listeners_.subscribe(std::move(fn));
    }
    Token addListener(plat::Object* owner, std::function<void(Args...)> fn) {
        return listeners_.subscribe(owner, std::move(fn));
    }
    template <class T>
    Token addListener(T* owner, void (T::*member)(Args...)) {
        return listeners_.subscribe(owner, member);
    }
    template <class T>
    void removeListener(T* owner, void (T::*member)(Args...)) {
        listeners_.unsubscribe(owner, member);
    }
    void removeListener(Token token) { listeners_.unsubscribe(token); }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void raise(const plat::WidgetBindings& bindings, Args... args) {
        bindings.raise(kind_, widgetValue(args...));
        listeners_.invoke(args...);
    }

  private:
    plat::WidgetEvent kind_;
    plat::Event<Args...> listeners_;
};

}  // namespace plat::ui
