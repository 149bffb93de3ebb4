// Scene and prefab files: every field kind, references within a file, and load errors named
// by file and JSON path.

#include <glm/gtc/epsilon.hpp>

#include "tests/platform/core/data/data_fixture.h"

using namespace datatest;
using plat::GameObject;

namespace {

using LoadingTest = DataTest;

// The Fields scene holds two objects with an Everything component. The first gives a value to each
// field kind; the second covers other outcomes, such as a disabled component, an integer for a
// float and a null asset. The counts at the end make sure that none of this logs a warning or an
// error.
TEST_F(LoadingTest, EveryFieldKindTakesItsAuthoredValue) {
    ASSERT_TRUE(engine().loadScene("Fields"));
    GameObject* all = engine().findById(100);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->name(), "All");
    EXPECT_EQ(all->tag(), "Player");
    EXPECT_EQ(all->layer(), 10);  // "Zombie"
    EXPECT_TRUE(all->isStatic());
    EXPECT_EQ(all->transform().localPosition(), glm::vec3(1, 2, 3));
    // The angles are compared to within 0.001 and not exactly, which leaves room for rounding in
    // the conversion to and from a rotation.
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(all->transform().localEulerAngles(), glm::vec3(0, 90, 0), 1e-3f)));
    EXPECT_EQ(all->transform().localScale(), glm::vec3(2));

    auto* e = all->getComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, -42);
    EXPECT_EQ(e->small, 200);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    // The two escapes are the UTF-8 bytes of an accented e. A hex escape runs on as long as hex
    // digits follow, and it ends here because l is not one.
    EXPECT_EQ(e->label, "h\xc3\xa9llo");
    EXPECT_EQ(e->size, glm::vec2(4, 5));
    EXPECT_EQ(e->offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(e->tint, (plat::Color{1, 0.5f, 0, 0.25f}));
    // One bit per layer index: layers 11 and 10 give 2048 + 1024 = 3072.
    EXPECT_EQ(e->mask.bits, (1u << 11) | (1u << 10));
    EXPECT_EQ(e->mode, Speed::Ludicrous);
    EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->modes, (std::vector<Speed>{Speed::Fast, Speed::Slow}));
    // The inner lists are indexed next, so their number is asserted first. An empty inner list is
    // kept as an entry and not dropped.
    ASSERT_EQ(e->paths.size(), 2u);
    EXPECT_EQ(e->paths[0], (std::vector<glm::vec3>{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_TRUE(e->paths[1].empty());
    // Assets are the catalogue's shared objects, of derived kinds too.
    EXPECT_EQ(e->item, assets().find("Items", "pistol"));
    ASSERT_NE(std::dynamic_pointer_cast<Weapon>(e->item), nullptr);
    ASSERT_EQ(e->loot.size(), 2u);
    EXPECT_EQ(e->loot[0]->id, "bandage");
    EXPECT_EQ(e->loot[1]->id, "ammo9");
    ASSERT_NE(e->emote, nullptr);  // by its animatorId
    EXPECT_EQ(e->emote->title, "Dance");
    EXPECT_EQ(e->title, "set:Boss");  // through the registered setter

    GameObject* other = engine().roots().at(1);
    EXPECT_FALSE(other->activeSelf());
    EXPECT_EQ(other->layer(), 4);
    auto* o = other->getComponent<Everything>();
    EXPECT_FALSE(o->enabled());
    EXPECT_FALSE(o->awoken());  // inactive objects wake when first active
    // These channels are steps of 1/255: 128 / 255 is about 0.502 and not 0.5, so the expected
    // colour is computed by the same division.
    EXPECT_EQ(o->tint, (plat::Color{1, 128 / 255.0f, 0, 64 / 255.0f}));
    // 1536 is 1024 + 512, the bits of layers 10 and 9.
    EXPECT_EQ(o->mask.bits, 1536u);
    EXPECT_FLOAT_EQ(o->speed, 3.0f);  // an integer is a number
    EXPECT_EQ(o->item, nullptr);      // null on purpose: no warning
    // The streamed text is evaluated only when the expectation fails, so at(0) is not reached on
    // an empty list.
    EXPECT_EQ(log().count(plat::LogKind::Warning), 0u) << messages(plat::LogKind::Warning).at(0);
    EXPECT_EQ(log().count(plat::LogKind::Error), 0u);
}

// Objects in a scene file may name others that come later or that name them back, so references
// can be settled only after the objects and components exist. The partner pair below shows it:
// neither of the two could be filled in while the first was being built.
TEST_F(LoadingTest, ReferencesResolveOnceTheWholeTreeExistsCyclesIncluded) {
    ASSERT_TRUE(engine().loadScene("Links"));
    GameObject* left = engine().find("World/Left");
    GameObject* right = engine().find("World/Right");
    ASSERT_TRUE(left && right);
    auto* hub = engine().findById(1)->getComponent<Everything>();
    EXPECT_EQ(hub->target.get(), left);
    ASSERT_EQ(hub->others.size(), 3u);
    EXPECT_EQ(hub->others[0].get(), left);   // by id
    EXPECT_EQ(hub->others[1].get(), right);  // by path
    EXPECT_EQ(hub->others[2].get(), nullptr);
    EXPECT_EQ(hub->counter.get(), left->getComponent<Counter>());    // the first of the C++ type
    EXPECT_EQ(hub->hittable.get(), right->getComponent<Counter>());  // by interface name

    // Left and Right name each other: a cycle, each end set.
    auto* l = left->getComponent<Counter>();
    auto* r = right->getComponent<Counter>();
    EXPECT_EQ(l->partner.get(), r);
    EXPECT_EQ(r->partner.get(), l);

    const auto& click = hub->bindings.on(plat::WidgetEvent::Click);
    ASSERT_EQ(click.size(), 2u);
    EXPECT_EQ(click[0].target.get(), left);
    // std::get throws if the variant holds another type, so this also checks that the authored 3
    // was stored as an int32_t and not as a float.
    EXPECT_EQ(std::get<int32_t>(click[0].argument), 3);
    // The argument leads back to id 1, the hub that owns the binding itself.
    EXPECT_EQ(std::get<plat::Ref<GameObject>>(click[1].argument).get(), engine().findById(1));
    ASSERT_EQ(hub->bindings.on(plat::WidgetEvent::ValueChanged).size(), 1u);
    EXPECT_TRUE(hub->bindings.on(plat::WidgetEvent::ValueChanged)[0].dynamic);
}

// A reference that cannot be resolved does not fail the load: the scene comes up, the field stays
// null and a warning names the place. The three fields cover an id without an object, a path
// without an object, and an object that lacks the wanted component.
TEST_F(LoadingTest, UnresolvedReferencesStayNullWithAWarning) {
    ASSERT_TRUE(engine().loadScene("Links"));
    auto* dangling = engine().find("Dangling")->getComponent<Everything>();
    EXPECT_EQ(dangling->target.get(), nullptr);
    EXPECT_EQ(dangling->counter.get(), nullptr);
    EXPECT_EQ(dangling->hittable.get(), nullptr);
    // Positions in the path count from 0, so this is the third root object and its first
    // component.
    const std::string at = "data/scenes/Links.json: /objects/2/components/0/fields/";
    EXPECT_EQ(messages(plat::LogKind::Warning),
              (std::vector<std::string>{
                  at + "counter: reference 77 does not resolve; left null",
                  at + "target: reference \"World/Middle\" does not resolve; left null",
                  at + "hittable: World has no such component of the field's type; left null",
              }));
    EXPECT_EQ(log().count(plat::LogKind::Error), 0u);
}

// Each case is a scene file with one mistake. The load must fail, the last error must begin with
// the file and the JSON path of the mistake, and no object may remain.
TEST_F(LoadingTest, LoadErrorsNameTheFileAndTheJsonPath) {
    // The cases write their own scene files. The scratch root is named assets, which is why the
    // expected messages begin with assets/ and not with data/ as in the other tests.
    useScratchRoot();
    // The text goes between the brackets unchanged, so a caller can pass several objects separated
    // by commas, as the case with the repeated id does.
    auto scene = [](const std::string& object) { return "{\"objects\": [" + object + "]}"; };
    // Makes one object with one component of the given type. Its fields therefore sit under the
    // path kept in f below, and the two must change together.
    auto with = [&](const std::string& type, const std::string& fields) {
        return scene("{\"components\": [{\"type\": \"" + type + "\", \"fields\": {" + fields +
                     "}}]}");
    };
    // Puts a single entry in the click list of an Everything, so its errors are found at f +
    // "bindings/click/0/...".
    auto binding = [&](const std::string& entry) {
        return with("Everything", "\"bindings\": {\"click\": [" + entry + "]}");
    };
    // Wraps an empty object in the given number of parents, so nested(2) gives {"children":
    // [{"children": [{}]}]}, three objects deep.
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i)
            open += "{\"children\": [", close += "]}";
        return open + "{}" + close;
    };
    // The root object is level 1 and each /children/0 adds one, so after 64 steps the path names
    // level 65, the first beyond the limit. The case itself nests deeper, which shows that the
    // error is raised at the limit and not at the innermost object.
    std::string deepest = "/objects/0";
    for (int i = 0; i < 64; ++i)
        deepest += "/children/0";
    const std::string f = "/objects/0/components/0/fields/";
    struct Case {
        std::string json;
        std::string where;  // the JSON path, or "" for the whole file
        // Compared as a prefix, so a message may go on after this text, as the parser's own
        // wording can.
        std::string message;
    } cases[] = {
        {"{\"objects\": [", "", "malformed JSON: parse error at line 1, column 14"},
        {"[]", "", "expected an object with \"objects\""},
        {"{\"objects\": [], \"extra\": 1}", "/extra", "unknown key"},
        {scene("{\"nmae\": \"x\"}"), "/objects/0/nmae", "unknown key"},
        {scene("{\"id\": -1}"), "/objects/0/id", "expected an id from 1 to 4294967295"},
        {scene("{\"id\": 5}, {\"id\": 5}"), "/objects/1/id", "id 5 is used twice"},
        {scene("{\"layer\": \"Sky\"}"), "/objects/0/layer", "unknown layer \"Sky\""},
        {scene("{\"children\": [{\"dontDestroyOnLoad\": true}]}"),
         "/objects/0/children/0/dontDestroyOnLoad", "only root objects can survive loads"},
        {scene(nested(70)), deepest, "objects nest deeper than 64 levels"},
        {scene("{\"transform\": {\"position\": [1, 2]}}"), "/objects/0/transform/position",
         "expected a vector [x, y, z]"},
        {scene("{\"components\": [{\"type\": \"Nope\"}]}"), "/objects/0/components/0/type",
         "unknown component type \"Nope\""},
        {scene("{\"prefab\": \"Nope\"}"), "/objects/0/prefab", "prefab \"Nope\" could not be read"},
        {with("Everything", "\"sped\": 1"), f + "sped", "unknown field \"sped\" of Everything"},
        {with("Everything", "\"speed\": \"fast\""), f + "speed", "expected a number"},
        {with("Everything", "\"flag\": 1"), f + "flag", "expected a bool"},
        {with("Everything", "\"count\": 2.5"), f + "count", "expected an integer"},
        {with("Everything", "\"small\": 300"), f + "small", "300 is out of range [0, 255]"},
        {with("Everything", "\"label\": 3"), f + "label", "expected a string"},
        {with("Everything", "\"size\": [1, 2, 3]"), f + "size", "expected a vector [x, y]"},
        {with("Everything", "\"tint\": \"red\""), f + "tint", "expected a colour [r, g, b, a]"},
        {with("Everything", "\"mask\": [\"Sky\"]"), f + "mask/0", "unknown layer \"Sky\""},
        {with("Everything", "\"mode\": \"Medium\""), f + "mode",
         "expected one of Slow, Fast, Ludicrous"},
        {with("Everything", "\"numbers\": [1, \"two\"]"), f + "numbers/1", "expected an integer"},
        {with("Everything", "\"paths\": [[[0, 0]]]"), f + "paths/0/0",
         "expected a vector [x, y, z]"},
        {with("Everything", "\"item\": true"), f + "item",
         "expected an asset reference (an id, or {\"folder\": ..., \"id\": ...})"},
        {with("Everything", "\"item\": {\"id\": 3}"), f + "item/folder", "expected a folder name"},
        {with("Everything", "\"target\": 0"), f + "target",
         "expected an object reference (a path or an id)"},
        {with("Everything", "\"counter\": {\"object\": 1, \"component\": \"Nope\"}"),
         f + "counter/component", "unknown component type \"Nope\""},
        {with("Everything", "\"bindings\": {\"hover\": []}"), f + "bindings/hover",
         "unknown widget event \"hover\""},
        {binding("{\"target\": 1, \"component\": \"Nope\", \"operation\": \"Add\"}"),
         f + "bindings/click/0/component", "unknown component type \"Nope\""},
        {binding("{\"target\": 1, \"component\": \"Counter\", \"operation\": \"Explode\"}"),
         f + "bindings/click/0/operation", "unknown operation \"Explode\" of Counter"},
        {binding("{\"target\": 1, \"component\": \"Counter\", \"operation\": \"Add\", "
                 "\"argument\": \"three\"}"),
         f + "bindings/click/0/argument", "expected an int argument"},
        {binding("{\"target\": 1, \"component\": \"Counter\", \"operation\": \"Reset\", "
                 "\"argument\": 1}"),
         f + "bindings/click/0/argument", "the operation takes no argument"},
        {binding("{\"target\": 1, \"component\": \"Counter\", \"operation\": \"Add\", "
                 "\"argument\": 1, \"dynamic\": true}"),
         f + "bindings/click/0/argument", "a dynamic binding takes no argument"},
        {binding("{\"component\": \"Counter\", \"operation\": \"Add\"}"),
         f + "bindings/click/0/target", "expected a target"},
    };
    auto& files = device().subsystem<plat::SceneFiles>();
    int n = 0;
    for (auto& c : cases) {
        // A new name for each case keeps its file and its registration apart from those before it,
        // and the number tells which row of the table failed.
        std::string name = "Case" + std::to_string(n++);
        // The file has to exist under its final name before the scene is registered and loaded.
        write("scenes/" + name + ".json", c.json);
        files.registerScene(name);
        // Without this, an error left by an earlier case could be taken for the one expected now.
        log().clearRecent();
        EXPECT_FALSE(engine().loadScene(name)) << c.json;
        // For the third case this gives "assets/scenes/Case2.json: /extra: unknown key". An empty
        // where leaves out the path and its colon, as for errors about the file as a whole.
        std::string expected = "assets/scenes/" + name +
                               ".json: " + (c.where.empty() ? "" : c.where + ": ") + c.message;
        auto errors = messages(plat::LogKind::Error);
        // Emptiness is checked first because back() on an empty vector is undefined. Only the last
        // error is compared, so others may come before it.
        EXPECT_TRUE(!errors.empty() && errors.back().rfind(expected, 0) == 0)
            << "case " << c.json << "\n  expected: " << expected
            << "\n  got: " << (errors.empty() ? "(no error)" : errors.back());
        // A failed load leaves nothing half built, even when a valid object comes before the
        // mistake, as in the case where id 5 is used twice.
        EXPECT_TRUE(engine().roots().empty()) << c.json;
    }
}

}  // namespace
