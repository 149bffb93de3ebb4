/*
 * Keeps what a player wears, one item per slot in wornItems, and makes the body, inventory, panel,
 * armour and other players' copies follow it. On the owner's side, AddClothing and RemoveClothing
 * change a slot, run afterChange and send the ids through SendSync. On the receiving side, Sync
 * rebuilds the items from those ids and refreshes only their look. Saving writes a record per slot
 * to the profile, and loading empties the slots and puts each item on again through AddClothing.
 */
#include "game/items/ClothingManager.h"

#include <array>

#include "game/common/GameUtils.h"
#include "game/items/ClothingUIManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "game/world/GameplaySoundsManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/rpc.h"

namespace {
constexpr int kTop = static_cast<int>(ClothingType::top);
constexpr int kBottom = static_cast<int>(ClothingType::bottom);
constexpr int kHead = static_cast<int>(ClothingType::head);
constexpr int kShoes = static_cast<int>(ClothingType::shoes);

// Gives null for an empty slot as well as for an item that is not clothing, so callers need one
// test for both.
const ClothingItem* clothingOf(const ItemInstancePtr& item) {
    return item ? dynamic_cast<const ClothingItem*>(item->item.get()) : nullptr;
}

std::string slotName(int slot) {
    return enumText(static_cast<ClothingType>(slot));
}
}  // namespace

void ClothingManager::awake() {
    pv = plat::Ref<plat::net::NetworkView>(getComponent<plat::net::NetworkView>());
}

bool ClothingManager::isMine() const {
    return pv && pv->isMine();
}

void ClothingManager::start() {
    // Only the owner's copy listens to the panel and the save event; otherwise another player's
    // clothing would react to this player's clicks and be written to this player's profile.
    if (!isMine()) return;
    AllocateSlots();
    if (ClothingUIManager* panel = ClothingUIManager::instance->get())
        panel->OnItemDequip.subscribe(this, &ClothingManager::RemoveClothing);
    if (SaveLoadManager* saves = SaveLoadManager::instance->get())
        saves->onDataSave.subscribe(this, &ClothingManager::SaveData);
}

// Called before slots are indexed, because an item or a Sync may arrive before start has run, and
// start skips this on copies that are not the owner's. A list that already has the right size
// keeps its items.
void ClothingManager::AllocateSlots() {
    if (wornItems.size() != kClothingSlotCount) wornItems.assign(kClothingSlotCount, nullptr);
}

void ClothingManager::AddClothing(const ItemInstancePtr& item) {
    const ClothingItem* clothing = clothingOf(item);
    if (!clothing) return;
    AllocateSlots();
    const int slot = static_cast<int>(clothing->type);
    if (slot < 0 || slot >= kClothingSlotCount) {
        plat::logWarning("Clothing " + clothing->id + " has no slot " + std::to_string(slot));
        return;
    }
    // A slot holds one item, so the one already worn is handed back before it is replaced.
    if (wornItems[slot]) {
        ItemInstancePtr old = wornItems[slot];
        ReturnToInventory(old);
        wornItems[slot] = nullptr;
    }
    // The slot takes its share of the item before the inventory lets go of it. That keeps the item
    // and its definition alive for the sound below.
    wornItems[slot] = item;
    InventoryManager* inv = InventoryManager::instance->get();
    if (inv) inv->removeItem(item);
    afterChange(slot);
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get()) {
        if (plat::media::AudioSource* source = audioSrc.get())
            source->playOneShot(sounds->GetWearAudio(*clothing));
    }
    SendSync();
}

void ClothingManager::OnClothingPickup(const ItemInstancePtr& item) {
    const ClothingItem* clothing = clothingOf(item);
    if (!clothing) return;
    AllocateSlots();
    const int slot = static_cast<int>(clothing->type);
    // Picked-up clothing is put on only if its slot is free; it never replaces something already
    // worn.
    if (slot >= 0 && slot < kClothingSlotCount && !wornItems[slot]) AddClothing(item);
}

void ClothingManager::RemoveClothing(ClothingType type) {
    AllocateSlots();
    const int slot = static_cast<int>(type);
    if (slot < 0 || slot >= kClothingSlotCount) return;
    if (ItemInstancePtr item = wornItems[slot]) {
        ReturnToInventory(item);
        wornItems[slot] = nullptr;
    }
    // Runs even when the slot was already empty, so the look, panel and armour are refreshed and
    // the ids sent again.
    afterChange(slot);
    SendSync();
}

void ClothingManager::RemoveAllClothing() {
    for (int slot = 0; slot < kClothingSlotCount; ++slot)
        RemoveClothing(static_cast<ClothingType>(slot));
}

// After a worn item changed: the inventory's space, the slot's look, the panel and armour.
void ClothingManager::afterChange(int slot) {
    if (InventoryManager* inv = InventoryManager::instance->get()) inv->updateSpace(wornItems);
    RefreshSlot(slot);
    if (ClothingUIManager* panel = ClothingUIManager::instance->get())
        panel->UpdateSlots(wornItems);
    UpdateArmor();
}

void ClothingManager::ReturnToInventory(const ItemInstancePtr& item) {
    InventoryManager* inv = InventoryManager::instance->get();
    if (!inv) return;
    // Room or not, nothing is lost: what does not fit goes to the world like a dropped item.
    if (static_cast<int>(inv->inventoryItems.size()) < inv->inventorySpace) {
        inv->addItem(item);
    } else {
        inv->DropItem(item);
    }
}

void ClothingManager::RefreshSlot(int slot) {
    // Tops and bottoms are materials on the body mesh; the other slots are separate models
    // attached to parent objects.
    if (slot == kTop || slot == kBottom) {
        UpdateBodyMaterials();
        return;
    }
    // Hair is hidden while something is worn on the head and comes back when the slot empties.
    if (slot == kHead && hairParent) hairParent->setActive(!wornItems[kHead]);
    AttachClothingModel(slot);
}

void ClothingManager::UpdateBodyMaterials() {
    plat::media::SkinnedMeshRenderer* body = rend.get();
    if (!body) return;
    // Works on a list of the renderer's materials and sets it back whole, so entries outside the
    // two clothing slots keep their material.
    bodyMaterials = body->sharedMaterials();
    for (int slot : {kTop, kBottom}) {
        // The slot number is an offset from rendererStartIndex: a start of 2 puts slot 1 at
        // material 3. A negative start or an index past the end is skipped.
        const size_t index = static_cast<size_t>(rendererStartIndex + slot);
        if (rendererStartIndex < 0 || index >= bodyMaterials.size()) continue;
        const ClothingItem* worn = clothingOf(wornItems[slot]);
        // An empty slot, or clothing without a material, shows emptyMat, which also clears the
        // look of what was worn before.
        bodyMaterials[index] = worn && worn->mat ? worn->mat : emptyMat;
    }
    body->setSharedMaterials(bodyMaterials);
}

const clothParent* ClothingManager::findParent(int slot) const {
    // Tries the place where an ordered list would hold the slot, for example entry 1 for slot 3,
    // and checks its type. A list in another order still works through the search below.
    const int guess = slot - 2;
    if (guess >= 0 && guess < static_cast<int>(goParents.size()) &&
        static_cast<int>(goParents[guess].type) == slot)
        return &goParents[guess];
    for (const clothParent& p : goParents)
        if (static_cast<int>(p.type) == slot) return &p;
    return nullptr;
}

void ClothingManager::AttachClothingModel(int slot) {
    const clothParent* entry = findParent(slot);
    plat::GameObject* parent = entry ? entry->parent.get() : nullptr;
    plat::GameObject* second = entry ? entry->secondParent.get() : nullptr;
    // Shoes need a parent for each of the two models, so a missing second parent stops them before
    // anything is removed.
    if (!parent || (slot == kShoes && !second)) {
        plat::logError("Couldn't find parent of " + slotName(slot));
        return;
    }
    // Old models go before the check for a worn item; this is how taking clothing off empties the
    // parent.
    GameUtils::DestroyChildren(&parent->transform());
    if (slot == kShoes) GameUtils::DestroyChildren(&second->transform());
    const ClothingItem* worn = clothingOf(wornItems[slot]);
    if (!worn || !worn->go) return;
    auto place = [&](plat::GameObject* under) {
        plat::GameObject* model = engine().instantiate(worn->go, under->transform().position(),
                                                       under->transform().rotation(), under);
        if (model) model->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        return model;
    };
    plat::GameObject* model = place(parent);
    // On the owner's copy, models other than shoes are moved with all their children to the
    // "PlayerWear" layer.
    if (model && isMine() && slot != kShoes)
        GameUtils::SetLayerRecursively(&model->transform(), "PlayerWear");
    if (slot == kShoes) place(second);
}

// Adds up all worn items afresh instead of adjusting the old total, so repeated calls cannot make
// it drift. Items with armour 5 and 10 give 15, and nothing worn gives 0.
void ClothingManager::UpdateArmor() {
    int armour = 0;
    for (const ItemInstancePtr& item : wornItems)
        if (const ClothingItem* c = clothingOf(item)) armour += c->armour;
    if (PlayerController* body = plr.get()) body->SetArmor(armour);
}

// The position in the array is the slot number, so empty slots must keep their entry; Sync depends
// on this order.
std::shared_ptr<plat::StringArray> ClothingManager::SerializeIDData() const {
    auto ids = std::make_shared<plat::StringArray>(kClothingSlotCount);
    for (size_t i = 0; i < wornItems.size() && i < ids->size(); ++i)
        if (wornItems[i] && wornItems[i]->item) (*ids)[i] = wornItems[i]->item->id;
    return ids;
}

void ClothingManager::SendSync() {
    syncIds = SerializeIDData();
    if (pv) pv->rpc("Sync", plat::net::RpcTarget::OthersBuffered, {plat::Value(syncIds)});
}

void ClothingManager::Sync(std::shared_ptr<plat::StringArray> ids) {
    if (!ids) {
        plat::logWarning("Sync: no clothing ids");
        return;
    }
    AllocateSlots();
    // Only the first six entries count; with fewer, the other slots stay as they are. An
    // entry that does not name clothing of its own slot empties that slot.
    const size_t count = std::min<size_t>(ids->size(), kClothingSlotCount);
    for (size_t i = 0; i < count; ++i) {
        const std::string& id = (*ids)[i];
        auto definition = id.empty() ? nullptr : itemsDatabase::getItemById(id);
        auto* clothing = dynamic_cast<const ClothingItem*>(definition.get());
        // An id has to name clothing whose type equals its position: a head item's id sent in the
        // shoes entry leaves the shoes slot empty.
        const bool fits = clothing && static_cast<size_t>(clothing->type) == i;
        wornItems[i] = fits ? itemsDatabase::ConstructItemInstance(definition) : nullptr;
    }
    // Refreshing waits until all received slots are filled, because drawing the top or the bottom
    // reads both of them.
    for (size_t i = 0; i < count; ++i)
        RefreshSlot(static_cast<int>(i));
}

std::shared_ptr<plat::ValueArray> ClothingManager::SerializeClothing() const {
    auto records = std::make_shared<plat::ValueArray>(wornItems.size());
    // Empty slots leave a null record, which DeserializeData skips.
    for (size_t i = 0; i < wornItems.size(); ++i)
        if (wornItems[i]) (*records)[i] = wornItems[i]->serializeData();
    return records;
}

void ClothingManager::SaveData() {
    PlayerProfile::current->clothing = SerializeClothing();
}

void ClothingManager::DeserializeData(const std::shared_ptr<plat::ValueArray>& records) {
    // Without records the clothing now worn stays untouched.
    if (!records) {
        plat::logInfo("data is null ");
        return;
    }
    AllocateSlots();
    for (int slot = 0; slot < kClothingSlotCount; ++slot) {
        // Slots are emptied directly, not through RemoveClothing, so loading does not push the
        // previous clothing into the inventory.
        wornItems[slot] = nullptr;
        RefreshSlot(slot);
    }
    for (const plat::Value& record : *records) {
        if (record.isNull()) continue;
        ItemInstancePtr item = itemsDatabase::deserializeData(record);
        if (!item) continue;
        if (!clothingOf(item)) {
            plat::logWarning("Clothing record of " + item->item->id + " skipped: not clothing");
            continue;
        }
        // The item's own type picks the slot, not the record's position. If two records share a
        // slot, the later one is worn and the earlier goes back through ReturnToInventory.
        AddClothing(item);
    }
}

PLAT_COMPONENT(ClothingManager) {
    type.field("rendererStartIndex", &ClothingManager::rendererStartIndex)
        .field("goParents", &ClothingManager::goParents)
        .field("emptyMat", &ClothingManager::emptyMat)
        .field("rend", &ClothingManager::rend)
        .field("audioSrc", &ClothingManager::audioSrc)
        .field("plr", &ClothingManager::plr)
        .field("hairParent", &ClothingManager::hairParent);
    // The name has to match the one SendSync calls.
    plat::net::rpcHandlers(type).on("Sync", &ClothingManager::Sync, plat::net::RpcRule::owner());
}
