/*
 * Implements the parts of a component that depend on its game object and engine: switching it on
 * and off, naming its type and running its routines. The engine is reached through gameObject_, so
 * those calls need an attached component, while the naming methods also work before that.
 */
#include "platform/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/object_copy.h"
#include "platform/core/registry.h"

namespace plat {

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}

Engine& Component::engine() const {
    return gameObject_->engine();
}

// Before awake, or once finalized, only the flag changes. Enabling under an inactive object also
// just records the flag, with no enable delivered here.
void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!awoken_ || finalized_) return;
    Engine& e = engine();
    if (enabled) {
        if (gameObject_->activeInHierarchy() && !destroyPending()) e.deliverEnable(*this);
    } else {
        e.deliverDisable(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy() && !destroyPending();
}

const ComponentType* Component::registeredType() const {
    if (!gameObject_) return nullptr;
    // typeid of *this gives the most derived type, so the lookup finds the concrete component's
    // entry.
    return engine().device().registry().component(std::type_index(typeid(*this)));
}

int Component::creationPriority() const {
    const ComponentType* type = registeredType();
    return type ? type->priority : 0;
}

std::string Component::typeName() const {
    if (const ComponentType* type = registeredType()) return type->name;
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Drop namespaces: logs name the type the way its authors do.
    auto pos = name.rfind("::");
    // "plat::Volume" becomes "Volume".
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

std::string Component::describe() const {
    return (gameObject_ ? gameObject_->name() : std::string("?")) + "/" + typeName();
}

RoutineHandle Component::startRoutine(Routine routine) {
    return engine().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& handle) {
    auto s = handle.state();
    // Empty handles and routines owned by another component are ignored.
    if (s && s->ownerKey == this) engine().routines().stop(handle);
}

void Component::stopAllRoutines() {
    engine().routines().stopAll(this);
}

}  // namespace plat
