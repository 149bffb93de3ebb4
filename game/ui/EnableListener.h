#pragma once
// A base of the interface with two overridable hooks that nothing calls or overrides.

#include "platform/core/component.h"

class EnableListener : public plat::Component {
  public:
    virtual void DisableEvent() {}
    virtual void EnableEvent() {}
};
