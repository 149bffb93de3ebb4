// Loot zones across a host and two clients on the in-process service: the host's fill on its
// grid and its cap, the refill on the manager's timer, pickups and drops through the holding
// zone seen on every client, the holding zone's ring, a late joiner receiving each zone's
// contents without undoing newer broadcasts, malformed slots skipped, and host calls from a
// client dropped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/items/ItemsManager.h"
#include "platform/core/log.h"
#include "platform/media/mesh_filter.h"
#include "platform/net/client.h"
#include "tests/game/items/loot_scene.h"
#include "tests/support/net_harness.h"

namespace {

using loot_test::idsIn;
using loot_test::itemIn;
using loot_test::ZoneSpec;

// The ground ray's own precision on a wide floor.
constexpr float kSnap = 0.01f;

std::vector<ZoneSpec> yardZones() {
    ZoneSpec grid;  // 9 slots on 5 x 5 cells, centred items, always filled
    grid.name = "Grid";
    grid.at = {0, 1, 0};
    ZoneSpec capped;  // 50 % of 5 slots: a cap of 2 (2.5 rounds to even)
    capped.name = "Capped";
    capped.at = {40, 1, 0};
    capped.maxItems = 5;
    capped.spawnChance = 50;
    capped.maxRandomOffset = 1;
    ZoneSpec holding;
    holding.name = "Holding";
    holding.at = {0, 1, 40};
    holding.maxItems = 3;
    holding.holding = true;
    holding.table = false;
    return {grid, capped, holding};
}

class LootNet : public ::testing::Test {
  protected:
    LootNet() {
        for (size_t i = 0; i < net.size(); ++i)
            loot_test::prepare(net.device(i), yardZones());
    }
    bool inRoom(size_t devices) {
        if (!net.host("room", "LootYard", test::NetDevices::roomOf(4))) return false;
        net.steps(2);
        for (size_t i = 1; i < devices; ++i)
            if (!join(i)) return false;
        return true;
    }
    bool join(size_t i) {
        if (!net.join(i, "room", "LootYard")) return false;
        net.steps(4);
        return true;
    }
    ItemSpawnZone* zone(size_t device, const std::string& name) {
        return loot_test::zoneOn(net.device(device), name);
    }
    // Every device of `devices` shows the same instance in each slot of the zone as the host.
    void expectMirrored(const std::string& name, size_t devices) {
        std::vector<int> host = idsIn(*zone(0, name));
        for (size_t i = 1; i < devices; ++i)
            EXPECT_EQ(idsIn(*zone(i, name)), host) << name << " on device " << i;
    }
    void dropOn(size_t device, const std::string& id, glm::vec3 at) {
        plat::DeviceScope scope(net.device(device));
        ItemZonesManager::instance.get()->addItemToHolding(
            itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id)), at);
    }
    plat::Value recordOn(size_t device, const std::string& id) {
        plat::DeviceScope scope(net.device(device));
        return itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id))
            ->serializeData();
    }
    plat::net::NetworkView* viewOf(size_t device, const std::string& name) {
        return zone(device, name)->getComponent<plat::net::NetworkView>();
    }

    test::NetDevices net{3};
};

int occupied(const ItemSpawnZone& zone) {
    return int(std::count_if(zone.allItems.begin(), zone.allItems.end(),
                             [](const auto& s) { return bool(s); }));
}

TEST_F(LootNet, TheHostFillsEachZoneOnItsGridUpToItsCapAndEveryClientSeesIt) {
    ASSERT_TRUE(inRoom(3));
    ItemSpawnZone* grid = zone(0, "Grid");
    ItemSpawnZone* capped = zone(0, "Capped");
    ItemSpawnZone* holding = zone(0, "Holding");
    ASSERT_TRUE(grid && capped && holding);
    EXPECT_EQ(grid->maxSpawnCount, 9);
    EXPECT_EQ(capped->maxSpawnCount, 2);
    EXPECT_GE(occupied(*grid), 7);  // each free slot fills with 100 out of 101
    EXPECT_EQ(grid->spawnedCount, occupied(*grid));
    EXPECT_LE(capped->spawnedCount, 2);
    EXPECT_EQ(occupied(*holding), 0);  // the holding zone is never filled
    // A 3 x 3 grid of 5 x 5 cells centred on the zone, rows along its right; without a random
    // offset each item lies half a unit into its cell.
    for (int slot = 0; slot < 9; ++slot) {
        plat::GameObject* item = grid->allItems[size_t(slot)].get();
        if (!item) continue;
        glm::vec3 expected(-7.0f + 5.0f * float(slot / 3), loot_test::kItemHeight,
                           -7.0f + 5.0f * float(slot % 3));
        EXPECT_NEAR(glm::distance(item->transform().position(), expected), 0.0f, kSnap) << slot;
        EXPECT_EQ(item->tag(), "Item");
        EXPECT_EQ(item->layer(), loot_test::kItemLayer);
        EXPECT_EQ(itemIn(*grid, slot)->title, itemIn(*grid, slot)->item->item->title);
    }
    // Each item carries a trigger twice its model's size, on the model's mesh.
    for (int slot = 0; slot < 9; ++slot) {
        plat::GameObject* item = grid->allItems[size_t(slot)].get();
        if (!item) continue;
        auto* mesh = item->getComponentInChildren<plat::media::MeshFilter>();
        ASSERT_TRUE(mesh && mesh->sharedMesh) << slot;
        auto* box = mesh->getComponent<plat::phys::BoxCollider>();
        ASSERT_NE(box, nullptr) << slot;
        EXPECT_TRUE(box->isTrigger());
        glm::vec3 twice = mesh->sharedMesh->bounds().size * 2.0f;
        EXPECT_NEAR(glm::distance(box->size(), twice), 0.0f, 1e-5f) << slot;
    }
    for (const char* name : {"Grid", "Capped", "Holding"})
        expectMirrored(name, 3);
    // The authoring aid only logs a ray per cell.
    {
        plat::DeviceScope scope(net.device(0));
        grid->DebugZone();
    }
    size_t rays = 0;
    for (const auto& entry : net.device(0).log().recent())
        rays += entry.message.find("debug ray down from") != std::string::npos;
    EXPECT_EQ(rays, 9u);
    for (size_t i = 1; i < 3; ++i) {
        ItemSpawnZone* copy = zone(i, "Grid");
        EXPECT_EQ(copy->zoneIndex, 0) << i;
        EXPECT_EQ(zone(i, "Holding")->zoneIndex, 2) << i;
        for (int slot = 0; slot < 9; ++slot) {
            if (!grid->allItems[size_t(slot)]) continue;
            glm::vec3 there = copy->allItems[size_t(slot)]->transform().position();
            glm::vec3 here = grid->allItems[size_t(slot)]->transform().position();
            EXPECT_NEAR(glm::distance(there, here), 0.0f, kSnap) << slot;
        }
    }

    // Two items taken; the refill comes with the manager's timer and tops the zone up.
    {
        plat::DeviceScope scope(net.device(1));
        for (int slot = 0; slot < 9 && occupied(*zone(1, "Grid")) > occupied(*grid) - 2; ++slot)
            if (itemScript* s = itemIn(*zone(1, "Grid"), slot)) s->pickUp();
    }
    net.steps(3);
    int before = occupied(*grid);
    EXPECT_EQ(grid->spawnedCount, before);
    ItemZonesManager* manager = nullptr;
    {
        plat::DeviceScope scope(net.device(0));
        manager = ItemZonesManager::instance.get().get();
    }
    EXPECT_FLOAT_EQ(manager->respawnMinutes, 15.0f);
    net.steps(20 * 60);
    EXPECT_EQ(occupied(*grid), before);  // nothing in the first 20 seconds of the interval
    manager->respawnTimer = 15.0f * 60.0f - 0.001f;
    net.steps(3);
    EXPECT_LT(manager->respawnTimer, 1.0f);
    EXPECT_GT(occupied(*grid), before);
    expectMirrored("Grid", 3);
    EXPECT_FALSE(net.device(0).log().contains("exception"));
}

TEST_F(LootNet, APickupAndADropThroughTheHoldingZoneShowOnEveryClient) {
    ASSERT_TRUE(inRoom(3));
    ItemSpawnZone* grid = zone(0, "Grid");
    int slot = 0;
    while (slot < 9 && !grid->allItems[size_t(slot)])
        ++slot;
    ASSERT_LT(slot, 9);
    int count = grid->spawnedCount;

    // Client 1 picks it up: the item goes into its inventory and leaves every client.
    {
        plat::DeviceScope scope(net.device(1));
        itemScript* world = itemIn(*zone(1, "Grid"), slot);
        ASSERT_NE(world, nullptr);
        int id = world->item->instanceId;
        ASSERT_TRUE(InventoryManager::instance.get()->addItem(world->item));
        world->pickUp();
        EXPECT_EQ(InventoryManager::instance.get()->inventoryItems.back()->instanceId, id);
        EXPECT_FALSE(zone(1, "Grid")->allItems[size_t(slot)]);  // gone inside the send
    }
    net.steps(3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(zone(i, "Grid")->allItems[size_t(slot)]) << i;
    EXPECT_EQ(grid->spawnedCount, count - 1);

    // Client 2 drops a knife: it lies in the holding zone's first slot on every client, with
    // the same instance, on the ground below the drop point.
    dropOn(2, "knife", {3, 1.6f, 42});
    net.steps(3);
    expectMirrored("Holding", 3);
    for (size_t i = 0; i < 3; ++i) {
        itemScript* dropped = itemIn(*zone(i, "Holding"), 0);
        ASSERT_NE(dropped, nullptr) << i;
        EXPECT_EQ(dropped->id, "knife");
        glm::vec3 p = dropped->transform().position();
        EXPECT_NEAR(glm::distance(p, glm::vec3(3, loot_test::kItemHeight, 42)), 0.0f, kSnap);
    }

    // Three more drops into its three slots: the oldest give way in ring order, 0 then 1.
    dropOn(2, "bat", {4, 1.6f, 42});
    dropOn(2, "pistol", {5, 1.6f, 42});
    net.steps(2);
    int first = idsIn(*zone(2, "Holding"))[0];
    dropOn(2, "bat", {6, 1.6f, 42});
    dropOn(2, "knife", {7, 1.6f, 42});
    net.steps(3);
    expectMirrored("Holding", 3);
    ItemSpawnZone* holding = zone(2, "Holding");
    EXPECT_NE(idsIn(*holding)[0], first);
    EXPECT_EQ(itemIn(*holding, 0)->id, "bat");
    EXPECT_EQ(itemIn(*holding, 1)->id, "knife");
    EXPECT_EQ(itemIn(*holding, 2)->id, "pistol");
    EXPECT_EQ(holding->nextReplaceSlot, 2);
    EXPECT_EQ(holding->spawnedCount, 3);
    EXPECT_EQ(loot_test::worldItems(net.device(0)), loot_test::worldItems(net.device(1)));
}

TEST_F(LootNet, APlayersDropLandsAheadOfTheBodyInTheHoldingZone) {
    ASSERT_TRUE(inRoom(2));
    ItemsManager* items = nullptr;
    ItemInstancePtr bat;
    {
        plat::DeviceScope scope(net.device(1));
        plat::GameObject* body =
            net.client(1).instantiate("Player", {0, 0.05f, 30}, glm::quat(1, 0, 0, 0));
        ASSERT_NE(body, nullptr);
        items = body->getComponent<ItemsManager>();
    }
    net.steps(3);
    {
        plat::DeviceScope scope(net.device(1));
        bat = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("bat"));
        InventoryManager* inventory = InventoryManager::instance.get().get();
        ASSERT_TRUE(inventory->addItem(bat));
        items->equipItem(bat);
        ASSERT_EQ(items->currentItem, bat);
        inventory->DropItem(bat);
        EXPECT_EQ(items->currentItem, nullptr);  // dropping the held item puts it away
    }
    net.steps(3);
    for (size_t i = 0; i < 2; ++i) {
        itemScript* dropped = itemIn(*zone(i, "Holding"), 0);
        ASSERT_NE(dropped, nullptr) << i;
        EXPECT_EQ(dropped->item->instanceId, bat->instanceId);
        glm::vec3 p = dropped->transform().position();
        EXPECT_NEAR(p.x, 0.0f, 1e-3f);
        EXPECT_NEAR(p.z, 32.0f, 1e-3f);  // 2 units ahead of the body, which faces +z
        EXPECT_NEAR(p.y, loot_test::kItemHeight, kSnap);
    }
}

TEST_F(LootNet, ALateJoinerReceivesEachZonesContentsAndKeepsNewerBroadcasts) {
    ASSERT_TRUE(inRoom(2));
    dropOn(1, "knife", {0, 1.6f, 40});
    dropOn(1, "bat", {1, 1.6f, 40});
    net.steps(3);
    int taken = -1;
    ItemSpawnZone* grid = zone(0, "Grid");
    for (int slot = 0; slot < 9 && taken < 0; ++slot)
        if (grid->allItems[size_t(slot)]) taken = slot;
    ASSERT_GE(taken, 0);

    // The joiner has sent its requests; before the answers arrive, a broadcast removes one
    // holding-zone item and another removes a grid item: the older answers must not bring
    // them back.
    ASSERT_TRUE(net.join(2, "room", "LootYard"));
    net.step();
    {
        plat::DeviceScope scope(net.device(2));
        zone(2, "Holding")->deleteItemRequestRpc(1);  // as the broadcast would
    }
    {
        plat::DeviceScope scope(net.device(1));
        itemIn(*zone(1, "Grid"), taken)->pickUp();
    }
    net.steps(6);
    EXPECT_FALSE(zone(0, "Grid")->allItems[size_t(taken)]);
    expectMirrored("Grid", 3);
    expectMirrored("Capped", 3);
    std::vector<int> holding = idsIn(*zone(0, "Holding"));
    std::vector<int> joiner = idsIn(*zone(2, "Holding"));
    EXPECT_EQ(joiner[0], holding[0]);
    EXPECT_EQ(joiner[1], -1);  // the newer removal stands
    EXPECT_NE(holding[1], -1);
    // The joiner's copies lie where the host's do.
    for (int slot = 0; slot < 9; ++slot) {
        plat::GameObject* there = zone(2, "Grid")->allItems[size_t(slot)].get();
        plat::GameObject* here = grid->allItems[size_t(slot)].get();
        ASSERT_EQ(bool(there), bool(here)) << slot;
        if (here) {
            EXPECT_NEAR(glm::distance(there->transform().position(), here->transform().position()),
                        0.0f, kSnap);
        }
    }
    EXPECT_EQ(zone(2, "Grid")->zoneIndex, 0);
}

TEST_F(LootNet, AMalformedSlotOfTheAnswerIsSkippedWithItsLogLine) {
    ASSERT_TRUE(inRoom(2));
    ItemSpawnZone* mine = zone(1, "Capped");
    std::vector<int> before = idsIn(*mine);
    int client1 = net.client(1).localActor();
    plat::Value knife = recordOn(0, "knife");
    plat::ValueArray records = {
        plat::Value("knife"),  // not a record
        knife,                 // good
        plat::Value(plat::ValueArray{plat::Value("no_such_item"), plat::Value(int32_t(3)),
                                     plat::Value()}),  // unknown definition
        knife,                                         // no position
    };                                                 // slot 4: missing
    plat::Vector3Array positions = {{0, 1, 0}, {41, 1, 2}, {0, 1, 0}};
    {
        plat::DeviceScope scope(net.device(0));
        viewOf(0, "Capped")
            ->rpc("receiveItemsRpc", plat::net::RpcTarget::Others,
                  {plat::Value(records), plat::Value(positions), plat::Value(int32_t(client1))});
    }
    net.steps(3);
    // A bad entry leaves its slot as it was; a missing one counts as an empty slot.
    EXPECT_EQ(idsIn(*mine)[0], before[0]);
    ASSERT_NE(itemIn(*mine, 1), nullptr);
    EXPECT_EQ(itemIn(*mine, 1)->id, "knife");
    EXPECT_NEAR(itemIn(*mine, 1)->transform().position().x, 41.0f, 1e-4f);
    EXPECT_EQ(idsIn(*mine)[2], before[2]);
    EXPECT_EQ(idsIn(*mine)[3], before[3]);
    EXPECT_EQ(idsIn(*mine)[4], -1);
    size_t failures = 0;
    for (const auto& entry : net.device(1).log().recent())
        failures += entry.message == "Couldn't spawn received item from syncing";
    EXPECT_EQ(failures, 3u);

    // An answer addressed to another player changes nothing here.
    {
        plat::DeviceScope scope(net.device(0));
        viewOf(0, "Capped")
            ->rpc("receiveItemsRpc", plat::net::RpcTarget::Others,
                  {plat::Value(plat::ValueArray{}), plat::Vector3Array{},
                   plat::Value(int32_t(client1 + 7))});
    }
    net.steps(3);
    EXPECT_NE(itemIn(*mine, 1), nullptr);
}

TEST_F(LootNet, HostCallsFromAClientAndBadSlotsAreDropped) {
    ASSERT_TRUE(inRoom(3));
    std::vector<int> grid = idsIn(*zone(0, "Grid"));
    std::vector<int> capped = idsIn(*zone(0, "Capped"));
    int free = -1;
    for (int slot = 0; slot < 9 && free < 0; ++slot)
        if (grid[size_t(slot)] < 0) free = slot;
    plat::Value knife = recordOn(0, "knife");
    int client2 = net.client(2).localActor();
    {
        plat::DeviceScope scope(net.device(1));
        // Loot in an ordinary zone comes from the host only.
        viewOf(1, "Capped")
            ->rpc("spawnItemRpc", plat::net::RpcTarget::Others,
                  {knife, plat::Value(int32_t(4)), plat::Value(glm::vec3(40, 1, 0))});
        // A forged answer and zone number.
        viewOf(1, "Grid")->rpc("receiveItemsRpc", plat::net::RpcTarget::Others,
                               {plat::Value(plat::ValueArray(9)), plat::Vector3Array(9),
                                plat::Value(int32_t(client2))});
        viewOf(1, "Grid")->rpc("setIndexRpc", plat::net::RpcTarget::Others,
                               {plat::Value(int32_t(5))});
        // A request in another player's name goes unanswered.
        viewOf(1, "Grid")->rpc("requestItemsRpc", plat::net::RpcTarget::Host,
                               {plat::Value(int32_t(client2))});
        // Slots outside the holding zone (which takes drops from anyone).
        viewOf(1, "Holding")
            ->rpc("spawnItemRpc", plat::net::RpcTarget::Others,
                  {knife, plat::Value(int32_t(3)), plat::Value(glm::vec3(0, 1, 40))});
        viewOf(1, "Holding")
            ->rpc("deleteItemRequestRpc", plat::net::RpcTarget::Others, {plat::Value(int32_t(-1))});
    }
    net.steps(4);
    {
        // A position that is not finite never travels; a call that carries one is dropped.
        plat::DeviceScope scope(net.device(2));
        zone(2, "Holding")->spawnItemRpc(knife.asArray(), 0, glm::vec3(NAN, 1, 40));
    }
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(idsIn(*zone(i, "Grid")), grid) << i;
        EXPECT_EQ(idsIn(*zone(i, "Capped")), capped) << i;
        EXPECT_EQ(idsIn(*zone(i, "Holding")), std::vector<int>(3, -1)) << i;
        EXPECT_EQ(zone(i, "Grid")->zoneIndex, 0) << i;
    }
    EXPECT_TRUE(net.device(0).log().contains("spawnItemRpc"));
    EXPECT_TRUE(net.device(0).log().contains("requestItemsRpc"));
    EXPECT_TRUE(net.device(2).log().contains("outside the zone"));
    EXPECT_TRUE(net.device(2).log().contains("not finite"));

    // The same spawn into the holding zone from a client is a drop, and it is taken; from
    // the host an ordinary zone's free slot is taken too.
    {
        plat::DeviceScope scope(net.device(1));
        viewOf(1, "Holding")
            ->rpc("spawnItemRpc", plat::net::RpcTarget::All,
                  {knife, plat::Value(int32_t(2)), plat::Value(glm::vec3(0, 1, 40))});
    }
    if (free >= 0) {
        plat::DeviceScope scope(net.device(0));
        viewOf(0, "Grid")->rpc(
            "spawnItemRpc", plat::net::RpcTarget::All,
            {knife, plat::Value(int32_t(free)), plat::Value(glm::vec3(0, 1, 0))});
    }
    net.steps(3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(idsIn(*zone(i, "Holding"))[2], -1) << i;
        if (free >= 0) {
            EXPECT_NE(idsIn(*zone(i, "Grid"))[size_t(free)], -1) << i;
        }
    }
}

TEST_F(LootNet, TwoDropsAtOnceIntoOneSlotLeaveOneItemThereOnEveryClient) {
    ASSERT_TRUE(inRoom(3));
    // Neither client has seen the other's drop: both take slot 0, and the later spawn in each
    // client's order replaces the earlier object.
    dropOn(1, "knife", {0, 1.6f, 41});
    dropOn(2, "bat", {1, 1.6f, 41});
    net.steps(4);
    for (size_t i = 0; i < 3; ++i) {
        ItemSpawnZone* holding = zone(i, "Holding");
        EXPECT_EQ(occupied(*holding), 1) << i;
        EXPECT_EQ(holding->spawnedCount, 1) << i;
        size_t lying = 0;
        plat::DeviceScope scope(net.device(i));
        for (itemScript* s : net.device(i).engine().findObjectsOfType<itemScript>())
            lying += s->slotIndex == 0 && s->gameObject().transform().position().z > 40.5f;
        EXPECT_EQ(lying, 1u) << i;
    }
}

TEST_F(LootNet, RemovingFromAnEmptySlotLogsAndChangesNothing) {
    ASSERT_TRUE(inRoom(2));
    ItemSpawnZone* holding = zone(1, "Holding");
    {
        plat::DeviceScope scope(net.device(1));
        holding->deleteItem(1);
    }
    net.steps(3);
    EXPECT_EQ(holding->spawnedCount, 0);
    EXPECT_EQ(zone(0, "Holding")->spawnedCount, 0);
    EXPECT_TRUE(net.device(1).log().contains("item couldn't be deleted"));
    EXPECT_TRUE(net.device(0).log().contains("item couldn't be deleted"));
}

}  // namespace

namespace {

// Picks follow the zone's rarity split (common below commonChance, uncommon below the sum,
// the rest rare, whatever rareChance says); a table with an empty list gives nothing.
TEST(LootPicks, EachPickFollowsTheRaritySplitAndATableWithAnEmptyListGivesNothing) {
    test::DeviceFixture fx(7);
    auto zoneOf = [](const char* name, float x, float common, float uncommon) {
        ZoneSpec z;
        z.name = name;
        z.at = {x, 1, 0};
        z.maxItems = 100;
        z.spacing = {1, 1};
        z.commonChance = common;
        z.uncommonChance = uncommon;
        return z;
    };
    std::vector<ZoneSpec> zones = {zoneOf("Common", -60, 100, 0), zoneOf("Uncommon", -30, 0, 100),
                                   zoneOf("Rare", 0, 0, 0), zoneOf("Split", 30, 60, 30),
                                   zoneOf("NoRare", 60, 60, 30)};
    zones.back().emptyRare = true;
    loot_test::prepare(fx.device(), zones);
    ASSERT_TRUE(loot_test::openOfflineYard(fx));
    auto count = [&](const char* zone, const char* id) {
        int n = 0;
        for (const auto& slot : loot_test::zoneOn(fx.device(), zone)->allItems) {
            plat::GameObject* o = slot.get();
            n += o && o->getComponent<itemScript>()->id == id;
        }
        return n;
    };
    const struct {
        const char* zone;
        int knives, bats, pistols;  // -1: some, not counted exactly
    } cases[] = {
        {"Common", -1, 0, 0}, {"Uncommon", 0, -1, 0}, {"Rare", 0, 0, -1}, {"NoRare", 0, 0, 0}};
    for (const auto& c : cases) {
        for (auto [id, expected] : {std::pair{"knife", c.knives}, std::pair{"bat", c.bats},
                                    std::pair{"pistol", c.pistols}}) {
            if (expected < 0) {
                EXPECT_GT(count(c.zone, id), 80) << c.zone << " " << id;
            } else {
                EXPECT_EQ(count(c.zone, id), expected) << c.zone << " " << id;
            }
        }
    }
    int common = count("Split", "knife"), uncommon = count("Split", "bat"),
        rare = count("Split", "pistol");
    EXPECT_GT(common + uncommon + rare, 90);
    EXPECT_TRUE(common >= 45 && common <= 75) << common;
    EXPECT_TRUE(uncommon >= 15 && uncommon <= 45) << uncommon;
    EXPECT_TRUE(rare >= 2 && rare <= 20) << rare;
}

// A holding zone is left empty at start, but the manager's refill fills it too when it has a
// table of its own.
TEST(LootPicks, AHoldingZoneWithATableFillsOnlyWithTheRefill) {
    test::DeviceFixture fx;
    ZoneSpec holding;
    holding.name = "Holding";
    holding.holding = true;
    loot_test::prepare(fx.device(), {holding});
    ASSERT_TRUE(loot_test::openOfflineYard(fx));
    ItemSpawnZone* zone = loot_test::zoneOn(fx.device(), "Holding");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->spawnedCount, 0);
    ItemZonesManager::instance.get()->respawnAllZones();
    EXPECT_GT(zone->spawnedCount, 0);
}

TEST(LootPicks, AZoneWithoutANetworkViewLogsAndRemovesItself) {
    test::DeviceFixture fx;
    ZoneSpec bare;
    bare.name = "Bare";
    bare.noView = true;
    loot_test::prepare(fx.device(), {bare});
    ASSERT_TRUE(fx.engine().loadScene("LootYard"));
    fx.steps(2);
    EXPECT_TRUE(fx.device().log().contains("Bare has no network view"));
    EXPECT_EQ(fx.engine().find("LootZones/Bare"), nullptr);
}

}  // namespace
