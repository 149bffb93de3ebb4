#pragma once
// The in-game menu listing the room's players, the host marked, with the host's kick button
// on every other player's row. The rows are made once per map visit, one per place in the
// room (one in single-player), and filled whenever the list is opened; a player who joins
// while it is open is listed when it is opened again. Should the room hold more players than
// it has rows, rows are added.

#include <vector>

#include "game/hosting/PlayerSlot.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/ui/rect_transform.h"

class PlayersListManager : public plat::Component {
  public:
    static constexpr float kRowHeight = 85.0f;
    static constexpr float kMargin = 20.0f;

    // Authored.
    plat::Ref<plat::GameObject> menu;     // the list panel
    plat::Ref<plat::GameObject> menuBtn;  // the button that opens it
    plat::PrefabRef pref_plrPanel;        // one row, with a PlayerSlot
    plat::Ref<plat::GameObject> plrListParent;

    plat::Ref<plat::ui::RectTransform> listRect;
    int slotCount = 0;
    bool menuOpen = false;
    std::vector<plat::Ref<PlayerSlot>> slots;  // the rows made, in order

    // The open button and the panel's close button.
    void ToggleMenu();
    void RefreshList();

    void start() override;

  private:
    void InitSlots();
    PlayerSlot* AddSlot();
    void SetHeight(int rows);
};
