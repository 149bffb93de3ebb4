// The map's shared components as the scene authors them: layer masks, the event hub and
// the spawn markers.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/common/CustomEventsHandler.h"
#include "game/common/LayerMasks.h"
#include "game/common/SpawnPoints.h"
#include "platform/core/binding.h"
#include "platform/core/engine.h"
#include "tests/game/common/common_test_support.h"

namespace {

using Calls = std::vector<std::string>;

// The masks are authored on a component in the fixture's map and read through statics, so they
// hold the expected values only after that scene has loaded.
TEST(LayerMasksTest, TheAuthoredMasksBecomeTheStatics) {
    CommonFixture fx;
    ASSERT_TRUE(fx.engine().loadScene("Map"));
    // Turns layer numbers into a bit mask, one bit per layer: {0, 12} gives 1 + 4096 = 4097.
    auto bits = [](std::initializer_list<int> layers) {
        uint32_t b = 0;
        for (int l : layers)
            b |= 1u << l;
        return plat::LayerMask{b};
    };
    EXPECT_EQ(LayerMasks::staticStuffMask.get(), bits({0, 12}));
    EXPECT_EQ(LayerMasks::shootLayerMask.get(), bits({0, 9, 10, 11, 12}));
    EXPECT_EQ(LayerMasks::zombiesOnly.get(), bits({10}));
    EXPECT_EQ(LayerMasks::playersOnly.get(), bits({11}));
    EXPECT_EQ(LayerMasks::terrainOnly.get(), bits({12}));
}

// Records what the hub's events deliver; subscribes when it starts, as the radio and emote
// players do.
struct HubListener : plat::Component {
    Calls heard;
    // Subscribing happens at start, not when the component is added, so a test must step the
    // engine once before the listener hears anything.
    void start() override {
        CustomEventsHandler::OnToggleRadio->subscribe(this, &HubListener::toggle);
        CustomEventsHandler::OnRadioNext->subscribe(this, &HubListener::next);
        CustomEventsHandler::OnRadioPrevious->subscribe(this, &HubListener::previous);
        CustomEventsHandler::OnRadioSet->subscribe(this, &HubListener::set);
        CustomEventsHandler::OnEmotePlay->subscribe(this, &HubListener::emote);
    }
    void toggle() { heard.push_back("toggle"); }
    void next() { heard.push_back("next"); }
    void previous() { heard.push_back("previous"); }
    void set(bool on) { heard.push_back(on ? "set on" : "set off"); }
    void emote(int id) { heard.push_back("emote " + std::to_string(id)); }
};

// Raises each of the five events once in a fixed order, which the expected call lists repeat. The
// emote event is invoked directly, the others through their static raisers.
void raiseAll() {
    CustomEventsHandler::ToggleRadio();
    CustomEventsHandler::RadioNext();
    CustomEventsHandler::RadioPrevious();
    CustomEventsHandler::RadioSet(true);
    CustomEventsHandler::OnEmotePlay->invoke(7);
}

TEST(CustomEventsHandlerTest, RaisersReachSubscribersAndDoNothingWithoutThem) {
    CommonFixture fx;
    raiseAll();  // no hub, no subscribers
    ASSERT_TRUE(fx.engine().loadScene("Map"));
    // The hub now exists but nobody has subscribed, the second case in which raising must do
    // nothing.
    raiseAll();
    auto* listener = fx.engine().createObject("Radio")->addComponent<HubListener>();
    fx.step();
    raiseAll();
    EXPECT_EQ(listener->heard, (Calls{"toggle", "next", "previous", "set on", "emote 7"}));

    // On-screen buttons call the raisers through the hub placed in the scene.
    plat::GameObject* hub = fx.engine().find("Managers");
    listener->heard.clear();
    // The target is found by object, component name and method name, as an authored button stores
    // it. RadioSet is passed false here, hence "set off", while the other three take no argument.
    EXPECT_TRUE(plat::invoke({hub, "CustomEventsHandler", "RadioSet", false, false}));
    EXPECT_TRUE(plat::invoke({hub, "CustomEventsHandler", "ToggleRadio", {}, false}));
    EXPECT_TRUE(plat::invoke({hub, "CustomEventsHandler", "RadioNext", {}, false}));
    EXPECT_TRUE(plat::invoke({hub, "CustomEventsHandler", "RadioPrevious", {}, false}));
    EXPECT_EQ(listener->heard, (Calls{"set off", "toggle", "next", "previous"}));
}

TEST(CustomEventsHandlerTest, ASceneLoadDropsEverySubscriberMadeBeforeTheHub) {
    CommonFixture fx;
    ASSERT_TRUE(fx.engine().loadScene("Map"));
    plat::GameObject* survivorObject = fx.engine().createObject("Survivor");
    // This object outlives the scene load, so its silence afterwards can come only from its
    // subscriptions being dropped, not from its being destroyed.
    fx.engine().dontDestroyOnLoad(survivorObject);
    auto* survivor = survivorObject->addComponent<HubListener>();
    fx.engine().createObject("Radio")->addComponent<HubListener>();
    Calls freeCalls;
    // A plain function with no component behind it is dropped by the new hub as well. It captures
    // freeCalls by reference, so that list must outlive the subscription.
    CustomEventsHandler::OnEmotePlay->subscribe(
        [&](int id) { freeCalls.push_back("emote " + std::to_string(id)); });
    fx.step();

    ASSERT_TRUE(fx.engine().loadScene("Bare"));
    raiseAll();
    EXPECT_TRUE(survivor->heard.empty());  // survived the load, but the new hub dropped it
    EXPECT_TRUE(freeCalls.empty());
    EXPECT_EQ(fx.engine().find("Radio"), nullptr);

    // A listener that starts after the new hub hears all five events. The survivor stays silent
    // because its start ran before the load and does not run again.
    auto* fresh = fx.engine().createObject("Radio")->addComponent<HubListener>();
    fx.step();
    raiseAll();
    EXPECT_EQ(fresh->heard.size(), 5u);
    EXPECT_TRUE(survivor->heard.empty());
}

TEST(SpawnPointsTest, EveryChildMarkerInWorldPositionsAndARandomPick) {
    CommonFixture fx;
    ASSERT_TRUE(fx.engine().loadScene("Map"));
    // The parent stands at (100, 0, -50) turned 90 degrees: local x runs along world -z.
    const std::vector<glm::vec3> expected = {{100, 2, -50}, {100, 3, -60}, {120, 4, -50}};
    // The quarter turn sends local x to world -z and local z to world x, so an offset of 10 along
    // local x ends at z -60, and 20 along local z at x 120. Plain local positions would fail here.
    const std::vector<glm::vec3>& points = SpawnPoints::spawnPoints.get();
    ASSERT_EQ(points.size(), expected.size());  // the inactive marker counts too
    for (size_t i = 0; i < points.size(); ++i) {
        // The rotation leaves small rounding errors, so the points are compared by distance with a
        // tolerance.
        EXPECT_NEAR(glm::distance(points[i], expected[i]), 0.0f, 1e-4f) << i;
    }
    std::set<size_t> picked;
    for (int n = 0; n < 200; ++n) {
        glm::vec3 p = SpawnPoints::GetSpawnPoint();
        // Exact comparison is right here, because a pick must be one of the stored points and is
        // not calculated anew.
        auto it = std::find(points.begin(), points.end(), p);
        ASSERT_NE(it, points.end());
        picked.insert(static_cast<size_t>(it - points.begin()));
    }
    // With even picks among three markers, the chance of missing one in 200 tries is about 2e-35,
    // so this does not fail by bad luck.
    EXPECT_EQ(picked.size(), 3u);
}

TEST(SpawnPointsTest, NoMarkersOrNoMapGiveTheOrigin) {
    CommonFixture fx;
    EXPECT_EQ(SpawnPoints::GetSpawnPoint(), glm::vec3(0));  // before any map
    ASSERT_TRUE(fx.engine().loadScene("Map"));
    ASSERT_TRUE(fx.engine().loadScene("Bare"));
    // A map without markers replaces the earlier map's points with a single origin, so the list is
    // not empty and the random pick still has something to choose.
    EXPECT_EQ(SpawnPoints::spawnPoints.get(), (std::vector<glm::vec3>{glm::vec3(0)}));
    EXPECT_EQ(SpawnPoints::GetSpawnPoint(), glm::vec3(0));
}

}  // namespace
