/*
 * Fills one player row with name, icon and colours, and passes a press of its kick button on to
 * ServerManager.
 */
#include "game/hosting/PlayerSlot.h"

#include "game/hosting/ServerManager.h"
#include "platform/core/registry.h"
#include "platform/ui/plain_text.h"

void PlayerSlot::UpdateContent(const plat::net::Player& shown, bool isHost, bool localIsHost) {
    // Kept for Kick, which may run long after the row was filled.
    player = shown;
    const plat::Color color = isHost ? kHostColor : kPlayerColor;
    if (plat::ui::Text* name = nameText.get()) {
        name->text = plat::ui::plainText(shown.nickname);
        name->color = color;
    }
    if (plat::ui::Image* icon = playerIcon.get()) {
        icon->color = color;
        icon->sprite = isHost ? hostIcon : clientIcon;
    }
    // Needs both conditions: a client that is not the host sees no kick button, and the host's own
    // row has none.
    if (hostMenu) hostMenu->setActive(localIsHost && !isHost);
}

void PlayerSlot::Kick() {
    ServerManager::KickPlayer(player);
}

PLAT_COMPONENT(PlayerSlot) {
    type.field("nameText", &PlayerSlot::nameText)
        .field("playerIcon", &PlayerSlot::playerIcon)
        .field("clientIcon", &PlayerSlot::clientIcon)
        .field("hostIcon", &PlayerSlot::hostIcon)
        .field("hostMenu", &PlayerSlot::hostMenu)
        .operation("Kick", &PlayerSlot::Kick);
}
