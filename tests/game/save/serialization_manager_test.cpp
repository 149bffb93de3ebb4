// The file store: where files go, what a missing, unreadable or unwritable file does, world
// names from players, and the account file set aside when it cannot be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "game/save/SerializationManager.h"
#include "tests/game/save/save_test_support.h"
#include "tests/support/harness.h"

namespace {

using namespace save_test;
namespace fs = std::filesystem;
namespace nrbf = plat::nrbf;

// SerializationManager is called statically and is given no folder, so the tests rely on the
// fixture's device to point it at root, and then look at the disk and the log from outside.
class SerializationManagerTest : public ::testing::Test {
  protected:
    // Declared first because root and log are initialised from it, and members are initialised in
    // order of declaration.
    test::DeviceFixture fixture;
    fs::path root = fixture.dataDir().path();
    plat::Log& log = fixture.device().log();

    // Writes without going through the store, so a test can plant bytes that save would not
    // produce; whatever the file held is replaced.
    void put(const fs::path& rel, const Bytes& bytes) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream out(root / rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes bytesOf(const fs::path& rel) {
        std::ifstream in(root / rel, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Lists everything directly in the folder, so that a temporary or set-aside file left behind
    // shows up. A folder that does not exist makes the iterator throw.
    std::vector<std::string> folder(const fs::path& rel) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root / rel))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // One player, one item record with ammunition, and server data left at its default. Each call
    // builds new objects, so a test may alter its world without touching another's.
    static std::shared_ptr<SaveData> world(const std::string& name) {
        auto w = std::make_shared<SaveData>();
        w->saveName = name;
        auto p = std::make_shared<PlayerProfile>();
        p->playerId = "host";
        p->position = {1.5f, -2.0f, 0.0f};
        p->inventory =
            std::make_shared<plat::ValueArray>(plat::ValueArray{itemRecord("item.rifle", 3, 30)});
        w->AllPlayerData.Add(p);
        return w;
    }
};

TEST_F(SerializationManagerTest, SavingAWorldMakesItsFolderAndReplacesItsFile) {
    ASSERT_FALSE(fs::exists(root / "savegame"));
    auto w1 = world("w1");
    ASSERT_TRUE(SerializationManager::save("w1", w1));
    EXPECT_EQ(folder("savegame"), std::vector<std::string>{"w1.save"});

    auto loaded = SerializationManager::Load("w1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(sameWorld(*loaded, *w1));

    // A second save over an existing file: reading back 3 shows that the new contents took the old
    // file's place.
    w1->AllPlayerData[0]->health = 3;
    ASSERT_TRUE(SerializationManager::save("w1", w1));
    EXPECT_EQ(SerializationManager::Load("w1")->AllPlayerData[0]->health, 3);
    EXPECT_EQ(folder("savegame"), std::vector<std::string>{"w1.save"});  // no temporary left
    EXPECT_EQ(log.count(plat::LogKind::Error), 0u);
}

TEST_F(SerializationManagerTest, AMissingFileLogsWrongPathWithTheFullPath) {
    EXPECT_EQ(SerializationManager::Load("nowhere"), nullptr);
    EXPECT_EQ(SerializationManager::LoadPlayerAccount(), nullptr);
    // A missing file is reported at the plain Log kind, not as an error, and each of the two calls
    // leaves one entry.
    const auto& entries = log.recent();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "wrong path : " + root.string() + "/savegame/nowhere.save");
    EXPECT_EQ(entries[0].kind, plat::LogKind::Log);
    EXPECT_EQ(entries[1].message, "wrong path : " + root.string() + "/accountData/accData.acc");
}

TEST_F(SerializationManagerTest, AnUnreadableWorldReadsAsNothingAndIsLeftAlone) {
    ASSERT_TRUE(SerializationManager::save("w1", world("w1")));
    Bytes whole = bytesOf("savegame/w1.save");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"truncated", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
        {"another class", fixtureBytes("account.dat")},
        {"not a graph at all", Bytes{'h', 'i'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared in each round, or the expected count of exactly one error would add up across
        // the cases.
        log.clearRecent();
        put("savegame/w1.save", c.bytes);
        EXPECT_EQ(SerializationManager::Load("w1"), nullptr);
        EXPECT_TRUE(log.contains("Failed to load file"));
        EXPECT_EQ(log.count(plat::LogKind::Error), 1u);
        // A world that cannot be read stays under its own name with its bytes unchanged, whereas
        // an unreadable account is moved to a .bad file.
        EXPECT_EQ(bytesOf("savegame/w1.save"), c.bytes);
        EXPECT_EQ(folder("savegame"), std::vector<std::string>{"w1.save"});
    }
}

TEST_F(SerializationManagerTest, AMemberMissingFromTheFileReadsAsItsDefaultWithAWarning) {
    // A world whose server data was written without `permanentMinimap`.
    const SaveFormat& f = SaveFormat::get();
    // A copy, because the layout belongs to the shared format and erasing a member there would
    // change later readings.
    auto older = std::make_shared<nrbf::ClassLayout>(*f.serverData);
    older->members.erase(older->members.begin() + 2);
    GraphWriter out;
    nrbf::Value graph = world("old")->toGraph(out);
    nrbf::ClassRef server = nrbf::makeObject(older);
    // The indexes follow the shortened layout: with member 2 gone, time moves from 6 to 5. Reading
    // 13.5 back as time shows that members are found by name, not by position.
    server->values[0] = nrbf::Primitive::boolean(true);
    server->values[5] = nrbf::Primitive::single(13.5f);
    // Slot 2 of the world's graph holds the server data, after the name and the profile list.
    graph.object()->values[2] = server;
    nrbf::WriteResult w = nrbf::write(graph);
    ASSERT_TRUE(w.ok()) << w.error;
    put("savegame/old.save", w.bytes);

    auto loaded = SerializationManager::Load("old");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->serverData->multiplayer);
    EXPECT_FALSE(loaded->serverData->permanentMinimap);
    EXPECT_EQ(loaded->serverData->time, 13.5f);
    EXPECT_TRUE(log.contains("lacks member 'permanentMinimap'"));
    EXPECT_EQ(log.count(plat::LogKind::Warning), 1u);
}

// A name with no file counts as deleted. The second half checks that an existing file does go, and
// that loading it then gives null.
TEST_F(SerializationManagerTest, DeletingAMissingWorldIsTrue) {
    EXPECT_TRUE(SerializationManager::Delete("never"));
    ASSERT_TRUE(SerializationManager::save("w1", world("w1")));
    EXPECT_TRUE(SerializationManager::Delete("w1"));
    EXPECT_FALSE(fs::exists(root / "savegame/w1.save"));
    EXPECT_EQ(SerializationManager::Load("w1"), nullptr);
}

TEST_F(SerializationManagerTest, WorldNamesCannotLeaveTheWorldFolder) {
    ASSERT_TRUE(SerializationManager::save("kept", world("kept")));
    // Empty, with either kind of slash, absolute, or with a NUL inside. The length 6 keeps
    // "nul\0in" whole; without it the string would end at the NUL and become the plain name "nul".
    const std::string names[] = {"",       "a/b",  "../../escape",           "..\\escape",
                                 "sub\\w", "/abs", std::string("nul\0in", 6)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        log.clearRecent();
        EXPECT_FALSE(SerializationManager::save(name, world(name)));
        EXPECT_EQ(SerializationManager::Load(name), nullptr);
        EXPECT_FALSE(SerializationManager::Delete(name));
        EXPECT_EQ(log.count(plat::LogKind::Error), 3u);
        EXPECT_TRUE(log.contains("invalid world name : "));
    }
    // Nothing but the world folder was made under root, and the world saved beforehand is still
    // its one file.
    EXPECT_EQ(folder(""), std::vector<std::string>{"savegame"});
    EXPECT_EQ(folder("savegame"), std::vector<std::string>{"kept.save"});
    // Names players do type stay fine.
    for (const std::string name : {"My World (2)", "世界", "w.1", ".hidden"}) {
        // Dots alone do not make a name invalid, nor do spaces, brackets or characters beyond
        // ASCII.
        EXPECT_TRUE(SerializationManager::save(name, world(name))) << name;
        EXPECT_NE(SerializationManager::Load(name), nullptr) << name;
    }
}

TEST_F(SerializationManagerTest, AFailedWriteLogsReturnsFalseAndKeepsTheOldFile) {
    ASSERT_TRUE(SerializationManager::save("w1", world("w1")));
    const Bytes before = bytesOf("savegame/w1.save");
    // A record the file cannot hold: nothing is written.
    auto bad = world("w1");
    // A quaternion is a value the save file has no form for, so the save fails and the file from
    // before keeps its bytes.
    bad->AllPlayerData[0]->inventory->push_back(plat::Value(glm::quat()));
    EXPECT_FALSE(SerializationManager::save("w1", bad));
    EXPECT_TRUE(log.contains("Failed to save file : " + root.string() + "/savegame/w1.save"));
    EXPECT_EQ(bytesOf("savegame/w1.save"), before);

    // A file that cannot be replaced (a folder is in its place).
    fs::create_directories(root / "savegame/w2.save/inside");
    // The folder just made is not empty, so neither a rename over it nor a plain removal can clear
    // the way.
    log.clearRecent();
    EXPECT_FALSE(SerializationManager::save("w2", world("w2")));
    EXPECT_TRUE(log.contains("Failed to save file : "));
    EXPECT_TRUE(fs::is_directory(root / "savegame/w2.save"));
    EXPECT_FALSE(SerializationManager::save("w3", nullptr));
}

TEST_F(SerializationManagerTest, AccountIsWrittenAndReadBack) {
    auto account = std::make_shared<PlayerAccountData>();
    account->currency = 250;
    account->ownedCosmetics =
        std::make_shared<NullableStringArray>(NullableStringArray{"cosmetic.hat_red"});
    account->ownedEmotes = std::make_shared<plat::IntArray>(plat::IntArray{3, 7});
    ASSERT_TRUE(SerializationManager::SavePlayerAccount(account));
    EXPECT_TRUE(fs::is_regular_file(root / "accountData/accData.acc"));
    auto back = SerializationManager::LoadPlayerAccount();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currency, 250);
    // The arrays read are new objects, so their contents are compared, not their pointers.
    EXPECT_EQ(*back->ownedCosmetics, *account->ownedCosmetics);
    EXPECT_EQ(*back->ownedEmotes, *account->ownedEmotes);
}

TEST_F(SerializationManagerTest, AnUnreadableAccountIsSetAsideBeforeAFreshOneIsWritten) {
    const Bytes first = {'o', 'l', 'd'};
    put("accountData/accData.acc", first);
    // Loading is what moves the file: once LoadPlayerAccount has returned null, the name is free
    // and a caller can save a fresh account without losing the old bytes.
    EXPECT_EQ(SerializationManager::LoadPlayerAccount(), nullptr);
    EXPECT_TRUE(log.contains("Failed to load file"));
    EXPECT_EQ(folder("accountData"), std::vector<std::string>{"accData.acc.bad"});
    EXPECT_EQ(bytesOf("accountData/accData.acc.bad"), first);

    // The caller's fresh account, then another unreadable file: the newer one is kept.
    auto fresh = std::make_shared<PlayerAccountData>();
    fresh->ResetToDefaults();
    ASSERT_TRUE(SerializationManager::SavePlayerAccount(fresh));
    // Saving leaves the set-aside file alone. The next failed load replaces it, so a single .bad
    // file exists and holds the latest unreadable bytes.
    EXPECT_EQ(bytesOf("accountData/accData.acc.bad"), first);
    const Bytes second = fixtureBytes("world-empty.dat");  // readable, but not an account
    put("accountData/accData.acc", second);
    EXPECT_EQ(SerializationManager::LoadPlayerAccount(), nullptr);
    EXPECT_EQ(bytesOf("accountData/accData.acc.bad"), second);
    EXPECT_EQ(folder("accountData"), std::vector<std::string>{"accData.acc.bad"});
}

// A text longer than 1,024 code points makes the record that holds it malformed: a profile is
// dropped with a log line and the other profiles read; the world's own name makes the world
// unreadable; an id in the account's list is dropped and the rest of the account read. A text
// of exactly 1,024 code points is kept.
TEST_F(SerializationManagerTest, ATextOverTheLimitMakesWhatHoldsItMalformed) {
    // Three bytes per code point, so the longest permitted text is 3,072 bytes: a limit counted in
    // bytes would refuse it.
    auto text = [](size_t codePoints) {
        std::string t;
        for (size_t i = 0; i < codePoints; ++i)
            t += "\xe6\x9e\xaa";  // three bytes, one code point
        return t;
    };
    auto w = world("w1");
    w->AllPlayerData[0]->inventory->push_back(itemRecord(text(kMaxTextLength), 4));
    auto longId = std::make_shared<PlayerProfile>();
    longId->playerId = text(kMaxTextLength + 1);
    auto longItem = std::make_shared<PlayerProfile>();
    longItem->playerId = "guest";
    // Deep in an item's state, and in an array the clothing holds twice.
    auto state = values({plat::Value(plat::StringArray{"ok", text(kMaxTextLength + 1)})});
    // The one array is reached twice, yet the profile is dropped once, so the two warnings
    // expected below stand for two profiles.
    longItem->clothing = values({plat::Value(state), plat::Value(state)});
    w->AllPlayerData.Add(longId);
    w->AllPlayerData.Add(longItem);
    // The limit applies on reading: save accepts the over-long texts and writes them.
    ASSERT_TRUE(SerializationManager::save("w1", w));

    auto loaded = SerializationManager::Load("w1");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->AllPlayerData.Count(), 1);
    EXPECT_TRUE(sameProfile(*loaded->AllPlayerData[0], *w->AllPlayerData[0]));
    EXPECT_EQ(log.count(plat::LogKind::Warning), 2u);
    EXPECT_TRUE(log.contains("the player id is longer than 1024 characters"));
    EXPECT_TRUE(log.contains("dropped the profile of 'guest': an item holds a text longer"));

    log.clearRecent();
    auto named = world(text(kMaxTextLength + 1));
    ASSERT_TRUE(SerializationManager::save("w2", named));
    const Bytes written = bytesOf("savegame/w2.save");
    EXPECT_EQ(SerializationManager::Load("w2"), nullptr);
    EXPECT_TRUE(log.contains("Failed to load file"));
    EXPECT_TRUE(log.contains("SaveData.saveName is longer than 1024 characters"));
    EXPECT_EQ(bytesOf("savegame/w2.save"), written);

    log.clearRecent();
    auto account = std::make_shared<PlayerAccountData>();
    account->currency = 70;
    // The middle entry is over the limit and goes; the ones around it stay in their order.
    account->ownedCosmetics = std::make_shared<NullableStringArray>(
        NullableStringArray{"hat", text(kMaxTextLength + 1), text(kMaxTextLength)});
    ASSERT_TRUE(SerializationManager::SavePlayerAccount(account));
    auto back = SerializationManager::LoadPlayerAccount();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currency, 70);
    EXPECT_EQ(*back->ownedCosmetics, (NullableStringArray{"hat", text(kMaxTextLength)}));
    EXPECT_TRUE(
        log.contains("dropped a text longer than 1024 characters from "
                     "PlayerAccountData.ownedCosmetics"));
    // Dropping an entry still counts as reading the account, so no .bad file appears.
    EXPECT_EQ(folder("accountData"), std::vector<std::string>{"accData.acc"});
}

// A FIFO named like a world would block the load until something wrote to it.
TEST_F(SerializationManagerTest, AWorldThatIsNoRegularFileIsUnreadableAtOnce) {
    fs::create_directories(root / "savegame");
    // Opening a FIFO to read waits for a writer, and none comes here, so a plain blocking open
    // before the check of the file's kind would hang the test.
    ASSERT_EQ(::mkfifo((root / "savegame" / "w1.save").c_str(), 0600), 0);
    EXPECT_EQ(SerializationManager::Load("w1"), nullptr);
    EXPECT_TRUE(log.contains("Failed to load file"));
    EXPECT_TRUE(log.contains("not a regular file"));
    EXPECT_TRUE(fs::is_fifo(root / "savegame" / "w1.save"));
}

}  // namespace
