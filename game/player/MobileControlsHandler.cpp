/*
 * Passes button events on to the device-wide input flags. Every handler goes through one shared
 * setter that decides whether the write is accepted, so none of them checks for an open screen or
 * disabled input itself. No state is kept here.
 */
#include "game/player/MobileControlsHandler.h"

#include "game/player/MobileInput.h"
#include "platform/core/registry.h"

void MobileControlsHandler::awake() {
    // The full clear is needed because the flags are static and outlive the scene. ResetAll alone
    // would let a held aim or a disabled input carry over into the new controls.
    MobileInput::ClearAll();
}

void MobileControlsHandler::PrimaryActionInput(bool value) {
    MobileInput::SetButton(MobileInput::primaryActionInput, value);
}
void MobileControlsHandler::SecondaryActionInput(bool value) {
    MobileInput::SetButton(MobileInput::secondaryActionInput, value);
}
void MobileControlsHandler::AimInput(bool value) {
    MobileInput::SetButton(MobileInput::aimInput, value);
}
void MobileControlsHandler::JumpInput(bool value) {
    // The flag stays set after the press until something clears it; the movement code does so once
    // the body is airborne.
    MobileInput::SetButton(MobileInput::jumpInput, value);
}
void MobileControlsHandler::SprintInput(bool value) {
    // Movement reads this flag every frame as a held state, so the false on release is what ends
    // the sprint.
    MobileInput::SetButton(MobileInput::sprintInput, value);
}
void MobileControlsHandler::InventoryInput(bool value) {
    MobileInput::SetButton(MobileInput::inventoryInput, value);
}
void MobileControlsHandler::InteractInput(bool value) {
    MobileInput::SetButton(MobileInput::interactInput, value);
}
void MobileControlsHandler::PerspectiveInput(bool value) {
    MobileInput::SetButton(MobileInput::perspectiveInput, value);
}
void MobileControlsHandler::ReloadInput(bool value) {
    MobileInput::SetButton(MobileInput::reloadInput, value);
}
void MobileControlsHandler::PoseInput(bool value) {
    MobileInput::SetButton(MobileInput::poseInput, value);
}

PLAT_COMPONENT(MobileControlsHandler) {
    type.operation("PrimaryActionInput", &MobileControlsHandler::PrimaryActionInput)
        .operation("SecondaryActionInput", &MobileControlsHandler::SecondaryActionInput)
        .operation("AimInput", &MobileControlsHandler::AimInput)
        .operation("JumpInput", &MobileControlsHandler::JumpInput)
        .operation("SprintInput", &MobileControlsHandler::SprintInput)
        .operation("InventoryInput", &MobileControlsHandler::InventoryInput)
        .operation("InteractInput", &MobileControlsHandler::InteractInput)
        .operation("PerspectiveInput", &MobileControlsHandler::PerspectiveInput)
        .operation("ReloadInput", &MobileControlsHandler::ReloadInput)
        .operation("PoseInput", &MobileControlsHandler::PoseInput);
}
