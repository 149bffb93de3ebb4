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
    // `took` gets the seconds until it halted.
    float walk(NavMeshAgent* agent, float seconds, bool* crossedBlock = nullptr,
               float* took = nullptr) {
        float walked = 0.0f;
        glm::vec3 last = agent->transform().position();
        int still = 0;
        for (int i = 0; i < int(seconds / kFrame) && still < 10; ++i) {
            if (took) *took = float(i - still) * kFrame;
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
        fx.step(kFrame);  // the crowd plans a path this short in one step
        EXPECT_FALSE(agent->pathPending());
        EXPECT_TRUE(agent->hasPath());
        EXPECT_EQ(agent->pathStatus(), NavPathStatus::complete);
        // The way round the block is far longer than the 10 m straight line.
        EXPECT_GT(agent->remainingDistance(), 13.0f);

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

        const float left = agent->remainingDistance() - stopping;
        float took = 0.0f;
        float walked = walk(agent, 20.0f, &crossed, &took);
        EXPECT_FALSE(crossed);
        EXPECT_GT(walked, 5.0f);
        // At speed to the end, then braking at its acceleration: no crawl at the end.
        EXPECT_LT(took, left / agent->speed() + 0.5f);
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
    for (int i = 0; i < 10 && agent->pathPending(); ++i)
        fx.step(kFrame);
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

// Two agents walking head-on along one line, on the open floor below the block: the crowd
// steers them round each other, so they never overlap, and both arrive.
TEST_F(NavAgents, TwoAgentsPassEachOther) {
    const glm::vec3 west(-8, 0, -8), east(8, 0, -8);
    NavMeshAgent* a = spawn(west);
    NavMeshAgent* b = spawn(east);
    ASSERT_TRUE(a->setDestination(east));
    ASSERT_TRUE(b->setDestination(west));
    float closest = 1e9f, sideways = 0.0f, asideBeforeContact = -1.0f;
    for (int i = 0; i < 60 * 12; ++i) {
        fx.step(kFrame);
        glm::vec3 pa = a->transform().position(), pb = b->transform().position();
        float d = glm::length(glm::vec2(pa.x - pb.x, pa.z - pb.z));
        if (d < closest) {
            closest = d;
            sideways = std::abs(pa.z - pb.z);
        }
        if (asideBeforeContact < 0.0f && std::abs(pa.x - pb.x) < 1.5f) {
            asideBeforeContact = std::abs(pa.z - pb.z);
        }
    }
    EXPECT_GT(closest, 0.9f);   // two radii of 0.5, less a little push
    EXPECT_GT(sideways, 0.5f);  // side by side where they met
    // They stepped aside before they met, not only when they bumped.
    EXPECT_GT(asideBeforeContact, 0.5f);
    expectArrived(a->transform().position(), east);
    expectArrived(b->transform().position(), west);
}

// A long way through a maze is planned over several frames: pending, walking what is found
// so far, then the whole path.
TEST(NavAgentPlanning, PathPendingWhileAPathIsPlanned) {
    NavGeometry g;
    g.addHeightGrid({0, 0, 0}, 40, 40, 1.0f, std::vector<float>(41 * 41, 0.0f));
    for (int i = 0; i < 9; ++i) {  // walls across, with a gap at alternating ends
        float z = 3.0f + float(i) * 4.0f;
        bool gapEast = i % 2 == 0;
        g.addBox({gapEast ? 0.0f : 4.0f, 0, z}, {gapEast ? 36.0f : 40.0f, 2.5f, z + 1.0f});
    }
    test::DeviceFixture fx;
    NavBuildSettings settings = NavScene::settings();
    settings.edgeMaxLength = 2.0f;  // many small polygons: a long search
    ASSERT_TRUE(fx.device().subsystem<NavWorld>().build(g, settings).ok);
    GameObject* o = fx.engine().createObject("agent");
    o->transform().setPosition({2, 0, 1});
    auto* agent = o->addComponent<NavMeshAgent>();
    agent->setSpeed(12.0f);

    ASSERT_TRUE(agent->setDestination({2, 0, 39}));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    int pendingFrames = 0;
    while (agent->pathPending() && pendingFrames < 120) {
        fx.step(kFrame);
        ++pendingFrames;
        if (agent->pathPending()) {
            EXPECT_EQ(agent->pathStatus(), NavPathStatus::partial);
        }
    }
    EXPECT_GT(pendingFrames, 1);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::complete);
    EXPECT_GT(agent->remainingDistance(), 150.0f);  // back and forth through every row
    for (int i = 0; i < 60 * 60 && agent->remainingDistance() > 0.01f; ++i)
        fx.step(kFrame);
    expectArrived(o->transform().position(), {2, 0, 39});
}

// A disabled agent (a copy whose position the network sets) is out of the crowd: it moves
// nothing, refuses orders, and others walk through its place; enabled again it joins.
TEST_F(NavAgents, ASwitchedOffAgentLeavesItsObjectToOthers) {
    NavMeshAgent* copy = spawn({0, 0, -8});
    ASSERT_TRUE(copy->isOnNavMesh());
    copy->setEnabled(false);
    const glm::vec3 synced(0.3f, 0.25f, -8.1f);  // where the network puts it, a little up
    copy->transform().setPosition(synced);
    EXPECT_FALSE(copy->isOnNavMesh());
    EXPECT_FALSE(copy->setDestination({5, 0, -8}));
    EXPECT_FALSE(copy->warp({5, 0, -8}));
    EXPECT_TRUE(fx.device().log().contains("switched off"));

    NavMeshAgent* walker = spawn({-8, 0, -8});
    ASSERT_TRUE(walker->setDestination({8, 0, -8}));
    float closest = 1e9f;
    for (int i = 0; i < 60 * 8; ++i) {
        fx.step(kFrame);
        glm::vec3 p = walker->transform().position();
        closest = std::min(closest, glm::length(glm::vec2(p.x - synced.x, p.z - synced.z)));
    }
    EXPECT_EQ(copy->transform().position(), synced);
    EXPECT_LT(closest, 0.2f);  // straight through: nothing there to avoid
    expectArrived(walker->transform().position(), {8, 0, -8});

    copy->setEnabled(true);
    EXPECT_TRUE(copy->isOnNavMesh());
    EXPECT_NEAR(copy->transform().position().y, 0.0f, 0.06f);  // snapped onto the mesh
    ASSERT_TRUE(copy->setDestination({-5, 0, -8}));
    walk(copy, 10.0f);
    expectArrived(copy->transform().position(), {-5, 0, -8});
}

// More agents than the crowd first makes room for: it grows, and every agent keeps walking.
TEST_F(NavAgents, TheCrowdGrowsWithItsAgents) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 80; ++i) {
        // Packed tight beside the block: the crowd pushes them apart as they go.
        agents.push_back(spawn({-9.3f + float(i % 10) * 0.75f, 0, -9.3f + float(i / 10) * 0.8f}));
        ASSERT_TRUE(agents.back()->isOnNavMesh()) << i;
        ASSERT_TRUE(agents.back()->setDestination({float(i % 10) - 4.5f, 0, 8.0f}));
    }
    EXPECT_GT(world.crowdCapacity(), 64);
    fx.steps(60);
    for (NavMeshAgent* a : agents) {
        EXPECT_TRUE(a->isOnNavMesh());
        EXPECT_TRUE(a->hasPath() || a->pathPending());
        EXPECT_GT(glm::length(a->velocity()), 0.1f);
    }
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
