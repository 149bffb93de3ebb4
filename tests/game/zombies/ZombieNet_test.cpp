// Zombies across three devices (a host and two clients on the in-process service): hits on
// every copy, stuns only from what stuns, one death under simultaneous lethal hits, late
// joiners seeing live zombies only, targets offered through the host, and forged host
// calls dropped.

#include <gtest/gtest.h>

#include "game/common/LayerMasks.h"
#include "game/items/DropOnDeath.h"
#include "game/items/ItemLootZone.h"
#include "game/items/itemScript.h"
#include "game/player/EnemyAlerter.h"
#include "game/ui/GameSettings.h"
#include "game/zombies/ZombieRagdoll.h"
#include "game/zombies/ZombieState.h"
#include "platform/core/log.h"
#include "platform/media/animator.h"
#include "tests/game/world/particle_test_support.h"
#include "tests/game/zombies/zombie_test_support.h"
#include "tests/support/net_harness.h"

namespace {

// Plays zombie scenes over three in-process devices, device 0 being the host. Each test first
// fills the room with inRoom, which also loads the scene holding the zones, then has spawnZombie
// make the host's original. Actions go through a device's own copy inside a DeviceScope, and
// nothing is compared until net.steps has carried the calls across. Pointers from spawnZombie
// belong to device 0; net.copyOn finds the matching object elsewhere.
class ZombieNetTest : public ::testing::Test {
  protected:
    ZombieNetTest() {
        for (size_t i = 0; i < net.size(); ++i)
            zombie_test::prepare(net.device(i));
    }
    // Brings in the host and then clients 1 to devices - 1, in order. A smaller count leaves the
    // later devices outside, so inRoom(2) keeps device 2 free to join late.
    bool inRoom(size_t devices) {
        if (!net.host("room", "ZombieYard", test::NetDevices::roomOf(4))) return false;
        for (size_t i = 1; i < devices; ++i) {
            if (!join(i)) return false;
        }
        net.steps(3);
        return true;
    }
    bool join(size_t i) {
        net.client(i).joinRoom("room");
        // Joining takes several network steps, so the scene is loaded only once the client reports
        // being in the room. A join that does not complete makes the helper return false and the
        // test's ASSERT stop it.
        if (!net.stepUntil([&] { return net.client(i).inRoom(); })) return false;
        net.loadScene(i, "ZombieYard");
        net.steps(3);
        return true;
    }
    // The host makes a zombie in place `place` of zone 0 and counts its deaths.
    ZombieController* spawnZombie(int place, glm::vec3 at = {0, 0, 0}) {
        // Makes device 0 current while the zone code runs; static game state is looked up for the
        // current device.
        plat::DeviceScope scope(net.device(0));
        zombieSpawnZone* zone = zombie_test::zoneOn(net.device(0), 0);
        if (!zone) return nullptr;
        zone->spawnZombieAt(place, at.x, at.z);
        // The zone's slot is the way to the new object, since the spawn call's result is not used
        // here. An empty slot gives a null return, which the tests assert on.
        plat::GameObject* z = zone->allZombies[size_t(place)].get();
        auto* c = z ? z->getComponent<ZombieController>() : nullptr;
        // Subscribed on the host's original alone, so a death counts once however many copies
        // vanish. The counter adds up over the zombies of a test.
        if (c) c->onDeath.subscribe([this](uint8_t, uint8_t) { ++deaths; });
        net.steps(3);
        return c;
    }
    void hitFrom(size_t device, ZombieController* original, uint8_t amount, bool stun) {
        plat::DeviceScope scope(net.device(device));
        // The damage is dealt to the shooter's own copy, as in play, so the hit has to travel from
        // there to the other devices.
        ZombieController* mine =
            device == 0 ? original : net.copyOn<ZombieController>(device, original);
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on without
        // this hit.
        ASSERT_NE(mine, nullptr);
        mine->takeDamage(amount, stun);
    }
    int hitAnimations(size_t device, ZombieController* original) {
        ZombieController* c =
            device == 0 ? original : net.copyOn<ZombieController>(device, original);
        int n = 0;
        // Adds one for each matching record. The journal keeps past plays, so an animation that
        // has already ended still counts.
        for (const auto& r : c->_animator->journal().entries())
            n += r.kind == plat::media::AnimatorRecord::Kind::Play && r.name == "HeadTakeDamage";
        return n;
    }

    test::NetDevices net{3};
    int deaths = 0;
};

TEST_F(ZombieNetTest, AHitReachesEveryCopyAndOnlyWhatStunsStuns) {
    ASSERT_TRUE(inRoom(3));
    ZombieController* z = spawnZombie(0);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->currentState.get(), z->defaultState.get());
    for (size_t i : {1u, 2u}) {
        ZombieController* copy = net.copyOn<ZombieController>(i, z);
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_EQ(copy->currentState.get(), nullptr) << i;  // copies never run states
        EXPECT_EQ(copy->_agent.get(), nullptr) << i;        // nor walk the mesh
    }

    // Health starts at 100, so 10 leaves 90, and each device must have played the animation once,
    // the shooter included: a hit applied both locally and by the network would show as 80 and two
    // plays.
    hitFrom(1, z, 10, false);
    net.steps(3);
    for (size_t i = 0; i < 3; ++i) {
        ZombieController* c = i == 0 ? z : net.copyOn<ZombieController>(i, z);
        EXPECT_FLOAT_EQ(c->health, 90.0f) << i;
        EXPECT_EQ(hitAnimations(i, z), 1) << i;
    }
    EXPECT_EQ(z->currentState.get(), z->defaultState.get());  // a plain hit does not stun

    hitFrom(2, z, 10, true);
    net.steps(3);
    EXPECT_EQ(z->currentState.get(), z->stunState.get());
    for (size_t i = 0; i < 3; ++i) {
        ZombieController* c = i == 0 ? z : net.copyOn<ZombieController>(i, z);
        EXPECT_FLOAT_EQ(c->health, 80.0f) << i;
    }

    // A zombie that resists stuns falls through to the take-damage rule (unset here).
    plat::GameObject* object = &z->gameObject();
    {
        plat::DeviceScope scope(net.device(0));
        // The stun from the previous hit is still the current state. Without this reset the last
        // state check could not tell a resisted stun from the old one.
        z->setState(z->defaultState.get());
        z->resistsStun = true;
    }
    hitFrom(1, z, 5, true);
    net.steps(3);
    EXPECT_EQ(z->currentState.get(), z->defaultState.get());
    // 80 less 5: resisting the stun does not reduce the damage.
    EXPECT_EQ(object->getComponent<ZombieController>()->health, 75.0f);
    EXPECT_EQ(deaths, 0);
}

TEST_F(ZombieNetTest, TwoPlayersLethalVolleysKillTheZombieOnceForEveryone) {
    ASSERT_TRUE(inRoom(3));
    ZombieController* z = spawnZombie(1, {3, 0, 3});
    ASSERT_NE(z, nullptr);
    zombieSpawnZone* hostZone = zombie_test::zoneOn(net.device(0), 0);
    ASSERT_EQ(hostZone->liveCount, 1);
    // Taken while the zombie lives, because z must not be followed after the kill. The id lets
    // each client be searched for a leftover view, and the Ref turns false once the object is
    // gone.
    plat::net::ViewId view = z->pv->viewId();
    plat::Ref<ZombieController> alive = z;
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(zombie_test::zoneOn(net.device(i), 0)->allZombies[1]) << i;
    }
    // Both clients fire a blast of pellets in the same frame, each one lethal by itself.
    for (int pellet = 0; pellet < 4; ++pellet) {
        // The two blasts are interleaved with no network step between them. Four pellets of 30
        // make 120 against 100 health, so either blast is enough, and the eight hits total 240:
        // several reach a zombie that is already dead and must not kill it again.
        hitFrom(1, z, 30, true);
        hitFrom(2, z, 30, true);
    }
    net.steps(5);
    EXPECT_EQ(deaths, 1);
    // Goes from 1 to 0; a death handled twice would take the count below zero.
    EXPECT_EQ(hostZone->liveCount, 0);
    net.steps(3);
    for (size_t i = 0; i < 3; ++i) {
        zombieSpawnZone* zone = zombie_test::zoneOn(net.device(i), 0);
        EXPECT_FALSE(zone->allZombies[1]) << i;
        EXPECT_EQ(net.client(i).findView(view), nullptr) << i;
    }
    EXPECT_FALSE(alive);
    // One death, one drop: the zombie's one item lies in the holding zone on every client.
    for (size_t i = 0; i < 3; ++i) {
        ItemSpawnZone* holding = zombie_test::holdingOn(net.device(i));
        ASSERT_NE(holding, nullptr) << i;
        EXPECT_EQ(holding->spawnedCount, 1) << i;
        EXPECT_TRUE(holding->allItems[0]) << i;
        EXPECT_FALSE(holding->allItems[1]) << i;
    }
    EXPECT_FALSE(net.device(0).log().contains("exception"));
}

TEST_F(ZombieNetTest, EachDeathDropsItsLootOnceFromItsListsAroundTheBody) {
    ASSERT_TRUE(inRoom(2));
    // Shared by the three cases; only the number asked from each list changes. The uncommon list
    // stays empty on purpose, so asking it for one item makes the drop fail.
    auto pool = std::make_shared<ItemLootZone>();
    {
        plat::DeviceScope scope(net.device(0));
        auto item = [](const char* id) {
            return std::const_pointer_cast<Item>(itemsDatabase::getItemById(id));
        };
        pool->commonItems = {item("knife")};
        pool->uncommonItems = {};
        pool->rareItems = {item("bat")};
    }
    struct Case {
        int common, uncommon, rare;
        // The ids in the order they must fill the holding zone. In the second case one knife
        // drops, the empty uncommon list ends the drops, and the bat is never reached.
        std::vector<std::string> dropped;
        bool failed;
    };
    // The common list first, then the uncommon and the rare; an empty list that should give
    // something ends that zombie's drops, the rare one included.
    const Case cases[] = {{2, 0, 1, {"knife", "knife", "bat"}, false},
                          {1, 1, 1, {"knife"}, true},
                          {0, 0, 0, {}, false}};
    // Counts 0, 1, 2: the zombies stand at x -6, 0 and 6, while place % 2 gives slots 0, 1 and 0
    // again.
    int place = 0;
    for (const Case& c : cases) {
        // The zone has two places; a dead zombie's place is free again.
        ZombieController* z = spawnZombie(place % 2, {float(place) * 6.0f - 6.0f, 0, 0});
        ASSERT_NE(z, nullptr);
        auto* drops = z->getComponent<DropOnDeath>();
        ASSERT_NE(drops, nullptr);
        drops->dropPool = pool;
        drops->commonItems = c.common;
        drops->uncommonItems = c.uncommon;
        drops->rareItems = c.rare;
        // Position and facing are read before the shots, since the zombie no longer exists when
        // the drops are measured.
        glm::vec3 at = z->transform().position();
        glm::vec3 forward = z->transform().forward();
        // The holding zone keeps the items of earlier cases, so each case counts from here: 0 to
        // 3, then 3 to 4, then 4 to 4. New items start at index before.
        int before = zombie_test::holdingOn(net.device(0))->spawnedCount;
        // Otherwise the message logged by the second case would still be found in the third, which
        // expects none.
        net.device(0).log().clearRecent();
        hitFrom(1, z, 200, false);
        // The first hit already kills; the second arrives for a dead zombie and must not drop the
        // loot again.
        hitFrom(1, z, 200, false);
        net.steps(4);
        for (size_t i = 0; i < 2; ++i) {
            ItemSpawnZone* holding = zombie_test::holdingOn(net.device(i));
            ASSERT_EQ(holding->spawnedCount, before + int(c.dropped.size())) << place << " " << i;
            for (size_t k = 0; k < c.dropped.size(); ++k) {
                plat::GameObject* o = holding->allItems[size_t(before) + k].get();
                ASSERT_NE(o, nullptr);
                EXPECT_EQ(o->getComponent<itemScript>()->id, c.dropped[k]) << place;
                // Two ahead and two up, then up to 1.5 along forward and right.
                glm::vec3 d = o->transform().position() - (at + forward * 2.0f);
                EXPECT_NEAR(d.y, 2.0f, 1e-3f);
                // Looser than 1.5 because the spread follows the zombie's facing, not the world
                // axes. At 45 degrees both parts add up on one axis to about 2.12, still under
                // 2.25.
                EXPECT_LE(std::fabs(d.x), 1.5f * 1.5f);
                EXPECT_LE(std::fabs(d.z), 1.5f * 1.5f);
            }
        }
        EXPECT_EQ(net.device(0).log().contains("couldn't drop item"), c.failed) << place;
        ++place;
    }
    EXPECT_EQ(deaths, 3);
}

TEST_F(ZombieNetTest, ALateJoinerSeesLiveZombiesWithTheirHealthAndAttireAndNoneOfTheDead) {
    ASSERT_TRUE(inRoom(2));
    ZombieController* hurt = spawnZombie(0, {-4, 0, 0});
    ZombieController* dead = spawnZombie(1, {4, 0, 0});
    ASSERT_TRUE(hurt && dead);
    plat::net::ViewId deadView = dead->pv->viewId();
    // 25 and 15 leave 60 of 100, and the two separate hits let the late joiner's animation count
    // be told from a single health update.
    hitFrom(1, hurt, 25, false);
    hitFrom(1, hurt, 15, false);
    hitFrom(1, dead, 200, false);
    net.steps(5);
    ASSERT_EQ(deaths, 1);

    // Device 2 enters after both the hits and the death, so what it knows can come only from what
    // the room hands to a newcomer.
    ASSERT_TRUE(join(2));
    net.steps(10);
    auto* copy = net.copyOn<ZombieController>(2, hurt);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->health, 60.0f);
    EXPECT_EQ(hitAnimations(2, hurt), 2);
    EXPECT_NEAR(glm::distance(copy->transform().position(), hurt->transform().position()), 0.0f,
                0.05f);
    zombieSpawnZone* zone = zombie_test::zoneOn(net.device(2), 0);
    EXPECT_EQ(zone->zoneIndex, 0);
    EXPECT_EQ(zone->allZombies[0].get(), &copy->gameObject());
    EXPECT_FALSE(zone->allZombies[1]);
    auto* identity = copy->getComponent<zombieNetworkManager>();
    auto* hostIdentity = hurt->getComponent<zombieNetworkManager>();
    EXPECT_EQ(identity->attireIndex, hostIdentity->attireIndex);
    // The clothing slot wears the zone's attire; the skin stays.
    {
        plat::DeviceScope scope(net.device(2));
        // Looked up in device 2's own zones manager, hence the scope. Within one device the slot
        // must hold the very same material object; the comparison with the host further down goes
        // by name.
        plat::media::MaterialPtr attire =
            ZombieZonesManager::instance.get()->GetMaterialFromZone(0, identity->attireIndex);
        ASSERT_NE(attire, nullptr);
        EXPECT_EQ(identity->rend->sharedMaterials()[1], attire);
        EXPECT_EQ(identity->rend->sharedMaterials()[0]->name, "ZombieSkin");
    }
    EXPECT_EQ(identity->rend->sharedMaterials()[1]->name,
              hostIdentity->rend->sharedMaterials()[1]->name);
    EXPECT_EQ(net.client(2).findView(deadView), nullptr);
}

TEST_F(ZombieNetTest, ClientsOfferOnlyThemselvesAsTargetsThroughTheHost) {
    ASSERT_TRUE(inRoom(3));
    ZombieController* z = spawnZombie(0, {0, 0, 0});
    ASSERT_NE(z, nullptr);
    PlayerController* p1 = nullptr;
    {
        plat::DeviceScope scope(net.device(1));
        // Spawned through client 1, which makes that client the body's owner; the other devices
        // receive copies.
        p1 = zombie_test::spawnBody(net.client(1), {10, 0, 0});
    }
    net.steps(3);
    ASSERT_NE(p1, nullptr);
    auto* onClient1 = net.copyOn<ZombieController>(1, z);
    auto* onClient2 = net.copyOn<ZombieController>(2, z);
    PlayerController* p1OnClient2 = net.copyOn<PlayerController>(2, p1);
    ASSERT_TRUE(onClient1 && onClient2 && p1OnClient2);
    EXPECT_NE(p1->getComponent<EnemyAlerter>(), nullptr);  // only the owner notices zombies
    EXPECT_EQ(p1OnClient2->getComponent<EnemyAlerter>(), nullptr);

    // Client 2 names client 1's body: the host refuses a target the sender is not.
    {
        plat::DeviceScope scope(net.device(2));
        onClient2->setTarget(p1OnClient2);
    }
    net.steps(3);
    // Checked before client 1 makes its offer, because a target accepted here would make the later
    // checks pass for the wrong reason.
    EXPECT_FALSE(z->_hasTarget);
    EXPECT_TRUE(net.device(0).log().contains("ReceiveTargetById"));

    // Client 1 offers itself twice: one call each, the host takes it, the copy keeps nothing.
    {
        plat::DeviceScope scope(net.device(1));
        onClient1->setTarget(p1);
        onClient1->setTarget(p1);
    }
    net.steps(3);
    EXPECT_FALSE(onClient1->_hasTarget);
    EXPECT_FALSE(onClient1->target);
    EXPECT_TRUE(z->_hasTarget);
    // Each device has its own object for the same player, so the host's target must be its copy of
    // the body, not the pointer client 1 passed.
    EXPECT_EQ(z->plrTarget.get(), net.copyOn<PlayerController>(0, p1));
    EXPECT_EQ(z->currentState.get(), z->alertState.get());
}

TEST_F(ZombieNetTest, HostCallsFromAClientAreDropped) {
    ASSERT_TRUE(inRoom(3));
    ZombieController* z = spawnZombie(0, {0, 0, 0});
    ASSERT_NE(z, nullptr);
    auto* onClient1 = net.copyOn<ZombieController>(1, z);
    ASSERT_NE(onClient1, nullptr);
    zombieSpawnZone* zoneOnClient1 = zombie_test::zoneOn(net.device(1), 0);
    {
        plat::DeviceScope scope(net.device(1));
        auto* zoneView = zoneOnClient1->getComponent<plat::net::NetworkView>();
        // Others reaches the host and client 2, so both have to ignore the call; that is why the
        // loop below looks at devices 0 and 2.
        zoneView->rpc("killZombieRpc", plat::net::RpcTarget::Others,
                      {plat::Value::byte(0), plat::Value::byte(0)});
        // The values sent here differ from the real ones, 7 against zone index 0 and 1 against
        // zombie index 0, so a call that got through would show.
        zoneView->rpc("setIndexRpc", plat::net::RpcTarget::Others, {plat::Value::byte(7)});
        onClient1->pv->rpc(
            "setIndexRpc", plat::net::RpcTarget::Others,
            {plat::Value(int32_t(1)), plat::Value(int32_t(0)), plat::Value(int32_t(0))});
        onClient1->pv->rpc("SetSoundRpc", plat::net::RpcTarget::Others,
                           {plat::Value::byte('w'), plat::Value::byte(1)});
    }
    net.steps(3);
    for (size_t i : {0u, 2u}) {
        zombieSpawnZone* zone = zombie_test::zoneOn(net.device(i), 0);
        EXPECT_EQ(zone->zoneIndex, 0) << i;
        EXPECT_TRUE(zone->allZombies[0]) << i;
        EXPECT_FALSE(zone->allZombies[1]) << i;
    }
    EXPECT_EQ(zombie_test::zoneOn(net.device(0), 0)->liveCount, 1);
    auto* onClient2 = net.copyOn<ZombieController>(2, z);
    // Still silent, so the sound call was dropped by a fellow client as well as the index calls.
    EXPECT_FALSE(onClient2->audioPlayer->isPlaying());
    EXPECT_EQ(onClient2->getComponent<zombieNetworkManager>()->indexInZone, 0);
}

TEST_F(ZombieNetTest, EveryCopyBleedsAndEachClientShowsItsOwnDeathEffect) {
    ASSERT_TRUE(inRoom(3));
    std::vector<ParticleManager*> pools;
    const DeathEffectType settings[] = {DeathEffectType::ragdoll, DeathEffectType::explode,
                                        DeathEffectType::none};
    for (size_t i = 0; i < 3; ++i) {
        plat::DeviceScope scope(net.device(i));
        // Each device gets its own pools and its own death setting before the zombie exists. The
        // same static field is written three times, and the scope keeps the values apart.
        pools.push_back(particle_test::makePools(net.device(i).engine(), 3));
        LayerMasks::staticStuffMask = plat::LayerMask{1u << zombie_test::kGroundLayer};
        GameSettings::zombieDeathType = settings[i];
    }
    ZombieController* z = spawnZombie(0, {4, 0, 4});
    ASSERT_NE(z, nullptr);
    // Three hits of 10 leave the zombie at 70, so the splatters are seen on a living zombie,
    // before a death effect can play.
    for (int hit = 0; hit < 3; ++hit)
        hitFrom(2, z, 10, false);
    net.steps(3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(particle_test::activeIn(pools[i]->bloodSplattersPool).empty()) << i;

    const glm::vec3 at = z->transform().position();
    // The largest amount a uint8_t can carry, far above the 70 left.
    hitFrom(1, z, 255, false);
    net.steps(5);
    EXPECT_EQ(deaths, 1);
    auto fallen = particle_test::activeIn(pools[0]->zombieRagdollPool);
    ASSERT_EQ(fallen.size(), 1u);
    // The ragdoll has been moving for a few frames since the death, so it is only near the spot.
    EXPECT_LT(glm::distance(fallen[0]->transform().position(), at), 0.5f);
    EXPECT_TRUE(fallen[0]->getComponent<ZombieRagdoll>()->active);
    EXPECT_TRUE(particle_test::activeIn(pools[0]->zombiePartsPool).empty());
    // One death, three outcomes by each device's own setting: a ragdoll and no parts on device 0,
    // one parts effect and no ragdoll on device 1, neither on device 2.
    EXPECT_TRUE(particle_test::activeIn(pools[1]->zombieRagdollPool).empty());
    EXPECT_EQ(particle_test::activeIn(pools[1]->zombiePartsPool).size(), 1u);
    EXPECT_TRUE(particle_test::activeIn(pools[2]->zombieRagdollPool).empty());
    EXPECT_TRUE(particle_test::activeIn(pools[2]->zombiePartsPool).empty());
}

}  // namespace
