// Zones on one device playing alone (the host): the target count from places and chance,
// the grid the waves lay out, wave timing only while below target, players keeping cells
// empty, and zombies made off the mesh removed at once.

#include <gtest/gtest.h>

#include <cmath>

#include "game/hosting/OfflineMode.h"
#include "game/ui/GameSettings.h"
#include "game/zombies/ZombieRagdoll.h"
#include "platform/core/random.h"
#include "tests/game/world/particle_test_support.h"
#include "tests/game/zombies/zombie_test_support.h"
#include "tests/support/harness.h"

namespace {

class ZoneTest : public ::testing::Test {
  protected:
    void load(std::vector<zombie_test::ZoneSpec> zones, uint64_t seed = 1) {
        fx.reset();  // its device scope ends before the next one begins
        fx = std::make_unique<test::DeviceFixture>(seed);
        zombie_test::prepare(fx->device(), std::move(zones));
        auto& client = fx->device().subsystem<plat::net::Client>();
        client.setOfflineMode(true);
        OfflineMode::offline = true;
        plat::net::RoomOptions o;
        o.maxPlayers = 4;
        ASSERT_TRUE(client.createRoom("world", o));
        fx->steps(2);
        LayerMasks::playersOnly = plat::LayerMask{1u << zombie_test::kPlayerLayer};
        ASSERT_TRUE(fx->engine().loadScene("ZombieYard"));
        fx->steps(2);
    }
    zombieSpawnZone* zone(size_t i = 0) { return zombie_test::zoneOn(fx->device(), i); }
    int zombiesIn(zombieSpawnZone* z) {
        int n = 0;
        for (auto& place : z->allZombies)
            n += place ? 1 : 0;
        return n;
    }

    std::unique_ptr<test::DeviceFixture> fx;
};

TEST_F(ZoneTest, TheTargetCountComesFromPlacesAndChance) {
    struct Case {
        int places;
        float chance;
        int target;
    };
    // 1.5 and 0.5 round to the even neighbour; zones of more than 2 places scale by 0.8;
    // a chance over 100 never aims past the places.
    for (Case c : {Case{2, 75, 2}, Case{2, 25, 0}, Case{10, 100, 8}, Case{3, 100, 2},
                   Case{1, 50, 0}, Case{4, 200, 4}}) {
        load({{glm::vec3(0), c.places, c.chance}});
        EXPECT_EQ(zone()->targetCount, c.target) << c.places << " at " << c.chance;
        EXPECT_LE(zone()->liveCount, c.target);
        EXPECT_EQ(zone()->liveCount, zombiesIn(zone()));
    }
}

TEST_F(ZoneTest, AWaveLaysZombiesOnTheGridCentredOnTheZoneColumnByColumn) {
    // 10 places at 100 % aim at 8: a 3 x 3 grid of which the first 8 cells are used.
    load({{glm::vec3(5, 0, -5), 10, 100}}, 7);
    zombieSpawnZone* z = zone();
    ASSERT_EQ(z->targetCount, 8);
    EXPECT_GT(z->liveCount, 0);
    EXPECT_EQ(z->liveCount, zombiesIn(z));
    EXPECT_FALSE(z->allZombies[8]);
    EXPECT_FALSE(z->allZombies[9]);
    const float spacing = z->spacing;
    glm::vec3 corner = glm::vec3(5, 0, -5) - glm::vec3(spacing, 0, spacing) * 1.5f;
    for (int s = 0; s < 8; ++s) {
        plat::GameObject* zombie = z->allZombies[size_t(s)].get();
        if (!zombie) continue;
        glm::vec3 p = zombie->transform().position();
        int i = s / 3, j = s % 3;  // column along right (x), row along forward (z)
        EXPECT_GE(p.x, corner.x + spacing * float(i) - 0.5f) << s;
        EXPECT_LE(p.x, corner.x + spacing * float(i + 1) + 0.5f) << s;
        EXPECT_GE(p.z, corner.z + spacing * float(j) - 0.5f) << s;
        EXPECT_LE(p.z, corner.z + spacing * float(j + 1) + 0.5f) << s;
        auto* identity = zombie->getComponent<zombieNetworkManager>();
        EXPECT_EQ(identity->indexInZone, s);
        EXPECT_EQ(identity->zoneIndex, 0);
    }
}

TEST_F(ZoneTest, WavesComeOnlyWhileBelowTargetAndTheTimerStandsStillWhenFull) {
    load({{glm::vec3(0), 2, 75}}, 3);  // aims at 2
    zombieSpawnZone* z = zone();
    ASSERT_EQ(z->targetCount, 2);
    // Fill by hand whatever the first wave's draws left free.
    for (int s = 0; s < 2; ++s) {
        if (!z->allZombies[size_t(s)]) z->spawnZombieAt(s, float(s) * 4, 0);
    }
    ASSERT_EQ(z->liveCount, 2);
    z->spawnTimer = 100.0f;
    fx->steps(60);
    EXPECT_FLOAT_EQ(z->spawnTimer, 100.0f);  // full: no time passes

    plat::GameObject* first = z->allZombies[0].get();
    first->getComponent<ZombieController>()->DieNoDrop();
    fx->steps(2);
    EXPECT_EQ(z->liveCount, 1);
    EXPECT_FALSE(z->allZombies[0]);
    EXPECT_GT(z->spawnTimer, 100.0f);  // resumes where it stood
    // A full interval after the last wave, a wave refills the free place.
    // (a wave's draw may skip the cell, so the interval is run out until one fills it)
    for (int wave = 0; wave < 50 && z->liveCount < 2; ++wave) {
        z->spawnTimer = z->spawnInterval * 60.0f - 0.001f;
        fx->step();
        EXPECT_LT(z->spawnTimer, 0.1f);
    }
    EXPECT_EQ(z->liveCount, 2);
    EXPECT_TRUE(z->allZombies[0]);
}

// A cell spawns when the chance beats a draw from 0 to 100, so even a zone at 100 % skips the
// draw of 100.
TEST_F(ZoneTest, EvenAHundredPercentZoneSkipsTheDrawOf100) {
    load({{glm::vec3(0), 1, 100}});
    zombieSpawnZone* z = zone();
    ASSERT_EQ(z->targetCount, 1);
    if (plat::GameObject* first = z->allZombies[0].get()) {
        first->getComponent<ZombieController>()->DieNoDrop();
        fx->steps(2);
    }
    ASSERT_EQ(z->liveCount, 0);
    // Seeds whose first draw of the wave is 100, and one whose draw is below.
    uint64_t hundred = 0, below = 0;
    for (uint64_t seed = 1; seed < 20000 && !(hundred && below); ++seed) {
        fx->device().random().reseed(seed);
        (plat::Random::Range(0, 101) == 100 ? hundred : below) = seed;
    }
    ASSERT_TRUE(hundred && below);
    fx->device().random().reseed(hundred);
    z->spawnWave();
    EXPECT_EQ(z->liveCount, 0);
    fx->device().random().reseed(below);
    z->spawnWave();
    EXPECT_EQ(z->liveCount, 1);
}

TEST_F(ZoneTest, ACellWithAPlayerNearOrNoWalkableGroundStaysEmpty) {
    load({{glm::vec3(0), 2, 25}});
    zombieSpawnZone* z = zone();
    plat::GameObject* body = fx->engine().createObject("Body");
    body->setLayer(zombie_test::kPlayerLayer);
    body->transform().setPosition({20, 1, 0});
    body->addComponent<plat::phys::CapsuleCollider>();
    fx->step();
    z->spawnZombieAt(0, 26, 0);  // 6 from the player
    EXPECT_FALSE(z->allZombies[0]);
    EXPECT_EQ(z->liveCount, 0);
    z->spawnZombieAt(0, -20, 0);
    EXPECT_TRUE(z->allZombies[0]);
    EXPECT_EQ(z->liveCount, 1);

    // Nothing walkable within reach of the point: nothing is made.
    z->spawnZombieAt(1, 400, 400);
    EXPECT_FALSE(z->allZombies[1]);
    EXPECT_EQ(z->liveCount, 1);
    EXPECT_FALSE(fx->device().log().contains("Error spawning new zombie"));

    // Places outside the zone's list make nothing and touch no other place.
    for (int place : {-1, 2, 255}) {
        z->spawnZombieAt(place, -20, 0);
        EXPECT_TRUE(fx->device().log().contains("spawn at place " + std::to_string(place) +
                                                " outside the zone ignored"));
    }
    EXPECT_EQ(z->liveCount, 1);
}

// A zombie whose agent is not on the mesh once made is removed at once, as a tall one (its
// ragdoll on a client set to ragdolls), and the zone's count ends where it stood.
TEST_F(ZoneTest, AZombieMadeOffTheMeshIsRemovedAtOnceWithTheTallEffect) {
    load({{glm::vec3(0), 2, 25}});
    ParticleManager* pools = particle_test::makePools(fx->engine(), 2);
    GameSettings::zombieDeathType = DeathEffectType::ragdoll;
    // A zombie whose agent is switched off, so it never stands on the mesh.
    fx->engine().registerPrefab("OffMeshZombie", [](plat::GameObject& root) {
        root.addComponent<plat::net::NetworkView>();
        root.addComponent<plat::nav::NavMeshAgent>()->setEnabled(false);
        root.addComponent<ZombieController>();
        root.addComponent<zombieNetworkManager>();
    });
    zombieSpawnZone* z = zone();
    auto kind = std::make_shared<ZombieZone>();
    kind->zombieAttires = z->zone->zombieAttires;
    kind->zombiePrefab = plat::PrefabRef("OffMeshZombie");
    z->zone = kind;
    z->spawnZombieAt(0, -20, 0);
    EXPECT_FALSE(z->allZombies[0]);
    EXPECT_EQ(z->liveCount, 0);
    EXPECT_EQ(particle_test::activeIn(pools->tallZombieRagdollPool).size(), 1u);
    EXPECT_TRUE(particle_test::activeIn(pools->zombieRagdollPool).empty());
    fx->steps(2);
    EXPECT_EQ(z->liveCount, 0);
}

TEST_F(ZoneTest, AZombieDiesOnceWhenItIsClearedAndShotInTheSameFrame) {
    load({{glm::vec3(0), 2, 25}});
    zombieSpawnZone* z = zone();
    z->spawnZombieAt(0, -20, 0);
    z->spawnZombieAt(1, 20, 0);
    ASSERT_EQ(z->liveCount, 2);
    auto* c = z->allZombies[0]->getComponent<ZombieController>();
    int deaths = 0;
    c->onDeath.subscribe([&deaths](uint8_t, uint8_t) { ++deaths; });
    c->DieNoDrop();
    c->takeDamageRpc(200, true);
    c->DieNoDrop();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(z->liveCount, 1);
    fx->steps(2);
    EXPECT_EQ(z->liveCount, 1);
    EXPECT_TRUE(z->allZombies[1]);
}

TEST_F(ZoneTest, ZombiesOfAZoneTheClientLacksStayOutOfTheRegistry) {
    load({{glm::vec3(0), 2, 25}});
    ZombieZonesManager* zones = ZombieZonesManager::instance.get().get();
    plat::GameObject* thing = fx->engine().createObject("Thing");
    zones->setZombieIndex(thing, 0, 3);
    EXPECT_TRUE(fx->device().log().contains("invalid zone, restart the world"));
    zones->setZombieIndex(thing, 5, 0);
    zones->setZombieIndex(thing, 0, -1);
    EXPECT_TRUE(fx->device().log().contains("Assigning zombie in zone failed"));
    EXPECT_FALSE(zone()->allZombies[0]);
    EXPECT_EQ(zones->GetMaterialFromZone(0, 99), nullptr);
    EXPECT_EQ(zones->GetMaterialFromZone(4, 0), nullptr);
    EXPECT_NE(zones->GetMaterialFromZone(0, 0), nullptr);
    // A kill for an empty or missing place changes nothing.
    zone()->killZombieRpc(1, 0);
    zone()->killZombieRpc(200, 0);
    EXPECT_EQ(zone()->liveCount, 0);
}

TEST_F(ZoneTest, TheDeathEffectIsTheOneThisClientsSettingAsksFor) {
    enum Shown { nothing, regular, tall, parts };
    struct Case {
        const char* what;
        int setting;
        uint8_t type;
        bool regularPool;
        Shown shown;
    };
    const Case cases[] = {
        {"ragdoll", 2, 0, true, regular},
        {"tall ragdoll", 2, 1, true, tall},
        {"no pooled ragdoll: body parts", 2, 0, false, parts},
        {"an unknown type: body parts", 2, 7, true, parts},
        {"explode", 1, 0, true, parts},
        {"explode, tall", 1, 1, true, parts},
        {"none", 0, 1, true, nothing},
        {"an unknown setting shows none", 9, 0, true, nothing},
    };
    for (const Case& c : cases) {
        load({{glm::vec3(0), 2, 25}});
        ParticleManager* pools =
            particle_test::makePools(fx->engine(), 2,
                                     c.regularPool ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"zombieRagdollPool"});
        GameSettings::zombieDeathType = static_cast<DeathEffectType>(c.setting);
        zombieSpawnZone* z = zone();
        z->spawnZombieAt(0, -20, 0);
        plat::GameObject* zombie = z->allZombies[0].get();
        ASSERT_NE(zombie, nullptr) << c.what;
        const glm::vec3 at = zombie->transform().position();
        auto* skin = zombie->getComponent<zombieNetworkManager>()->rend.get();
        const auto attire = skin->sharedMaterials();
        z->killZombieRpc(0, c.type);
        EXPECT_FALSE(z->allZombies[0]) << c.what;

        auto fallen = particle_test::activeIn(pools->zombieRagdollPool);
        auto fallenTall = particle_test::activeIn(pools->tallZombieRagdollPool);
        auto burst = particle_test::activeIn(pools->zombiePartsPool);
        EXPECT_EQ(fallen.size(), c.shown == regular ? 1u : 0u) << c.what;
        EXPECT_EQ(fallenTall.size(), c.shown == tall ? 1u : 0u) << c.what;
        EXPECT_EQ(burst.size(), c.shown == parts ? 1u : 0u) << c.what;
        std::vector<plat::GameObject*> shown = fallen;
        shown.insert(shown.end(), fallenTall.begin(), fallenTall.end());
        shown.insert(shown.end(), burst.begin(), burst.end());
        for (plat::GameObject* o : shown)
            EXPECT_LT(glm::distance(o->transform().position(), at), 1e-3f) << c.what;
        for (plat::GameObject* o : fallen.empty() ? fallenTall : fallen) {
            auto* ragdoll = o->getComponent<ZombieRagdoll>();
            EXPECT_TRUE(ragdoll->active) << c.what;
            EXPECT_EQ(ragdoll->rend->sharedMaterials(), attire) << c.what;
        }
    }
}

}  // namespace
