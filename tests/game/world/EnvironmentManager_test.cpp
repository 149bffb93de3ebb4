// The day cycle: the clock, its wrap and the look it sets (ambient light, sun, sky, clouds,
// ambience) on one device, and the host's time reaching its clients (a host and two clients
// on the in-process service): a late joiner's request, the midnight resync, calls from a
// non-master dropped, and times that are not finite or out of range.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "game/hosting/ServerManager.h"
#include "game/player/FirstPersonController.h"
#include "game/registry.h"
#include "game/save/SaveData.h"
#include "game/ui/GameSettings.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/WaterRipples.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/core/transform.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/render_settings.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "tests/support/harness.h"
#include "tests/support/net_harness.h"

namespace day_test {

// The in-room controller's part that the day cycle reads: this client's player number,
// taken when the map loads.
class PlayerNumber : public plat::Component {
  public:
    // Falls back to 0 when the device has no network client, so the map can also load without one.
    void awake() override {
        auto* client = engine().device().findSubsystem<plat::net::Client>();
        ServerManager::playerId = client ? client->localActor() : 0;
    }
};

}  // namespace day_test

using day_test::PlayerNumber;
PLAT_COMPONENT(PlayerNumber) {}

// The scene needs one type beyond the game's own, so both sets go into a single registry.
static void registerDayTypes(plat::Registry& registry) {
    registerGameTypes(registry);
    PLAT_REGISTER(registry, PlayerNumber);
}

namespace {

constexpr plat::net::ViewId kEnvironmentView = 950;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Built once on first use and then shared by each fixture and device, since it is const after the
// build.
std::shared_ptr<const plat::Registry> registry() {
    static const auto r = plat::Registry::build(registerDayTypes);
    return r;
}

// Each colour channel equals the position along the gradient, so the expected value at an hour is
// simply hour / 24: 18:00 gives 0.75.
plat::Gradient blackToWhite() {
    return plat::Gradient({{0.0f, plat::Color{0, 0, 0, 1}}, {1.0f, plat::Color{1, 1, 1, 1}}}, {});
}

// Keys at (0, 0) and (1, 1) with slopes of 1 make a straight line, so a curve read at the day
// fraction returns that fraction.
plat::AnimationCurve rising() {
    return plat::AnimationCurve({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}});
}

// The map's environment: the sun, the two cloud sprites, the ambience source, linear ramps
// for every gradient and curve, a day and a night clip.
void buildMap(plat::Engine& e) {
    // Created ahead of the environment so that playerId is set by the time the day cycle reads it.
    e.createObject("Room")->addComponent<PlayerNumber>();
    plat::GameObject* sun = e.createObject("Sun");
    auto* light = sun->addComponent<plat::media::Light>();
    light->type = plat::media::LightType::Directional;
    plat::GameObject* clouds = e.createObject("Clouds");
    auto* c1 = e.createObject("Clouds1", clouds)->addComponent<plat::media::SpriteRenderer>();
    auto* c2 = e.createObject("Clouds2", clouds)->addComponent<plat::media::SpriteRenderer>();
    plat::GameObject* lowClouds = e.createObject("LowQualityClouds");
    // Starts hidden, as does the far terrain, so finding either one active after loading shows
    // that the day cycle turned it on.
    lowClouds->setActive(false);
    lowClouds->addComponent<plat::media::MeshRenderer>()->setMaterial(
        std::make_shared<plat::media::Material>("CloudLayer", "Unlit/Texture"));
    lowClouds->addComponent<CloudsScroll>()->scrollSpeed = 2.0f;
    plat::GameObject* far = e.createObject("FarTerrain");
    far->setActive(false);

    plat::GameObject* o = e.createObject("Environment");
    // Kept inactive while components are added and fields filled in. Activating it at the end lets
    // the manager's creation step see the complete setup; without this it could run before
    // sunLight or the gradients are set.
    o->setActive(false);
    o->addComponent<plat::net::NetworkView>(kEnvironmentView);
    auto* source = o->addComponent<plat::media::AudioSource>();
    // With automatic play off, a playing source in the tests means that the day cycle started it.
    source->playOnAwake = false;
    source->setLoop(true);
    auto* env = o->addComponent<EnvironmentManager>();
    env->startTime = 8.0f;
    env->cycleDuration = 30.0f;  // forced to 600 whatever is authored
    env->seaLevel = -2.5f;
    env->sunLight = light;
    env->lowQualSkybox = std::make_shared<plat::media::Material>("SkyLow", "Skybox/Procedural");
    env->lowQualClouds = lowClouds;
    env->bgTerrain = far;
    env->clouds1 = c1;
    env->clouds2 = c2;
    env->daySound = plat::media::makeClip("Day", 30.0f);
    env->nightSound = plat::media::makeClip("Night", 30.0f);
    env->ambientColor = env->skyColor = env->cloudsColor = blackToWhite();
    env->sunIntensity = env->skyExposure = env->skyAtmThickness = rising();
    o->setActive(true);
}

// The expected sun rotation: the hour's angle is the pitch, while the yaw stays at -75 degrees all
// day.
glm::quat sunRotation(float angle) {
    return plat::euler::toQuat(glm::vec3(angle, -75.0f, 0.0f));
}

// ---- one device ----

class DayCycleTest : public ::testing::Test {
  protected:
    DayCycleTest() {
        plat::useAuthoredData(fx.device(), registry(), plat::defaultAssetsRoot());
        fx.engine().registerScene("DayMap", buildMap);
        client().setOfflineMode(true);
    }
    // The step has zero length so that start runs without moving the clock. Tests can then expect
    // exactly the authored start time after loading.
    void load() {
        EXPECT_TRUE(fx.engine().loadScene("DayMap"));
        fx.step(0.0f);  // start
    }
    plat::net::Client& client() { return fx.device().subsystem<plat::net::Client>(); }
    EnvironmentManager& env() { return *EnvironmentManager::instance.get(); }
    plat::media::Light& sun() { return *env().sunLight; }
    plat::media::AudioSource& ambience() { return *env().ambienceSource; }
    // Steps zero-length frames until the next sky refresh frame has run.
    void toRefreshFrame() {
        // Steps before it tests, so it moves on to a later refresh frame even when the current
        // frame is one. The interval is read again on each pass because a test may change it; it
        // must be above zero, being the divisor.
        do {
            fx.step(0.0f);
        } while (plat::Time::frameCount() % static_cast<uint64_t>(env().skyRenderInterval) != 0);
    }

    test::DeviceFixture fx;
};

TEST_F(DayCycleTest, CreationForcesTheDayLengthAndShowsTheStartTime) {
    load();
    EXPECT_FLOAT_EQ(env().cycleDuration, 600.0f);
    // 24 hours over 600 seconds is 0.04 hours a second, the rate behind the other clock figures
    // here.
    EXPECT_FLOAT_EQ(env().hoursPerSecond, 0.04f);
    EXPECT_NEAR(env().currentTime, 8.0f, 1e-6f);
    // The low-quality sky is in use, animated, with its clouds.
    EXPECT_TRUE(env().animateSky);
    EXPECT_EQ(plat::media::RenderSettings::current().skybox, env().lowQualSkybox);
    EXPECT_EQ(env().skyMaterial, env().lowQualSkybox);
    EXPECT_TRUE(env().lowQualClouds->activeSelf());
    EXPECT_TRUE(env().bgTerrain->activeSelf());
    // At 8:00 the day fraction is one third, which the linear ramps pass on to the light checks
    // below. The sun climbs 15 degrees an hour from 0 at 7:00, so one hour gives 15.
    EXPECT_FLOAT_EQ(env().dayFraction, 8.0f / 24.0f);
    EXPECT_FLOAT_EQ(env().sunAngle, 15.0f);
    EXPECT_NEAR(plat::media::RenderSettings::current().ambientLight.r, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(sun().intensity, 1.0f / 3.0f, 1e-5f);
    // Ten minutes of play make one day.
    fx.steps(600, 0.5f);
    // 600 steps of 0.5 s are 300 s, half of the 600 s day, so the clock gains 12 hours.
    EXPECT_NEAR(env().currentTime, 8.0f + 12.0f, 1e-3f);
}

TEST_F(DayCycleTest, TheLowQualityCloudLayerScrollsWithItsSpeed) {
    load();
    auto* layer = env().lowQualClouds->getComponent<plat::media::MeshRenderer>();
    fx.steps(4, 0.5f);  // 2 s at speed 2: 0.4
    // Only y moves, by a tenth of speed times seconds: 2 * 2 * 0.1 = 0.4.
    EXPECT_NEAR(layer->material()->getTextureOffset("_MainTex").x, 0.0f, 1e-6f);
    EXPECT_NEAR(layer->material()->getTextureOffset("_MainTex").y, 0.4f, 1e-5f);
}

TEST_F(DayCycleTest, TheClockWrapsToExactlyMidnight) {
    load();
    env().SetTime(23.99f);
    fx.step(2.0f);  // 0.08 hours past 23.99
    // 23.99 + 0.08 is 24.07, yet the clock lands on 0 and the extra 0.07 is dropped. The next
    // second confirms it: the clock reads 0.04, where a carried remainder would give 0.11.
    EXPECT_FLOAT_EQ(env().currentTime, 0.0f);
    fx.step(1.0f);
    EXPECT_NEAR(env().currentTime, 0.04f, 1e-6f);
}

TEST_F(DayCycleTest, TheSunAngleAndTheAmbienceFollowTheHour) {
    load();
    struct Case {
        float hours;
        float angle;
        const char* clip;
    };
    // The angle is (hours - 7) * 15, plus 360 when negative: midnight gives -105, so 255. The
    // clips bracket both changes: day still plays at 20:00 and night at 20:30, night still plays
    // at 5:30 and day at 5:45.
    const Case cases[] = {
        {7.0f, 0.0f, "Day"},     {13.0f, 90.0f, "Day"},    {19.0f, 180.0f, "Day"},
        {20.0f, 195.0f, "Day"},  {20.5f, 202.5f, "Night"}, {0.0f, 255.0f, "Night"},
        {5.5f, 337.5f, "Night"}, {5.75f, 341.25f, "Day"},
    };
    for (const Case& c : cases) {
        // SetTime changes the ambience only on a refresh frame, so each case first steps to one.
        // The steps have zero length and leave the clock alone.
        toRefreshFrame();
        env().SetTime(c.hours);
        EXPECT_NEAR(env().sunAngle, c.angle, 1e-3f) << c.hours;
        // The same rotation whichever sign the quaternion takes.
        EXPECT_GT(std::abs(glm::dot(sun().transform().rotation(), sunRotation(c.angle))),
                  1.0f - 1e-5f)
            << c.hours;
        ASSERT_NE(ambience().clip(), nullptr);
        EXPECT_EQ(ambience().clip()->name, c.clip) << c.hours;
        EXPECT_TRUE(ambience().isPlaying());
    }
}

TEST_F(DayCycleTest, SetTimeChangesLightAndSunAtOnceButTheAmbienceAtTheNextRefresh) {
    load();
    // Any interval above 1 leaves frames between refreshes; with 7, the single step after a
    // refresh frame is sure to land on one of them.
    env().skyRenderInterval = 7;
    toRefreshFrame();
    env().SetTime(12.0f);
    ASSERT_EQ(ambience().clip()->name, "Day");
    fx.step(0.0f);  // not a refresh frame
    ASSERT_NE(plat::Time::frameCount() % 7, 0u);
    env().SetTime(22.0f);
    EXPECT_NEAR(plat::media::RenderSettings::current().ambientLight.r, 22.0f / 24.0f, 1e-5f);
    EXPECT_NEAR(sun().intensity, 22.0f / 24.0f, 1e-5f);
    EXPECT_NEAR(env().sunAngle, 225.0f, 1e-4f);
    EXPECT_EQ(ambience().clip()->name, "Day");
    // No further SetTime is made: the refresh itself picks the clip from the current hour.
    toRefreshFrame();
    EXPECT_EQ(ambience().clip()->name, "Night");
}

TEST_F(DayCycleTest, TheSkyAndCloudsFollowTheClockOnlyWithTheLowQualitySky) {
    // Set before loading, because the choice between the authored sky and the low-quality one is
    // made while the map starts.
    GameSettings::skyQuality = 1;
    auto authored = std::make_shared<plat::media::Material>("SkyHigh", "Skybox/Procedural");
    plat::media::RenderSettings::current().skybox = authored;
    load();
    EXPECT_FALSE(env().animateSky);
    EXPECT_EQ(plat::media::RenderSettings::current().skybox, authored);
    EXPECT_FALSE(env().lowQualClouds->activeSelf());
    env().SetTime(18.0f);
    // The property was never written, which shows more than an unchanged colour would: the day
    // cycle did not touch this material at all.
    EXPECT_FALSE(authored->hasProperty("_SkyTint"));
    EXPECT_FLOAT_EQ(env().clouds1->color.r, 1.0f);  // the sprite's own white
    EXPECT_NEAR(sun().intensity, 0.75f, 1e-5f);     // light and sun still follow
    EXPECT_NEAR(plat::media::RenderSettings::current().ambientLight.g, 0.75f, 1e-5f);

    GameSettings::skyQuality = 0;
    // Loading again makes a new environment that reads the changed quality, so env() now refers to
    // a different object from the one above.
    load();
    env().SetTime(18.0f);
    plat::media::Material& sky = *env().skyMaterial;
    EXPECT_NEAR(sky.getColor("_SkyTint").b, 0.75f, 1e-5f);
    EXPECT_NEAR(sky.getFloat("_Exposure"), 0.75f, 1e-5f);
    EXPECT_NEAR(sky.getFloat("_AtmosphereThickness"), 0.75f, 1e-5f);
    EXPECT_NEAR(env().clouds1->color.r, 0.75f, 1e-5f);
    EXPECT_NEAR(env().clouds2->color.r, 0.75f, 1e-5f);
}

TEST_F(DayCycleTest, TheMovementAndTheRipplesTakeTheMapsSeaLevel) {
    load();
    plat::GameObject* body = fx.engine().createObject("Body");
    // Held inactive until both components have their own sea levels, so that the map's value has
    // something to replace when they start. The 40 differs from the map's -2.5, so a value left
    // alone would show.
    body->setActive(false);
    auto* movement =
        fx.engine().createObject("Movement", body)->addComponent<FirstPersonController>();
    movement->oceanHeight = 40.0f;
    auto* ripples = fx.engine().createObject("Ripples", body)->addComponent<WaterRipples>();
    ripples->seaLevel = 40.0f;
    body->transform().setPosition({3, 12, 4});
    body->setActive(true);
    fx.step(0.0f);
    EXPECT_FLOAT_EQ(movement->oceanHeight, -2.5f);
    // The ripples lie 0.01 above the sea level of -2.5. Their height comes from the sea and not
    // from the body, which stands at y = 12.
    EXPECT_FLOAT_EQ(ripples->surfaceY, -2.49f);
    EXPECT_FLOAT_EQ(ripples->transform().position().y, -2.49f);
}

TEST(DayCycle, TheSkyRefreshIntervalComesFromTheSkySmoothness) {
    struct Case {
        float smoothness;
        int interval;
    };
    // The rows fit |105 - 10 * s|, where s is the smoothness cut to a whole number: 7.9 becomes 7
    // and gives 35, while 20 gives -95 and so 95. The rows for 1e9 and -infinity fit s held at
    // 1000 and -1000; +infinity and NaN give the same as 0. No whole s makes the result 0, so it
    // can serve as a divisor.
    const Case cases[] = {{0.0f, 105},  {10.0f, 5},  {7.9f, 35},   {kInf, 105},   {kNaN, 105},
                          {-3.0f, 135}, {20.0f, 95}, {1e9f, 9895}, {-kInf, 10105}};
    for (const Case& c : cases)
        EXPECT_EQ(EnvironmentManager::RenderInterval(c.smoothness), c.interval) << c.smoothness;
}

TEST_F(DayCycleTest, TheSetTimeRefusesNonFiniteTimesAndTakesOutOfRangeOnesToMidnight) {
    load();
    env().SetTime(14.0f);
    for (float bad : {kNaN, kInf, -kInf}) {
        env().SetTime(bad);
        EXPECT_FLOAT_EQ(env().currentTime, 14.0f);
    }
    for (float outside : {24.0f, 30.0f, -0.5f}) {
        // Back to 14 before each case, so that the 0 comes from this call and not from the one
        // before. 24 itself counts as outside: the day runs from 0 up to but not including 24.
        env().SetTime(14.0f);
        env().SetTime(outside);
        EXPECT_FLOAT_EQ(env().currentTime, 0.0f) << outside;
    }
}

TEST_F(DayCycleTest, TheHostsSaveStoresTheClockInTheWorld) {
    auto world = std::make_shared<SaveData>();
    SaveData::current = world;
    load();
    env().SetTime(17.25f);
    env().SaveTime();
    EXPECT_FLOAT_EQ(world->serverData->time, 17.25f);
    // Takes away the part of the save that holds the time. SaveTime must then log and return
    // instead of following the null pointer.
    world->serverData = nullptr;
    env().SaveTime();  // logged, nothing to write into
    EXPECT_TRUE(fx.device().log().contains("the time is not saved"));
}

// ---- a host and two clients ----

class TimeSyncTest : public ::testing::Test {
  protected:
    // All three devices get the same types and scene, so a map loaded by the host can be built by
    // the clients as well.
    TimeSyncTest() {
        net.useAuthoredData(registry());
        net.registerScene("DayMap", buildMap);
    }
    // The instance is looked up per device, so the scope must be active during the lookup. The
    // reference outlives the scope but not that device's environment: a reload or destroy ends it.
    EnvironmentManager& env(size_t i) {
        plat::DeviceScope scope(net.device(i));
        return *EnvironmentManager::instance.get();
    }
    float timeOn(size_t i) { return env(i).currentTime; }
    // Changes the clock on one device only; SetTime sends nothing to the others. The tests rely on
    // this to set the devices apart.
    void setTime(size_t i, float hours) {
        plat::DeviceScope scope(net.device(i));
        env(i).SetTime(hours);
    }
    // Sends a call from device i through the environment's own view, with whatever arguments the
    // test picks, so a client can send calls that only the host is meant to make.
    void rpc(size_t i, const std::string& method, plat::net::RpcTarget target,
             plat::ValueArray args) {
        plat::DeviceScope scope(net.device(i));
        net.client(i).findView(kEnvironmentView)->rpc(method, target, std::move(args));
    }
    bool logged(size_t i, const std::string& text) { return net.device(i).log().contains(text); }

    test::NetDevices net{3};
};

TEST_F(TimeSyncTest, ALateJoinerTakesTheHostsTimeAndAnswersForOthersAreIgnored) {
    ASSERT_TRUE(net.host("room", "DayMap", test::NetDevices::roomOf(4)));
    net.steps(2);
    // Well away from the start time of 8, so a joiner that reads 15 can only have it from the
    // host.
    setTime(0, 15.0f);
    ASSERT_TRUE(net.join(1, "room", "DayMap"));
    net.steps(5);
    EXPECT_NEAR(timeOn(1), timeOn(0), 1e-3f);
    EXPECT_NEAR(timeOn(1), 15.0f, 0.01f);

    // Client 1 drifts; the answer to the next joiner is not for it.
    setTime(1, 3.0f);
    setTime(0, 11.0f);
    ASSERT_TRUE(net.join(2, "room", "DayMap"));
    net.steps(5);
    EXPECT_NEAR(timeOn(2), timeOn(0), 1e-3f);
    EXPECT_NEAR(timeOn(2), 11.0f, 0.01f);
    EXPECT_NEAR(timeOn(1), 3.0f, 0.01f);
}

TEST_F(TimeSyncTest, AClientWithoutAnAnswerRunsFromTheStartTime) {
    ASSERT_TRUE(net.host("room", "DayMap"));
    net.steps(2);
    setTime(0, 15.0f);
    // The host has no day cycle by the time the request arrives.
    {
        plat::DeviceScope scope(net.device(0));
        // The step that follows lets the removal finish before client 1 joins and asks for the
        // time.
        net.device(0).engine().destroy(&env(0).gameObject());
    }
    net.steps(1);
    ASSERT_TRUE(net.join(1, "room", "DayMap"));
    net.steps(5);
    // The client keeps the authored 8:00 and runs on from there; the host's 15:00 never reached
    // it.
    EXPECT_NEAR(timeOn(1), 8.0f, 0.01f);
}

TEST_F(TimeSyncTest, TheHostsMidnightBringsEveryClientBackInStep) {
    ASSERT_TRUE(net.hostAndJoin("room", "DayMap"));
    net.steps(5);
    setTime(1, 6.0f);
    setTime(2, 20.0f);
    // 0.001 hours before midnight is 0.025 s of play, so the host wraps within the next few steps.
    // The clients stand at 6 and 20, too far from midnight to reach it by themselves.
    setTime(0, 23.999f);
    net.steps(3);
    EXPECT_LT(timeOn(0), 0.01f);
    EXPECT_LT(timeOn(1), 0.01f);
    EXPECT_LT(timeOn(2), 0.01f);
    // A client's own midnight sends nothing.
    setTime(0, 12.0f);
    setTime(1, 23.999f);
    net.steps(3);
    EXPECT_NEAR(timeOn(0), 12.0f, 0.01f);
    EXPECT_LT(timeOn(1), 0.01f);
    // Client 2 still runs on from the host's midnight, and the host stays at noon: client 1's wrap
    // moved neither.
    EXPECT_NEAR(timeOn(2), 0.0f, 0.01f);
}

TEST_F(TimeSyncTest, TimeCallsFromANonMasterAreDropped) {
    ASSERT_TRUE(net.hostAndJoin("room", "DayMap"));
    net.steps(5);
    setTime(0, 10.0f);
    // Each clock gets its own value, so the reading on client 2 tells what reached it: 18 from
    // client 1's calls, 10 from an answer by the host, 4 if neither was taken.
    setTime(2, 4.0f);
    const int actor2 = net.client(2).localActor();
    rpc(1, "SyncTime", plat::net::RpcTarget::Others, {plat::Value(18.0f)});
    // Names client 2's own number, so the call is not ignored as meant for another player; what
    // remains to refuse it is that the sender is not the master.
    rpc(1, "ReceiveTimeFromHost", plat::net::RpcTarget::Others,
        {plat::Value(static_cast<int32_t>(actor2)), plat::Value(18.0f)});
    // Asking the host on another client's behalf gets no answer.
    rpc(1, "TimeRequestedFromClient", plat::net::RpcTarget::Host,
        {plat::Value(static_cast<int32_t>(actor2))});
    net.steps(5);
    EXPECT_NEAR(timeOn(0), 10.0f, 0.01f);
    EXPECT_NEAR(timeOn(2), 4.0f, 0.01f);
    // The log is read on the receiving device, since that is where each call is refused.
    EXPECT_TRUE(logged(0, "SyncTime"));
    EXPECT_TRUE(logged(2, "ReceiveTimeFromHost"));
    EXPECT_TRUE(logged(0, "TimeRequestedFromClient"));
    // A client asking for itself is answered.
    rpc(2, "TimeRequestedFromClient", plat::net::RpcTarget::Host,
        {plat::Value(static_cast<int32_t>(actor2))});
    net.steps(5);
    // The same request is now sent by the client it names, so the host answers and client 2 gives
    // up its 4:00 for the host's time.
    EXPECT_NEAR(timeOn(2), timeOn(0), 1e-3f);
}

TEST_F(TimeSyncTest, TheHostsNonFiniteTimesAreDroppedAndOutOfRangeOnesBecomeMidnight) {
    ASSERT_TRUE(net.hostAndJoin("room", "DayMap"));
    net.steps(5);
    const int actor1 = net.client(1).localActor();
    struct Case {
        float sent;
        bool kept;  // the client keeps its own clock
    };
    // The same rule as for a local SetTime: non-finite times leave the clock alone, while finite
    // ones outside the day become midnight. 24 is again outside.
    const Case cases[] = {{kNaN, true},   {kInf, true},   {-kInf, true},
                          {30.0f, false}, {24.0f, false}, {-2.0f, false}};
    for (const Case& c : cases) {
        // Both calls that carry a time to clients are tried. They differ in their arguments:
        // ReceiveTimeFromHost also takes the number of the player it is meant for, here client 1,
        // so that it is not skipped.
        for (const char* call : {"SyncTime", "ReceiveTimeFromHost"}) {
            // Back to 9 before each call, so a clock still near 9 means this time was dropped and
            // one near 0 means it was taken as midnight.
            setTime(1, 9.0f);
            if (std::string(call) == "SyncTime") {
                rpc(0, call, plat::net::RpcTarget::Others, {plat::Value(c.sent)});
            } else {
                rpc(0, call, plat::net::RpcTarget::Others,
                    {plat::Value(static_cast<int32_t>(actor1)), plat::Value(c.sent)});
            }
            net.steps(3);
            if (c.kept) {
                EXPECT_NEAR(timeOn(1), 9.0f, 0.01f) << call << " " << c.sent;
            } else {
                EXPECT_LT(timeOn(1), 0.01f) << call << " " << c.sent;
            }
        }
    }
}

}  // namespace
