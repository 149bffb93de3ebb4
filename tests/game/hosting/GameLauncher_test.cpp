/*
 * Drives the main menu on simulated devices and checks what the launcher does with the user name,
 * the region, the connection and the rooms it creates or joins. A test builds a fresh MenuDevices
 * and sets preferences or the connector before loading the menus, because the launcher uses them
 * as it starts. It then clicks, types or calls the launcher inside m.on, lets time pass with step,
 * run or stepUntil, and compares feedback text, screen, badge and client state. Launcher state and
 * ad grants are per-device statics, so they too are read inside m.on.
 */
#include <gtest/gtest.h>

#include <regex>

#include "game/common/PrefKeys.h"
#include "game/hosting/MenuAdsManager.h"
#include "game/hosting/OfflineMode.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/hosting/maxPlayersHandler.h"
#include "platform/core/version.h"
#include "tests/game/hosting/menu_test_support.h"

namespace {

using menutest::kScreens;
using menutest::MenuDevices;

const std::string kHost = kScreens + "HostScreen/";
const std::string kJoin = kScreens + "JoinScreen/";
const std::string kUsername = kScreens + "MainScreen/UsernameField";

TEST(GameLauncher, TheUserNameIsLoadedOrMadeAndIsTheNickname) {
    struct Case {
        const char* stored;  // null: nothing stored
        bool generated;
    };
    // A null skips the write below, so the key is absent. The text "usernameNotSet" counts as
    // absent too and leads to a generated name, while "Ann" is kept as it is.
    for (Case c : {Case{nullptr, true}, Case{"usernameNotSet", true}, Case{"Ann", false}}) {
        MenuDevices m(1, 7);
        if (c.stored) m.device(0).prefs().setString(PrefKeys::usernameKey, c.stored);
        m.loadMenus();
        std::string shown = m.text(0, kUsername);
        if (c.generated) {
            EXPECT_TRUE(std::regex_match(shown, std::regex("Player[0-9]{5}"))) << shown;
        } else {
            EXPECT_EQ(shown, c.stored);
        }
        // A generated name is written back as well, so preference, field and nickname agree after
        // the start.
        EXPECT_EQ(m.device(0).prefs().getString(PrefKeys::usernameKey), shown);
        EXPECT_EQ(m.client(0).nickname(), shown);
    }
}

TEST(GameLauncher, ATypedUserNameLosesItsSpacesButKeepsOtherWhiteSpace) {
    MenuDevices m(1);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    // Four plain spaces go: one in front, two inside and one at the end. The no-break space U+00A0
    // stays, although it also looks like a space.
    m.on(0, [&] { m.launcher(0)->usernameField->setText(" Zed\u00A0the  Brave "); });
    m.on(0, [&] { m.launcher(0)->_updateUsername(); });
    EXPECT_EQ(m.text(0, kUsername), "Zed\u00A0theBrave");
    EXPECT_EQ(m.client(0).nickname(), "Zed\u00A0theBrave");
    EXPECT_EQ(m.device(0).prefs().getString(PrefKeys::usernameKey), "Zed\u00A0theBrave");
}

TEST(GameLauncher, TheStoredRegionFixesTheConnectionsRegion) {
    struct Case {
        bool stored;
        float index;
        std::string fixed;  // the fixed region of the connection, "" for none
        float storedAfter;  // "currentRegion" once started
    };
    // The menu lists eu, us and asia; the authored default region is eu.
    for (const Case& c :
         {Case{false, 0, "eu", 99}, Case{true, 1, "us", 1}, Case{true, 2.7f, "asia", 2.7f},
          Case{true, 3, "", 0}, Case{true, -1, "", 0}}) {
        // The stored float is an index with its fraction cut off: 2.7 picks entry 2, asia, and the
        // preference keeps 2.7. For 3 or -1 there is no entry, so no region is fixed; the client
        // ends up in eu, and eu's index 0 replaces the stored value.
        MenuDevices m(1);
        if (c.stored) m.device(0).prefs().setFloat("currentRegion", c.index);
        m.loadMenus();
        m.step();
        EXPECT_EQ(m.client(0).settings().fixedRegion, c.fixed) << c.index;
        // 99 comes back when the key is absent, so the first case shows that a start with nothing
        // stored writes nothing.
        EXPECT_EQ(m.device(0).prefs().getFloat("currentRegion", 99), c.storedAfter) << c.index;
        EXPECT_EQ(m.client(0).currentRegion(), c.fixed.empty() ? "eu" : c.fixed);
    }
    // A default region that is not listed stores -1.
    MenuDevices m(1);
    // An index outside the list forces the lookup by region name. With eu that lookup would
    // replace the -1 with 0, as in the last case above.
    m.device(0).prefs().setFloat("currentRegion", -1);
    m.loadMenus();
    m.on(0, [&] { m.launcher(0)->serverSettings.region = "mars"; });
    m.step();
    EXPECT_EQ(m.device(0).prefs().getFloat("currentRegion", 99), -1.0f);
}

TEST(GameLauncher, WithoutAServiceItRetriesEveryFiveSecondsUntilSinglePlayerIsChosen) {
    MenuDevices m(1);
    // The connector is removed before the menus load, because the launcher's start already tries
    // to connect.
    m.client(0).useConnector(nullptr);
    m.loadMenus();
    // Attempts are counted by their log text, so this search string has to follow the launcher's
    // message.
    auto attempts = [&] {
        size_t n = 0;
        for (const auto& e : m.device(0).log().recent())
            n += e.message.find("cannot connect to the multiplayer service") != std::string::npos;
        return n;
    };
    // The start connects, and so does the main screen it shows (online play is switched on).
    m.steps(2);
    EXPECT_EQ(attempts(), 2u);
    EXPECT_EQ(m.badge(0), "离线");
    std::vector<int> at;
    // 16 seconds are 960 frames. At a little over 300 frames between attempts there is room for
    // three, at about 301, 602 and 903; a fourth would come near 1204.
    for (int frame = 0; frame < 16 * 60; ++frame) {
        size_t before = attempts();
        m.step();
        if (attempts() > before) at.push_back(frame);
    }
    ASSERT_EQ(at.size(), 3u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 300);  // strictly more than 5 s at 60 frames a second
        EXPECT_LE(at[i] - at[i - 1], 302);
    }
    // Single-player: no more attempts.
    m.click(0, kScreens + "MainScreen/SinglePlayer");
    // 12 seconds span two more retry periods, so a count still at 5 (2 from the start, 3 from the
    // loop) shows that the retries have stopped.
    m.run(12.0f);
    EXPECT_EQ(attempts(), 5u);
    EXPECT_TRUE(m.client(0).offlineMode());
    EXPECT_EQ(m.badge(0), "离线");
}

// A room made directly on the service, as another build of the game would host it.
void hostRawRoom(MenuDevices& m, size_t host, const std::string& name,
                 plat::net::Properties props) {
    // The room bypasses the launcher, so the caller decides what it says about its version: a
    // string, a value of another type or nothing. The helper returns void because gtest's ASSERT
    // macros need that.
    plat::net::RoomOptions options;
    options.customProperties = std::move(props);
    options.lobbyProperties = {"v", "t"};
    m.client(host).createRoom(name, options);
    ASSERT_TRUE(m.stepUntil([&] { return m.client(host).inRoom(); }));
}

TEST(GameLauncher, ARoomOfAnotherVersionIsRefusedWithBothVersions) {
    const std::string own = plat::kGameVersion;
    const std::string prefix = "Couldn't join. The server runs on a different version!";
    struct Case {
        plat::net::Properties props;
        std::string message;
        float back;  // seconds until the main screen returns
    };
    // The result depends on what "v" holds. A string is quoted in the message and a missing one is
    // shown as empty, both for 3 seconds; an integer gives the bare prefix and 2 seconds.
    const std::vector<Case> cases = {
        {{{"v", plat::Value("0.0.1-old")}},
         prefix + "\n your game:" + own + "\n server's game:0.0.1-old",
         3.0f},
        {{}, prefix + "\n your game:" + own + "\n server's game:", 3.0f},
        {{{"v", plat::Value(int32_t(1))}}, prefix, 2.0f},
    };
    for (const Case& c : cases) {
        MenuDevices m(2);
        // Device 0 gets no menu and acts as a plain connected client, so no launcher there
        // interferes with the raw room.
        m.loadMenu(1);
        ASSERT_TRUE(m.net.connectAll());
        hostRawRoom(m, 0, "Other", c.props);
        ASSERT_TRUE(m.stepUntil([&] { return m.badge(1) == "在线"; }));
        m.click(1, kScreens + "MainScreen/PlayOnline");
        m.click(1, kScreens + "OnlineScreen/Join");
        m.type(1, kJoin + "ServerNameField", "Other");
        m.click(1, kJoin + "JoinButton");
        EXPECT_EQ(m.feedback(1), "joining server...");
        ASSERT_TRUE(m.stepUntil([&] { return m.feedback(1) != "joining server..."; }));
        EXPECT_EQ(m.feedback(1), c.message);
        EXPECT_FALSE(m.client(1).inRoom());
        EXPECT_EQ(m.scene(1), "MainMenu");
        // Brackets the return to the main screen: for back = 3 the message must still stand at 2.9
        // s, and the main screen must show at 3.1 s.
        m.run(c.back - 0.1f);
        EXPECT_EQ(m.screen(1), "FeedBackScreen");
        m.run(0.2f);
        EXPECT_EQ(m.screen(1), "MainScreen");
        // The periodic reconnect brings it back online.
        EXPECT_TRUE(m.stepUntil([&] { return m.badge(1) == "在线"; }, 6 * 60 + 30));
    }
}

TEST(GameLauncher, HostingCreatesAClosedRoomWithTheGamesPropertiesAndSpendsTheServerGrants) {
    MenuDevices m(1);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    // The grants are given directly, without ads, so that the new room has something to spend.
    m.on(0, [&] {
        auto* ads = m.component<MenuAdsManager>(0);
        ads->EnableCommandsServer();
        ads->EnableCreativeMulti();
        ads->EnableHost();
    });
    m.click(0, kScreens + "MainScreen/PlayOnline");
    m.click(0, kScreens + "OnlineScreen/Host");
    // Both toggles start off, so one click each turns pvp on and makes the room private.
    m.click(0, kHost + "PvpToggle");
    m.click(0, kHost + "PrivateToggle");
    m.type(0, kHost + "ServerNameField", "Camp");
    m.on(0, [&] { m.launcher(0)->_createServer(); });
    EXPECT_EQ(m.feedback(0), "creating server...");
    // The state changes with the request itself, before the service has answered.
    EXPECT_EQ(m.on(0, [] { return GameLauncher::connect_state.get(); }), ConnectState::hosting);
    ASSERT_TRUE(m.stepUntil([&] { return m.client(0).inRoom(); }));
    const plat::net::Room* room = m.client(0).room();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name, "Camp");
    // The room stays closed until the host's map has its world loaded and opens it, so no one can
    // join during loading.
    EXPECT_FALSE(room->open);
    EXPECT_FALSE(room->visible);
    // No size was picked, so the default of 3 applies.
    EXPECT_EQ(room->maxPlayers, 3);
    EXPECT_TRUE(room->cleanupOnLeave);
    EXPECT_EQ(room->lobbyProperties, (std::vector<std::string>{"v", "t"}));
    // The keys "p", "c" and "g" are room properties that are not published to the lobby. The value
    // of "t" is the ids of the enabled tags written one after another and read as one number: 3, 4
    // and 6 give 346.
    auto prop = [&](const char* key) { return room->properties.at(key); };
    EXPECT_EQ(*prop("v").asString(), plat::kGameVersion);
    EXPECT_EQ(*prop("p").asBool(), true);
    EXPECT_EQ(*prop("c").asBool(), true);
    EXPECT_EQ(*prop("g").asBool(), true);
    // Commands (3), pvp (4) and creative (6); never the no-pvp tag (5).
    EXPECT_EQ(*prop("t").asInt(), 346);
    // Each of these grants pays for one online room: creating it resets the flags, so the next
    // room needs new ones.
    m.on(0, [] {
        EXPECT_FALSE(MenuAdsManager::commands_server.get());
        EXPECT_FALSE(MenuAdsManager::creativeModeMultiplayer.get());
        EXPECT_FALSE(MenuAdsManager::canHost.get());
    });
    // The map loads behind the loading screen.
    EXPECT_TRUE(m.stepUntil([&] { return m.scene(0) == kMapScene; }));
}

TEST(GameLauncher, AnOfflineRoomKeepsTheServerGrants) {
    MenuDevices m(1);
    m.client(0).useConnector(nullptr);
    m.loadMenus();
    m.step();
    m.click(0, kScreens + "MainScreen/SinglePlayer");
    m.step();
    m.on(0, [&] {
        m.component<MenuAdsManager>(0)->EnableCommandsServer();
        m.component<MenuAdsManager>(0)->EnableHost();
        m.launcher(0)->createServerWithName("solo");
    });
    ASSERT_TRUE(m.stepUntil([&] { return m.client(0).inRoom(); }));
    // The commands grant still reaches the room, as "c" and as tag 3 in front of the no-pvp tag 5,
    // which gives 35. Offline it is not used up by that.
    EXPECT_EQ(*m.client(0).room()->properties.at("c").asBool(), true);
    EXPECT_EQ(*m.client(0).room()->properties.at("t").asInt(), 35);  // commands, no pvp
    m.on(0, [] {
        EXPECT_TRUE(MenuAdsManager::commands_server.get());
        EXPECT_TRUE(MenuAdsManager::canHost.get());
    });
}

TEST(GameLauncher, MissingNamesAreRefusedWithTheirMessages) {
    MenuDevices m(1);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    struct Case {
        std::string user, server;
        bool hosting;
        std::string message, back;
        float seconds;
    };
    // A name made of white space counts as missing, and that includes a tab or the ideographic
    // space U+3000. A missing user name leads after 2 seconds to the main screen, where its field
    // is; a missing server name leads after 1 second back to the form it belongs to.
    const std::vector<Case> cases = {
        {" \t", "Camp", true, "Please choose an USERNAME", "MainScreen", 2.0f},
        {"Ann", "  ", true, "please set a name for the server...", "HostScreen", 1.0f},
        {"\u3000", "Camp", false, "Please choose an USERNAME", "MainScreen", 2.0f},
        {"Ann", "", false, "please set the name of the server...", "JoinScreen", 1.0f},
    };
    for (const Case& c : cases) {
        m.on(0, [&] {
            m.find(0, kUsername)->getComponent<plat::ui::InputField>()->setText(c.user);
            // Both server fields get the same text, so c.hosting alone decides which check is
            // exercised.
            m.launcher(0)->createServerField->setText(c.server);
            m.launcher(0)->joinServerField->setText(c.server);
            if (c.hosting) {
                m.launcher(0)->_createServer();
            } else {
                m.launcher(0)->_joinServer();
            }
        });
        EXPECT_EQ(m.feedback(0), c.message);
        // The extra 0.05 s carries the test just past the return, so the next case starts from a
        // menu that has settled.
        m.run(c.seconds + 0.05f);
        EXPECT_EQ(m.screen(0), c.back) << c.message;
        EXPECT_FALSE(m.client(0).inRoom());
    }
}

TEST(GameLauncher, APrivateRoomIsNotListedButIsJoinedByName) {
    MenuDevices m(2);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    // Names from every list update are collected, so even a brief appearance of the room would be
    // caught.
    std::vector<std::string> listed;
    m.client(1).onRoomListUpdate.subscribe([&](const std::vector<plat::net::RoomInfo>& rooms) {
        for (auto& r : rooms)
            listed.push_back(r.name);
    });
    m.on(0, [&] {
        // The toggle has to be set before the call, which takes the room's visibility from it.
        m.launcher(0)->privateServerToggle->setIsOn(true);
        m.launcher(0)->createServerWithName("Hidden");
    });
    ASSERT_TRUE(m.stepUntil([&] { return m.scene(0) == kMapScene; }));
    m.client(0).setRoomOpen(true);  // the host's map opens it once its world is loaded
    // Gives the opened room time to show up in device 1's list; without these steps an empty list
    // would prove little.
    m.steps(5);
    EXPECT_TRUE(listed.empty());

    m.click(1, kScreens + "MainScreen/PlayOnline");
    m.click(1, kScreens + "OnlineScreen/Join");
    m.type(1, kJoin + "ServerNameField", "Hidden");
    m.click(1, kJoin + "JoinButton");
    ASSERT_TRUE(m.stepUntil([&] { return m.screen(1) == "LoadingScreen"; }));
    // The text is compared with its rich-text tags in place; the room name comes last.
    EXPECT_EQ(m.text(1, kScreens + "LoadingScreen/Title"),
              "加载<color=\"red\"><size=120><size=90>地图<color=\"white\"> \n "
              "<color=#FFF700><size=120>Hidden");
    EXPECT_TRUE(m.stepUntil([&] { return m.scene(1) == kMapScene; }));
    EXPECT_EQ(m.client(1).room()->name, "Hidden");
    EXPECT_EQ(m.client(1).players().size(), 2u);
}

// The room is left from the map, which loads the menu only after the service has already
// said the client is back on the master: the menu's launcher joins the lobby itself.
TEST(GameLauncher, BackFromARoomTheMenuIsInTheLobbyAgain) {
    MenuDevices m(2);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    m.on(0, [&] { m.launcher(0)->createServerWithName("Camp"); });
    ASSERT_TRUE(m.stepUntil([&] { return m.scene(0) == kMapScene; }));
    m.client(0).setRoomOpen(true);
    m.on(0, [&] {
        // Subscribed before leaving, so the event cannot be missed; it is what loads the menu
        // scene here.
        m.client(0).onLeftRoom.subscribe([&] { m.engine(0).loadScene("MainMenu"); });
        m.client(0).leaveRoom();
    });
    ASSERT_TRUE(m.stepUntil([&] { return m.scene(0) == "MainMenu"; }));
    EXPECT_TRUE(m.allOnline());
    EXPECT_TRUE(m.client(0).inLobby());
}

TEST(GameLauncher, RoomFailuresShowTheServicesMessage) {
    MenuDevices m(2);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    m.on(0, [&] { m.launcher(0)->createServerWithName("Taken"); });
    ASSERT_TRUE(m.stepUntil([&] { return m.client(0).inRoom(); }));
    // Device 0 still occupies "Taken", so the service refuses a second room of that name.
    m.on(1, [&] { m.launcher(1)->createServerWithName("Taken"); });
    ASSERT_TRUE(
        m.stepUntil([&] { return m.feedback(1).starts_with("Couldn't create the room... "); }));
    // The service words the rest of the message, so the test pins the prefix and then checks that
    // something follows it.
    EXPECT_GT(m.feedback(1).size(), std::string("Couldn't create the room... ").size());
    m.run(2.05f);
    EXPECT_EQ(m.screen(1), "HostScreen");
    // A failed creation does not reset the state, which still reads hosting after the menu has
    // returned.
    EXPECT_EQ(m.on(1, [] { return GameLauncher::connect_state.get(); }), ConnectState::hosting);

    m.on(1, [&] { m.launcher(1)->JoinRoomByName("Nowhere"); });
    ASSERT_TRUE(m.stepUntil([&] { return m.feedback(1).starts_with("Couldn't join room... "); }));
    m.run(2.05f);
    EXPECT_EQ(m.screen(1), "JoinScreen");
}

TEST(GameLauncher, SwitchingToSinglePlayerDisconnectsFirstAndIsNotTakenForALostConnection) {
    MenuDevices m(1);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    // A room request makes the launcher a host, whose lost connections come back at once.
    m.on(0, [] { GameLauncher::connect_state = ConnectState::hosting; });
    m.click(0, kScreens + "MainScreen/SinglePlayer");
    EXPECT_FALSE(m.client(0).offlineMode());  // not before the disconnect is through
    // The two flags change at different times: this one with the click, the client's own offline
    // mode once the disconnect has gone through, within the two steps below.
    EXPECT_TRUE(m.on(0, [] { return OfflineMode::offline.get(); }));
    m.steps(2);
    EXPECT_TRUE(m.client(0).offlineMode());
    EXPECT_EQ(m.badge(0), "离线");
    EXPECT_EQ(m.on(0, [] { return GameLauncher::dsc_reason.get(); }), DisconnectReason::other);
    // A count of 0 shows that the quick reconnect for hosts did not answer a disconnect the player
    // asked for.
    EXPECT_EQ(m.launcher(0)->hostReconnectAttempts, 0);
    // 6 seconds cover a full 5-second retry period, so a periodic reconnect would have shown by
    // now.
    m.run(6.0f);
    EXPECT_TRUE(m.client(0).offlineMode());
    // Back on the main screen: online again.
    m.on(0, [&] { m.menu(0)->setMenuActive("MainScreen"); });
    EXPECT_FALSE(m.client(0).offlineMode());
    EXPECT_TRUE(m.allOnline());
}

TEST(GameLauncher, AHostThatLosesItsConnectionReconnectsAtOnceThreeTimes) {
    MenuDevices m(1);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    m.on(0, [] { GameLauncher::connect_state = ConnectState::hosting; });
    // Rounds 1 to 3 are back within three steps; round 4 finds the counter at its limit of 3 and
    // has to wait for the periodic retry. A successful reconnect does not reset the counter, which
    // is why it reads 2 after the second drop.
    for (int i = 1; i <= 4; ++i) {
        m.net.link(0)->drop();
        // The client may notice the dropped link some frames later, so the three steps count from
        // the moment it has left the master.
        ASSERT_TRUE(m.stepUntil(
            [&] { return m.client(0).state() != plat::net::ClientState::ConnectedToMaster; }));
        m.steps(3);
        bool reconnected = m.client(0).isConnected();
        EXPECT_EQ(reconnected, i <= 3) << i;
        EXPECT_EQ(m.launcher(0)->hostReconnectAttempts, std::min(i, 3));
        // 420 frames cover the periodic retry, a little over 300, and the way back into the lobby,
        // from which the next round starts.
        ASSERT_TRUE(m.stepUntil([&] { return m.client(0).inLobby(); }, 7 * 60));
    }
}

TEST(GameLauncher, TheLoadingBarShowsWholePercentsRoundedHalfToEven) {
    MenuDevices m(1);
    m.loadMenus();
    m.step();
    // The operation is driven by hand, so the routine sees exact progress values without a real
    // scene load.
    auto op = std::make_shared<plat::AsyncOperation>();
    m.on(0, [&] { m.launcher(0)->startRoutine(m.launcher(0)->LoadingProgressRoutine(op)); });
    const std::string percent = kScreens + "LoadingScreen/Percent";
    struct Case {
        float progress;
        const char* shown;
    };
    // 0.125 and 0.375 are exact in binary and give true ties, 12.5 and 37.5, which go to the even
    // neighbours 12 and 38. Rounding halves up would show 13 for the first.
    for (Case c : {Case{0.0f, "0/100"}, Case{0.125f, "12/100"}, Case{0.375f, "38/100"},
                   Case{0.9f, "90/100"}}) {
        op->setProgress(c.progress);
        m.step();
        EXPECT_EQ(m.text(0, percent), c.shown) << c.progress;
    }
    auto* slider = m.find(0, kScreens + "LoadingScreen/Bar")->getComponent<plat::ui::Slider>();
    // The bar uses the same 0 to 100 scale as the text, not 0 to 1.
    EXPECT_EQ(slider->value(), 90.0f);
    // Completion alone brings the text to 100, although the progress was last set to 0.9.
    op->complete();
    m.step();
    EXPECT_EQ(m.text(0, percent), "100/100");
}

}  // namespace
