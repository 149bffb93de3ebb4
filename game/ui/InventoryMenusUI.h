#pragma once
// A tab switcher for the inventory screens: one of `menus` active at a time, and an event
// with the tab's index on every switch. Indexes outside the list, or of a missing menu, are
// ignored.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

class InventoryMenusUI : public plat::Component {
  public:
    using InventoryMenuChangedHandler = plat::Event<int>;

    std::vector<plat::Ref<plat::GameObject>> menus;
    InventoryMenuChangedHandler OnMenuChanged;

    void SetMenuActive(int index);

    void start() override;
};
