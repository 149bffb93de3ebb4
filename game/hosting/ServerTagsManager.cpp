/*
 * Shows one button for each selectable tag and turns the enabled tags into the single integer a
 * room carries, and back. The shared state is the enabled flag in allTags: SetTag writes it, for
 * buttons and other callers alike, and SerializeCurrentTags reads it later. The instance is set in
 * awake, before start builds the buttons, because filling a button already calls back into SetTag.
 */
#include "game/hosting/ServerTagsManager.h"

#include <charconv>
#include <cmath>

#include "game/common/GameUtils.h"
#include "game/hosting/TagButton.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/rect_transform.h"

plat::DeviceLocal<plat::Ref<ServerTagsManager>> ServerTagsManager::instance;

void ServerTagsManager::awake() {
    instance = plat::Ref<ServerTagsManager>(this);
}

void ServerTagsManager::start() {
    InitializeButtons();
}

Tag* ServerTagsManager::GetTagById(int id) {
    for (Tag& tag : allTags) {
        if (tag.id == id) return &tag;
    }
    return allTags.empty() ? nullptr : &allTags.front();
}

void ServerTagsManager::SetTag(int id, bool on) {
    if (Tag* tag = GetTagById(id)) {
        // An unknown id switches the first tag, since GetTagById falls back to it; the warning is
        // reached only with an empty list.
        tag->enabled = on;
    } else {
        plat::logWarning(describe() + ": allTags: variable not assigned!");
    }
}

std::optional<int> ServerTagsManager::SerializeCurrentTags() {
    serializedTags.clear();
    for (const Tag& tag : allTags) {
        if (tag.enabled) serializedTags += std::to_string(tag.id);
    }
    if (serializedTags.empty()) return -1;
    int value = 0;
    const char* end = serializedTags.data() + serializedTags.size();
    // Overflow is reported instead of wrapping: enabled ids that join to 3124567890 exceed
    // 2147483647, so the result is nothing.
    auto [ptr, ec] = std::from_chars(serializedTags.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::vector<int> ServerTagsManager::DecodeTags(int encoded) {
    std::vector<int> ids;
    if (encoded < 0) return ids;
    for (char c : std::to_string(encoded))
        ids.push_back(c - '0');
    return ids;
}

void ServerTagsManager::InitializeButtons() {
    if (!tagsParent || !pref_tagBtn) {
        plat::logWarning(describe() + ": tagsParent or pref_tagBtn: variable not assigned!");
        return;
    }
    // Old buttons go first, so a repeated call doesn't double them.
    GameUtils::DestroyChildren(&tagsParent->transform());
    int count = 0;
    for (const Tag& tag : allTags) {
        if (!tag.selectable) continue;
        plat::GameObject* made = engine().instantiate(pref_tagBtn, glm::vec3(0.0f),
                                                      glm::quat(1, 0, 0, 0), tagsParent.get());
        if (!made) continue;
        // This also switches the tag off in allTags through SetTag; only a flag changes, so the
        // loop over the list stays valid.
        if (TagButton* button = made->getComponent<TagButton>()) button->Initialize(tag);
        ++count;
    }
    auto* grid = tagsParent->getComponent<plat::ui::GridLayoutGroup>();
    auto* rect = tagsParent->getComponent<plat::ui::RectTransform>();
    if (!grid || !rect) return;
    float cellWidth = grid->cellSize.x + grid->spacing.x;
    int columns = cellWidth > 0.0f ? static_cast<int>(rect->rectSize().x / cellWidth) : 0;
    if (columns < 1) columns = 1;  // a grid narrower than one cell still holds one a row
    // Rounds up: 7 buttons in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (count + columns - 1) / columns;
    rect->sizeDelta.y =
        static_cast<float>(rows) * (grid->cellSize.y + grid->spacing.y) + 2.0f * grid->padding.top;
}

PLAT_COMPONENT(ServerTagsManager) {
    type.field("allTags", &ServerTagsManager::allTags)
        .field("tagsParent", &ServerTagsManager::tagsParent)
        .field("pref_tagBtn", &ServerTagsManager::pref_tagBtn);
}
