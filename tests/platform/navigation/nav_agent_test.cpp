#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_world.h"
#include "tests/platform/navigation/nav_scene.h"
#include "tests/support/harness.h"

using namespace plat::nav;
using plat::GameObject;
using test::NavScene;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The mesh lies within 5 cm of the floor: arrival is judged across, height separately.
void expectArrived(const glm::vec3& at, const glm::vec3& goal) {
    EXPECT_LT(glm::length(glm::vec2(at.x - goal.x, at.z - goal.z)), 0.02f);
    EXPECT_NEAR(at.y, goal.y, 0.06f);
}

bool insideBlock(const glm::vec3& p) {
    return std::abs(p.x) < 1.0f && std::abs(p.z) < NavScene::kBlockHalfLength;
}

struct NavAgents : ::testing::Test {
    test::DeviceFixture fx;
    NavWorld& world = fx.device().subsystem<NavWorld>();

    void SetUp() override {
        NavLoadReport r = world.build(NavScene::geometry(), NavScene::settings());
        ASSERT_TRUE(r.ok) << r.error;
    }

    NavMeshAgent* spawn(const glm::vec3& at, float stoppingDistance = 0.0f) {
        GameObject* o = fx.engine().instantiate(
            [&](GameObject& root) {
                auto* agent = root.addComponent<NavMeshAgent>();
                agent->setStoppingDistance(stoppingDistance);
            },
            "zombie", at, glm::quat(1, 0, 0, 0));
        return o->getComponent<NavMeshAgent>();
    }

    // Steps until the agent halts (or the time runs out); returns the distance walked.
    float walk(NavMeshAgent* agent, float seconds, bool* crossedBlock = nullptr) {
        float walked = 0.0f;
        glm::vec3 last = agent->transform().position();
        int still = 0;
        for (int i = 0; i < int(seconds / kFrame) && still < 10; ++i) {
            fx.step(kFrame);
            glm::vec3 now = agent->transform().position();
            if (crossedBlock && insideBlock(now)) *crossedBlock = true;
            walked += glm::length(now - last);
            still = glm::length(now - last) < 1e-6f ? still + 1 : 0;
            last = now;
        }
        return walked;
    }
};

TEST_F(NavAgents, WalksAroundTheBlockAndStopsAtItsStoppingDistance) {
    const glm::vec3 goal(5, 0, 0);
    for (float stopping : {0.0f, 1.5f}) {
        SCOPED_TRACE(stopping);
        NavMeshAgent* agent = spawn({-5, 0, 0}, stopping);
        ASSERT_TRUE(agent->isOnNavMesh());
        ASSERT_TRUE(agent->setDestination(goal));
        EXPECT_TRUE(agent->hasPath());
        EXPECT_EQ(agent->pathStatus(), NavPathStatus::complete);
        // The way round the block is far longer than the 10 m straight line.
        EXPECT_GT(agent->remainingDistance(), 14.0f);

        bool crossed = false;
        float topSpeed = 0.0f;
        for (int i = 0; i < 120; ++i) {  // two seconds in: cruising
            fx.step(kFrame);
            topSpeed = std::max(topSpeed, glm::length(agent->velocity()));
        }
        EXPECT_NEAR(glm::length(agent->velocity()), agent->speed(), 0.05f);
        EXPECT_LE(topSpeed, agent->speed() + 1e-3f);
        // It faces where it goes.
        EXPECT_GT(glm::dot(agent->transform().forward(), glm::normalize(agent->velocity())), 0.9f);

        float walked = walk(agent, 20.0f, &crossed);
        EXPECT_FALSE(crossed);
        EXPECT_GT(walked, 5.0f);
        glm::vec3 end = agent->transform().position();
        EXPECT_NEAR(glm::length(end - goal), stopping, 0.06f);
        EXPECT_NEAR(agent->remainingDistance(), stopping, 0.02f);
        EXPECT_EQ(agent->velocity(), glm::vec3(0.0f));
        EXPECT_EQ(agent->destination(), goal);
        fx.engine().destroy(&agent->gameObject());
        fx.step(kFrame);
    }
}

TEST_F(NavAgents, OnMeshTestAfterInstantiationWarpAndTeleport) {
    NavMeshAgent* agent = spawn({-4, 0.3f, 3});
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.06f);  // snapped onto the mesh

    EXPECT_FALSE(agent->warp({30, 0, 30}));
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(agent->transform().position(), glm::vec3(30, 0, 30));
    EXPECT_FALSE(agent->setDestination({-4, 0, 3}));
    EXPECT_TRUE(fx.device().log().contains("needs an agent on the navigation mesh"));
    fx.steps(5);
    EXPECT_EQ(agent->transform().position(), glm::vec3(30, 0, 30));  // off the mesh: still

    // A teleport by the transform is seen at the next look.
    agent->transform().setPosition({4, 0, -4});
    EXPECT_TRUE(agent->isOnNavMesh());
    agent->transform().setPosition({0, 0, 0});  // inside the block
    EXPECT_FALSE(agent->isOnNavMesh());
    agent->transform().setPosition({0, 5, 0});  // in the air over it
    EXPECT_FALSE(agent->isOnNavMesh());

    EXPECT_TRUE(agent->warp({-6, 0, -6}));
    EXPECT_TRUE(agent->isOnNavMesh());
    const glm::vec3 warped = agent->transform().position();
    EXPECT_NEAR(glm::length(warped - glm::vec3(-6, 0, -6)), 0.0f, 0.06f);
    const glm::vec3 nan(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(agent->warp(nan));  // refused: nothing changes
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(agent->transform().position(), warped);
    EXPECT_FALSE(agent->setDestination(nan));
}

TEST_F(NavAgents, FollowsTheMeshOfTheWorld) {
    world.clear();
    NavMeshAgent* agent = spawn({-4, 0, 3});
    EXPECT_FALSE(agent->isOnNavMesh());
    world.build(NavScene::geometry(), NavScene::settings());
    EXPECT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->setDestination({6, 0, 3}));
    fx.steps(30);
    // The mesh is replaced mid-walk: the agent stays on it and keeps its destination.
    world.build(NavScene::geometry(), NavScene::settings());
    fx.steps(30);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->hasPath());
    walk(agent, 20.0f);
    expectArrived(agent->transform().position(), glm::vec3(6, 0, 3));
}

TEST_F(NavAgents, DestinationReadsBackAsAskedAndUnreachableGivesAPartialPath) {
    NavMeshAgent* agent = spawn({-5, 0, 0});
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(agent->destination(), agent->transform().position());  // before any request
    const glm::vec3 offMesh(-5.2f, 0.7f, 2.1f);
    ASSERT_TRUE(agent->setDestination(offMesh));
    EXPECT_EQ(agent->destination(), offMesh);

    // The top of the block is mesh too, but nothing climbs 2 m.
    ASSERT_TRUE(agent->setDestination({0, 2, 0}));
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::partial);
    bool crossed = false;
    walk(agent, 20.0f, &crossed);
    EXPECT_FALSE(crossed);
    glm::vec3 end = agent->transform().position();
    EXPECT_NEAR(end.y, 0.0f, 0.06f);
    EXPECT_LT(std::abs(end.x), 2.0f);  // against the block's side

    EXPECT_FALSE(agent->setDestination({0, 0, 40}));  // no mesh near
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::invalid);
}

TEST_F(NavAgents, StopHoldsTheAgentAndResumeGoesOn) {
    NavMeshAgent* agent = spawn({-5, 0, -8});
    ASSERT_TRUE(agent->setDestination({5, 0, -8}));
    fx.steps(30);
    agent->stop();
    EXPECT_TRUE(agent->isStopped());
    glm::vec3 held = agent->transform().position();
    fx.steps(30);
    EXPECT_EQ(agent->transform().position(), held);
    EXPECT_EQ(agent->velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(agent->hasPath());
    agent->resume();
    walk(agent, 20.0f);
    expectArrived(agent->transform().position(), glm::vec3(5, 0, -8));

    ASSERT_TRUE(agent->setDestination({-5, 0, -8}));
    fx.steps(30);
    agent->resetPath();
    held = agent->transform().position();
    fx.steps(10);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->transform().position(), held);
}

TEST_F(NavAgents, RemovingTheAgentMidPathLeavesTheObjectBehind) {
    NavMeshAgent* agent = spawn({-5, 0, 0});
    GameObject* body = &agent->gameObject();
    ASSERT_TRUE(agent->setDestination({5, 0, 0}));
    fx.steps(40);
    fx.engine().destroy(agent);
    fx.step(kFrame);
    EXPECT_EQ(body->getComponent<NavMeshAgent>(), nullptr);
    glm::vec3 left = body->transform().position();
    fx.steps(30);
    EXPECT_EQ(body->transform().position(), left);

    // A new agent on the same object starts afresh from where the old one stood.
    auto* again = body->addComponent<NavMeshAgent>();
    EXPECT_TRUE(again->isOnNavMesh());
    EXPECT_FALSE(again->hasPath());
    ASSERT_TRUE(again->setDestination({5, 0, 0}));
    walk(again, 20.0f);
    expectArrived(body->transform().position(), glm::vec3(5, 0, 0));

    // And the whole object may go mid-path as well.
    ASSERT_TRUE(again->setDestination({-5, 0, 0}));
    fx.steps(10);
    fx.engine().destroy(body);
    fx.steps(10);
}

TEST(NavAgentAreas, KeepsToItsAreaMask) {
    // A mud strip (area 3) across most of the floor: walkable-only agents go round its end.
    NavGeometry g;
    g.addHeightGrid({-10, 0, -10}, 20, 20, 1.0f, std::vector<float>(21 * 21, 0.0f));
    g.addBox({-10, -0.5f, -1}, {6, 0.01f, 1}, 3);
    test::DeviceFixture fx;
    ASSERT_TRUE(fx.device().subsystem<NavWorld>().build(g, NavScene::settings()).ok);
    for (int mask : {kAllAreas, 1}) {
        SCOPED_TRACE(mask);
        GameObject* o = fx.engine().createObject("agent");
        o->transform().setPosition({-5, 0, -5});
        auto* agent = o->addComponent<NavMeshAgent>();
        agent->setAreaMask(mask);
        ASSERT_TRUE(agent->setDestination({-5, 0, 5}));
        bool touchedMud = false;
        for (int i = 0; i < 60 * 20; ++i) {
            fx.step(kFrame);
            glm::vec3 p = o->transform().position();
            if (p.x < 6.0f && std::abs(p.z) < 1.0f) touchedMud = true;
        }
        expectArrived(o->transform().position(), {-5, 0, 5});
        EXPECT_EQ(touchedMud, mask == kAllAreas);
        fx.engine().destroy(o);
        fx.step(kFrame);
    }
}

TEST(NavAgentRuns, RepeatExactlyOnEveryDevice) {
    test::MultiDevice devices(2, 1, kFrame);
    std::vector<std::vector<NavMeshAgent*>> agents(devices.size());
    for (size_t d = 0; d < devices.size(); ++d) {
        plat::DeviceScope scope(devices[d]);
        devices[d].subsystem<NavWorld>().build(NavScene::geometry(), NavScene::settings());
        for (int i = 0; i < 6; ++i) {
            GameObject* o = devices[d].engine().createObject("z" + std::to_string(i));
            o->transform().setPosition({-8.0f + float(i) * 0.7f, 0, -7.0f + float(i) * 2.5f});
            auto* a = o->addComponent<NavMeshAgent>();
            a->setSpeed(2.0f + float(i) * 0.4f);
            a->setStoppingDistance(float(i % 3) * 0.5f);
            a->setDestination({8.0f - float(i), 0, 7.0f - float(i) * 2.0f});
            agents[d].push_back(a);
        }
    }
    for (int frame = 0; frame < 600; ++frame) {
        devices.step();
        if (frame == 200) {  // new orders mid-walk
            for (size_t d = 0; d < devices.size(); ++d) {
                plat::DeviceScope scope(devices[d]);
                for (auto* a : agents[d])
                    a->setDestination({-a->transform().position().x, 0, 0});
            }
        }
    }
    for (size_t i = 0; i < agents[0].size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(agents[0][i]->transform().position(), agents[1][i]->transform().position());
        EXPECT_EQ(agents[0][i]->transform().rotation(), agents[1][i]->transform().rotation());
        EXPECT_FALSE(insideBlock(agents[0][i]->transform().position()));
    }
}

}  // namespace
