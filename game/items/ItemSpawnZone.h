#pragma once
// A loot zone: a fixed number of slots on a square grid centred on the zone, each holding at
// most one world item. The host decides what lies in its zones: it fills them at start and
// refills them on the zones manager's timer, up to a cap of items per zone. Every client
// mirrors each zone through its remote calls (spawns and removals run on the sender inside
// the send, then everywhere else), and a client that joins later asks the host once for the
// zone's contents.
//
// The holding zone is different: whichever client drops an item (a player, or the host for a
// dead zombie) places it there itself; when every slot is taken the oldest place in this
// client's ring order gives way. Pickups are the picking client's say too. Neither goes
// through the host, so two clients acting at the same moment can overwrite each other's slot;
// every client still ends with one object per slot.
//
// Limits: nothing of a zone is saved; a world starts with fresh loot each time it is hosted.
// While a late joiner waits for the host's answer, the slots that broadcasts spawned or
// removed keep what those broadcasts said, so the (older) answer never undoes them.

#include <memory>
#include <set>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"
#include "platform/net/network_view.h"
#include "platform/net/types.h"

class ItemLootZone;
class itemScript;

class ItemSpawnZone : public plat::Component {
  public:
    // Authored.
    int maxItems = 0;                        // slots
    float spawnChance = 0.0f;                // percent per free slot and refill; scaled at creation
    glm::vec2 spacing{5.0f, 5.0f};           // cell size: x along the zone's right, y along forward
    float maxRandomOffset = 1.0f;            // 0 puts every item in the middle of its cell
    bool holdingZone = false;                // receives dropped items; never filled at start
    bool debug = false;                      // not read
    std::shared_ptr<ItemLootZone> lootZone;  // a zone without one never spawns by itself
    float commonChance = 0.0f;               // percent of picks from the common list
    float uncommonChance = 0.0f;             // percent from the uncommon list; the rest is rare
    float rareChance = 0.0f;                 // not read: the rare share is what the others leave

    int zoneIndex = -1;                                 // the host numbers the zones for everybody
    std::vector<plat::Ref<plat::GameObject>> allItems;  // the world item in each slot
    int spawnedCount = 0;     // world items in the zone; only the host's value is used
    int maxSpawnCount = 0;    // host: refills stop at this many items
    int localPlayerId = 0;    // this client's actor number, taken at start
    int nextReplaceSlot = 0;  // holding zone: the slot this client overwrites next when full

    // Host refill of this zone (at start and on the zones manager's timer).
    void respawnItems();
    // Places an item here: the lowest free slot, or, in a full holding zone, the next slot of
    // the ring. A full ordinary zone loses the item.
    void addItem(ItemInstancePtr item, glm::vec3 position);
    // A world item of this zone was picked up: it goes on every client.
    void deleteItem(int slot);
    void setIndex(int index);
    void spawnItem(const ItemInstancePtr& item, int slot, glm::vec3 position);
    // An authoring aid: logs the downward ray at every cell of the grid.
    void DebugZone();

    // Remote-call handlers.
    void spawnItemRpc(std::shared_ptr<plat::ValueArray> record, int32_t slot, glm::vec3 position);
    void deleteItemRequestRpc(int32_t slot);
    void requestItemsRpc(int32_t playerId);
    void receiveItemsRpc(std::shared_ptr<plat::ValueArray> records,
                         std::shared_ptr<plat::Vector3Array> positions, int32_t playerId);
    void setIndexRpc(int32_t index);

    // The grid's side: the square root of maxItems, rounded up.
    int gridSize() const;
    // The grid's first cell corner: the zone's position less half of an n x n grid.
    glm::vec3 gridCorner(int n) const;
    // The lowest empty slot, or -1.
    int findFreeSlot() const;
    // The zone's contents as the late-join answer sends them.
    plat::ValueArray serializeZoneItems() const;
    plat::Vector3Array getItemPositions() const;

    void awake() override;
    void start() override;

  private:
    void requestItems();
    void applyReceivedItems(const std::shared_ptr<plat::ValueArray>& records,
                            const std::shared_ptr<plat::Vector3Array>& positions);
    bool spawnItemLocal(const plat::Value& record, int slot, glm::vec3 position);
    void deleteItemLocal(int slot);
    void removeSlotObject(int slot);
    void setupItemObject(plat::GameObject& object, ItemInstancePtr item, int slot);
    void snapToGround(plat::GameObject& object);
    ItemPtr pickRandomItem() const;
    bool validSlot(int slot, const char* call) const;
    bool isHost() const;

    plat::Ref<plat::net::NetworkView> pv_;
    // Between this client's request and the host's answer: the slots broadcasts have touched.
    bool awaitingContents_ = false;
    std::set<int> touchedWhileAwaiting_;
};
