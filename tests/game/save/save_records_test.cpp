// The save records: their file form against the reference files, round trips of records, what
// the reader drops or refuses, the writer's limits, the profile's network form and the
// device-wide current records.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "game/save/PlayerAccountData.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveData.h"
#include "tests/game/save/save_test_support.h"
#include "tests/support/harness.h"

namespace {

using namespace save_test;
namespace nrbf = plat::nrbf;
using Kind = plat::Value::Kind;

// A profile with every field away from its default, and awkward floats.
std::shared_ptr<PlayerProfile> busyProfile(std::string id) {
    // Each call builds new arrays, so two busy profiles share no array until a test assigns one
    // profile's array to another.
    auto p = std::make_shared<PlayerProfile>();
    p->playerId = std::move(id);
    p->position = {1.5f, -2.0f, 0.0f};
    // Negative zero equals zero under ==, so only a comparison of bits or sign notices when it is
    // lost. 90.1f has no exact binary form, so a detour through rounded text could change it.
    p->rotation = {-0.0f, 90.1f, 1e-7f};
    p->spawned = true;
    p->health = 87;
    // Entry 1 is the canned food, which the sharing test looks up by that index. Entry 0 of an
    // item record is its definition text.
    p->inventory = values({itemRecord("item.rifle", 17, 30), itemRecord("item.canned_food", 18)});
    p->hunger = 64;
    p->thirst = 51;
    p->infection = 2;
    p->effects = ints({3, 6});
    p->pose = 1;
    p->equippedItem = -1;
    p->hotbar = ints({0, -1, 1, -1, -1});
    // The second entry is null, so a null inside an array has to survive as well as a null in
    // place of an array.
    p->clothing = values({itemRecord("item.jacket", 19), plat::Value()});
    return p;
}

// The cosmetics hold a text, a null and an empty string side by side. A reader or writer that
// confuses the last two fails the comparison of contents.
std::shared_ptr<PlayerAccountData> busyAccount() {
    auto a = std::make_shared<PlayerAccountData>();
    a->currency = 250;
    a->ownedCosmetics =
        std::make_shared<NullableStringArray>(NullableStringArray{"hat", std::nullopt, ""});
    a->ownedEmotes = ints({3, 7});
    return a;
}

// Writes a record, reads it back and returns the new one. The checks are EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value, so the code runs on after a
// failure and callers must test the result for null before using it.
template <class Record>
std::shared_ptr<Record> roundTrip(const Record& record,
                                  std::vector<std::string>* warnings = nullptr) {
    Encoded e = encodeRecord(record);
    EXPECT_TRUE(e.ok()) << e.error;
    Decoded<Record> d = decodeRecord<Record>(e.bytes);
    EXPECT_TRUE(d.ok()) << d.error;
    if (warnings) *warnings = d.warnings;
    return d.record;
}

// ---- the reference files ----

// A reference file read into its record and written again.
template <class Record>
void expectWrittenBack(const std::string& name) {
    SCOPED_TRACE(name);
    Bytes bytes = fixtureBytes(name + ".dat");
    Decoded<Record> d = decodeRecord<Record>(bytes);
    // ASSERT leaves only this helper, so the caller's loop still goes on to the next reference
    // file.
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_TRUE(d.warnings.empty());
    Encoded e = encodeRecord(*d.record);
    ASSERT_TRUE(e.ok()) << e.error;
    // Comparing bytes instead of fields also pins what the fields do not show, such as the order
    // of the records and which strings are written as references.
    EXPECT_EQ(e.bytes, bytes);
}

TEST(SaveReferenceFiles, RecordsWriteBackByteForByte) {
    // Same record kinds in the same order: the list's backing array and its null run, vectors
    // inline, the definition id that two profiles share written once and then referenced.
    for (const char* name :
         {"world-empty", "world-list-capacity", "world-nulls", "world-two-players"}) {
        expectWrittenBack<SaveData>(name);
    }
    expectWrittenBack<PlayerAccountData>("account");
}

TEST(SaveReferenceFiles, NullsAndListCapacityReachTheRecords) {
    auto nulls = decodeRecord<SaveData>(fixtureBytes("world-nulls.dat"));
    ASSERT_TRUE(nulls.ok()) << nulls.error;
    EXPECT_EQ(nulls.record->saveName, std::nullopt);
    EXPECT_EQ(nulls.record->serverData, nullptr);
    ASSERT_EQ(nulls.record->AllPlayerData.Count(), 1);
    // One entry in a backing array of four: the capacity comes from the file. Adding the entries
    // one by one to a new list would give 4 here too, but the file's own number is what has to be
    // written back.
    EXPECT_EQ(nulls.record->AllPlayerData.Capacity(), 4);
    const PlayerProfile& p = *nulls.record->AllPlayerData[0];
    // The id is present but empty, so the optional must hold a value; nullopt would fail this
    // comparison.
    EXPECT_EQ(p.playerId, std::optional<std::string>(""));
    EXPECT_EQ(p.inventory, nullptr);
    EXPECT_EQ(p.effects, nullptr);
    EXPECT_EQ(p.hotbar, nullptr);
    EXPECT_EQ(p.clothing, nullptr);

    auto two = decodeRecord<SaveData>(fixtureBytes("world-two-players.dat"));
    ASSERT_TRUE(two.ok()) << two.error;
    const PlayerProfile& second = *two.record->AllPlayerData[1];
    ASSERT_NE(second.effects, nullptr);  // an empty array is not a null
    EXPECT_TRUE(second.effects->empty());
    // The sign is asked for directly because -0.0f == 0.0f is true and would hide its loss.
    EXPECT_TRUE(std::signbit(two.record->AllPlayerData[0]->rotation.z));
    EXPECT_EQ(two.record->AllPlayerData.Version(), 2);
}

TEST(SaveReferenceFiles, BadFilesAreRefusedWithTheirReason) {
    // The reason is a part of the error text, not all of it, so the wording around it can change
    // without breaking a case.
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty.dat", "empty"},
        {"truncated-half.dat", "truncated"},
        {"truncated-no-messageend.dat", "truncated"},
        {"trailing-bytes.dat", "after the end of the message"},
        {"unknown-class.dat", "unknown class"},
        {"system-type.dat", "unknown class 'System.Collections.Hashtable'"},
        {"renamed-class.dat", "unknown class 'SaveDatX'"},
        {"member-retyped.dat", "'time'"},
        // Holds a ServerSaveData alone: no file of the game has that root.
        {"member-missing.dat", "expected SaveData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = decodeRecord<SaveData>(fixtureBytes(std::string("bad/") + c.file));
        EXPECT_FALSE(d.ok());
        // A refused file yields no record at all, so a caller cannot go on with one that was half
        // read.
        EXPECT_EQ(d.record, nullptr);
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
    }
}

TEST(SaveReferenceFiles, ARootOfAnotherClassIsRefused) {
    // This same file reads without fault as a PlayerAccountData in the byte-for-byte test, so the
    // refusal comes from the class of its root alone.
    auto d = decodeRecord<SaveData>(fixtureBytes("account.dat"));
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find("'PlayerAccountData', expected SaveData"), std::string::npos) << d.error;
    EXPECT_FALSE(decodeRecord<PlayerAccountData>(fixtureBytes("world-empty.dat")).ok());
}

// ---- records written and read back ----

TEST(SaveRoundTrip, WorldKeepsEveryFieldExactly) {
    SaveData world;
    world.saveName = "w1";
    world.AllPlayerData.Add(busyProfile("player-1"));
    auto fresh = std::make_shared<PlayerProfile>();  // nulls in all four arrays
    fresh->playerId = "player-2";
    world.AllPlayerData.Add(fresh);
    world.AllPlayerData.Add(std::make_shared<PlayerProfile>());  // a null id
    world.serverData->multiplayer = true;
    world.serverData->commands = true;
    world.serverData->itemInstanceId = 21;
    world.serverData->time = 1234.5677f;
    // Three adds take the capacity from 0 to 4, which leaves one unused slot for the encoder to
    // write as a null and for the reader not to count as an entry.
    ASSERT_EQ(world.AllPlayerData.Capacity(), 4);  // a backing array longer than the count

    auto back = roundTrip(world);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(sameWorld(*back, world));
}

TEST(SaveRoundTrip, AccountKeepsNullsApartFromEmpties) {
    // Copying the record copies its shared pointers, so only the currency is this copy's own.
    // After the round trip the arrays are new objects, which is why they are compared by content.
    PlayerAccountData account = *busyAccount();
    account.currency = std::numeric_limits<int32_t>::max();
    auto back = roundTrip(account);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currency, account.currency);
    EXPECT_EQ(*back->ownedCosmetics, *account.ownedCosmetics);
    EXPECT_EQ(*back->ownedEmotes, *account.ownedEmotes);

    // The first-use account has no emote array at all.
    auto first = roundTrip(*PlayerAccountData::createCurrent());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->ownedCosmetics, nullptr);
    EXPECT_TRUE(first->ownedCosmetics->empty());
    EXPECT_EQ(first->ownedEmotes, nullptr);
}

TEST(SaveRoundTrip, SharingSurvivesAndEqualStringsAreWrittenOnce) {
    SaveData world;
    auto p = busyProfile("twice");
    world.AllPlayerData.Add(p);
    // The list now holds the same pointer twice. The file must hold one profile and a reference to
    // it, and reading must give one object in both places.
    world.AllPlayerData.Add(p);
    // Two records naming the same definition through distinct strings.
    auto other = busyProfile("other");
    // This builds the text a second time as a separate string object. Merging therefore has to go
    // by content, since comparing addresses would write it twice.
    other->inventory = values({itemRecord("item.canned_food", 40)});
    world.AllPlayerData.Add(other);

    Encoded e = encodeRecord(world);
    ASSERT_TRUE(e.ok()) << e.error;
    const std::string text(e.bytes.begin(), e.bytes.end());
    // Counts the places where a text occurs in the raw file. The search resumes one byte after
    // each hit, so overlapping hits would count too.
    auto count = [&](const std::string& s) {
        size_t n = 0;
        for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("item.canned_food"), 1u);
    // No id in this world contains this text, so the counter must answer zero.
    EXPECT_EQ(count("player-"), 0u);
    EXPECT_EQ(count("twice"), 1u);

    auto back = decodeRecord<SaveData>(e.bytes);
    ASSERT_TRUE(back.ok()) << back.error;
    ASSERT_EQ(back.record->AllPlayerData.Count(), 3);
    // These compare shared pointers, so they ask for the same object and not for equal contents.
    EXPECT_EQ(back.record->AllPlayerData[0], back.record->AllPlayerData[1]);
    EXPECT_NE(back.record->AllPlayerData[0], back.record->AllPlayerData[2]);
    // The definition the file holds once is one text in the records too.
    auto definition = [&](int profile, size_t item) {
        // Returns the address of the definition text in an item's first entry. The last check
        // compares two such addresses: the second item of the first profile against the only item
        // of the third.
        return (*back.record->AllPlayerData[profile]->inventory)[item].asArray()->at(0).asString();
    };
    ASSERT_NE(definition(0, 1), nullptr);
    EXPECT_EQ(*definition(0, 1), "item.canned_food");
    EXPECT_EQ(definition(0, 1), definition(2, 0));
}

// ---- the reader drops what no record may hold ----

TEST(SaveReader, MalformedProfilesAndNullEntriesAreDroppedWithAWarning) {
    SaveData world;
    world.AllPlayerData.Add(busyProfile("good"));
    auto nan = busyProfile("nan");
    nan->position.y = std::numeric_limits<float>::quiet_NaN();
    world.AllPlayerData.Add(nan);
    auto big = busyProfile("big");
    // A vector one longer than the limit, filled with nulls. The writer accepts it, as it does the
    // NaN, the null entry and the infinite time, so it is the reader's own checks that are
    // exercised here.
    big->inventory = std::make_shared<plat::ValueArray>(PlayerProfile::kMaxInventory + 1);
    world.AllPlayerData.Add(big);
    world.AllPlayerData.Add(nullptr);
    world.serverData->time = std::numeric_limits<float>::infinity();

    std::vector<std::string> warnings;
    auto back = roundTrip(world, &warnings);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->AllPlayerData.Count(), 1);
    EXPECT_EQ(back->AllPlayerData[0]->playerId, std::optional<std::string>("good"));
    // A bad time is replaced by the default of 8 while the rest of the world is kept.
    EXPECT_EQ(back->serverData->time, 8.0f);
    // The warnings come in the order of reading: the time first, though it was spoiled last, then
    // the profiles in list order. The 3 in the last one is the index in the file's list, counted
    // before the two profiles ahead of it were dropped.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_NE(warnings[0].find("time"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'nan': the position is not finite"), std::string::npos);
    EXPECT_NE(warnings[2].find("'big'"), std::string::npos);
    EXPECT_NE(warnings[3].find("null entry 3"), std::string::npos);
}

// The bytes of a world of one profile whose inventory is the given tree.
Bytes worldWithInventory(const nrbf::Value& inventory) {
    // Builds the file's object tree by hand, so that a test can put in an inventory of its own
    // making without going through a profile's fields. Profile and world must come from the same
    // GraphWriter.
    GraphWriter out;
    nrbf::Value profile = PlayerProfile().toGraph(out);
    // Members are addressed by position: 5 is a profile's inventory, as in the network form, and 1
    // is the world's player list. Reordering the members of either record would make these lines
    // overwrite a different one.
    profile.object()->values[5] = inventory;
    nrbf::Value world = SaveData().toGraph(out);
    world.object()->values[1] = out.profileList({profile}, 1, 1);
    nrbf::WriteResult w = SaveFormat::get().write(world);
    EXPECT_TRUE(w.ok()) << w.error;
    return w.bytes;
}

TEST(SaveReader, ArraysTheFileSharesAreConvertedOnce) {
    // Unfolded, 26 levels would be 2^25 leaves; shared, it reads at once and stays shared.
    nrbf::Value chain(std::make_shared<nrbf::ObjectArray>(
        std::initializer_list<nrbf::Value>{nrbf::Primitive::int32(7)}));
    // Starts from one array and wraps it 25 times, giving 26 levels. Each turn stores the previous
    // array twice, so the number of paths to the leaf doubles while only one array is added.
    for (int i = 1; i < 26; ++i) {
        chain =
            std::make_shared<nrbf::ObjectArray>(std::initializer_list<nrbf::Value>{chain, chain});
    }
    // The span covers building and writing the file as well as reading it. Five seconds is far
    // more than 26 shared arrays need, but too little for a walk that unfolds them on a slow path.
    auto started = std::chrono::steady_clock::now();
    auto d = decodeRecord<SaveData>(worldWithInventory(chain));
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    const auto& inventory = d.record->AllPlayerData[0]->inventory;
    ASSERT_EQ(inventory->size(), 2u);
    // Equal pointers show that the converted array was used again for the second reference instead
    // of being built anew.
    EXPECT_EQ((*inventory)[0].asArray(), (*inventory)[1].asArray());
}

TEST(SaveReader, AnIntArrayTheFileSharesReadsIntoBothPlaces) {
    // Profiles whose effects are one array of the file: the first to be converted must not
    // take it away from the second.
    GraphWriter out;
    nrbf::Value first = busyProfile("a")->toGraph(out);
    nrbf::Value second = busyProfile("b")->toGraph(out);
    // Member 9 is the effects. Both profiles now point to one node of the tree, so the file holds
    // the array once.
    second.object()->values[9] = first.object()->values[9];
    nrbf::Value world = SaveData().toGraph(out);
    world.object()->values[1] = out.profileList({first, second}, 2, 2);
    nrbf::WriteResult w = SaveFormat::get().write(world);
    ASSERT_TRUE(w.ok()) << w.error;

    auto d = decodeRecord<SaveData>(w.bytes);
    ASSERT_TRUE(d.ok()) << d.error;
    const auto& a = d.record->AllPlayerData[0]->effects;
    EXPECT_EQ(*a, (plat::IntArray{3, 6}));
    // The comparison is of pointers: the two profiles hold one array object after reading, as they
    // did in the file.
    EXPECT_EQ(d.record->AllPlayerData[1]->effects, a);
}

TEST(SaveReader, SharedStringsCannotCopyOutPastTheFileLimit) {
    // One 1 MiB string referenced 70 times: a small file, but 70 MiB of copies.
    auto big = std::make_shared<nrbf::ObjectArray>();
    // The text is exactly 1 MiB, not over the limit for a single string, and 70 entries are well
    // within the 256 an inventory may have. Only the total size of the copies is left to cause the
    // refusal.
    nrbf::Value text(nrbf::makeString(std::string(1u << 20, 'x')));
    for (int i = 0; i < 70; ++i)
        big->items.push_back(text);
    Bytes bytes = worldWithInventory(nrbf::Value(big));
    // A file under 2 MiB shows that the text was written once, so the size of the file itself
    // cannot be the reason for the refusal.
    EXPECT_LT(bytes.size(), 2u << 20);
    auto d = decodeRecord<SaveData>(bytes);
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find("strings take more than"), std::string::npos) << d.error;
}

// ---- the writer refuses what the reader would refuse ----

TEST(SaveWriter, NestingUpToTheReadersLimitAndNoFurther) {
    // The limit is asked of the format, so the cases move with it. If it were 10, ten arrays over
    // a number would fit and eleven would not, and a vector would fit under nine arrays but not
    // under ten.
    const int levels = SaveFormat::get().profileArrayLevels();
    struct Case {
        int arrays;
        plat::Value leaf;
        bool fits;
    };
    // A vector or an int array at the bottom is one more level.
    const Case cases[] = {
        {levels, plat::Value(1), true},
        {levels + 1, plat::Value(1), false},
        {levels - 1, plat::Value(glm::vec3(1, 2, 3)), true},
        {levels, plat::Value(glm::vec3(1, 2, 3)), false},
        {levels, plat::Value(plat::IntArray{1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.arrays) + " arrays over a " + c.leaf.debugString());
        SaveData world;
        auto p = busyProfile("deep");
        p->inventory = nested(c.arrays, c.leaf);
        world.AllPlayerData.Add(p);
        Encoded e = encodeRecord(world);
        ASSERT_EQ(e.ok(), c.fits) << e.error;
        if (c.fits) {
            // What the writer accepts must also be readable. If the two counted levels
            // differently, a game could save a world that it cannot load.
            auto d = decodeRecord<SaveData>(e.bytes);
            EXPECT_TRUE(d.ok()) << d.error;
        } else {
            EXPECT_NE(e.error.find("nested deeper"), std::string::npos) << e.error;
        }
    }
}

TEST(SaveWriter, RefusesWhatNoFileMayHold) {
    struct Case {
        const char* what;
        std::function<void(PlayerProfile&)> spoil;
        const char* reason;
    };
    // The array that holds itself is refused through the nesting limit: following it only ever
    // goes deeper, until the limit is passed.
    const Case cases[] = {
        {"an array that holds itself",
         [](PlayerProfile& p) { p.inventory->push_back(plat::Value(p.inventory)); },
         "nested deeper"},
        {"a quaternion", [](PlayerProfile& p) { p.inventory->push_back(plat::Value(glm::quat())); },
         "cannot be saved"},
        {"a string over 1 MiB",
         [](PlayerProfile& p) { p.playerId = std::string((1u << 20) + 1, 'a'); }, "over the limit"},
        {"a string that is not UTF-8",
         [](PlayerProfile& p) { p.inventory->push_back(plat::Value(std::string("\xff\xfe"))); },
         "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData world;
        auto p = busyProfile("p");
        c.spoil(*p);
        world.AllPlayerData.Add(p);
        Encoded e = encodeRecord(world);
        EXPECT_FALSE(e.ok());
        // A refusal must not leave the part written before the fault, because a caller could store
        // it as a file.
        EXPECT_TRUE(e.bytes.empty());
        EXPECT_NE(e.error.find(c.reason), std::string::npos) << e.error;
        // An array that owns a pointer to itself never drops to a count of zero, so it would stay
        // allocated after the test.
        p->inventory->clear();  // breaks the cycle of the first case
    }
}

// ---- records encoded straight to bytes ----

// The same records as a value tree, written by the tree writer: what the encoder must match.
template <class Record>
Encoded throughTree(const Record& record) {
    // Errors reach this function in two ways: building the tree throws, while the tree writer
    // returns its error. Both end in the same field, so the result can be compared directly with
    // what encodeRecord gives.
    Encoded result;
    try {
        GraphWriter out;
        nrbf::WriteResult w = SaveFormat::get().write(record.toGraph(out));
        result.bytes = std::move(w.bytes);
        result.error = std::move(w.error);
    } catch (const SaveFormatError& e) {
        result.error = e.what();
    }
    return result;
}

TEST(SaveEncoder, WritesTheBytesOfTheRecordsTreeOrRefusesAsItDoes) {
    // Makes a new array at each call, so repeated use shares no arrays but does repeat the
    // strings. Some of them equal the profile's id and the world's name, which tests merging
    // across different fields. The typed nulls stand beside a plain null because they are
    // different values in memory.
    auto leaves = [] {
        return values({plat::Value(true), plat::Value::byte(7), plat::Value(-0.0f),
                       plat::Value(glm::vec3(1, -0.0f, 3)), plat::Value(plat::IntArray{}),
                       plat::Value(plat::StringArray{"a", "", "player-1"}),
                       plat::Value::nullOf(Kind::String), plat::Value::nullOf(Kind::IntArray),
                       plat::Value::nullOf(Kind::StringArray), plat::Value::nullOf(Kind::Array),
                       plat::Value::nullOf(Kind::Vector3Array), plat::Value("item.rifle"),
                       plat::Value(std::string("\xc3\xa9t\xc3\xa9")), plat::Value()});
    };
    struct Case {
        const char* what;
        std::function<void(SaveData&)> build;
    };
    const Case cases[] = {
        {"an empty world", [](SaveData&) {}},
        {"no name, no server data, null entries and spare capacity",
         [](SaveData& w) {
             w.saveName.reset();
             w.serverData = nullptr;
             // Profiles land at 0, 2 and 4 and nulls at 1 and 3. Five adds grow the capacity to 8,
             // so three unused slots follow the last profile.
             for (int i = 0; i < 5; ++i)
                 w.AllPlayerData.Add(i % 2 ? nullptr : std::make_shared<PlayerProfile>());
         }},
        {"item values of every kind, strings shared with ids and names",
         [&](SaveData& w) {
             w.saveName = "item.rifle";
             auto p = busyProfile("player-1");
             p->inventory->push_back(plat::Value(leaves()));
             p->clothing = values({plat::Value(values({plat::Value(leaves())}))});
             w.AllPlayerData.Add(p);
             w.AllPlayerData.Add(busyProfile("item.jacket"));
         }},
        {"runs of nulls longer than a byte counts",
         [](SaveData& w) {
             // Both runs pass 255, the most a byte can count: 300 nulls in the list and 256 in the
             // inventory. The entry after each run shows whether the count was written correctly.
             for (int i = 0; i < 300; ++i)
                 w.AllPlayerData.Add(nullptr);
             auto p = busyProfile("after the nulls");
             p->inventory = std::make_shared<plat::ValueArray>(256);
             p->inventory->push_back(plat::Value(1));
             w.AllPlayerData.Add(p);
         }},
        {"one profile twice, one array in several places, one int array in two",
         [](SaveData& w) {
             auto p = busyProfile("twice");
             auto ammunition = plat::Value(plat::IntArray{30});
             // The record is reached twice directly and once through a nested array, and the int
             // array both through the record and on its own. The second profile then repeats the
             // whole inventory and places the record in its clothing.
             auto record = plat::Value(values({plat::Value(1), ammunition}));
             p->inventory = values({record, record, plat::Value(values({record, ammunition}))});
             auto q = busyProfile("other");
             q->inventory = p->inventory;
             q->clothing = values({record});
             w.AllPlayerData.Add(p);
             w.AllPlayerData.Add(q);
             w.AllPlayerData.Add(p);
         }},
        {"a shared array that fits where first met but not deeper down",
         [](SaveData& w) {
             const int levels = SaveFormat::get().profileArrayLevels();
             auto p = busyProfile("deep");
             // With a limit of L, the clothing has L - 1 levels and fits where the profile holds
             // it. Below the two arrays of the inventory it reaches L + 1 and must be refused, so
             // having accepted an array in one place does not settle it for another.
             p->clothing = nested(levels - 1, plat::Value(1));
             p->inventory = nested(2, plat::Value(p->clothing));
             w.AllPlayerData.Add(p);
         }},
        {"a shared array deep enough to fit both places",
         [](SaveData& w) {
             const int levels = SaveFormat::get().profileArrayLevels();
             auto p = busyProfile("deep");
             // Here the shared array has L - 2 levels and the inventory adds one, so the deeper
             // path reaches L - 1 and both places fit.
             p->clothing = nested(levels - 2, plat::Value(1));
             p->inventory = values({plat::Value(p->clothing)});
             w.AllPlayerData.Add(p);
         }},
        {"a shared chain of arrays each holding the next twice",
         [](SaveData& w) {
             auto chain = values({plat::Value(7)});
             // Twenty levels with two references each make 2^19 paths, about half a million, to a
             // single number. Both writers must still produce the same bytes for it.
             for (int i = 1; i < 20; ++i)
                 chain = values({plat::Value(chain), plat::Value(chain)});
             auto p = busyProfile("chain");
             p->inventory = chain;
             w.AllPlayerData.Add(p);
         }},
        {"an array that holds itself",
         [](SaveData& w) {
             auto p = busyProfile("loop");
             p->inventory->push_back(plat::Value(p->inventory));
             w.AllPlayerData.Add(p);
         }},
        {"a quaternion in an item",
         [](SaveData& w) {
             auto p = busyProfile("q");
             p->clothing->push_back(plat::Value(glm::quat()));
             w.AllPlayerData.Add(p);
         }},
        {"an item string that is not UTF-8",
         [](SaveData& w) {
             auto p = busyProfile("utf");
             p->inventory->push_back(plat::Value(std::string("\xc3")));
             w.AllPlayerData.Add(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData world;
        // The name is set before the case runs, so that a case can replace or clear it.
        world.saveName = "w";
        c.build(world);
        Encoded streamed = encodeRecord(world);
        Encoded tree = throughTree(world);
        // The cases do not state whether a world can be saved. The two writers must agree on that,
        // down to the wording of the error, and on the bytes.
        EXPECT_EQ(streamed.error, tree.error);
        EXPECT_EQ(streamed.bytes, tree.bytes);
        for (const auto& p : world.AllPlayerData) {
            if (p && p->inventory) p->inventory->clear();  // breaks the loop of one case
        }
    }

    for (const auto& account :
         {*busyAccount(), *PlayerAccountData::createCurrent(), PlayerAccountData()}) {
        Encoded streamed = encodeRecord(account);
        ASSERT_TRUE(streamed.ok()) << streamed.error;
        // The first check has shown that the encoder succeeded. If the tree writer failed, its
        // bytes would be empty and differ here.
        EXPECT_EQ(streamed.bytes, throughTree(account).bytes);
    }
}

// ---- the network form ----

TEST(PlayerProfileNetworkForm, AFreshProfileSendsNullArraysAndFullVitals) {
    PlayerProfile p;
    auto a = p.ToObjectArray().asArray();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 14u);
    // These positions are the inventory, effects, hotbar and clothing; the next group is health,
    // hunger, thirst and infection. The numbers are the order of the network form, on which sender
    // and receiver must agree.
    for (size_t i : {5, 9, 12, 13})
        EXPECT_TRUE((*a)[i].isNull()) << i;
    for (size_t i : {4, 6, 7, 8})
        EXPECT_EQ((*a)[i], plat::Value(100)) << i;
    EXPECT_EQ((*a)[1], plat::Value(glm::vec3(0, 0, 0)));
    EXPECT_EQ((*a)[3], plat::Value(false));
}

TEST(PlayerProfileNetworkForm, CarriesTheProfilesOwnArraysBothWays) {
    auto p = busyProfile("sender");
    auto a = p->ToObjectArray().asArray();
    // The form holds the profile's own arrays and not copies, so a change made in one of them
    // through the form also shows in the profile.
    EXPECT_EQ((*a)[5].asArray(), p->inventory);
    EXPECT_EQ((*a)[9].asIntArray(), p->effects);
    EXPECT_EQ((*a)[12].asIntArray(), p->hotbar);
    EXPECT_EQ((*a)[13].asArray(), p->clothing);

    PlayerProfile q;
    q.FromObjectArray(plat::Value(a));
    EXPECT_TRUE(sameProfile(q, *p));
    EXPECT_EQ(q.inventory, p->inventory);
    EXPECT_EQ(q.hotbar, p->hotbar);
}

TEST(PlayerProfileNetworkForm, NullsWhereTheyAreAllowed) {
    auto a = busyProfile("x")->ToObjectArray().asArray();
    for (size_t i : {0, 5, 9, 12, 13})
        (*a)[i] = plat::Value();
    // The target starts with all of these fields filled, so each null found afterwards was put
    // there by the call.
    PlayerProfile q = *busyProfile("y");
    q.FromObjectArray(plat::Value(a));
    EXPECT_EQ(q.playerId, std::nullopt);
    EXPECT_EQ(q.inventory, nullptr);
    EXPECT_EQ(q.effects, nullptr);
    EXPECT_EQ(q.hotbar, nullptr);
    EXPECT_EQ(q.clothing, nullptr);
}

TEST(PlayerProfileNetworkForm, AFaultAnywhereLeavesTheTargetUntouched) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Makes an edit that replaces one element. It captures the value by copy because the edit runs
    // later, when the case is tested.
    auto element = [](size_t k, plat::Value v) {
        return [k, v](plat::ValueArray& a) { a[k] = v; };
    };
    struct Case {
        const char* what;
        std::function<void(plat::ValueArray&)> spoil;
        const char* message;
    };
    // First each of the 14 elements gets a wrong kind, in order, then the length is off by one
    // either way, then values are not finite or pass a limit by one. Kinds are matched strictly: a
    // byte is not taken for the int health.
    const Case cases[] = {
        {"id as an int", element(0, plat::Value(7)), "element 0 (playerId)"},
        {"position as a float", element(1, plat::Value(1.0f)), "element 1 (position)"},
        {"rotation missing", element(2, plat::Value()), "element 2 (rotation)"},
        {"spawned as an int", element(3, plat::Value(1)), "element 3 (spawned)"},
        {"health as a byte", element(4, plat::Value::byte(50)), "element 4 (health)"},
        {"inventory of ints", element(5, plat::Value(plat::IntArray{1})), "element 5 (inventory)"},
        {"hunger missing", element(6, plat::Value()), "element 6 (hunger)"},
        {"thirst as a float", element(7, plat::Value(50.0f)), "element 7 (thirst)"},
        {"infection as a string", element(8, plat::Value("x")), "element 8 (infection)"},
        {"effects of objects", element(9, plat::Value(plat::ValueArray{})), "element 9 (effects)"},
        {"pose as a bool", element(10, plat::Value(true)), "element 10 (pose)"},
        {"equipped item missing", element(11, plat::Value()), "element 11 (equippedItem)"},
        {"hotbar of strings", element(12, plat::Value(plat::StringArray{"a"})),
         "element 12 (hotbar)"},
        {"clothing as a string", element(13, plat::Value("x")), "element 13 (clothing)"},
        {"13 elements", [](plat::ValueArray& a) { a.pop_back(); }, "14 elements"},
        {"15 elements", [](plat::ValueArray& a) { a.push_back(plat::Value()); }, "14 elements"},
        {"NaN position", element(1, plat::Value(glm::vec3(0, nan, 0))), "position is not finite"},
        {"infinite rotation", element(2, plat::Value(glm::vec3(-inf, 0, 0))),
         "rotation is not finite"},
        {"257 inventory entries", element(5, plat::Value(plat::ValueArray(257))), "256"},
        {"9 effects", element(9, plat::Value(plat::IntArray(9))), "8 effects"},
        {"33 hotbar slots", element(12, plat::Value(plat::IntArray(33))), "32 slots"},
        {"7 pieces of clothing", element(13, plat::Value(plat::ValueArray(7))), "6 pieces"},
        {"an id of 1025 characters", element(0, plat::Value(std::string(1025, 'a'))), "1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto incoming = busyProfile("incoming")->ToObjectArray().asArray();
        c.spoil(*incoming);
        auto target = busyProfile("target");
        // The two profiles otherwise differ only in their id, so a changed health makes it visible
        // if elements ahead of the fault were stored before the whole form was checked.
        target->health = 5;
        const PlayerProfile before = *target;
        try {
            target->FromObjectArray(plat::Value(incoming));
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(sameProfile(*target, before));
        // Both inventories have equal contents, so the comparison by value could not tell them
        // apart. The pointer shows that the target still holds its own array.
        EXPECT_EQ(target->inventory, before.inventory);
    }
    PlayerProfile p;
    // Two inputs that are no array of elements: another kind of value, and a null that is typed as
    // an array.
    EXPECT_THROW(p.FromObjectArray(plat::Value(3)), std::invalid_argument);
    EXPECT_THROW(p.FromObjectArray(plat::Value::nullOf(Kind::Array)), std::invalid_argument);
}

TEST(PlayerProfileNetworkForm, ArraysAtTheirLimitsAreTaken) {
    auto a = busyProfile("full")->ToObjectArray().asArray();
    // The id's limit counts code points. By bytes, this id would be 2048 long and refused, while
    // the 1025 plain letters of the test above are one too many either way.
    std::string accents;
    for (int i = 0; i < 1024; ++i)
        accents += "\xc3\xa9";  // 1024 code points in 2048 bytes
    (*a)[0] = plat::Value(accents);
    (*a)[5] = plat::Value(plat::ValueArray(256));
    (*a)[9] = plat::Value(plat::IntArray(8));
    (*a)[12] = plat::Value(plat::IntArray(32));
    (*a)[13] = plat::Value(plat::ValueArray(6));
    PlayerProfile p;
    EXPECT_NO_THROW(p.FromObjectArray(plat::Value(a)));
    EXPECT_EQ(p.hotbar->size(), 32u);
}

// ---- lists and current records ----

TEST(SaveList, GrowsAndCountsChangesAsTheRuntimesList) {
    List<int> list;
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int> capacities;
    // The first add takes the capacity from 0 to 4, and each add to a full list doubles it: the
    // fifth gives 8 and the ninth 16. These numbers end up in the save file, so another growth
    // rule would change its bytes.
    for (int i = 0; i < 9; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(list.Version(), 9);
    list.set(0, 42);
    list.RemoveAt(1);
    // Each add counted one change, giving 9; the set and the removal count one each.
    EXPECT_EQ(list.Version(), 11);
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list[0], 42);
    EXPECT_EQ(list.Capacity(), 16);
    // Index 8 lies inside the capacity of 16 but past the count of 8, so the bound has to be the
    // count.
    EXPECT_THROW(list[8], std::out_of_range);
    EXPECT_THROW(list[-1], std::out_of_range);
}

class CurrentRecords : public ::testing::Test {
  protected:
    // gtest makes a new fixture object for each test, so this member is built again each time and
    // changes to the current records do not carry over.
    test::DeviceFixture device;
};

TEST_F(CurrentRecords, FirstUseDefaults) {
    const PlayerProfile& p = *PlayerProfile::current;
    EXPECT_FALSE(p.spawned);
    EXPECT_EQ(p.health, 100);
    EXPECT_EQ(p.infection, 100);
    ASSERT_NE(p.inventory, nullptr);
    // One null entry, not an empty array, and not the null array that a newly constructed profile
    // has.
    EXPECT_EQ(*p.inventory, plat::ValueArray(1));
    EXPECT_EQ(*p.effects, plat::IntArray{0});
    EXPECT_EQ(*p.hotbar, plat::IntArray{-1});
    EXPECT_EQ(*p.clothing, plat::ValueArray(1));

    EXPECT_EQ(SaveData::current->saveName, std::nullopt);
    EXPECT_TRUE(SaveData::current->AllPlayerData.empty());
    EXPECT_EQ(SaveData::current->serverData->time, 8.0f);

    EXPECT_EQ(PlayerAccountData::current->currency, 0);
    ASSERT_NE(PlayerAccountData::current->ownedCosmetics, nullptr);
    EXPECT_TRUE(PlayerAccountData::current->ownedCosmetics->empty());
    EXPECT_EQ(PlayerAccountData::current->ownedEmotes, nullptr);
}

TEST_F(CurrentRecords, AssigningNullKeepsTheRecordAndAssigningAnotherReplacesIt) {
    std::shared_ptr<SaveData> first = SaveData::current;
    SaveData::current = nullptr;
    // Assigning null is ignored, so code that reads the current record can rely on there being
    // one.
    EXPECT_EQ(SaveData::current.get(), first);

    auto world = std::make_shared<SaveData>();
    world->AllPlayerData.Add(busyProfile("host"));
    SaveData::current = world;
    EXPECT_EQ(SaveData::current.get(), world);

    // On the host the current profile is the world's own entry: writes reach the world.
    PlayerProfile::current = SaveData::current->AllPlayerData[0];
    PlayerProfile::current->health = 12;
    EXPECT_EQ(world->AllPlayerData[0]->health, 12);
    // An empty pointer of the record's own type must be ignored in the same way as a plain
    // nullptr.
    PlayerProfile::current = std::shared_ptr<PlayerProfile>();
    EXPECT_EQ(PlayerProfile::current.get(), world->AllPlayerData[0]);
}

TEST_F(CurrentRecords, ResetInventoryAndClothingEmptiesTheCurrentProfileOnly) {
    auto mine = busyProfile("mine");
    PlayerProfile::current = mine;
    auto other = busyProfile("other");
    const auto otherInventory = other->inventory;
    // The call is made on one profile but empties the device's current one. The object it is
    // called on keeps its inventory.
    other->ResetInventoryAndClothing();
    EXPECT_EQ(*mine->inventory, plat::ValueArray(1));
    EXPECT_EQ(*mine->clothing, plat::ValueArray(1));
    EXPECT_EQ(other->inventory, otherInventory);

    PlayerAccountData account = *busyAccount();
    account.ResetToDefaults();
    EXPECT_EQ(account.currency, 0);
    EXPECT_TRUE(account.ownedCosmetics->empty());
    // After a reset the emotes are an empty array, whereas the first-use account has none at all.
    // The two states are written differently, so they must not be treated as one.
    ASSERT_NE(account.ownedEmotes, nullptr);
    EXPECT_TRUE(account.ownedEmotes->empty());
}

TEST(CurrentRecordsPerDevice, EachDeviceHasItsOwn) {
    test::MultiDevice devices(2);
    std::shared_ptr<PlayerProfile> first, second;
    {
        // The scope selects the device whose records are meant by current. The braces end it
        // before the next device is selected.
        plat::DeviceScope scope(devices[0]);
        first = PlayerProfile::current;
        first->health = 1;
    }
    {
        plat::DeviceScope scope(devices[1]);
        second = PlayerProfile::current;
        EXPECT_EQ(second->health, 100);
    }
    EXPECT_NE(first, second);
    plat::DeviceScope scope(devices[0]);
    // Returning to the first device finds the same object, so its record was kept while the other
    // device was in use.
    EXPECT_EQ(PlayerProfile::current.get(), first);
}

}  // namespace
