/*
 * Copies one effect record into the box's three widgets, all or nothing.
 */
#include "game/ui/EffectBox.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

void EffectBox::UpdateContent(const PlayerCanvas::effect& record) {
    // A single missing reference leaves all three widgets untouched, so no half-filled box is
    // shown.
    if (!icon || !title || !description) {
        plat::logWarning(describe() + ": variable not assigned!");
        return;
    }
    icon->sprite = record.effectImage;
    title->text = record.title;
    description->text = record.description;
}

PLAT_COMPONENT(EffectBox) {
    type.field("icon", &EffectBox::icon)
        .field("title", &EffectBox::title)
        .field("description", &EffectBox::description);
}
