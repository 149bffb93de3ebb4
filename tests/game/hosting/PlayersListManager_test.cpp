// The in-game player list: one row in single-player, the host marked for everyone, the
// host's kick buttons on every row but its own and a kick that only the host can make, the
// list refreshed only when opened, and rows added when the room holds more players than rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/hosting/OfflineMode.h"
#include "game/hosting/PlayersListManager.h"
#include "game/registry.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "tests/support/net_harness.h"

namespace {

// Builds the row prefab by hand. The two icon names are markers that shown() compares against, so
// both places have to agree.
void buildRow(plat::GameObject& root) {
    plat::Engine& e = root.engine();
    root.addComponent<plat::ui::RectTransform>();
    auto* slot = root.addComponent<PlayerSlot>();
    slot->nameText = e.createObject("Name", &root)->addComponent<plat::ui::Text>();
    slot->playerIcon = e.createObject("Icon", &root)->addComponent<plat::ui::Image>();
    slot->clientIcon = "IconClient";
    slot->hostIcon = "IconHost";
    slot->hostMenu = e.createObject("HostMenu", &root);
}

// The list starts open, as authored in some layouts: its start closes it.
void buildMap(plat::Engine& e) {
    e.instantiate("HUD");
    plat::GameObject* holder = e.createObject("PlayerList");
    // The holder stays inactive while the fields below are wired and is switched on last, so the
    // list comes alive with all of them set.
    holder->setActive(false);
    auto* list = holder->addComponent<PlayersListManager>();
    plat::GameObject* menu = e.createObject("Menu", holder);
    plat::GameObject* parent = e.createObject("Rows", menu);
    parent->addComponent<plat::ui::RectTransform>();
    e.createObject("Leftover", parent);  // destroyed when the rows are made
    list->menu = menu;
    list->menuBtn = e.createObject("MenuButton", holder);
    list->plrListParent = parent;
    // This name has to match the prefab the fixture registers, since the list makes its rows from
    // it.
    list->pref_plrPanel = plat::PrefabRef("TestRow");
    holder->setActive(true);
}

// What a player would see of one row, read from the widgets and not from the room's data.
struct Row {
    std::string name;
    bool host;        // in the host colour with the host icon
    bool kickButton;  // the host menu shown
};

// Runs the list on several connected devices, three by default, with scene and row prefab
// registered before a room is made. Tests open a list with toggle and compare what shown returns.
class PlayerListTest : public ::testing::Test {
  protected:
    explicit PlayerListTest(int devices = 3) : net(devices) {
        net.useAuthoredData(buildGameRegistry());
        net.registerScene("ListMap", buildMap);
        net.registerPrefab("TestRow", buildRow);
    }
    // Device 0 hosts and the others join in index order, which gives the row order the tests
    // expect. The result is false at the first failure; the last steps let the joins reach
    // everyone.
    bool room(uint8_t maxPlayers, size_t devices) {
        if (!net.host("room", "ListMap", test::NetDevices::roomOf(maxPlayers))) return false;
        net.steps(2);
        for (size_t i = 1; i < devices; ++i) {
            if (!net.join(i, "room", "ListMap")) return false;
        }
        net.steps(5);
        return true;
    }
    template <class F>
    auto on(size_t i, F f) {
        // The scope lasts until f has returned, so per-device statics read or written in f belong
        // to device i.
        plat::DeviceScope scope(net.device(i));
        return f();
    }
    PlayersListManager& list(size_t i) {
        return *net.device(i).engine().findObjectOfType<PlayersListManager>();
    }
    void toggle(size_t i) {
        on(i, [&] {
            list(i).ToggleMenu();
            return 0;
        });
    }
    // The rows shown, in order.
    std::vector<Row> shown(size_t i) {
        std::vector<Row> rows;
        for (const auto& ref : list(i).slots) {
            PlayerSlot* slot = ref.get();
            // Rows can exist for free places in the room; they are inactive and are skipped here,
            // as are slots whose object is gone.
            if (!slot || !slot->gameObject().activeSelf()) continue;
            // The name's colour decides who counts as host, and the two checks below demand that
            // the icon's colour and sprite agree with it.
            const bool host = slot->nameText->color == PlayerSlot::kHostColor;
            EXPECT_EQ(slot->playerIcon->color, slot->nameText->color);
            EXPECT_EQ(slot->playerIcon->sprite, host ? "IconHost" : "IconClient");
            rows.push_back({slot->nameText->text, host, slot->hostMenu->activeSelf()});
        }
        return rows;
    }
    // The tests expect 105 for one shown row, 190 for two and 275 for three, which is 20 plus 85
    // for each row.
    float height(size_t i) { return list(i).listRect->sizeDelta.y; }

    test::NetDevices net;
};

class SinglePlayerListTest : public PlayerListTest {
  protected:
    SinglePlayerListTest() : PlayerListTest(1) {}
};

bool operator==(const Row& a, const Row& b) {
    return a.name == b.name && a.host == b.host && a.kickButton == b.kickButton;
}
// gtest finds this by argument lookup, so a failed comparison prints rows such as "player0 host"
// and not raw bytes.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name << (r.host ? " host" : "") << (r.kickButton ? " kick" : "");
}

TEST_F(SinglePlayerListTest, OneRowForThePlayerMarkedAsHostWithoutAKick) {
    on(0, [&] {
        // Flag, offline client and room are all in place before the scene loads, so the list
        // starts in single-player.
        OfflineMode::offline = true;
        net.client(0).setNickname("Solo");
        net.client(0).setOfflineMode(true);
        net.client(0).createRoom("world", {});
        return 0;
    });
    net.step();
    net.loadScene(0, "ListMap");
    net.steps(2);
    EXPECT_EQ(list(0).slotCount, 1);
    EXPECT_FALSE(list(0).menu->activeSelf());  // closed at start
    EXPECT_TRUE(list(0).menuBtn->activeSelf());
    EXPECT_EQ(net.device(0).engine().find("PlayerList/Menu/Rows/Leftover"), nullptr);
    toggle(0);
    EXPECT_TRUE(list(0).menuOpen);
    EXPECT_TRUE(on(0, [] { return PlayerCanvas::uiModeActive.get(); }));
    EXPECT_EQ(shown(0), (std::vector<Row>{{"Solo", true, false}}));
    EXPECT_FLOAT_EQ(height(0), 105.0f);
    toggle(0);
    EXPECT_FALSE(list(0).menu->activeSelf());
    EXPECT_TRUE(list(0).menuBtn->activeSelf());
    EXPECT_FALSE(on(0, [] { return PlayerCanvas::uiModeActive.get(); }));
}

TEST_F(PlayerListTest, TheHostIsMarkedForAllAndOnlyTheHostSeesKickButtons) {
    net.client(1).setNickname("<b>Rex</b>");
    ASSERT_TRUE(room(4, 3));
    // Rows are made for the room's limit of 4, although three players fill them.
    EXPECT_EQ(list(0).slotCount, 4);
    for (size_t i = 0; i < 3; ++i)
        toggle(i);
    // A zero-width space (U+200B, bytes E2 80 8B) follows each "<", so the name is shown as text
    // and not read as a tag. The literal is split because a hex escape takes every hex digit after
    // it: joined up, the "b" would become part of \x8b.
    const std::string rex =
        "<\xe2\x80\x8b"
        "b>Rex<\xe2\x80\x8b/b>";
    EXPECT_EQ(
        shown(0),
        (std::vector<Row>{{"player0", true, false}, {rex, false, true}, {"player2", false, true}}));
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(shown(i),
                  (std::vector<Row>{
                      {"player0", true, false}, {rex, false, false}, {"player2", false, false}}))
            << i;
    }
    EXPECT_FLOAT_EQ(height(1), 275.0f);
}

TEST_F(PlayerListTest, TheListIsRefreshedOnlyWhenOpened) {
    // Device 2 is left out for now, so that it can join while the host's list is open.
    ASSERT_TRUE(room(4, 2));
    EXPECT_FLOAT_EQ(height(1), 190.0f);  // made at start for the two players then in
    toggle(0);
    ASSERT_EQ(shown(0).size(), 2u);
    ASSERT_TRUE(net.join(2, "room", "ListMap"));
    net.steps(3);
    EXPECT_EQ(shown(0).size(), 2u);  // open while player2 joined
    // The first call closes the list and the second opens it again, which is what refreshes the
    // rows.
    toggle(0);
    toggle(0);
    EXPECT_EQ(shown(0).size(), 3u);
    EXPECT_FLOAT_EQ(height(0), 275.0f);
    net.client(1).leaveRoom();
    net.steps(5);
    toggle(0);
    toggle(0);
    EXPECT_EQ(shown(0), (std::vector<Row>{{"player0", true, false}, {"player2", false, true}}));
    EXPECT_FLOAT_EQ(height(0), 190.0f);
}

TEST_F(PlayerListTest, OnlyTheHostsKickRemovesAPlayer) {
    ASSERT_TRUE(room(4, 3));
    for (size_t i = 0; i < 3; ++i)
        net.client(i).setCloseConnectionAllowed(true);  // as the launcher sets it
    toggle(1);
    // A client pressing a kick (its buttons are hidden, but a widget may still call it).
    on(1, [&] {
        // Slot 2 holds the other client and slot 0 the host. Calling Kick directly goes past the
        // hidden button, so what is tested is that the kick itself has no effect from a client.
        list(1).slots[2]->Kick();
        list(1).slots[0]->Kick();
        return 0;
    });
    // Leaves time for a kick to arrive; without these steps both could still be in the room merely
    // because nothing had been delivered.
    net.steps(5);
    EXPECT_TRUE(net.client(2).inRoom());
    EXPECT_TRUE(net.client(0).inRoom());
    toggle(0);
    on(0, [&] {
        list(0).slots[2]->Kick();
        return 0;
    });
    ASSERT_TRUE(net.stepUntil([&] { return !net.client(2).inRoom(); }))
        << list(0).slots[2]->player.nickname;
    net.steps(5);
    EXPECT_TRUE(net.client(1).inRoom());
    toggle(0);
    toggle(0);
    EXPECT_EQ(shown(0).size(), 2u);
}

TEST_F(PlayerListTest, RowsAreAddedWhenPlayersOutnumberThem) {
    ASSERT_TRUE(room(0, 3));  // a room without a limit makes no rows at first
    EXPECT_EQ(list(2).slotCount, 0);
    EXPECT_TRUE(list(2).slots.empty());
    // Opening the list makes the three rows that the limit of 0 did not provide at the start.
    toggle(2);
    EXPECT_EQ(shown(2).size(), 3u);
    EXPECT_EQ(list(2).slots.size(), 3u);
    EXPECT_FLOAT_EQ(height(2), 275.0f);
}

}  // namespace
