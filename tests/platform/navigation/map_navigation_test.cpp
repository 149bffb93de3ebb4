#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/navigation/map_navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/terrain.h"
#include "tests/support/harness.h"

using namespace plat::nav;
using plat::GameObject;

namespace {

// "Yard": a 40 m flat terrain and a static 3 m wall whose place the test moves between loads.
// The map component is declared first, so its mesh only has the wall if it wakes last.
struct MapNavigationTest : ::testing::Test {
    test::TempDir cache;
    test::DeviceFixture fx{1, cache.path()};
    NavWorld& world = fx.device().subsystem<NavWorld>();
    float wallX = 0.0f;
    int wallLayer = 0;

    void SetUp() override {
        fx.engine().registerScene("Yard", [this](plat::Engine& e) {
            e.createObject("Navigation")->addComponent<MapNavigation>()->setWalkableLayers({1u});
            auto data = std::make_shared<plat::phys::TerrainData>();
            data->resolution = 41;
            data->sizeX = data->sizeZ = 40.0f;
            data->heights.assign(size_t(41 * 41), 0.0f);
            GameObject* ground = e.createObject("Terrain");
            ground->transform().setPosition({-20, 0, -20});
            ground->setStatic(true);
            ground->addComponent<plat::phys::TerrainCollider>()->setData(data);
            GameObject* wall = e.createObject("Wall");
            wall->setStatic(true);
            wall->setLayer(wallLayer);
            // Taller than an agent: the ground inside is no ground only if the wall is solid.
            wall->transform().setPosition({wallX, 1.5f, 0});
            wall->addComponent<plat::phys::BoxCollider>()->setSize({2, 3, 12});
        });
        fx.engine().registerScene("Empty", [](plat::Engine& e) { e.createObject("Nothing"); });
    }

    const NavLoadReport& load() {
        EXPECT_TRUE(fx.engine().loadScene("Yard"));
        auto* map = fx.engine().findObjectOfType<MapNavigation>();
        static const NavLoadReport none;
        return map ? map->report() : none;
    }
    bool walkable(glm::vec3 p) { return world.samplePosition(p, 0.5f, kAllAreas).hit; }
};

TEST_F(MapNavigationTest, BuiltOnceThenLoadedFromTheCacheAndRebuiltWhenTheMapChanges) {
    NavLoadReport first = load();
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.source, NavSource::built);
    EXPECT_TRUE(std::filesystem::exists(cache.path() / "navigation" / "Yard.navcache"));
    EXPECT_TRUE(walkable({-8, 0, -8}));
    EXPECT_FALSE(walkable({0, 0.2f, 0}));  // under the wall, made after the map component

    EXPECT_EQ(load().source, NavSource::cache);
    EXPECT_FALSE(walkable({0, 0.2f, 0}));

    wallX = 8.0f;  // the map changed
    NavLoadReport moved = load();
    EXPECT_EQ(moved.source, NavSource::built);
    EXPECT_TRUE(walkable({0, 0.2f, 0}));
    EXPECT_FALSE(walkable({8, 0.2f, 0}));
    EXPECT_EQ(load().source, NavSource::cache);

    // A wall on a layer the map does not walk on is no geometry at all.
    wallLayer = 3;
    EXPECT_EQ(load().source, NavSource::built);
    EXPECT_TRUE(walkable({8, 0.2f, 0}));
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 0u);
}

TEST_F(MapNavigationTest, TheMeshGoesWithItsMap) {
    ASSERT_TRUE(load().ok);
    ASSERT_TRUE(fx.engine().loadScene("Empty"));
    EXPECT_EQ(world.mesh(), nullptr);
    EXPECT_FALSE(walkable({-8, 0, -8}));
}

TEST_F(MapNavigationTest, AMapThatCannotBeBuiltLeavesNoMeshAndSaysWhy) {
    fx.engine().registerScene("Yard", [](plat::Engine& e) {
        e.createObject("Navigation")->addComponent<MapNavigation>()->settings().agentRadius = -1;
        GameObject* floor = e.createObject("Floor");
        floor->setStatic(true);
        floor->addComponent<plat::phys::BoxCollider>()->setSize({20, 1, 20});
    });
    NavLoadReport r = load();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(world.mesh(), nullptr);
    EXPECT_TRUE(fx.device().log().contains("agent radius and height must be > 0"));
}

}  // namespace
