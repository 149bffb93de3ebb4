/*
 * Switches the save and leave buttons between usable and busy and times a pending save.
 * Confirmation and time-out both end it through setSavingState(), so the buttons are restored
 * alike.
 */
#include "game/save/SaveUI.h"

#include "game/ui/PlayerNotifications.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

void SaveUI::setSavingState(bool saving) {
    saving_ = saving;
    // Reset on each change, so every save gets the full time.
    waited_ = 0.0f;
    if (saveButton) saveButton->interactable = !saving;
    if (leaveButton) leaveButton->interactable = !saving;
    if (saveButtonText) saveButtonText->text = saving ? "Saving..." : "Save";
    if (leaveButtonText) leaveButtonText->text = saving ? "Saving..." : "Leave server";
}

void SaveUI::update() {
    if (!saving_) return;
    waited_ += plat::Time::deltaTime();
    if (waited_ < kTimeout) return;
    // This also clears saving_, so the notice below appears once per save.
    setSavingState(false);
    if (PlayerNotifications* notes = PlayerNotifications::instance->get())
        notes->AddNotification("Saving failed!");
}

PLAT_COMPONENT(SaveUI) {
    type.field("saveButton", &SaveUI::saveButton)
        .field("leaveButton", &SaveUI::leaveButton)
        .field("saveButtonText", &SaveUI::saveButtonText)
        .field("leaveButtonText", &SaveUI::leaveButtonText);
}
