// The effect pools: every pool filled when the manager is made, the request rule (the first
// free object, then ring order over busy ones, "null pool" for an unfilled pool), and blood
// decals laid only where their rays meet static scenery.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/common/LayerMasks.h"
#include "game/world/ParticleManager.h"
#include "game/zombies/ZombieRagdoll.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "tests/support/harness.h"

namespace {

constexpr int kStaticLayer = 12;
constexpr int kOtherLayer = 13;

class PoolTest : public ::testing::Test {
  protected:
    PoolTest() {
        // Effects named after their template, and a ragdoll template carrying its component.
        for (const char* name : {"Spark", "Smoke", "Decal"})
            engine().registerPrefab(name, [](plat::GameObject&) {});
        engine().registerPrefab("Body",
                                [](plat::GameObject& root) { root.addComponent<ZombieRagdoll>(); });
        LayerMasks::staticStuffMask = plat::LayerMask{1u << kStaticLayer};
    }
    plat::Engine& engine() { return fx.engine(); }

    // A manager whose pools are set by `author` before it wakes.
    template <class F>
    ParticleManager* make(F author) {
        engine().beginConstruction();
        auto* pm = engine().createObject("Particles")->addComponent<ParticleManager>();
        author(*pm);
        engine().endConstruction();
        return pm;
    }
    static void give(ParticleManager::pool& p, std::vector<std::string> templates, int count) {
        for (auto& t : templates)
            p.pref_particleGo.emplace_back(t);
        p.particle_Count = count;
    }
    plat::GameObject* wall(glm::vec3 centre, glm::vec3 size, int layer = kStaticLayer) {
        plat::GameObject* o = engine().createObject("Wall");
        o->setLayer(layer);
        o->setStatic(true);
        o->transform().setPosition(centre);
        o->addComponent<plat::phys::BoxCollider>()->setSize(size);
        return o;
    }
    static std::vector<plat::GameObject*> activeIn(const ParticleManager::pool& p) {
        std::vector<plat::GameObject*> out;
        for (auto& o : *p.particlePool)
            if (o->activeSelf()) out.push_back(o.get());
        return out;
    }

    test::DeviceFixture fx{5};
};

TEST_F(PoolTest, EveryPoolIsFilledInOrderWithParkedInactiveCopies) {
    ParticleManager* pm = make([](ParticleManager& m) {
        int n = 1;
        for (ParticleManager::pool* p :
             {&m.bloodPool, &m.zombiePartsPool, &m.debrisPool, &m.bloodSplattersPool,
              &m.woodHitPool, &m.dirtHitPool, &m.garbageExplode, &m.metalHit, &m.stuffingHit,
              &m.glassExplode, &m.waterDrain, &m.rockHitPool})
            give(*p, {"Spark"}, n++);
        give(m.zombieRagdollPool, {"Body"}, 2);
        give(m.humanRagdollPool, {"Body"}, 2);
        give(m.tallZombieRagdollPool, {"Body"}, 2);
        // Two templates: each copy is drawn at random.
        m.debrisPool.pref_particleGo = {plat::PrefabRef("Spark"), plat::PrefabRef("Smoke")};
        m.debrisPool.particle_Count = 40;
    });
    EXPECT_EQ(ParticleManager::instance.get().get(), pm);
    ParticleManager::pool* const order[15] = {
        &pm->bloodPool,          &pm->zombiePartsPool,   &pm->debrisPool,
        &pm->bloodSplattersPool, &pm->zombieRagdollPool, &pm->humanRagdollPool,
        &pm->woodHitPool,        &pm->dirtHitPool,       &pm->garbageExplode,
        &pm->metalHit,           &pm->stuffingHit,       &pm->glassExplode,
        &pm->waterDrain,         &pm->rockHitPool,       &pm->tallZombieRagdollPool};
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(pm->allPools[i], order[i]) << i;
        ParticleManager::pool& p = *order[i];
        ASSERT_TRUE(p.particlePool.has_value()) << i;
        ASSERT_EQ(static_cast<int>(p.particlePool->size()), p.particle_Count) << i;
        for (auto& o : *p.particlePool) {
            ASSERT_TRUE(o);
            EXPECT_FALSE(o->activeSelf());
            EXPECT_EQ(o->transform().position(), glm::vec3(-200.0f));
        }
    }
    std::set<std::string> drawn;
    for (auto& o : *pm->debrisPool.particlePool)
        drawn.insert(o->name());
    EXPECT_EQ(drawn, (std::set<std::string>{"Smoke", "Spark"}));
    for (auto& o : *pm->bloodPool.particlePool)
        EXPECT_EQ(o->name(), "Spark");
    ZombieRagdoll* ragdoll = pm->requestTallRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(&ragdoll->gameObject(), pm->tallZombieRagdollPool.particlePool->front().get());
}

TEST_F(PoolTest, RequestsTakeTheFirstFreeObjectThenBusyOnesInRingOrder) {
    ParticleManager* pm = make([](ParticleManager& m) { give(m.woodHitPool, {"Spark"}, 3); });
    auto& objects = *pm->woodHitPool.particlePool;
    auto entry = [&](plat::GameObject* o) {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].get() == o) return static_cast<int>(i);
        return -1;
    };
    // Handed out but not activated: still free, so the same first entry again.
    EXPECT_EQ(entry(pm->requestWoodHitEffect()), 0);
    EXPECT_EQ(entry(pm->requestWoodHitEffect()), 0);
    for (int i = 0; i < 3; ++i)
        pm->requestWoodHitEffect()->setActive(true);
    // All busy: 1, 2, 0, 1, ...
    std::vector<int> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(entry(pm->requestWoodHitEffect()));
    EXPECT_EQ(got, (std::vector<int>{1, 2, 0, 1}));
    // A free object is preferred even right after a takeover, and the ring goes on after it.
    objects[2]->setActive(false);
    EXPECT_EQ(entry(pm->requestWoodHitEffect()), 2);
    objects[2]->setActive(true);
    EXPECT_EQ(entry(pm->requestWoodHitEffect()), 2);
    EXPECT_EQ(entry(pm->requestWoodHitEffect()), 0);
}

TEST_F(PoolTest, AnUnfilledPoolSaysNullPoolAndGivesNothing) {
    ParticleManager* pm = make([](ParticleManager& m) {
        give(m.metalHit, {"Spark"}, 0);      // no size
        give(m.rockHitPool, {}, 4);          // no template
        give(m.waterDrain, {"Missing"}, 2);  // a template the game does not have
        give(m.zombiePartsPool, {"Spark"}, 1);
    });
    struct Case {
        const char* pool;
        bool filled;
        plat::GameObject* (ParticleManager::*request)();
    };
    for (Case c : {Case{"size 0", false, &ParticleManager::requestMetalHitEffect},
                   Case{"no template", false, &ParticleManager::requestRockHitEffect},
                   Case{"unknown template", false, &ParticleManager::requestWaterHitEffect},
                   Case{"never authored", false, &ParticleManager::requestBloodEffect},
                   Case{"filled", true, &ParticleManager::requestZombieParts}}) {
        fx.device().log().clearRecent();
        plat::GameObject* got = (pm->*c.request)();
        EXPECT_EQ(got != nullptr, c.filled) << c.pool;
        EXPECT_EQ(fx.device().log().contains("null pool"), !c.filled) << c.pool;
    }
    EXPECT_EQ(pm->requestRagdoll(), nullptr);
    EXPECT_EQ(pm->requestHumanRagdoll(), nullptr);
}

TEST_F(PoolTest, BloodSplatsLieOnlyWhereTheirRaysMeetStaticScenery) {
    ParticleManager* pm =
        make([](ParticleManager& m) { give(m.bloodSplattersPool, {"Decal"}, 200); });
    // Flat static ground level with the body, a static wall 1.8 ahead of it, and a wall on its
    // right that is not static scenery.
    wall({0, -0.5f, 0}, {40, 1, 40});
    wall({0, 1.5f, 2.3f}, {4, 4, 1});
    wall({1.5f, 1.5f, 0}, {1, 4, 4}, kOtherLayer);
    plat::GameObject* body = engine().createObject("Body");
    fx.step();
    const int kHits = 60;
    for (int i = 0; i < kHits; ++i)
        pm->SplatBlood(body->transform());

    int onWall = 0, onGround = 0;
    for (plat::GameObject* decal : activeIn(pm->bloodSplattersPool)) {
        glm::vec3 p = decal->transform().position();
        glm::vec3 forward = decal->transform().forward();
        if (std::abs(p.z - (1.8f - 0.02f)) < 1e-3f) {
            ++onWall;
            EXPECT_NEAR(p.y, 1.5f, 1e-3f);
            EXPECT_NEAR(forward.z, -1.0f, 1e-3f);  // along the wall's normal
        } else {
            ++onGround;
            EXPECT_NEAR(p.y, 0.02f, 1e-3f);
            EXPECT_NEAR(forward.y, 1.0f, 1e-3f);
            // A ray of 2 from 1.5 up meets the ground only for sideways draws within sqrt 7.
            EXPECT_LE(std::hypot(p.x, p.z), std::sqrt(7.0f) * 0.5f + 1e-3f);
        }
    }
    // One splat on the wall ahead per hit, none behind, to the left or on the other layer.
    EXPECT_EQ(onWall, kHits);
    EXPECT_GT(onGround, kHits / 2);
    EXPECT_LE(onGround, kHits);
    // The random turn about the decal's own forward axis varies.
    std::set<int> ups;
    for (plat::GameObject* decal : activeIn(pm->bloodSplattersPool))
        ups.insert(static_cast<int>(std::lround(decal->transform().up().x * 10)));
    EXPECT_GT(ups.size(), 3u);
}

TEST_F(PoolTest, ASplatWithoutDecalsIsSkippedAndTheCallerGoesOn) {
    ParticleManager* pm = make([](ParticleManager&) {});
    wall({0, -0.5f, 0}, {40, 1, 40});
    plat::GameObject* body = engine().createObject("Body");
    fx.step();
    pm->SplatBlood(body->transform());
    EXPECT_TRUE(fx.device().log().contains("null pool"));
    EXPECT_FALSE(fx.device().log().contains("exception"));
}

}  // namespace
