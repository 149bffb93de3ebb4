// Scenes and prefabs from files through the engine: authored ids, creation order, reload
// and survivors, asynchronous loads, instantiation with fresh ids, nested prefabs.

#include "tests/platform/core/data/data_fixture.h"

using namespace datatest;
using plat::GameObject;
using plat::Ref;

namespace {

using SceneTest = DataTest;
using Lines = std::vector<std::string>;

// Ids from 4294967296 upwards are the ones the engine makes up itself. The bound lets a test tell
// such an id from one written in a file, such as 11 or 501, without knowing its exact value.
constexpr uint64_t kFirstFreshId = 1ull << 32;

TEST_F(SceneTest, EveryFileIsRegisteredWithTheEngine) {
    for (const char* s : {"Fields", "Game", "Links", "Menu"})
        EXPECT_TRUE(engine().hasScene(s)) << s;
    for (const char* p : {"Crate", "Pallet"})
        EXPECT_TRUE(engine().hasPrefab(p)) << p;
    // Scenes and prefabs have separate sets of names: Crate is known as a prefab and must not turn
    // up as a scene.
    EXPECT_FALSE(engine().hasScene("Crate"));
}

TEST_F(SceneTest, SceneObjectsKeepTheirIdsAndWakeInFileOrderWithFieldsAlreadySet) {
    ASSERT_TRUE(engine().loadScene("Menu"));
    EXPECT_EQ(engine().activeSceneName(), "Menu");
    GameObject* canvas = engine().findById(11);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->name(), "Canvas");
    EXPECT_EQ(canvas->layer(), 5);
    // Looking up id 12 and following the path from the canvas must reach the same object, which
    // checks the id and the parent link together.
    EXPECT_EQ(engine().findById(12), canvas->findChild("Button"));
    EXPECT_EQ(engine().findById(10)->name(), "Keeper");

    // A nested prefab instance keeps the id the scene gives it, and takes its overrides.
    GameObject* crateA = engine().findById(13);
    ASSERT_NE(crateA, nullptr);
    EXPECT_EQ(crateA->name(), "Crate A");
    EXPECT_EQ(crateA->transform().position(), glm::vec3(5, 0, 0));
    // A plain instantiate of Crate also gives scale 2 and layer 9, so those two values come
    // through from the prefab. The name Crate A differs from the prefab's own name, Crate, and so
    // is an override.
    EXPECT_EQ(crateA->transform().localScale(), glm::vec3(2));
    EXPECT_EQ(crateA->tag(), "Item");
    EXPECT_EQ(crateA->layer(), 9);
    // Inside it, the objects with ids in the prefab keep ids made from the instance's.
    EXPECT_EQ(crateA->findChild("Lid")->id(), plat::derivedObjectId(13, 501));
    // Lid's id can be computed from 13 and 501, but Body's can only be checked for lying in the
    // generated range.
    EXPECT_GE(crateA->findChild("Body")->id(), kFirstFreshId);
    // This instance has no id the test could know, so it is found by its place among the roots.
    // Reordering the root objects of the Menu scene would break this line.
    GameObject* crateB = engine().roots().at(3);
    EXPECT_EQ(crateB->name(), "Crate");
    EXPECT_GE(crateB->id(), kFirstFreshId);
    EXPECT_EQ(crateB->transform().position(), glm::vec3(9, 0, 0));
    // The prefab's own references stay inside each instance.
    auto* latch = crateB->findChild("Body/Latch")->getComponent<Counter>();
    // Both crates contain a Lid. A reference that resolved to the Lid of Crate A would still be
    // non-null, so the exact component is compared.
    EXPECT_EQ(latch->partner.get(), crateB->findChild("Lid")->getComponent<Counter>());

    // Each line is logged by Waker::awake, which prints a dash for an empty target. Seeing Canvas
    // and Lid after the arrows shows that references were resolved before the first awake ran.
    EXPECT_EQ(awakes(), (Lines{"awake keeper -> -", "awake button -> Canvas", "awake crate -> Lid",
                               "awake crate -> Lid"}));
}

TEST_F(SceneTest, ReloadRebuildsTheSceneWhileSurvivorsStay) {
    ASSERT_TRUE(engine().loadScene("Menu"));
    // The objects are held through Ref because the reload destroys one of them: a Ref then tests
    // false, where a raw pointer would dangle.
    Ref<GameObject> keeper = engine().findById(10);
    Ref<GameObject> canvas = engine().findById(11);
    ASSERT_TRUE(engine().reloadScene());
    EXPECT_FALSE(canvas);
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->id(), 10u);
    GameObject* fresh = engine().findById(11);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, canvas.get());
    // The file's own survivor is made again; the one kept holds the id.
    EXPECT_TRUE(log().contains("object id 10 of Keeper is taken"));

    ASSERT_TRUE(engine().loadScene("Game"));
    EXPECT_TRUE(keeper);
    EXPECT_EQ(engine().findById(11), nullptr);
    EXPECT_NE(engine().findById(20), nullptr);
    // The reload left two keepers, the survivor with id 10 and the file's copy that could not have
    // that id, and both outlive the change to Game.
    EXPECT_EQ(engine().findGameObjectsWithTag("Untagged").size(), 3u);  // two keepers, ground
}

TEST_F(SceneTest, AnAsynchronousLoadReadsInOneFrameAndReplacesTheSceneInTheNext) {
    ASSERT_TRUE(engine().loadScene("Menu"));
    auto op = engine().loadSceneAsync("Game");
    ASSERT_NE(op, nullptr);
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    fx.step();
    // 0.9 means that the file has been read but the scene is not in place yet. The second step
    // makes the swap and takes the progress to 1.0.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(engine().findById(11), nullptr);  // the old scene is still there
    fx.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine().findById(11), nullptr);
    EXPECT_NE(engine().findById(20), nullptr);
    EXPECT_EQ(engine().activeSceneName(), "Game");
}

TEST_F(SceneTest, AFileThatFailsToReadLeavesTheOldSceneInPlace) {
    useScratchRoot();
    write("scenes/Good.json", R"({"objects": [{"id": 1, "name": "Good"}]})");
    write("scenes/Bad.json", R"({"objects": [{"id": 1, "name": "Bad", "colour": 3}]})");
    write("prefabs/Broken.json", R"({"components": [{"type": "Nope"}]})");
    auto& files = device().subsystem<plat::SceneFiles>();
    // All three files count, although two of them are faulty: their contents are only rejected
    // when they are loaded or instantiated.
    EXPECT_EQ(files.registerAll(), 3u);
    ASSERT_TRUE(engine().loadScene("Good"));
    EXPECT_FALSE(engine().loadScene("Bad"));
    // The part after the file name is the path of the bad key inside the JSON: key colour of
    // element 0 of objects.
    EXPECT_TRUE(log().contains("assets/scenes/Bad.json: /objects/0/colour: unknown key"));
    EXPECT_EQ(engine().activeSceneName(), "Good");
    EXPECT_NE(engine().find("Good"), nullptr);

    auto op = engine().loadSceneAsync("Bad");
    // One step is enough here, because the read happens in the first frame and its failure ends
    // the operation at once.
    fx.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_NE(engine().find("Good"), nullptr);

    size_t before = engine().objectCount();
    EXPECT_EQ(engine().instantiate("Broken"), nullptr);
    // An unchanged count shows that the failed instantiate left no half-built object behind.
    EXPECT_EQ(engine().objectCount(), before);
    EXPECT_TRUE(log().contains(
        "assets/prefabs/Broken.json: /components/0/type: unknown component type \"Nope\""));
}

TEST_F(SceneTest, AnInstantiatedPrefabGetsFreshIdsAndKeepsItsChildrenByPath) {
    GameObject* parent = engine().createObject("Shelf");
    // The quaternion takes w first, so this is the identity rotation.
    GameObject* a = engine().instantiate("Crate", {1, 2, 3}, glm::quat(1, 0, 0, 0), parent);
    GameObject* b = engine().instantiate("Crate");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(a->name(), "Crate");
    EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));  // not the file's root position
    EXPECT_EQ(a->transform().localScale(), glm::vec3(2));
    EXPECT_EQ(a->layer(), 9);
    GameObject* lid = a->findChild("Lid");
    GameObject* latch = a->findChild("Body/Latch");
    ASSERT_TRUE(lid && latch);
    EXPECT_GE(lid->id(), kFirstFreshId);  // the file's id 501 only addresses it in the file
    EXPECT_NE(lid->id(), b->findChild("Lid")->id());
    EXPECT_EQ(lid->getComponent<Counter>()->partner.get(), latch->getComponent<Counter>());
    EXPECT_EQ(b->findChild("Lid")->getComponent<Counter>()->partner.get(),
              b->findChild("Body/Latch")->getComponent<Counter>());
    // One line comes from each instance, and each already names its Lid, so references inside a
    // prefab are also set before awake.
    EXPECT_EQ(awakes(), (Lines{"awake crate -> Lid", "awake crate -> Lid"}));
}

TEST_F(SceneTest, APrefabNestedInAPrefabIsAddressedThroughItsPath) {
    GameObject* pallet = engine().instantiate("Pallet");
    ASSERT_NE(pallet, nullptr);
    GameObject* top = pallet->findChild("Top");
    ASSERT_NE(top, nullptr);
    EXPECT_GE(top->id(), kFirstFreshId);  // the file's id 7 is not kept inside a prefab
    EXPECT_EQ(top->transform().localPosition(), glm::vec3(0, 1, 0));
    auto* e = pallet->getComponent<Everything>();
    // The references sit on the pallet's root and reach into the nested crate, one to an object
    // and one to a component two levels down.
    EXPECT_EQ(e->target.get(), top->findChild("Lid"));
    EXPECT_EQ(e->counter.get(), top->findChild("Body/Latch")->getComponent<Counter>());
    // Dropping the file's id 7 and resolving the nested paths are normal work and must not produce
    // warnings.
    EXPECT_EQ(log().count(plat::LogKind::Warning), 0u);
}

}  // namespace
