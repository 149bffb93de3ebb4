// The MS-NRBF reader and writer against the reference files (written by an independent
// implementation), the refused files, hand-made malformed streams and the limits.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/nrbf/reader.h"
#include "platform/nrbf/writer.h"
#include "tests/platform/nrbf/save_layouts.h"
#include "tests/support/alloc_probe.h"

namespace {

using namespace plat::nrbf;
using nrbf_test::kLibrary;
using Json = nlohmann::ordered_json;
using Bytes = std::vector<uint8_t>;

// Directory of the fixtures. The helpers below add the slash, so names are passed relative to it,
// as in "bad/empty.dat".
const std::string kFixtures = NRBF_FIXTURES;

// A file that does not open marks the test as failed but still returns an empty vector, because
// gtest's ASSERT macros cannot be used in a function that returns a value. Binary mode keeps the
// bytes free of newline translation.
Bytes fileBytes(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Parses into ordered_json, so the keys keep the order of the file; expectMatches depends on that
// when it walks class members by index. A missing file makes the parse throw.
Json fileJson(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name);
    return Json::parse(in);
}

// Built once and shared by all tests, so layouts can be compared by pointer and must not be edited
// in place.
const nrbf_test::SaveLayouts& layouts() {
    static const nrbf_test::SaveLayouts l = nrbf_test::saveLayouts();
    return l;
}

// The options hold only a pointer to the schema. It stays valid after the return because layouts()
// hands out a static.
ReadOptions withSchema() {
    ReadOptions o;
    o.schema = &layouts().schema;
    return o;
}

// Each name stands for a pair: the .dat stream and the .json that describes its graph.
const char* const kReferenceFiles[] = {"account",     "cosmetics",
                                       "world-empty", "world-list-capacity",
                                       "world-nulls", "world-two-players"};

// ---- comparing a value tree with a fixture's JSON description ----

void expectMatches(const Value& v, const Json& j, const TypeInfo& declared, const std::string& at);

// The size check guards the indexing below. An ASSERT leaves only this function, so the caller
// goes on with its next member after a mismatch.
void expectItems(const ObjectArray& a, const Json& items, const std::string& at) {
    ASSERT_EQ(a.items.size(), items.size()) << at;
    for (size_t i = 0; i < items.size(); ++i) {
        expectMatches(a.items[i], items[i], a.elementType(), at + "[" + std::to_string(i) + "]");
    }
}

// The shape of the JSON picks the check. Null, strings and bare scalars stand for themselves, and
// anything else is an object whose "$type" names the class or array. Arrays and classes recurse
// with the type of the slot as declared, while at grows into a path such as
// root.AllPlayerData._items[0] for the failure message.
void expectMatches(const Value& v, const Json& j, const TypeInfo& declared, const std::string& at) {
    if (j.is_null()) {
        EXPECT_TRUE(v.isNull()) << at;
        return;
    }
    if (j.is_string()) {
        ASSERT_NE(v.string(), nullptr) << at;
        EXPECT_EQ(*v.string(), j.get<std::string>()) << at;
        return;
    }
    if (j.is_boolean() || j.is_number()) {
        // A bare number is allowed only where the slot itself is declared primitive. A boxed one
        // in an object slot has to be spelled with "$type" and "value".
        ASSERT_EQ(declared.kind, BinaryType::Primitive) << at;
        ASSERT_NE(v.primitive(), nullptr) << at;
        const Primitive& p = *v.primitive();
        ASSERT_EQ(p.type, declared.primitive) << at;
        if (p.type == PrimitiveType::Boolean) {
            EXPECT_EQ(p.asBool(), j.get<bool>()) << at;
        } else if (p.type == PrimitiveType::Int32) {
            // Compared as 64-bit, so a JSON number outside the Int32 range fails here instead of
            // wrapping to a matching value.
            EXPECT_EQ(p.asInt32(), j.get<int64_t>()) << at;
        } else {
            ASSERT_EQ(p.type, PrimitiveType::Single) << at;
            // JSON numbers are parsed as double. Narrowing first is needed because, for example,
            // 0.1 as a double does not equal 0.1f.
            float want = float(j.get<double>());
            EXPECT_EQ(p.asSingle(), want) << at;
            // Negative zero compares equal to zero, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(p.asSingle()), std::signbit(want)) << at;
        }
        return;
    }
    const std::string type = j.at("$type").get<std::string>();
    if (type == "System.Int32") {
        ASSERT_NE(v.primitive(), nullptr) << at;
        EXPECT_EQ(*v.primitive(), Primitive::int32(j.at("value").get<int32_t>())) << at;
    } else if (type == "System.String[]") {
        ASSERT_NE(v.stringArray(), nullptr) << at;
        const auto& items = v.stringArray()->items;
        const Json& want = j.at("items");
        ASSERT_EQ(items.size(), want.size()) << at;
        for (size_t i = 0; i < items.size(); ++i) {
            if (want[i].is_null()) {
                // A null entry is a null string pointer, which is kept apart from an empty string.
                EXPECT_EQ(items[i], nullptr) << at << "[" << i << "]";
            } else {
                ASSERT_NE(items[i], nullptr) << at << "[" << i << "]";
                EXPECT_EQ(*items[i], want[i].get<std::string>()) << at << "[" << i << "]";
            }
        }
    } else if (type == "System.Int32[]") {
        ASSERT_NE(v.primitiveArray(), nullptr) << at;
        ASSERT_NE(v.primitiveArray()->as<int32_t>(), nullptr) << at;
        EXPECT_EQ(*v.primitiveArray()->as<int32_t>(), j.at("items").get<std::vector<int32_t>>())
            << at;
    } else if (type == "System.Object[]") {
        ASSERT_NE(v.objectArray(), nullptr) << at;
        EXPECT_EQ(v.objectArray()->elementType(), TypeInfo::object()) << at;
        expectItems(*v.objectArray(), j.at("items"), at);
    } else if (type.ends_with("[]")) {
        // The three array names above also end in "[]", so this branch has to come after them.
        // Cutting two characters turns "Foo[]" into the element class Foo, which is expected in
        // kLibrary.
        ASSERT_NE(v.objectArray(), nullptr) << at;
        EXPECT_EQ(v.objectArray()->elementType(),
                  TypeInfo::classOf(type.substr(0, type.size() - 2), kLibrary))
            << at;
        expectItems(*v.objectArray(), j.at("items"), at);
    } else {
        ASSERT_NE(v.object(), nullptr) << at;
        const ClassObject& o = *v.object();
        const std::string listPrefix = "System.Collections.Generic.List`1[";
        if (type.starts_with(listPrefix)) {
            // Takes what lies between the prefix and the closing bracket, so a name ending in
            // "[Foo]" leaves Foo. The final 1 subtracted is that bracket.
            std::string element =
                type.substr(listPrefix.size(), type.size() - listPrefix.size() - 1);
            EXPECT_EQ(o.layout->name, listClassName(element, kLibrary)) << at;
            EXPECT_TRUE(o.layout->isSystem()) << at;
        } else {
            EXPECT_EQ(o.layout->name, type) << at;
            EXPECT_EQ(o.layout->library, kLibrary) << at;
        }
        // The extra one is the "$type" key, which is not a member. With the counts equal, i stays
        // within members in the loop below.
        ASSERT_EQ(o.layout->members.size() + 1, j.size()) << at;
        size_t i = 0;
        for (const auto& [key, value] : j.items()) {
            if (key == "$type") continue;
            // Members in the JSON's order, which is declaration order.
            ASSERT_EQ(o.layout->members[i].name, key) << at;
            expectMatches(o.values[i], value, o.layout->members[i].type, at + "." + key);
            ++i;
        }
    }
}

// Checks nothing: the root must be an object whose AllPlayerData list has more than i entries. The
// reference points into the graph, so the root has to outlive it.
const ClassObject& profileAt(const Value& root, size_t i) {
    auto items = listItems(*root.object()->member("AllPlayerData")->object());
    return *(*items)[i].object();
}

// ---- reference files ----

TEST(NrbfReferenceFiles, ReadToTheGraphTheirJsonDescribes) {
    for (const char* name : kReferenceFiles) {
        SCOPED_TRACE(name);
        Bytes bytes = fileBytes(std::string(name) + ".dat");
        Json want = fileJson(std::string(name) + ".json");
        // The JSON records the length of its .dat, so a pair that has drifted apart is noticed
        // before the graphs are compared.
        ASSERT_EQ(bytes.size(), want.at("bytes").get<size_t>());
        // The graph has to be the same with and without a schema, since a schema may refuse a file
        // but must not change what a good one reads as.
        for (const ReadOptions& options : {ReadOptions{}, withSchema()}) {
            ReadResult r = read(bytes, options);
            ASSERT_TRUE(r.ok()) << r.error;
            EXPECT_TRUE(r.warnings.empty());
            expectMatches(r.root, want.at("root"), TypeInfo::object(), "root");
        }
    }
}

TEST(NrbfReferenceFiles, WriteBackByteForByte) {
    for (const char* name : kReferenceFiles) {
        SCOPED_TRACE(name);
        Bytes bytes = fileBytes(std::string(name) + ".dat");
        for (const ReadOptions& options : {ReadOptions{}, withSchema()}) {
            ReadResult r = read(bytes, options);
            ASSERT_TRUE(r.ok()) << r.error;
            WriteResult w = write(r.root);
            ASSERT_TRUE(w.ok()) << w.error;
            // Comparing whole files also pins what the graph comparison cannot see, such as object
            // ids, the order of records and how nulls are grouped.
            EXPECT_EQ(w.bytes, bytes);
        }
    }
}

TEST(NrbfReferenceFiles, EveryStrictPrefixIsRefused) {
    for (const char* name : kReferenceFiles) {
        SCOPED_TRACE(name);
        Bytes bytes = fileBytes(std::string(name) + ".dat");
        // Starts with the empty prefix and stops one byte short of the whole file. A refused read
        // must leave the root null, so that no half-built graph reaches a caller.
        for (size_t n = 0; n < bytes.size(); ++n) {
            ReadResult r = read(std::span(bytes.data(), n));
            EXPECT_FALSE(r.ok()) << "prefix of " << n << " bytes";
            EXPECT_TRUE(r.root.isNull());
        }
    }
}

TEST(NrbfReferenceFiles, TheSameStringObjectReadsBackShared) {
    ReadResult r = read(fileBytes("world-two-players.dat"), withSchema());
    ASSERT_TRUE(r.ok()) << r.error;
    // Slot 0 of an inventory entry, returned as a copy. Copies of a Value share the object they
    // hold, so identity() still tells which string it is.
    auto definition = [](const ClassObject& profile, size_t item) {
        const auto& inventory = profile.member("inventory")->objectArray()->items;
        return inventory[item].objectArray()->items[0];
    };
    // Entry 1 of the first profile and entry 0 of the second name one string object. Equal text
    // would not prove that, so the identities are compared as well.
    Value food1 = definition(profileAt(r.root, 0), 1);
    Value food2 = definition(profileAt(r.root, 1), 0);
    ASSERT_NE(food1.string(), nullptr);
    EXPECT_EQ(*food1.string(), "item.canned_food");
    EXPECT_EQ(food1.identity(), food2.identity());
    // Equal but distinct strings stay distinct.
    EXPECT_NE(definition(profileAt(r.root, 0), 0).identity(), food1.identity());
}

TEST(NrbfReferenceFiles, ListKeepsItsCapacityAndReadsItsSize) {
    ReadResult r = read(fileBytes("world-list-capacity.dat"), withSchema());
    ASSERT_TRUE(r.ok()) << r.error;
    const ClassObject& list = *r.root.object()->member("AllPlayerData")->object();
    // The backing array keeps its four slots although one is in use. Writing the file back
    // unchanged needs the spare slots, while listItems stops at the list's size.
    EXPECT_EQ(list.member("_items")->objectArray()->items.size(), 4u);
    ASSERT_TRUE(listItems(list).has_value());
    EXPECT_EQ(listItems(list)->size(), 1u);
    EXPECT_EQ(*profileAt(r.root, 0).member("playerId")->string(), "player-cap");
}

// The game layer's path: records built from layouts write exactly the reference bytes.
TEST(NrbfWriter, BuiltGraphMatchesTheReferenceFile) {
    // Only startKit is set here. The other server members must already hold what the reference
    // file has when they come from makeObject, because the output is compared as a whole.
    const auto& l = layouts();
    auto server = makeObject(l.serverData);
    *server->member("startKit") = Primitive::boolean(true);
    auto save = makeObject(l.saveData);
    *save->member("saveName") = makeString("Empty World");
    *save->member("AllPlayerData") = makeList(l.profileList, {}, 0, 0);
    *save->member("serverData") = server;
    WriteResult w = write(save);
    ASSERT_TRUE(w.ok()) << w.error;
    EXPECT_EQ(w.bytes, fileBytes("world-empty.dat"));
}

// ---- refused files ----

TEST(NrbfBadFiles, RefusedWithTheirReason) {
    struct Case {
        const char* file;
        const char* reason;
        bool refusedWithoutSchema;  // a structural fault, not a matter of known classes
    };
    const Case cases[] = {
        {"empty.dat", "empty data", true},
        {"truncated-half.dat", "truncated", true},
        {"truncated-no-messageend.dat", "truncated", true},
        {"trailing-bytes.dat", "3 bytes after the end of the message", true},
        {"unknown-class.dat", "unknown class 'NrbfRef.Program+Intruder'", false},
        {"system-type.dat", "unknown class 'System.Collections.Hashtable' (system)", false},
        {"renamed-class.dat", "unknown class 'SaveDatX'", false},
        {"member-retyped.dat",
         "member 'time' of class 'ServerSaveData' is Primitive(Double), expected Primitive(Single)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes bytes = fileBytes(std::string("bad/") + c.file);
        // The schema is given here, so both kinds of fault must be refused. The message must
        // contain the reason and stay on one line.
        ReadResult r = read(bytes, withSchema());
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        EXPECT_TRUE(r.root.isNull());
        // The same bytes without a schema. Where the flag is false they have to read: a Double
        // 'time' is well formed in itself and conflicts only with the Single the schema expects.
        EXPECT_EQ(read(bytes).ok(), !c.refusedWithoutSchema) << read(bytes).error;
    }
}

TEST(NrbfBadFiles, MissingMemberReadsAsItsDefaultWithAWarning) {
    ReadResult r = read(fileBytes("bad/member-missing.dat"), withSchema());
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0],
              "class 'ServerSaveData' lacks member 'permanentMinimap'; it reads as its default");
    const ClassObject& server = *r.root.object();
    // The object carries the schema's own layout, the same pointer, and not one made from the
    // shorter class in the file. The values therefore have to be placed by member and not by their
    // position in the stream.
    EXPECT_EQ(server.layout, layouts().serverData);
    EXPECT_EQ(*server.member("permanentMinimap")->primitive(), Primitive::boolean(false));
    EXPECT_EQ(*server.member("startKit")->primitive(), Primitive::boolean(false));
    EXPECT_EQ(*server.member("itemInstanceId")->primitive(), Primitive::int32(0));
    EXPECT_EQ(server.member("time")->primitive()->asSingle(), 5.0f);
}

// ---- hand-made streams ----

// Builds streams record by record.
struct Stream {
    // Public, so tests can hand the bytes straight to read(). Nothing here checks what is
    // appended, which is what allows broken streams.
    Bytes b;
    // Takes an int so that literals and characters need no cast, and keeps the low eight bits.
    // Like the other builders it returns the stream for chaining.
    Stream& u8(int v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    // Little-endian, low byte first: 1000 (0x3E8) becomes E8 03 00 00. The cast to unsigned makes
    // the shifts give FF four times for -1.
    Stream& i32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            u8((uint32_t(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    // The length prefix counts bytes, not characters, in groups of seven bits from the low end,
    // with the high bit set while more follow. 300 becomes AC 02: 300 & 0x7F is 0x2C, plus 0x80,
    // and then 300 >> 7 is 2.
    Stream& text(std::string_view s) {
        uint32_t n = uint32_t(s.size());
        while (n >= 0x80) {
            u8(int(n & 0x7F) | 0x80);
            n >>= 7;
        }
        u8(int(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Record kind 0, the root's id, the header id, then major and minor version 1.0. Unless told
    // otherwise the root is object 1, so most streams give that id to the object they test.
    Stream& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // Writes only the head of the record. The caller has to follow it with records that fill
    // exactly length slots, where one run of nulls may fill many.
    Stream& objectArray(int32_t id, int32_t length) { return u8(16).i32(id).i32(length); }
    Stream& string(int32_t id, std::string_view s) { return u8(6).i32(id).text(s); }
    // A reference names an object by id and may come before the record that defines it.
    Stream& ref(int32_t id) { return u8(9).i32(id); }
    // The end-of-message record. Streams that leave it out are cut short on purpose.
    Stream& end() { return u8(11); }
};

TEST(NrbfMalformed, RefusedWithTheirReason) {
    struct Case {
        const char* what;
        Stream stream;
        const char* reason;
    };
    Stream badUtf8;
    // Length 2, then C0 80, an overlong form of the zero character that UTF-8 forbids. The length
    // is right, so only the text itself can be refused.
    badUtf8.header().u8(6).i32(1).u8(2).u8(0xC0).u8(0x80).end();
    // Streams without end() stop right after the bad record, so its own reason has to be reported
    // before the missing end is noticed. In the last case the five length bytes decode to
    // 0xFFFFFFFF: four groups of seven set bits, then 0x0F shifted by 28. That is more than a
    // signed 32-bit length can hold.
    const Case cases[] = {
        {"not a header", Stream().u8(12), "no header record"},
        {"other version", Stream().u8(0).i32(1).i32(-1).i32(2).i32(0).end(), "version 2.0"},
        {"unknown record kind", Stream().header().u8(0x30), "unknown record kind 48"},
        {"record without member types", Stream().header().u8(3), "without member types"},
        {"null at top level", Stream().header().u8(10), "record kind 10 at top level"},
        {"dangling reference", Stream().header().objectArray(1, 1).ref(7).end(),
         "reference to object 7, which is not in the stream"},
        {"missing root", Stream().header(5).string(1, "x").end(), "root object 5"},
        {"duplicate id", Stream().header().string(1, "a").string(1, "b").end(),
         "duplicate object id 1"},
        {"cycle", Stream().header().objectArray(1, 1).ref(2).objectArray(2, 1).ref(1).end(),
         "cycle"},
        {"self reference", Stream().header().objectArray(1, 1).ref(1).end(), "cycle"},
        {"self reference inside a slot",
         Stream().header().objectArray(1, 1).objectArray(2, 1).ref(2).end(), "cycle"},
        {"null run overruns", Stream().header().objectArray(1, 2).u8(13).u8(3).end(),
         "run of 3 nulls overruns"},
        {"empty null run", Stream().header().objectArray(1, 2).u8(13).u8(0).end(),
         "run of 0 nulls"},
        {"Boolean 2", Stream().header().u8(15).i32(1).i32(1).u8(1).u8(2).end(), "Boolean value 2"},
        {"Char array", Stream().header().u8(15).i32(1).i32(1).u8(3).u8('a').end(),
         "unsupported primitive type Char"},
        {"invalid UTF-8", badUtf8, "not valid UTF-8"},
        {"string in an int[] slot",
         Stream().header().u8(17).i32(1).i32(1).ref(2).u8(15).i32(2).i32(0).u8(8).end(),
         "reference to object 2 (primitive array) in a slot of type String"},
        {"boxed int in a string array",
         Stream().header().u8(17).i32(1).i32(1).u8(8).u8(8).i32(5).end(),
         "primitive in a slot of type String"},
        {"negative length", Stream().header().objectArray(1, -1).end(), "negative array length"},
        {"jagged array", Stream().header().u8(7).i32(1).u8(1).i32(1).i32(0).u8(2).end(),
         "not supported"},
        {"string length over 31 bits",
         Stream().header().u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x0F).end(),
         "malformed string length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read without a schema, so each fault must be caught by the rules of the format alone.
        ReadResult r = read(c.stream.b);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

TEST(NrbfReferences, AnObjectIsOneObjectWhereverItIsWrittenAndNamed) {
    struct Case {
        const char* what;
        Stream stream;
    };
    // Each root is an array of three slots, all holding array 2 (empty).
    Stream before, inlined, after;
    // The root is the object whose id the header names, not the first one in the stream; here
    // array 2 comes before it.
    before.header().objectArray(2, 0).objectArray(1, 3).ref(2).ref(2).ref(2).end();
    // The first slot refers to array 2 before its record appears in the second slot, so the
    // reference has to be settled later.
    inlined.header().objectArray(1, 3).ref(2).objectArray(2, 0).ref(2).end();
    after.header().objectArray(1, 3).ref(2).ref(2).ref(2).objectArray(2, 0).end();
    for (const Case& c :
         {Case{"written before the root", before}, Case{"written inside the root", inlined},
          Case{"written after the root", after}}) {
        SCOPED_TRACE(c.what);
        ReadResult r = read(c.stream.b);
        ASSERT_TRUE(r.ok()) << r.error;
        const auto& items = r.root.objectArray()->items;
        ASSERT_EQ(items.size(), 3u);
        ASSERT_NE(items[0].objectArray(), nullptr);
        EXPECT_EQ(items[1].identity(), items[0].identity());
        EXPECT_EQ(items[2].identity(), items[0].identity());
        // The three slots must be the only owners. A higher count would mean that something left
        // over from reading still holds the array.
        EXPECT_EQ(items[0].useCount(), 3);
    }
}

TEST(NrbfReferences, TheFirstBadReferenceInTheStreamIsTheError) {
    // A string array naming object 5 (never written), then object 2 (an int array).
    Stream dangling;
    // Both slots are wrong, each in its own way, and the definition of array 2 comes only after
    // them. The error has to follow the order of the slots, not the kind of fault.
    dangling.header().u8(17).i32(1).i32(2).ref(5).ref(2);
    dangling.u8(15).i32(2).i32(0).u8(8).end();
    EXPECT_NE(read(dangling.b).error.find("reference to object 5, which is not in the stream"),
              std::string::npos);
    // The same two slots the other way round.
    Stream mismatch;
    // With the slots swapped the type mismatch comes first, although the missing object 5 is still
    // there.
    mismatch.header().u8(17).i32(1).i32(2).ref(2).ref(5);
    mismatch.u8(15).i32(2).i32(0).u8(8).end();
    EXPECT_NE(read(mismatch.b).error.find("reference to object 2 (primitive array)"),
              std::string::npos);
    // A truncated stream is that, whatever its references.
    Stream truncated;
    // Array 2 breaks off after its id, with the length missing. The bad references before it must
    // not be reported first, so they can only be judged once the whole stream has been parsed.
    truncated.header().u8(17).i32(1).i32(2).ref(2).ref(5).u8(15).i32(2);
    EXPECT_NE(read(truncated.b).error.find("truncated"), std::string::npos);
}

// A class record whose members are not the schema's, written by our own writer.
TEST(NrbfSchema, RefusesMembersInAnotherOrderExtraOrRetyped) {
    const auto& l = layouts();
    // Writes a default account whose class record differs from the schema's. The layout is copied
    // before the edit because the original is shared by all tests, and the object is made
    // afterwards so that its values fit the edited members.
    auto changed = [&](auto edit) {
        auto layout = std::make_shared<ClassLayout>(*l.account);
        edit(layout->members);
        auto account = makeObject(layout);
        return write(account).bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"swapped", changed([](auto& m) { std::swap(m[0], m[2]); }),
         "member 'ownedCosmetics' of class 'PlayerAccountData' is out of order"},
        {"extra", changed([](auto& m) {
             m.push_back({"extra", TypeInfo::string()});
         }),
         "member 'extra' of class 'PlayerAccountData' is not a member of the class"},
        {"retyped array",
         changed([](auto& m) { m[2].type = TypeInfo::primitiveArray(PrimitiveType::Int64); }),
         "is PrimitiveArray(Int64), expected PrimitiveArray(Int32)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // changed() drops the writer's error, so an empty result here is the sign that writing
        // failed.
        ASSERT_FALSE(c.bytes.empty());
        // Without a schema the bytes must read, which shows that the refusal below comes from
        // comparing members and not from a broken stream.
        EXPECT_TRUE(read(c.bytes).ok());
        ReadResult r = read(c.bytes, withSchema());
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

// ---- limits ----

TEST(NrbfLimits, ClaimedSizesFailFastWithoutAllocating) {
    struct Case {
        const char* what;
        Stream stream;
        const char* reason;
    };
    // Each stream claims a million entries or bytes and then supplies next to nothing. A million
    // is below the limit of 1048576, so the array and string cases must fail for want of data and
    // not by the limit. The string's length bytes C0 84 3D decode to 64 + 512 + 999424 = 1000000.
    const Case cases[] = {
        {"int64 array", Stream().header().u8(15).i32(1).i32(1'000'000).u8(9).i32(0).i32(0),
         "truncated: needs 8000000 bytes"},
        {"object array", Stream().header().objectArray(1, 1'000'000).u8(10), "truncated"},
        {"string array", Stream().header().u8(17).i32(1).i32(1'000'000).u8(10), "truncated"},
        {"typed array", Stream().header().u8(7).i32(1).u8(0).i32(1).i32(1'000'000).u8(2).u8(10),
         "truncated"},
        {"string", Stream().header().u8(6).i32(1).u8(0xC0).u8(0x84).u8(0x3D).u8('a'),
         "truncated: needs 1000000 bytes"},
        {"class members",
         Stream().header().u8(4).i32(1).text("C").i32(1'000'000).text("a").u8(0).u8(8),
         "claims 1000000 members"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset after the streams are built, so only what read() allocates is measured.
        test::resetLargestAllocation();
        ReadResult r = read(c.stream.b);
        // Taken before the checks, whose failure messages allocate too.
        size_t largest = test::largestAllocation();
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_LT(largest, 256u << 10);  // against claims of 8 MB and more
    }
}

TEST(NrbfLimits, OverTheLimitsIsRefused) {
    Stream nulls;  // the longest array allowed, all nulls in one run
    nulls.header().objectArray(1, 1'048'576).u8(14).i32(1'048'576).end();
    EXPECT_TRUE(read(nulls.b).ok()) << read(nulls.b).error;

    // The run grows with the array, so it still fits and only the limit can refuse this stream.
    Stream tooLong;
    tooLong.header().objectArray(1, 1'048'577).u8(14).i32(1'048'577).end();
    EXPECT_NE(read(tooLong.b).error.find("array of 1048577 entries exceeds the limit of 1048576"),
              std::string::npos);

    Stream manyNulls;  // five such arrays: gigabytes of slots from a few bytes
    // The five arrays are written inline and fill the root's slots as objects 2 to 6. Each is
    // exactly at the limit for one array, so only a total over the stream, here more than 5242880
    // slots, can refuse them.
    manyNulls.header().objectArray(1, 5);
    for (int i = 0; i < 5; ++i)
        manyNulls.objectArray(2 + i, 1'048'576).u8(14).i32(1'048'576);
    manyNulls.end();
    EXPECT_NE(read(manyNulls.b).error.find("entries in all"), std::string::npos);

    for (size_t size : {size_t(1) << 20, (size_t(1) << 20) + 1}) {
        Stream s;
        s.header().string(1, std::string(size, 'a')).end();
        ReadResult r = read(s.b);
        // The shift binds tighter than the comparison, so this expects success for exactly 1048576
        // bytes and a refusal for one more.
        EXPECT_EQ(r.ok(), size == size_t(1) << 20) << r.error;
        if (!r.ok()) {
            EXPECT_NE(r.error.find("exceeds the limit of 1048576"), std::string::npos);
        }
    }

    Bytes huge = fileBytes("account.dat");
    // One byte over 64 MiB, padded with zeros behind a valid file. The error must name byte 0, so
    // the size is checked before any record is read; otherwise this would be reported as trailing
    // bytes.
    huge.resize((64u << 20) + 1);
    EXPECT_EQ(read(huge).error, "file of 67108865 bytes exceeds the limit of 67108864 (at byte 0)");
}

// A chain of object arrays, each referring to the next: depth levels in all.
Bytes chain(int depth) {
    // Array i holds a reference to array i + 1, and the last one is empty: chain(3) is 1 to 2 to
    // 3. The root counts as level one, so depth must be at least 1.
    Stream s;
    s.header();
    for (int i = 1; i < depth; ++i)
        s.objectArray(i, 1).ref(i + 1);
    s.objectArray(depth, 0).end();
    return s.b;
}

TEST(NrbfLimits, NestingDeeperThan32IsRefused) {
    // These records lie side by side in the stream and nest only through references, so the limit
    // has to be applied to the linked graph as well as to the parser.
    EXPECT_TRUE(read(chain(32)).ok()) << read(chain(32)).error;
    EXPECT_NE(read(chain(33)).error.find("nested deeper than 32"), std::string::npos);

    // Records nested inline: refused while parsing, whatever the depth.
    Stream inlined;
    inlined.header();
    // There is no end record, and 100000 levels could exhaust the stack of a recursive parser. The
    // depth therefore has to be checked on the way down, before the data runs out.
    for (int i = 1; i <= 100000; ++i)
        inlined.objectArray(i, 1);
    EXPECT_NE(read(inlined.b).error.find("nested deeper than 32"), std::string::npos);
}

TEST(NrbfLimits, DepthIsTheLongestPathFromTheRoot) {
    // The root reaches array 5 in three steps through 2 and 3, then in two through 4; array 6
    // hangs below 5, at depth 5. Arrays 7 to 12 hang deeper, but from nothing.
    Stream s;
    s.header().objectArray(1, 2).ref(2).ref(4);
    s.objectArray(2, 1).ref(3).objectArray(3, 1).ref(5).objectArray(4, 1).ref(5);
    s.objectArray(5, 1).ref(6).objectArray(6, 0);
    for (int i = 7; i < 12; ++i)
        s.objectArray(i, 1).ref(i + 1);
    s.objectArray(12, 0).end();
    ReadOptions options;
    // The longest path is 1, 2, 3, 5, 6, which is five objects. The chain from 7 to 12 is six long
    // and would break this limit if unreached objects counted.
    options.limits.maxDepth = 5;
    ReadResult r = read(s.b, options);
    EXPECT_TRUE(r.ok()) << r.error;
    // The shorter path 1, 4, 5, 6 has only four objects. A reader that kept the depth array 5 gets
    // through 4 would wrongly accept this limit.
    options.limits.maxDepth = 4;
    EXPECT_NE(read(s.b, options).error.find("nested deeper than 4"), std::string::npos);
}

// ---- fuzzer findings ----

// A cycle was found only after the references had been made shared pointers, so the
// refused graph kept itself alive.
TEST(NrbfFuzzFindings, CycleIsRefusedWithoutLeaking) {
    Bytes cyclic = Stream().header().objectArray(1, 1).ref(2).objectArray(2, 1).ref(1).end().b;
    // An array read inside a slot names itself before the slot holds it.
    Bytes inside = Stream().header().objectArray(1, 1).objectArray(2, 1).ref(2).end().b;
    for (const Bytes& bytes : {fileBytes("fuzz/cycle-leak.dat"), cyclic, inside}) {
        // Counted once the input bytes exist. The inner block then destroys the result before the
        // second count, so any difference is memory the refused graph still holds.
        long before = test::liveAllocations();
        {
            ReadResult r = read(bytes);
            EXPECT_NE(r.error.find("cycle"), std::string::npos) << r.error;
        }
        EXPECT_EQ(test::liveAllocations(), before);
    }
}

// Objects no path from the root reaches are dropped, and a cycle among them with them.
TEST(NrbfFuzzFindings, AnUnreachedCycleIsDroppedWithoutLeaking) {
    // The root's only slot is null, so array 2, which holds itself, cannot be reached from it.
    Bytes self = Stream().header().objectArray(1, 1).u8(10).objectArray(2, 1).ref(2).end().b;
    Bytes pair = Stream()
                     .header()
                     .objectArray(1, 1)
                     .u8(10)
                     .objectArray(2, 1)
                     .ref(3)
                     .objectArray(3, 1)
                     .ref(2)
                     .end()
                     .b;
    for (const Bytes& bytes : {self, pair}) {
        long before = test::liveAllocations();
        {
            ReadResult r = read(bytes);
            // A cycle is an error only if the root reaches it, so these streams must read. Had the
            // dropped arrays been linked by shared pointers, they would keep each other alive and
            // the count below would show it.
            ASSERT_TRUE(r.ok()) << r.error;
            ASSERT_NE(r.root.objectArray(), nullptr);
            EXPECT_TRUE(r.root.objectArray()->items[0].isNull());
        }
        EXPECT_EQ(test::liveAllocations(), before);
    }
}

// ---- values ----

// A value may be assigned what sits inside the object it holds, which then goes away.
TEST(NrbfValue, TakesAChildOfTheObjectItReleases) {
    // The initializer_list is spelled out because make_shared cannot deduce one from bare braces.
    auto inner = std::make_shared<ObjectArray>(std::initializer_list<Value>{makeString("kept")});
    Value v =
        std::make_shared<ObjectArray>(std::initializer_list<Value>{Primitive::int32(5), inner});
    Value w = v;
    // w still holds the outer array, so it survives this step, but its slot 1 has been moved from.
    v = std::move(v.objectArray()->items[1]);
    ASSERT_NE(v.objectArray(), nullptr);
    EXPECT_EQ(*v.objectArray()->items[0].string(), "kept");
    // w is now the last owner. The assignment has to take the child out before it releases the
    // array the child sits in.
    w = std::move(w.objectArray()->items[0]);  // the outer array dies here
    EXPECT_EQ(*w.primitive(), Primitive::int32(5));
    Value copy = v;
    v = v.objectArray()->items[0];  // copy-assigned from inside itself
    EXPECT_EQ(*v.string(), "kept");
    // Assigning to v changes only v; its copy still holds the inner array.
    EXPECT_EQ(copy.identity(), inner.get());
}

// ---- writer ----

TEST(NrbfWriter, SharedObjectIsWrittenOnceAndReadsBackShared) {
    // One array is put into two members below, and the record after it into two inventory slots.
    // Sharing is thus tested both between members and between array items.
    auto hotbar =
        std::make_shared<PrimitiveArray>(PrimitiveType::Int32, std::vector<int32_t>{1, 2});
    auto profile = makeObject(layouts().profile);
    *profile->member("effects") = hotbar;
    *profile->member("hotbar") = hotbar;
    auto record = std::make_shared<ObjectArray>();
    record->items = {makeString("item.rifle"), Primitive::int32(3), Value(), Value()};
    auto inventory = std::make_shared<ObjectArray>();
    inventory->items = {record, record};
    *profile->member("inventory") = inventory;

    WriteResult w = write(profile);
    ASSERT_TRUE(w.ok()) << w.error;
    ReadResult r = read(w.bytes, withSchema());
    ASSERT_TRUE(r.ok()) << r.error;
    const ClassObject& back = *r.root.object();
    EXPECT_EQ(back.member("effects")->identity(), back.member("hotbar")->identity());
    const auto& items = back.member("inventory")->objectArray()->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].identity(), items[1].identity());
    EXPECT_EQ(*items[0].objectArray()->items[1].primitive(), Primitive::int32(3));
    // Writing the graph that was read must give the same bytes, which it could not if a shared
    // object had come back as two.
    EXPECT_EQ(write(r.root).bytes, w.bytes);
}

TEST(NrbfWriter, NullsInArraysAreWrittenAsRuns) {
    struct Case {
        size_t nulls;
        Bytes record;  // what follows the array's own record
    };
    // A single null has its own record (10). Kind 13 counts up to 255 in one byte, and kind 14
    // uses a four-byte little-endian count from 256 on: 300 is 44 + 1 * 256, hence 44, 1, 0, 0.
    const Case cases[] = {
        {1, {10}},
        {2, {13, 2}},
        {255, {13, 255}},
        {256, {14, 0, 1, 0, 0}},
        {300, {14, 44, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nulls);
        auto array = std::make_shared<ObjectArray>();
        array->items.resize(c.nulls);
        // The value after the nulls ends the run, so a wrong count or an extra null record would
        // shift the bytes that follow.
        array->items.push_back(Primitive::int32(7));
        WriteResult w = write(array);
        ASSERT_TRUE(w.ok()) << w.error;
        Bytes expected = Stream().header().objectArray(1, int32_t(c.nulls + 1)).b;
        expected.insert(expected.end(), c.record.begin(), c.record.end());
        // The first 8 is the record kind of a boxed primitive, the second the type Int32, followed
        // by the value 7.
        Bytes tail = Stream().u8(8).u8(8).i32(7).end().b;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(w.bytes, expected);
        ReadResult r = read(w.bytes);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.root.objectArray()->items.size(), c.nulls + 1);
        EXPECT_TRUE(r.root.objectArray()->items[c.nulls - 1].isNull());
    }
}

TEST(NrbfWriter, RefusesValuesThatDoNotFitTheirMembers) {
    // The type has to match exactly. An Int64 is refused for an Int32 member even though 5 would
    // fit, because the writer does not convert.
    auto account = makeObject(layouts().account);
    *account->member("currency") = Primitive::int64(5);
    EXPECT_EQ(write(account).error,
              "member 'currency' of class 'PlayerAccountData' holds a primitive, which does not "
              "fit Primitive(Int32)");

    // A fresh account for each case, since the wrong value left by the one before would be
    // reported first.
    account = makeObject(layouts().account);
    *account->member("ownedEmotes") = makeString("x");
    EXPECT_NE(write(account).error.find("does not fit PrimitiveArray(Int32)"), std::string::npos);

    account = makeObject(layouts().account);
    // An instance needs one value for each member of its layout; dropping one leaves 2 against 3.
    account->values.pop_back();
    EXPECT_NE(write(account).error.find("has 3 members but its instance holds 2"),
              std::string::npos);

    // A null can stand in a slot but not as the root, which the header has to name by an object
    // id.
    EXPECT_EQ(write(Value()).error, "the root must be an object");
}

}  // namespace
