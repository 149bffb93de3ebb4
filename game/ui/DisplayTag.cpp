/*
 * Fills the chip's text and colour; an unassigned reference is skipped and the other is still
 * applied.
 */
#include "game/ui/DisplayTag.h"

#include "platform/core/registry.h"

void DisplayTag::Initialize(const std::string& text, const plat::Color& color) {
    if (title) title->text = text;
    if (buttonImage) buttonImage->color = color;
}

PLAT_COMPONENT(DisplayTag) {
    type.field("title", &DisplayTag::title).field("buttonImage", &DisplayTag::buttonImage);
}
