// Nested prefab instances: new field values, added components and children, edits of the
// objects inside, the ids those objects keep, and what a file may not do.

#include "tests/platform/core/data/data_fixture.h"

using namespace datatest;
using plat::derivedObjectId;
using plat::GameObject;

namespace {

// A zone prefab with objects that have ids and one without, and a nested post.
class PrefabInstanceTest : public DataTest {
  protected:
    // Post and Zone are both written before registerAll runs, because Zone nests Post and the
    // tests name Zone in their own files.
    PrefabInstanceTest() {
        useScratchRoot();
        // Light's id 9, like the 5 and 6 in Zone, is repeated as an argument of derivedObjectId
        // further down, so these numbers have to change together.
        write("prefabs/Post.json", R"({
          "components": [{"type": "Counter"}],
          "children": [{"id": 9, "name": "Light",
                        "components": [{"type": "Waker", "fields": {"label": "post light"}}]}]})");
        // The details here carry the tests. Two Machines with different power make an index such
        // as Machine[1] checkable, Marker lacks an id on purpose, and Inner overrides the label
        // that Post gives its Light. The prefab makes five objects in all: the root, Spawn,
        // Marker, Inner and Inner's Light.
        write("prefabs/Zone.json", R"({
          "components": [{"type": "Everything", "fields": {"count": 1, "label": "zone"}},
                         {"type": "Machine", "fields": {"power": 1}},
                         {"type": "Machine", "fields": {"power": 2}}],
          "children": [
            {"id": 5, "name": "Spawn", "components": [{"type": "Counter"}]},
            {"name": "Marker"},
            {"prefab": "Post", "id": 6, "name": "Inner",
             "overrides": {"Light": {"fields": {"Waker": {"label": "zone light"}}}}}]})");
        device().subsystem<plat::SceneFiles>().registerAll();
    }

    // Takes the inside of the "objects" array, without the brackets, and returns what loadScene
    // returns. The constructor has already registered the files once, so the registrations are
    // dropped and made again after the scene is written and before it is loaded.
    bool load(const std::string& objects) {
        write("scenes/Test.json", "{\"objects\": [" + objects + "]}");
        auto& files = device().subsystem<plat::SceneFiles>();
        files.forget();
        files.registerAll();
        return engine().loadScene("Test");
    }
};

// North overrides values at three depths while South, from the same prefab, gives none. South is
// the control: it would show any override that leaked into the shared prefab.
TEST_F(PrefabInstanceTest, AnInstanceChangesOnlyTheValuesItGivesAndOnlyInItself) {
    ASSERT_TRUE(load(R"(
      {"prefab": "Zone", "id": 100, "name": "North",
       "fields": {"Everything": {"count": 5}, "Machine[1]": {"power": 20}},
       "overrides": {
         "Spawn": {"active": false, "tag": "Item", "transform": {"position": [1, 2, 3]},
                   "fields": {"IHittable": {"partner": "North/Inner"}}},
         "Inner/Light": {"fields": {"Waker": {"label": "north light"}}}}},
      {"prefab": "Zone", "id": 200, "name": "South"})"))
        << messages(plat::LogKind::Error).at(0);
    GameObject* north = engine().findById(100);
    GameObject* south = engine().findById(200);
    ASSERT_TRUE(north && south);

    auto* e = north->getComponent<Everything>();
    EXPECT_EQ(e->count, 5);
    EXPECT_EQ(e->label, "zone");  // not given: the prefab's value
    // The index counts from zero among the Machines only. Machine[1] is the third component of
    // Zone's root but its second Machine, so its power goes from 2 to 20 and the first Machine
    // keeps 1.
    auto machines = north->getComponents<Machine>();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0]->power, 1);
    EXPECT_EQ(machines[1]->power, 20);

    // The override gives partner under IHittable, an interface name, and it still reaches Spawn's
    // Counter. A fields key therefore need not be the component's own type name.
    GameObject* spawn = north->findChild("Spawn");
    EXPECT_FALSE(spawn->activeSelf());
    EXPECT_EQ(spawn->tag(), "Item");
    EXPECT_EQ(spawn->transform().localPosition(), glm::vec3(1, 2, 3));
    // The scene's reference resolves in the scene's tree, into the instance.
    EXPECT_EQ(spawn->getComponent<Counter>()->partner.get(),
              north->findChild("Inner")->getComponent<Counter>());
    // Inner first, outer on top: the scene's value beats the zone's, which beat the post's.
    EXPECT_EQ(north->findChild("Inner/Light")->getComponent<Waker>()->label, "north light");

    // The other instance keeps the prefab's values.
    EXPECT_EQ(south->getComponent<Everything>()->count, 1);
    EXPECT_EQ(south->getComponents<Machine>()[1]->power, 2);
    EXPECT_TRUE(south->findChild("Spawn")->activeSelf());
    // The partner was set only by North's override, so the same Counter in South has none.
    EXPECT_EQ(south->findChild("Spawn")->getComponent<Counter>()->partner.get(), nullptr);
    EXPECT_EQ(south->findChild("Inner/Light")->getComponent<Waker>()->label, "zone light");
    EXPECT_EQ(log().count(plat::LogKind::Warning), 0u);
}

// Things are added at two levels: on the instance's root through "components" and "children", and
// on Spawn through the same keys inside an override. References then cross between them and from
// an object outside the instance.
TEST_F(PrefabInstanceTest, AnInstanceAddsComponentsAndChildrenThatTheSceneCanReach) {
    ASSERT_TRUE(load(R"(
      {"prefab": "Zone", "id": 100, "name": "North",
       "components": [{"type": "Waker", "fields": {"label": "added", "target": "North/Spawn"}}],
       "children": [{"id": 300, "name": "Extra",
                     "components": [{"type": "Counter", "fields": {"partner": "North/Spawn/Flag"}}]}],
       "overrides": {"Spawn": {"components": [{"type": "Waker", "fields": {"label": "spawn"}}],
                               "children": [{"name": "Flag", "components": [{"type": "Counter"}]}]}}},
      {"name": "Watcher", "components": [{"type": "Everything",
        "fields": {"target": "North/Extra", "counter": "North/Spawn/Flag"}}]})"))
        << messages(plat::LogKind::Error).at(0);
    GameObject* north = engine().findById(100);
    ASSERT_NE(north, nullptr);
    // The prefab's components stay first; the added ones follow.
    ASSERT_EQ(north->components().size(), 4u);
    // Everything and the two Machines come from Zone, so the added Waker is the fourth component
    // and the only Waker on the root.
    auto* waker = north->getComponent<Waker>();
    ASSERT_NE(waker, nullptr);
    EXPECT_EQ(waker->target.get(), north->findChild("Spawn"));

    GameObject* extra = north->findChild("Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->id(), 300u);  // a scene object, with the scene's id
    // Flag exists only because the override on Spawn adds it. Extra's partner names it by path, so
    // that reference can resolve only once the override has been applied.
    GameObject* flag = north->findChild("Spawn/Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(extra->getComponent<Counter>()->partner.get(), flag->getComponent<Counter>());
    EXPECT_EQ(north->findChild("Spawn")->getComponent<Waker>()->label, "spawn");

    // Watcher stands outside the instance and reaches both added objects by paths that start at
    // North, just as it would reach plain scene objects.
    auto* watcher = engine().find("Watcher")->getComponent<Everything>();
    EXPECT_EQ(watcher->target.get(), extra);
    EXPECT_EQ(watcher->counter.get(), flag->getComponent<Counter>());
    // Each entry shows a Waker's label and its target, or "-" for none. The prefab's own Waker,
    // deep in Inner, wakes before the one added to the root, and the one added by the override
    // comes last.
    EXPECT_EQ(awakes(), (std::vector<std::string>{"awake zone light -> -", "awake added -> Spawn",
                                                  "awake spawn -> -"}));
    EXPECT_EQ(log().count(plat::LogKind::Warning), 0u);
}

// An id inside an instance is derived from the instance's id and the id in the prefab file. It
// needs both: Marker lacks the second and the Anonymous zone lacks the first.
TEST_F(PrefabInstanceTest, ObjectsInsideAnInstanceWithAnIdKeepIdsMadeFromIt) {
    const std::string scene = R"(
      {"prefab": "Zone", "id": 100, "name": "North"},
      {"prefab": "Zone", "id": 200, "name": "South"},
      {"prefab": "Zone", "name": "Anonymous"})";
    ASSERT_TRUE(load(scene));
    // The order matters to the checks below: 0 is the zone itself, 1 to 3 are the objects with an
    // id in their prefab, and 4 is Marker, which has none.
    auto idsOf = [&](GameObject* zone) {
        return std::vector<uint64_t>{
            zone->id(), zone->findChild("Spawn")->id(), zone->findChild("Inner")->id(),
            zone->findChild("Inner/Light")->id(), zone->findChild("Marker")->id()};
    };
    auto north = idsOf(engine().findById(100));
    // Derivation chains through nesting. Inner's id comes from 100 and 6, and that result, not
    // 100, is then combined with 9 to give Light's id.
    uint64_t inner = derivedObjectId(100, 6);
    EXPECT_EQ(north[1], derivedObjectId(100, 5));
    EXPECT_EQ(north[2], inner);
    EXPECT_EQ(north[3], derivedObjectId(inner, 9));  // through the nested post
    // Derived ids lie from 2^31 up to but not including 2^32, and fresh ids start at 2^32, so the
    // two kinds cannot collide.
    for (int i = 1; i < 4; ++i) {
        EXPECT_GE(north[i], uint64_t(1) << 31);
        EXPECT_LT(north[i], uint64_t(1) << 32);  // in the range scene network views take
    }
    EXPECT_GE(north[4], uint64_t(1) << 32);  // no id in the prefab: a fresh one
    auto south = idsOf(engine().findById(200));
    // The prefab ids are the same in both zones, so only the instance ids 100 and 200 can make
    // these differ.
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(south[i], north[i]);
    // Without an id on the instance there is nothing to derive from, so even Spawn, which has id 5
    // in the prefab, gets a fresh one.
    auto anonymous = idsOf(engine().find("Anonymous"));
    for (uint64_t id : anonymous)
        EXPECT_GE(id, uint64_t(1) << 32);

    // Another device (another process) reading the same files makes the same ids.
    test::DeviceFixture other;
    plat::useAuthoredData(other.device(), registry(), assets().root());
    {
        plat::DeviceScope scope(other.device());
        ASSERT_TRUE(other.engine().loadScene("Test"));
        GameObject* again = other.engine().findById(100);
        ASSERT_NE(again, nullptr);
        auto same = idsOf(again);
        // Only the first four are compared. Marker's id is a fresh one, and nothing in the files
        // fixes its value.
        EXPECT_EQ(std::vector<uint64_t>(same.begin(), same.begin() + 4),
                  std::vector<uint64_t>(north.begin(), north.begin() + 4));
    }
}

TEST_F(PrefabInstanceTest, APrefabWhoseRootIsAnInstanceFillsTheInstantiatedRoot) {
    // The file's root is itself a Zone instance with no name of its own, so the checks can tell
    // which file each part of the result came from.
    write("prefabs/BigZone.json",
          R"({"prefab": "Zone", "fields": {"Everything": {"count": 9}}, "layer": "Item"})");
    device().subsystem<plat::SceneFiles>().registerAll();
    // Counted just before instantiating. A rise of six instead of five would mean that BigZone and
    // the nested Zone had each made a root.
    size_t before = engine().objectCount();
    GameObject* big = engine().instantiate("BigZone", {4, 0, 0});
    ASSERT_NE(big, nullptr);
    // The name comes from the prefab that was asked for, not from the Zone that fills it.
    EXPECT_EQ(big->name(), "BigZone");
    EXPECT_EQ(big->transform().position(), glm::vec3(4, 0, 0));
    EXPECT_EQ(big->layer(), 9);
    ASSERT_NE(big->getComponent<Everything>(), nullptr);
    EXPECT_EQ(big->getComponent<Everything>()->count, 9);
    EXPECT_NE(big->findChild("Inner/Light"), nullptr);
    EXPECT_EQ(engine().objectCount(), before + 5);  // the zone's objects, nothing stray
    // An object instantiated at run time has no scene id, so the objects inside it get fresh ids
    // too.
    EXPECT_GE(big->findChild("Spawn")->id(), uint64_t(1) << 32);
}

TEST_F(PrefabInstanceTest, BadInstancesFailTheLoadNamingThePath) {
    // An unfinished JSON object: it ends in a comma, and each case appends its remaining keys and
    // the closing brace.
    const std::string zone = "{\"prefab\": \"Zone\", \"id\": 100, ";
    const std::string o = "/objects/0/overrides/";
    // Here json is the inside of the objects array, where is the JSON path and message is how the
    // error text starts. An instance without a name is reported under its prefab's name, hence
    // Zone/Spawn in one case and North in the next. Machine[2] is one past the end, as Zone has
    // two Machines. The last case gives a plain object the very id that North's Spawn derives from
    // 100 and 5.
    struct Case {
        std::string json;
        std::string where;
        std::string message;
    } cases[] = {
        {zone + "\"overrides\": {\"Gate\": {\"active\": false}}}", o + "Gate",
         "no object \"Gate\" in prefab Zone"},
        {zone + "\"overrides\": {\"Spawn\": {\"name\": \"X\"}}}", o + "Spawn/name",
         "objects inside an instance keep their name"},
        {zone + "\"overrides\": {\"Spawn\": {\"prefab\": \"Post\"}}}", o + "Spawn/prefab",
         "unknown key"},
        {zone + "\"overrides\": {\"Spawn\": {\"fields\": {\"Waker\": {\"label\": \"x\"}}}}}",
         o + "Spawn/fields/Waker", "Zone/Spawn has no component Waker"},
        {zone + "\"name\": \"North\", \"fields\": {\"Machine[2]\": {\"power\": 3}}}",
         "/objects/0/fields/Machine[2]", "North has no component Machine[2]"},
        {zone + "\"fields\": {\"Machine[x]\": {}}}", "/objects/0/fields/Machine[x]",
         "expected a component type name, or one with an index: Type[1]"},
        {zone + "\"fields\": {\"Everything\": {\"cuont\": 3}}}",
         "/objects/0/fields/Everything/cuont", "unknown field \"cuont\" of Everything"},
        {zone + "\"fields\": {\"Everything\": {\"count\": \"3\"}}}",
         "/objects/0/fields/Everything/count", "expected an integer"},
        {"{\"name\": \"Plain\", \"fields\": {}}", "/objects/0/fields",
         "only a prefab instance takes this"},
        {zone + "\"name\": \"North\"}, {\"id\": " + std::to_string(derivedObjectId(100, 5)) +
             ", \"name\": \"Clash\"}",
         "/objects/1", "objects North/Spawn and Clash both get id"},
    };
    // Every case gets a scene name of its own, Case0, Case1 and so on, so only that one scene has
    // to be registered before loading.
    int n = 0;
    for (auto& c : cases) {
        // Clearing first makes sure that the last error belongs to this case and not to the one
        // before.
        log().clearRecent();
        std::string name = "Case" + std::to_string(n++);
        write("scenes/" + name + ".json", "{\"objects\": [" + c.json + "]}");
        device().subsystem<plat::SceneFiles>().registerScene(name);
        EXPECT_FALSE(engine().loadScene(name)) << c.json;
        std::string expected = "assets/scenes/" + name + ".json: " + c.where + ": " + c.message;
        auto errors = messages(plat::LogKind::Error);
        // A match at position 0 means that the last error starts with the expected text. The rest
        // may vary, such as the id that follows "both get id".
        EXPECT_TRUE(!errors.empty() && errors.back().rfind(expected, 0) == 0)
            << "case " << c.json << "\n  expected: " << expected
            << "\n  got: " << (errors.empty() ? "(no error)" : errors.back());
    }
}

}  // namespace
