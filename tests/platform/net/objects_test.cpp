// Network views and objects: instantiation with ownership, destroy, late joiners, clean-up
// on leave, object sync and malformed traffic.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/net/wire.h"
#include "tests/platform/net/probe.h"

namespace {

using namespace net_test;
using plat::Value;
using Calls = std::vector<std::string>;

// Records the ownership a view has when its object wakes.
struct OwnershipAtAwake : plat::Component {
    bool mine = false;
    int owner = -1;
    void awake() override {
        auto* v = gameObject().getComponent<NetworkView>();
        mine = v->isMine();
        owner = v->ownerActor();
    }
};

TEST(Objects, InstantiationReturnsTheObjectWithOwnershipSetBeforeAwake) {
    Trio t;
    ASSERT_TRUE(t.ok);
    t.net.registerPrefab("Owned", [](plat::GameObject& root) {
        root.addComponent<NetworkView>();
        root.addComponent<OwnershipAtAwake>();
    });
    GameObject* body = t.client(1).instantiate("Owned", glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->getComponent<OwnershipAtAwake>()->mine);
    EXPECT_EQ(body->getComponent<OwnershipAtAwake>()->owner, 2);
    auto* view = body->getComponent<NetworkView>();
    EXPECT_EQ(view->viewId(), (ViewId(2) << 32) + 1);
    EXPECT_EQ(view->creatorActor(), 2);

    GameObject* two = t.client(1).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    auto views = two->getComponentsInChildren<NetworkView>(true);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1]->viewId(), (ViewId(2) << 32) + 3);
    t.net.steps(3);
    for (size_t i : {0u, 2u}) {
        NetworkView* copy = t.client(i).findView(view->viewId());
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->isMine());
        EXPECT_EQ(copy->owner()->nickname, "player1");
        EXPECT_FALSE(copy->gameObject().getComponent<OwnershipAtAwake>()->mine);
        EXPECT_EQ(copy->transform().position(), glm::vec3(1, 2, 3));
        EXPECT_NE(t.client(i).findView(views[1]->viewId()), nullptr);
    }
    // Scene views belong to the master.
    EXPECT_TRUE(t.client(0).findView(kManagerView)->isMine());
    EXPECT_FALSE(t.client(1).findView(kManagerView)->isMine());
}

TEST(Objects, RoomObjectsAndDestroyAreTheMastersOrTheOwners) {
    Trio t;
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.client(1).instantiateRoomObject("Body", glm::vec3(0), glm::quat(1, 0, 0, 0)),
              nullptr);
    EXPECT_TRUE(t.logged(1, "only the master client may create the room object 'Body'"));
    t.net.link(1)->injectUp(plat::net::encode(UpMessage(up::Instantiate{
        (ViewId(2) << 32) + 50, 2, "Body", glm::vec3(0), glm::quat(1, 0, 0, 0), true})));
    t.net.link(1)->injectUp(plat::net::encode(UpMessage(up::Instantiate{
        (ViewId(3) << 32) + 50, 2, "Body", glm::vec3(0), glm::quat(1, 0, 0, 0), false})));
    t.net.steps(3);
    EXPECT_TRUE(t.net.service().logContains("only the master may create room objects"));
    EXPECT_TRUE(t.net.service().logContains("outside its own range"));
    EXPECT_EQ(t.client(0).findView((ViewId(2) << 32) + 50), nullptr);

    GameObject* zombie =
        t.client(0).instantiateRoomObject("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(zombie, nullptr);
    ViewId id = zombie->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    ASSERT_NE(t.client(2).findView(id), nullptr);
    EXPECT_FALSE(t.client(2).destroy(&t.client(2).findView(id)->gameObject()));
    EXPECT_TRUE(t.client(0).destroy(zombie));
    t.net.steps(3);
    EXPECT_EQ(t.client(2).findView(id), nullptr);
    EXPECT_EQ(t.client(1).findView(id), nullptr);
}

TEST(Objects, ALateJoinerGetsPropertiesAtOnceAndObjectsAndBufferedCallsAfterItsLoad) {
    Trio t({}, false);
    auto& net = t.net;
    ASSERT_TRUE(net.connectAll());
    RoomOptions options;
    options.customProperties = {{"v", Value("1.0")}};
    t.client(0).createRoom("r", options);
    ASSERT_TRUE(net.stepUntil([&] { return t.client(0).inRoom(); }));
    net.loadScene(0, "Map");
    GameObject* body = t.client(0).instantiate("Body", glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    ViewId bodyId = body->getComponent<NetworkView>()->viewId();
    ViewId handId = bodyId + 1;
    GameObject* gone = t.client(0).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ViewId goneId = gone->getComponent<NetworkView>()->viewId();
    NetworkView* manager = t.client(0).findView(kManagerView);
    manager->rpc("mark", RpcTarget::AllBuffered, {Value(1)});
    body->getComponent<NetworkView>()->rpc("mark", RpcTarget::OthersBuffered, {Value(2)});
    t.client(0).findView(handId)->rpc("mark", RpcTarget::AllBuffered, {Value(3)});
    manager->rpc("mark", RpcTarget::Others, {Value(99)});  // not buffered: never replayed
    t.client(0).findView(goneId)->rpc("mark", RpcTarget::AllBuffered, {Value(4)});
    manager->rpc("mark", RpcTarget::OthersBuffered, {Value(5)});
    net.steps(2);
    t.client(0).destroy(gone);  // its buffered call goes with it
    net.steps(2);
    EXPECT_EQ(net.service().service().bufferedCount("eu", "r"), 4u);

    bool sawRoom = false;
    t.client(1).onJoinedRoom.subscribe([&] {
        sawRoom = t.client(1).room()->properties.count("v") && t.client(1).players().size() == 2;
    });
    t.client(1).joinRoom("r");
    ASSERT_TRUE(net.stepUntil([&] { return t.client(1).inRoom(); }));
    net.steps(5);
    EXPECT_TRUE(sawRoom);
    EXPECT_TRUE(t.client(1).holdingRoomTraffic());
    EXPECT_EQ(t.client(1).findView(bodyId), nullptr);  // nothing before the map has loaded

    net.loadScene(1, "Map");
    EXPECT_FALSE(t.client(1).holdingRoomTraffic());
    EXPECT_EQ(t.calls(1, kManagerView), (Calls{"mark 1", "mark 5"}));
    EXPECT_EQ(t.calls(1, bodyId), Calls{"mark 2"});
    EXPECT_EQ(t.calls(1, handId), Calls{"mark 3"});
    EXPECT_EQ(t.client(1).findView(goneId), nullptr);
    EXPECT_EQ(t.client(1).findView(bodyId)->transform().position(), glm::vec3(5, 0, 0));
}

TEST(Objects, CleanUpOnLeaveDropsTheLeaversObjectsAndBufferedCalls) {
    for (bool cleanup : {true, false}) {
        RoomOptions options;
        options.cleanupOnLeave = cleanup;
        Trio t(options, false);
        auto& net = t.net;
        ASSERT_TRUE(net.connectAll());
        t.client(0).createRoom("r", options);
        ASSERT_TRUE(net.stepUntil([&] { return t.client(0).inRoom(); }));
        net.loadScene(0, "Map");
        t.client(1).joinRoom("r");
        ASSERT_TRUE(net.stepUntil([&] { return t.client(1).inRoom(); }));
        net.loadScene(1, "Map");
        net.steps(2);
        GameObject* body = t.client(1).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
        ViewId bodyId = body->getComponent<NetworkView>()->viewId();
        t.client(1).findView(kManagerView)->rpc("mark", RpcTarget::AllBuffered, {Value(1)});
        net.steps(1);
        t.client(0).findView(kManagerView)->rpc("mark", RpcTarget::AllBuffered, {Value(2)});
        net.steps(3);
        ASSERT_NE(t.client(0).findView(bodyId), nullptr);
        t.client(1).leaveRoom();
        net.steps(3);
        EXPECT_EQ(t.client(0).findView(bodyId) != nullptr, !cleanup);
        EXPECT_EQ(t.client(1).findView(bodyId), nullptr);  // the leaver's room objects go too

        t.client(2).joinRoom("r");
        ASSERT_TRUE(net.stepUntil([&] { return t.client(2).inRoom(); }));
        net.loadScene(2, "Map");
        EXPECT_EQ(t.calls(2, kManagerView),
                  cleanup ? Calls{"mark 2"} : (Calls{"mark 1", "mark 2"}));
        EXPECT_EQ(t.client(2).findView(bodyId) != nullptr, !cleanup);
    }
}

TEST(Objects, TransformSyncMovesCopiesAndOnlyListedParametersTravel) {
    Trio t;
    ASSERT_TRUE(t.ok);
    std::map<std::string, Value> ownerParams{{"HasItem", Value(true)}, {"Pose", Value(2)}};
    std::map<std::string, Value> copyParams;
    GameObject* body = t.client(1).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    auto* sync = body->getComponent<TransformSync>();
    {
        plat::DeviceScope scope(t.net.device(1));
        sync->setSyncedParameters({"HasItem", "Pose"});
    }
    EXPECT_EQ(sync->syncedParameters(), std::vector<std::string>{"HasItem"});
    sync->readParameter = [&](const std::string& n) -> std::optional<Value> {
        return ownerParams[n];
    };
    ViewId id = body->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    auto* copy = t.client(2).findView(id)->gameObject().getComponent<TransformSync>();
    {
        plat::DeviceScope scope(t.net.device(2));
        copy->setSyncedParameters({"HasItem"});
    }
    copy->writeParameter = [&](const std::string& n, const Value& v) { copyParams[n] = v; };

    body->transform().setPosition(glm::vec3(3, 0, 4));
    t.net.steps(30);
    EXPECT_LT(glm::distance(copy->transform().position(), glm::vec3(3, 0, 4)), 0.05f);
    EXPECT_EQ(copyParams, (std::map<std::string, Value>{{"HasItem", Value(true)}}));
    // Copies do not send: the owner's position stays its own.
    copy->transform().setPosition(glm::vec3(-9, 0, 0));
    t.net.steps(10);
    EXPECT_EQ(body->transform().position(), glm::vec3(3, 0, 4));
}

TEST(Objects, TransformSyncDropsPosesThatAreNotRotationsAndGuardsParameterWriters) {
    Trio t;
    ASSERT_TRUE(t.ok);
    GameObject* body = t.client(1).instantiate("Body", glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0));
    ViewId id = body->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    auto* copy = t.client(2).findView(id)->gameObject().getComponent<TransformSync>();
    plat::DeviceScope scope(t.net.device(2));
    copy->setSyncedParameters({"HasItem"});
    copy->writeParameter = [](const std::string&, const Value&) {
        throw std::runtime_error("writer failed");
    };
    glm::vec3 before = copy->transform().position();
    float nan = std::numeric_limits<float>::quiet_NaN();
    copy->receive(glm::vec3(50, 0, 0), glm::quat(0, 0, 0, 0), {});
    copy->receive(glm::vec3(nan, 0, 0), glm::quat(1, 0, 0, 0), {});
    EXPECT_EQ(copy->transform().position(), before);
    EXPECT_TRUE(t.logged(2, "TransformSync: dropped a pose"));
    // A far pose snaps with a unit rotation; a throwing writer is logged, not fatal.
    copy->receive(glm::vec3(50, 0, 0), glm::quat(2, 0, 0, 0), {{"HasItem", Value(true)}});
    EXPECT_EQ(copy->transform().position(), glm::vec3(50, 0, 0));
    EXPECT_NEAR(glm::length(copy->transform().rotation()), 1.0f, 1e-6f);
    EXPECT_TRUE(t.logged(2, "writer failed"));
}

TEST(Objects, MalformedTrafficIsLoggedAndDroppedWithoutHarm) {
    Trio t;
    ASSERT_TRUE(t.ok);
    t.net.link(1)->injectUp({0xde, 0xad, 0xbe, 0xef});
    t.net.link(2)->injectDown({0x93, 0x01});
    t.net.link(2)->injectDown(plat::net::encode(DownMessage(down::Spawned{
        (ViewId(1) << 32) + 77, 1, "NoSuchPrefab", glm::vec3(0), glm::quat(1, 0, 0, 0), false})));
    t.net.steps(3);
    EXPECT_TRUE(t.net.service().logContains("malformed message from connection"));
    EXPECT_TRUE(t.logged(2, "malformed message from the multiplayer service dropped"));
    EXPECT_TRUE(t.logged(2, "network instantiation of the unknown prefab 'NoSuchPrefab'"));
    // Everyone is still in the room and calls still flow.
    t.client(1).findView(kManagerView)->rpc("mark", RpcTarget::Others, {Value(1)});
    t.net.steps(3);
    EXPECT_EQ(t.calls(2, kManagerView), Calls{"mark 1"});
}

}  // namespace
