#pragma once
// The base of a zombie's states. Each state is a component on the zombie's root; the
// controller holds the active one, ticks it on the host and switches with setState, which
// runs the old state's exit and the new one's entry. Every operation is empty here.

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class ZombieController;

class ZombieState : public plat::Component {
  public:
    std::string stateName;          // authored; shown on the zombie's label
    plat::Ref<ZombieController> z;  // the controller of the same object

    virtual void onEnter() {}
    virtual void Initialize() {}
    virtual void onExit() {}
    virtual void onUpdate() {}

    void awake() override;
};
