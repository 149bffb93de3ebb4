/*
 * Drives navigation mesh building through a real engine scene. The fixture lays out terrain, a
 * static wall and a loose crate. The main test loads a mesh from that scene, probes it by position
 * queries, repeats the load to see the cache answer, then moves the wall so that the cached mesh
 * no longer fits. Its last stage walks an agent over the rebuilt mesh, so it depends on every load
 * before it. The other test strips the scene and expects a stated failure.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/scene_navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/terrain.h"
#include "platform/physics/world.h"
#include "tests/support/harness.h"

using namespace plat::nav;
using plat::GameObject;

namespace {

// A 40 m flat terrain with a static wall block on it and a loose crate that is not scene
// geometry (not static).
struct SceneNavigation : ::testing::Test {
    test::DeviceFixture fx;
    test::TempDir dir;
    std::filesystem::path cache = dir.path() / "scene.navcache";
    GameObject* wall = nullptr;

    // 41 samples a side over 40 m put the heights 1 m apart. The ground is shifted by -20 on both
    // axes so that its middle lies at the origin, where the tests place their probes.
    void SetUp() override {
        auto data = std::make_shared<plat::phys::TerrainData>();
        data->resolution = 41;
        data->sizeX = data->sizeZ = 40.0f;
        data->heights.assign(size_t(41 * 41), 0.0f);
        GameObject* ground = fx.engine().createObject("Terrain");
        ground->transform().setPosition({-20, 0, -20});
        ground->setStatic(true);
        ground->addComponent<plat::phys::TerrainCollider>()->setData(data);

        // Centred at y = 1 and 2 m high, the wall stands on the ground and covers x -1 to 1, z -6
        // to 6.
        wall = fx.engine().createObject("Wall");
        wall->setStatic(true);
        wall->transform().setPosition({0, 1, 0});
        wall->addComponent<plat::phys::BoxCollider>()->setSize({2, 2, 12});

        GameObject* crate = fx.engine().createObject("Crate");
        crate->transform().setPosition({-6, 0.5f, 6});
        crate->addComponent<plat::phys::BoxCollider>()->setSize({1, 1, 1});
    }
};

TEST_F(SceneNavigation, MeshFollowsTheStaticScene) {
    NavLoadReport built = loadSceneNavMesh(fx.device(), NavBuildSettings{}, cache);
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(built.source, NavSource::built);
    NavWorld& world = fx.device().subsystem<NavWorld>();
    EXPECT_TRUE(world.samplePosition({-8, 0, -8}, 0.5f, 1).hit);    // terrain
    EXPECT_FALSE(world.samplePosition({0, 0.2f, 0}, 0.5f, 1).hit);  // under the wall
    // This probe lies inside the crate's box, x -6.5 to -5.5, so it would miss if objects that are
    // not static were built in.
    EXPECT_TRUE(world.samplePosition({-6, 0.2f, 6}, 0.5f, 1).hit);  // the crate is no obstacle

    // The same scene loads from the cache; a moved wall is new scene data and rebuilds.
    EXPECT_EQ(loadSceneNavMesh(fx.device(), NavBuildSettings{}, cache).source, NavSource::cache);
    // The wall now covers x 7 to 9, so the two probes swap results: the old place opens and the
    // new one is blocked.
    wall->transform().setPosition({8, 1, 0});
    NavLoadReport moved = loadSceneNavMesh(fx.device(), NavBuildSettings{}, cache);
    EXPECT_EQ(moved.source, NavSource::built);
    EXPECT_TRUE(world.samplePosition({0, 0.2f, 0}, 0.5f, 1).hit);
    EXPECT_FALSE(world.samplePosition({8, 0.2f, 0}, 0.5f, 1).hit);

    // An agent goes round the wall in its new place.
    GameObject* o = fx.engine().createObject("zombie");
    o->transform().setPosition({4, 0, 0});
    auto* agent = o->addComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->setDestination({12, 0, 0}));
    // The straight way is 8 m. Round the wall's end at z = 6 it is at least 6.7 + 2 + 6.7 = 15.4
    // m, so more than 12 m means the path does not cross the wall.
    EXPECT_GT(agent->remainingDistance(), 12.0f);
    fx.steps(60 * 10);
    glm::vec3 end = o->transform().position();
    EXPECT_LT(glm::length(glm::vec2(end.x - 12, end.z)), 0.02f);
}

TEST_F(SceneNavigation, EmptySceneSaysSo) {
    // Walks a copy of the root list, because destroying a root changes the list itself.
    for (GameObject* root : std::vector<GameObject*>(fx.engine().roots())) {
        fx.engine().destroyImmediate(root);
    }
    NavLoadReport r = loadSceneNavMesh(fx.device(), NavBuildSettings{}, cache);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no triangles"), std::string::npos) << r.error;
}

}  // namespace
