// Plain structs authored in place: lists of records and single records, defaults kept for
// keys left out, references inside records, and errors named by their JSON path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

// Runner is 3 rather than 1, so code that stored a name's position in the list instead of its
// listed value would fail the test.
enum class Kind { Walker = 0, Runner = 3 };
// The parameter has no name because only its type matters: it picks the overload for Kind.
plat::EnumNames enumNames(Kind) {
    return {{"Walker", 0}, {"Runner", 3}};
}

// The first four defaults differ from what an empty or zeroed value would hold, except Kind's, so
// a default that got lost while reading shows up in the checks.
struct Wave {
    int count = 1;
    float delay = 2.5f;
    Kind kind = Kind::Walker;
    std::string title = "wave";
    plat::Ref<plat::GameObject> marker;
    std::vector<int> sizes;
};
// The pointer only selects the overload and is not read. The order of the calls shows in the error
// text, which lists the fields as count, delay, kind, title, so reordering them breaks a case
// below.
plat::RecordFields<Wave> recordFields(Wave*) {
    return plat::RecordFields<Wave>()
        .field("count", &Wave::count)
        .field("delay", &Wave::delay)
        .field("kind", &Wave::kind)
        .field("title", &Wave::title)
        .field("marker", &Wave::marker)
        .field("sizes", &Wave::sizes);
}

// Holds the record in both forms, as list elements and as a single member.
class Patrol : public plat::Component {
  public:
    std::vector<Wave> waves;
    Wave boss;
};

}  // namespace

PLAT_COMPONENT(Patrol) {
    type.field("waves", &Patrol::waves).field("boss", &Patrol::boss);
}

static void registerPatrol(plat::Registry& r) {
    PLAT_REGISTER(r, Patrol);
}

namespace {

class RecordFieldTest : public ::testing::Test {
  protected:
    // The directories must exist before load() writes into them, since std::ofstream does not
    // create any.
    RecordFieldTest() {
        root_ = dir_.path() / "assets";
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "settings");
        std::ofstream(root_ / "settings/layers.json") << R"({"0": "Default"})";
    }
    // Writes the scene file and points the device at the data, but leaves loadScene to the caller.
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // device is set up.
    void load(const std::string& sceneText) {
        std::ofstream(root_ / "scenes/Patrols.json") << sceneText;
        // Built on the first call and shared by all later ones in the process.
        static const auto registry = plat::Registry::build(registerPatrol);
        plat::useAuthoredData(fx.device(), registry, root_);
    }
    bool logged(const std::string& text) { return fx.device().log().contains(text); }

    // Members are destroyed in reverse order, so the device goes before the directory that holds
    // its files.
    test::TempDir dir_;
    std::filesystem::path root_;
    test::DeviceFixture fx;
};

// The three waves cover a partly filled record, an empty one and one that sets other keys. Guard's
// references name the same Marker object once by name and once by id 7.
TEST_F(RecordFieldTest, RecordsTakeTheirKeysAndKeepTheirDefaultsForTheRest) {
    load(R"({"objects": [
        {"id": 7, "name": "Marker"},
        {"name": "Guard", "components": [{"type": "Patrol", "fields": {
            "waves": [
                {"count": 4, "kind": "Runner", "marker": "Marker", "sizes": [1, 2]},
                {},
                {"title": "last", "delay": 0}
            ],
            "boss": {"count": 9, "marker": 7}
        }}]}
    ]})");
    ASSERT_TRUE(fx.engine().loadScene("Patrols"));
    auto* patrol = fx.engine().find("Guard")->getComponent<Patrol>();
    ASSERT_NE(patrol, nullptr);
    ASSERT_EQ(patrol->waves.size(), 3u);
    // This record leaves out delay and title, so they must still be 2.5 and "wave" beside the
    // values that were given.
    const Wave& first = patrol->waves[0];
    EXPECT_EQ(first.count, 4);
    EXPECT_FLOAT_EQ(first.delay, 2.5f);
    EXPECT_EQ(first.kind, Kind::Runner);
    EXPECT_EQ(first.title, "wave");
    ASSERT_TRUE(first.marker);
    EXPECT_EQ(first.marker->name(), "Marker");
    EXPECT_EQ(first.sizes, (std::vector<int>{1, 2}));
    EXPECT_EQ(patrol->waves[1].count, 1);  // an empty record is the struct's defaults
    EXPECT_FALSE(patrol->waves[1].marker);
    EXPECT_EQ(patrol->waves[2].title, "last");
    // A given zero replaces the default 2.5; it does not count as left out.
    EXPECT_FLOAT_EQ(patrol->waves[2].delay, 0.0f);
    EXPECT_EQ(patrol->boss.count, 9);
    EXPECT_EQ(patrol->boss.marker.get(), fx.engine().findById(7));
}

TEST_F(RecordFieldTest, MalformedRecordsRefuseTheSceneNamingTheJsonPath) {
    // Here fields is the inside of the component's "fields" object. List positions appear in the
    // path from zero, so the 2.5 in [1, 2.5] is reported at sizes/1.
    struct Case {
        std::string fields;
        std::string message;
    } cases[] = {
        {R"("boss": 3)", "/fields/boss: expected an object of fields count, delay, kind, title"},
        {R"("waves": [{"cuont": 1}])", "/fields/waves/0/cuont: unknown field \"cuont\""},
        {R"("waves": [{}, {"count": "many"}])", "/fields/waves/1/count: expected an integer"},
        {R"("boss": {"kind": "Crawler"})", "/fields/boss/kind: expected one of Walker, Runner"},
        {R"("boss": {"sizes": [1, 2.5]})", "/fields/boss/sizes/1: expected an integer"},
    };
    for (const Case& c : cases) {
        load(R"({"objects": [{"name": "Guard", "components": [{"type": "Patrol", "fields": {)" +
             c.fields + "}}]}]}");
        EXPECT_FALSE(fx.engine().loadScene("Patrols")) << c.fields;
        // The log is not cleared between cases, so each expected text has to differ from the
        // others to prove anything.
        EXPECT_TRUE(logged(c.message)) << c.fields;
    }
}

}  // namespace
