/*
 * Fills loot zones and keeps their slots alike on the clients by sending each change as a remote
 * call. respawnItems, addItem and deleteItem touch no slot themselves: they send, and the handlers
 * do the work through spawnItemLocal and deleteItemLocal. Those change allItems and spawnedCount
 * together, and the refill reads both right after each send. awake has to size allItems first,
 * because slots named in a call are checked against that size. A joiner takes a separate path,
 * from requestItems through the host's answer to applyReceivedItems, which ends in the same
 * spawnItemLocal.
 */
#include "game/items/ItemSpawnZone.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "game/common/GameUtils.h"
#include "game/common/LayerMasks.h"
#include "game/items/ItemLootZone.h"
#include "game/items/itemScript.h"
#include "game/items/itemsDatabase.h"
#include "game/ui/GameSettings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/media/mesh_filter.h"
#include "platform/net/client.h"
#include "platform/net/rpc.h"
#include "platform/physics/collider.h"
#include "platform/physics/world.h"

namespace {

constexpr float kGroundRayLength = 40.0f;
constexpr float kAboveGround = 0.1f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string text(const glm::vec3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

// The model's part that carries the pick-up trigger, fitted to its mesh: the first direct
// child with a mesh, else the model itself when it has one (its children are then only faces
// and markers), else the first child, else the model.
plat::GameObject& findMeshChild(plat::GameObject& model) {
    for (plat::GameObject* child : model.children()) {
        if (child->getComponent<plat::media::MeshFilter>()) return *child;
    }
    if (model.getComponent<plat::media::MeshFilter>()) return model;
    return model.children().empty() ? model : *model.children().front();
}

}  // namespace

// ---- creation and start ----

void ItemSpawnZone::awake() {
    // Scaled once, before start reads it, so the factor acts on both the roll per slot and the
    // cap. An authored 40 with a factor of 0.5 becomes 20, which caps a zone of 10 slots at 2
    // items.
    spawnChance *= GameSettings::itemSpawnChanceFactor.get();
    pv_ = getComponent<plat::net::NetworkView>();
    if (!pv_) {
        plat::logError(gameObject().name() + " has no network view: the loot zone is removed");
        engine().destroy(&gameObject());
        // allItems stays empty on this path, so validSlot turns down any slot until the object is
        // gone.
        return;
    }
    // A negative maxItems must become 0 before the cast, or size_t would turn it into a huge
    // count.
    allItems.assign(size_t(std::max(maxItems, 0)), plat::Ref<plat::GameObject>());
}

bool ItemSpawnZone::isHost() const {
    return engine().device().subsystem<plat::net::Client>().isMasterClient();
}

void ItemSpawnZone::start() {
    plat::net::Client& client = engine().device().subsystem<plat::net::Client>();
    localPlayerId = client.localActor();
    if (!isHost()) {
        // Outside a room there is no host to ask.
        if (client.inRoom()) requestItems();
        return;
    }
    // In single precision, halves to the even neighbour, like the zombie zones' target.
    float share = spawnChance * 0.01f;
    // A chance of 50 gives 2 for 5 slots (2.5 goes to the even 2) and 4 for 7 slots (3.5 goes to
    // the even 4).
    maxSpawnCount = static_cast<int>(std::nearbyintf(share * static_cast<float>(maxItems)));
    // The holding zone is skipped only for this first fill; respawnItems itself tests lootZone,
    // not holdingZone.
    if (!holdingZone) respawnItems();
}

// ---- the host's refill ----

int ItemSpawnZone::gridSize() const {
    // Rounding up leaves room for every slot: 10 slots need a side of 4, and the 6 cells left over
    // stay unused.
    return maxItems > 0 ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(maxItems)))) : 0;
}

glm::vec3 ItemSpawnZone::gridCorner(int n) const {
    const plat::Transform& tr = transform();
    // Steps back half the grid along both axes. With n = 4 and a spacing of 5, the corner lies 10
    // units behind and 10 units to the left of the zone.
    return tr.position() -
           (tr.forward() * spacing.y + tr.right() * spacing.x) * static_cast<float>(n) * 0.5f;
}

void ItemSpawnZone::respawnItems() {
    if (!isHost() || !lootZone || spawnedCount >= maxSpawnCount) return;
    int n = gridSize();
    if (n == 0) return;
    const plat::Transform& tr = transform();
    glm::vec3 right = tr.right();
    glm::vec3 forward = tr.forward();
    glm::vec3 corner = gridCorner(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Slots run along forward first, then right. With 10 slots and n = 4, slot 6 is i = 1,
            // j = 2; the row i = 2 stops after slot 9, and the row i = 3 starts at 12 and places
            // nothing.
            int slot = i * n + j;
            if (slot >= maxItems) break;
            // Each spawn runs here inside its send, so the count keeps the cap within one walk.
            if (spawnedCount >= maxSpawnCount) return;
            if (allItems[size_t(slot)]) continue;
            // The roll is a whole number from 0 to 100, and the chance must exceed it. A chance of
            // 25 passes on 0 to 24, and a chance of 0 never passes.
            int roll = plat::Random::Range(0, 101);
            if (!(spawnChance > static_cast<float>(roll))) continue;
            ItemPtr definition = pickRandomItem();
            if (!definition) continue;
            float a = 0.5f, b = 0.5f;
            if (maxRandomOffset != 0.0f) {
                a = plat::Random::Range(0.0f, spacing.x);
                b = plat::Random::Range(0.0f, spacing.y);
            }
            glm::vec3 position = corner + right * spacing.x * static_cast<float>(i) +
                                 forward * spacing.y * static_cast<float>(j) + right * a +
                                 forward * b;
            spawnItem(itemsDatabase::ConstructItemInstance(definition), slot, position);
            // The send has already run the handler here, so a slot that is still empty means
            // spawnItemLocal turned the record down or found no model.
            if (!allItems[size_t(slot)]) plat::logError("Error spawning new item");
        }
    }
}

ItemPtr ItemSpawnZone::pickRandomItem() const {
    const ItemLootZone* table = lootZone.get();
    // One empty list stops the draw altogether, whichever list the roll would have chosen. This
    // also means the index draw below never gets an empty range.
    if (!table || table->commonItems.empty() || table->uncommonItems.empty() ||
        table->rareItems.empty()) {
        return nullptr;
    }
    // Rolls 0 to 99 are split by running totals. With commonChance 60 and uncommonChance 30, 0 to
    // 59 is common, 60 to 89 uncommon and 90 to 99 rare.
    int roll = plat::Random::Range(0, 100);
    const std::vector<std::shared_ptr<Item>>* list = &table->rareItems;
    if (static_cast<float>(roll) < commonChance) {
        list = &table->commonItems;
    } else if (static_cast<float>(roll) < commonChance + uncommonChance) {
        list = &table->uncommonItems;
    }
    return (*list)[size_t(plat::Random::Range(0, static_cast<int>(list->size())))];
}

// ---- placing and removing, on every client ----

void ItemSpawnZone::spawnItem(const ItemInstancePtr& item, int slot, glm::vec3 position) {
    if (!item || !pv_) return;
    // Only the record travels, not the instance. The sender's own world object also gets an
    // instance rebuilt from it, so changes made to the passed item after this call do not reach
    // the zone.
    plat::Value record = item->serializeData();
    pv_->rpc("spawnItemRpc", plat::net::RpcTarget::All,
             {record, plat::Value(int32_t(slot)), plat::Value(position)});
}

void ItemSpawnZone::addItem(ItemInstancePtr item, glm::vec3 position) {
    if (!item) return;
    if (int free = findFreeSlot(); free >= 0) {
        spawnItem(item, free, position);
        return;
    }
    if (!holdingZone || maxItems <= 0) return;  // an ordinary zone that is full loses it
    // The stored value may equal maxItems and is wrapped only on its next use. With 3 slots, a
    // full zone overwrites 0, 1, 2 and then 0 again.
    int slot = nextReplaceSlot < maxItems ? nextReplaceSlot : 0;
    nextReplaceSlot = slot + 1;
    // The removal goes out before the spawn; in the other order it would take away the new item.
    deleteItem(slot);
    spawnItem(item, slot, position);
}

void ItemSpawnZone::deleteItem(int slot) {
    if (pv_) {
        pv_->rpc("deleteItemRequestRpc", plat::net::RpcTarget::All, {plat::Value(int32_t(slot))});
    }
}

void ItemSpawnZone::setIndex(int index) {
    // This is the one buffered call of the zone, since the answer a joiner gets carries records
    // and positions but no index.
    if (pv_) pv_->rpc("setIndexRpc", plat::net::RpcTarget::AllBuffered, {plat::Value(index)});
}

int ItemSpawnZone::findFreeSlot() const {
    for (size_t i = 0; i < allItems.size(); ++i) {
        if (!allItems[i]) return static_cast<int>(i);
    }
    return -1;
}

bool ItemSpawnZone::validSlot(int slot, const char* call) const {
    // Slots arrive from other clients, and the local helpers index allItems without a check of
    // their own, so the handlers must pass this test first. The limit is the real size of allItems
    // rather than maxItems.
    if (slot >= 0 && slot < static_cast<int>(allItems.size())) return true;
    plat::logWarning(describe() + ": " + call + " for slot " + std::to_string(slot) +
                     " outside the zone's " + std::to_string(allItems.size()) + " ignored");
    return false;
}

void ItemSpawnZone::spawnItemRpc(std::shared_ptr<plat::ValueArray> record, int32_t slot,
                                 glm::vec3 position) {
    if (!validSlot(slot, "spawnItemRpc")) return;
    // A NaN or infinite coordinate would otherwise reach the object's transform and the ground
    // ray.
    if (!finite(position)) {
        plat::logWarning(describe() + ": spawnItemRpc with a position that is not finite dropped");
        return;
    }
    // Marked before the spawn is tried, so the slot counts as touched even if the record is then
    // turned down.
    if (awaitingContents_) touchedWhileAwaiting_.insert(slot);
    spawnItemLocal(plat::Value(record), slot, position);
}

void ItemSpawnZone::deleteItemRequestRpc(int32_t slot) {
    if (!validSlot(slot, "deleteItemRequestRpc")) return;
    if (awaitingContents_) touchedWhileAwaiting_.insert(slot);
    deleteItemLocal(slot);
}

bool ItemSpawnZone::spawnItemLocal(const plat::Value& record, int slot, glm::vec3 position) {
    ItemInstancePtr instance = itemsDatabase::deserializeData(record);
    if (!instance) return false;  // not in this catalogue (or not a record): nothing spawns
    // A slot never holds two: the later spawn wins.
    if (allItems[size_t(slot)]) removeSlotObject(slot);
    const Item& definition = *instance->item;
    const plat::PrefabRef& model = definition.differentGoOnMap ? definition.mapGo : definition.go;
    // The quaternion is the identity (glm takes w first); snapToGround sets the final rotation
    // when it finds ground.
    plat::GameObject* object = engine().instantiate(model, position, glm::quat(1, 0, 0, 0));
    if (!object) {
        plat::logWarning("Item " + definition.id + " has no world model to show");
        return false;
    }
    allItems[size_t(slot)] = object;
    setupItemObject(*object, instance, slot);
    snapToGround(*object);
    spawnedCount += 1;
    return true;
}

void ItemSpawnZone::deleteItemLocal(int slot) {
    // A second removal of the same slot, as when two clients pick up one item together, ends here
    // and leaves spawnedCount alone.
    if (!allItems[size_t(slot)]) {
        plat::logError("item couldn't be deleted");
        return;
    }
    removeSlotObject(slot);
}

// The slot must be filled when this is called, because the count drops without a test; each caller
// checks first. Replacing an item therefore takes 1 off here and adds 1 in spawnItemLocal, leaving
// the count level.
void ItemSpawnZone::removeSlotObject(int slot) {
    if (plat::GameObject* object = allItems[size_t(slot)].get()) {
        // Hidden at once: the look-at ray must not find it before the end of the frame.
        object->setActive(false);
        engine().destroy(object);
    }
    allItems[size_t(slot)] = nullptr;
    spawnedCount -= 1;
}

void ItemSpawnZone::setupItemObject(plat::GameObject& object, ItemInstancePtr item, int slot) {
    auto* script = object.addComponent<itemScript>();
    script->updateItem(std::move(item), slot);
    // Links a pickup to deleteItem, which sends the removal to all clients with the slot the
    // script was given above.
    script->onPickUp.subscribe(this, &ItemSpawnZone::deleteItem);
    plat::GameObject& mesh = findMeshChild(object);
    auto* box = mesh.addComponent<plat::phys::BoxCollider>();
    auto* filter = mesh.getComponent<plat::media::MeshFilter>();
    // Without a mesh the box keeps its initial size, which is doubled below as well. The fit has
    // to come before the doubling, as it sets the size that gets doubled.
    if (filter && filter->sharedMesh) {
        box->fitToBounds(filter->sharedMesh->bounds().min(), filter->sharedMesh->bounds().max());
    }
    box->setTrigger(true);
    // Twice the model's size: small items are easy to look at.
    box->setSize(box->size() * 2.0f);
    GameUtils::SetTagRecursively(&object.transform(), "Item");
    GameUtils::SetLayerRecursively(&object.transform(), "Item");
    GameUtils::SetStaticRecursively(&object.transform(), true);
}

void ItemSpawnZone::snapToGround(plat::GameObject& object) {
    plat::Transform& t = object.transform();
    plat::phys::RaycastHit hit;
    // If no ground lies within 40 units below, the object keeps the position and rotation it was
    // created with.
    if (!plat::phys::World::current().raycast(t.position(), {0.0f, -1.0f, 0.0f}, hit,
                                              kGroundRayLength,
                                              LayerMasks::staticStuffMask.get().bits)) {
        return;
    }
    glm::vec3 p = t.position();
    // Ground at height 12 puts the item at 12.1. The gap also keeps the ray's start above the
    // surface when a joiner snaps a position the host had already snapped.
    t.setPosition({p.x, hit.point.y + kAboveGround, p.z});
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Normalizing a zero-length normal would give NaN, so a near-zero one is replaced by straight
    // up.
    glm::vec3 normal = glm::length(hit.normal) > 1e-5f ? glm::normalize(hit.normal) : up;
    // Drawn separately on each client and not sent, so the same item may face different ways on
    // two screens.
    float yaw = plat::Random::Range(0.0f, 360.0f);
    // The right-hand factor acts first: the item turns about the vertical and is then tilted from
    // up onto the ground's normal.
    t.setRotation(glm::quat(up, normal) * glm::angleAxis(glm::radians(yaw), up));
}

// ---- the late joiner's catch-up ----

void ItemSpawnZone::requestItems() {
    if (!pv_) return;
    // Set before the request leaves, so that a broadcast arriving at any time after it is recorded
    // as newer than the answer.
    awaitingContents_ = true;
    touchedWhileAwaiting_.clear();
    pv_->rpc("requestItemsRpc", plat::net::RpcTarget::Host, {plat::Value(int32_t(localPlayerId))});
}

plat::ValueArray ItemSpawnZone::serializeZoneItems() const {
    plat::ValueArray records;
    records.reserve(allItems.size());
    for (const auto& slot : allItems) {
        plat::GameObject* object = slot.get();
        itemScript* script = object ? object->getComponent<itemScript>() : nullptr;
        // Empty slots are sent as null rather than left out, because the receiver matches records
        // and positions by slot number.
        records.push_back(script && script->item ? script->item->serializeData() : plat::Value());
    }
    return records;
}

plat::Vector3Array ItemSpawnZone::getItemPositions() const {
    plat::Vector3Array positions;
    positions.reserve(allItems.size());
    for (const auto& slot : allItems) {
        plat::GameObject* object = slot.get();
        // The zero vector only fills the place of an empty slot. The receiver sees the null record
        // first and never reads this position.
        positions.push_back(object ? object->transform().position() : glm::vec3(0.0f));
    }
    return positions;
}

void ItemSpawnZone::requestItemsRpc(int32_t playerId) {
    if (!isHost() || !pv_) return;
    // The answer goes to all other clients and carries the asker's number; receiveItemsRpc drops
    // it wherever that number does not match.
    pv_->rpc("receiveItemsRpc", plat::net::RpcTarget::Others,
             {plat::Value(serializeZoneItems()), plat::Value(getItemPositions()),
              plat::Value(playerId)});
}

void ItemSpawnZone::receiveItemsRpc(std::shared_ptr<plat::ValueArray> records,
                                    std::shared_ptr<plat::Vector3Array> positions,
                                    int32_t playerId) {
    if (playerId != localPlayerId) return;  // another joiner's answer
    applyReceivedItems(records, positions);
}

void ItemSpawnZone::applyReceivedItems(const std::shared_ptr<plat::ValueArray>& records,
                                       const std::shared_ptr<plat::Vector3Array>& positions) {
    for (int slot = 0; slot < static_cast<int>(allItems.size()); ++slot) {
        // What a broadcast did since the request is newer than this answer.
        if (touchedWhileAwaiting_.count(slot)) continue;
        // A missing or short list counts as empty slots.
        plat::Value record;
        if (records && slot < static_cast<int>(records->size())) record = (*records)[size_t(slot)];
        if (record.isNull()) {
            // The host's answer also empties slots: an item held here that the host does not list
            // is removed.
            if (allItems[size_t(slot)]) removeSlotObject(slot);
            continue;
        }
        // Checked before the call below reads the position, so a null or short list is never
        // indexed. A slot that fails is logged and the loop goes on to the next.
        bool placed = positions && slot < static_cast<int>(positions->size()) &&
                      finite((*positions)[size_t(slot)]);
        if (!placed || !spawnItemLocal(record, slot, (*positions)[size_t(slot)])) {
            plat::logError("Couldn't spawn received item from syncing");
        }
    }
    // Closes the waiting period, after which broadcasts are no longer recorded.
    awaitingContents_ = false;
    touchedWhileAwaiting_.clear();
}

void ItemSpawnZone::setIndexRpc(int32_t index) {
    zoneIndex = index;
}

// ---- authoring aid ----

void ItemSpawnZone::DebugZone() {
    // All n x n cells are logged, including those past the last slot: 10 slots give 16 lines. With
    // no slots n is 0 and nothing is logged.
    int n = gridSize();
    const plat::Transform& tr = transform();
    glm::vec3 right = tr.right();
    glm::vec3 forward = tr.forward();
    glm::vec3 corner = gridCorner(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            glm::vec3 at = corner + right * spacing.x * static_cast<float>(i) +
                           forward * spacing.y * static_cast<float>(j) +
                           right * plat::Random::Range(0.0f, spacing.x) +
                           forward * plat::Random::Range(0.0f, spacing.y);
            // Nothing is drawn headless: the blue ray, shown for 10 seconds, is a log line.
            plat::logInfo(describe() + ": debug ray down from " + text(at) + " for 10 s");
        }
    }
}

PLAT_COMPONENT(ItemSpawnZone) {
    type.field("maxItems", &ItemSpawnZone::maxItems)
        .field("spawnChance", &ItemSpawnZone::spawnChance)
        .field("spacing", &ItemSpawnZone::spacing)
        .field("maxRandomOffset", &ItemSpawnZone::maxRandomOffset)
        .field("holdingZone", &ItemSpawnZone::holdingZone)
        .field("debug", &ItemSpawnZone::debug)
        .field("lootZone", &ItemSpawnZone::lootZone)
        .field("commonChance", &ItemSpawnZone::commonChance)
        .field("uncommonChance", &ItemSpawnZone::uncommonChance)
        .field("rareChance", &ItemSpawnZone::rareChance)
        .operation("DebugZone", &ItemSpawnZone::DebugZone);
    // Refills come from the host; any client may place its drops in the holding zone.
    auto masterOrHolding = plat::net::RpcRule::custom<ItemSpawnZone>(
        [](ItemSpawnZone& zone, const plat::ValueArray&, const plat::net::RpcInfo& info) {
            // holdingZone is read from the receiver's own copy of the zone, not from the call's
            // arguments.
            return info.senderIsMaster || zone.holdingZone;
        });
    // The host answers only a request that names its own sender.
    auto ownId = plat::net::RpcRule::custom<ItemSpawnZone>(
        [](ItemSpawnZone&, const plat::ValueArray& args, const plat::net::RpcInfo& info) {
            // A call with no arguments, or whose first one is not an int, yields null and is
            // refused.
            const int32_t* id = args.empty() ? nullptr : args[0].asInt();
            return id && *id == info.senderActor;
        });
    // The names must match the strings given to pv_->rpc above. Removals carry no sender rule,
    // since a pickup is announced by whichever client took the item.
    plat::net::rpcHandlers(type)
        .on("spawnItemRpc", &ItemSpawnZone::spawnItemRpc, masterOrHolding)
        .on("deleteItemRequestRpc", &ItemSpawnZone::deleteItemRequestRpc)
        .on("requestItemsRpc", &ItemSpawnZone::requestItemsRpc, ownId)
        .on("receiveItemsRpc", &ItemSpawnZone::receiveItemsRpc, plat::net::RpcRule::master())
        .on("setIndexRpc", &ItemSpawnZone::setIndexRpc, plat::net::RpcRule::master());
}
