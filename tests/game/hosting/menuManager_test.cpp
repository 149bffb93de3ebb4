/*
 * Checks how the menu moves between screens: direct and delayed switches, the message carried into
 * the next menu start, and the connection badge. Switches are made by name, while listeners and
 * the canvas list use the index found in menuIndexByName. Delays pass only as frames are stepped,
 * so the timed tests stop shortly before or after the moment of a switch.
 */
#include <gtest/gtest.h>

#include "game/hosting/PendingMenuMessage.h"
#include "game/ui/BlackBackgroundScript.h"
#include "platform/core/version.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "tests/game/hosting/menu_test_support.h"

namespace {

using menutest::kScreens;
using menutest::MenuDevices;

struct Menu : ::testing::Test {
    MenuDevices m{1};
    void SetUp() override {
        m.loadMenus();
        m.step();
    }
    menuManager& menu() { return *m.menu(0); }
    void show(const std::string& name) {
        m.on(0, [&] { menu().setMenuActive(name); });
    }
};

TEST_F(Menu, OneScreenShowsAtATimeAndEverySwitchIsAnnounced) {
    EXPECT_EQ(m.screen(0), "MainScreen");
    std::vector<int> changes;
    menu().OnMenuChange.subscribe([&](int index) { changes.push_back(index); });
    show("HostScreen");
    show("HostScreen");  // shown again: switched off and on, announced again
    // An unknown name changes nothing and is not announced, so the list below holds two entries
    // and not three.
    show("NoSuchScreen");
    int host = menu().menuIndexByName.at("HostScreen");
    EXPECT_EQ(changes, (std::vector<int>{host, host}));
    // Counting the enabled canvases catches an old screen left on, which a look at the current one
    // alone would miss.
    int enabled = 0;
    for (auto& canvas : menu().menuCanvases)
        enabled += canvas->enabled();
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(menu().menuCanvases[host]->enabled());
    // The host screen is shown over the underlay, the main screen is not.
    EXPECT_FLOAT_EQ(menu().blackUnderlay->targetAlpha, 0.8f);
    show("MainScreen");
    EXPECT_FLOAT_EQ(menu().blackUnderlay->targetAlpha, 0.0f);
}

TEST_F(Menu, ADelayedSwitchIsNotCancelledByLaterFeedbackButIsByTheLoadingScreen) {
    m.on(0, [&] {
        menu().displayFeedbackText("first");
        menu().setMenuDelayed("HostScreen", 1.0f);
    });
    m.run(0.5f);
    m.on(0, [&] { menu().displayFeedbackText("second"); });
    EXPECT_EQ(m.feedback(0), "second");
    // 30 and 33 frames make 1.05 seconds since the delayed switch was requested. Had the second
    // feedback cancelled or restarted it, the feedback screen would still be up.
    m.run(0.55f);
    EXPECT_EQ(m.screen(0), "HostScreen");

    m.on(0, [&] {
        menu().displayFeedbackText("creating server...");
        menu().setMenuDelayed("MainScreen", 1.0f);
        menu().setMenuDelayed("JoinScreen", 2.0f);
    });
    show("LoadingScreen");
    // Long enough for both delays, 1 and 2 seconds, to run out; either surviving switch would
    // replace the loading screen.
    m.run(3.0f);
    EXPECT_EQ(m.screen(0), "LoadingScreen");
}

TEST(MenuMessage, APendingMessageShowsOnceAtTheNextMenuStart) {
    MenuDevices m(1);
    // The message is set before a menu exists and has to wait for one to start.
    m.on(0, [] {
        PendingMenuMessage::SetPendingMessage(
            "There's a player with the same username on the server");
    });
    m.loadMenus();
    m.step();
    EXPECT_EQ(m.screen(0), "FeedBackScreen");
    EXPECT_EQ(m.feedback(0), "There's a player with the same username on the server");
    // 207 frames, then 6 more: the switch to the main screen falls between about 3.45 and 3.55
    // seconds.
    m.run(3.45f);
    EXPECT_EQ(m.screen(0), "FeedBackScreen");
    m.run(0.1f);
    EXPECT_EQ(m.screen(0), "MainScreen");
    // The menu has already taken the message, so a second take finds nothing and the reload below
    // starts on the main screen.
    m.on(0, [] { EXPECT_EQ(PendingMenuMessage::TakePendingMessage(), ""); });

    m.loadMenus();
    m.step();
    EXPECT_EQ(m.screen(0), "MainScreen");
    EXPECT_EQ(m.feedback(0), "");
}

TEST_F(Menu, TheBadgeFollowsTheConnectionStatus) {
    struct Case {
        int code;
        const char* text;
        plat::Color color;
        bool online;
    };
    auto* playOnline = menu().playOnlineBtn.get();
    auto* overlay = menu().playBtnNoConnectionOverlay.get();
    // Online stands between the two offline states, so the button and its overlay are tested in
    // both directions.
    for (const Case& c : {Case{1, "离线", {1, 0, 0, 1}, false}, Case{3, "在线", {0, 1, 0, 1}, true},
                          Case{2, "连接", {1, 0.92156863f, 0.015686275f, 1}, false}}) {
        m.on(0, [&] { menu().setConnectionStatus(c.code); });
        EXPECT_EQ(m.badge(0), c.text);
        EXPECT_EQ(menu().statusImg->color, c.color);
        EXPECT_EQ(playOnline->interactable, c.online);
        EXPECT_EQ(overlay->activeSelf(), !c.online);
        EXPECT_EQ(menu().isOnline, c.online);
    }
    // A code outside the three cases; the badge reads the same as after code 2 just before.
    m.on(0, [&] { menu().setConnectionStatus(7); });
    EXPECT_EQ(m.badge(0), "连接");
}

TEST_F(Menu, TheVersionLabelShowsTheGamesVersion) {
    EXPECT_EQ(m.text(0, kScreens + "MainScreen/Version"),
              std::string("  ") + plat::kGameVersion + " !");
}

}  // namespace
