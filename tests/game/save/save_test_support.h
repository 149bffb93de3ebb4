/*
 * Loads reference files and compares what was read with what was expected, so that the other save
 * tests can state a whole record or JSON document as one assertion. The comparisons return gtest
 * results that describe the first difference met, going from world to profile to array, or from
 * the JSON root down to a leaf. Small builders make the item values and arrays that the tests put
 * into records. Functions are inline or templates because several test files include them.
 */
#pragma once
// Shared by the save tests: the reference files, exact comparison of records and of their JSON.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/PlayerProfile.h"
#include "game/save/SaveData.h"

namespace save_test {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<uint8_t>;

inline const std::string kFixtures = SAVE_FIXTURES;

// Names without an extension: the tests add ".dat" for the binary file and ".json" for its
// description, so a new entry needs both files in the fixture folder.
inline const char* const kReferenceFiles[] = {"account",     "cosmetics",
                                              "world-empty", "world-list-capacity",
                                              "world-nulls", "world-two-players"};

inline Bytes fixtureBytes(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name, std::ios::binary);
    // A file that cannot be opened fails the test by name but does not stop it: the caller goes on
    // with empty bytes.
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Json fixtureJson(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name);
    // The ordered type keeps members as the file lists them, which the object comparison below
    // relies on. A missing file makes parse throw.
    return Json::parse(in);
}

// Numbers compare as the float they stand for, sign included ("0" and "0.0" agree, "-0.0"
// does not), unless both are integers; everything else exactly.
inline ::testing::AssertionResult sameJson(const Json& got, const Json& want,
                                           const std::string& at = "root") {
    if (got.is_number() && want.is_number()) {
        // Whole numbers skip the float path, where 16777217 and 16777216 would round to the same
        // value and pass as equal.
        if (got.is_number_integer() && want.is_number_integer()) {
            if (got.get<int64_t>() == want.get<int64_t>()) return ::testing::AssertionSuccess();
        } else {
            float g = float(got.get<double>()), w = float(want.get<double>());
            if (g == w && std::signbit(g) == std::signbit(w)) {
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << at << ": " << got << " != " << want;
    }
    // Numbers are dealt with first because the library gives signed and unsigned integers
    // different types, and a 5 of each kind must agree.
    if (got.type() != want.type()) {
        return ::testing::AssertionFailure()
               << at << ": " << got.type_name() << " != " << want.type_name();
    }
    if (got.is_object()) {
        if (got.size() != want.size()) {
            return ::testing::AssertionFailure()
                   << at << ": " << got.size() << " members != " << want.size();
        }
        // With the sizes equal, both iterators can advance together. Members are matched by
        // position, so {"a":1,"b":2} differs from {"b":2,"a":1}.
        auto g = got.begin();
        for (auto w = want.begin(); w != want.end(); ++w, ++g) {
            if (g.key() != w.key()) {
                return ::testing::AssertionFailure()
                       << at << ": member " << g.key() << " where " << w.key() << " was expected";
            }
            auto r = sameJson(g.value(), w.value(), at + "." + w.key());
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (got.is_array()) {
        if (got.size() != want.size()) {
            return ::testing::AssertionFailure()
                   << at << ": " << got.size() << " items != " << want.size();
        }
        for (size_t i = 0; i < got.size(); ++i) {
            auto r = sameJson(got[i], want[i], at + "[" + std::to_string(i) + "]");
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << at << ": " << got << " != " << want;
}

// Unlike ==, this tells 0.0 from -0.0 and lets a NaN equal the same NaN.
inline bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool sameBits(const glm::vec3& a, const glm::vec3& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Null matches null alone, so a null array and an empty one differ. Whether two holders share one
// array is not looked at here.
template <class A>
bool sameArray(const std::shared_ptr<A>& a, const std::shared_ptr<A>& b) {
    return (!a && !b) || (a && b && *a == *b);
}

// Every field equal; floats bit for bit, arrays by content (null apart from empty).
inline ::testing::AssertionResult sameProfile(const PlayerProfile& a, const PlayerProfile& b) {
    auto fail = [&](const char* field) {
        return ::testing::AssertionFailure() << "profiles differ in " << field;
    };
    if (a.playerId != b.playerId) return fail("playerId");
    if (!sameBits(a.position, b.position)) return fail("position");
    if (!sameBits(a.rotation, b.rotation)) return fail("rotation");
    if (a.spawned != b.spawned) return fail("spawned");
    if (a.health != b.health) return fail("health");
    if (!sameArray(a.inventory, b.inventory)) return fail("inventory");
    if (a.hunger != b.hunger) return fail("hunger");
    if (a.thirst != b.thirst) return fail("thirst");
    if (a.infection != b.infection) return fail("infection");
    if (!sameArray(a.effects, b.effects)) return fail("effects");
    if (a.pose != b.pose) return fail("pose");
    if (a.equippedItem != b.equippedItem) return fail("equippedItem");
    if (!sameArray(a.hotbar, b.hotbar)) return fail("hotbar");
    if (!sameArray(a.clothing, b.clothing)) return fail("clothing");
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameWorld(const SaveData& a, const SaveData& b) {
    if (a.saveName != b.saveName) return ::testing::AssertionFailure() << "saveName differs";
    // Capacity and version are part of the saved list, so a reading that kept the profiles but
    // lost either one is a difference. The equal counts also make the indexing below valid for
    // both lists.
    if (a.AllPlayerData.Count() != b.AllPlayerData.Count() ||
        a.AllPlayerData.Capacity() != b.AllPlayerData.Capacity() ||
        a.AllPlayerData.Version() != b.AllPlayerData.Version()) {
        return ::testing::AssertionFailure() << "the lists differ in count, capacity or version";
    }
    for (int i = 0; i < a.AllPlayerData.Count(); ++i) {
        // Entries are dereferenced, so neither list may hold a null profile below its count.
        auto r = sameProfile(*a.AllPlayerData[i], *b.AllPlayerData[i]);
        if (!r) return r << " (profile " << i << ")";
    }
    if (!a.serverData || !b.serverData) {
        if (a.serverData || b.serverData) return ::testing::AssertionFailure() << "serverData";
        return ::testing::AssertionSuccess();
    }
    const ServerSaveData& s = *a.serverData;
    const ServerSaveData& t = *b.serverData;
    if (s.multiplayer != t.multiplayer || s.startKit != t.startKit ||
        s.permanentMinimap != t.permanentMinimap || s.creativeMode != t.creativeMode ||
        s.commands != t.commands || s.itemInstanceId != t.itemInstanceId ||
        !sameBits(s.time, t.time)) {
        return ::testing::AssertionFailure() << "serverData differs";
    }
    return ::testing::AssertionSuccess();
}

inline std::shared_ptr<plat::ValueArray> values(plat::ValueArray items) {
    return std::make_shared<plat::ValueArray>(std::move(items));
}
inline std::shared_ptr<plat::IntArray> ints(plat::IntArray items) {
    return std::make_shared<plat::IntArray>(std::move(items));
}
// An array holding an array ... `levels` deep, the innermost holding leaf.
inline std::shared_ptr<plat::ValueArray> nested(int levels, const plat::Value& leaf) {
    // One level is the array around leaf itself, hence the loop from 1: nested(3, x) gives
    // [[[x]]].
    auto a = values({leaf});
    for (int i = 1; i < levels; ++i)
        a = values({plat::Value(a)});
    return a;
}

// An item record: definition id, instance id, state (null, or the ammunition), null.
inline plat::Value itemRecord(std::string definition, int32_t instance,
                              std::optional<int32_t> ammunition = std::nullopt) {
    // itemRecord("item.rifle", 3, 30) gives ["item.rifle", 3, [30], null]; without the last
    // argument the state is null. An ammunition of 0 still gives [0], as the optional is tested
    // for presence.
    plat::Value state =
        ammunition ? plat::Value(plat::ValueArray{plat::Value(*ammunition)}) : plat::Value();
    return plat::Value(plat::ValueArray{plat::Value(std::move(definition)), plat::Value(instance),
                                        state, plat::Value()});
}

}  // namespace save_test
