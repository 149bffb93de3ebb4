// Network views and objects: instantiation with ownership, destroy, late joiners, clean-up
// on leave, object sync and malformed traffic.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "platform/core/scene_files.h"
#include "platform/net/wire.h"
#include "tests/platform/net/probe.h"

namespace {

using namespace net_test;
using plat::Value;
using Calls = std::vector<std::string>;

// Records the ownership a view has when its object wakes.
struct OwnershipAtAwake : plat::Component {
    // Both defaults differ from what the owner's test expects, so an awake that never ran cannot
    // pass for a right one.
    bool mine = false;
    int owner = -1;
    void awake() override {
        auto* v = gameObject().getComponent<NetworkView>();
        mine = v->isMine();
        owner = v->ownerActor();
    }
};

// A rotation the wire refuses must not leave the creator with an object nobody else sees.
TEST(Objects, AnInstantiationWithARotationOfNoLengthIsMadeWithoutRotationEverywhere) {
    Trio t;
    ASSERT_TRUE(t.ok);
    // A quaternion of four zeros has no direction and cannot be normalised. The creator must
    // replace it before sending, so that its own object and the copies start out the same.
    GameObject* body = t.client(1).instantiate("Token", glm::vec3(1, 2, 3), glm::quat(0, 0, 0, 0));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(t.logged(1, "network instantiation of 'Token' with a rotation of no length"));
    ViewId id = body->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    // The creator is checked with the others: all three must hold the identity rotation, not just
    // agree that the object exists.
    for (size_t i : {0u, 1u, 2u}) {
        NetworkView* copy = t.client(i).findView(id);
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_EQ(copy->transform().rotation(), glm::quat(1, 0, 0, 0)) << i;
    }
}

// Reads the ownership recorded inside awake, since a look at the view afterwards could not tell
// whether it was set in time.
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
    // Clients are counted from 0 and actors from 1, so client 1 is actor 2.
    EXPECT_EQ(body->getComponent<OwnershipAtAwake>()->owner, 2);
    auto* view = body->getComponent<NetworkView>();
    // A view id holds the actor number above bit 32 and that actor's running count below: (2 <<
    // 32) + 1 is 8589934593.
    EXPECT_EQ(view->viewId(), (ViewId(2) << 32) + 1);
    EXPECT_EQ(view->creatorActor(), 2);

    // This prefab has two views. The first object used count 1, so the root takes 2 and the child
    // 3, which shows that each view uses up an id of its own.
    GameObject* two = t.client(1).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    auto views = two->getComponentsInChildren<NetworkView>(true);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1]->viewId(), (ViewId(2) << 32) + 3);
    t.net.steps(3);
    // The remaining clients must find both objects under the ids chosen by the creator, with the
    // creator as owner.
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

// A networked holder that makes its held item over the network and an effect plainly while
// it wakes, and tells the others about it from there.
struct MakesItsItem : plat::Component {
    plat::Ref<GameObject> item;
    plat::Ref<GameObject> effect;
    // Runs in every copy of the holder, and the early return keeps the others from making items of
    // their own. It relies on ownership being set before awake.
    void awake() override {
        auto* view = gameObject().getComponent<NetworkView>();
        if (!view->isMine()) return;
        item = plat::Ref<GameObject>(
            view->client().instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0)));
        effect = plat::Ref<GameObject>(engine().instantiate("Plain"));
        // Sent while the holder's own instantiation is still under way, and buffered. The
        // receivers must have the holder before this call reaches them.
        view->rpc("mark", RpcTarget::OthersBuffered, {Value(7)});
    }
};

// The nested instantiation starts before the outer one has returned, so ids or pending view state
// shared between the two would mix them up. The plain effect has no view and must neither take an
// id nor disturb the others.
TEST(Objects, AnInstantiationInsideAnAwakeKeepsItsOwnViewsAndTheOuterOnes) {
    Trio t;
    ASSERT_TRUE(t.ok);
    t.net.registerPrefab("Plain", [](plat::GameObject&) {});
    t.net.registerPrefab("Holder", [](plat::GameObject& root) {
        root.addComponent<NetworkView>();
        root.addComponent<Probe>();
        root.addComponent<MakesItsItem>();
        // The child view shows whether the whole holder is numbered before any awake runs: it must
        // get first + 1, ahead of the item.
        root.engine().createObject("Grip", &root)->addComponent<NetworkView>();
    });
    GameObject* holder = t.client(1).instantiate("Holder", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(holder, nullptr);
    auto* maker = holder->getComponent<MakesItsItem>();
    ASSERT_NE(maker->item.get(), nullptr);
    EXPECT_NE(maker->effect.get(), nullptr);
    ViewId first = (ViewId(2) << 32) + 1;
    auto ids = [](GameObject* o) {
        std::vector<ViewId> out;
        for (NetworkView* v : o->getComponentsInChildren<NetworkView>(true))
            out.push_back(v->viewId());
        return out;
    };
    // With first at 8589934593, the holder has counts 1 and 2 and the item made inside its awake
    // has 3 and 4.
    EXPECT_EQ(ids(holder), (std::vector<ViewId>{first, first + 1}));
    EXPECT_EQ(ids(maker->item.get()), (std::vector<ViewId>{first + 2, first + 3}));
    // Two views under one id would be reported in the log; the lookup after it also makes sure
    // that the first id still leads to the holder.
    EXPECT_FALSE(t.logged(1, "share the id"));
    EXPECT_EQ(t.client(1).findView(first), holder->getComponent<NetworkView>());

    t.net.steps(3);
    for (size_t i : {0u, 2u}) {
        for (ViewId id : {first, first + 1, first + 2, first + 3})
            EXPECT_NE(t.client(i).findView(id), nullptr) << i << " " << id;
        // The call made in the awake arrives after the object it is for.
        EXPECT_EQ(t.calls(i, first), Calls{"mark 7"});
    }
}

// Covers the rule at both ends: the client refuses its own call, and the service refuses the same
// request when it comes as a raw message.
TEST(Objects, RoomObjectsAndDestroyAreTheMastersOrTheOwners) {
    Trio t;
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.client(1).instantiateRoomObject("Body", glm::vec3(0), glm::quat(1, 0, 0, 0)),
              nullptr);
    EXPECT_TRUE(t.logged(1, "only the master client may create the room object 'Body'"));
    // Injected on the link, past the client's own check. The first message asks for a room object
    // though actor 2 is not the master; the second is a normal object but uses an id from actor
    // 3's range.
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
    // Client 2 is neither master nor owner, so its destroy is refused and its copy stays until the
    // master destroys the object.
    EXPECT_FALSE(t.client(2).destroy(&t.client(2).findView(id)->gameObject()));
    EXPECT_TRUE(t.client(0).destroy(zombie));
    t.net.steps(3);
    EXPECT_EQ(t.client(2).findView(id), nullptr);
    EXPECT_EQ(t.client(1).findView(id), nullptr);
}

TEST(Objects, ALateJoinerGetsPropertiesAtOnceAndObjectsAndBufferedCallsAfterItsLoad) {
    // Passing false leaves the joining to the test, so client 0 can fill the room before client 1
    // enters.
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
    // The body's child view is numbered right after its root.
    ViewId handId = bodyId + 1;
    GameObject* gone = t.client(0).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ViewId goneId = gone->getComponent<NetworkView>()->viewId();
    NetworkView* manager = t.client(0).findView(kManagerView);
    // The calls go to different views and use both buffered targets, so the replay can be checked
    // for order within a view and for reaching the right one.
    manager->rpc("mark", RpcTarget::AllBuffered, {Value(1)});
    body->getComponent<NetworkView>()->rpc("mark", RpcTarget::OthersBuffered, {Value(2)});
    t.client(0).findView(handId)->rpc("mark", RpcTarget::AllBuffered, {Value(3)});
    manager->rpc("mark", RpcTarget::Others, {Value(99)});  // not buffered: never replayed
    t.client(0).findView(goneId)->rpc("mark", RpcTarget::AllBuffered, {Value(4)});
    manager->rpc("mark", RpcTarget::OthersBuffered, {Value(5)});
    net.steps(2);
    t.client(0).destroy(gone);  // its buffered call goes with it
    net.steps(2);
    // Five buffered calls were sent, marks 1 to 5. Mark 4 went with the destroyed body and 99 was
    // never buffered, which leaves 4.
    EXPECT_EQ(net.service().service().bufferedCount("eu", "r"), 4u);

    bool sawRoom = false;
    // Checked inside the callback, because the properties and the player list must already be
    // there when it fires, not some steps later.
    t.client(1).onJoinedRoom.subscribe([&] {
        sawRoom = t.client(1).room()->properties.count("v") && t.client(1).players().size() == 2;
    });
    t.client(1).joinRoom("r");
    ASSERT_TRUE(net.stepUntil([&] { return t.client(1).inRoom(); }));
    // Client 1 has not loaded its map, so however many steps pass, the objects and calls must stay
    // held.
    net.steps(5);
    EXPECT_TRUE(sawRoom);
    EXPECT_TRUE(t.client(1).holdingRoomTraffic());
    EXPECT_EQ(t.client(1).findView(bodyId), nullptr);  // nothing before the map has loaded

    net.loadScene(1, "Map");
    EXPECT_TRUE(t.calls(1, kManagerView).empty());  // the map has not started yet
    // One step starts the map and then lets the held traffic in, which is why the calls were still
    // absent just before it.
    net.step();
    EXPECT_FALSE(t.client(1).holdingRoomTraffic());
    // Both marks on the manager replay in the order they were sent, though calls on other views
    // lay between them.
    EXPECT_EQ(t.calls(1, kManagerView), (Calls{"mark 1", "mark 5"}));
    EXPECT_EQ(t.probe(1, kManagerView)->callsBeforeStart, 0);
    EXPECT_EQ(t.calls(1, bodyId), Calls{"mark 2"});
    EXPECT_EQ(t.calls(1, handId), Calls{"mark 3"});
    EXPECT_EQ(t.client(1).findView(goneId), nullptr);
    EXPECT_EQ(t.client(1).findView(bodyId)->transform().position(), glm::vec3(5, 0, 0));
}

TEST(Objects, CleanUpOnLeaveDropsTheLeaversObjectsAndBufferedCalls) {
    // Each pass builds a new room, once with clean-up and once without, and the expectations below
    // flip with the flag.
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
        // The step between the two calls lets client 1's mark reach the service first, so the
        // order in the buffer is fixed.
        net.steps(1);
        t.client(0).findView(kManagerView)->rpc("mark", RpcTarget::AllBuffered, {Value(2)});
        net.steps(3);
        ASSERT_NE(t.client(0).findView(bodyId), nullptr);
        t.client(1).leaveRoom();
        net.steps(3);
        // Client 0's copy must be gone exactly when clean-up is on.
        EXPECT_EQ(t.client(0).findView(bodyId) != nullptr, !cleanup);
        EXPECT_EQ(t.client(1).findView(bodyId), nullptr);  // the leaver's room objects go too

        // Client 2 joins only after the leaver has gone, so it sees what the service itself kept.
        // With clean-up that is client 0's mark alone, without it both marks and the body.
        t.client(2).joinRoom("r");
        ASSERT_TRUE(net.stepUntil([&] { return t.client(2).inRoom(); }));
        net.loadScene(2, "Map");
        net.step();
        EXPECT_EQ(t.calls(2, kManagerView),
                  cleanup ? Calls{"mark 2"} : (Calls{"mark 1", "mark 2"}));
        EXPECT_EQ(t.client(2).findView(bodyId) != nullptr, !cleanup);
    }
}

// A body whose animator has a parameter of each kind that travels, one that never travels
// and one its prefab does not list.
void buildAnimated(GameObject& root) {
    // Built on first use and shared by the bodies of all three clients; only the controller is
    // shared, while each body gets an animator of its own.
    static const auto controller = [] {
        auto c = std::make_shared<plat::media::AnimatorController>("Body");
        c->setParameterTexts({"bool HasItem", "int State", "float Speed", "trigger Equip",
                              "int Pose", "bool Crouch"});
        return c;
    }();
    root.addComponent<NetworkView>();
    // Pose is listed although its value will not travel, and Crouch is left out, so the tests can
    // tell the two reasons for not arriving apart.
    root.addComponent<TransformSync>()->setSyncedParameters(
        {"HasItem", "State", "Speed", "Equip", "Pose"});
    root.addComponent<plat::media::Animator>()->setController(controller);
}

// Counts the journal's calls of one kind and name rather than reading a value, so a repeated set
// or a trigger fired twice is visible.
size_t records(const plat::media::Animator& a, plat::media::AnimatorRecord::Kind kind,
               const std::string& name) {
    size_t n = 0;
    for (auto& r : a.journal().entries())
        n += r.kind == kind && r.name == name;
    return n;
}

using Kind = plat::media::AnimatorRecord::Kind;

TEST(Objects, ListedAnimatorParametersReachCopiesAndEachTriggerArrivesOnce) {
    Trio t;
    ASSERT_TRUE(t.ok);
    t.net.registerPrefab("Animated", buildAnimated);
    GameObject* body = t.client(1).instantiate("Animated", glm::vec3(0), glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(t.logged(1, "the animator parameter 'Pose' never travels"));
    ViewId id = body->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    auto* owner = body->getComponent<plat::media::Animator>();
    {
        // The animator is driven from outside the network steps, so the owner's device has to be
        // the current one meanwhile.
        plat::DeviceScope scope(t.net.device(1));
        owner->setBool("HasItem", true);
        owner->setInteger("State", 3);
        owner->setFloat("Speed", 1.5f);
        owner->setInteger("Pose", 2);
        owner->setBool("Crouch", true);
        // Two triggers are set before the next step, so they can leave in one sync. The copies
        // must still record two, not one.
        owner->setTrigger("Equip");
        owner->setTrigger("Equip");
    }
    body->transform().setPosition(glm::vec3(3, 0, 4));
    t.net.steps(20);
    auto copyOf = [&](size_t i) {
        return t.client(i).findView(id)->gameObject().getComponent<plat::media::Animator>();
    };
    for (size_t i : {0u, 2u}) {
        plat::DeviceScope scope(t.net.device(i));
        auto* copy = copyOf(i);
        EXPECT_TRUE(copy->getBool("HasItem"));
        EXPECT_EQ(copy->getInteger("State"), 3);
        EXPECT_EQ(copy->getFloat("Speed"), 1.5f);
        // The owner set 2, so 0 is the copy's untouched starting value.
        EXPECT_EQ(copy->getInteger("Pose"), 0);  // never travels
        EXPECT_FALSE(copy->getBool("Crouch"));   // not listed
        EXPECT_EQ(records(*copy, Kind::SetTrigger, "Equip"), 2u);
        EXPECT_EQ(copy->transform().position(), glm::vec3(3, 0, 4));
    }
    {
        // Only this one value changes, so whatever else turns up in the copies' journals comes
        // from repeated syncs.
        plat::DeviceScope scope(t.net.device(1));
        owner->setBool("HasItem", false);
    }
    t.net.steps(150);  // keyframes pass, repeating the values but not the triggers
    for (size_t i : {0u, 2u}) {
        plat::DeviceScope scope(t.net.device(i));
        auto* copy = copyOf(i);
        EXPECT_FALSE(copy->getBool("HasItem"));
        // One record for the change to true and one for the change back to false. The repeated
        // values must add none.
        EXPECT_EQ(records(*copy, Kind::SetBool, "HasItem"), 2u);  // set on change only
        EXPECT_EQ(records(*copy, Kind::SetTrigger, "Equip"), 2u);
    }
    // Copies do not send: the owner's state stays its own.
    copyOf(2)->transform().setPosition(glm::vec3(-9, 0, 0));
    t.net.steps(10);
    EXPECT_EQ(body->transform().position(), glm::vec3(3, 0, 4));
}

TEST(Objects, APrefabFileListsWhatTravelsWithTheBodysAnimator) {
    Trio t;
    ASSERT_TRUE(t.ok);
    test::TempDir dir;
    // The temporary folder becomes the asset root of all three devices, so it gets the default
    // settings beside the two files written here.
    std::filesystem::copy(plat::defaultAssetsRoot() / "settings", dir.path() / "settings",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir.path() / "prefabs");
    std::filesystem::create_directories(dir.path() / "AnimatorControllers");
    std::ofstream(dir.path() / "AnimatorControllers" / "Synced.json")
        << R"({"name": "Synced", "parameters": ["bool HasItem", "trigger Equip", "int Pose"]})";
    // The animator sits on a child while the sync component is on the root, so this also covers
    // finding it below the body.
    std::ofstream(dir.path() / "prefabs" / "Synced.json") << R"({"components": [
        {"type": "NetworkView"},
        {"type": "TransformSync", "fields": {"sendRate": 20, "keyframeInterval": 0.5,
                                             "syncedParameters": ["HasItem", "Equip", "Pose"]}}],
      "children": [{"name": "Model", "components": [{"type": "Animator", "fields": {
          "controller": {"folder": "AnimatorControllers", "id": "Synced"}}}]}]})";
    for (size_t i = 0; i < 3; ++i)
        plat::useAuthoredData(t.net.device(i), testRegistry(), dir.path());

    GameObject* body = t.client(1).instantiate("Synced", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(body, nullptr);
    auto* sync = body->getComponent<TransformSync>();
    EXPECT_EQ(sync->sendRate, 20.0f);
    EXPECT_EQ(sync->keyframeInterval, 0.5f);
    // Pose is dropped when the list is taken over, so the list read back is shorter than the one
    // in the file.
    EXPECT_EQ(sync->syncedParameters(), (std::vector<std::string>{"HasItem", "Equip"}));
    t.net.steps(3);
    {
        plat::DeviceScope scope(t.net.device(1));
        auto* owner = body->getComponentInChildren<plat::media::Animator>();
        owner->setBool("HasItem", true);
        owner->setTrigger("Equip");
    }
    // 10 steps are 1/6 s, enough for about three sends at the file's 20 a second.
    t.net.steps(10);
    ViewId id = body->getComponent<NetworkView>()->viewId();
    plat::DeviceScope scope(t.net.device(2));
    auto* copy =
        t.client(2).findView(id)->gameObject().getComponentInChildren<plat::media::Animator>();
    EXPECT_TRUE(copy->getBool("HasItem"));
    EXPECT_EQ(records(*copy, Kind::SetTrigger, "Equip"), 1u);
}

TEST(Objects, CopiesTakeOnlyNewerPosesAndGlideToEachOverOneSendInterval) {
    Trio t;
    ASSERT_TRUE(t.ok);
    t.net.registerPrefab("Animated", buildAnimated);
    GameObject* body = t.client(1).instantiate("Animated", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ViewId id = body->getComponent<NetworkView>()->viewId();
    // The owner's own poses carry low sequence numbers, so the injected ones, starting at 100,
    // count as newer.
    t.net.steps(15);  // the owner's first poses have come
    GameObject& copy = t.client(2).findView(id)->gameObject();
    auto* animator = copy.getComponent<plat::media::Animator>();
    // Puts a sync straight on client 2's link, so the test chooses sequence, flags and arrival
    // time freely and the real owner is not involved.
    auto deliver = [&](int32_t sequence, glm::vec3 position, uint8_t flags = 0,
                       std::vector<std::string> triggers = {}, SyncParams params = {}) {
        t.net.link(2)->injectDown(plat::net::encode(DownMessage(
            down::Sync{id, position, glm::quat(1, 0, 0, 0), params, sequence, flags, triggers})));
    };
    deliver(100, glm::vec3(1, 0, 0));
    t.net.steps(3);
    // The copy glides from 0 to 1 over 0.1 s. Three steps of 1/60 s are 0.05 s, so it stands at
    // 0.5, and three more bring it to the end.
    EXPECT_NEAR(copy.transform().position().x, 0.5f, 1e-4f);  // half of a 0.1 s interval
    t.net.steps(3);
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 0, 0));

    // Older poses, reliable or not, change nothing when they arrive late; the triggers one
    // carries still happened.
    deliver(99, glm::vec3(-4, 0, 0));
    deliver(98, glm::vec3(-4, 0, 0), sync_flags::kReliable, {"Equip"});
    deliver(100, glm::vec3(-4, 0, 0));
    t.net.steps(8);
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 0, 0));
    EXPECT_EQ(records(*animator, Kind::SetTrigger, "Equip"), 1u);

    // The count may wrap; a far pose is jumped to at once.
    deliver(INT32_MAX, glm::vec3(2, 0, 0));
    deliver(INT32_MIN, glm::vec3(3, 0, 0));
    deliver(INT32_MAX, glm::vec3(-4, 0, 0));
    t.net.steps(8);
    EXPECT_EQ(copy.transform().position(), glm::vec3(3, 0, 0));
    // From x = 3 to 40 is 37 m. A single step must cover it, where a glide would have gone only a
    // sixth of the way.
    deliver(INT32_MIN + 1, glm::vec3(40, 0, 0));
    t.net.step();
    EXPECT_EQ(copy.transform().position(), glm::vec3(40, 0, 0));

    // A value of the wrong kind is not applied, and said once.
    deliver(INT32_MIN + 2, glm::vec3(40, 0, 0), 0, {}, {{"HasItem", Value(1)}});
    deliver(INT32_MIN + 3, glm::vec3(40, 0, 0), 0, {}, {{"HasItem", Value(1)}});
    t.net.steps(2);
    EXPECT_EQ(records(*animator, Kind::SetBool, "HasItem"), 0u);
    // Nor is what the prefab does not list, whatever the owner sends.
    deliver(INT32_MIN + 4, glm::vec3(40, 0, 0), 0, {},
            {{"Crouch", Value(true)}, {"Pose", Value(3)}});
    t.net.steps(2);
    EXPECT_EQ(records(*animator, Kind::SetBool, "Crouch"), 0u);
    EXPECT_EQ(records(*animator, Kind::SetInt, "Pose"), 0u);
    // Counts the messages instead of asking whether one exists, since the mismatch came twice and
    // may be reported once only.
    size_t said = 0;
    for (auto& entry : t.net.device(2).log().recent())
        said +=
            entry.message.find("a synced value of 'HasItem' does not suit") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

TEST(Objects, TheRestPoseIsReliableAndAKeyframeMendsALostOne) {
    Trio t;
    ASSERT_TRUE(t.ok);
    GameObject* body = t.client(1).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ViewId id = body->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    plat::Transform& copy = t.client(2).findView(id)->transform();
    // The filter below reads this variable by reference, so changing it switches the loss for the
    // syncs that follow.
    enum { LoseUnreliable, LoseAll, LoseNone } loss = LoseUnreliable;
    size_t reliable = 0, unreliable = 0;
    // Sees client 1's messages on their way up, and true means lost. Syncs are counted before that
    // is decided, so the counts tell what was sent, not what arrived.
    t.net.link(1)->setLoss([&](const UpMessage& m) {
        auto* sync = std::get_if<up::Sync>(&m);
        if (!sync) return false;
        bool sure = sync->flags & sync_flags::kReliable;
        ++(sure ? reliable : unreliable);
        return loss == LoseAll || (loss == LoseUnreliable && !sure);
    });
    body->transform().setPosition(glm::vec3(3, 0, 0));
    // Six steps are one 0.1 s send interval, so the first move goes out as a moving pose before
    // the second move sets the place of rest.
    t.net.steps(6);
    body->transform().setPosition(glm::vec3(3, 0, 1));
    // Half a second is time enough for the owner to notice that it has stopped and for the copy to
    // finish its glide. Only the one reliable sync got through, and it alone carries the copy all
    // the way.
    t.net.steps(30);
    EXPECT_EQ(copy.position(), glm::vec3(3, 0, 1));  // every moving pose was lost
    EXPECT_EQ(reliable, 1u);

    // At rest the owner sends a keyframe a second, nothing more.
    loss = LoseNone;
    reliable = unreliable = 0;
    // 180 steps are 3 s. At one keyframe a second, two or three fall inside, depending on where in
    // the interval the count began.
    t.net.steps(180);
    EXPECT_EQ(reliable, 0u);
    EXPECT_GE(unreliable, 2u);
    EXPECT_LE(unreliable, 3u);

    // Lose the rest pose as well: the next keyframe brings the copy there.
    loss = LoseAll;
    body->transform().setPosition(glm::vec3(6, 0, 0));
    // A quarter of a second covers the move and its rest pose, both lost, so the copy must still
    // stand at the former place.
    t.net.steps(15);
    loss = LoseNone;
    EXPECT_EQ(copy.position(), glm::vec3(3, 0, 1));
    // 75 steps are 1.25 s: up to one second until the next keyframe and 0.1 s for the glide, with
    // a little to spare.
    t.net.steps(75);
    EXPECT_EQ(copy.position(), glm::vec3(6, 0, 0));
}

// Sequence numbers mean something only within one owner. If a copy held the new owner's first
// poses against the old owner's count, it would refuse them as late and stand still.
TEST(Objects, ANewOwnerNumbersItsPosesAfreshAndCopiesFollowIt) {
    Trio t;
    ASSERT_TRUE(t.ok);
    GameObject* crate =
        t.client(0).instantiateRoomObject("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ViewId id = crate->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    // Each round moves 0.1 m and then waits six steps, one send interval, so every move gets a
    // sync and the count climbs well above where a new owner starts. The crate ends at x = 3.
    for (int i = 1; i <= 30; ++i) {  // thirty poses numbered by the first master
        crate->transform().setPosition(glm::vec3(0.1f * i, 0, 0));
        t.net.steps(6);
    }
    t.net.steps(10);
    plat::Transform& copy = t.client(2).findView(id)->transform();
    EXPECT_EQ(copy.position(), crate->transform().position());

    // With the master gone, mastership passes to client 1, and the room object becomes its own
    // without being made again.
    t.client(0).leaveRoom();
    ASSERT_TRUE(t.net.stepUntil([&] { return t.client(1).isMasterClient(); }));
    // The same id must still lead to a view, since the crate belongs to the room and does not go
    // with its creator.
    NetworkView* now = t.client(1).findView(id);
    ASSERT_TRUE(now && now->isMine());
    now->transform().setPosition(glm::vec3(0, 0, 5));
    t.net.steps(20);
    EXPECT_EQ(copy.position(), glm::vec3(0, 0, 5));
}

// Calls receive directly, so the component's own check is tested, without the wire decoder that
// would otherwise see such poses first.
TEST(Objects, TransformSyncDropsPosesThatAreNotRotations) {
    Trio t;
    ASSERT_TRUE(t.ok);
    GameObject* body = t.client(1).instantiate("Body", glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0));
    ViewId id = body->getComponent<NetworkView>()->viewId();
    t.net.steps(3);
    auto* copy = t.client(2).findView(id)->gameObject().getComponent<TransformSync>();
    plat::DeviceScope scope(t.net.device(2));
    glm::vec3 before = copy->transform().position();
    float nan = std::numeric_limits<float>::quiet_NaN();
    // Neither pose can be refused for its age, as 1000 and 1001 lie above what the owner has sent.
    // The first has a rotation of zero length, the second a NaN in its position. A position of 50
    // is far enough to snap, so accepting it would show at once.
    copy->receive(down::Sync{id, glm::vec3(50, 0, 0), glm::quat(0, 0, 0, 0), {}, 1000});
    copy->receive(down::Sync{id, glm::vec3(nan, 0, 0), glm::quat(1, 0, 0, 0), {}, 1001});
    EXPECT_EQ(copy->transform().position(), before);
    EXPECT_TRUE(t.logged(2, "TransformSync: dropped a pose"));
    // A far pose snaps, with a unit rotation.
    copy->receive(down::Sync{id, glm::vec3(50, 0, 0), glm::quat(2, 0, 0, 0), {}, 1002});
    EXPECT_EQ(copy->transform().position(), glm::vec3(50, 0, 0));
    EXPECT_NEAR(glm::length(copy->transform().rotation()), 1.0f, 1e-6f);
}

TEST(Objects, MalformedTrafficIsLoggedAndDroppedWithoutHarm) {
    Trio t;
    ASSERT_TRUE(t.ok);
    // Broken bytes go both ways, up from client 1 and down to client 2. The third message is well
    // formed but names a prefab that is not registered, so it passes the decoder and has to be
    // caught at instantiation.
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
