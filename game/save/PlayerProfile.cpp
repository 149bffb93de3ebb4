/*
 * Moves one player's state between memory and its outside forms: the 14-element network array, the
 * byte stream of a world save, and the value tree of the same save. All three forms use the member
 * order fixed by Field, so a field added or moved has to change in each of them and in the class
 * layout that SaveFormat builds. Incoming data passes through malformed(), which FromObjectArray
 * calls itself while fromGraph leaves that call to its caller. The arrays are held by shared
 * pointers, so a profile, its network form and other holders may all refer to the same array
 * object.
 */
#include "game/save/PlayerProfile.h"

#include <cmath>
#include <unordered_set>

namespace nrbf = plat::nrbf;

CurrentRecord<PlayerProfile> PlayerProfile::current;

namespace {

using Kind = plat::Value::Kind;

// Member order of the file's class, which is also the order of the network form.
struct Field {
    static constexpr size_t playerId = 0, position = 1, rotation = 2, spawned = 3, health = 4,
                            inventory = 5, hunger = 6, thirst = 7, infection = 8, effects = 9,
                            pose = 10, equippedItem = 11, hotbar = 12, clothing = 13, count = 14;
};

// Indexed by the Field constants to name an element in error messages, so the names must stay in
// the same order as the constants.
const char* const kFieldNames[Field::count] = {
    "playerId", "position",  "rotation", "spawned", "health",       "inventory", "hunger",
    "thirst",   "infection", "effects",  "pose",    "equippedItem", "hotbar",    "clothing"};

// Rejects NaN as well as both infinities, in any one of the three components.
bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether an item record (or anything under it) holds an over-long text. An array held in
// several places is looked at once: shared arrays nested in each other must not make the walk
// exponential.
bool holdsOverlongText(const plat::ValueArray& values, std::unordered_set<const void*>& seen) {
    for (const plat::Value& v : values) {
        if (const std::string* s = v.asString()) {
            if (overlongText(*s)) return true;
        } else if (const plat::ValueArray* inner = v.arrayData()) {
            // The set is touched only for arrays with more than one holder, which keeps the common
            // case free of lookups. An array that contains itself has more than one holder too, so
            // its second meeting is skipped and the walk ends.
            if (v.shareCount() > 1 && !seen.insert(inner).second) continue;
            if (holdsOverlongText(*inner, seen)) return true;
        } else if (const plat::StringArray* strings = v.stringArrayData()) {
            for (const std::string& text : *strings) {
                if (overlongText(text)) return true;
            }
        }
    }
    return false;
}

// One element of a network form, read as its field's kind.
class Element {
  public:
    // Keeps a reference into the array and does no bounds check. The caller must have checked the
    // array's size, and the array must outlive this object.
    Element(const plat::ValueArray& a, size_t index) : v_(a[index]), index_(index) {}

    // The typed accessors give a null pointer when the element has another kind, so one test here
    // covers the kind check for all the simple readers. There is no conversion: an int where a
    // bool belongs is a fault.
    template <class T>
    const T& value(const T* p, const char* kind) const {
        if (!p) fault(kind);
        return *p;
    }
    bool boolean() const { return value(v_.asBool(), "a bool"); }
    int32_t integer() const { return value(v_.asInt(), "an int"); }
    glm::vec3 vector() const { return value(v_.asVector3(), "a 3D vector"); }
    std::optional<std::string> nullableString() const {
        if (v_.isNull()) return std::nullopt;
        return value(v_.asString(), "a string or null");
    }
    // Null and empty stay distinct: a null element gives a null pointer, an empty array gives a
    // pointer to an array with no elements.
    std::shared_ptr<plat::ValueArray> objects() const {
        if (v_.isNull()) return nullptr;
        auto a = v_.asArray();
        if (!a) fault("an array of objects or null");
        return a;
    }
    std::shared_ptr<plat::IntArray> ints() const {
        if (v_.isNull()) return nullptr;
        auto a = v_.asIntArray();
        if (!a) fault("an array of ints or null");
        return a;
    }

  private:
    // For element 4 the message begins "PlayerProfile.FromObjectArray: element 4 (health) must be
    // an int, not", followed by the name of the kind that was found.
    [[noreturn]] void fault(const char* kind) const {
        throw std::invalid_argument("PlayerProfile.FromObjectArray: element " +
                                    std::to_string(index_) + " (" + kFieldNames[index_] +
                                    ") must be " + kind + ", not " +
                                    plat::Value::kindName(v_.kind()));
    }
    const plat::Value& v_;
    size_t index_;
};

}  // namespace

// The braces in the int arrays give one element with that value: effects starts as one 0, and
// hotbar as one slot holding -1, which is an empty slot. The remaining fields keep the initial
// values of the class.
std::shared_ptr<PlayerProfile> PlayerProfile::createCurrent() {
    auto p = std::make_shared<PlayerProfile>();
    p->spawned = false;
    p->inventory = std::make_shared<plat::ValueArray>(1);
    p->effects = std::make_shared<plat::IntArray>(plat::IntArray{0});
    p->hotbar = std::make_shared<plat::IntArray>(plat::IntArray{-1});
    p->clothing = std::make_shared<plat::ValueArray>(1);
    return p;
}

// The values carry no names, so the order of the appends is the format: it must match Field, by
// which FromObjectArray picks the elements. A missing player id still goes out as a null of string
// kind, so the array keeps its 14 elements.
plat::Value PlayerProfile::ToObjectArray() const {
    auto a = std::make_shared<plat::ValueArray>();
    a->reserve(Field::count);
    a->push_back(playerId ? plat::Value(*playerId) : plat::Value::nullOf(Kind::String));
    a->push_back(plat::Value(position));
    a->push_back(plat::Value(rotation));
    a->push_back(plat::Value(spawned));
    a->push_back(plat::Value(health));
    a->push_back(plat::Value(inventory));
    a->push_back(plat::Value(hunger));
    a->push_back(plat::Value(thirst));
    a->push_back(plat::Value(infection));
    a->push_back(plat::Value(effects));
    a->push_back(plat::Value(pose));
    a->push_back(plat::Value(equippedItem));
    a->push_back(plat::Value(hotbar));
    a->push_back(plat::Value(clothing));
    return plat::Value(std::move(a));
}

void PlayerProfile::FromObjectArray(const plat::Value& data) {
    auto a = data.asArray();
    if (!a) {
        throw std::invalid_argument(
            std::string("PlayerProfile.FromObjectArray: expects an array of 14 elements, not ") +
            (data.isNull() ? "null" : plat::Value::kindName(data.kind())));
    }
    // Must come before the first Element is made, since Element indexes the array without a check
    // of its own.
    if (a->size() != Field::count) {
        throw std::invalid_argument("PlayerProfile.FromObjectArray: expects 14 elements, not " +
                                    std::to_string(a->size()));
    }
    // Parsing fills a local profile that replaces this one in the last step. A throw from any
    // element or from malformed() therefore leaves the old fields untouched.
    PlayerProfile p;
    p.playerId = Element(*a, Field::playerId).nullableString();
    p.position = Element(*a, Field::position).vector();
    p.rotation = Element(*a, Field::rotation).vector();
    p.spawned = Element(*a, Field::spawned).boolean();
    p.health = Element(*a, Field::health).integer();
    p.inventory = Element(*a, Field::inventory).objects();
    p.hunger = Element(*a, Field::hunger).integer();
    p.thirst = Element(*a, Field::thirst).integer();
    p.infection = Element(*a, Field::infection).integer();
    p.effects = Element(*a, Field::effects).ints();
    p.pose = Element(*a, Field::pose).integer();
    p.equippedItem = Element(*a, Field::equippedItem).integer();
    p.hotbar = Element(*a, Field::hotbar).ints();
    p.clothing = Element(*a, Field::clothing).objects();
    if (const char* why = malformed(p)) {
        throw std::invalid_argument(std::string("PlayerProfile.FromObjectArray: ") + why);
    }
    *this = std::move(p);
}

// Can be const because it changes the object behind `current` and not the one it is called on. New
// arrays are made instead of emptying the old ones, so whoever still holds an old array keeps its
// contents.
void PlayerProfile::ResetInventoryAndClothing() const {
    const std::shared_ptr<PlayerProfile>& p = current.get();
    p->inventory = std::make_shared<plat::ValueArray>(1);
    p->clothing = std::make_shared<plat::ValueArray>(1);
}

// Gives the first reason found, with the cheap checks ahead of the walk through the items. The
// limits are inclusive: 256 inventory entries pass and 257 are refused. Null arrays and a missing
// player id pass.
const char* PlayerProfile::malformed(const PlayerProfile& p, bool textsChecked) {
    if (!finite(p.position)) return "the position is not finite";
    if (!finite(p.rotation)) return "the rotation is not finite";
    if (p.inventory && p.inventory->size() > kMaxInventory) {
        return "the inventory holds more than 256 entries";
    }
    if (p.effects && p.effects->size() > kMaxEffects) return "more than 8 effects";
    if (p.hotbar && p.hotbar->size() > kMaxHotbar) return "the hotbar has more than 32 slots";
    if (p.clothing && p.clothing->size() > kMaxClothing) return "more than 6 pieces of clothing";
    if (p.playerId && overlongText(*p.playerId)) {
        return "the player id is longer than 1024 characters";
    }
    if (textsChecked) return nullptr;
    // One set serves both lists, so a nested array that the inventory and the clothing share is
    // searched once.
    std::unordered_set<const void*> seen;
    for (const plat::ValueArray* items : {p.inventory.get(), p.clothing.get()}) {
        if (items && holdsOverlongText(*items, seen)) {
            return "an item holds a text longer than 1024 characters";
        }
    }
    return nullptr;
}

// Members in the order of the file's class (Field).
void PlayerProfile::encode(GraphEncoder& out, int32_t id) const {
    const int levels = out.format().profileArrayLevels();
    nrbf::RecordWriter& w = out.records();
    // The values that follow carry no names or positions, so each call below must stand in the
    // layout's order and write the kind declared there. For the arrays, only a null or a reference
    // goes here; their contents follow later, from the encoder's queue.
    w.classRecord(*out.format().profile, id);
    out.string(playerId);
    out.vector3(position);
    out.vector3(rotation);
    w.boolean(spawned);
    w.int32(health);
    out.objectArray(inventory, levels);
    w.int32(hunger);
    w.int32(thirst);
    w.int32(infection);
    out.intArray(effects);
    w.int32(pose);
    w.int32(equippedItem);
    out.intArray(hotbar);
    out.objectArray(clothing, levels);
}

// Builds the same record as encode(), but as tree nodes. The slots are filled by index, so here it
// is the Field constants, not the order of the statements, that must agree with the layout.
nrbf::Value PlayerProfile::toGraph(GraphWriter& out) const {
    const int levels = out.format().profileArrayLevels();
    nrbf::ClassRef o = nrbf::makeObject(out.format().profile);
    auto& m = o->values;
    m[Field::playerId] = out.string(playerId);
    m[Field::position] = out.vector3(position);
    m[Field::rotation] = out.vector3(rotation);
    m[Field::spawned] = nrbf::Primitive::boolean(spawned);
    m[Field::health] = nrbf::Primitive::int32(health);
    m[Field::inventory] = out.objectArray(inventory, levels);
    m[Field::hunger] = nrbf::Primitive::int32(hunger);
    m[Field::thirst] = nrbf::Primitive::int32(thirst);
    m[Field::infection] = nrbf::Primitive::int32(infection);
    m[Field::effects] = out.intArray(effects);
    m[Field::pose] = nrbf::Primitive::int32(pose);
    m[Field::equippedItem] = nrbf::Primitive::int32(equippedItem);
    m[Field::hotbar] = out.intArray(hotbar);
    m[Field::clothing] = out.objectArray(clothing, levels);
    return o;
}

// Checks classes and kinds only. Limits, finite numbers and text lengths are left to malformed(),
// which SaveData::fromGraph calls on each profile it gets from here.
std::shared_ptr<PlayerProfile> PlayerProfile::fromGraph(const nrbf::Value& v, GraphReader& in) {
    // Throws unless the object has the profile layout and as many values as that layout has
    // members, which is what allows the plain indexing below.
    const nrbf::ClassObject* o = in.objectOrNull(v, in.format().profile, "a profile");
    if (!o) return nullptr;
    const auto& m = o->values;
    auto p = std::make_shared<PlayerProfile>();
    p->playerId = in.string(m[Field::playerId], "PlayerProfile.playerId");
    p->position = in.vector3(m[Field::position], "PlayerProfile.position");
    p->rotation = in.vector3(m[Field::rotation], "PlayerProfile.rotation");
    p->spawned = in.boolean(m[Field::spawned], "PlayerProfile.spawned");
    p->health = in.int32(m[Field::health], "PlayerProfile.health");
    p->inventory = in.objectArray(m[Field::inventory], "PlayerProfile.inventory");
    p->hunger = in.int32(m[Field::hunger], "PlayerProfile.hunger");
    p->thirst = in.int32(m[Field::thirst], "PlayerProfile.thirst");
    p->infection = in.int32(m[Field::infection], "PlayerProfile.infection");
    p->effects = in.intArray(m[Field::effects], "PlayerProfile.effects");
    p->pose = in.int32(m[Field::pose], "PlayerProfile.pose");
    p->equippedItem = in.int32(m[Field::equippedItem], "PlayerProfile.equippedItem");
    p->hotbar = in.intArray(m[Field::hotbar], "PlayerProfile.hotbar");
    p->clothing = in.objectArray(m[Field::clothing], "PlayerProfile.clothing");
    return p;
}
