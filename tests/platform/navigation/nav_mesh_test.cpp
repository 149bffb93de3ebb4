/*
 * Checks mesh building and nearest-point queries directly, without the cache loader. The query
 * tests share one mesh, built once for the suite from the common scene plus a patch of a second
 * area, and only read from it. The build tests each make their own input and look at the error
 * text, the shape of the result, or whether two builds serialise to the same bytes. Expected
 * distances follow from the scene's dimensions, so a change to the scene means working them out
 * again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/navigation/nav_cache.h"
#include "platform/navigation/nav_mesh.h"
#include "tests/platform/navigation/nav_scene.h"

using namespace plat::nav;
using test::NavScene;

namespace {

// The mesh is static because gtest makes a new fixture object for each test, while the build
// should run once. The suite owns it through a raw pointer: set up releases it from the build
// result, and tear down deletes it.
struct NavMeshQueries : ::testing::Test {
    static void SetUpTestSuite() {
        NavGeometry g = NavScene::geometry();
        // A "mud" patch of area 3 in one corner of the floor, raised 1 cm so it wins the cell.
        for (int x = 6; x < 10; ++x) {
            // The patch spans 6 to 10 in x and z, 16 squares of two triangles, so its centre (8,
            // 0, 8) is 2 units from its inner edges.
            for (int z = 6; z < 10; ++z) {
                glm::vec3 a(float(x), 0.01f, float(z));
                // Both triangles are wound so that their normals point up, like ground one can
                // stand on.
                g.addTriangle(a, a + glm::vec3(0, 0, 1), a + glm::vec3(1, 0, 1), 3);
                g.addTriangle(a, a + glm::vec3(1, 0, 1), a + glm::vec3(1, 0, 0), 3);
            }
        }
        NavBuildResult built = NavMesh::build(g, NavScene::settings());
        ASSERT_TRUE(built.mesh) << built.error;
        mesh = built.mesh.release();
    }
    static void TearDownTestSuite() {
        delete mesh;
        mesh = nullptr;
    }
    static NavMesh* mesh;
};
NavMesh* NavMeshQueries::mesh = nullptr;

TEST_F(NavMeshQueries, TiledMeshCoversTheFloor) {
    EXPECT_GE(mesh->tileCount(), 9);
    EXPECT_GT(mesh->polygonCount(), 9);
}

TEST_F(NavMeshQueries, NearestPointWithinRadius) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        glm::vec3 point;
        float radius;
        int mask;
        bool hit;
        float distance;  // expected distance when hit
    };
    // Mask bits stand for areas: 1 selects plain walkable ground and 1 << 3 the mud. From the
    // mud's centre, walkable ground is 2 away, so radius 1 misses and radius 3 hits. The huge
    // radius expects 500 - 2 = 498, which means a surface at height 2 is found before the floor at
    // 0. Points or radii that are not finite, and negative radii, must give a plain miss.
    const Case cases[] = {
        {"on the floor", {-4, 0, 3}, 1.0f, kAllAreas, true, 0.0f},
        {"above the floor, inside the radius", {-4, 1.5f, 3}, 2.0f, kAllAreas, true, 1.5f},
        {"above the floor, outside the radius", {-4, 1.5f, 3}, 1.0f, kAllAreas, false, 0},
        // The floor's corner is ~(9.5, 0, -9.5) once eroded by the agent radius: the query
        // box of half size 2 reaches it, the true distance (~2.1) does not.
        {"box reaches, distance does not", {11, 0, -11}, 2.0f, kAllAreas, false, 0},
        {"same point, larger radius", {11, 0, -11}, 2.5f, kAllAreas, true, 2.12f},
        {"inside the block", {0, 0.5f, 0}, 0.5f, kAllAreas, false, 0},
        {"inside the block, radius to its side", {0, 0, 0}, 3.0f, kAllAreas, true, 1.5f},
        {"walkable only, on the mud", {8, 0, 8}, 1.0f, 1, false, 0},
        {"walkable only, mud edge", {8, 0, 8}, 3.0f, 1, true, 2.0f},
        {"mud only", {8, 0, 8}, 1.0f, 1 << 3, true, 0.0f},
        {"walkable only, far from mud", {-4, 0, 3}, 5.0f, 1 << 3, false, 0},
        {"huge radius", {0, 500, 0}, 1e9f, kAllAreas, true, 498.0f},
        {"not finite point", {nan, 0, 0}, 5.0f, kAllAreas, false, 0},
        {"infinite radius", {-4, 0, 3}, inf, kAllAreas, false, 0},
        {"negative radius", {-4, 0, 3}, -1.0f, kAllAreas, false, 0},
        {"no areas", {-4, 0, 3}, 1.0f, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavHit hit = mesh->samplePosition(c.point, c.radius, c.mask);
        // Fatal, since the checks below make no sense if hit and miss are mixed up. The expected
        // distance is not looked at for a miss.
        ASSERT_EQ(hit.hit, c.hit);
        if (!hit.hit) continue;
        // Voxels and contour simplification move edges by a few centimetres.
        EXPECT_NEAR(hit.distance, c.distance, 0.4f);
        // The reported distance must be the straight 3D distance to the reported position. The
        // tight tolerance works because both come from the same hit, unlike the expected value
        // above.
        EXPECT_NEAR(glm::length(hit.position - c.point), hit.distance, 1e-3f);
        EXPECT_LE(hit.distance, c.radius);
    }
}

TEST_F(NavMeshQueries, HitReportsTheAreaOfItsPolygon) {
    NavHit mud = mesh->samplePosition({8, 0, 8}, 1.0f, kAllAreas);
    ASSERT_TRUE(mud.hit);
    EXPECT_EQ(mud.area, 3);
    // The mask is the single bit of the hit's area, 1 << 3 = 8 for the mud and 1 for the floor, so
    // it can be compared with the masks that queries take.
    EXPECT_EQ(mud.mask, 1 << 3);
    NavHit floor = mesh->samplePosition({-4, 0, 3}, 1.0f, kAllAreas);
    ASSERT_TRUE(floor.hit);
    EXPECT_EQ(floor.area, kWalkableArea);
    EXPECT_EQ(floor.mask, 1);
}

// Each input spoils one thing in an otherwise good scene, except the empty and walls-only ones, so
// the error must name that one problem.
TEST(NavMeshBuild, BadInputGivesAClearError) {
    NavGeometry walls;  // vertical only: nothing to stand on
    walls.addTriangle({0, 0, 0}, {0, 3, 0}, {4, 0, 0});
    walls.addTriangle({0, 3, 0}, {4, 3, 0}, {4, 0, 0});
    NavGeometry badIndex = NavScene::geometry();
    // One index far beyond the vertex list is enough, and being the last it is found only if the
    // whole list is checked.
    badIndex.indices.back() = 100000;
    NavGeometry notFinite = NavScene::geometry();
    notFinite.vertices[3].y = std::numeric_limits<float>::quiet_NaN();
    NavGeometry badAreas = NavScene::geometry();
    // Three area ids for a scene with more triangles: a list that is present must have one id per
    // triangle.
    badAreas.areas.assign(3, kWalkableArea);
    NavGeometry areaTooBig = NavScene::geometry();
    // The number of ids is right here, so only the value 16 can be the reason for refusal.
    areaTooBig.areas.assign(areaTooBig.triangleCount(), 16);
    NavGeometry ragged = NavScene::geometry();
    ragged.indices.pop_back();
    NavGeometry tall = NavScene::geometry();
    // A lone triangle 900 units up stretches the height range beyond what the cell height can
    // cover. The wide case below does the same sideways.
    tall.addTriangle({0, 900, 0}, {0, 900, 1}, {1, 900, 0});
    NavGeometry wide = NavScene::geometry();
    wide.addTriangle({1e9f, 0, 0}, {1e9f, 0, 1}, {1e9f + 1, 0, 0});
    NavBuildSettings badSettings = NavScene::settings();
    badSettings.agentMaxSlope = 95.0f;
    NavGeometry badSolid = NavScene::geometry();
    // The range runs 12 triangles from two before the end, so it finishes ten past the last one.
    badSolid.solids.push_back({uint32_t(badSolid.triangleCount()) - 2, 12});

    struct Case {
        const char* what;
        NavGeometry geometry;
        NavBuildSettings settings;
        const char* error;
    };
    const Case cases[] = {
        {"no triangles", NavGeometry{}, NavScene::settings(), "has no triangles"},
        {"nothing walkable", walls, NavScene::settings(), "no walkable surface"},
        {"index out of range", badIndex, NavScene::settings(), "is past the"},
        {"vertex not finite", notFinite, NavScene::settings(), "is not finite"},
        {"area count", badAreas, NavScene::settings(), "area ids for"},
        {"area out of range", areaTooBig, NavScene::settings(), "has area 16"},
        {"indices not triangles", ragged, NavScene::settings(), "not a multiple of three"},
        {"bad settings", NavScene::geometry(), badSettings, "slope"},
        {"too tall for the cell height", tall, NavScene::settings(), "raise the cell height"},
        {"too wide for the cell size", wide, NavScene::settings(), "too wide"},
        {"solid past the triangles", badSolid, NavScene::settings(), "solid 1 is past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavBuildResult r = NavMesh::build(c.geometry, c.settings);
        EXPECT_FALSE(r.mesh);
        // Only a fragment is matched, so the rest of the message may carry numbers or change its
        // wording.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// A rock taller than an agent, sunk a little into the floor: the floor inside it and its
// underside are no ground to stand on; its top is. Its surfaces alone left both walkable.
TEST(NavMeshBuild, ASolidIsSolidInside) {
    NavGeometry g;
    // 20 by 20 squares need 21 by 21 corner heights. The flat floor runs from -10 to 10 and passes
    // through the box at height 0.
    g.addHeightGrid({-10, 0, -10}, 20, 20, 1.0f, std::vector<float>(21 * 21, 0.0f));
    g.addBox({-3, -3, -3}, {3, 4, 3});
    NavBuildResult r = NavMesh::build(g, NavScene::settings());
    ASSERT_TRUE(r.mesh) << r.error;
    // The heights cover the underside at -3, the floor level at 0 and the space between. Even from
    // 2.5 the top at 4 is 1.5 away, beyond the radius of 1, so a hit could only come from a
    // surface inside the box.
    for (float y : {-3.0f, -1.0f, 0.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(y);
        EXPECT_FALSE(r.mesh->samplePosition({0, y, 0}, 1.0f, kAllAreas).hit);
    }
    NavHit top = r.mesh->samplePosition({0, 4.2f, 0}, 1.0f, kAllAreas);
    ASSERT_TRUE(top.hit);
    // The query starts 0.2 above the top, and the tolerance allows for heights being rounded to
    // cells.
    EXPECT_NEAR(top.position.y, 4.0f, 0.06f);
    EXPECT_TRUE(r.mesh->samplePosition({-6, 0, 0}, 0.5f, kAllAreas).hit);  // the floor beside
}

TEST(NavMeshBuild, SameInputGivesTheSameMeshWhateverTheThreads) {
    NavBuildSettings one = NavScene::settings();
    one.threads = 1;
    NavBuildSettings many = NavScene::settings();
    many.threads = 4;
    NavBuildResult a = NavMesh::build(NavScene::geometry(), one);
    NavBuildResult b = NavMesh::build(NavScene::geometry(), many);
    ASSERT_TRUE(a.mesh && b.mesh);
    // Comparing the serialised bytes catches differences in tile order or content that a few
    // sample queries could miss.
    EXPECT_EQ(writeNavCache(*a.mesh), writeNavCache(*b.mesh));
    EXPECT_EQ(a.mesh->inputHash(), b.mesh->inputHash());
}

TEST(NavMeshBuild, InputHashFollowsGeometryAndSettingsButNotThreads) {
    NavBuildSettings s = NavScene::settings();
    const uint64_t base = navInputHash(NavScene::geometry(), s);
    // Moving the block must change the hash, or a cache made for the old position would be
    // accepted for the new one.
    EXPECT_NE(base, navInputHash(NavScene::geometry(0.5f), s));
    NavBuildSettings radius = s;
    radius.agentRadius = 0.6f;
    EXPECT_NE(base, navInputHash(NavScene::geometry(), radius));
    NavBuildSettings threads = s;
    threads.threads = 7;
    // The thread count does not affect the mesh, so it must stay out of the hash; otherwise a
    // cache would go stale just because another number of threads was asked for.
    EXPECT_EQ(base, navInputHash(NavScene::geometry(), threads));
    // No area list and an explicit all-walkable one describe the same input.
    NavGeometry explicitAreas = NavScene::geometry();
    explicitAreas.areas.assign(explicitAreas.triangleCount(), kWalkableArea);
    EXPECT_EQ(base, navInputHash(explicitAreas, s));
}

}  // namespace
