/*
 * Builds the rows of the player list and shows or hides the panel around them. start makes hidden
 * rows through InitSlots and AddSlot; opening the panel through ToggleMenu calls RefreshList,
 * which fills them from the client's current players. The HUD is told when the panel opens and
 * closes, so the two calls must stay paired.
 */
#include "game/hosting/PlayersListManager.h"

#include "game/common/GameUtils.h"
#include "game/hosting/OfflineMode.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"

namespace {
// Passed to the HUD when the panel opens and again when it closes; both must use the same name.
const char* const kMenuScreen = "menu";
}  // namespace

void PlayersListManager::start() {
    InitSlots();
    // Closing through ToggleMenu also brings the open button back and takes the screen off the
    // HUD.
    if (menu && menu->activeSelf()) ToggleMenu();
}

void PlayersListManager::InitSlots() {
    if (!plrListParent) {
        plat::logWarning(describe() + ": plrListParent: variable not assigned!");
        return;
    }
    listRect = plrListParent->getComponent<plat::ui::RectTransform>();
    auto* client = engine().device().findSubsystem<plat::net::Client>();
    const plat::net::Room* room = client ? client->room() : nullptr;
    // Single-player gets 1 row, a room for 10 gets 10, and no room or a negative size gives 0;
    // RefreshList can still add rows later.
    slotCount = OfflineMode::offline.get() ? 1 : (room ? std::max(room->maxPlayers, 0) : 0);
    GameUtils::DestroyChildren(&plrListParent->transform());
    slots.clear();
    for (int i = 0; i < slotCount; ++i)
        AddSlot();
    // Height follows the players present, not the rows made, as hidden rows need no space.
    SetHeight(client ? static_cast<int>(client->players().size()) : 0);
}

PlayerSlot* PlayersListManager::AddSlot() {
    if (!plrListParent || pref_plrPanel.name().empty()) {
        plat::logWarning(describe() + ": pref_plrPanel: variable not assigned!");
        return nullptr;
    }
    plat::GameObject* row =
        engine().instantiate(pref_plrPanel.name(), plrListParent->transform().position(),
                             glm::quat(1, 0, 0, 0), plrListParent.get());
    PlayerSlot* slot = row ? row->getComponent<PlayerSlot>() : nullptr;
    if (!slot) {
        plat::logWarning(describe() + ": the row template has no PlayerSlot");
        // A row that cannot show a player is removed again, so slots holds only rows with a
        // PlayerSlot.
        if (row) engine().destroy(row);
        return nullptr;
    }
    row->setActive(false);
    slots.emplace_back(slot);
    return slot;
}

void PlayersListManager::SetHeight(int rows) {
    if (plat::ui::RectTransform* rect = listRect.get()) {
        // Three players give 3 * 85 + 20 = 275.
        rect->sizeDelta.y = static_cast<float>(rows) * kRowHeight + kMargin;
    }
}

void PlayersListManager::ToggleMenu() {
    PlayerCanvas* hud = PlayerCanvas::instance->get();
    // Open is what the player sees: a panel authored open counts as open.
    const bool open = menu ? menu->activeSelf() : menuOpen;
    if (!open) {
        if (menu) menu->setActive(true);
        if (hud) hud->AddActiveScreen(kMenuScreen);
        if (menuBtn) menuBtn->setActive(false);
        menuOpen = true;
        RefreshList();
    } else {
        if (hud) hud->RemoveActiveScreen(kMenuScreen);
        if (menu) menu->setActive(false);
        if (menuBtn) menuBtn->setActive(true);
        menuOpen = false;
    }
}

void PlayersListManager::RefreshList() {
    // Hiding every row first clears those of players who left: after a drop from 6 to 4, the last
    // two stay hidden.
    for (int i = 0; i < slotCount && i < static_cast<int>(slots.size()); ++i) {
        if (PlayerSlot* slot = slots[i].get()) slot->gameObject().setActive(false);
    }
    auto* client = engine().device().findSubsystem<plat::net::Client>();
    if (!client) return;
    const std::vector<plat::net::Player> players = client->players();
    const bool localIsHost = client->isMasterClient();
    size_t row = 0;
    for (const plat::net::Player& player : players) {
        // A room may hold more players than rows were made for.
        while (row >= slots.size()) {
            // Stopping here matters: if no row can be made, slots never grows and the loop would
            // not end.
            if (!AddSlot()) return;
            slotCount = static_cast<int>(slots.size());
        }
        if (PlayerSlot* slot = slots[row].get()) {
            slot->gameObject().setActive(true);
            slot->UpdateContent(player, player.isMaster, localIsHost);
        }
        ++row;
    }
    SetHeight(static_cast<int>(players.size()));
}

PLAT_COMPONENT(PlayersListManager) {
    type.field("menu", &PlayersListManager::menu)
        .field("menuBtn", &PlayersListManager::menuBtn)
        .field("pref_plrPanel", &PlayersListManager::pref_plrPanel)
        .field("plrListParent", &PlayersListManager::plrListParent)
        .operation("ToggleMenu", &PlayersListManager::ToggleMenu);
}
