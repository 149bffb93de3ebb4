#pragma once
// The save indicator of a client: while its own save is on its way to the host, the save and
// leave buttons are disabled and read "Saving...". The host's confirmation ends it; without
// one it ends after a time-out with a notice that the save failed, so the buttons never stay
// locked (a confirmation that comes later still counts).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

class SaveUI : public plat::Component {
  public:
    static constexpr float kTimeout = 15.0f;  // seconds without a confirmation

    plat::Ref<plat::ui::Button> saveButton;
    plat::Ref<plat::ui::Button> leaveButton;
    plat::Ref<plat::ui::Text> saveButtonText;
    plat::Ref<plat::ui::Text> leaveButtonText;

    void setSavingState(bool saving);
    bool saving() const { return saving_; }

    void update() override;

  private:
    bool saving_ = false;
    float waited_ = 0.0f;
};
