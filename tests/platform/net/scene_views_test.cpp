// Network views inside a scene's nested prefab instances: the ids their objects keep make
// them scene views with the same id on every device.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/asset_catalogue.h"
#include "platform/core/scene_files.h"
#include "platform/net/net_types.h"
#include "platform/net/network_view.h"
#include "tests/support/net_harness.h"

namespace {

using plat::net::NetworkView;

// Both devices load the same authored files on their own, and no message passes between them here,
// so equal ids can only come from the ids written in the scene and the prefab.
TEST(SceneViews, AViewInsideANestedInstanceHasTheSameSceneIdOnEveryDevice) {
    test::TempDir root;
    std::filesystem::create_directories(root.path() / "prefabs");
    std::filesystem::create_directories(root.path() / "scenes");
    std::ofstream(root.path() / "prefabs/Zone.json") << R"({"components": [{"type": "NetworkView"}],
              "children": [{"id": 5, "name": "Spawn", "components": [{"type": "NetworkView"}]}]})";
    std::ofstream(root.path() / "scenes/Map.json")
        << R"({"objects": [{"prefab": "Zone", "id": 100, "name": "North"},
                           {"prefab": "Zone", "id": 200, "name": "South"}]})";

    test::NetDevices net(2);
    // One registry serves both devices, so they read the component types alike.
    auto registry = plat::Registry::build(plat::net::registerNetTypes);
    std::vector<std::vector<plat::net::ViewId>> ids(2);
    for (size_t d = 0; d < 2; ++d) {
        // The scope must outlive the loading and the checks of its device, since it makes that
        // device the current one.
        plat::DeviceScope scope(net.device(d));
        plat::useAuthoredData(net.device(d), registry, root.path());
        ASSERT_TRUE(net.device(d).engine().loadScene("Map"));
        for (auto* v : net.device(d).engine().findObjectsOfType<NetworkView>()) {
            EXPECT_TRUE(v->isSceneView());
            EXPECT_TRUE(plat::net::isSceneViewId(v->viewId())) << v->viewId();
            EXPECT_EQ(net.client(d).findView(v->viewId()), v);
            ids[d].push_back(v->viewId());
        }
    }
    // The child with id 5 exists once per Zone, so its own id is not unique. Deriving it from the
    // instance's id gives one for North (100, 5) and another for South (200, 5).
    auto derived = [](uint64_t instance) {
        return static_cast<plat::net::ViewId>(plat::derivedObjectId(instance, 5));
    };
    // The order is checked as well: each root, then its child, in scene order.
    EXPECT_EQ(ids[0], (std::vector<plat::net::ViewId>{100, derived(100), 200, derived(200)}));
    EXPECT_EQ(ids[1], ids[0]);
}

}  // namespace
