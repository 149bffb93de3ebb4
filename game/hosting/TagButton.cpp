/*
 * Keeps a button's colour and its tag's enabled flag in step: Initialize sets both to off, and a
 * press flips both through ServerTagsManager.
 */
#include "game/hosting/TagButton.h"

#include "game/hosting/ServerTagsManager.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
// 70% of the way toward opaque black.
plat::Color darker(const plat::Color& c) {
    // A colour channel of 0.5 falls to 0.15, while an alpha of 0.5 rises to 0.85.
    auto toward = [](float v, float t) { return v + (t - v) * 0.7f; };
    return {toward(c.r, 0.0f), toward(c.g, 0.0f), toward(c.b, 0.0f), toward(c.a, 1.0f)};
}

void setTagEnabled(int id, bool on) {
    if (ServerTagsManager* tags = ServerTagsManager::instance.get().get()) tags->SetTag(id, on);
}
}  // namespace

void TagButton::Initialize(const Tag& tag) {
    tagId = tag.id;
    isSelected = false;
    onColor = tag.color;
    offColor = darker(tag.color);
    if (buttonImage) buttonImage->color = offColor;
    if (title) title->text = tag.text;
    // Clears a flag authored as on, which would otherwise disagree with the dark button.
    setTagEnabled(tagId, false);
}

void TagButton::OnPress() {
    isSelected = !isSelected;
    if (buttonImage) buttonImage->color = isSelected ? onColor : offColor;
    setTagEnabled(tagId, isSelected);
}

PLAT_COMPONENT(TagButton) {
    type.field("title", &TagButton::title)
        .field("buttonImage", &TagButton::buttonImage)
        .operation("OnPress", &TagButton::OnPress);
}
