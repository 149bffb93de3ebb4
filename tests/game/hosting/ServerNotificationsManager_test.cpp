// The chat: lines shown plain and cut, the ten-line log, typing, the commands' permission
// (single-player with the option, the host of a room whose "c" is on, nobody else), and each
// command's words: good arguments, bad numbers, kinds out of range, missing words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/common/PrefKeys.h"
#include "game/hosting/OfflineMode.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/hosting/ServerManager.h"
#include "game/hosting/ServerNotificationsManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/EffectManager.h"
#include "game/player/MobileInput.h"
#include "game/player/MovementJoystick.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "game/save/SaveData.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/PlayerCanvas.h"
#include "game/world/EnvironmentManager.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/core/version.h"
#include "platform/net/network_view.h"
#include "platform/storage/preferences.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"
#include "platform/ui/utf8.h"
#include "tests/game/common/scene_parts.h"
#include "tests/game/common/session_parts.h"
#include "tests/support/net_harness.h"

namespace {

constexpr plat::net::ViewId kChatView = 960;
const char* const kHelp = "<b>Commands</b>: /give /effect /stat /time /tp /help";

// A flat map at height 0 with a mesa 35 high around (100, 200), the HUD, the catalogue, an
// inventory, the save manager, the day cycle and the chat.
void buildMap(plat::Engine& e) {
    scene_parts::addMesaTerrain(e, 600, 100, 200);
    e.instantiate("HUD");
    e.createObject("Players")->addComponent<PlayerInstancesManager>();
    scene_parts::addSpawnMarker(e, {0, 0, 0});
    e.createObject("Items")->addComponent<itemsDatabase>();
    plat::GameObject* inventory = e.createObject("Inventory");
    // The object is inactive while its component is added and filled, so whatever the component
    // does on activation already finds the 30 places set.
    inventory->setActive(false);
    inventory->addComponent<InventoryManager>()->startInventorySpace = 30;
    inventory->setActive(true);
    plat::GameObject* saves = e.createObject("SaveManager");
    saves->addComponent<plat::net::NetworkView>(900);
    saves->addComponent<SaveLoadManager>()->pref_playerGO = plat::PrefabRef("Player");
    e.createObject("ServerManager")->addComponent<ServerManager>()->pref_playerManager =
        plat::PrefabRef("PlayerManager");
    plat::GameObject* environment = e.createObject("Environment");
    environment->addComponent<plat::net::NetworkView>(950);
    environment->addComponent<EnvironmentManager>();

    plat::GameObject* chat = e.createObject("Chat");
    // As with the inventory, the chat is activated only after its text, canvases, input and help
    // message are in place, since it uses them as soon as it starts.
    chat->setActive(false);
    chat->addComponent<plat::net::NetworkView>(kChatView);
    auto* manager = chat->addComponent<ServerNotificationsManager>();
    manager->notificationsArea = chat->addComponent<plat::ui::Text>();
    plat::GameObject* box = e.createObject("ChatBox", chat);
    box->addComponent<plat::ui::RectTransform>();
    manager->chatBox = box->addComponent<plat::ui::Canvas>();
    plat::GameObject* input = e.createObject("Input", box);
    input->addComponent<plat::ui::RectTransform>();
    manager->chatInput = input->addComponent<plat::ui::InputField>();
    plat::GameObject* button = e.createObject("ChatButton", chat);
    button->addComponent<plat::ui::RectTransform>();
    manager->chatButton = button->addComponent<plat::ui::Canvas>();
    manager->helpMessage = kHelp;
    chat->setActive(true);
    // The joystick gets no reference to the chat's input here; a test below checks that the two
    // are connected at run time.
    plat::GameObject* joystick = e.createObject("Joystick");
    joystick->addComponent<plat::ui::RectTransform>();
    joystick->addComponent<MovementJoystick>();
}

// An empty optional leaves the commands key out altogether, which is a different room from one
// where the key is false.
plat::net::Properties roomProperties(std::optional<bool> commands) {
    plat::net::Properties p{
        {RoomPropertyKeys::VersionKey, plat::Value(std::string(plat::kGameVersion))},
        {RoomPropertyKeys::PvpKey, plat::Value(false)},
        {RoomPropertyKeys::CreativeKey, plat::Value(false)}};
    if (commands) p[RoomPropertyKeys::CommandsKey] = plat::Value(*commands);
    return p;
}

// Loads the chat map either as a single-player world or as an online room, then types lines the
// way a player would. The two modes take the commands option from different places: singlePlayer()
// sets it in the world's save data, online() in the room's properties.
class ChatTest : public ::testing::Test {
  protected:
    explicit ChatTest(int devices = 1) : net(devices) {
        net.useAuthoredData(buildGameRegistry());
        net.registerScene("ChatMap", buildMap);
        world = session_parts::namePlayersAndHostWorld(net, false);
    }
    // A single-player world, with or without the commands option, and the player spawned.
    bool singlePlayer(bool commands) {
        plat::DeviceScope scope(net.device(0));
        // The option goes into the save data before the map loads, because the chat decides on
        // commandsAllowed when it starts.
        world->serverData->commands = commands;
        OfflineMode::offline = true;
        net.client(0).setOfflineMode(true);
        plat::net::RoomOptions options;
        // The room itself says that commands are off. When they work in single-player, the
        // permission can therefore only come from the world.
        options.customProperties = roomProperties(false);
        net.client(0).createRoom("w1", options);
        net.step();
        if (!net.client(0).inRoom()) return false;
        net.loadScene(0, "ChatMap");
        net.steps(2);
        SaveLoadManager* saves = SaveLoadManager::instance->get();
        if (!saves) return false;
        saves->spawnPlayer();
        net.steps(2);
        return body(0) != nullptr;
    }
    bool online(std::optional<bool> commands) {
        plat::net::RoomOptions options;
        options.maxPlayers = 4;
        options.customProperties = roomProperties(commands);
        if (!net.hostAndJoin("room", "ChatMap", options)) return false;
        // The steps let the join notices and profiles travel before a test reads the chat.
        net.steps(5);
        return true;
    }
    template <class F>
    auto on(size_t i, F f) {
        plat::DeviceScope scope(net.device(i));
        return f();
    }
    // The chat map must be loaded on device i, since the instance is dereferenced without a check.
    ServerNotificationsManager& chat(size_t i = 0) {
        return *on(i, [] { return ServerNotificationsManager::instance->get(); });
    }
    PlayerController* body(size_t i) {
        return on(i, [] { return SaveLoadManager::instance->get()->localBody(); });
    }
    // Types a line into the chat and presses send, then lets the lines travel.
    void say(const std::string& text, size_t i = 0) {
        // Two steps are enough for a line to reach the other devices, so a test can read any
        // device's log right after say().
        sayNow(text, i);
        net.steps(2);
    }
    // The same between two frames, for what acts at once.
    void sayNow(const std::string& text, size_t i = 0) {
        // No step follows, so a position read afterwards is where the command put the body, before
        // movement or gravity can change it.
        on(i, [&] {
            chat(i).chatInput->setText(text);
            chat(i).SendTheMessage();
            return 0;
        });
    }
    size_t inventoryCount() {
        return on(0, [] { return InventoryManager::instance->get()->inventoryItems.size(); });
    }
    float clock() {
        return on(0, [] { return EnvironmentManager::instance->get()->currentTime; });
    }

    test::NetDevices net;
    std::shared_ptr<SaveData> world;
};

class ThreeClientChatTest : public ChatTest {
  protected:
    ThreeClientChatTest() : ChatTest(3) {}
};

// ---- lines ----

TEST_F(ChatTest, TheLogShowsTenRowsOldestFirstAndTheEleventhPushesOutTheFirst) {
    ASSERT_TRUE(singlePlayer(false));
    ServerNotificationsManager& c = chat();
    // The lines are emptied directly, without a redraw; the next showLine() draws the log from the
    // cleared array.
    c.lines = {};  // the join notice went first
    c.showLine("one");
    // The text has ten rows even when the log is nearly empty, so nine blank rows come first and
    // the newest line stands at the bottom.
    EXPECT_EQ(c.notificationsArea->text, "\n\n\n\n\n\n\n\n\none");
    for (int i = 2; i <= 10; ++i)
        c.showLine("line" + std::to_string(i));
    EXPECT_EQ(c.notificationsArea->text.substr(0, 4), "one\n");
    c.showLine("line11");
    EXPECT_EQ(c.notificationsArea->text,
              "line2\nline3\nline4\nline5\nline6\nline7\nline8\nline9\nline10\nline11");
    // The array runs the other way from the text: index 0 is the newest line and index 9 the
    // oldest, which is drawn at the top.
    EXPECT_EQ(c.lines[0], "line11");
    EXPECT_EQ(c.lines[9], "line2");
}

TEST_F(ThreeClientChatTest, LinesReachEveryoneCutAndPlain) {
    ASSERT_TRUE(online(false));
    say("hello all", 1);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(chat(i).lines[0], "player1: hello all") << i;
    // Typed markup and line breaks: shown as text, on one line.
    say("<color=red>big</color>\nnext", 2);
    // A zero-width space, the bytes e2 80 8b, follows each "<" so that the text component sees no
    // tag. The line break is dropped, not replaced by a space. The literal is split after 8b
    // because the "c" of "color" would otherwise be read as another hex digit.
    EXPECT_EQ(chat(0).lines[0],
              "player2: <\xe2\x80\x8b"
              "color=red>big<\xe2\x80\x8b/color>next");
    // A long line is cut to 200 characters with its sender.
    say(std::string(300, 'x'), 1);
    // The limit includes the sender: "player1: " takes 9 of the 200 characters and leaves 191 for
    // the text.
    EXPECT_EQ(chat(0).lines[0], "player1: " + std::string(200 - 9, 'x'));
    // A forged line straight to the call is cut and made plain too.
    on(2, [&] {
        // The call skips SendTheMessage(), so whatever cuts and cleans this line has to run on the
        // receiving side.
        net.client(2).findView(kChatView)->rpc(
            "addMessageRpc", plat::net::RpcTarget::Others,
            {plat::Value("Server: <b>fake</b>\r\n" + std::string(400, 'y'))});
        return 0;
    });
    net.steps(2);
    const std::string shown = chat(0).lines[0];
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_EQ(shown.rfind("Server: <\xe2\x80\x8b"
                          "b>fake",
                          0),
              0u);
    // The length counts characters, not bytes. The line is cut to 200 first, and then each of the
    // two "<" gains one zero-width space, which makes 202.
    EXPECT_EQ(plat::ui::utf8::length(shown), 200u + 2);  // two zero-width spaces added
}

TEST_F(ChatTest, OutsideARoomALineIsShownOnlyHereAndPlain) {
    // The map is loaded without creating or joining a room, so there is nobody to send the line
    // to.
    net.loadScene(0, "ChatMap");
    net.steps(2);
    on(0, [&] {
        chat().addMessage("<b>hi</b>\nthere", "player0");
        return 0;
    });
    EXPECT_EQ(chat().lines[0],
              "player0: <\xe2\x80\x8b"
              "b>hi<\xe2\x80\x8b/b>there");
}

TEST_F(ThreeClientChatTest, JoinsAndDeathsAreAnnouncedToThoseInTheRoom) {
    ASSERT_TRUE(online(false));
    // Each joiner is announced to everyone already there and to itself.
    EXPECT_EQ(chat(0).lines[0], "Server: player2 已加入服务器!");
    EXPECT_EQ(chat(0).lines[1], "Server: player1 已加入服务器!");
    EXPECT_EQ(chat(0).lines[2], "Server: player0 已加入服务器!");
    EXPECT_EQ(chat(2).lines[0], "Server: player2 已加入服务器!");
    // Notices sent before a client joined are not replayed to it, so the last one to join sees
    // only its own.
    EXPECT_EQ(chat(2).lines[1], "");
    on(1, [&] {
        SaveLoadManager::instance->get()->spawnPlayer();
        return 0;
    });
    net.steps(3);
    ASSERT_NE(body(1), nullptr);
    on(1, [&] {
        // The health is set on the device that owns the body, and the notice still has to reach
        // all three.
        body(1)->setHealth(0);
        return 0;
    });
    net.steps(3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(chat(i).lines[0], "Server: player1 已经死了!") << i;
}

TEST_F(ChatTest, TypingClosesTheControlsAndSendingOpensThemAgain) {
    ASSERT_TRUE(singlePlayer(false));
    on(0, [&] {
        ServerNotificationsManager& c = chat();
        // The chat starts open. The box and the button that reopens it take turns, so exactly one
        // of them is enabled at a time.
        EXPECT_TRUE(c.chatBox->enabled());
        EXPECT_FALSE(c.chatButton->enabled());
        c.SetChat(false);
        EXPECT_FALSE(c.chatBox->enabled());
        EXPECT_TRUE(c.chatButton->enabled());
        c.SetChat(true);
        c.SetTyping(true);
        EXPECT_TRUE(c.isTyping());
        EXPECT_FALSE(MobileInput::inputEnabled.get());
        EXPECT_TRUE(PlayerCanvas::uiModeActive.get());
        // This is a copy, so it can show that the log is unchanged after the empty line.
        const auto before = c.lines;
        c.chatInput->setText("");
        c.SendTheMessage();  // an empty line sends nothing but closes the input
        EXPECT_FALSE(c.isTyping());
        EXPECT_TRUE(MobileInput::inputEnabled.get());
        EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
        EXPECT_EQ(c.lines, before);
        return 0;
    });
}

TEST_F(ChatTest, ReturnOpensTheInputAndSendsWhatWasTyped) {
    ASSERT_TRUE(singlePlayer(false));
    plat::ui::Input& keys = plat::ui::Input::of(net.device(0));
    // The key goes down and up in separate frames, so each press counts once: the first opens the
    // input and the second sends.
    keys.keyDown(plat::ui::KeyCode::Return);
    net.step();
    keys.keyUp(plat::ui::KeyCode::Return);
    net.step();
    EXPECT_TRUE(chat().isTyping());
    EXPECT_TRUE(chat().chatInput->isFocused());
    EXPECT_FALSE(on(0, [] { return MobileInput::inputEnabled.get(); }));
    on(0, [&] {
        // The text goes in through the focused field, as from a keyboard, and not through
        // setText() as in say().
        chat().chatInput->typeText("over here");
        return 0;
    });
    keys.keyDown(plat::ui::KeyCode::Return);
    net.step();
    keys.keyUp(plat::ui::KeyCode::Return);
    net.steps(2);
    EXPECT_FALSE(chat().isTyping());
    EXPECT_EQ(chat().lines[0], "player0: over here");
    EXPECT_TRUE(on(0, [] { return MobileInput::inputEnabled.get(); }));
}

TEST_F(ChatTest, AnotherSelectionClosesTheInputAndKeepsItsSelection) {
    ASSERT_TRUE(singlePlayer(false));
    on(0, [&] {
        ServerNotificationsManager& c = chat();
        plat::GameObject* other =
            net.device(0).engine().createObject("OtherInput", &c.chatBox->gameObject());
        other->addComponent<plat::ui::RectTransform>();
        auto* field = other->addComponent<plat::ui::InputField>();
        c.SetTyping(true);
        EXPECT_TRUE(c.chatInput->isFocused());
        // Selecting another field ends the typing. Closing the chat input must not clear the
        // selection, or the field just chosen would lose its focus; the last two checks guard
        // that.
        field->activateInputField();
        EXPECT_FALSE(c.isTyping());
        EXPECT_FALSE(c.chatInput->isFocused());
        EXPECT_TRUE(MobileInput::inputEnabled.get());
        EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
        EXPECT_EQ(plat::ui::EventSystem::current().selected(), other);
        EXPECT_TRUE(field->isFocused());
        return 0;
    });
}

TEST_F(ChatTest, TheJoystickIgnoresTouchesOnTheChatsInput) {
    ASSERT_TRUE(singlePlayer(false));
    auto* joystick = net.device(0).engine().findObjectOfType<MovementJoystick>();
    ASSERT_NE(joystick, nullptr);
    // The joystick must hold the very rect of the chat's input, as it compares touches with that
    // area.
    EXPECT_EQ(joystick->chatBoxRect.get(),
              chat().chatInput->getComponent<plat::ui::RectTransform>());
}

// ---- permission ----

TEST_F(ChatTest, WithoutTheCommandsOptionASlashLineIsChat) {
    ASSERT_TRUE(singlePlayer(false));
    EXPECT_FALSE(chat().commandsAllowed);
    // The count shows that the line was not also carried out as a command besides being sent as
    // chat.
    size_t before = inventoryCount();
    say("/give 5");
    EXPECT_EQ(chat().lines[0], "player0: /give 5");
    EXPECT_EQ(inventoryCount(), before);
}

TEST_F(ChatTest, WithTheCommandsOptionTheHelpShowsAndCommandsAreNeverShown) {
    ASSERT_TRUE(singlePlayer(true));
    EXPECT_TRUE(chat().commandsAllowed);
    const auto& shown = chat().lines;
    // The help line appears without being asked for when commands are allowed. It is searched for
    // and not expected at index 0, since the join notice shares the log.
    EXPECT_NE(std::find(shown.begin(), shown.end(), kHelp), shown.end());
    const auto before = chat().lines;
    // An unknown command is dropped without a reply and is not sent as chat either.
    say("/nosuchcommand 1 2");
    say("/Give pistol");  // names are case-sensitive
    EXPECT_EQ(chat().lines, before);
    say("hello /give 5");  // only a line starting with "/" is a command
    EXPECT_EQ(chat().lines[0], "player0: hello /give 5");
    // Another line goes on top first, so finding the help at index 0 proves that /help has shown
    // it again.
    chat().showLine("other");
    say("/help");
    EXPECT_EQ(chat().lines[0], kHelp);
    // A notice whose text starts with "/" is a line like any other.
    on(0, [&] {
        chat().addMessage("/give 5 joined", "Server");
        return 0;
    });
    EXPECT_EQ(chat().lines[0], "Server: /give 5 joined");
}

TEST_F(ThreeClientChatTest, OnlineOnlyTheHostOfARoomWithCommandsOnMayUseThem) {
    ASSERT_TRUE(online(true));
    EXPECT_TRUE(chat(0).commandsAllowed);
    EXPECT_FALSE(chat(1).commandsAllowed);
    EXPECT_FALSE(chat(2).commandsAllowed);
    // A client gets no commands even where the room allows them, so its line travels as ordinary
    // chat and the host sees it.
    say("/time 3", 1);
    EXPECT_EQ(chat(0).lines[0], "player1: /time 3");
}

class CommandsOffChatTest : public ThreeClientChatTest,
                            public ::testing::WithParamInterface<std::optional<bool>> {};

TEST_P(CommandsOffChatTest, ARoomWithCommandsOffOrUnsetGivesTheHostNone) {
    ASSERT_TRUE(online(GetParam()));
    EXPECT_FALSE(chat(0).commandsAllowed);
}

// False and a missing key are separate cases, because a room need not carry the option at all.
INSTANTIATE_TEST_SUITE_P(OffAndUnset, CommandsOffChatTest,
                         ::testing::Values(std::optional<bool>(false), std::nullopt));

TEST_F(ThreeClientChatTest, TheHostsCommandsActOnlyOnItsOwnSide) {
    ASSERT_TRUE(online(true));
    // The host and player1 spawn; the host goes to player1 by name.
    for (size_t i : {0u, 1u}) {
        on(i, [&] {
            SaveLoadManager::instance->get()->spawnPlayer();
            return 0;
        });
    }
    net.steps(5);
    PlayerController* target = body(1);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(body(0), nullptr);
    on(1, [&] {
        // The target moves on its own device, and the host sees the move only through its copy of
        // that player.
        target->SetPosition({40, 0.05f, -25});
        return 0;
    });
    net.steps(30);  // the copies follow
    // The host's own copy of player1 is what /tp looks up, so its position is the one to compare
    // with. The copy may trail the real body, hence the wide tolerance of 1 for x = 40 further
    // down.
    const glm::vec3 copyAt = on(0, [&] {
        return PlayerInstancesManager::instance->get()
            ->GetGoByUser("player1")
            ->transform()
            .position();
    });
    sayNow("/tp player1");
    auto hostAt = [&] { return on(0, [&] { return body(0)->transform().position(); }); };
    EXPECT_LT(glm::distance(hostAt(), copyAt), 1e-3f);
    EXPECT_NEAR(copyAt.x, 40.0f, 1.0f);
    sayNow("/tp nobody");  // no such player: stays
    EXPECT_LT(glm::distance(hostAt(), copyAt), 1e-3f);
    // Time set by a command is the host's alone until its next midnight.
    say("/time 5");
    EXPECT_NEAR(on(0, [] { return EnvironmentManager::instance->get()->currentTime; }), 5.0f,
                0.01f);
    // The client's clock has to stay well away from 5, which shows that the command set the time
    // on the host only.
    EXPECT_GT(
        std::abs(on(1, [] { return EnvironmentManager::instance->get()->currentTime; }) - 5.0f),
        1.0f);
    // Nothing of it was shown anywhere.
    for (size_t i = 0; i < 3; ++i) {
        // Chat typed by the host would contain "player0: ". Its join notice does not, as no colon
        // follows the name there, so the notice cannot trip this check.
        for (const std::string& line : chat(i).lines)
            EXPECT_EQ(line.find("player0: "), std::string::npos) << i << ": " << line;
    }
}

// ---- the commands ----

TEST_F(ChatTest, GiveTakesAnIdOrAnIndexFromOne) {
    ASSERT_TRUE(singlePlayer(true));
    const std::vector<ItemPtr> all = on(0, [] { return itemsDatabase::allItems.get(); });
    ASSERT_GT(all.size(), 3u);
    struct Case {
        std::string line;
        int added;
    };
    // The number is a position in the catalogue, and position 0 is refused, so the valid range
    // runs from 1 to size - 1. Both ends are tried, each with its neighbour outside the range.
    const Case cases[] = {
        {"/give " + all[2]->id, 1},
        {"/give 3", 1},
        {"/give 0", 0},
        {"/give " + std::to_string(all.size()), 0},
        {"/give " + std::to_string(all.size() - 1), 1},
        {"/give -1", 0},
        {"/give nosuch", 0},
        {"/give", 0},
        {"/give  3", 0},  // two spaces: the item word is empty
    };
    for (const Case& c : cases) {
        size_t before = inventoryCount();
        say(c.line);
        EXPECT_EQ(inventoryCount(), before + c.added) << c.line;
    }
    // Each give is a new instance.
    auto ids = on(0, [] {
        std::set<int> seen;
        for (auto& item : InventoryManager::instance->get()->inventoryItems)
            seen.insert(item->instanceId);
        return seen.size();
    });
    EXPECT_EQ(ids, inventoryCount());
    // "/give 3" was the second line that added something, so its item is at index 1. It matches
    // all[3], so the typed number is used as the index without subtracting one.
    EXPECT_EQ(on(0, [] { return InventoryManager::instance->get()->inventoryItems[1]->item; }),
              all[3]);
}

TEST_F(ChatTest, EffectSetsOnlyForTrueAndRefusesBadKinds) {
    ASSERT_TRUE(singlePlayer(true));
    EffectManager* effects = body(0)->getComponent<EffectManager>();
    // Only the exact word "true" switches an effect on. Any other word, even "True", switches it
    // off, whereas a missing word or a bad kind changes nothing.
    say("/effect 4 true");
    EXPECT_TRUE(effects->hasFever);
    say("/effect 4 yes");
    EXPECT_FALSE(effects->hasFever);
    say("/effect 3 true");
    EXPECT_TRUE(effects->hasNausea);
    say("/effect 3 True");
    EXPECT_FALSE(effects->hasNausea);
    // Fever is off before each of these lines, so one that was wrongly taken as kind 4 would show
    // at once.
    for (const char* bad :
         {"/effect 8 true", "/effect -1 true", "/effect x true", "/effect 4", "/effect 4.0 true"}) {
        say(bad);
        EXPECT_FALSE(effects->hasFever) << bad;
    }
    EXPECT_TRUE(net.device(0).log().contains("effect: kind 8 ignored"));
}

TEST_F(ChatTest, StatSetsAVitalFromAWholeNumber) {
    ASSERT_TRUE(singlePlayer(true));
    PlayerController* p = body(0);
    // The value is limited and not refused: 150 ends as the maximum of 100.
    say("/stat health 150");
    EXPECT_EQ(p->health, 100);
    say("/stat health 40");
    EXPECT_EQ(p->health, 40);
    say("/stat hunger 20");
    EXPECT_FLOAT_EQ(p->hunger, 20.0f);
    say("/stat thirst 35");
    EXPECT_FLOAT_EQ(p->thirst, 35.0f);
    say("/stat infection 60");
    EXPECT_FLOAT_EQ(p->infection, 60.0f);
    // After each of these thirst must still be 35: not a number, not a whole number, an unknown
    // name, no value, and a name in the wrong case.
    for (const char* bad : {"/stat thirst abc", "/stat thirst 12.5", "/stat speed 5",
                            "/stat thirst", "/stat Thirst 5"}) {
        say(bad);
        EXPECT_FLOAT_EQ(p->thirst, 35.0f) << bad;
    }
}

TEST_F(ChatTest, TimeTakesWholeHoursWithinTheDay) {
    ASSERT_TRUE(singlePlayer(true));
    struct Case {
        const char* line;
        float hours;  // < 0: unchanged
    };
    // Hours outside the day are brought to its nearest end, so 30 becomes 23.99 and -4 becomes 0.
    // Words that are not whole numbers leave the clock alone, marked by -1 here.
    const Case cases[] = {{"/time 30", 23.99f}, {"/time -4", 0.0f}, {"/time 7", 7.0f},
                          {"/time 12.5", -1},   {"/time noon", -1}, {"/time", -1},
                          {"/time/ 6", 6.0f}};  // every "/" is dropped
    for (const Case& c : cases) {
        // Every case starts from 15, a time that no line asks for, so an unchanged clock cannot be
        // mistaken for one that was set.
        on(0, [] {
            EnvironmentManager::instance->get()->SetTime(15.0f);
            return 0;
        });
        say(c.line);
        // The clock runs on during the two steps of say(), hence the tolerance.
        EXPECT_NEAR(clock(), c.hours < 0 ? 15.0f : c.hours, 0.01f) << c.line;
    }
}

TEST_F(ChatTest, TpToAPlaceStandsOnTheGroundOrAtHeightZero) {
    ASSERT_TRUE(singlePlayer(true));
    PlayerController* p = body(0);
    auto at = [&] { return on(0, [&] { return p->transform().position(); }); };
    // The two words are x and z; the height comes from the ground. On the mesa that is 35 plus 0.5
    // to stand on, so 35.5, and on the flat part below just 0.5.
    sayNow("/tp 100 200");
    EXPECT_NEAR(at().x, 100.0f, 1e-3f);
    EXPECT_NEAR(at().y, 35.5f, 1e-3f);
    EXPECT_NEAR(at().z, 200.0f, 1e-3f);
    sayNow("/tp -20.5 30 99");  // more words are ignored
    EXPECT_NEAR(at().x, -20.5f, 1e-3f);
    EXPECT_NEAR(at().y, 0.5f, 1e-3f);
    EXPECT_NEAR(at().z, 30.0f, 1e-3f);
    // Moves to a known place first, so that each bad line can be seen to leave the body there.
    sayNow("/tp 1 2");
    // 1e40 is beyond the range of a float, and nan and inf are refused although number parsers
    // often accept them. The others have a comma, a letter or no second number.
    for (const char* bad :
         {"/tp 1e40 5", "/tp nan 5", "/tp inf 5", "/tp 5,5 3", "/tp 5 x", "/tp 5"}) {
        sayNow(bad);
        EXPECT_NEAR(at().x, 1.0f, 1e-3f) << bad;
        EXPECT_NEAR(at().z, 2.0f, 1e-3f) << bad;
    }
    sayNow("/tp 700 700");  // nothing below: height 0
    EXPECT_NEAR(at().x, 700.0f, 1e-3f);
    // Where no ground is found the height is exactly 0, without the extra 0.5.
    EXPECT_NEAR(at().y, 0.0f, 1e-3f);
}

}  // namespace
