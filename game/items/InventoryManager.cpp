/*
 * Keeps three things in step: the ordered list of item instances, a count per definition, and a
 * row of slot widgets that mirrors the list. Drops, crafting and restores go through addItem or
 * removeItem, which change the list and the count together and then redraw the slots. Capacity is
 * a separate number: updateSpace recomputes it from worn clothing, and a restore may raise it.
 * awake has to run before the rest, because it seeds the counts, publishes `instance` and builds
 * the widgets.
 */
#include "game/items/InventoryManager.h"

#include <algorithm>
#include <cstdio>

#include "game/items/ItemInfoArea.h"
#include "game/items/itemSlotScript.h"
#include "game/items/itemsDatabase.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/PlayerNotifications.h"
#include "game/world/GameplaySoundsManager.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

// Null until awake has run and again after onDestroy, so get() is tested before use.
plat::DeviceLocal<plat::Ref<InventoryManager>> InventoryManager::instance;

void InventoryManager::awake() {
    // Counts are keyed by the definition's address, which works because instances share one
    // definition. Seeding zeros gives even items never held an entry.
    itemCounts.clear();
    for (const auto& item : engine().device().subsystem<plat::AssetCatalogue>().load<Item>("Items"))
        itemCounts[item.get()] = 0;
    instance = plat::Ref<InventoryManager>(this);
    // The save manager wakes before every other map component.
    if (SaveLoadManager* saves = SaveLoadManager::instance->get())
        saves->onDataSave.subscribe(this, &InventoryManager::saveToProfile);
    inventoryItems.clear();
    inventorySpace = startInventorySpace;

    // Children already under the content would sit among the new widgets without being in
    // `slots_`, so they go first.
    if (inventoryContent) {
        for (plat::GameObject* child : inventoryContent->gameObject().children())
            engine().destroy(child);
    }
    slots_.clear();
    for (int i = 0; i < startInventorySpace && (i == 0 || !slots_.empty()); ++i)
        addSlotWidget();  // a template that makes nothing is reported once, not per slot
    resizeContent();

    inventoryActive = false;
    // Closing through the normal path also disables the canvas and tells listeners that have
    // subscribed by now. The player canvas and info panel are tested for null there, so they need
    // not be awake yet.
    setInventoryActive(false);
}

void InventoryManager::onDestroy() {
    // If another component has since taken over `instance`, destroying this one must not clear it.
    if (instance->get() == this) instance = plat::Ref<InventoryManager>();
}

// Appends at the end, so a widget's position in `slots_` is its slot index. A failure leaves
// `slots_` shorter than the capacity, which is why loops over widgets go by slots_.size() and not
// by `inventorySpace`.
void InventoryManager::addSlotWidget() {
    if (!inventoryContent || !pref_inventorySlot) {
        plat::logError("variable not assigned!");
        return;
    }
    plat::GameObject* widget = engine().instantiate(
        pref_inventorySlot, glm::vec3(0), glm::quat(1, 0, 0, 0), &inventoryContent->gameObject());
    itemSlotScript* slot = widget ? widget->getComponentInChildren<itemSlotScript>(true) : nullptr;
    if (!slot) {
        plat::logError("variable not assigned!");
        return;
    }
    slot->clearSlot();
    slots_.push_back(plat::Ref<itemSlotScript>(slot));
}

void InventoryManager::resizeContent() {
    if (!inventoryContent) return;
    // Each slot adds 300 * 305 / 1000 = 91.5 units and 210 are fixed, so 10 slots give 915 + 210 =
    // 1125. The height follows `inventorySpace`, so call this after changing it.
    const float height =
        static_cast<float>(inventorySpace) * 300.0f * 305.0f / 1000.0f + 10.0f + 200.0f;
    inventoryContent->setSizeWithCurrentAnchors(1, height);
}

void InventoryManager::notifyFull() {
    if (PlayerNotifications* n = PlayerNotifications::instance->get())
        n->AddNotification(inventoryFullText);
}

void InventoryManager::setMinimap(bool on) {
    if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->SetMinimap(on);
}

// False means nothing was added: the item was null, or every slot is taken, in which case the
// player is also notified. On success the item takes the first free index, the end of the list.
bool InventoryManager::addItem(const ItemInstancePtr& item) {
    if (!item) {
        plat::logError("Couldn't add item to inventory. Item reference was lost on the way");
        return false;
    }
    if (static_cast<int>(inventoryItems.size()) >= inventorySpace) {
        notifyFull();
        return false;
    }
    inventoryItems.push_back(item);
    ++itemCounts[item->item.get()];
    if (dynamic_cast<const MapItem*>(item->item.get())) setMinimap(true);
    updateInventoryUI();
    return true;
}

// Matches the instance itself, not its definition, so an equal item in another slot stays. Later
// items move down one index. An instance that is not listed changes neither list nor count, but
// the slots are still redrawn.
void InventoryManager::removeItem(const ItemInstancePtr& item) {
    if (!item) {
        plat::logError("Couldn't remove item from inventory. Item reference was lost on the way");
        return;
    }
    auto it = std::find(inventoryItems.begin(), inventoryItems.end(), item);
    if (it != inventoryItems.end()) {
        inventoryItems.erase(it);
        int& count = itemCounts[item->item.get()];
        count = std::max(count - 1, 0);
        // With two maps held, losing one keeps the minimap; it goes off only when no map is left.
        if (!hasMapItem()) setMinimap(false);
    }
    updateInventoryUI();
}

// Out-of-range indexes give null, which lets the index overloads of DropItem and equipItem ignore
// an empty slot.
ItemInstancePtr InventoryManager::getItemByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(inventoryItems.size())) return nullptr;
    return inventoryItems[index];
}

int InventoryManager::indexOf(const ItemInstance* item) const {
    for (size_t i = 0; i < inventoryItems.size(); ++i)
        if (inventoryItems[i].get() == item) return static_cast<int>(i);
    return -1;
}

void InventoryManager::DropItem(int index) {
    if (ItemInstancePtr item = getItemByIndex(index)) DropItem(item);
}

void InventoryManager::DropItem(const ItemInstancePtr& item) {
    if (!item) return;
    ItemInstancePtr keep = item;  // a listener may let go of the caller's share
    // Listeners run before the removal, so during the event the item is still listed and indexOf
    // still finds its slot.
    OnItemDropped.invoke(keep);
    removeItem(keep);
}

void InventoryManager::DropAllItems() {
    // The count is fixed up front and index 0 is dropped each time, since the rest move down. If a
    // listener removes more items, the remaining rounds find slot 0 empty and do nothing.
    const size_t count = inventoryItems.size();
    for (size_t i = 0; i < count; ++i)
        DropItem(0);
}

void InventoryManager::equipItem(int index) {
    if (ItemInstancePtr item = getItemByIndex(index)) equipItem(item);
}

void InventoryManager::equipItem(const ItemInstancePtr& item) {
    // Equipping only raises the event; the list does not change, so an equipped item keeps its
    // slot.
    if (!item || (item->item && item->item->unequippable) || onItemEquip.empty()) return;
    onItemEquip.invoke(item);
}

int InventoryManager::GetItemCount(const Item* definition) const {
    auto it = itemCounts.find(definition);
    return it == itemCounts.end() ? 0 : it->second;
}

ItemInstancePtr InventoryManager::findItem(const Item* definition) const {
    for (const ItemInstancePtr& item : inventoryItems)
        if (item->item.get() == definition) return item;
    return nullptr;
}

bool InventoryManager::hasMapItem() const {
    return std::any_of(inventoryItems.begin(), inventoryItems.end(), [](const ItemInstancePtr& i) {
        return dynamic_cast<const MapItem*>(i->item.get()) != nullptr;
    });
}

bool InventoryManager::Craft(const Crafting::CraftingRecipe& recipe) {
    // Everything is checked before anything changes, so a craft either happens whole or not
    // at all: a stale panel, one definition named by two consumed entries and results that do
    // not fit all leave the inventory as it was.
    std::map<const Item*, int> consumed;
    // Needs are summed per definition: entries for 2 and 3 of the same item require 5, where
    // separate checks would pass with only 3 held. Ingredients that are not consumed are compared
    // with the count on their own.
    int consumedTotal = 0;
    for (const Crafting::ingredient& i : recipe.ingredientList) {
        if (!i.item) {
            plat::logError("Couldn't craft, error occurred");
            return false;
        }
        const int needed = std::max(Crafting::CraftingRecipe::required(i), 0);
        if (i.consume) {
            consumed[i.item.get()] += needed;
            consumedTotal += needed;
        } else if (GetItemCount(i.item.get()) < needed) {
            return false;
        }
    }
    for (const auto& [definition, needed] : consumed)
        if (GetItemCount(definition) < needed) return false;
    int produced = 0;
    for (const Crafting::result& r : recipe.resultItems) {
        if (!r.item) {
            plat::logError("Couldn't craft, error occurred");
            return false;
        }
        produced += std::max(r.quantity, 0);
    }
    // Room is judged after consumption: with 9 items in 10 slots, using 2 and making 3 gives 9 - 2
    // + 3 = 10, which fits, while making 4 would not.
    if (static_cast<int>(inventoryItems.size()) - consumedTotal + produced > inventorySpace) {
        notifyFull();
        return false;
    }

    // Ingredients leave before results arrive, because addItem refuses when the list is full.
    // Which instance goes is decided by findItem: the one in the lowest slot.
    for (const Crafting::ingredient& i : recipe.ingredientList) {
        if (!i.consume) continue;
        for (int n = 0; n < i.quantity; ++n)
            removeItem(findItem(i.item.get()));
    }
    for (const Crafting::result& r : recipe.resultItems) {
        // Each unit is constructed separately, so a quantity of 3 takes three slots.
        for (int n = 0; n < r.quantity; ++n)
            addItem(itemsDatabase::ConstructItemInstance(r.item));
    }
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get())
        sounds->PlayUniversal(sounds->craftSound);
    return true;
}

// Capacity is worked out afresh from the starting space plus worn storage, not adjusted from the
// current value. Room gained in a restore is therefore kept only as far as worn storage covers it.
void InventoryManager::updateSpace(const std::vector<ItemInstancePtr>& worn) {
    int storage = 0;
    for (const ItemInstancePtr& w : worn) {
        const auto* clothing = w ? dynamic_cast<const ClothingItem*>(w->item.get()) : nullptr;
        if (clothing) storage += clothing->storageSlots();
    }
    const int space = startInventorySpace + storage;
    if (space < inventorySpace) {
        // Going from 15 slots to 10, `i` runs from 14 down to 10. Working from the end keeps lower
        // indexes still; going upwards, dropping item 10 would move item 11 into its place and the
        // loop would step past it. An empty slot drops nothing but still loses its widget.
        for (int i = inventorySpace - 1; i >= space; --i) {
            DropItem(i);
            if (i < static_cast<int>(slots_.size())) {
                if (itemSlotScript* slot = slots_[i].get()) engine().destroy(&slot->gameObject());
                slots_.erase(slots_.begin() + i);
            }
        }
    } else {
        for (int i = inventorySpace; i < space; ++i)
            addSlotWidget();
    }
    inventorySpace = space;
    resizeContent();
    updateInventoryUI();
}

// OnInventoryUI fires before the canvas and flag change, onInventoryToggle after, so a listener of
// the latter reads the new state. OnItemSlotPressed is raised here too, without a press, on
// opening and closing alike.
void InventoryManager::setInventoryActive(bool shown) {
    OnInventoryUI.invoke();
    if (inventoryUICanvas) inventoryUICanvas->setEnabled(shown);
    inventoryActive = shown;
    OnItemSlotPressed.invoke();
    onInventoryToggle.invoke(shown);
    if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) {
        if (shown) {
            canvas->AddActiveScreen("inventory");
        } else {
            if (ItemInfoArea* info = ItemInfoArea::instance->get()) info->ClearInfo();
            canvas->RemoveActiveScreen("inventory");
        }
    }
}

void InventoryManager::toggleInventory() {
    if (inventoryActive) {
        setInventoryActive(false);
        return;
    }
    // Slots are redrawn before the panel is shown, so it opens with current contents.
    updateInventoryUI();
    setInventoryActive(true);
}

// The list is the source and widgets are overwritten from it: slot `i` shows item `i`, and slots
// past the last item are cleared. Destroyed widgets are skipped.
void InventoryManager::updateInventoryUI() {
    OnUIUpdate.invoke();
    for (size_t i = 0; i < slots_.size(); ++i) {
        itemSlotScript* slot = slots_[i].get();
        if (!slot) continue;
        if (i < inventoryItems.size()) {
            slot->updateItem(*inventoryItems[i], static_cast<int>(i));
        } else {
            slot->clearSlot();
        }
    }
}

void InventoryManager::ItemSlotPressed(itemSlotScript* slot) {
    if (!inventoryActive || !slot) return;
    // Listeners run before this slot's buttons appear; the other way round, a listener that hides
    // buttons would hide these as well.
    OnItemSlotPressed.invoke();
    slot->SetButtonsActive(true);
}

void InventoryManager::deserializeData(const std::shared_ptr<plat::ValueArray>& records) {
    // A null array leaves the contents and the index map as they were; an empty array empties the
    // inventory.
    if (!records) {
        plat::logInfo("data is null ");
        return;
    }
    std::vector<ItemInstancePtr> read;
    // Saved records A, unreadable, C give the map 0, -1, 1, so restoredIndex(2) returns 1. The map
    // describes the moment of the restore; later drops do not update it.
    restoredIndexes_.assign(records->size(), -1);
    for (size_t i = 0; i < records->size(); ++i) {
        const plat::Value& record = (*records)[i];
        if (record.isNull()) continue;
        if (ItemInstancePtr item = itemsDatabase::deserializeData(record)) {
            restoredIndexes_[i] = static_cast<int>(read.size());
            read.push_back(std::move(item));
        }
    }
    // Only what reads takes room: a saved list with gaps does not grow the inventory.
    for (int i = inventorySpace; i < static_cast<int>(read.size()); ++i)
        addSlotWidget();
    // Capacity has to grow before the addItem calls below, which would otherwise turn away the
    // surplus.
    if (static_cast<int>(read.size()) > inventorySpace) {
        inventorySpace = static_cast<int>(read.size());
        resizeContent();
    }
    inventoryItems.clear();
    // addItem counts each item again, so old counts must be zeroed first. The entries themselves
    // stay, keeping one per definition.
    for (auto& [definition, count] : itemCounts)
        count = 0;
    for (const ItemInstancePtr& item : read)
        addItem(item);
}

int InventoryManager::restoredIndex(int savedIndex) const {
    if (savedIndex < 0 || savedIndex >= static_cast<int>(restoredIndexes_.size())) return -1;
    return restoredIndexes_[savedIndex];
}

// Records are written in list order without gaps, so a record's position is the item's slot index,
// which is what restoredIndex takes. The new array replaces the profile's old one whole.
void InventoryManager::saveToProfile() {
    auto records = std::make_shared<plat::ValueArray>();
    records->reserve(inventoryItems.size());
    for (const ItemInstancePtr& item : inventoryItems)
        records->push_back(item->serializeData());
    PlayerProfile::current->inventory = std::move(records);
}

// `inventorySpace` is not registered, since awake sets it from `startInventorySpace`.
PLAT_COMPONENT(InventoryManager) {
    type.field("startInventorySpace", &InventoryManager::startInventorySpace)
        .field("inventoryUICanvas", &InventoryManager::inventoryUICanvas)
        .field("inventoryContent", &InventoryManager::inventoryContent)
        .field("pref_inventorySlot", &InventoryManager::pref_inventorySlot)
        .field("inventoryFullText", &InventoryManager::inventoryFullText)
        .operation("toggleInventory", &InventoryManager::toggleInventory)
        .operation("updateInventoryUI", &InventoryManager::updateInventoryUI)
        .operation("DropAllItems", &InventoryManager::DropAllItems);
}
