#pragma once
// The panel beside the inventory's slots that describes the item whose slot was pressed last:
// its icon, its title, its description and a few lines of statistics by kind; for a radio,
// the radio's control panel instead. One per client, in the map's interface.

#include <string>

#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class ItemInfoArea : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<ItemInfoArea>> instance;

    std::string defaultIcon;  // sprite shown when nothing is described
    plat::Ref<plat::ui::Image> icon;
    plat::Ref<plat::ui::Text> title;
    plat::Ref<plat::ui::Text> description;
    plat::Ref<plat::ui::Text> stats;
    plat::Ref<plat::GameObject> RadioControlPanel;  // may be absent
    std::string statsBuilder;

    void awake() override;

    // Describes the item; a null instance, or one without a definition, changes nothing.
    void UpdateInfo(const ItemInstance* item);
    // Default icon, empty texts, radio panel hidden.
    void ClearInfo();

    // The statistics lines of a definition, by the first matching kind.
    static std::string statsOf(const Item& item);
};
