#pragma once
// A toggle: on or off; a click flips it. In a group, turning one on turns the others off,
// and unless the group allows none, the last one on stays on.

#include "platform/core/ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widget_signal.h"

namespace plat::ui {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
  public:
    WidgetSignal<bool> onValueChanged{plat::WidgetEvent::ValueChanged};
    plat::Ref<Graphic> graphic;  // the check mark, shown while on

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the state changes.
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }

    ToggleGroup* group() const { return group_.get(); }
    void setGroup(plat::Ref<ToggleGroup> group);

    void onPointerClick(PointerEventData&) override {
        if (isInteractable()) setIsOn(!isOn_);
    }
    void onDestroy() override { setGroup(nullptr); }

  private:
    friend class ToggleGroup;
    void set(bool on, bool notify);

    bool isOn_ = false;
    plat::Ref<ToggleGroup> group_;
};

}  // namespace plat::ui
