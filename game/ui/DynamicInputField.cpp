/*
 * Switches a text input between its writing and idle looks, skipping each unassigned part on its
 * own.
 */
#include "game/ui/DynamicInputField.h"

#include "platform/core/registry.h"

void DynamicInputField::start() {
    // Replaces whatever look the scene authored, so background and text colour agree before the
    // first switch.
    SetWriting(false);
}

void DynamicInputField::SetWriting(bool on) {
    if (inputBg) inputBg->setEnabled(on);
    if (inputText) inputText->color = on ? writingColor : idleColor;
}

PLAT_COMPONENT(DynamicInputField) {
    type.field("inputBg", &DynamicInputField::inputBg)
        .field("inputText", &DynamicInputField::inputText)
        .field("writingColor", &DynamicInputField::writingColor)
        .field("idleColor", &DynamicInputField::idleColor)
        .operation("SetWriting", &DynamicInputField::SetWriting);
}
