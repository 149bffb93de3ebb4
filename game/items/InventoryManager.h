#pragma once
// The local player's inventory: an ordered list of item instances within a number of slots
// that worn storage enlarges, with one slot widget per slot in the inventory panel. One per
// client, for that client's own player; it reaches other players only through the profile and
// the world items it drops.
//
// An item's index in `inventoryItems` is its slot index. A restore may skip records it cannot
// read, which moves later items down; `restoredIndex` maps a saved index to the new one so the
// hotbar and the held item follow their items.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/items/CraftingRecipe.h"
#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

class itemSlotScript;

class InventoryManager : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<InventoryManager>> instance;

    int startInventorySpace = 10;
    int inventorySpace = 0;
    std::vector<ItemInstancePtr> inventoryItems;  // never holds null
    std::map<const Item*, int> itemCounts;        // every catalogue definition has an entry
    plat::Ref<plat::ui::Canvas> inventoryUICanvas;
    plat::Ref<plat::ui::RectTransform> inventoryContent;  // parent of the slot widgets
    plat::PrefabRef pref_inventorySlot;                   // one slot widget
    bool inventoryActive = false;
    std::string inventoryFullText = "库存已满!";

    plat::Event<bool> onInventoryToggle;
    plat::Event<ItemInstancePtr> onItemEquip;
    plat::Event<> OnItemSlotPressed;
    plat::Event<ItemInstancePtr> OnItemDropped;
    plat::Event<> OnInventoryUI;
    plat::Event<> OnUIUpdate;

    void awake() override;
    void onDestroy() override;

    bool addItem(const ItemInstancePtr& item);
    void removeItem(const ItemInstancePtr& item);
    ItemInstancePtr getItemByIndex(int index) const;
    void DropItem(int index);
    void DropItem(const ItemInstancePtr& item);
    void DropAllItems();
    void equipItem(int index);
    void equipItem(const ItemInstancePtr& item);
    int GetItemCount(const Item* definition) const;
    // Takes the consumed ingredients and adds the results, or changes nothing when the recipe
    // cannot be made whole (an ingredient missing, or no room for the results).
    bool Craft(const Crafting::CraftingRecipe& recipe);
    // Worn instances, one per clothing slot, null where empty.
    void updateSpace(const std::vector<ItemInstancePtr>& worn);
    void setInventoryActive(bool shown);
    void toggleInventory();
    void updateInventoryUI();
    void ItemSlotPressed(itemSlotScript* slot);
    // Restores the contents from the profile's array of item records.
    void deserializeData(const std::shared_ptr<plat::ValueArray>& records);
    // Where the item saved at `savedIndex` is after the last restore (-1: skipped or unknown).
    int restoredIndex(int savedIndex) const;
    // The profile's inventory becomes one record per listed item.
    void saveToProfile();

    ItemInstancePtr findItem(const Item* definition) const;
    bool hasMapItem() const;
    int indexOf(const ItemInstance* item) const;
    const std::vector<plat::Ref<itemSlotScript>>& slots() const { return slots_; }

  private:
    void addSlotWidget();
    void resizeContent();
    void notifyFull();
    void setMinimap(bool on);

    std::vector<plat::Ref<itemSlotScript>> slots_;
    std::vector<int> restoredIndexes_;
};
