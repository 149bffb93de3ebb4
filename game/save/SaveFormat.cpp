/*
 * Defines the classes and limits of the save files and converts item records, strings and arrays
 * to and from them. GraphEncoder writes records straight to bytes: an array or object is first
 * written as a reference, then queued, and finish() drains the queue. GraphWriter builds a value
 * tree of the same shape, and GraphReader turns a tree back into records. The three share rules
 * about nesting depth, entry counts and string sizes, and each keeps a table of shared objects so
 * that one held in several places stays a single object. An encoder must be started with begin()
 * and closed with finish(), since the queued contents and the final size checks depend on them.
 */
#include "game/save/SaveFormat.h"

#include <algorithm>
#include <cmath>

namespace nrbf = plat::nrbf;

namespace {

// Every class made here belongs to the one library kLibrary. `valueType` is set for Vector3 alone,
// which is written inline as a struct instead of by reference.
nrbf::LayoutRef gameClass(std::string name, std::vector<nrbf::Member> members,
                          bool valueType = false) {
    auto layout = std::make_shared<nrbf::ClassLayout>();
    layout->name = std::move(name);
    layout->library = SaveFormat::kLibrary;
    layout->members = std::move(members);
    layout->valueType = valueType;
    return layout;
}

// Names a value for error messages as closely as it can: the class name, then the primitive type,
// and otherwise just the kind.
std::string describe(const nrbf::Value& v) {
    if (const nrbf::ClassObject* o = v.object(); o && o->layout) {
        return "class instance '" + o->layout->name + "'";
    }
    if (const nrbf::Primitive* p = v.primitive()) {
        return std::string(nrbf::primitiveTypeName(p->type));
    }
    return std::string(nrbf::kindName(v.kind()));
}

// Warnings past this number are counted but not stored, so a file with countless faults cannot
// fill memory with messages.
constexpr size_t kMaxWarnings = 32;

}  // namespace

// ---- the classes ----

SaveFormat::SaveFormat() {
    using nrbf::Member;
    using nrbf::PrimitiveType;
    using nrbf::TypeInfo;
    const TypeInfo boolean = TypeInfo::primitiveOf(PrimitiveType::Boolean);
    const TypeInfo int32 = TypeInfo::primitiveOf(PrimitiveType::Int32);
    const TypeInfo single = TypeInfo::primitiveOf(PrimitiveType::Single);
    const TypeInfo ints = TypeInfo::primitiveArray(PrimitiveType::Int32);
    const TypeInfo vector = TypeInfo::classOf("Vector3", kLibrary);

    // The order of members in each layout below is the order of values in a file. The Field
    // constants beside PlayerProfile and SaveData, and the order of the calls in the encode()
    // methods, have to match it.
    vector3 = gameClass("Vector3", {{"x", single}, {"y", single}, {"z", single}}, true);
    serverData = gameClass("ServerSaveData", {{"multiplayer", boolean},
                                              {"startKit", boolean},
                                              {"permanentMinimap", boolean},
                                              {"creativeMode", boolean},
                                              {"commands", boolean},
                                              {"itemInstanceId", int32},
                                              {"time", single}});
    profile = gameClass("PlayerProfile", {{"playerId", TypeInfo::string()},
                                          {"position", vector},
                                          {"rotation", vector},
                                          {"spawned", boolean},
                                          {"health", int32},
                                          {"inventory", TypeInfo::objectArray()},
                                          {"hunger", int32},
                                          {"thirst", int32},
                                          {"infection", int32},
                                          {"effects", ints},
                                          {"pose", int32},
                                          {"equippedItem", int32},
                                          {"hotbar", ints},
                                          {"clothing", TypeInfo::objectArray()}});
    // Must be built before saveData, whose AllPlayerData member takes its type name from this
    // layout.
    profileList = nrbf::listLayout("PlayerProfile", kLibrary);
    profileType = TypeInfo::classOf("PlayerProfile", kLibrary);
    saveData =
        gameClass("SaveData", {{"saveName", TypeInfo::string()},
                               {"AllPlayerData", TypeInfo::systemClass(profileList->name)},
                               {"serverData", TypeInfo::classOf("ServerSaveData", kLibrary)}});
    account = gameClass(
        "PlayerAccountData",
        {{"currency", int32}, {"ownedCosmetics", TypeInfo::stringArray()}, {"ownedEmotes", ints}});
    cosmetics = gameClass(
        "cosmetics.CosmeticsData",
        {{"initialized", boolean}, {"cosmeticIds", TypeInfo::stringArray()}, {"emotesIds", ints}});
    // The reader is given this schema, so a class to be read from a file has to be in the list.
    for (const auto& layout :
         {vector3, serverData, profile, profileList, saveData, account, cosmetics}) {
        schema.add(layout);
    }

    // A file may take 64 * 1,048,576 = 67,108,864 bytes and one string 1,048,576 bytes. The limit
    // on all arrays together is not set here; limitsFor() tightens it according to the size of the
    // file.
    limits.maxFileBytes = 64u << 20;
    limits.maxArrayLength = 1'048'576;
    limits.maxStringBytes = 1u << 20;
    limits.maxDepth = 32;
}

// Built on the first call, with C++ making concurrent first callers wait for it. All users get the
// same layout objects, so comparing layouts by pointer often settles the matter at once.
const SaveFormat& SaveFormat::get() {
    static const SaveFormat format;
    return format;
}

// ---- what the writers refuse ----

namespace {

// An array of `count` entries is too long, or brought the total over the limit.
[[noreturn]] void entriesOverLimit(const nrbf::Limits& limits, size_t count) {
    // Called when one of two limits has been passed; the count alone tells which, so an array that
    // breaks both is reported as too long by itself.
    if (count > limits.maxArrayLength) {
        throw SaveFormatError("an array of " + std::to_string(count) +
                              " entries is over the limit of " +
                              std::to_string(limits.maxArrayLength));
    }
    throw SaveFormatError("the arrays hold more than " +
                          std::to_string(limits.maxTotalArrayEntries) + " entries in all");
}

// The total is raised before the test, so it includes the array that breaks the limit. A
// conversion that got this exception must be given up, since its total no longer describes what
// was written.
void countEntries(const nrbf::Limits& limits, size_t& total, size_t count) {
    total += count;
    if (count > limits.maxArrayLength || total > limits.maxTotalArrayEntries) {
        entriesOverLimit(limits, count);
    }
}

// Measures bytes, not characters, and a string of exactly the limit passes.
void checkString(const nrbf::Limits& limits, const std::string& text) {
    if (text.size() > limits.maxStringBytes) {
        throw SaveFormatError("a string of " + std::to_string(text.size()) +
                              " bytes is over the limit of " +
                              std::to_string(limits.maxStringBytes));
    }
}

// Why a file of this size may not be written, or "".
std::string fileTooLarge(const nrbf::Limits& limits, size_t bytes) {
    if (bytes <= limits.maxFileBytes) return {};
    return "the file would take " + std::to_string(bytes) + " bytes, over the limit of " +
           std::to_string(limits.maxFileBytes);
}

// Records lie scattered in memory, and the encoder reaches each one once: it asks for the
// ones it will reach a few steps later. Also the line before an object, where make_shared
// keeps the counts that say whether it is shared.
constexpr size_t kAhead = 8;

inline void prefetch(const void* p) {
#if defined(__GNUC__)
    // The null test keeps the pointer arithmetic below off a null pointer. The prefetches are mere
    // hints: they change no result, and an address that cannot be read does no harm.
    if (!p) return;
    __builtin_prefetch(static_cast<const char*>(p) - 16);
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

[[noreturn]] void tooDeep() {
    throw SaveFormatError("item records are nested deeper than a file may hold");
}

[[noreturn]] void cannotSave(const plat::Value& v) {
    throw SaveFormatError(std::string("a ") + plat::Value::kindName(v.kind()) +
                          " cannot be saved in an item record");
}

}  // namespace

// Each entry is charged for one tree value and one record value, as both exist while a file is
// converted, and arrays may use half the budget. With a budget of 64,000 bytes and 32 bytes for
// the pair, that allows 64,000 / 2 / 32 = 1,000 entries. A small file therefore gets a smaller
// allowance than a large one.
nrbf::Limits SaveFormat::limitsFor(size_t fileBytes) const {
    nrbf::Limits l = limits;
    const size_t perEntry = sizeof(nrbf::Value) + sizeof(plat::Value);
    l.maxTotalArrayEntries =
        std::min(l.maxTotalArrayEntries, memoryBudget(fileBytes) / 2 / perEntry);
    return l;
}

// The same bound that read() applies, asked by the encoder once it knows the file's size, so that
// a file is not written which would be refused on loading.
std::string SaveFormat::tooManyEntriesFor(size_t entries, size_t fileBytes) const {
    const size_t most = limitsFor(fileBytes).maxTotalArrayEntries;
    if (entries <= most) return {};
    return "the arrays hold " + std::to_string(entries) + " entries in all, more than the " +
           std::to_string(most) + " a file of " + std::to_string(fileBytes) + " bytes may hold";
}

// The limits follow from the size of the input, so a short file that claims huge arrays is
// refused.
nrbf::ReadResult SaveFormat::read(std::span<const uint8_t> bytes) const {
    nrbf::ReadOptions options;
    options.schema = &schema;
    options.limits = limitsFor(bytes.size());
    return nrbf::read(bytes, options);
}

nrbf::WriteResult SaveFormat::write(const nrbf::Value& root) const {
    nrbf::WriteResult w = nrbf::write(root);
    if (w.ok()) {
        // An empty message leaves the result good. For an oversized file the message turns it into
        // a failure and the bytes are dropped, so a caller cannot store them by mistake.
        w.error = fileTooLarge(limits, w.bytes.size());
        if (!w.ok()) w.bytes.clear();
    }
    return w;
}

// ---- records to bytes ----

GraphEncoder::GraphEncoder(std::vector<uint8_t>& out, const SaveFormat& format)
    : format_(format), out_(out) {}

// Must be the first call, as the header names the id of the root record that the caller writes
// next.
int32_t GraphEncoder::begin() {
    int32_t root = out_.newId();
    out_.header(root);
    return root;
}

// Writing one queued object may queue more, so the loop runs until nothing is left. First in,
// first out means that an object's record comes after the reference which announced it.
void GraphEncoder::finish() {
    while (!queue_.empty()) {
        // Index 8 exists only when at least 9 objects are waiting.
        if (queue_.size() > kAhead) {
            prefetch(queue_[kAhead].object);
            prefetch(queue_[kAhead].elements);
        }
        // Taken as a copy, because the entry is popped before the write and the write may itself
        // add to the queue.
        const Pending p = queue_.front();
        queue_.pop_front();
        p.write(*this, p.object, p.id, p.levels);
    }
    out_.messageEnd();
    // Both checks need the finished size, and the entry allowance depends on it, so they can only
    // run once everything is written.
    if (std::string why = fileTooLarge(format_.limits, out_.size()); !why.empty()) {
        throw SaveFormatError(why);
    }
    if (std::string why = format_.tooManyEntriesFor(entries_, out_.size()); !why.empty()) {
        throw SaveFormatError(why);
    }
}

void GraphEncoder::tooManyEntries(size_t count) {
    entriesOverLimit(format_.limits, count);
}

// Writes a reference now and leaves the contents to finish(). If a shared object gets id 7, this
// writes a reference to 7 and queues the record; the next meeting finds id 7 and writes just the
// reference. An object passed as not shared gets a new id on each call. `elements` is used for
// prefetching alone, and the object must stay alive and unchanged until finish() has run.
void GraphEncoder::reference(const void* object, const void* elements, WriteFn write, bool shared,
                             int levels) {
    int32_t id;
    if (shared) {
        Known& known = shared_[object];
        if (known.id) {
            out_.reference(known.id);
            return;
        }
        id = known.id = out_.newId();
    } else {
        id = out_.newId();
    }
    queue_.push_back({object, elements, write, id, levels});
    out_.reference(id);
}

// Equal texts are written once, even when they are separate string objects: inline at the first
// meeting, as a reference afterwards. The table's keys are views of the caller's text and not
// copies, so the records must not change or free their strings while the encoder is in use.
void GraphEncoder::string(const std::string& text) {
    checkString(format_.limits, text);
    auto [it, fresh] = strings_.try_emplace(std::string_view(text), 0);
    if (!fresh) {
        out_.reference(it->second);
        return;
    }
    it->second = out_.newId();
    out_.string(it->second, text);
}

void GraphEncoder::string(const std::optional<std::string>& text) {
    if (text) {
        string(*text);
    } else {
        out_.null();
    }
}

void GraphEncoder::vector3(const glm::vec3& v) {
    // A struct: inline, with a negative id.
    out_.classRecord(*format_.vector3, -out_.newId());
    out_.single(v.x);
    out_.single(v.y);
    out_.single(v.z);
}

void GraphEncoder::intArray(const std::shared_ptr<plat::IntArray>& array) {
    // Each holder of an int array writes it anew, as the tree does.
    if (array) {
        reference(array.get(), array->data(), writeInts, false, 0);
    } else {
        out_.null();
    }
}

void GraphEncoder::stringArray(const std::shared_ptr<NullableStringArray>& array) {
    if (array) {
        reference(array.get(), array->data(), writeNullableStrings, false, 0);
    } else {
        out_.null();
    }
}

void GraphEncoder::objectArray(const std::shared_ptr<plat::ValueArray>& array, int levels) {
    // Only an array held elsewhere too can be met again.
    this->array(array.get(), array.use_count() > 1, levels);
}

// `levels` is how many layers of nesting may still be used, this array included. An unshared array
// needs just one level here, since its elements are checked when they are written.
void GraphEncoder::array(const plat::ValueArray* array, bool shared, int levels) {
    if (!array) {
        out_.null();
        return;
    }
    if (!shared) {
        if (levels < 1) tooDeep();
        reference(array, array->data(), writeValues, false, levels);
        return;
    }
    // A shared array may be met again deeper down (or inside itself): its height, measured
    // when first met, must fit every place it is met.
    Known& known = shared_[array];
    // A height of 0 means not yet measured, as even an empty array has height 1. `known` is used
    // again after height(), which may add entries to the same table, so the table must be of a
    // kind whose references survive insertion.
    if (!known.height) known.height = height(*array, levels);
    // An array of height 3 that was first met with 5 levels left fits there, but is refused where
    // only 2 are left, even though it already has an id.
    if (known.height > levels) tooDeep();
    if (known.id) {
        out_.reference(known.id);
        return;
    }
    known.id = out_.newId();
    queue_.push_back({array, array->data(), writeValues, known.id, levels});
    out_.reference(known.id);
}

// Counts layers from the bottom: an array of plain numbers and strings has height 1, one that
// holds a vector or an int array 2, and one that holds that array 3. Throws as soon as the levels
// run out. This also ends the walk of an array that contains itself, whose height is still 0 when
// it is met again.
int GraphEncoder::height(const plat::ValueArray& array, int levels) {
    using Kind = plat::Value::Kind;
    if (levels < 1) tooDeep();
    int deepest = 0;
    for (const plat::Value& v : array) {
        int h = 0;
        switch (v.kind()) {
            case Kind::Vector3:
                h = 1;
                break;
            case Kind::IntArray:
            case Kind::StringArray:
                // A typed null is written as a null, so it takes no level.
                h = v.isNull() ? 0 : 1;
                break;
            case Kind::Array:
                if (const plat::ValueArray* inner = v.arrayData()) {
                    if (v.shareCount() > 1) {
                        Known& known = shared_[inner];
                        if (!known.height) known.height = height(*inner, levels - 1);
                        h = known.height;
                    } else {
                        h = height(*inner, levels - 1);
                    }
                }
                break;
            default:
                break;
        }
        // Needed for heights taken from the table: they may have been measured at a place with
        // more levels left than here.
        if (h > levels - 1) tooDeep();
        deepest = std::max(deepest, h);
    }
    return deepest + 1;
}

// The queue keeps untyped pointers, so the cast rests on this function being queued with a
// ValueArray and nothing else.
void GraphEncoder::writeValues(GraphEncoder& out, const void* object, int32_t id, int levels) {
    const auto& array = *static_cast<const plat::ValueArray*>(object);
    out.entries(array.size());
    out.out_.objectArray(id, array.size());
    size_t nulls = 0;
    for (size_t i = 0; i < array.size(); ++i) {
        // An item array's own arrays are about to be asked whether they are shared.
        if (i + kAhead < array.size()) prefetch(array[i + kAhead].arrayData());
        const plat::Value& v = array[i];
        // Nulls are gathered into runs. For null, null, 5, null this writes a run of 2, the boxed
        // 5, and a run of 1. A run has to go out before the next element, because position is all
        // that places an element.
        if (v.isNull()) {
            ++nulls;
            continue;
        }
        if (nulls) out.out_.nulls(nulls);
        nulls = 0;
        out.element(v, levels - 1);
    }
    if (nulls) out.out_.nulls(nulls);
}

// One element of an item array, not null, where `levels` are left.
void GraphEncoder::element(const plat::Value& v, int levels) {
    using Kind = plat::Value::Kind;
    // A vector or an array inside takes one level more.
    auto leaf = [&] {
        if (levels < 1) tooDeep();
    };
    // The caller has filtered out nulls, which is what allows the accessors' results to be
    // dereferenced here. Numbers and bools are boxed in place, strings are inline or a reference,
    // and arrays are queued.
    switch (v.kind()) {
        case Kind::Bool:
            out_.boxed(nrbf::Primitive::boolean(*v.asBool()));
            return;
        case Kind::Byte:
            out_.boxed(nrbf::Primitive::byte(*v.asByte()));
            return;
        case Kind::Int:
            out_.boxed(nrbf::Primitive::int32(*v.asInt()));
            return;
        case Kind::Float:
            out_.boxed(nrbf::Primitive::single(*v.asFloat()));
            return;
        case Kind::String:
            string(*v.asString());
            return;
        case Kind::Vector3:
            leaf();
            vector3(*v.asVector3());
            return;
        case Kind::IntArray:
            leaf();
            reference(v.intArrayData(), v.intArrayData()->data(), writeInts, false, 0);
            return;
        case Kind::StringArray:
            leaf();
            reference(v.stringArrayData(), v.stringArrayData()->data(), writeStrings, false, 0);
            return;
        case Kind::Array:
            array(v.arrayData(), v.shareCount() > 1, levels);
            return;
        default:
            cannotSave(v);
    }
}

void GraphEncoder::writeInts(GraphEncoder& out, const void* object, int32_t id, int) {
    const auto& ints = *static_cast<const plat::IntArray*>(object);
    out.entries(ints.size());
    // The file holds ints with the low byte first, so 1 is stored as the bytes 1, 0, 0, 0. A
    // little-endian machine already keeps them that way and can write the array as it is; others
    // reorder each int into a copy first.
    if constexpr (std::endian::native == std::endian::little) {
        out.out_.primitiveArray(id, ints);
    } else {
        plat::IntArray swapped(ints.size());
        for (size_t i = 0; i < ints.size(); ++i)
            nrbf::wire::storeLe<uint32_t>(reinterpret_cast<uint8_t*>(&swapped[i]),
                                          uint32_t(ints[i]));
        out.out_.primitiveArray(id, swapped);
    }
}

void GraphEncoder::writeNullableStrings(GraphEncoder& out, const void* object, int32_t id, int) {
    const auto& strings = *static_cast<const NullableStringArray*>(object);
    out.entries(strings.size());
    out.out_.stringArray(id, strings.size());
    // The loop moves `i` itself, because a run of nulls is written as one record. For "a", null,
    // null, "b" the index goes 0, 1, 3, 4.
    for (size_t i = 0; i < strings.size();) {
        if (!strings[i]) {
            size_t j = i + 1;
            while (j < strings.size() && !strings[j])
                ++j;
            out.out_.nulls(j - i);
            i = j;
            continue;
        }
        out.string(*strings[i]);
        ++i;
    }
}

// The strings of this array type cannot be null, so there are no runs to gather. An empty text is
// written as a string and does not become a null.
void GraphEncoder::writeStrings(GraphEncoder& out, const void* object, int32_t id, int) {
    const auto& strings = *static_cast<const plat::StringArray*>(object);
    out.entries(strings.size());
    out.out_.stringArray(id, strings.size());
    for (const std::string& s : strings)
        out.string(s);
}

// ---- records to a tree ----

void GraphWriter::entries(size_t count) {
    countEntries(format_.limits, entries_, count);
}

nrbf::Value GraphWriter::string(const std::string& text) {
    checkString(format_.limits, text);
    if (auto it = strings_.find(std::string_view(text)); it != strings_.end()) return it->second;
    nrbf::StringRef s = nrbf::makeString(text);
    // The key is a view of the tree's own string, which the entry keeps alive, and not of `text`,
    // which may be gone before the next lookup.
    strings_.emplace(std::string_view(*s), s);
    return s;
}

nrbf::Value GraphWriter::string(const std::optional<std::string>& text) {
    return text ? string(*text) : nrbf::Value();
}

nrbf::Value GraphWriter::vector3(const glm::vec3& v) {
    nrbf::ClassRef o = nrbf::makeObject(format_.vector3);
    o->values[0] = nrbf::Primitive::single(v.x);
    o->values[1] = nrbf::Primitive::single(v.y);
    o->values[2] = nrbf::Primitive::single(v.z);
    return o;
}

nrbf::Value GraphWriter::intArray(const std::shared_ptr<plat::IntArray>& array) {
    if (!array) return {};
    entries(array->size());
    // The elements are copied, and anew for each holder, so later changes to the record do not
    // reach the tree.
    return std::make_shared<nrbf::PrimitiveArray>(nrbf::PrimitiveType::Int32,
                                                  std::vector<int32_t>(*array));
}

nrbf::Value GraphWriter::stringArray(const std::shared_ptr<NullableStringArray>& array) {
    if (!array) return {};
    entries(array->size());
    auto out = std::make_shared<nrbf::StringArray>();
    out->items.reserve(array->size());
    for (const auto& s : *array) {
        // Null entries keep their place, and equal texts end up as one string object through
        // string().
        out->items.push_back(s ? string(*s).stringRef() : nullptr);
    }
    return out;
}

nrbf::Value GraphWriter::objectArray(const std::shared_ptr<plat::ValueArray>& array, int levels) {
    int height = 0;
    // The array arrives by reference, which adds no owner, so one owner is the normal state of an
    // unshared array. The height matters to enclosing arrays, and there is none here.
    return GraphWriter::array(array, 1, levels, height);
}

// Converts an array and reports its height in the same pass. `ownersHere` is the number of owners
// that the caller can account for; any beyond that mean the array may turn up again. `height` is
// an output, counted in the same way as by GraphEncoder::height().
nrbf::Value GraphWriter::array(const std::shared_ptr<plat::ValueArray>& array, long ownersHere,
                               int levels, int& height) {
    height = 0;
    if (!array) return {};
    // Only an array held elsewhere too can be met again; the others need no lookup.
    const bool shared = array.use_count() > ownersHere;
    if (shared) {
        if (auto it = shared_.find(array.get()); it != shared_.end()) {
            // The finished conversion can be reused only where it fits: its depth was checked at
            // the first place, which may have had more levels left.
            if (it->second.height > levels) tooDeep();
            height = it->second.height;
            return it->second.value;
        }
    }
    // Tested before going down, which also stops an array that contains itself: it enters the
    // table only when finished, so each inner meeting descends once more until the levels are used
    // up.
    if (levels < 1) tooDeep();
    // Reached once for each shared array, as later meetings return above. The total thus counts
    // the arrays that the file will hold, not the places that name them.
    entries(array->size());
    auto out = std::make_shared<nrbf::ObjectArray>();
    out->items.reserve(array->size());
    int deepest = 0;
    for (const plat::Value& v : *array) {
        int h = 0;
        out->items.push_back(element(v, levels - 1, h));
        deepest = std::max(deepest, h);
    }
    height = deepest + 1;
    nrbf::Value value(std::move(out));
    if (shared) shared_.emplace(array.get(), Shared{value, height});
    return value;
}

nrbf::Value GraphWriter::element(const plat::Value& v, int levels, int& height) {
    using Kind = plat::Value::Kind;
    height = 0;
    // Run by the kinds that take up a level of their own. The array kinds test for null first, so
    // that a null array neither needs a level nor adds height.
    auto leaf = [&] {
        if (levels < 1) tooDeep();
        height = 1;
    };
    // Each kind checks its own null (strings and arrays may be null).
    switch (v.kind()) {
        case Kind::Null:
            return {};
        case Kind::Bool:
            return nrbf::Primitive::boolean(*v.asBool());
        case Kind::Byte:
            return nrbf::Primitive::byte(*v.asByte());
        case Kind::Int:
            return nrbf::Primitive::int32(*v.asInt());
        case Kind::Float:
            return nrbf::Primitive::single(*v.asFloat());
        case Kind::String: {
            const std::string* s = v.asString();
            return s ? string(*s) : nrbf::Value();
        }
        case Kind::Vector3:
            leaf();
            return vector3(*v.asVector3());
        case Kind::IntArray: {
            auto ints = v.asIntArray();
            if (!ints) return {};
            leaf();
            return intArray(ints);
        }
        case Kind::StringArray: {
            auto strings = v.asStringArray();
            if (!strings) return {};
            leaf();
            entries(strings->size());
            auto out = std::make_shared<nrbf::StringArray>();
            out->items.reserve(strings->size());
            for (const std::string& s : *strings)
                out->items.push_back(string(s).stringRef());
            return out;
        }
        // An array held by this value alone has a use count of 2 during the call and counts as
        // unshared; one more holder makes it 3, and it goes through the table.
        case Kind::Array:
            // The Value holds the array once and asArray() made one more owner.
            return array(v.asArray(), 2, levels, height);
        default:
            // A null of a kind not listed above still reads as a plain null; a real value of such
            // a kind is refused.
            if (v.isNull()) return {};
            cannotSave(v);
    }
}

nrbf::Value GraphWriter::profileList(std::vector<nrbf::Value> items, int capacity, int version) {
    // The same rule as in the byte encoder: 3 items with capacity 4 take 4 slots, a negative
    // capacity counts as 0, and the padding counts towards the entry limit.
    size_t slots = std::max(items.size(), size_t(std::max(capacity, 0)));
    entries(slots);
    return nrbf::makeList(format_.profileList, std::move(items), slots, version);
}

// ---- a tree to records ----

void GraphReader::warn(std::string message) {
    // With 40 warnings, the first 32 are kept as text and takeWarnings() adds "and 8 more
    // warnings".
    if (warnings_.size() < kMaxWarnings) {
        warnings_.push_back(std::move(message));
    } else {
        ++unlisted_;
    }
}

std::vector<std::string> GraphReader::takeWarnings() {
    std::vector<std::string> out = std::move(warnings_);
    if (unlisted_) out.push_back("and " + std::to_string(unlisted_) + " more warnings");
    // A vector that was moved from has no promised contents, so it is cleared explicitly. After
    // this the reader starts a new list.
    warnings_.clear();
    unlisted_ = 0;
    return out;
}

void GraphReader::wrong(const nrbf::Value& v, std::string_view what, std::string_view expected) {
    throw SaveFormatError(std::string(what) + " is a " + describe(v) + ", expected " +
                          std::string(expected));
}

// The gate for class instances. Besides the layout it checks the number of values, since callers
// index them without a check of their own. An equal layout is accepted even if it is another
// object; the pointer comparison merely spares the full one.
const nrbf::ClassObject& GraphReader::object(const nrbf::Value& v, const nrbf::LayoutRef& layout,
                                             std::string_view what) {
    const nrbf::ClassObject* o = v.object();
    if (!o || !o->layout || o->values.size() != layout->members.size() ||
        (o->layout != layout && !(*o->layout == *layout))) {
        wrong(v, what, layout->name);
    }
    return *o;
}

const nrbf::ClassObject* GraphReader::objectOrNull(const nrbf::Value& v,
                                                   const nrbf::LayoutRef& layout,
                                                   std::string_view what) {
    return v.isNull() ? nullptr : &object(v, layout, what);
}

// No conversion takes place here or in the two readers below: a number of another width or type is
// an error, not a value to be adapted.
bool GraphReader::boolean(const nrbf::Value& v, std::string_view what) {
    const nrbf::Primitive* p = v.primitive();
    if (!p || p->type != nrbf::PrimitiveType::Boolean) wrong(v, what, "Boolean");
    return p->asBool();
}

int32_t GraphReader::int32(const nrbf::Value& v, std::string_view what) {
    const nrbf::Primitive* p = v.primitive();
    if (!p || p->type != nrbf::PrimitiveType::Int32) wrong(v, what, "Int32");
    return p->asInt32();
}

float GraphReader::single(const nrbf::Value& v, std::string_view what) {
    const nrbf::Primitive* p = v.primitive();
    if (!p || p->type != nrbf::PrimitiveType::Single) wrong(v, what, "Single");
    return p->asSingle();
}

void GraphReader::count(size_t stringBytes) {
    // A string the file holds once may be named by any number of records, each of which may
    // take a copy of it; bound the total so a small file cannot claim gigabytes.
    stringBytes_ += stringBytes;
    // Uses are counted, not distinct strings: a text of 1,000 bytes named by 500 records counts as
    // 500,000.
    if (stringBytes_ > copyLimit_) {
        throw SaveFormatError("the file's strings take more than " + std::to_string(copyLimit_) +
                              " bytes in all");
    }
}

// Counting comes first, so a text that breaks the limit is refused before memory is taken for its
// copy.
std::string GraphReader::copy(const std::string& text) {
    count(text.size());
    return text;
}

std::optional<std::string> GraphReader::string(const nrbf::Value& v, std::string_view what) {
    if (v.isNull()) return std::nullopt;
    const std::string* s = v.string();
    if (!s) wrong(v, what, "String");
    return copy(*s);
}

// A null is an error here, since a vector is a struct and has no null form in a record.
glm::vec3 GraphReader::vector3(const nrbf::Value& v, std::string_view what) {
    const nrbf::ClassObject& o = object(v, format_.vector3, what);
    return {single(o.values[0], "Vector3.x"), single(o.values[1], "Vector3.y"),
            single(o.values[2], "Vector3.z")};
}

std::shared_ptr<plat::IntArray> GraphReader::intArray(const nrbf::Value& v, std::string_view what) {
    if (v.isNull()) return nullptr;
    nrbf::PrimitiveArray* a = v.primitiveArray();
    std::vector<int32_t>* ints = a ? a->as<int32_t>() : nullptr;
    // A tree array keeps its elements in a type of its own, so both the storage and the declared
    // element type must be Int32.
    if (!ints || a->elementType() != nrbf::PrimitiveType::Int32) wrong(v, what, "Int32[]");
    const bool shared = v.useCount() > 1;
    if (shared) {
        // This lookup must come before the elements are taken: once they have been moved out, the
        // tree's array has nothing left for a second holder, who gets the finished array from the
        // table instead.
        if (auto it = shared_.find(v.identity()); it != shared_.end()) {
            return it->second.asIntArray();
        }
    }
    // A tree given to take apart gives up its arrays' elements rather than copying them.
    auto out = takeArrays_ ? std::make_shared<plat::IntArray>(std::move(*ints))
                           : std::make_shared<plat::IntArray>(*ints);
    if (shared) shared_.emplace(v.identity(), plat::Value(out));
    return out;
}

// Null entries are kept, while over-long ones are left out and shorten the list: "a", an over-long
// text and null read as "a" and null. Positions may therefore shift, unlike in the item arrays
// below.
std::shared_ptr<NullableStringArray> GraphReader::stringArray(const nrbf::Value& v,
                                                              std::string_view what) {
    if (v.isNull()) return nullptr;
    const nrbf::StringArray* a = v.stringArray();
    if (!a) wrong(v, what, "String[]");
    auto out = std::make_shared<NullableStringArray>();
    out->reserve(a->items.size());
    for (const nrbf::StringRef& s : a->items) {
        if (s && overlongText(*s)) {
            // An id no catalogue holds: the rest of the list is still good.
            warn("dropped a text longer than 1024 characters from " + std::string(what));
        } else if (s) {
            out->emplace_back(copy(*s));
        } else {
            out->emplace_back(std::nullopt);
        }
    }
    return out;
}

std::shared_ptr<plat::ValueArray> GraphReader::objectArray(const nrbf::Value& v,
                                                           std::string_view what) {
    if (v.isNull()) return nullptr;
    const nrbf::ObjectArray* a = v.objectArray();
    if (!a || a->elementType().kind != nrbf::BinaryType::Object) wrong(v, what, "Object[]");
    // An array the tree holds in several places is converted once and stays shared; without
    // that a file of arrays that each hold the next twice would take 2^depth copies.
    const bool shared = v.useCount() > 1;
    if (shared) {
        if (auto it = shared_.find(v.identity()); it != shared_.end()) {
            return it->second.asArray();
        }
    }
    auto out = std::make_shared<plat::ValueArray>();
    out->reserve(a->items.size());
    for (const nrbf::Value& item : a->items)
        append(*out, item, what);
    // Entered after all elements are in, so a lookup gives a finished array.
    if (shared) shared_.emplace(v.identity(), plat::Value(out));
    return out;
}

// Adds exactly one element per call unless it throws, with a null in place of whatever cannot be
// represented. The positions must hold, because the hotbar and the equipped item refer to
// inventory entries by index.
void GraphReader::append(plat::ValueArray& out, const nrbf::Value& v, std::string_view what) {
    auto dropped = [&] {
        warn("a " + describe(v) + " in " + std::string(what) + " reads as null");
        out.emplace_back();
    };
    switch (v.kind()) {
        case nrbf::Kind::Null:
            out.emplace_back();
            return;
        case nrbf::Kind::Primitive: {
            const nrbf::Primitive& p = *v.primitive();
            switch (p.type) {
                case nrbf::PrimitiveType::Boolean:
                    out.emplace_back(p.asBool());
                    return;
                case nrbf::PrimitiveType::Byte:
                    // Made through byte() so that the value keeps its Byte kind; when saved again,
                    // it is then written as a byte and not as an int.
                    out.push_back(plat::Value::byte(p.asByte()));
                    return;
                case nrbf::PrimitiveType::Int32:
                    out.emplace_back(p.asInt32());
                    return;
                case nrbf::PrimitiveType::Single:
                    out.emplace_back(p.asSingle());
                    return;
                default:
                    return dropped();
            }
        }
        case nrbf::Kind::String: {
            // One string object of the file (one item definition, named by many records)
            // becomes one text that the records' values share.
            const bool shared = v.useCount() > 1;
            if (shared) {
                if (auto it = shared_.find(v.identity()); it != shared_.end()) {
                    // The text is shared and not copied again, yet its size still counts towards
                    // the limit, so the total is the same as if each use had its own copy.
                    count(v.string()->size());
                    out.push_back(it->second);
                    return;
                }
            }
            out.emplace_back(copy(*v.string()));
            if (shared) shared_.emplace(v.identity(), out.back());
            return;
        }
        case nrbf::Kind::Class:
            // Vector3 is the one class an item record may hold. An instance of any other class
            // reads as null, with a warning.
            if (const nrbf::ClassObject* o = v.object();
                o && o->layout &&
                (o->layout == format_.vector3 || *o->layout == *format_.vector3)) {
                out.emplace_back(vector3(v, what));
                return;
            }
            return dropped();
        case nrbf::Kind::PrimitiveArray:
            if (v.primitiveArray()->elementType() == nrbf::PrimitiveType::Int32) {
                out.emplace_back(intArray(v, what));
                return;
            }
            return dropped();
        case nrbf::Kind::StringArray: {
            const bool shared = v.useCount() > 1;
            if (shared) {
                if (auto it = shared_.find(v.identity()); it != shared_.end()) {
                    out.push_back(it->second);
                    return;
                }
            }
            auto strings = std::make_shared<plat::StringArray>();
            bool nulls = false;
            for (const nrbf::StringRef& s : v.stringArray()->items) {
                // The record's string array cannot hold nulls, so they become empty strings and
                // the other entries keep their positions. The flag keeps it to one warning per
                // array, however many nulls there are.
                strings->push_back(s ? copy(*s) : std::string());
                nulls = nulls || !s;
            }
            if (nulls)
                warn("null strings in a string array in " + std::string(what) + " read as \"\"");
            out.emplace_back(strings);
            if (shared) shared_.emplace(v.identity(), out.back());
            return;
        }
        case nrbf::Kind::ObjectArray:
            // Arrays declared with a more specific element type than plain Object are not taken as
            // item arrays and read as null.
            if (v.objectArray()->elementType().kind == nrbf::BinaryType::Object) {
                out.emplace_back(objectArray(v, what));
                return;
            }
            return dropped();
    }
    // Reached only for kinds that the switch does not list, as each case above returns.
    dropped();
}
