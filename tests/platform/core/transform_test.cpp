#include <gtest/gtest.h>

#include "platform/core/angles.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "tests/support/harness.h"

namespace {

using glm::vec3;

void expectNear(const vec3& a, const vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.z, b.z, eps) << "z";
}

struct EulerCase {
    vec3 in;
    vec3 readBack;
    vec3 forward;  // where the rotation sends +z
};

TEST(Euler, TableOfCases) {
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 90, 0}, {1, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}, {-1, 0, 0}},
        {{30, 0, 0}, {30, 0, 0}, {0, -0.5f, 0.8660254f}},  // positive pitch looks down
        {{-30, 0, 0}, {330, 0, 0}, {0, 0.5f, 0.8660254f}},
        {{0, 0, 45}, {0, 0, 45}, {0, 0, 1}},
        {{0, 90, 90}, {0, 90, 90}, {1, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}, {0.3368241f, -0.1736482f, 0.9254166f}},
        {{0, 370, 0}, {0, 10, 0}, {0.1736482f, 0, 0.9848077f}},
        // Straight down or up: the turn about the vertical all goes into y, z reads 0.
        {{90, 0, 0}, {90, 0, 0}, {0, -1, 0}},
        {{90, 30, 20}, {90, 10, 0}, {0, -1, 0}},
        {{-90, 30, 20}, {270, 50, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "in (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        glm::quat q = plat::euler::toQuat(c.in);
        vec3 back = plat::euler::fromQuat(q);
        expectNear(back, c.readBack, 0.01f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        expectNear(q * vec3(0, 0, 1), c.forward);
        // Reading back gives the same rotation.
        glm::quat again = plat::euler::toQuat(back);
        EXPECT_NEAR(std::abs(glm::dot(q, again)), 1.0f, 1e-4f);
    }
}

TEST(Euler, AxesTurnTheWayTheConventionSays) {
    expectNear(plat::euler::toQuat({0, 0, 90}) * vec3(1, 0, 0), {0, 1, 0});
    expectNear(plat::euler::toQuat({0, 90, 0}) * vec3(0, 0, 1), {1, 0, 0});
    expectNear(plat::euler::toQuat({90, 0, 0}) * vec3(0, 1, 0), {0, 0, 1});
}

TEST(TransformTest, ParentingKeepsOrResetsTheWorldPose) {
    test::DeviceFixture fx;
    auto& e = fx.engine();
    plat::GameObject* parent = e.createObject("parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 2, 2});
    plat::GameObject* child = e.createObject("child");
    child->transform().setPosition({10, 0, 5});

    child->setParent(parent, true);
    expectNear(child->transform().position(), {10, 0, 5});
    expectNear(child->transform().localPosition(), {-2.5f, 0, 0});
    expectNear(child->transform().eulerAngles(), {0, 0, 0});
    expectNear(parent->transform().transformPoint({0, 0, 1}), {12, 0, 0});
    expectNear(parent->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    expectNear(parent->transform().transformDirection({0, 0, 1}), {1, 0, 0});
    expectNear(parent->transform().right(), {0, 0, -1});

    plat::GameObject* other = e.createObject("other");
    other->transform().setLocalPosition({1, 2, 3});
    other->setParent(parent, false);
    expectNear(other->transform().localPosition(), {1, 2, 3});
    expectNear(other->transform().position(), parent->transform().transformPoint({1, 2, 3}));

    // A cycle is refused.
    parent->setParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->root(), parent);
}

TEST(TransformTest, LookAtPointsForward) {
    test::DeviceFixture fx;
    plat::GameObject* o = fx.engine().createObject("o");
    o->transform().setPosition({1, 1, 1});
    o->transform().lookAt({1, 1, 11});
    expectNear(o->transform().forward(), {0, 0, 1});
    o->transform().lookAt({11, 1, 1});
    expectNear(o->transform().forward(), {1, 0, 0});
    expectNear(o->transform().eulerAngles(), {0, 90, 0});
    // A target at the far edge of the float range, whose squared distance overflows, is
    // still looked at; one too far to tell a direction keeps the rotation.
    o->transform().lookAt({1, 1, -3.0e38f});
    expectNear(o->transform().forward(), {0, 0, -1});
    o->transform().setPosition({0, 0, -3.0e38f});
    o->transform().lookAt({0, 0, 3.0e38f});
    expectNear(o->transform().forward(), {0, 0, -1});
}

}  // namespace

// Angles about the vertical: clockwise seen from above is negative from the first direction
// to the second, opposite directions (whose cross product lies across the axis) give +180,
// and a zero direction gives 0.
TEST(Angles, SignedAngleAboutAnAxis) {
    const glm::vec3 up(0, 1, 0), north(0, 0, 1);
    struct Case {
        glm::vec3 from, to;
        float degrees;
    };
    for (const Case& c :
         {Case{north, north, 0}, Case{{1, 0, 0}, north, -90}, Case{{-1, 0, 0}, north, 90},
          Case{{0, 0, -1}, north, 180}, Case{{1, 0, 1}, north, -45}, Case{{0, 0, 0}, north, 0},
          Case{{2, 0, 0}, {0, 0, 3}, -90}}) {
        EXPECT_NEAR(plat::signedAngle(c.from, c.to, up), c.degrees, 1e-3f)
            << c.from.x << "," << c.from.z << " to " << c.to.x << "," << c.to.z;
    }
}
