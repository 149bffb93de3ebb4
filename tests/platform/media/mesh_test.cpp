// Mesh assets with their bounds, read from their files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/asset_catalogue.h"
#include "platform/core/registry.h"
#include "platform/media/mesh.h"
#include "platform/media/types.h"
#include "tests/support/harness.h"

using namespace plat::media;

namespace {

// Writes two mesh files into a temporary folder and loads them through the asset catalogue, one
// with valid bounds and one with a negative height.
TEST(MeshAssets, BoundsAreReadFromTheFileAndANegativeSizeIsRefused) {
    test::DeviceFixture fx;
    test::TempDir dir;
    fx.device().setRegistry(plat::Registry::build(registerMediaTypes));
    auto& assets = fx.device().subsystem<plat::AssetCatalogue>();
    assets.setRoot(dir.path());
    std::filesystem::create_directories(dir.path() / "Meshes");
    std::ofstream(dir.path() / "Meshes/crate.json") << R"({"name": "Crate", "vertexCount": 24,
              "bounds": {"center": [0, 0.5, 1], "size": [1, 1, 4]}})";
    std::ofstream(dir.path() / "Meshes/inside_out.json")
        << R"({"name": "InsideOut", "bounds": {"center": [1, 1, 1], "size": [1, -1, 1]}})";

    // Lookup goes by the name inside the file, not the file name: inside_out.json is found below
    // as InsideOut.
    auto crate = std::dynamic_pointer_cast<Mesh>(assets.find("Meshes", "Crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->vertexCount, 24);
    // Corners are the centre minus and plus half the size: on z, 1 - 2 = -1 and 1 + 2 = 3.
    EXPECT_EQ(crate->bounds().min(), glm::vec3(-0.5f, 0, -1));
    EXPECT_EQ(crate->bounds().max(), glm::vec3(0.5f, 1, 3));
    EXPECT_EQ(crate->bounds().extents(), glm::vec3(0.5f, 0.5f, 2));
    // This point lies on the faces x = 0.5 and y = 0, so the box includes its surface.
    EXPECT_TRUE(crate->bounds().contains({0.5f, 0, 2}));
    EXPECT_FALSE(crate->bounds().contains({0, 1.01f, 0}));

    // Only the bounds are refused: the mesh still loads, with default bounds.
    auto odd = std::dynamic_pointer_cast<Mesh>(assets.find("Meshes", "InsideOut"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->bounds(), Bounds{});
    EXPECT_TRUE(fx.device().log().contains("bounds with a negative size refused"));
}

}  // namespace
