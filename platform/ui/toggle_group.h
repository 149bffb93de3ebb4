#pragma once
// Keeps at most one of its toggles on.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace plat::ui {

class Toggle;

class ToggleGroup : public plat::Component {
  public:
    bool allowSwitchOff = false;

    std::vector<Toggle*> toggles() const;
    bool anyTogglesOn() const;
    void setAllTogglesOff(bool notify = true);

  private:
    friend class Toggle;
    void add(Toggle* t);
    void remove(Toggle* t);
    // Turns every other toggle off.
    void toggleOn(Toggle* on, bool notify);

    std::vector<plat::Ref<Toggle>> toggles_;
};

}  // namespace plat::ui
