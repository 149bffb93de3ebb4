// The direct reading of world files against the general one: whatever the direct way takes, the
// general way reads without a warning to the same records, shared alike; the files writers
// give are taken; the rest is left to the general way, which then answers as it would alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "game/save/SaveData.h"
#include "tests/game/save/records_compare.h"
#include "tests/game/save/save_test_support.h"

namespace {

using namespace save_test;

// Null means that the direct way declined the bytes; it is not a verdict that the file is bad.
std::shared_ptr<SaveData> direct(std::span<const uint8_t> bytes) {
    return SaveData::decodeDirect(bytes, SaveFormat::get());
}

// The same records, as the gtest assertion of recordsDiffer.
::testing::AssertionResult sameRecords(const SaveData& a, const SaveData& b) {
    std::string difference = recordsDiffer(a, b);
    if (!difference.empty()) return ::testing::AssertionFailure() << difference;
    return ::testing::AssertionSuccess();
}

// The promise of the direct way for one input: it declines it, or the general way reads it
// without a warning to the same records.
::testing::AssertionResult keepsThePromise(std::span<const uint8_t> bytes, bool* taken = nullptr) {
    std::shared_ptr<SaveData> d = direct(bytes);
    // A declined input also passes, so success alone does not say that the direct way read
    // anything. Callers that need to know ask for taken, or call direct themselves.
    if (taken) *taken = d != nullptr;
    if (!d) return ::testing::AssertionSuccess();
    Decoded<SaveData> g = decodeGraph<SaveData>(bytes);
    // The direct way has no means of returning warnings, so a file that the general way refuses or
    // reads with a warning must have been declined.
    if (!g.ok()) {
        return ::testing::AssertionFailure()
               << "taken directly, refused the general way: " << g.error;
    }
    if (!g.warnings.empty()) {
        return ::testing::AssertionFailure()
               << "taken directly, read the general way with " << g.warnings.size()
               << " warnings, the first: " << g.warnings.front();
    }
    return sameRecords(*d, *g.record);
}

// Two digits a byte, high half first: 0x2F gives "2f". A failing input can thus be copied whole
// from the test output.
std::string hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

Bytes encoded(const SaveData& world) {
    Encoded e = encodeRecord(world);
    EXPECT_TRUE(e.ok()) << e.error;
    return e.bytes;
}

// A player with a few item records: definition id, instance id, state, null.
std::shared_ptr<PlayerProfile> player(std::string id, int32_t firstInstance) {
    // Uses three instance ids, from firstInstance to firstInstance + 2, so callers leave gaps:
    // players made with 1 and 5 hold 1 to 3 and 5 to 7.
    auto p = std::make_shared<PlayerProfile>();
    p->playerId = std::move(id);
    p->position = {12.5f, 3.25f, -7.75f};
    // 90.1 has no exact binary form and -0.0 compares equal to 0.0, so both help to show up a
    // reading that converts values instead of keeping their bits.
    p->rotation = {0, 90.1f, -0.0f};
    p->spawned = true;
    p->health = 87;
    p->inventory = values({itemRecord("item.rifle", firstInstance, 30),
                           itemRecord("item.canned_food", firstInstance + 1)});
    p->effects = ints({3, 6});
    p->hotbar = ints({0, -1, 1, -1, -1});
    p->clothing = values({itemRecord("item.jacket", firstInstance + 2), plat::Value()});
    return p;
}

// ---- the reference files ----

TEST(WorldDecoder, ReferenceWorldsAreTakenAndReadAsTheGeneralWayReadsThem) {
    struct Case {
        const char* file;
        bool taken;  // read the general way without warnings
    };
    const Case cases[] = {{"world-empty.dat", true},
                          {"world-list-capacity.dat", true},
                          {"world-nulls.dat", true},
                          {"world-two-players.dat", true},
                          {"fuzz/cycle-leak.dat", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = fixtureBytes(c.file);
        Decoded<SaveData> general = decodeGraph<SaveData>(bytes);
        // Checks the fixture first: taken in the table is also the claim that the general way
        // reads the file without warnings. The promise would let the direct way decline such a
        // file, but for the files listed here declining is a failure too.
        EXPECT_EQ(general.ok() && general.warnings.empty(), c.taken) << general.error;
        bool taken = false;
        EXPECT_TRUE(keepsThePromise(bytes, &taken));
        EXPECT_EQ(taken, c.taken);
    }
    // Every reference world, listed or not, keeps the promise.
    for (const auto& f : std::filesystem::directory_iterator(kFixtures)) {
        // The iterator does not enter subfolders, so "bad" and "fuzz" are not visited. The account
        // file is, and passes by being declined.
        if (f.path().extension() != ".dat") continue;
        SCOPED_TRACE(f.path().filename().string());
        EXPECT_TRUE(keepsThePromise(fixtureBytes(f.path().filename().string())));
    }

    // The definition id that the two players share is one string of the file: one text.
    auto two = direct(fixtureBytes("world-two-players.dat"));
    ASSERT_NE(two, nullptr);
    // The text comes back as a pointer, so the test can ask whether two items share one string
    // object and not just equal characters.
    auto definition = [&](int profile, size_t item) {
        return (*two->AllPlayerData[profile]->inventory)[item].asArray()->at(0).asString();
    };
    ASSERT_NE(definition(1, 0), nullptr);
    EXPECT_EQ(*definition(1, 0), "item.canned_food");
    EXPECT_EQ(definition(0, 1), definition(1, 0));
}

// ---- worlds written by the game ----

TEST(WorldDecoder, WorldsTheGameWritesAreTakenWithTheGeneralWaysRecords) {
    struct Case {
        const char* what;
        // build alters a world that the loop below has already given a name and server data, so a
        // case states just what it is about.
        std::function<void(SaveData&)> build;
        std::function<void(const SaveData&)> check;  // on the direct way's records, if any
    };
    const Case cases[] = {
        {"an empty world", [](SaveData&) {}, nullptr},
        {"a list whose capacity is over its count",
         [](SaveData& w) {
             // Five additions and one removal give version 6 and count 4, while the removal leaves
             // the capacity at 8.
             for (int i = 0; i < 5; ++i)
                 w.AllPlayerData.Add(player("p" + std::to_string(i), 10 * i));
             w.AllPlayerData.RemoveAt(0);
         },
         [](const SaveData& w) {
             EXPECT_EQ(w.AllPlayerData.Count(), 4);
             EXPECT_EQ(w.AllPlayerData.Capacity(), 8);
             EXPECT_EQ(w.AllPlayerData.Version(), 6);
         }},
        {"no name, a null player id, no server data",
         [](SaveData& w) {
             w.saveName.reset();
             auto p = player("x", 1);
             p->playerId.reset();
             w.AllPlayerData.Add(p);
             w.serverData = nullptr;
         },
         [](const SaveData& w) {
             EXPECT_EQ(w.saveName, std::nullopt);
             EXPECT_EQ(w.AllPlayerData[0]->playerId, std::nullopt);
             EXPECT_EQ(w.serverData, nullptr);
         }},
        {"profiles with null arrays and with empty ones",
         [](SaveData& w) {
             // A new profile's arrays are null, as against the empty ones of the next player; the
             // file must keep the two apart.
             auto fresh = std::make_shared<PlayerProfile>();
             fresh->playerId = "fresh";
             w.AllPlayerData.Add(fresh);
             auto empty = player("empty", 1);
             empty->inventory = values({});
             empty->effects = ints({});
             empty->hotbar = ints({});
             empty->clothing = values({});
             w.AllPlayerData.Add(empty);
             w.AllPlayerData.Add(PlayerProfile::createCurrent());
         },
         [](const SaveData& w) {
             EXPECT_EQ(w.AllPlayerData[0]->inventory, nullptr);
             EXPECT_EQ(w.AllPlayerData[0]->hotbar, nullptr);
             ASSERT_NE(w.AllPlayerData[1]->effects, nullptr);
             EXPECT_TRUE(w.AllPlayerData[1]->effects->empty());
         }},
        {"item values of every kind a record holds",
         [](SaveData& w) {
             auto p = player("kinds", 1);
             p->inventory->push_back(plat::Value(values(
                 {plat::Value(true), plat::Value(false), plat::Value::byte(0),
                  plat::Value::byte(255), plat::Value(std::numeric_limits<int32_t>::min()),
                  plat::Value(-0.0f), plat::Value(std::numeric_limits<float>::quiet_NaN()),
                  plat::Value(std::numeric_limits<float>::infinity()), plat::Value(""),
                  plat::Value(plat::IntArray{}),
                  plat::Value(plat::StringArray{"a", "", "item.rifle", "a"}), plat::Value()})));
             // More nulls than a byte counts, as one run (taken while fewer than the bytes
             // that follow: the other players' records).
             auto state = std::make_shared<plat::ValueArray>(300);
             // The 7 after 300 nulls shows up a miscounted run: if the count were cut to a byte,
             // 300 would become 44 and the 7 would land in the wrong place.
             state->push_back(plat::Value(7));
             p->inventory->push_back(plat::Value(state));
             w.AllPlayerData.Add(p);
             for (int i = 0; i < 4; ++i)
                 w.AllPlayerData.Add(player("p" + std::to_string(i), 10 * i));
         },
         nullptr},
        {"one definition named by the records of many players",
         [](SaveData& w) {
             // The world's name and the first player's id equal the definition, while the later
             // ids just begin with it ("item.canned_food+" and so on), so texts must be matched
             // over their whole length.
             w.saveName = "item.canned_food";
             for (int i = 0; i < 4; ++i) {
                 auto p = player("item.canned_food" + std::string(i, '+'), 10 * i);
                 p->clothing->push_back(plat::Value(plat::StringArray{"item.canned_food"}));
                 w.AllPlayerData.Add(p);
             }
         },
         [](const SaveData& w) {
             auto definition = [&](int profile) {
                 return (*w.AllPlayerData[profile]->inventory)[1].asArray()->at(0).asString();
             };
             ASSERT_NE(definition(0), nullptr);
             EXPECT_EQ(*definition(0), "item.canned_food");
             // Equal pointers, not just equal texts: the file's one string becomes one object for
             // all four players.
             for (int i = 1; i < 4; ++i)
                 EXPECT_EQ(definition(i), definition(0)) << i;
         }},
        {"one int array held by several records and members",
         [](SaveData& w) {
             // One array in memory, but the encoder writes it anew for each holder, so the check
             // asks for equal contents and not for a shared array. Sharing is tested further down,
             // on a file built by hand.
             auto ammunition = ints({30, 31});
             auto p = player("shared", 1);
             p->effects = ammunition;
             p->hotbar = ammunition;
             p->inventory = values(
                 {plat::Value(values({plat::Value("item.rifle"), plat::Value(ammunition)})),
                  plat::Value(values({plat::Value("item.pistol"), plat::Value(ammunition)}))});
             w.AllPlayerData.Add(p);
             auto q = player("other", 5);
             q->effects = ammunition;
             w.AllPlayerData.Add(q);
         },
         [](const SaveData& w) {
             EXPECT_EQ(*w.AllPlayerData[1]->effects, (plat::IntArray{30, 31}));
         }},
        {"arrays nested a few levels deep",
         [](SaveData& w) {
             auto p = player("deep", 1);
             p->inventory->push_back(plat::Value(nested(6, plat::Value("item.rifle"))));
             p->clothing->push_back(plat::Value(nested(3, plat::Value(plat::IntArray{1, 2}))));
             w.AllPlayerData.Add(p);
         },
         nullptr},
        {"player ids and texts beyond ASCII",
         [](SaveData& w) {
             w.saveName = "\xe4\xb8\x96\xe7\x95\x8c";  // "world"
             w.AllPlayerData.Add(player("\xe7\x8e\xa9\xe5\xae\xb6\xe4\xb8\x80", 1));
             auto p = player("\xe7\x8e\xa9\xe5\xae\xb6\xe4\xba\x8c \xf0\x9f\xa7\x9f", 5);
             p->inventory->push_back(plat::Value("\xe6\x9e\xaa"));
             w.AllPlayerData.Add(p);
         },
         [](const SaveData& w) {
             EXPECT_EQ(w.AllPlayerData[0]->playerId,
                       std::optional<std::string>("\xe7\x8e\xa9\xe5\xae\xb6\xe4\xb8\x80"));
         }},
        {"a player id of the longest length taken",
         [](SaveData& w) {
             // 1,024 characters of three bytes make 3,072 bytes, so the length in front of the
             // text takes two bytes (0x80 0x18) in the format's seven-bit coding. The arrays stand
             // exactly at their limits; an inventory with one more slot gets its profile dropped,
             // as a later test shows.
             std::string id;
             for (size_t i = 0; i < kMaxTextLength; ++i)
                 id += "\xe7\x8e\xa9";
             auto p = player(id, 1);
             p->inventory->resize(PlayerProfile::kMaxInventory);
             p->effects = ints(plat::IntArray(PlayerProfile::kMaxEffects, 1));
             p->hotbar = ints(plat::IntArray(PlayerProfile::kMaxHotbar, -1));
             p->clothing->resize(PlayerProfile::kMaxClothing);
             w.AllPlayerData.Add(p);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData world;
        world.saveName = "w";
        world.serverData->multiplayer = true;
        world.serverData->itemInstanceId = 99;
        world.serverData->time = 13.5f;
        c.build(world);
        const Bytes bytes = encoded(world);

        std::shared_ptr<SaveData> d = direct(bytes);
        // The promise alone would permit declining, but a file from the game's own encoder has to
        // be taken in these cases.
        ASSERT_NE(d, nullptr);
        Decoded<SaveData> g = decodeGraph<SaveData>(bytes);
        ASSERT_TRUE(g.ok()) << g.error;
        // front() is not called on an empty list: gtest evaluates the streamed message when the
        // expectation fails, and then there is a warning to show.
        EXPECT_TRUE(g.warnings.empty()) << g.warnings.front();
        EXPECT_TRUE(sameRecords(*d, *g.record));
        // Compared with the world it was built from as well, since both readings could lose the
        // same thing.
        EXPECT_TRUE(sameWorld(*d, world));
        // The record read directly must encode to the very same file, so nothing that the encoder
        // writes may be lost or changed in reading.
        EXPECT_EQ(encoded(*d), bytes);
        if (c.check) c.check(*d);
    }
}

// The game's encoder writes an int array anew for each holder; another writer may name one
// from several members and items. A file of two players whose effects are one array of the
// file, which is also the second's hotbar and an item of the first.
Bytes oneIntArrayInFourPlaces() {
    GraphWriter out;
    auto a = player("a", 1);
    // This null makes a last item in the inventory, whose slot is then replaced by the effects
    // array.
    a->inventory->push_back(plat::Value());
    plat::nrbf::Value first = a->toGraph(out);
    plat::nrbf::Value second = player("b", 5)->toGraph(out);
    // The indexes are the members' places in the profile's layout: 5 is the inventory, 9 the
    // effects, 12 the hotbar. The copied values name one array object, so the writer puts it into
    // the file once and refers to it elsewhere.
    const plat::nrbf::Value effects = first.object()->values[9];
    first.object()->values[5].objectArray()->items.back() = effects;
    second.object()->values[9] = effects;
    second.object()->values[12] = effects;
    plat::nrbf::Value world = SaveData().toGraph(out);
    world.object()->values[1] = out.profileList({first, second}, 2, 2);
    plat::nrbf::WriteResult w = SaveFormat::get().write(world);
    EXPECT_TRUE(w.ok()) << w.error;
    return w.bytes;
}

TEST(WorldDecoder, AnIntArrayTheFileHoldsOnceIsOneArrayWhereverNamed) {
    const Bytes bytes = oneIntArrayInFourPlaces();
    std::shared_ptr<SaveData> d = direct(bytes);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(keepsThePromise(bytes));
    const auto& p = d->AllPlayerData;
    EXPECT_EQ(*p[0]->effects, (plat::IntArray{3, 6}));
    // Pointers are compared from here on: arrays that are equal but separate would fail.
    EXPECT_EQ(p[1]->effects, p[0]->effects);
    EXPECT_EQ(p[1]->hotbar, p[0]->effects);
    EXPECT_EQ(p[0]->inventory->back().asIntArray(), p[0]->effects);
}

// A string that the world's name waits for before any item names it: written record by
// record, as no encoder of ours orders it. Items that name it, before and after it is read,
// share one text, as they do when read the general way.
Bytes aStringNamedFirstByTheWorldsName() {
    const SaveFormat& f = SaveFormat::get();
    Bytes bytes;
    plat::nrbf::RecordWriter w(bytes);
    w.header(1);
    w.classRecord(*f.saveData, 1);
    // Refers to id 3 before any such record exists; the reader has to leave the name open until
    // the string arrives.
    w.reference(3);  // saveName
    w.reference(2);
    w.null();
    w.classRecord(*f.profileList, 2);
    w.reference(4);
    w.int32(1);
    w.int32(1);
    w.typedArray(4, f.profileType, 1);
    w.reference(5);
    w.classRecord(*f.profile, 5);
    w.null();  // playerId
    // Position and rotation are structs written in place, and nothing refers to them; their ids
    // are negative, apart from the positive ones that the references use.
    for (int32_t id : {-6, -7}) {
        w.classRecord(*f.vector3, id);
        w.single(0);
        w.single(0);
        w.single(0);
    }
    w.boolean(false);
    w.int32(100);
    w.reference(8);  // inventory
    w.int32(100);
    w.int32(100);
    w.int32(100);
    w.null();  // effects
    w.int32(0);
    w.int32(0);
    w.null();        // hotbar
    w.reference(9);  // clothing
    // The order of these records matters: the first array asks for string 3 before it is there,
    // the string then settles both the world's name and that item, and the second array asks for
    // it afterwards. Moving the string would leave one of these paths untried.
    w.objectArray(8, 1);
    w.reference(3);  // waits, after the world's name
    w.string(3, "item.rifle");
    w.objectArray(9, 1);
    w.reference(3);  // named again once read
    w.messageEnd();
    return bytes;
}

TEST(WorldDecoder, ItemsShareTheTextOfAStringTheWorldsNameWaitedForFirst) {
    const Bytes bytes = aStringNamedFirstByTheWorldsName();
    std::shared_ptr<SaveData> d = direct(bytes);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(keepsThePromise(bytes));
    EXPECT_EQ(d->saveName, "item.rifle");
    const PlayerProfile& p = *d->AllPlayerData[0];
    ASSERT_NE(p.inventory->at(0).asString(), nullptr);
    EXPECT_EQ(*p.inventory->at(0).asString(), "item.rifle");
    EXPECT_EQ(p.inventory->at(0).asString(), p.clothing->at(0).asString());
}

// ---- what is left to the general way ----

// The direct way declines the bytes, and decodeRecord answers as the general way alone.
void expectLeftToTheGeneralWay(std::span<const uint8_t> bytes) {
    EXPECT_EQ(direct(bytes), nullptr);
    // decodeRecord may use either way and decodeGraph is the general way alone, so equal errors,
    // warnings and records mean that a declined attempt leaves no trace in the answer.
    Decoded<SaveData> got = decodeRecord<SaveData>(bytes);
    Decoded<SaveData> general = decodeGraph<SaveData>(bytes);
    EXPECT_EQ(got.error, general.error);
    EXPECT_EQ(got.warnings, general.warnings);
    // Fatal, because the lines after it dereference both records.
    ASSERT_EQ(got.record == nullptr, general.record == nullptr);
    if (got.record) {
        EXPECT_TRUE(sameRecords(*got.record, *general.record));
    }
}

TEST(WorldDecoder, WhatTheDirectWayDeclinesReadsAsTheGeneralWayReadsIt) {
    struct Case {
        const char* what;
        std::function<void(SaveData&)> build;
        const char* warning;  // part of the general way's one warning; "" for none
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a profile held twice in the list",
         [](SaveData& w) {
             // Entries 0 and 2 are one object with another between them, so comparing neighbours
             // would not find the repeat.
             auto p = player("twice", 1);
             w.AllPlayerData.Add(p);
             w.AllPlayerData.Add(player("between", 5));
             w.AllPlayerData.Add(p);
         },
         ""},
        {"item arrays nested as deep as a file may hold",
         [](SaveData& w) {
             auto p = player("deep", 1);
             // The depth is asked from the format, so the case stays at the limit if the limit
             // changes.
             p->clothing = nested(SaveFormat::get().profileArrayLevels(), plat::Value(1));
             w.AllPlayerData.Add(p);
         },
         ""},
        {"a server time that is not finite",
         [&](SaveData& w) {
             w.AllPlayerData.Add(player("p", 1));
             w.serverData->time = -inf;
         },
         "ServerSaveData.time is not a finite number"},
        {"an inventory over its limit",
         [](SaveData& w) {
             auto p = player("big", 1);
             p->inventory->resize(PlayerProfile::kMaxInventory + 1);
             w.AllPlayerData.Add(player("good", 5));
             w.AllPlayerData.Add(p);
         },
         "dropped the profile of 'big'"},
        {"a position that is not finite",
         [&](SaveData& w) {
             auto p = player("far", 1);
             p->position.z = inf;
             w.AllPlayerData.Add(p);
         },
         "the position is not finite"},
        {"a null profile within the list's count",
         [](SaveData& w) {
             w.AllPlayerData.Add(player("a", 1));
             w.AllPlayerData.Add(nullptr);
             w.AllPlayerData.Add(player("b", 5));
         },
         "dropped a null entry 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData world;
        world.saveName = "w";
        c.build(world);
        const Bytes bytes = encoded(world);
        expectLeftToTheGeneralWay(bytes);
        Decoded<SaveData> general = decodeGraph<SaveData>(bytes);
        ASSERT_TRUE(general.ok()) << general.error;
        // The first character of an empty string is 0, which here means that no warning is
        // expected; the reading must then equal the world that was written. With a warning,
        // something was dropped or replaced, so that comparison does not apply.
        if (*c.warning) {
            ASSERT_EQ(general.warnings.size(), 1u);
            EXPECT_NE(general.warnings[0].find(c.warning), std::string::npos)
                << general.warnings[0];
        } else {
            EXPECT_TRUE(general.warnings.empty()) << general.warnings.front();
            EXPECT_TRUE(sameWorld(*general.record, world));
        }
    }

    // Files cut short, and the reference files that the general way refuses.
    SaveData two;
    two.AllPlayerData.Add(player("a", 1));
    two.AllPlayerData.Add(player("b", 5));
    const Bytes whole = encoded(two);
    // The last size drops a single byte, the record that ends the message: a file lacking just
    // that is already refused.
    for (size_t size : {size_t(0), size_t(1), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE("the first " + std::to_string(size) + " bytes");
        const std::span<const uint8_t> cut(whole.data(), size);
        expectLeftToTheGeneralWay(cut);
        EXPECT_FALSE(decodeGraph<SaveData>(cut).ok());
    }
    for (const auto& f : std::filesystem::directory_iterator(kFixtures + "/bad")) {
        SCOPED_TRACE(f.path().filename().string());
        const Bytes bytes = fixtureBytes("bad/" + f.path().filename().string());
        expectLeftToTheGeneralWay(bytes);
        EXPECT_FALSE(decodeGraph<SaveData>(bytes).ok());
    }
    // A file of another record.
    expectLeftToTheGeneralWay(fixtureBytes("account.dat"));

    // More libraries than writers name (each one is checked against the others, so thousands
    // would take the direct way quadratic time): right after the header, before the root.
    Bytes libraries(whole.begin(), whole.begin() + 17);
    // The 17 bytes copied are the header, one type byte and four 32-bit numbers. Ids from 1000
    // keep clear of those the small file uses.
    for (int32_t id = 1000; id < 1017; ++id) {
        // A library record by hand: type 12, the id in four bytes with the lowest first (1000 is
        // E8 03 00 00), then a text of length 1.
        const uint8_t record[] = {12, uint8_t(id), uint8_t(id >> 8), 0, 0, 1, 'a'};
        libraries.insert(libraries.end(), std::begin(record), std::end(record));
    }
    libraries.insert(libraries.end(), whole.begin() + 17, whole.end());
    expectLeftToTheGeneralWay(libraries);
    Decoded<SaveData> general = decodeGraph<SaveData>(libraries);
    ASSERT_TRUE(general.ok()) << general.error;
    EXPECT_TRUE(sameWorld(*general.record, two));
}

// ---- every byte changed ----

// Each byte replaced by a few values, and every length cut short: the promise holds for each.
// Returns how many of the inputs the direct way took.
size_t sweep(const Bytes& original) {
    size_t taken = 0, failures = 0;
    auto check = [&](std::span<const uint8_t> bytes, const std::string& change) {
        bool t = false;
        ::testing::AssertionResult r = keepsThePromise(bytes, &t);
        // Counted whether or not the promise held, so that the caller can tell a sweep that
        // reached the records from one in which everything was declined.
        taken += t;
        // The first ten failures are shown with their input; later ones are just counted, and the
        // check after the loops then reports the total.
        if (!r && ++failures <= 10) {
            ADD_FAILURE() << change << ": " << r.message() << "\n  input: " << hex(bytes);
        }
    };
    Bytes bytes = original;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = original[i];
        // Small values, values on either side of the sign bit, and a flip of the lowest bit, which
        // turns a stored false into true. A byte of 0 is thus given 1, 0x7F, 0x80 and 0xFF, with 1
        // tried twice.
        const uint8_t replacements[] = {0, 1, 0x7F, 0x80, 0xFF, uint8_t(b ^ 1)};
        for (uint8_t r : replacements) {
            // The unchanged file is no change and would raise the count of taken inputs.
            if (r == b) continue;
            bytes[i] = r;
            check(bytes, "byte " + std::to_string(i) + " from " + std::to_string(b) + " to " +
                             std::to_string(r));
        }
        // Put back, so that each input of this loop differs from the original in a single byte.
        bytes[i] = b;
    }
    for (size_t size = 0; size < original.size(); ++size)
        check(std::span<const uint8_t>(original.data(), size), "cut to " + std::to_string(size));
    EXPECT_LE(failures, 10u) << failures << " changes broke the promise in all";
    return taken;
}

TEST(WorldDecoder, NoChangeOfAByteBreaksThePromise) {
    SaveData small;
    small.saveName = "Sweep";
    auto a = player("a", 1);
    a->inventory->push_back(plat::Value(
        values({plat::Value("item.canned_food"), plat::Value::byte(3), plat::Value(true),
                plat::Value(0.5f), plat::Value(plat::StringArray{"x", "item.rifle"}),
                plat::Value(nested(3, plat::Value(2)))})));
    small.AllPlayerData.Add(a);
    auto b = player("b", 5);
    b->hotbar.reset();
    small.AllPlayerData.Add(b);
    small.AllPlayerData.Add(player("\xe7\x8e\xa9", 9));
    small.serverData->time = 6.25f;

    for (const auto& [name, bytes] :
         {std::pair<std::string, Bytes>{"a small world", encoded(small)},
          {"world-two-players.dat", fixtureBytes("world-two-players.dat")},
          {"one int array in four places", oneIntArrayInFourPlaces()}}) {
        SCOPED_TRACE(name);
        // The unchanged file has to be taken; otherwise its close variants would tend to be
        // declined too and the sweep would prove little.
        ASSERT_NE(direct(bytes), nullptr);
        // Changed values of primitive members are taken: the sweep reaches the records.
        EXPECT_GT(sweep(bytes), bytes.size() / 2);
    }
}

}  // namespace
