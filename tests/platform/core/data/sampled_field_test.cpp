// Field kinds that hold templates and sampled values: prefab references, colour gradients
// and curves, read from files and sampled.

#include "tests/platform/core/data/data_fixture.h"

using namespace datatest;
using plat::Color;

namespace {

class SampledFieldTest : public DataTest {
  protected:
    // Cloud and Rain exist, Rain as an empty but valid prefab. There is no Snow, and the test for
    // unknown prefabs depends on that.
    SampledFieldTest() {
        useScratchRoot();
        write("prefabs/Cloud.json", R"({"components": [{"type": "Counter"}]})");
        write("prefabs/Rain.json", R"({})");
    }

    // Takes the inside of Sky's "fields" object and returns the loaded component, or null if the
    // scene was refused. Tests that expect a refusal rely on that null.
    Sky* load(const std::string& fields) {
        write("scenes/Test.json", R"({"objects": [{"name": "Sky", "components": [{"type": "Sky",
                                     "fields": {)" +
                                      fields + "}}]}]}");
        auto& files = device().subsystem<plat::SceneFiles>();
        files.forget();
        files.registerAll();
        if (!engine().loadScene("Test")) return nullptr;
        return engine().find("Sky")->getComponent<Sky>();
    }
};

// Compares with a small tolerance, since blended channels are computed in floating point.
void expectNear(const Color& got, const Color& want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

// An unknown prefab name is milder than a malformed value: the scene still loads, the entry stays
// empty and one warning names its path.
TEST_F(SampledFieldTest, APrefabReferenceNamesAKnownPrefabAndInstantiates) {
    Sky* sky = load(R"("cloud": "Cloud", "pool": ["Rain", null, "Snow"])");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->cloud.name(), "Cloud");
    ASSERT_EQ(sky->pool.size(), 3u);
    EXPECT_EQ(sky->pool[0].name(), "Rain");
    EXPECT_FALSE(sky->pool[1]);  // null on purpose
    EXPECT_FALSE(sky->pool[2]);  // unknown: left empty, with a warning
    // The whole list is compared, so this also proves that the deliberate null at pool/1 logs no
    // warning.
    EXPECT_EQ(messages(plat::LogKind::Warning),
              std::vector<std::string>{"assets/scenes/Test.json: /objects/0/components/0/fields/"
                                       "pool/2: no prefab \"Snow\"; left null"});

    plat::GameObject* cloud = engine().instantiate(sky->cloud, {1, 2, 3});
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->name(), "Cloud");
    EXPECT_NE(cloud->getComponent<Counter>(), nullptr);
    // Taken after the cloud was made, so the count shows only what the empty reference does.
    size_t before = engine().objectCount();
    EXPECT_EQ(engine().instantiate(sky->pool[1]), nullptr);  // nothing to make, nothing made
    EXPECT_EQ(engine().objectCount(), before);
}

TEST_F(SampledFieldTest, AGradientBlendsItsColourAndAlphaKeysInTimeOrder) {
    // The colour keys are given as 1, 0, 0.5 to show that the order in the file does not matter.
    // Colour and alpha have separate keys at different times.
    Sky* sky = load(R"("ambient": {
        "colorKeys": [{"time": 1, "color": [0, 0, 1]}, {"time": 0, "color": "#FF0000"},
                      {"time": 0.5, "color": [0, 1, 0, 0.2]}],
        "alphaKeys": [{"time": 0.25, "alpha": 0}, {"time": 0.75, "alpha": 1}]})");
    ASSERT_NE(sky, nullptr);
    const plat::Gradient& g = sky->ambient;
    ASSERT_EQ(g.colorKeys().size(), 3u);
    EXPECT_EQ(g.colorKeys()[0].time, 0.0f);  // sorted
    // At 0.625 the colour is a quarter of the way from green at 0.5 to blue at 1, giving 0.75
    // green and 0.25 blue. The alpha is (0.625 - 0.25) / 0.5 = 0.75 of the way from 0 to 1.
    struct {
        float t;
        Color want;
    } cases[] = {
        {-1.0f, {1, 0, 0, 0}},  // before the first keys: the first ones
        {0.0f, {1, 0, 0, 0}},
        {0.25f, {0.5f, 0.5f, 0, 0}},
        {0.5f, {0, 1, 0, 0.5f}},  // a colour key's own alpha is not used
        {0.625f, {0, 0.75f, 0.25f, 0.75f}},
        {1.0f, {0, 0, 1, 1}},
        {2.0f, {0, 0, 1, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.t);
        expectNear(g.evaluate(c.t), c.want);
    }

    // In Fixed mode nothing is blended. With no alpha keys the alpha is 1. From here on sky is the
    // newly loaded component, so g, which refers into the earlier one, is not used again.
    sky = load(R"("ambient": {"mode": "Fixed",
        "colorKeys": [{"time": 0.2, "color": [1, 0, 0]}, {"time": 0.6, "color": [0, 1, 0]}]})");
    ASSERT_NE(sky, nullptr);
    expectNear(sky->ambient.evaluate(0.1f), {1, 0, 0, 1});
    expectNear(sky->ambient.evaluate(0.3f), {0, 1, 0, 1});  // the next key's colour
    expectNear(sky->ambient.evaluate(0.6f), {0, 1, 0, 1});
    // A gradient without any keys is opaque white.
    expectNear(plat::Gradient().evaluate(0.5f), {1, 1, 1, 1});
}

TEST_F(SampledFieldTest, ACurveFollowsItsKeysValuesAndSlopes) {
    // The keys are out of order again, and the first two leave out their tangents, which then
    // count as flat.
    Sky* sky = load(R"("sun": [{"time": 1, "value": 3}, {"time": 0, "value": 1},
                               {"time": 2, "value": 3, "inTangent": 2, "outTangent": 2}])");
    ASSERT_NE(sky, nullptr);
    const plat::AnimationCurve& c = sky->sun;
    ASSERT_EQ(c.keys().size(), 3u);
    // Between two flat keys the curve is a smooth step. At 0.25 that is 3 * 0.0625 - 2 * 0.015625
    // = 0.15625, so the value is 1 + 2 * 0.15625 = 1.3125. Past the last key the value stays 3
    // although that key's outTangent is 2, so the slope is not continued.
    struct {
        float t;
        float want;
    } cases[] = {
        {-5.0f, 1.0f},                   // before the first key: its value
        {0.0f, 1.0f},     {0.5f, 2.0f},  // flat ends: a smooth step halfway
        {0.25f, 1.3125f}, {1.0f, 3.0f},
        {1.5f, 2.75f},  // leaving flat, arriving with slope 2: 3 + 1 * (0.125 - 0.25) * 2
        {2.0f, 3.0f},     {9.0f, 3.0f},
    };
    for (auto& k : cases)
        EXPECT_NEAR(c.evaluate(k.t), k.want, 1e-5f) << k.t;
    // A curve without keys gives 0.
    EXPECT_EQ(plat::AnimationCurve().evaluate(1.0f), 0.0f);
}

TEST_F(SampledFieldTest, MalformedValuesFailTheLoadNamingThePath) {
    const std::string f = "/objects/0/components/0/fields/";
    // Here where is the path below the component's fields and message is how the error goes on.
    // The time 1.5 is refused only because it belongs to a gradient; the curve above has a key at
    // time 2. A curve is a bare list of keys, so an object is the wrong shape for it.
    struct Case {
        std::string fields;
        std::string where;
        std::string message;
    } cases[] = {
        {R"("cloud": 3)", "cloud", "expected a prefab name"},
        {R"("cloud": "")", "cloud", "expected a prefab name"},
        {R"("ambient": [])", "ambient", "expected a gradient"},
        {R"("ambient": {"mode": "Smooth"})", "ambient/mode", "expected \"Blend\" or \"Fixed\""},
        {R"("ambient": {"keys": []})", "ambient/keys", "unknown key"},
        {R"("ambient": {"colorKeys": [{"time": 1.5, "color": [1, 1, 1]}]})",
         "ambient/colorKeys/0/time", "a gradient's times lie in [0, 1]"},
        {R"("ambient": {"colorKeys": [{"color": [1, 1, 1]}]})", "ambient/colorKeys/0/time",
         "expected a number"},
        {R"("ambient": {"colorKeys": [{"time": 0, "color": "blue"}]})", "ambient/colorKeys/0/color",
         "expected a colour"},
        {R"("ambient": {"alphaKeys": [{"time": 0, "alpha": 2}]})", "ambient/alphaKeys/0/alpha",
         "expected a number in [0, 1]"},
        {R"("sun": {"keys": []})", "sun", "expected a curve"},
        {R"("sun": [{"time": 0}])", "sun/0/value", "expected a number"},
        {R"("sun": [{"time": 0, "value": 1, "weight": 1}])", "sun/0/weight", "unknown key"},
        {R"("sun": [{"time": 0, "value": 1, "inTangent": "flat"}])", "sun/0/inTangent",
         "expected a number"},
    };
    for (auto& c : cases) {
        // The same scene name is used for every case, so the error paths look alike and old errors
        // have to be cleared.
        log().clearRecent();
        EXPECT_EQ(load(c.fields), nullptr) << c.fields;
        std::string expected = "assets/scenes/Test.json: " + f + c.where + ": " + c.message;
        auto errors = messages(plat::LogKind::Error);
        // The last error only has to start with the expected text; anything after it is free to
        // change.
        EXPECT_TRUE(!errors.empty() && errors.back().rfind(expected, 0) == 0)
            << "case " << c.fields << "\n  expected: " << expected
            << "\n  got: " << (errors.empty() ? "(no error)" : errors.back());
    }
}

}  // namespace
