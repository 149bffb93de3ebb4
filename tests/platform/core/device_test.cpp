/*
 * Checks that several devices can live in one process without sharing state, and that a device's
 * run repeats exactly for the same seed. A DeviceScope chooses the current device, and a
 * DeviceLocal variable then reads and writes that device's own slot, although it is declared once
 * for the program. The other tests cover random ranges, the log stream, stored preferences and
 * subsystems that join the frame loop. Devices are made afresh in each test, so their slots begin
 * at the declared initial values.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "tests/support/harness.h"

namespace {

// Spelled the way game code spells its static state.
struct OfflineMode {
    static plat::DeviceLocal<bool> offline;
};
plat::DeviceLocal<bool> OfflineMode::offline{false};
// The initial value differs from an int's default of 0, so a slot that missed it would be noticed.
plat::DeviceLocal<int> counter{7};

TEST(DeviceLocalTest, EachDeviceHasItsOwnSlot) {
    test::MultiDevice devices(2);
    {
        plat::DeviceScope scope(devices[0]);
        OfflineMode::offline = true;
        // This reads and writes the slot of device 0 only: it goes from 7 to 8, while device 1
        // still reads 7 below.
        counter = counter + 1;
    }
    {
        plat::DeviceScope scope(devices[1]);
        EXPECT_FALSE(OfflineMode::offline);
        EXPECT_EQ(counter.get(), 7);
        {
            plat::DeviceScope inner(devices[0]);  // scopes nest and restore
            EXPECT_TRUE(OfflineMode::offline);
            EXPECT_EQ(counter.get(), 8);
        }
        EXPECT_EQ(plat::Device::current(), &devices[1]);
    }
    // The outermost scope restores what was current before it, which is no device at all, since
    // MultiDevice does not make one current.
    EXPECT_EQ(plat::Device::current(), nullptr);
}

TEST(DeviceLocalTest, AStaticEventIsOneEventPerDevice) {
    static plat::DeviceLocal<plat::Event<int>> onSignal;
    test::MultiDevice devices(2);
    std::vector<std::string> heard;
    {
        plat::DeviceScope scope(devices[0]);
        onSignal->subscribe([&](int n) { heard.push_back("first " + std::to_string(n)); });
    }
    {
        plat::DeviceScope scope(devices[1]);
        EXPECT_TRUE(onSignal->empty());
        // Device 1 has no subscriber yet, so this raise reaches nobody. If the event were shared,
        // "first 1" would be heard.
        onSignal->invoke(1);
        onSignal->subscribe([&](int n) { heard.push_back("second " + std::to_string(n)); });
    }
    {
        plat::DeviceScope scope(devices[0]);
        onSignal->invoke(2);
        // The count of 1 shows that the subscription made on device 1 did not land here.
        EXPECT_EQ(onSignal.get().size(), 1u);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"first 2"}));
}

// GoogleTest runs the statement in a child process and matches the text against what it writes to
// stderr, so the abort does not end the test run. Suites whose names end in DeathTest are run
// before the others.
TEST(DeviceLocalDeathTest, NoCurrentDeviceAbortsWithAClearMessage) {
    EXPECT_DEATH((void)counter.get(), "no current device");
}

// Logs a random roll every few frames; the log is the device's observable history.
struct Roller : plat::Component {
    int frames = 0;
    void update() override {
        if (++frames % 5 == 0) {
            plat::logInfo("roll " + std::to_string(plat::Random::Range(0, 1000)) + " at " +
                          std::to_string(plat::Time::frameCount()));
        }
    }
};

// Runs two devices for 60 frames and returns their logs one device after the other. Each device
// rolls on every fifth frame, 60 / 5 = 12 times, so entries 0 to 11 belong to the first device and
// 12 to 23 to the second.
std::vector<std::string> runOnce(uint64_t seed) {
    test::MultiDevice devices(2, seed);
    for (size_t i = 0; i < devices.size(); ++i) {
        plat::DeviceScope scope(devices[i]);
        devices[i].engine().createObject("roller")->addComponent<Roller>();
    }
    devices.steps(60);
    std::vector<std::string> out;
    for (size_t i = 0; i < devices.size(); ++i) {
        for (auto& e : devices[i].log().recent())
            out.push_back(devices[i].name() + ": " + e.message);
    }
    return out;
}

TEST(DeviceTest, SameSeedStepsTheSameTwice) {
    auto first = runOnce(42);
    auto second = runOnce(42);
    // This has to be a fatal check, because entries 0 and 12 are indexed below. Those two are the
    // first rolls of each device, compared without their first nine characters so that the device
    // name in front does not decide the result.
    ASSERT_EQ(first.size(), 24u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, runOnce(43));
    // The two devices have different seeds, so they rolled differently.
    EXPECT_NE(first[0].substr(9), first[12].substr(9));
}

TEST(RandomTest, IntRangesExcludeTheMaximumFloatRangesIncludeIt) {
    plat::Random r(3);
    std::set<int> seen;
    // With only five possible values, 2000 draws are far more than enough to meet each of them,
    // and the fixed seed makes the outcome the same in each run.
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        float f = r.range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    // The values are -2, -1, 0, 1 and 2; 3 is excluded.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.range(4, 4), 4);
    // A range with nothing in it is not an error: both (4, 4) and (5, 1) return their first
    // argument.
    EXPECT_EQ(r.range(5, 1), 5);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

TEST(LogTest, StreamCarriesMessageStackAndKind) {
    test::DeviceFixture fx;
    std::vector<std::tuple<std::string, std::string, plat::LogKind>> got;
    int token = fx.device().log().subscribe([&](const std::string& m, const std::string& s,
                                                plat::LogKind k) { got.emplace_back(m, s, k); });
    struct Talker : plat::Component {
        void start() override {
            plat::logWarning("careful");
            plat::logError("broken");
            plat::logAssertion("assumed");
        }
    };
    fx.engine().createObject("talker")->addComponent<Talker>();
    // This is logged before the frame in which Talker starts, so it arrives first, and its stack
    // is empty because no component is running.
    plat::logInfo("outside");
    fx.step();
    fx.device().log().unsubscribe(token);
    plat::logInfo("not streamed");
    // One line from outside and three from Talker make four; the line logged after unsubscribe is
    // missing.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_tuple(std::string("outside"), std::string(), plat::LogKind::Log));
    EXPECT_EQ(got[1], std::make_tuple(std::string("careful"), std::string("talker/Talker.start"),
                                      plat::LogKind::Warning));
    EXPECT_EQ(std::get<2>(got[2]), plat::LogKind::Error);
    EXPECT_EQ(std::get<2>(got[3]), plat::LogKind::Assertion);
}

}  // namespace

namespace {

TEST(DeviceTest, EachDeviceHasItsOwnDataFolderAndPreferences) {
    test::MultiDevice devices(2);
    devices[0].prefs().setString("username", "Player12345");
    EXPECT_FALSE(devices[1].prefs().hasKey("username"));
    EXPECT_NE(devices[0].data().root(), devices[1].data().root());
    // A device opened on the same folder later reads what the first stored.
    plat::DeviceOptions o;
    o.dataDir = devices[0].data().root();
    o.echoLog = false;
    // The first device is still open at this point, so the stored value must be readable from the
    // folder without waiting for that device to close.
    plat::Device again(o);
    EXPECT_EQ(again.prefs().getString("username"), "Player12345");
}

}  // namespace

namespace {

// The constructor joins the frame loop and the destructor leaves it, so the device does not keep a
// pointer to a dead system. The device must therefore still be usable when the destructor runs.
struct Counter : plat::FrameSystem {
    explicit Counter(plat::Device& d) : device(d) { d.addSystem(this); }
    ~Counter() override { device.removeSystem(this); }
    void physicsStep(float) override { ++physics; }
    void layout() override { ++layouts; }
    plat::Device& device;
    int physics = 0;
    int layouts = 0;
};

TEST(DeviceTest, SubsystemsAreMadeOnceAndJoinTheFrameLoop) {
    test::DeviceFixture fx;
    // findSubsystem only looks and returns null if there is none, whereas subsystem makes the
    // object on first use and returns the same one afterwards.
    EXPECT_EQ(fx.device().findSubsystem<Counter>(), nullptr);
    Counter& c = fx.device().subsystem<Counter>();
    EXPECT_EQ(&fx.device().subsystem<Counter>(), &c);
    fx.step(0.05f);
    // A frame of 0.05 s holds two whole physics steps of 0.02 s, with 0.01 s left over, while
    // layout runs once however long the frame is.
    EXPECT_EQ(c.physics, 2);
    EXPECT_EQ(c.layouts, 1);
}

}  // namespace
