/*
 * Follows saved worlds from the menu to disk and back: which names are accepted, which worlds each
 * mode lists, and what creating, deleting and hosting do to files, selection and ad grants. Most
 * tests share a fixture with one device that has no connector and prepare its save folder by hand;
 * the online tests build a connected device of their own. Code that touches the managers' shared
 * values runs inside m.on, which makes the device current. Actions are followed by stepped frames
 * where their effect on scene, list or room has to be seen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "game/hosting/MenuAdsManager.h"
#include "game/hosting/worldPanel.h"
#include "game/save/SerializationManager.h"
#include "platform/ads/ads.h"
#include "platform/ads/test_provider.h"
#include "tests/game/hosting/menu_test_support.h"

namespace {

namespace fs = std::filesystem;
using menutest::kScreens;
using menutest::MenuDevices;

const std::string kSingle = kScreens + "SinglePlayerScreen/";
const std::string kHost = kScreens + "HostScreen/";

TEST(WorldNames, OnlyNamesThatAreSafeFileNamesAreTaken) {
    // The two 'w' rows pin the limit: 100 characters pass, 101 fail. "a.b" passes while ".hidden"
    // fails, so a dot is refused at the start and not as such. The nul row passes its length, 4,
    // because a plain literal would end at the zero byte and test just "nul".
    const std::pair<std::string, bool> cases[] = {
        {"Forest", true},
        {"new world", true},
        {"日本の森", true},
        {"a.b", true},
        {std::string(100, 'w'), true},
        {std::string(101, 'w'), false},
        {"a/b", false},
        {"a\\b", false},
        {"two\nlines", false},
        {std::string("nul\0", 4), false},
        {"tab\there", false},
        {"del\x7f", false},
        {"next\u0085line", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"", false},
        // 80 characters of 3 bytes: 240 bytes, and ".save" makes the file name too long.
        {[] {
             std::string s;
             for (int i = 0; i < 80; ++i)
                 s += "森";
             return s;
         }(),
         false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(WorldsManager::IsValidWorldName(name), valid) << name;
}

// SetUp leaves the menu unloaded, so a test can put world files in place before a list is first
// opened.
struct Worlds : ::testing::Test {
    MenuDevices m{1};
    fs::path folder;
    void SetUp() override {
        m.client(0).useConnector(nullptr);  // single-player play needs no service
        folder = m.device(0).data().root() / "savegame";
    }
    // Dereferences the manager without a check, so the menu has to be loaded first.
    WorldsManager& worlds() { return *m.worlds(0); }
    // A world file as another run left it.
    void writeWorld(const std::string& file, const std::string& shown, bool multiplayer) {
        // An ASSERT inside the lambda leaves just the lambda: a failed write marks the test as
        // failed, but the test body carries on.
        m.on(0, [&] {
            auto world = std::make_shared<SaveData>();
            world->saveName = shown;
            world->serverData->multiplayer = multiplayer;
            ASSERT_TRUE(SerializationManager::save(file, world));
        });
    }
    // Returns the shown names in child order. A list that is missing or hidden reads as empty,
    // since find gives null for it, so an expected empty result would not prove that the list was
    // open.
    std::vector<std::string> rows(const std::string& list) {
        std::vector<std::string> out;
        plat::GameObject* parent = m.find(0, list);
        if (!parent) return out;
        for (plat::GameObject* row : parent->children()) {
            // A destroyed row can still be among the children until its removal is carried out;
            // counting it would report worlds that are already gone from the list.
            if (row->destroyPending()) continue;
            if (auto* panel = row->getComponent<worldPanel>()) out.push_back(panel->worldName);
        }
        return out;
    }
    void singlePlayer() {
        m.loadMenus();
        m.steps(2);
        m.click(0, kScreens + "MainScreen/SinglePlayer");
        m.step();
    }
    // Works without the create panel being open: it fills the name field of the current mode and
    // calls createWorld itself. WorldsManager::online picks the field, so the mode must be set
    // before this is called.
    void create(const std::string& name) {
        m.on(0, [&] {
            WorldsManager& w = worlds();
            (WorldsManager::online.get() ? w.newWorldNameText : w.newWorldNameText_s)
                ->setText(name);
            w.createWorld();
        });
    }
    bool hasLog(const std::string& text) { return m.device(0).log().contains(text); }
};

TEST_F(Worlds, EachModeListsOnlyItsOwnWorldsAndOnlySaveFiles) {
    writeWorld("alone", "Alone", false);
    writeWorld("server", "Server", true);
    writeWorld("other name", "Shown name", false);
    fs::create_directories(folder);
    // Three ways of not being a world: a wrong extension, the right extension with unreadable
    // content, and a valid world under a backup extension.
    std::ofstream(folder / "notes.txt") << "not a world";
    std::ofstream(folder / "broken.save") << "not a world either";
    fs::copy_file(folder / "alone.save", folder / "alone.save.bak");
    singlePlayer();
    EXPECT_EQ(rows(kSingle + "WorldsPanel/List"),
              (std::vector<std::string>{"Alone", "Shown name"}));
    // Four files end in ".save", but the server world and the broken one are left out of saves as
    // well as out of the rows.
    ASSERT_EQ(worlds().saves.size(), 2u);
    EXPECT_EQ(worlds().saves[1]->fileName, "other name");  // the file's stem, not the shown name

    m.on(0, [&] {
        m.menu(0)->setMenuActive("MainScreen");
        worlds().showWorldsScreen(true);
    });
    m.step();
    EXPECT_EQ(rows(kHost + "WorldsPanel/List"), (std::vector<std::string>{"Server"}));
}

TEST_F(Worlds, ASinglePlayerWorldTakesTheGrantedOptionsAndStartsAtOnce) {
    singlePlayer();
    m.on(0, [] {
        MenuAdsManager::startKit = true;
        MenuAdsManager::commands_single = true;
        MenuAdsManager::creativeModeMultiplayer = true;  // a server grant: not for this world
    });
    create("Forest");
    ASSERT_TRUE(hasLog("created world Forest"));
    auto world = m.on(0, [] { return SaveData::current.get(); });
    EXPECT_EQ(world->fileName, "Forest");
    // Read back from disk, so the checks below are about the written file and not the object in
    // memory. permanentMinimap was not granted and must stay false, which shows that options are
    // taken one by one.
    auto stored = m.on(0, [] { return SerializationManager::Load("Forest"); });
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->serverData->multiplayer);
    EXPECT_TRUE(stored->serverData->startKit);
    EXPECT_TRUE(stored->serverData->commands);
    EXPECT_FALSE(stored->serverData->permanentMinimap);
    EXPECT_FALSE(stored->serverData->creativeMode);
    // A grant is spent by the world that uses it: both single-player grants are cleared, while the
    // server grant stays for a later online world.
    m.on(0, [] {
        EXPECT_FALSE(MenuAdsManager::startKit.get());
        EXPECT_FALSE(MenuAdsManager::commands_single.get());
        EXPECT_TRUE(MenuAdsManager::creativeModeMultiplayer.get());
    });
    // Played at once, offline, under a random server name of two spaces and four digits.
    EXPECT_TRUE(std::regex_match(worlds().serverName, std::regex("  [0-9]{4}")))
        << worlds().serverName;
    // An ASSERT, because the room read below exists only once play has started.
    ASSERT_TRUE(m.stepUntil([&] { return m.scene(0) == kMapScene; }));
    EXPECT_TRUE(m.client(0).offlineMode());
    EXPECT_EQ(m.client(0).room()->name.substr(0, 2), "  ");
}

TEST_F(Worlds, RefusedNamesWriteNothingAndKeepTheGrants) {
    singlePlayer();
    m.on(0, [] { MenuAdsManager::startKit = true; });
    // From the savegame folder, "../escape" would lead one level up, so the data root is where a
    // stray file would appear.
    create("../escape");
    EXPECT_TRUE(hasLog("Can't create world! Invalid name!"));
    EXPECT_FALSE(fs::exists(m.device(0).data().root() / "escape.save"));

    // A blank name makes "new world"; a second blank name is a duplicate.
    writeWorld("new world", "new world", true);  // the online list shares the folder
    create("   ");
    EXPECT_TRUE(hasLog("Can't create world! Name already exists!"));

    // A write that fails (a folder stands where the file would go).
    fs::create_directories(folder / "Blocked.save" / "inside");
    create("Blocked");
    // The text carries no name, so it would match a creation message from any of the three
    // attempts.
    EXPECT_FALSE(hasLog("created world"));
    EXPECT_EQ(worlds().selectedSave, nullptr);
    // The grant set at the start has outlived a bad name, a duplicate and a failed write, so it is
    // still there for a valid world.
    m.on(0, [] { EXPECT_TRUE(MenuAdsManager::startKit.get()); });
    // A few frames give a wrongly started game time to enter a room.
    m.steps(5);
    EXPECT_FALSE(m.client(0).inRoom());
}

TEST_F(Worlds, DeletingARowRemovesItsFileAndTheSelectionButAFailedDeleteKeepsIt) {
    writeWorld("camp file", "Camp", true);
    writeWorld("keep", "Keep", true);
    m.loadMenus();
    m.steps(2);
    m.on(0, [&] {
        m.menu(0)->setMenuActive("HostScreen");
        worlds().showWorldsScreen(true);
    });
    m.step();
    ASSERT_EQ(rows(kHost + "WorldsPanel/List"), (std::vector<std::string>{"Camp", "Keep"}));
    plat::GameObject* list = m.find(0, kHost + "WorldsPanel/List");
    // The rows share one object name, so this path finds the first of them.
    m.click(0, kHost + "WorldsPanel/List/WorldRow");  // picks "Camp"
    // Opened again because the deletions below work on its rows; the selection made by the click
    // has to survive this.
    m.on(0, [&] { worlds().showWorldsScreen(true); });
    m.step();
    list = m.find(0, kHost + "WorldsPanel/List");
    ASSERT_NE(worlds().selectedSave, nullptr);
    EXPECT_EQ(m.text(0, kHost + "SelectedWorld"), "Camp");

    // "keep" cannot be removed: a folder with something in it took the file's place.
    fs::remove(folder / "keep.save");
    // The inner folder matters, since std::filesystem::remove would delete an empty directory.
    fs::create_directories(folder / "keep.save" / "inside");
    m.on(0, [&] { list->child(1)->getComponent<worldPanel>()->deleteWorld(); });
    m.step();
    EXPECT_EQ(rows(kHost + "WorldsPanel/List"), (std::vector<std::string>{"Camp", "Keep"}));
    // The message gives the file's stem, "keep", and not the shown name "Keep".
    EXPECT_TRUE(hasLog("couldn't delete the world keep"));

    m.on(0, [&] { list->child(0)->getComponent<worldPanel>()->deleteWorld(); });
    m.step();
    EXPECT_FALSE(fs::exists(folder / "camp file.save"));
    EXPECT_EQ(rows(kHost + "WorldsPanel/List"), (std::vector<std::string>{"Keep"}));
    // The deleted world was the selected one, so pointer and label are both cleared; otherwise
    // createServer could go on with a world whose file is gone.
    EXPECT_EQ(worlds().selectedSave, nullptr);
    EXPECT_EQ(m.text(0, kHost + "SelectedWorld"), "");
    m.on(0, [&] { worlds().createServer(); });
    EXPECT_EQ(m.feedback(0), "please choose or create a world for your server");
}

TEST(WorldsOnline, AnOnlineWorldIsOnlySelectedAndHostedAfterTheHostingAd) {
    MenuDevices m(1);
    m.loadMenus();
    // The button to the online screen can be clicked only while connected, so the clicks have to
    // wait for this.
    ASSERT_TRUE(m.allOnline());
    auto* ads = plat::ads::Ads::of(m.device(0)).testProvider();
    m.click(0, kScreens + "MainScreen/PlayOnline");
    m.click(0, kScreens + "OnlineScreen/Host");
    m.on(0, [&] { m.worlds(0)->createServer(); });
    EXPECT_EQ(m.feedback(0), "please choose or create a world for your server");
    // 2.05 seconds are 123 frames, enough for the feedback to give way to the host screen again.
    m.run(2.05f);
    EXPECT_EQ(m.screen(0), "HostScreen");

    m.click(0, kHost + "ChooseWorld");
    m.click(0, kHost + "WorldsPanel/NewWorld");
    m.type(0, kHost + "CreateWorldPanel/NameField", "Outpost");
    m.click(0, kHost + "CreateWorldPanel/Create");
    EXPECT_EQ(m.text(0, kHost + "SelectedWorld"), "Outpost");
    EXPECT_EQ(m.find(0, kHost + "CreateWorldPanel"), nullptr);  // hidden again
    // Unlike a single-player world, a new online world must not start play, even after some
    // frames.
    m.steps(3);
    EXPECT_FALSE(m.client(0).inRoom());

    m.type(0, kHost + "ServerNameField", "Camp");
    // Applies to the next rewarded ad alone; the second click on the host button gets the
    // provider's normal outcome.
    ads->setNextRewarded(plat::ads::TestProvider::Outcome::Fail);
    m.click(0, kHost + "HostButton");
    m.run(1.0f);
    EXPECT_EQ(ads->rewardedShown(), 1);
    EXPECT_FALSE(m.client(0).inRoom());  // no reward, no room
    m.on(0, [] { EXPECT_FALSE(MenuAdsManager::canHost.get()); });

    m.click(0, kHost + "HostButton");
    ASSERT_TRUE(m.stepUntil([&] { return m.client(0).inRoom(); }));
    // The failed ad is not reused: the second attempt shows an ad of its own.
    EXPECT_EQ(ads->rewardedShown(), 2);
    EXPECT_EQ(m.client(0).room()->name, "Camp");
    m.on(0, [] { EXPECT_FALSE(MenuAdsManager::canHost.get()); });  // spent by the room
}

TEST(WorldsOnline, ABlankNicknameIsRefused) {
    MenuDevices m(1);
    m.loadMenus();
    ASSERT_TRUE(m.allOnline());
    // A single space counts as blank. No world is chosen either, yet the feedback is about the
    // name, so the nickname is checked first.
    m.client(0).setNickname(" ");
    m.on(0, [&] { m.worlds(0)->createServer(); });
    EXPECT_EQ(m.feedback(0), "please choose an username");
    m.run(2.05f);
    EXPECT_EQ(m.screen(0), "HostScreen");
}

}  // namespace
