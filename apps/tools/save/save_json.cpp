/*
 * Turns save records into JSON and back, and file bytes into records and back. decodeFile yields
 * one of three record kinds, and toJson runs the Out visitor over it, counting array entries on
 * the way. In the other direction fromJson picks a reader by the root's $type, and the readers
 * descend member by member, passing along a path such as root.AllPlayerData._size so that a
 * refusal names its place. A refused document travels as JsonError, while decodeFile reports
 * through the error field of its result. Writer and readers spell out the member names separately,
 * so both have to change together.
 */
#include "apps/tools/save/save_json.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace save_tool {
namespace {

// Used both for writing a list and for checking one, and compared exactly on the way in.
const char* const kListType = "System.Collections.Generic.List`1[PlayerProfile]";
const char* const kProfileArrayType = "PlayerProfile[]";
// objects() compares this with a depth that starts at 1 for inventory and clothing, so 32 levels
// are accepted and the 33rd is refused.
constexpr int kMaxNesting = 32;  // no file holds deeper arrays

// ---- records to JSON ----

class Out {
  public:
    // JSON has no literal for NaN or the infinities, so they become strings, which anyFloat turns
    // back into floats.
    Json number(float f) {
        if (std::isnan(f)) return "NaN";
        if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
        // The shortest text that reads back as this float, carried as the double it reads as,
        // so the JSON shows "90.1" and not the float's full binary expansion.
        char text[32];
        // to_chars without a precision writes the shortest round-trip text and no terminating
        // zero, which is why its end pointer is passed on. For 90.1f a plain cast to double would
        // give about 90.0999985 instead.
        auto end = std::to_chars(text, text + sizeof text, f).ptr;
        double d = 0;
        std::from_chars(text, end, d);
        return d;
    }

    Json vector3(const glm::vec3& v) {
        // Each inner pair begins with a string, which is what makes nlohmann::json read the braces
        // as an object and not as an array. The ordered variant keeps the members in the order
        // written here.
        return {{"$type", "Vector3"}, {"x", number(v.x)}, {"y", number(v.y)}, {"z", number(v.z)}};
    }

    Json ints(const std::shared_ptr<plat::IntArray>& a) {
        // A null array becomes JSON null and an empty one an object with empty items, so the two
        // stay apart when read back.
        if (!a) return nullptr;
        count(a->size());
        return {{"$type", "System.Int32[]"}, {"items", *a}};
    }

    Json strings(const std::shared_ptr<NullableStringArray>& a) {
        if (!a) return nullptr;
        count(a->size());
        Json items = Json::array();
        for (const auto& s : *a)
            items.push_back(s ? Json(*s) : Json(nullptr));
        return {{"$type", "System.String[]"}, {"items", std::move(items)}};
    }

    Json objects(const std::shared_ptr<plat::ValueArray>& a) {
        if (!a) return nullptr;
        count(a->size());
        Json items = Json::array();
        for (const plat::Value& v : *a)
            items.push_back(element(v));
        return {{"$type", "System.Object[]"}, {"items", std::move(items)}};
    }

    // Boxes a value with its $type because a bare JSON number could not tell a Byte from an Int32
    // or a Single. Strings and null go out bare, and the reading element() takes them bare.
    Json element(const plat::Value& v) {
        using Kind = plat::Value::Kind;
        if (v.isNull()) return nullptr;
        switch (v.kind()) {
            case Kind::Bool:
                return {{"$type", "System.Boolean"}, {"value", *v.asBool()}};
            case Kind::Byte:
                return {{"$type", "System.Byte"}, {"value", *v.asByte()}};
            case Kind::Int:
                return {{"$type", "System.Int32"}, {"value", *v.asInt()}};
            case Kind::Float:
                return {{"$type", "System.Single"}, {"value", number(*v.asFloat())}};
            case Kind::String:
                return *v.asString();
            case Kind::Vector3:
                return vector3(*v.asVector3());
            case Kind::IntArray:
                return ints(v.asIntArray());
            case Kind::StringArray: {
                // This array does not pass through strings(), so it has to be counted here.
                count(v.asStringArray()->size());
                return {{"$type", "System.String[]"}, {"items", *v.asStringArray()}};
            }
            case Kind::Array:
                return objects(v.asArray());
            default:
                // A kind without a case ends the whole conversion with JsonError instead of
                // leaving a gap in the output.
                throw JsonError(std::string("a ") + plat::Value::kindName(v.kind()) +
                                " has no JSON form");
        }
    }

    Json profile(const PlayerProfile& p) {
        // The reader for PlayerProfile demands exactly these members, so a field added here must
        // be added there too, or the output is refused on the way back.
        return {{"$type", "PlayerProfile"},
                {"playerId", p.playerId ? Json(*p.playerId) : Json(nullptr)},
                {"position", vector3(p.position)},
                {"rotation", vector3(p.rotation)},
                {"spawned", p.spawned},
                {"health", p.health},
                {"inventory", objects(p.inventory)},
                {"hunger", p.hunger},
                {"thirst", p.thirst},
                {"infection", p.infection},
                {"effects", ints(p.effects)},
                {"pose", p.pose},
                {"equippedItem", p.equippedItem},
                {"hotbar", ints(p.hotbar)},
                {"clothing", objects(p.clothing)}};
    }

    Json serverData(const std::shared_ptr<ServerSaveData>& s) {
        if (!s) return nullptr;
        return {{"$type", "ServerSaveData"},
                {"multiplayer", s->multiplayer},
                {"startKit", s->startKit},
                {"permanentMinimap", s->permanentMinimap},
                {"creativeMode", s->creativeMode},
                {"commands", s->commands},
                {"itemInstanceId", s->itemInstanceId},
                {"time", number(s->time)}};
    }

    // The call operators, one for each alternative of AnyRecord, let std::visit use Out directly.
    // They read through the record pointer, so it must not be null.
    Json operator()(const std::shared_ptr<SaveData>& save) {
        Json items = Json::array();
        for (const auto& p : save->AllPlayerData)
            items.push_back(p ? profile(*p) : Json(nullptr));
        // Spare slots of the backing array are written as nulls. With 2 profiles and a capacity of
        // 4, _items holds 4 entries, the last two null, while _size is 2.
        for (int i = save->AllPlayerData.Count(); i < save->AllPlayerData.Capacity(); ++i)
            items.push_back(nullptr);
        Json list = {{"$type", kListType},
                     {"_items", {{"$type", kProfileArrayType}, {"items", std::move(items)}}},
                     {"_size", save->AllPlayerData.Count()},
                     {"_version", save->AllPlayerData.Version()}};
        return {{"$type", "SaveData"},
                {"saveName", save->saveName ? Json(*save->saveName) : Json(nullptr)},
                {"AllPlayerData", std::move(list)},
                {"serverData", serverData(save->serverData)}};
    }

    Json operator()(const std::shared_ptr<PlayerAccountData>& a) {
        return {{"$type", "PlayerAccountData"},
                {"currency", a->currency},
                {"ownedCosmetics", strings(a->ownedCosmetics)},
                {"ownedEmotes", ints(a->ownedEmotes)}};
    }

    Json operator()(const std::shared_ptr<cosmetics::CosmeticsData>& c) {
        return {{"$type", "cosmetics.CosmeticsData"},
                {"initialized", c->initialized},
                {"cosmeticIds", strings(c->cosmeticIds)},
                {"emotesIds", ints(c->emotesIds)}};
    }

  private:
    // Records keep the arrays a file shares as one; JSON writes each place in full, so bound
    // the total as the reader bounds a file's entries.
    void count(size_t n) {
        // Arrays are counted before they are copied, so an oversized one is refused before its
        // items are built. An array of 1000 entries shared by 50 places adds 50000. A total equal
        // to the limit still passes.
        entries_ += n;
        if (entries_ > SaveFormat::get().limits.maxTotalArrayEntries) {
            throw JsonError("the record's shared arrays expand to more than " +
                            std::to_string(SaveFormat::get().limits.maxTotalArrayEntries) +
                            " JSON entries");
        }
    }
    // Running total for one document; toJson makes a fresh Out for each call.
    size_t entries_ = 0;
};

// ---- JSON to records ----

[[noreturn]] void fail(const std::string& at, const std::string& why) {
    // Control never comes back from here, so functions such as element() and fromJson() can end in
    // a call to it without returning a value.
    throw JsonError(at + ": " + why);
}

// Words the "found" half of a refusal: a record gives its $type, other JSON its kind, such as "a
// number". A $type that is not a string counts as absent.
std::string typeName(const Json& j) {
    if (j.is_object()) {
        auto t = j.find("$type");
        if (t != j.end() && t->is_string()) return "a " + t->get<std::string>();
        return "an object without $type";
    }
    return std::string("a ") + j.type_name();
}

// An object of the given $type with exactly these members (beside $type).
void expect(const Json& j, const std::string& at, const std::string& type,
            std::initializer_list<const char*> members) {
    // Readers call this before they look members up with at(), so those lookups succeed. That
    // matters because the write command catches JsonError around fromJson, not the library's own
    // lookup exceptions.
    auto t = j.is_object() ? j.find("$type") : j.end();
    if (!j.is_object() || t == j.end() || !t->is_string() || t->get<std::string>() != type) {
        fail(at, "expected a " + type + ", found " + typeName(j));
    }
    // Unknown names are refused before missing ones, so a misspelt "helth" is reported as unknown
    // rather than as a missing "health".
    for (const auto& [key, value] : j.items()) {
        if (key == "$type") continue;
        bool known = false;
        for (const char* m : members)
            known = known || key == m;
        if (!known) fail(at, "unknown member \"" + key + "\"");
    }
    for (const char* m : members) {
        if (!j.contains(m)) fail(at, std::string("missing member \"") + m + "\"");
    }
}

int64_t integer(const Json& j, const std::string& at, int64_t lo, int64_t hi) {
    // A value written with a decimal point, such as 5.0, is parsed as floating point and refused
    // here.
    if (!j.is_number_integer()) fail(at, "expected an integer, found " + typeName(j));
    // The parser stores non-negative integers as unsigned 64-bit. Without this test
    // 18446744073709551615 would turn into -1 in the signed conversion below and pass as an int32.
    // The cast relies on hi not being negative.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(hi)) fail(at, "out of range");
    int64_t v = j.get<int64_t>();
    if (v < lo || v > hi) fail(at, std::to_string(v) + " is out of range");
    return v;
}

int32_t int32(const Json& j, const std::string& at) {
    return int32_t(
        integer(j, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool boolean(const Json& j, const std::string& at) {
    if (!j.is_boolean()) fail(at, "expected true or false, found " + typeName(j));
    return j.get<bool>();
}

// A float field: finite (as the game takes numbers from outside).
float finite(const Json& j, const std::string& at) {
    // Whole numbers are accepted too, so 5 and 5.0 read alike.
    if (!j.is_number()) fail(at, "expected a number, found " + typeName(j));
    // A double can exceed what a float holds: 1e39 becomes infinity when narrowed, and the next
    // check refuses it.
    float f = float(j.get<double>());
    if (!std::isfinite(f)) fail(at, "out of the float range");
    return f;
}

// A boxed float inside an item record may also be one of the non-finite names.
float anyFloat(const Json& j, const std::string& at) {
    // Takes back the names Out::number writes; another string falls through to finite(), which
    // refuses it as not a number. All NaNs share one name, so the payload bits of a NaN are not
    // kept.
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    return finite(j, at);
}

std::optional<std::string> nullableString(const Json& j, const std::string& at) {
    // null and the empty string stay different values: the first gives nullopt, the second a
    // string of length zero.
    if (j.is_null()) return std::nullopt;
    if (!j.is_string()) fail(at, "expected a string or null, found " + typeName(j));
    return j.get<std::string>();
}

// Opens an array wrapper, which may hold nothing but $type and items. The result refers into j, so
// the document must outlive its use.
const Json& items(const Json& j, const std::string& at, const std::string& type) {
    expect(j, at, type, {"items"});
    const Json& a = j.at("items");
    if (!a.is_array()) fail(at + ".items", "expected an array");
    return a;
}

glm::vec3 vector3(const Json& j, const std::string& at) {
    // Components must be finite numbers, so the name "NaN" is refused here even inside an item
    // record, unlike in a System.Single box.
    expect(j, at, "Vector3", {"x", "y", "z"});
    return {finite(j.at("x"), at + ".x"), finite(j.at("y"), at + ".y"),
            finite(j.at("z"), at + ".z")};
}

std::shared_ptr<plat::IntArray> ints(const Json& j, const std::string& at) {
    if (j.is_null()) return nullptr;
    const Json& a = items(j, at, "System.Int32[]");
    auto out = std::make_shared<plat::IntArray>();
    out->reserve(a.size());
    // The index goes into the path, so a bad fourth hotbar entry is reported at .hotbar.items[3].
    for (size_t i = 0; i < a.size(); ++i)
        out->push_back(int32(a[i], at + ".items[" + std::to_string(i) + "]"));
    return out;
}

std::shared_ptr<NullableStringArray> strings(const Json& j, const std::string& at) {
    if (j.is_null()) return nullptr;
    const Json& a = items(j, at, "System.String[]");
    auto out = std::make_shared<NullableStringArray>();
    out->reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out->push_back(nullableString(a[i], at + ".items[" + std::to_string(i) + "]"));
    return out;
}

// Declared ahead because element() and objects() call each other for nested arrays.
std::shared_ptr<plat::ValueArray> objects(const Json& j, const std::string& at, int depth);

plat::Value element(const Json& j, const std::string& at, int depth) {
    if (j.is_null()) return {};
    if (j.is_string()) return plat::Value(j.get<std::string>());
    // Only an object with a textual $type can match a branch below. A bare number or boolean
    // therefore ends in fail, since it does not say which boxed type to build.
    const std::string type = j.is_object() && j.contains("$type") && j.at("$type").is_string()
                                 ? j.at("$type").get<std::string>()
                                 : std::string();
    if (type == "System.Int32") {
        expect(j, at, type, {"value"});
        return plat::Value(int32(j.at("value"), at + ".value"));
    }
    if (type == "System.Boolean") {
        expect(j, at, type, {"value"});
        return plat::Value(boolean(j.at("value"), at + ".value"));
    }
    if (type == "System.Byte") {
        expect(j, at, type, {"value"});
        // The range is checked before the narrowing, so 256 is refused instead of wrapping to 0.
        return plat::Value::byte(uint8_t(integer(j.at("value"), at + ".value", 0, 255)));
    }
    if (type == "System.Single") {
        expect(j, at, type, {"value"});
        return plat::Value(anyFloat(j.at("value"), at + ".value"));
    }
    if (type == "Vector3") return plat::Value(vector3(j, at));
    if (type == "System.Int32[]") return plat::Value(ints(j, at));
    if (type == "System.String[]") {
        // This array type takes plain strings, so null entries are refused here, though strings()
        // accepts them.
        auto out = std::make_shared<plat::StringArray>();
        const Json& a = items(j, at, type);
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i].is_string()) {
                fail(at + ".items[" + std::to_string(i) + "]", "expected a string");
            }
            out->push_back(a[i].get<std::string>());
        }
        return plat::Value(out);
    }
    // Only this branch goes deeper; the depth passed in belongs to the array that holds this
    // element.
    if (type == "System.Object[]") return plat::Value(objects(j, at, depth + 1));
    fail(at, "expected null, a string or a boxed value or array, found " + typeName(j));
}

std::shared_ptr<plat::ValueArray> objects(const Json& j, const std::string& at, int depth) {
    if (j.is_null()) return nullptr;
    // Tested before the items are visited, which bounds the mutual recursion with element()
    // however deeply a document nests.
    if (depth > kMaxNesting) fail(at, "arrays nested deeper than a file may hold");
    const Json& a = items(j, at, "System.Object[]");
    auto out = std::make_shared<plat::ValueArray>();
    out->reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out->push_back(element(a[i], at + ".items[" + std::to_string(i) + "]", depth));
    return out;
}

std::shared_ptr<PlayerProfile> profile(const Json& j, const std::string& at) {
    expect(j, at, "PlayerProfile",
           {"playerId", "position", "rotation", "spawned", "health", "inventory", "hunger",
            "thirst", "infection", "effects", "pose", "equippedItem", "hotbar", "clothing"});
    auto p = std::make_shared<PlayerProfile>();
    p->playerId = nullableString(j.at("playerId"), at + ".playerId");
    p->position = vector3(j.at("position"), at + ".position");
    p->rotation = vector3(j.at("rotation"), at + ".rotation");
    p->spawned = boolean(j.at("spawned"), at + ".spawned");
    p->health = int32(j.at("health"), at + ".health");
    p->inventory = objects(j.at("inventory"), at + ".inventory", 1);
    p->hunger = int32(j.at("hunger"), at + ".hunger");
    p->thirst = int32(j.at("thirst"), at + ".thirst");
    p->infection = int32(j.at("infection"), at + ".infection");
    p->effects = ints(j.at("effects"), at + ".effects");
    p->pose = int32(j.at("pose"), at + ".pose");
    p->equippedItem = int32(j.at("equippedItem"), at + ".equippedItem");
    p->hotbar = ints(j.at("hotbar"), at + ".hotbar");
    p->clothing = objects(j.at("clothing"), at + ".clothing", 1);
    // Runs last because it judges the filled record; a null result means it found nothing to
    // refuse.
    if (const char* why = PlayerProfile::malformed(*p)) fail(at, why);
    return p;
}

std::shared_ptr<ServerSaveData> serverData(const Json& j, const std::string& at) {
    // null is accepted, and the world then carries a null pointer here, which Out::serverData
    // writes as null again.
    if (j.is_null()) return nullptr;
    expect(j, at, "ServerSaveData",
           {"multiplayer", "startKit", "permanentMinimap", "creativeMode", "commands",
            "itemInstanceId", "time"});
    auto s = std::make_shared<ServerSaveData>();
    s->multiplayer = boolean(j.at("multiplayer"), at + ".multiplayer");
    s->startKit = boolean(j.at("startKit"), at + ".startKit");
    s->permanentMinimap = boolean(j.at("permanentMinimap"), at + ".permanentMinimap");
    s->creativeMode = boolean(j.at("creativeMode"), at + ".creativeMode");
    s->commands = boolean(j.at("commands"), at + ".commands");
    s->itemInstanceId = int32(j.at("itemInstanceId"), at + ".itemInstanceId");
    s->time = finite(j.at("time"), at + ".time");
    return s;
}

std::shared_ptr<SaveData> saveData(const Json& j, const std::string& at) {
    expect(j, at, "SaveData", {"saveName", "AllPlayerData", "serverData"});
    auto save = std::make_shared<SaveData>();
    save->saveName = nullableString(j.at("saveName"), at + ".saveName");
    save->serverData = serverData(j.at("serverData"), at + ".serverData");

    const std::string listAt = at + ".AllPlayerData";
    const Json& list = j.at("AllPlayerData");
    expect(list, listAt, kListType, {"_items", "_size", "_version"});
    const Json& slots = items(list.at("_items"), listAt + "._items", kProfileArrayType);
    const int32_t size = int32(list.at("_size"), listAt + "._size");
    // _size counts the leading slots in use and may be smaller than the array: 4 slots allow a
    // _size from 0 to 4.
    if (size < 0 || size_t(size) > slots.size()) {
        fail(listAt + "._size", "must be between 0 and the backing array's length");
    }
    std::vector<std::shared_ptr<PlayerProfile>> profiles;
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string slotAt = listAt + "._items.items[" + std::to_string(i) + "]";
        // With 4 slots and a _size of 2, slots 0 and 1 must be profiles and slots 2 and 3 null.
        // Refusing data past _size keeps a profile there from being dropped unnoticed, since spare
        // slots are not collected.
        if (i < size_t(size)) {
            if (slots[i].is_null()) fail(slotAt, "a profile of the list may not be null");
            profiles.push_back(profile(slots[i], slotAt));
        } else if (!slots[i].is_null()) {
            fail(slotAt, "slots past _size must be null");
        }
    }
    // profiles holds just the used slots, so the full slot count is passed separately, along with
    // the version.
    save->AllPlayerData = List<std::shared_ptr<PlayerProfile>>::restore(
        std::move(profiles), int(slots.size()), int32(list.at("_version"), listAt + "._version"));
    return save;
}

std::shared_ptr<PlayerAccountData> account(const Json& j, const std::string& at) {
    // Both arrays may be null, and strings() also allows null entries. The currency is held to the
    // int32 range alone, so a negative amount is accepted.
    expect(j, at, "PlayerAccountData", {"currency", "ownedCosmetics", "ownedEmotes"});
    auto a = std::make_shared<PlayerAccountData>();
    a->currency = int32(j.at("currency"), at + ".currency");
    a->ownedCosmetics = strings(j.at("ownedCosmetics"), at + ".ownedCosmetics");
    a->ownedEmotes = ints(j.at("ownedEmotes"), at + ".ownedEmotes");
    return a;
}

std::shared_ptr<cosmetics::CosmeticsData> cosmeticsData(const Json& j, const std::string& at) {
    // A null array still has to be written out as null, because leaving the member away is
    // refused.
    expect(j, at, "cosmetics.CosmeticsData", {"initialized", "cosmeticIds", "emotesIds"});
    auto c = std::make_shared<cosmetics::CosmeticsData>();
    c->initialized = boolean(j.at("initialized"), at + ".initialized");
    c->cosmeticIds = strings(j.at("cosmeticIds"), at + ".cosmeticIds");
    c->emotesIds = ints(j.at("emotesIds"), at + ".emotesIds");
    return c;
}

}  // namespace

// Tries the direct world decoder first and falls back to the general graph reader when that gives
// null, which is the way account and cosmetics files go.
DecodedFile decodeFile(std::span<const uint8_t> bytes) {
    // Until a branch below fills it, record holds its first alternative, a null SaveData pointer,
    // so callers must test ok() before using it.
    DecodedFile out;
    const SaveFormat& format = SaveFormat::get();
    // A world in the shape writers give reads straight into its records, as the game reads it.
    if (std::shared_ptr<SaveData> world = SaveData::decodeDirect(bytes, format)) {
        // This path returns without warnings; they can come only from the graph reading below.
        out.record = std::move(world);
        return out;
    }
    plat::nrbf::ReadResult r = format.read(bytes);
    if (!r.ok()) {
        out.error = r.error;
        return out;
    }
    GraphReader in(format, bytes.size());
    in.takeArrays();  // the tree goes when this returns
    // The parser's warnings are handed to the reader, so one list carries them together with those
    // raised while the record is built.
    for (auto& w : r.warnings)
        in.warn(std::move(w));
    try {
        // When the root is not an object, layout stays null, the comparisons are skipped and the
        // last branch names the root's kind. The layout decides which record is built, not the
        // file's name.
        const plat::nrbf::ClassObject* o = r.root.object();
        const plat::nrbf::LayoutRef* layout = o ? &o->layout : nullptr;
        if (layout && *layout == format.saveData) {
            out.record = SaveData::fromGraph(r.root, in);
        } else if (layout && *layout == format.account) {
            out.record = PlayerAccountData::fromGraph(r.root, in);
        } else if (layout && *layout == format.cosmetics) {
            out.record = cosmetics::CosmeticsData::fromGraph(r.root, in);
        } else {
            out.error = "the root is a " +
                        (o ? "'" + o->layout->name + "'"
                           : std::string(plat::nrbf::kindName(r.root.kind()))) +
                        ", not a world, account or cosmetics record";
        }
    } catch (const SaveFormatError& e) {
        // A graph that parses but does not fit its record ends here, as text in error rather than
        // as an exception for the caller.
        out.error = e.what();
    }
    // Taken after a failure as well, so the warnings can be shown along with the error.
    out.warnings = in.takeWarnings();
    return out;
}

Encoded encodeFile(const AnyRecord& record) {
    // The lambda is instantiated for each record type, so overload resolution picks the matching
    // encodeRecord. The pointer is dereferenced and must not be null.
    return std::visit([](const auto& r) { return encodeRecord(*r); }, record);
}

std::string className(const AnyRecord& record) {
    // The cases follow the order of the alternatives in AnyRecord, so reordering that variant
    // means reordering these.
    switch (record.index()) {
        case 0:
            return "SaveData";
        case 1:
            return "PlayerAccountData";
        default:
            return "cosmetics.CosmeticsData";
    }
}

Json toJson(const AnyRecord& record) {
    // Passed to std::visit as an lvalue, so this one object counts entries over the whole record.
    Out out;
    return std::visit(out, record);
}

AnyRecord fromJson(const Json& root) {
    // contains() is false for anything but an object, and the string test guards get, so odd input
    // reaches the fail below as a JsonError.
    const std::string type =
        root.is_object() && root.contains("$type") && root.at("$type").is_string()
            ? root.at("$type").get<std::string>()
            : std::string();
    if (type == "SaveData") return saveData(root, "root");
    if (type == "PlayerAccountData") return account(root, "root");
    if (type == "cosmetics.CosmeticsData") return cosmeticsData(root, "root");
    fail("root", "expected a SaveData, PlayerAccountData or cosmetics.CosmeticsData, found " +
                     typeName(root));
}

Json describe(const std::string& fileName, size_t bytes, const AnyRecord& record) {
    // Only root matters when a description is read back: rootOf picks it out and leaves the other
    // members unchecked.
    return {{"file", fileName},
            {"bytes", bytes},
            {"gameAssembly", SaveFormat::kLibrary},
            {"root", toJson(record)}};
}

const Json& rootOf(const Json& document) {
    // None of the three record kinds has a member called root, so a bare record is not mistaken
    // for a description. The result refers into document, which must stay alive while it is used.
    if (document.is_object() && document.contains("root")) return document.at("root");
    return document;
}

}  // namespace save_tool
