// What reading a save file may cost: at most 64 times the file's size plus 1 MiB at any
// moment, whatever the file claims, by either way of reading and by the maintainers' tool;
// and a busy world still reads well within that.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/tools/save/save_json.h"
#include "game/save/PlayerAccountData.h"
#include "game/save/SaveData.h"
#include "tests/game/save/busy_world.h"
#include "tests/game/save/save_test_support.h"
#include "tests/support/alloc_probe.h"

namespace {

using namespace save_test;

size_t allowed(size_t fileBytes) {
    return 64 * fileBytes + (size_t(1) << 20);
}

// The most memory `read` took at once, freeing what it made included.
size_t peakOf(const std::function<void()>& read) {
    test::resetPeakBytes();
    read();
    return test::peakBytes();
}

// Four arrays of a million null slots each, in some sixty bytes: runs of nulls cost the
// file five bytes whatever their length.
Bytes nullRunsUnderAnArray() {
    Bytes bytes;
    plat::nrbf::RecordWriter w(bytes);
    w.header(1);
    w.objectArray(1, 4);
    for (int32_t id = 2; id <= 5; ++id)
        w.reference(id);
    for (int32_t id = 2; id <= 5; ++id) {
        w.objectArray(id, 1'048'576);
        w.nulls(1'048'576);
    }
    w.messageEnd();
    return bytes;
}

// A world of some 1 KB whose players' inventories are runs of a million nulls. Our encoder
// refuses to write it, as the reader would refuse it; the tree writer alone does not.
SaveData nullInventories() {
    SaveData world;
    world.saveName = "w";
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_shared<PlayerProfile>();
        p->playerId = "p" + std::to_string(i);
        p->inventory = std::make_shared<plat::ValueArray>(1'000'000);
        world.AllPlayerData.Add(p);
    }
    return world;
}
Bytes worldOfNullInventories() {
    GraphWriter out;
    plat::nrbf::WriteResult w = plat::nrbf::write(nullInventories().toGraph(out));
    EXPECT_TRUE(w.ok()) << w.error;
    return w.bytes;
}

// A text of 4,000 bytes (1,000 code points of four bytes each).
std::string longText() {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "\xf0\x9f\xa7\x9f";
    return text;
}

// An account whose owned cosmetics name one 4,000-byte text 20,000 times, five bytes each.
Bytes accountNamingOneTextOften() {
    PlayerAccountData account;
    account.ownedCosmetics = std::make_shared<NullableStringArray>(20'000, longText());
    account.ownedEmotes = std::make_shared<plat::IntArray>();
    Encoded e = encodeRecord(account);
    EXPECT_TRUE(e.ok()) << e.error;
    return e.bytes;
}

// A world whose one item holds a string array naming one such text 20,000 times.
Bytes worldNamingOneTextOften() {
    SaveData world;
    world.saveName = "w";
    auto p = std::make_shared<PlayerProfile>();
    p->playerId = "p";
    p->inventory = values({plat::Value(plat::StringArray(20'000, longText()))});
    world.AllPlayerData.Add(p);
    Encoded e = encodeRecord(world);
    EXPECT_TRUE(e.ok()) << e.error;
    return e.bytes;
}

TEST(DecodeMemory, SmallFilesThatClaimMuchStayWithinTheirShare) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(const Bytes&)> read;
    };
    auto world = [](const Bytes& b) { (void)decodeRecord<SaveData>(b); };
    auto general = [](const Bytes& b) { (void)decodeGraph<SaveData>(b); };
    auto account = [](const Bytes& b) { (void)decodeRecord<PlayerAccountData>(b); };
    auto tool = [](const Bytes& b) { (void)save_tool::decodeFile(b); };
    const Case cases[] = {
        {"null runs under an array, as a world", nullRunsUnderAnArray(), world},
        {"null runs under an array, by the tool", nullRunsUnderAnArray(), tool},
        {"a world of null inventories", worldOfNullInventories(), world},
        {"a world of null inventories, the general way", worldOfNullInventories(), general},
        {"a world of null inventories, by the tool", worldOfNullInventories(), tool},
        {"a world naming one text often", worldNamingOneTextOften(), world},
        {"an account naming one text often", accountNamingOneTextOften(), account},
        {"an account naming one text often, by the tool", accountNamingOneTextOften(), tool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.bytes.size(), 110'000u);
        EXPECT_LE(peakOf([&] { c.read(c.bytes); }), allowed(c.bytes.size()))
            << c.bytes.size() << "-byte file";
    }
}

// What the reader refuses for its size, the writers refuse to write: a save that succeeds
// always loads.
TEST(DecodeMemory, WritersRefuseWhatTheReaderWouldRefuseForItsSize) {
    Encoded world = encodeRecord(nullInventories());
    EXPECT_FALSE(world.ok());
    EXPECT_NE(world.error.find("a file of"), std::string::npos) << world.error;
    EXPECT_FALSE(decodeRecord<SaveData>(worldOfNullInventories()).ok());
}

// The limits leave a world of the game's shape readable by every way, and the tool reads it
// the game's way: the same records for the same memory, not the general way's.
TEST(DecodeMemory, ABusyWorldReadsWithinItsShareByEveryWay) {
    Encoded e = encodeRecord(*busyWorld(1000, 30));
    ASSERT_TRUE(e.ok()) << e.error;
    Decoded<SaveData> game, general;
    save_tool::DecodedFile tool;
    const size_t gamePeak = peakOf([&] { game = decodeRecord<SaveData>(e.bytes); });
    const size_t generalPeak = peakOf([&] { general = decodeGraph<SaveData>(e.bytes); });
    const size_t toolPeak = peakOf([&] { tool = save_tool::decodeFile(e.bytes); });
    ASSERT_TRUE(game.ok()) << game.error;
    ASSERT_TRUE(general.ok()) << general.error;
    ASSERT_TRUE(tool.ok()) << tool.error;
    ASSERT_EQ(game.record->AllPlayerData.Count(), 1000);
    EXPECT_TRUE(sameWorld(*game.record, *general.record));
    EXPECT_TRUE(sameWorld(*game.record, *std::get<std::shared_ptr<SaveData>>(tool.record)));
    EXPECT_LE(gamePeak, allowed(e.bytes.size()));
    EXPECT_LE(generalPeak, allowed(e.bytes.size()));
    EXPECT_LE(toolPeak, gamePeak + gamePeak / 10) << "the general way took " << generalPeak;
}

}  // namespace
