/*
 * Fills and toggles the list of items offered in creative play. start fills the list once if
 * creativePlay holds and then hides the screen; ToggleList later only shows or hides what is
 * there. InitializeList takes its entries from the item database, so that must be loaded before
 * start runs.
 */
#include "game/items/creativeModeManager.h"

#include "game/common/GameUtils.h"
#include "game/hosting/ServerManager.h"
#include "game/items/CrativeItemSlot.h"
#include "game/items/itemsDatabase.h"
#include "game/save/SaveData.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
const char* const kCreativeScreen = "creativeScreen";
}  // namespace

bool creativeModeManager::creativePlay() {
    // On a client of a room the world record is a fresh one: only the room's flag counts.
    const ServerSaveData* data = SaveData::current->serverData.get();
    return (data && data->creativeMode) || ServerManager::creative.get();
}

void creativeModeManager::start() {
    if (creativePlay()) InitializeList();
    // Hides the list directly rather than through ToggleList, so the HUD's active screens are not
    // touched.
    if (itemsList && itemsList->activeSelf()) itemsList->setActive(false);
}

void creativeModeManager::InitializeList() {
    plat::ui::RectTransform* parent = slotsParent.get();
    if (!parent) {
        plat::logWarning(describe() + ": slotsParent: variable not assigned!");
        return;
    }
    const std::vector<ItemPtr>& all = itemsDatabase::allItems.get();
    // The integer division counts full rows and one more row is added for the rest: 13 items give
    // 13 / 6 = 2, so 2 * 220 + 220 = 660.
    parent->sizeDelta.y =
        static_cast<float>(static_cast<int>(all.size()) / kPerRow) * kRowHeight + kRowHeight;
    // Removes whatever is under the parent first, so filling the list again does not double the
    // entries.
    GameUtils::DestroyChildren(&parent->transform());
    for (const ItemPtr& item : all) {
        plat::GameObject* entry =
            engine().instantiate(pref_itemSlot, parent->transform().position(),
                                 glm::quat(1, 0, 0, 0), &parent->gameObject());
        CrativeItemSlot* slot = entry ? entry->getComponent<CrativeItemSlot>() : nullptr;
        // Every entry comes from the same prefab, so the first failure ends the fill instead of
        // repeating the warning for each item.
        if (!slot) {
            plat::logWarning(describe() + ": pref_itemSlot: variable not assigned!");
            if (entry) engine().destroy(entry);
            return;
        }
        slot->UpdateItem(item);
    }
}

void creativeModeManager::ToggleList() {
    plat::GameObject* list = itemsList.get();
    if (!list) {
        plat::logWarning(describe() + ": itemsList: variable not assigned!");
        return;
    }
    const bool show = !list->activeSelf();
    list->setActive(show);
    if (PlayerCanvas* hud = PlayerCanvas::instance->get()) {
        // The HUD is told on both changes, so the screen's name is registered only while the list
        // is open.
        show ? hud->AddActiveScreen(kCreativeScreen) : hud->RemoveActiveScreen(kCreativeScreen);
    }
}

PLAT_COMPONENT(creativeModeManager) {
    type.field("slotsParent", &creativeModeManager::slotsParent)
        .field("itemsList", &creativeModeManager::itemsList)
        .field("pref_itemSlot", &creativeModeManager::pref_itemSlot)
        .operation("ToggleList", &creativeModeManager::ToggleList);
}
