/*
 * Checks the world's ray, overlap and sphere-cast queries, and the gathering of static triangles,
 * against a small scene whose distances can be worked out by hand. Nearly all tests build their
 * own QueryScene, so one may move or disable colliders without disturbing another. Except for the
 * falling crate, nothing is stepped: queries must see the scene as it stands when they are called.
 * Creation order matters, because overlap results and solid ranges are expected in it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "platform/physics/static_geometry.h"
#include "tests/platform/physics/scene.h"

namespace physics_test {
namespace {

constexpr float kInf = World::kInfinity;
constexpr uint32_t kAll = kAllLayers;

// Ground (top at y 0), a wall across +x, a trigger box towards -z, a zombie sphere towards
// -x and a one-sided ledge further along -x, made in that order.
class QueryScene : public Scene {
  public:
    // The expected numbers in the tests follow from these places and sizes. The wall, for example,
    // is centred at x 5 and 1 thick, so its near face is at x 4.5. Changing a value, or the order
    // of creation, means working the tables out again.
    QueryScene() {
        ground = box("Ground", {0, -0.5f, 0}, {40, 1, 40}, kGroundLayer);
        wall = box("Wall", {5, 2, 0}, {1, 4, 10}, kPropLayer);
        trigger = box("Trigger", {0, 1, -5}, {2, 2, 2}, kPropLayer);
        trigger->setTrigger(true);
        zombie = sphere("Zombie", {-5, 1, 0}, 1.0f, kZombieLayer);
        auto quad = std::make_shared<TriangleMesh>();
        quad->vertices = {{-12, 2, -1}, {-12, 2, 1}, {-10, 2, -1}, {-10, 2, 1}};
        // For the first triangle the edges from vertex 0 are (0, 0, 2) and (2, 0, 0), whose cross
        // product is (0, 4, 0), so it faces up. The second is wound to match; swapping two indices
        // would turn a triangle over and break the front and behind rows.
        quad->indices = {0, 1, 2, 2, 1, 3};  // facing up
        ledge = object("Ledge", {0, 0, 0}, kPropLayer)->addComponent<MeshCollider>();
        ledge->setMesh(quad);
    }
    BoxCollider* ground;
    BoxCollider* wall;
    BoxCollider* trigger;
    SphereCollider* zombie;
    MeshCollider* ledge;
};

// Null gives an empty string, the same mark the ray table uses for a miss.
std::string nameOf(const Collider* c) {
    return c ? c->gameObject().name() : "";
}

// Each row is one ray against an unchanged scene. Distances run from the origin to the first
// surface: the sphere of radius 1 at x -5 starts at x -6, which is 4 from an origin at x -10. On a
// row that expects a miss, the distance and normal are never read.
TEST(PhysicsQueries, RaycastTable) {
    struct Case {
        const char* what;
        glm::vec3 origin, dir;
        float maxDistance;
        uint32_t mask;
        Triggers triggers;
        const char* hit;  // "" for a miss
        float distance;
        glm::vec3 normal;
    };
    // Clears only the prop bit, so ground and zombies can still be hit. The ray that uses it runs
    // level at y 1 towards +x and finds neither.
    const uint32_t notProps = ~layerBit(kPropLayer);
    const Case cases[] = {
        {"down onto the ground",
         {0, 5, 0},
         {0, -1, 0},
         kInf,
         kAll,
         Triggers::Collide,
         "Ground",
         5,
         {0, 1, 0}},
        {"direction is normalised",
         {0, 5, 0},
         {0, -10, 0},
         kInf,
         kAll,
         Triggers::Collide,
         "Ground",
         5,
         {0, 1, 0}},
        {"wall face",
         {0, 1, 0},
         {1, 0, 0},
         kInf,
         kAll,
         Triggers::Collide,
         "Wall",
         4.5f,
         {-1, 0, 0}},
        {"mask leaves the wall out",
         {0, 1, 0},
         {1, 0, 0},
         kInf,
         notProps,
         Triggers::Collide,
         "",
         0,
         {}},
        {"max distance short of the wall",
         {0, 1, 0},
         {1, 0, 0},
         4.0f,
         kAll,
         Triggers::Collide,
         "",
         0,
         {}},
        {"trigger when asked",
         {0, 1, 0},
         {0, 0, -1},
         kInf,
         kAll,
         Triggers::Collide,
         "Trigger",
         4,
         {0, 0, 1}},
        {"trigger ignored", {0, 1, 0}, {0, 0, -1}, kInf, kAll, Triggers::Ignore, "", 0, {}},
        {"origin inside the wall", {5, 1, 0}, {1, 0, 0}, kInf, kAll, Triggers::Collide, "", 0, {}},
        {"origin inside the sphere sees the ground",
         {-5, 1, 0},
         {0, -1, 0},
         kInf,
         kAll,
         Triggers::Collide,
         "Ground",
         1,
         {0, 1, 0}},
        {"sphere from outside",
         {-10, 1, 0},
         {1, 0, 0},
         kInf,
         kAll,
         Triggers::Collide,
         "Zombie",
         4,
         {-1, 0, 0}},
        {"zombies only",
         {-10, 1, 0},
         {1, 0, 0},
         kInf,
         layerBit(kZombieLayer),
         Triggers::Collide,
         "Zombie",
         4,
         {-1, 0, 0}},
        {"mesh from its front",
         {-11, 5, 0},
         {0, -1, 0},
         kInf,
         kAll,
         Triggers::Collide,
         "Ledge",
         3,
         {0, 1, 0}},
        {"mesh from behind passes",
         {-11, 1, 0},
         {0, 1, 0},
         kInf,
         kAll,
         Triggers::Collide,
         "",
         0,
         {}},
    };
    QueryScene s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = s.world().raycast(c.origin, c.dir, hit, c.maxDistance, c.mask, c.triggers);
        // An assert, because the checks below read hit.collider. A mismatch ends the whole test,
        // and SCOPED_TRACE names the row that caused it.
        ASSERT_EQ(got, c.hit[0] != '\0');
        if (!got) continue;
        EXPECT_EQ(nameOf(hit.collider), c.hit);
        EXPECT_EQ(hit.gameObject(), &hit.collider->gameObject());
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
        // The direction is normalised here as well. With the row that passes (0, -10, 0), the raw
        // vector times 5 would put the point at y -45 instead of 0.
        glm::vec3 expectPoint = c.origin + glm::normalize(c.dir) * c.distance;
        EXPECT_NEAR(glm::distance(hit.point, expectPoint), 0.0f, 2e-3f);
        // The dot product of two unit vectors is the cosine of the angle between them, so this
        // allows a tilt of about 2.5 degrees.
        EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-3f);
    }
}

TEST(PhysicsQueries, OverlapTable) {
    struct Case {
        const char* what;
        glm::vec3 center;
        float radius;
        uint32_t mask;
        Triggers triggers;
        std::vector<std::string> hits;  // in creation order
    };
    const Case cases[] = {
        {"ground only", {0, 0.5f, 0}, 1, kAll, Triggers::Collide, {"Ground"}},
        {"ground and wall in creation order",
         {4, 0.8f, 0},
         1,
         kAll,
         Triggers::Collide,
         {"Ground", "Wall"}},
        {"props mask", {4, 0.8f, 0}, 1, layerBit(kPropLayer), Triggers::Collide, {"Wall"}},
        {"trigger when asked", {0, 1, -3.6f}, 0.6f, kAll, Triggers::Collide, {"Trigger"}},
        {"trigger ignored", {0, 1, -3.6f}, 0.6f, kAll, Triggers::Ignore, {}},
        {"inside a sphere", {-5, 1, 0}, 0.5f, kAll, Triggers::Collide, {"Zombie"}},
        {"mesh", {-11, 2.2f, 0}, 0.5f, kAll, Triggers::Collide, {"Ledge"}},
        {"empty air", {0, 10, 0}, 1, kAll, Triggers::Collide, {}},
    };
    QueryScene s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight slots for five colliders, so no row can be cut short by the buffer.
        std::array<Collider*, 8> buffer{};
        int n = s.world().overlapSphere(c.center, c.radius, buffer, c.mask, c.triggers);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(nameOf(buffer[i]));
        EXPECT_EQ(names, c.hits);
        // The yes-or-no query has to agree with the list for the same sphere, mask and trigger
        // setting.
        EXPECT_EQ(s.world().checkSphere(c.center, c.radius, c.mask, c.triggers), !c.hits.empty());
    }
}

TEST(PhysicsQueries, OverlapFillsOnlyTheBufferAndLeavesTheRest) {
    QueryScene s;
    std::array<Collider*, 1> one{};
    // Two colliders overlap but the count is 1: it tells how many were written, not how many were
    // found.
    EXPECT_EQ(s.world().overlapSphere({4, 0.8f, 0}, 1, one), 1);
    EXPECT_EQ(one[0], s.ground);  // the first by creation order, not the nearest

    std::array<Ref<Collider>, 3> refs{};
    // Fills the last slot beforehand, so that a write past the two results would show.
    refs[2] = s.zombie;
    EXPECT_EQ(s.world().overlapSphere({4, 0.8f, 0}, 1, refs), 2);
    EXPECT_EQ(refs[0].get(), s.ground);
    EXPECT_EQ(refs[1].get(), s.wall);
    EXPECT_EQ(refs[2].get(), s.zombie);  // untouched
}

TEST(PhysicsQueries, RaycastAllGivesEachColliderOnceNearestFirst) {
    QueryScene s;
    auto hits = s.world().raycastAll({-10, 1, 0}, {1, 0, 0});
    // The ray at y 1 runs above the ground and under the ledge at y 2, leaving the zombie and the
    // wall. The size is asserted first because both entries are indexed below.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(nameOf(hits[0].collider), "Zombie");
    EXPECT_NEAR(hits[0].distance, 4.0f, 2e-3f);
    EXPECT_EQ(nameOf(hits[1].collider), "Wall");
    EXPECT_NEAR(hits[1].distance, 14.5f, 2e-3f);
}

TEST(PhysicsQueries, BadInputIsRefusedWithAWarning) {
    QueryScene s;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RaycastHit hit;
    EXPECT_FALSE(s.world().raycast({0, 5, 0}, {0, 0, 0}, hit));
    // Checked before the other bad calls, so the message can only come from the zero direction.
    EXPECT_TRUE(s.device().log().contains("raycast refused: zero direction"));
    EXPECT_FALSE(s.world().raycast({nan, 5, 0}, {0, -1, 0}, hit));
    EXPECT_FALSE(s.world().raycast({0, 5, 0}, {0, -1, 0}, hit, nan));
    EXPECT_TRUE(s.world().raycastAll({0, 5, 0}, {0, nan, 0}).empty());
    std::array<Collider*, 4> buffer{};
    EXPECT_EQ(s.world().overlapSphere({0, 0, 0}, nan, buffer), 0);
    EXPECT_FALSE(s.world().checkSphere({0, nan, 0}, 1));
    // Six calls above are refused, one for each kind of bad argument. The count is a lower bound,
    // so further warnings don't fail it.
    EXPECT_GE(s.device().log().count(LogKind::Warning), 6u);
}

TEST(PhysicsQueries, NonFinitePosesAreRefusedAndNothingBreaks) {
    QueryScene s;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Enabled at a NaN position: refused with an error.
    GameObject* lost = s.object("Lost", {nan, 0, 0});
    auto* box = lost->addComponent<BoxCollider>();
    EXPECT_FALSE(box->registered());
    EXPECT_TRUE(s.device().log().contains("not finite"));
    // Moved to NaN later: it stays where it was, with a warning.
    s.wall->transform().setPosition({nan, 2, 0});
    RaycastHit hit;
    // The distance is still the 4.5 of the untouched scene, which shows that the shape kept its
    // last good pose although the transform holds NaN.
    ASSERT_TRUE(s.world().raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, s.wall);
    EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
    // A body teleported to NaN keeps simulating from where it was.
    GameObject* crate = s.object("Crate", {0, 3, 0}, kPropLayer);
    crate->addComponent<BoxCollider>();
    auto* body = crate->addComponent<RigidBody>();
    crate->transform().setPosition({0, nan, 0});
    // 1.2 seconds in all. From y 3 to rest at y 0.5 is a drop of 2.5, about 0.7 seconds at 9.81
    // units per second squared.
    s.steps(60, 0.02f);
    EXPECT_TRUE(std::isfinite(body->position().y));
    // A finite height alone would also pass for a body stuck in the air. This looks for the crate
    // where it should have landed, with the mask keeping the ground out.
    EXPECT_TRUE(s.world().checkSphere({0, 0.5f, 0}, 0.2f, layerBit(kPropLayer)));
}

TEST(PhysicsQueries, QueriesSeeTransformsMovedEarlierInTheFrame) {
    QueryScene s;
    // Returns the distance to the first prop along +x, or -1 for a miss, so a result below zero
    // means that the wall can't be found.
    auto wallAt = [&] {
        RaycastHit hit;
        return s.world().raycast({0, 1, 0}, {1, 0, 0}, hit, kInf, layerBit(kPropLayer))
                   ? hit.distance
                   : -1.0f;
    };
    EXPECT_NEAR(wallAt(), 4.5f, 2e-3f);
    s.wall->transform().setPosition({10, 2, 0});
    EXPECT_NEAR(wallAt(), 9.5f, 2e-3f);

    // A collider under a parent follows the parent.
    GameObject* parent = s.object("Cart", {0, 0, 0});
    s.wall->gameObject().setParent(parent);
    // The cart was at the origin when the wall was attached, so the wall was still at x 10. Moving
    // the cart by -3 puts it at 7, with its face at 6.5.
    parent->transform().setPosition({-3, 0, 0});
    EXPECT_NEAR(wallAt(), 6.5f, 2e-3f);

    // Scale grows the shape.
    s.wall->transform().setLocalScale({3, 1, 1});
    // Three times as wide, the wall reaches 1.5 from its centre at x 7, so the face is at 5.5.
    EXPECT_NEAR(wallAt(), 5.5f, 2e-3f);

    // A disabled collider is gone; enabled again, it is back where its object is.
    s.wall->setEnabled(false);
    EXPECT_LT(wallAt(), 0.0f);
    s.wall->setEnabled(true);
    EXPECT_NEAR(wallAt(), 5.5f, 2e-3f);
    s.wall->gameObject().setActive(false);
    EXPECT_LT(wallAt(), 0.0f);
}

TEST(PhysicsQueries, SphereCastStopsAtTheSurface) {
    QueryScene s;
    RaycastHit hit;
    ASSERT_TRUE(s.world().sphereCast({0, 1, 0}, 0.5f, {1, 0, 0}, hit, kInf, layerBit(kPropLayer)));
    EXPECT_EQ(hit.collider, s.wall);
    // The distance is how far the sphere's centre travels: the face is at 4.5 and the radius 0.5,
    // so it stops after 4.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-2f);
    // Starting inside the ground, the ground is not reported.
    EXPECT_FALSE(s.world().sphereCast({0, 0, 0}, 0.5f, {0, 1, 0}, hit, 3.0f));
}

TEST(PhysicsQueries, HitReportsTheBodyOfACollider) {
    QueryScene s;
    GameObject* crate = s.object("Crate", {0, 1, 5}, kPropLayer);
    crate->addComponent<BoxCollider>();
    auto* body = crate->addComponent<RigidBody>();
    body->setKinematic(true);
    GameObject* handle = s.object("Handle", {0, 1, 5.8f}, kPropLayer, crate);
    // Reaches from z 5.55 to 6.05, just behind the crate's far face at 5.5. A ray from z 0
    // therefore meets the crate first, and one from z 10 the handle.
    handle->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});

    RaycastHit hit;
    ASSERT_TRUE(s.world().raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(nameOf(hit.collider), "Crate");
    EXPECT_EQ(hit.rigidBody(), body);
    ASSERT_TRUE(s.world().raycast({0, 1, 10}, {0, 0, -1}, hit));
    EXPECT_EQ(nameOf(hit.collider), "Handle");
    EXPECT_EQ(hit.rigidBody(), body);  // a child's collider belongs to the parent's body
    // The object is the collider's own, even though the body sits on its parent.
    EXPECT_EQ(hit.gameObject(), handle);
}

TEST(PhysicsQueries, MeshWithoutTrianglesIsRefused) {
    // A plain Scene, so that the collider count at the end starts from zero.
    Scene s;
    auto* mesh = s.object("Broken", {0, 0, 0})->addComponent<MeshCollider>();
    auto empty = std::make_shared<TriangleMesh>();
    empty->vertices = {{0, 0, 0}, {1, 0, 0}};
    mesh->setMesh(empty);
    EXPECT_FALSE(mesh->registered());
    EXPECT_TRUE(s.device().log().contains("mesh has no triangles"));

    auto bad = std::make_shared<TriangleMesh>();
    bad->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, std::nanf("")}};
    bad->indices = {0, 1, 2};
    // This mesh does have a triangle, so it gets past the first check and is refused for its NaN
    // vertex instead.
    mesh->setMesh(bad);
    EXPECT_FALSE(mesh->registered());
    EXPECT_TRUE(s.device().log().contains("not finite"));
    // Neither refused mesh may leave a collider behind in the world.
    EXPECT_EQ(s.world().colliderCount(), 0u);
}

TEST(PhysicsQueries, StaticTrianglesTakeStaticSolidsOnTheMask) {
    QueryScene s;
    s.box("Loose", {0, 3, 0}, {1, 1, 1}, kPropLayer, /*isStatic=*/false);
    // Three samples a side make 2 x 2 cells, each 5 units wide, at a constant height of 1.
    s.terrain({100, 0, 100}, 10, 3, [](float, float) { return 1.0f; });
    s.ledge->gameObject().setStatic(true);

    // Ground and wall (12 each), the ledge (2), the terrain (2 x 2 cells, 2 each); the
    // trigger, the loose box and the non-static zombie stay out.
    TriangleMesh all = collectStaticTriangles(s.world());
    EXPECT_EQ(all.triangleCount(), 12u + 12u + 2u + 8u);
    EXPECT_TRUE(all.validate().empty());
    // The two boxes close solids; the ledge's mesh and the terrain do not.
    std::vector<SolidRange> solids;
    collectStaticTriangles(s.world(), kAllLayers, {}, &solids);
    // Each range is a first triangle and a count, so the wall's 12 start where the ground's 12
    // end.
    EXPECT_EQ(solids, (std::vector<SolidRange>{{0, 12}, {12, 12}}));

    TriangleMesh ground = collectStaticTriangles(s.world(), layerBit(kGroundLayer));
    EXPECT_EQ(ground.triangleCount(), 12u + 8u);
    // The ground box's top faces up and lies at y 0; the terrain's at y 1.
    int up = 0;
    // Works out each triangle's normal from its winding, so a triangle wound the wrong way would
    // point down and be missing from the count.
    for (size_t i = 0; i < ground.indices.size(); i += 3) {
        glm::vec3 a = ground.vertices[ground.indices[i]],
                  b = ground.vertices[ground.indices[i + 1]],
                  c = ground.vertices[ground.indices[i + 2]];
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        if (n.y > 0.99f) {
            ++up;
            EXPECT_TRUE(std::abs(a.y) < 1e-4f || std::abs(a.y - 1.0f) < 1e-4f);
        }
    }
    // Two triangles for the top of the ground box and all eight of the flat terrain.
    EXPECT_EQ(up, 2 + 8);

    // Bounds keep only what overlaps (one terrain cell corner here).
    StaticGeometryOptions tile;
    // A 1 x 1 patch inside the terrain's first cell, which spans 100 to 105, so only that cell's
    // two triangles remain. The ground box ends at x 20, far outside.
    tile.boundsMin = glm::vec3(101, -10, 101);
    tile.boundsMax = glm::vec3(102, 10, 102);
    EXPECT_EQ(collectStaticTriangles(s.world(), layerBit(kGroundLayer), tile).triangleCount(), 2u);
    // A box cut by the bounds is no longer a closed solid.
    tile.boundsMin = glm::vec3(-100, -0.5f, -100);
    // The ground box spans y -1 to 0, so a lower bound of -0.5 leaves out its bottom face and the
    // box is open.
    tile.boundsMax = glm::vec3(100, 100, 100);
    // Still holds the two ranges from the earlier call; emptied so that the last check speaks for
    // the cut box alone.
    solids.clear();
    TriangleMesh cut = collectStaticTriangles(s.world(), layerBit(kGroundLayer), tile, &solids);
    EXPECT_LT(cut.triangleCount(), 12u + 8u);
    EXPECT_TRUE(solids.empty());
}

}  // namespace
}  // namespace physics_test
