#pragma once
// One row of the in-game player list: the player's name and icon, in the host's colour for
// the host, and a kick button that only the host sees, on every row but its own.

#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/net/types.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class PlayerSlot : public plat::Component {
  public:
    static constexpr plat::Color kHostColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static constexpr plat::Color kPlayerColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Authored.
    plat::Ref<plat::ui::Text> nameText;
    plat::Ref<plat::ui::Image> playerIcon;
    std::string clientIcon, hostIcon;      // sprites
    plat::Ref<plat::GameObject> hostMenu;  // holds the kick button

    plat::net::Player player;  // the room player shown

    // Fills the row; the name is shown as plain text.
    void UpdateContent(const plat::net::Player& shown, bool isHost, bool localIsHost);
    // The kick button: the host closes this player's connection.
    void Kick();
};
