#pragma once
// The creative-mode item list: every item of the catalogue, six to a row; pressing an entry
// puts a new instance of it into the inventory. The list exists on every client and is filled
// only in creative play (a single-player world's creative option, or the room's creative
// flag); showing the creative controls at all is the HUD's decision.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/ui/rect_transform.h"

class creativeModeManager : public plat::Component {
  public:
    static constexpr int kPerRow = 6;
    static constexpr float kRowHeight = 220.0f;

    // Authored.
    plat::Ref<plat::ui::RectTransform> slotsParent;  // the entries' parent, resized
    plat::Ref<plat::GameObject> itemsList;           // the list's screen
    plat::PrefabRef pref_itemSlot;                   // one entry, with a CrativeItemSlot

    // Whether this world or room plays creative.
    static bool creativePlay();

    void InitializeList();
    // Shows or hides the list's screen, registered as "creativeScreen" while shown.
    void ToggleList();

    void start() override;
};
