#pragma once
// A behaviour attached to one game object. The engine calls the lifecycle notifications:
//  - awake, then onEnable at once, inside scene load or instantiation (for active objects;
//    an inactive object's components wake when it first becomes active);
//  - start once, just before the first update, while active and enabled;
//  - update, lateUpdate, fixedUpdate each frame while active and enabled;
//  - onDisable when disabled, deactivated or destroyed; onDestroy when destroyed (deferred to
//    the end of the frame).
// Find components by their C++ base types and interfaces (dynamic_cast), so an interface
// such as a damage receiver needs no registration here.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace plat {

class GameObject;
class Transform;
class Engine;
struct ComponentType;
struct AuthoredValues;

class Component : public Object {
  public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The registered type name where there is one, else the C++ type name.
    virtual std::string typeName() const;
    // Components with a lower priority wake before others made in the same load; by default
    // the registered type's priority (0 for unregistered types).
    virtual int creationPriority() const;
    // The device registry's entry for this component's type (null when unregistered).
    const ComponentType* registeredType() const;
    // "ObjectName/TypeName", for logs.
    std::string describe() const;

    // Lifecycle notifications.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationFocus(bool /*focused*/) {}

    // Routines owned by this component.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Lookups relative to this component's object.
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // What authored data set through fields that have no getter (copies take it; see
    // object_copy.h); null when there is none.
    const AuthoredValues* authoredValues() const { return authored_.get(); }

  private:
    friend class Engine;
    friend class GameObject;
    friend AuthoredValues& authoredValuesOf(Component& c);

    std::unique_ptr<AuthoredValues> authored_;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;  // onEnable ran and onDisable has not
    bool finalized_ = false;
    size_t engineIndex_ = 0;
};

}  // namespace plat
