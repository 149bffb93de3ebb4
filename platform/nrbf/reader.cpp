#include "platform/nrbf/reader.h"

#include <algorithm>
#include <deque>
#include <new>

#include "platform/core/shared_arena.h"
#include "platform/nrbf/id_map.h"
#include "platform/nrbf/wire.h"

namespace plat::nrbf {
namespace {

using namespace detail;

constexpr uint32_t kNoParent = UINT32_MAX;

// Thrown inside the parser only; read() turns it into the one error line.
struct Failure {
    std::string message;
    size_t offset;
};

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}
std::string num(int64_t v) {
    return std::to_string(v);
}

std::string recordKindProblem(uint8_t code, const char* where) {
    switch (code) {
        case kHeader:
            return "a second header record";
        case kSystemClassWithMembers:
        case kClassWithMembers:
            return "class record without member types (kind " + num(code) + ") is not supported";
        case kMethodCall:
        case kMethodReturn:
            return "remoting record (kind " + num(code) + ") is not supported";
        case kMemberPrimitiveTyped:
        case kMemberReference:
        case kObjectNull:
        case kObjectNullMultiple256:
        case kObjectNullMultiple:
        case kMessageEnd:
        case kBinaryLibrary:
        case kClassWithId:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes:
        case kBinaryObjectString:
        case kBinaryArray:
        case kArraySinglePrimitive:
        case kArraySingleObject:
        case kArraySingleString:
            return "record kind " + num(code) + " " + where;
        default:
            return "unknown record kind " + num(code);
    }
}

// Object ids: a formatter hands them out counting up from 1 (structs get the negated
// count), so most sit in two direct tables, grown with the number of objects and never with
// the ids a stream claims; any other id is hashed.
class ObjectIds {
  public:
    bool insert(int32_t id, uint32_t index) {
        std::vector<uint32_t>& table = id > 0 ? positive_ : negative_;
        uint64_t key = id > 0 ? uint64_t(id) : uint64_t(-int64_t(id));
        if (key <= 2 * uint64_t(count_) + 1024) {
            if (key >= table.size()) table.resize(std::max(size_t(key) + 1, table.size() * 2));
            if (table[key] != 0 || (hashed_ && sparse_.find(id))) return false;
            table[key] = index + 1;
            ++count_;
            return true;
        }
        if (find(id) != kNone) return false;
        ++count_;
        hashed_ = true;
        return sparse_.insert(id, index);
    }

    static constexpr uint32_t kNone = UINT32_MAX;

    // The index stored for id, or kNone.
    uint32_t find(int32_t id) const {
        const std::vector<uint32_t>& table = id > 0 ? positive_ : negative_;
        uint64_t key = id > 0 ? uint64_t(id) : uint64_t(-int64_t(id));
        if (key < table.size() && table[key] != 0) return table[key] - 1;
        // An id may also have been hashed before its table grew past it.
        const uint32_t* i = hashed_ ? sparse_.find(id) : nullptr;
        return i ? *i : kNone;
    }

  private:
    std::vector<uint32_t> positive_;  // index + 1; 0 for none
    std::vector<uint32_t> negative_;
    IdMap<int32_t> sparse_;
    bool hashed_ = false;
    uint32_t count_ = 0;
};

class Parser {
  public:
    Parser(std::span<const uint8_t> bytes, const ReadOptions& options,
           std::vector<std::string>& warnings)
        : hold_{SharedArena::create(bytes.size() * 8)},
          begin_(bytes.data()),
          p_(bytes.data()),
          end_(bytes.data() + bytes.size()),
          limits_(options.limits),
          schema_(options.schema),
          warnings_(warnings) {}

    Value run() {
        if (size_t(end_ - begin_) > limits_.maxFileBytes) {
            fail("file of " + num(end_ - begin_) + " bytes exceeds the limit of " +
                 num(int64_t(limits_.maxFileBytes)));
        }
        if (p_ == end_) fail("empty data");
        if (*p_ != kHeader) fail("not an MS-NRBF stream (no header record)");
        ++p_;
        rootId_ = i32();
        i32();  // header id: unused outside remoting
        int32_t major = i32();
        int32_t minor = i32();
        if (major != 1 || minor != 0) {
            fail("unsupported format version " + num(major) + "." + num(minor));
        }
        if (rootId_ == 0) fail("the header names no root object");
        // Objects and references each take five bytes or more; reserve for a typical mix.
        objects_.reserve(left() / 16);
        fixups_.reserve(left() / 16);
        edges_.reserve(left() / 256);

        for (;;) {
            size_t off = offset();
            uint8_t code = u8();
            if (code == kMessageEnd) break;
            if (code == kBinaryLibrary) {
                readLibrary(off);
                continue;
            }
            if (!isObjectRecord(code)) failAt(off, recordKindProblem(code, "at top level"));
            readObject(code, off, 1, kNoParent);  // a top-level record is kept by its entry
        }
        if (p_ != end_) fail(num(end_ - p_) + " bytes after the end of the message");

        uint32_t rootIndex = objectIds_.find(rootId_);
        if (rootIndex == ObjectIds::kNone || !objects_[rootIndex].present) {
            fail("the root object " + num(rootId_) + " is not in the stream");
        }
        checkReferences();
        if (!late_.empty()) {
            // Only now, with no cycle possible, do those references become shared pointers.
            checkGraph(rootIndex);
            placeLateReferences();
        } else if (tooDeep_) {
            fail("objects nested deeper than " + num(limits_.maxDepth));
        }
        Entry& e = objects_[rootIndex];
        return e.owned.isNull() ? Value(at(e)) : std::move(e.owned);
    }

  private:
    enum class SlotKind : uint8_t { Member, ObjectItem, StringItem };

    // A reference slot (null until filled) in the object being read.
    struct Fixup {
        void* container;
        uint32_t slot;
        uint32_t parent;    // object index of the container
        uint32_t offset;    // of the reference, for messages (files are far below 4 GiB)
        uint32_t next = 0;  // the slot that waited for the same object before this one, + 1
        uint32_t target = kNoParent;  // the object, once it came (and holds anything)
        SlotKind kind;
        bool anyType;  // an Object slot: whatever it names fits
    };

    // A reference to an object read before it, which might close a cycle.
    struct Late {
        Fixup slot;
        uint32_t target;
    };

    // An object of the stream, from its first reference or its record, whichever comes first.
    // A formatter writes an object after the slots that refer to it: those slots wait here
    // and are filled when its record is read, so they can never close a cycle. A top-level
    // record no slot has taken is owned here; an object read inside a slot, or taken by a
    // waiting slot, is found by its place.
    struct Entry {
        Value owned;
        void* container = nullptr;
        uint32_t slot = 0;
        uint32_t depth = 0;    // from the root, which is 1; 0 while not reached from it
        uint32_t waiting = 0;  // the last slot waiting for the object, + 1
        int32_t id = 0;
        SlotKind where = SlotKind::Member;
        Kind kind = Kind::Null;
        bool present = false;  // its record has been read
    };

    struct Read {
        Value value;
        uint32_t index;  // in objects_
    };

    struct Edge {
        uint32_t parent;
        uint32_t child;
    };

    // What one class record (full or by id) needs to read its member values.
    struct ClassMeta {
        LayoutRef layout;
        uint32_t recordMembers = 0;
        std::vector<uint32_t> slots;    // layout index of each record member; empty: identity
        std::vector<uint32_t> missing;  // layout members the record lacks
    };

    // What one member or element slot holds.
    struct Slot {
        enum What : uint8_t { Inline, Reference, Nulls } what = Inline;
        Value value;
        uint32_t index = kNoParent;  // the object read inline, if any
        int32_t id = 0;
        uint32_t count = 0;
        size_t offset = 0;
    };

    // ---- bytes ----

    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) {
        return std::allocate_shared<T>(SharedArenaAllocator<T>(hold_.arena),
                                       std::forward<Args>(args)...);
    }

    [[noreturn]] void fail(std::string message) const {
        throw Failure{std::move(message), offset()};
    }
    [[noreturn]] void failAt(size_t off, std::string message) const {
        throw Failure{std::move(message), off};
    }
    size_t offset() const { return size_t(p_ - begin_); }
    size_t left() const { return size_t(end_ - p_); }

    void need(size_t n) const {
        if (left() < n) [[unlikely]]
            truncated(n);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void truncated(size_t n) const {
        fail("truncated: needs " + num(int64_t(n)) + " bytes, " + num(int64_t(left())) + " left");
    }
    uint8_t u8() {
        need(1);
        return *p_++;
    }
    int32_t i32() {
        need(4);
        int32_t v = int32_t(loadLe<uint32_t>(p_));
        p_ += 4;
        return v;
    }

    uint32_t length7() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = u8();
            if (shift == 28 && b > 0x07) break;
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("malformed string length");
    }

    std::string_view text() {
        size_t off = offset();
        uint32_t n = length7();
        if (n > limits_.maxStringBytes) {
            failAt(off, "string of " + num(n) + " bytes exceeds the limit of " +
                            num(limits_.maxStringBytes));
        }
        need(n);
        if (!validUtf8(p_, n)) failAt(off, "string is not valid UTF-8");
        std::string_view s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }

    PrimitiveType primitiveCode() {
        uint8_t c = u8();
        if (!isSupportedPrimitive(c)) {
            if (c == 3 || c == 5) {
                fail(std::string("unsupported primitive type ") + (c == 3 ? "Char" : "Decimal"));
            }
            fail("unknown primitive type " + num(c));
        }
        return PrimitiveType(c);
    }

    Primitive primitive(PrimitiveType type) {
        size_t n = primitiveSize(type);
        need(n);
        uint64_t bits;
        switch (n) {
            case 1:
                bits = *p_;
                break;
            case 2:
                bits = loadLe<uint16_t>(p_);
                break;
            case 4:
                bits = loadLe<uint32_t>(p_);
                break;
            default:
                bits = loadLe<uint64_t>(p_);
                break;
        }
        if (type == PrimitiveType::Boolean && bits > 1) {
            fail("Boolean value " + num(int64_t(bits)) + " is neither 0 nor 1");
        }
        p_ += n;
        return {type, bits};
    }

    // ---- libraries and types ----

    void readLibrary(size_t off) {
        int32_t id = i32();
        std::string_view name = text();
        if (id == 0 || !libraryIds_.insert(id, uint32_t(libraries_.size()))) {
            failAt(off, "duplicate library id " + num(id));
        }
        libraries_.emplace_back(name);
    }

    const std::string& library(int32_t id) {
        const uint32_t* i = libraryIds_.find(id);
        if (!i) fail("unknown library id " + num(id));
        return libraries_[*i];
    }

    BinaryType binaryType() {
        uint8_t b = u8();
        if (b > uint8_t(BinaryType::PrimitiveArray)) fail("unknown member type kind " + num(b));
        return BinaryType(b);
    }

    void readTypeDetails(TypeInfo& t) {
        switch (t.kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitive = primitiveCode();
                break;
            case BinaryType::SystemClass:
                t.className = text();
                break;
            case BinaryType::Class:
                t.className = text();
                t.library = library(i32());
                break;
            default:
                break;
        }
    }

    // With a schema, an array's element class must be one of its classes.
    void checkKnownElementType(const TypeInfo& t, size_t off) {
        if (!schema_) return;
        if (t.kind == BinaryType::Class && !schema_->find(t.library, t.className)) {
            failAt(off, "array of unknown class " + quoted(t.className));
        }
        if (t.kind == BinaryType::SystemClass && !schema_->find("", t.className)) {
            failAt(off, "array of unknown system class " + quoted(t.className));
        }
    }

    // ---- objects ----

    static bool isObjectRecord(uint8_t code) {
        switch (code) {
            case kClassWithId:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
            case kBinaryObjectString:
            case kBinaryArray:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString:
                return true;
            default:
                return false;
        }
    }

    // The entry of the object with this id, made when first needed.
    uint32_t entryOf(int32_t id) {
        uint32_t index = objectIds_.find(id);
        if (index != ObjectIds::kNone) return index;
        index = uint32_t(objects_.size());
        objectIds_.insert(id, index);
        objects_.emplace_back().id = id;
        return index;
    }

    // An object reached from a slot of the parent is at least one level below it.
    void reach(Entry& e, uint32_t parent) {
        if (uint32_t d = objects_[parent].depth) e.depth = std::max(e.depth, d + 1);
    }

    // The object whose record (at off) is being read, held by v. Read inside a slot of
    // parent, the caller puts v there; at top level the entry (or a waiting slot) takes it.
    uint32_t registerObject(int32_t id, Kind kind, size_t off, uint32_t parent, Value& v) {
        if (id == 0) failAt(off, "object id 0");
        const uint32_t index = entryOf(id);
        Entry& e = objects_[index];
        if (e.present) failAt(off, "duplicate object id " + num(id));
        e.present = true;
        ++present_;
        e.kind = kind;
        if (parent != kNoParent) {
            reach(e, parent);
            if (kind != Kind::String) edges_.push_back({parent, index});
        }
        if (id == rootId_) e.depth = std::max(e.depth, 1u);
        // Strings hold nothing, and so are never too deep.
        if (kind != Kind::String && e.depth > limits_.maxDepth) tooDeep_ = true;

        // The slots that waited for it. One of them takes a top-level record; the others
        // share it.
        const bool topLevel = parent == kNoParent;
        const Fixup* taker = nullptr;
        for (uint32_t w = e.waiting; w;) {
            Fixup& f = fixups_[w - 1];
            w = f.next;
            if (kind != Kind::String) f.target = index;
            if (!fitsSlot(f, e, v)) continue;
            if (topLevel && !taker) {
                taker = &f;
            } else {
                put(f, v);
            }
        }
        e.waiting = 0;
        if (taker) {
            e.container = taker->container;
            e.slot = taker->slot;
            e.where = taker->kind;
            put(*taker, std::move(v));
        } else if (topLevel) {
            e.owned = std::move(v);
        }
        return index;
    }

    // A reference to the object with this id, in the given slot of the object `parent`
    // (already in its container, still null).
    void reference(void* container, uint32_t slot, SlotKind kind, bool anyType, int32_t id,
                   size_t off, uint32_t parent) {
        Fixup f{container, slot, parent, uint32_t(off), 0, kNoParent, kind, anyType};
        const uint32_t target = entryOf(id);
        Entry& e = objects_[target];
        if (!e.present) {
            f.next = e.waiting;
            fixups_.push_back(f);
            e.waiting = uint32_t(fixups_.size());
            reach(e, parent);
            return;
        }
        // An object read before. A string (which holds nothing) is shared at once. Any other
        // waits for the search of the whole graph, and is only looked at then: it may still be
        // being read, inside a slot that does not hold it yet.
        if (e.kind == Kind::String) {
            if (fitsSlot(f, e, at(e))) put(f, at(e));
            return;
        }
        late_.push_back({f, target});
        edges_.push_back({parent, target});
    }

    // Fills a slot with a copy of v, or with v itself when moved.
    template <class V>
    void put(const Fixup& f, V&& v) {
        switch (f.kind) {
            case SlotKind::Member:
                static_cast<ClassObject*>(f.container)->values[f.slot] = std::forward<V>(v);
                break;
            case SlotKind::ObjectItem:
                static_cast<ObjectArray*>(f.container)->items[f.slot] = std::forward<V>(v);
                break;
            case SlotKind::StringItem:
                static_cast<StringArray*>(f.container)->items[f.slot] = v.stringRef();
                break;
        }
    }

    // Whether the object fits the slot that refers to it. The stream's first reference that
    // does not (or that names no object) is its error, given once the last record is read.
    bool fitsSlot(const Fixup& f, const Entry& e, const Value& target) {
        if (f.kind == SlotKind::StringItem) {
            if (e.kind == Kind::String) return true;
            badReference(f.offset, mismatch(e, target, stringType_));
            return false;
        }
        // Only a typed slot needs to look at the object itself.
        if (f.anyType) return true;
        const TypeInfo& expected =
            f.kind == SlotKind::Member
                ? static_cast<ClassObject*>(f.container)->layout->members[f.slot].type
                : static_cast<ObjectArray*>(f.container)->elementType();
        if (fits(expected, target)) return true;
        badReference(f.offset, mismatch(e, target, expected));
        return false;
    }

    void badReference(uint32_t offset, std::string message) {
        if (!badReference_.empty() && badReferenceAt_ <= offset) return;
        badReference_ = std::move(message);
        badReferenceAt_ = offset;
    }

    void place(const Slot& s, void* container, uint32_t slot, SlotKind where) {
        if (s.index == kNoParent) return;
        Entry& e = objects_[s.index];
        e.container = container;
        e.slot = slot;
        e.where = where;
    }

    // Reads the object record whose kind byte (at off) was just consumed.
    Read readObject(uint8_t code, size_t off, uint32_t depth, uint32_t parent) {
        switch (code) {
            case kBinaryObjectString: {
                int32_t id = i32();
                std::string_view t = text();
                Value v(make<std::string>(t.data(), t.size()));
                uint32_t index = registerObject(id, Kind::String, off, parent, v);
                return {std::move(v), index};
            }
            case kClassWithId:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
                return readClass(code, off, depth, parent);
            default:
                return readArray(code, off, depth, parent);
        }
    }

    // Reads what sits in one member or element slot.
    Slot readSlot(const TypeInfo& expected, uint32_t depth, bool inArray, uint32_t parent) {
        Slot s;
        for (;;) {
            size_t off = offset();
            uint8_t code = u8();
            switch (code) {
                case kBinaryLibrary:
                    readLibrary(off);
                    continue;
                case kObjectNull:
                    s.what = Slot::Nulls;
                    s.count = 1;
                    return s;
                case kObjectNullMultiple256:
                case kObjectNullMultiple: {
                    if (!inArray) failAt(off, "a run of nulls outside an array");
                    int64_t n = code == kObjectNullMultiple256 ? u8() : i32();
                    if (n <= 0) failAt(off, "a run of " + num(n) + " nulls");
                    s.what = Slot::Nulls;
                    s.count = uint32_t(n);
                    return s;
                }
                case kMemberReference:
                    s.what = Slot::Reference;
                    s.id = i32();
                    s.offset = off;
                    if (s.id == 0) failAt(off, "reference to object id 0");
                    return s;
                case kMemberPrimitiveTyped:
                    s.value = primitive(primitiveCode());
                    break;
                default:
                    if (!isObjectRecord(code)) failAt(off, recordKindProblem(code, "in a slot"));
                    if (depth + 1 > limits_.maxDepth) {
                        failAt(off, "objects nested deeper than " + num(limits_.maxDepth));
                    }
                    {
                        Read r = readObject(code, off, depth + 1, parent);
                        s.value = std::move(r.value);
                        s.index = r.index;
                    }
                    break;
            }
            if (expected.kind != BinaryType::Object && !fits(expected, s.value)) {
                failAt(off, std::string(kindName(s.value.kind())) + " in a slot of type " +
                                expected.describe());
            }
            return s;
        }
    }

    Value defaultFor(const TypeInfo& type, uint32_t depth) {
        if (type.kind == BinaryType::Class && schema_ && depth < limits_.maxDepth) {
            const LayoutRef* layout = schema_->find(type.library, type.className);
            if (layout && (*layout)->valueType) {
                auto object = std::make_shared<ClassObject>();
                object->layout = *layout;
                for (auto& m : (*layout)->members) {
                    object->values.push_back(defaultFor(m.type, depth + 1));
                }
                return object;
            }
        }
        return defaultValue(type);
    }

    // The member names and types of a full class record, checked against the schema.
    uint32_t readClassMetadata(uint8_t code, int32_t id, size_t off) {
        std::string_view name = text();
        int32_t count = i32();
        if (count < 0 || uint32_t(count) > limits_.maxArrayLength) {
            failAt(off, "class " + quoted(name) + " claims " + num(count) + " members");
        }
        // Each member takes at least a name byte and a type byte.
        if (size_t(count) > left() / 2) {
            failAt(off, "truncated: class " + quoted(name) + " claims " + num(count) +
                            " members, more than the " + num(int64_t(left())) +
                            " bytes left can hold");
        }
        std::vector<std::string_view> names(static_cast<size_t>(count));
        for (auto& n : names)
            n = text();
        std::vector<TypeInfo> types(static_cast<size_t>(count));
        for (auto& t : types)
            t.kind = binaryType();
        for (auto& t : types)
            readTypeDetails(t);
        std::string_view lib;
        if (code == kClassWithMembersAndTypes) lib = library(i32());

        ClassMeta meta;
        meta.recordMembers = uint32_t(count);
        if (!schema_) {
            auto layout = std::make_shared<ClassLayout>();
            layout->name = name;
            layout->library = lib;
            layout->valueType = id < 0;
            layout->members.reserve(names.size());
            for (size_t i = 0; i < names.size(); ++i) {
                layout->members.push_back({std::string(names[i]), std::move(types[i])});
            }
            meta.layout = std::move(layout);
        } else {
            const LayoutRef* known = schema_->find(lib, name);
            if (!known) {
                failAt(off,
                       "unknown class " + quoted(name) +
                           (lib.empty() ? std::string(" (system)") : " of library " + quoted(lib)));
            }
            matchSchema(meta, **known, names, types, off);
            meta.layout = *known;
        }
        metas_.push_back(std::move(meta));
        return uint32_t(metas_.size() - 1);
    }

    void matchSchema(ClassMeta& meta, const ClassLayout& layout,
                     const std::vector<std::string_view>& names, const std::vector<TypeInfo>& types,
                     size_t off) {
        const auto& want = layout.members;
        size_t next = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            size_t k = next;
            while (k < want.size() && want[k].name != names[i])
                ++k;
            if (k == want.size()) {
                int at = layout.indexOf(names[i]);
                failAt(off, "member " + quoted(names[i]) + " of class " + quoted(layout.name) +
                                (at >= 0 ? " is out of order" : " is not a member of the class"));
            }
            if (!(types[i] == want[k].type)) {
                failAt(off, "member " + quoted(names[i]) + " of class " + quoted(layout.name) +
                                " is " + types[i].describe() + ", expected " +
                                want[k].type.describe());
            }
            for (size_t q = next; q < k; ++q)
                meta.missing.push_back(uint32_t(q));
            meta.slots.push_back(uint32_t(k));
            next = k + 1;
        }
        for (size_t q = next; q < want.size(); ++q)
            meta.missing.push_back(uint32_t(q));
        if (meta.missing.empty()) {
            meta.slots.clear();
            return;
        }
        for (uint32_t q : meta.missing) {
            warnings_.push_back("class " + quoted(layout.name) + " lacks member " +
                                quoted(want[q].name) + "; it reads as its default");
        }
    }

    Read readClass(uint8_t code, size_t off, uint32_t depth, uint32_t parent) {
        int32_t id = i32();
        uint32_t metaIndex;
        if (code == kClassWithId) {
            int32_t metadataId = i32();
            const uint32_t* m = metaIds_.find(metadataId);
            if (!m) failAt(off, "class record refers to unknown class id " + num(metadataId));
            metaIndex = *m;
        } else {
            metaIndex = readClassMetadata(code, id, off);
        }
        const ClassMeta& meta = metas_[metaIndex];  // a deque: stays put as metas_ grows
        const ClassLayout& layout = *meta.layout;

        auto object = make<ClassObject>();
        object->layout = meta.layout;
        object->values.resize(layout.members.size());
        for (uint32_t q : meta.missing)
            object->values[q] = defaultFor(layout.members[q].type, 0);
        ClassObject* raw = object.get();
        Value value(std::move(object));
        uint32_t index = registerObject(id, Kind::Class, off, parent, value);
        if (code != kClassWithId) metaIds_.insert(id, metaIndex);

        for (uint32_t i = 0; i < meta.recordMembers; ++i) {
            uint32_t slot = meta.slots.empty() ? i : meta.slots[i];
            const TypeInfo& type = layout.members[slot].type;
            if (type.kind == BinaryType::Primitive) {
                raw->values[slot] = primitive(type.primitive);
                continue;
            }
            Slot s = readSlot(type, depth, false, index);
            if (s.what == Slot::Inline) {
                place(s, raw, slot, SlotKind::Member);
                raw->values[slot] = std::move(s.value);
            } else if (s.what == Slot::Reference) {
                reference(raw, slot, SlotKind::Member, type.kind == BinaryType::Object, s.id,
                          s.offset, index);
            }
        }
        return {std::move(value), index};
    }

    void checkLength(int32_t length, size_t off) {
        if (length < 0) failAt(off, "negative array length " + num(length));
        if (uint32_t(length) > limits_.maxArrayLength) {
            failAt(off, "array of " + num(length) + " entries exceeds the limit of " +
                            num(limits_.maxArrayLength));
        }
        entries_ += size_t(length);
        if (entries_ > limits_.maxTotalArrayEntries) {
            failAt(off, "arrays hold more than " + num(int64_t(limits_.maxTotalArrayEntries)) +
                            " entries in all");
        }
    }

    Read readPrimitiveArray(int32_t id, uint32_t length, PrimitiveType type, size_t off,
                            uint32_t parent) {
        size_t bytes = size_t(length) * primitiveSize(type);
        need(bytes);  // before allocating anything
        auto array = make<PrimitiveArray>(type, length);
        std::visit(
            [&](auto& v) {
                using T = typename std::decay_t<decltype(v)>::value_type;
                if constexpr (std::endian::native == std::endian::little) {
                    if (length) std::memcpy(v.data(), p_, bytes);
                } else {
                    for (uint32_t i = 0; i < length; ++i) {
                        using U = std::conditional_t<
                            sizeof(T) == 1, uint8_t,
                            std::conditional_t<
                                sizeof(T) == 2, uint16_t,
                                std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
                        U u = loadLe<U>(p_ + i * sizeof(T));
                        std::memcpy(&v[i], &u, sizeof(T));
                    }
                }
            },
            array->storage());
        if (type == PrimitiveType::Boolean) {
            for (uint32_t i = 0; i < length; ++i) {
                if (p_[i] > 1) fail("Boolean value " + num(p_[i]) + " is neither 0 nor 1");
            }
        }
        p_ += bytes;
        Value value(std::move(array));
        uint32_t index = registerObject(id, Kind::PrimitiveArray, off, parent, value);
        return {std::move(value), index};
    }

    Read readArray(uint8_t code, size_t off, uint32_t depth, uint32_t parent) {
        int32_t id = i32();
        if (code == kBinaryArray) return readBinaryArray(id, off, depth, parent);
        int32_t length = i32();
        if (code == kArraySinglePrimitive) {
            PrimitiveType type = primitiveCode();
            checkLength(length, off);
            return readPrimitiveArray(id, uint32_t(length), type, off, parent);
        }
        checkLength(length, off);
        if (code == kArraySingleString) {
            return readStringArray(id, uint32_t(length), off, depth, parent);
        }
        return readObjectArray(id, uint32_t(length), nullptr, off, depth, parent);
    }

    Read readBinaryArray(int32_t id, size_t off, uint32_t depth, uint32_t parent) {
        uint8_t shape = u8();
        if (shape != 0) {
            failAt(off, "array of shape " + num(shape) +
                            " (jagged, multi-dimensional or offset) is not supported");
        }
        int32_t rank = i32();
        if (rank != 1) failAt(off, "array of rank " + num(rank) + " is not supported");
        int32_t length = i32();
        TypeInfo element;
        element.kind = binaryType();
        readTypeDetails(element);
        checkKnownElementType(element, off);
        checkLength(length, off);
        uint32_t n = uint32_t(length);
        switch (element.kind) {
            case BinaryType::Primitive:
                return readPrimitiveArray(id, n, element.primitive, off, parent);
            case BinaryType::String:
                return readStringArray(id, n, off, depth, parent);
            case BinaryType::Object:
                return readObjectArray(id, n, nullptr, off, depth, parent);
            default:
                return readObjectArray(id, n, &element, off, depth, parent);
        }
    }

    Read readStringArray(int32_t id, uint32_t n, size_t off, uint32_t depth, uint32_t parent) {
        auto array = make<StringArray>();
        // Each element takes at least one byte, so reserve no more than what is left.
        array->items.reserve(std::min<size_t>(n, left()));
        StringArray* raw = array.get();
        Value value(std::move(array));
        uint32_t index = registerObject(id, Kind::StringArray, off, parent, value);
        readElements(n, stringType_, depth, index, [&](Slot& s) {
            if (s.what == Slot::Nulls) {
                raw->items.resize(raw->items.size() + s.count);
            } else if (s.what == Slot::Reference) {
                raw->items.emplace_back();
                reference(raw, uint32_t(raw->items.size() - 1), SlotKind::StringItem, false, s.id,
                          s.offset, index);
            } else {
                place(s, raw, uint32_t(raw->items.size()), SlotKind::StringItem);
                raw->items.push_back(s.value.stringRef());
            }
        });
        return {std::move(value), index};
    }

    Read readObjectArray(int32_t id, uint32_t n, TypeInfo* element, size_t off, uint32_t depth,
                         uint32_t parent) {
        auto array = make<ObjectArray>();
        if (element) array->setElementType(std::move(*element));
        auto& items = array->items;
        // Each element takes at least one byte, so reserve no more than what is left.
        items.reserve(std::min<size_t>(n, left()));
        ObjectArray* raw = array.get();
        Value value(std::move(array));
        uint32_t index = registerObject(id, Kind::ObjectArray, off, parent, value);
        const bool untyped = !raw->isTyped();
        while (items.size() < n) {
            // What an item record mostly holds, read without the general slot path.
            if (untyped && left() >= 6) {
                uint8_t code = *p_;
                if (code == kObjectNull) {
                    ++p_;
                    items.emplace_back();
                    continue;
                }
                if (code == kObjectNullMultiple256 && p_[1] != 0 && p_[1] <= n - items.size()) {
                    items.resize(items.size() + p_[1]);
                    p_ += 2;
                    continue;
                }
                if (code == kMemberPrimitiveTyped && p_[1] == uint8_t(PrimitiveType::Int32)) {
                    items.emplace_back(Primitive::int32(int32_t(loadLe<uint32_t>(p_ + 2))));
                    p_ += 6;
                    continue;
                }
                int32_t ref = int32_t(loadLe<uint32_t>(p_ + 1));
                if (code == kMemberReference && ref != 0) {
                    items.emplace_back();
                    reference(raw, uint32_t(items.size() - 1), SlotKind::ObjectItem, true, ref,
                              offset(), index);
                    p_ += 5;
                    continue;
                }
            }
            size_t at = offset();
            Slot s = readSlot(raw->elementType(), depth, true, index);
            if (s.what == Slot::Nulls) {
                if (s.count > n - items.size()) overrun(at, s.count, n - uint32_t(items.size()));
                items.resize(items.size() + s.count);
            } else if (s.what == Slot::Reference) {
                items.emplace_back();
                reference(raw, uint32_t(items.size() - 1), SlotKind::ObjectItem, untyped, s.id,
                          s.offset, index);
            } else {
                place(s, raw, uint32_t(items.size()), SlotKind::ObjectItem);
                items.push_back(std::move(s.value));
            }
        }
        return {std::move(value), index};
    }

    [[noreturn]] void overrun(size_t off, uint32_t count, uint32_t remaining) {
        failAt(off, "a run of " + num(count) + " nulls overruns the array's " + num(remaining) +
                        " remaining entries");
    }

    template <class Store>
    void readElements(uint32_t length, const TypeInfo& element, uint32_t depth, uint32_t index,
                      Store&& store) {
        uint32_t filled = 0;
        while (filled < length) {
            size_t off = offset();
            Slot s = readSlot(element, depth, true, index);
            uint32_t count = s.what == Slot::Nulls ? s.count : 1;
            if (count > length - filled) overrun(off, count, length - filled);
            store(s);
            filled += count;
        }
    }

    // ---- after the last record ----

    // The object at an index, wherever it is held.
    const Value& at(const Entry& e) {
        if (!e.owned.isNull()) return e.owned;
        switch (e.where) {
            case SlotKind::Member:
                return static_cast<ClassObject*>(e.container)->values[e.slot];
            case SlotKind::ObjectItem:
                return static_cast<ObjectArray*>(e.container)->items[e.slot];
            case SlotKind::StringItem:
                break;
        }
        scratch_ = static_cast<StringArray*>(e.container)->items[e.slot];
        return scratch_;
    }

    // Every reference must name an object of the stream that fits its slot: the first in the
    // stream that does not is the error.
    void checkReferences() {
        // Objects waited for in vain; the first of an object's slots is the last of its chain.
        for (size_t i = 0; present_ < objects_.size() && i < objects_.size(); ++i) {
            const Entry& e = objects_[i];
            if (e.present) continue;
            uint32_t first = e.waiting;
            while (fixups_[first - 1].next)
                first = fixups_[first - 1].next;
            badReference(fixups_[first - 1].offset,
                         "reference to object " + num(e.id) + ", which is not in the stream");
        }
        for (const Late& l : late_)
            fitsSlot(l.slot, objects_[l.target], at(objects_[l.target]));
        if (!badReference_.empty()) failAt(badReferenceAt_, badReference_);
    }

    void placeLateReferences() {
        for (const Late& l : late_) {
            // Objects the root never reaches go with the reader. Filling their references back
            // could close a cycle among them, which the search from the root never saw and
            // which would keep itself (and all the read's memory) alive.
            if (state_[l.slot.parent] == 0) continue;
            Entry& e = objects_[l.target];
            // A top-level record no slot has taken goes to the first reference.
            if (e.owned.isNull()) {
                put(l.slot, at(e));
                continue;
            }
            e.container = l.slot.container;
            e.slot = l.slot.slot;
            e.where = l.slot.kind;
            put(l.slot, std::move(e.owned));
        }
    }

    std::string mismatch(const Entry& e, const Value& target, const TypeInfo& expected) {
        return "reference to object " + num(e.id) + " (" + std::string(kindName(target.kind())) +
               ") in a slot of type " + expected.describe();
    }

    // Rejects cycles and graphs nested deeper than the limit, from the root down.
    void checkGraph(uint32_t root) {
        // The links of the graph: objects read inside a slot and references back (edges_),
        // and the slots that waited for their objects.
        for (const Fixup& f : fixups_) {
            if (f.target != kNoParent) edges_.push_back({f.parent, f.target});
        }
        size_t n = objects_.size();
        start_.assign(n + 1, 0);
        for (const Edge& e : edges_)
            ++start_[e.parent + 1];
        for (size_t i = 0; i < n; ++i)
            start_[i + 1] += start_[i];
        children_.resize(edges_.size());
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (const Edge& e : edges_)
            children_[fill[e.parent]++] = e.child;
        state_.assign(n, 0);
        height_.assign(n, 0);
        visit(root, 1);
    }

    // Returns the height of the node (1 for a leaf). depth is the node's level on this path.
    uint32_t visit(uint32_t node, uint32_t depth) {
        if (depth > limits_.maxDepth) {
            fail("objects nested deeper than " + num(limits_.maxDepth));
        }
        state_[node] = 1;
        uint32_t height = 1;
        for (uint32_t i = start_[node]; i < start_[node + 1]; ++i) {
            uint32_t child = children_[i];
            if (state_[child] == 1) fail("the object graph has a cycle");
            uint32_t h = state_[child] == 2 ? height_[child] : visit(child, depth + 1);
            if (depth + h > limits_.maxDepth) {
                fail("objects nested deeper than " + num(limits_.maxDepth));
            }
            height = std::max(height, h + 1);
        }
        state_[node] = 2;
        height_[node] = uint8_t(height);
        return height;
    }

    // The objects' memory; settled when the parser is gone (first member: destroyed last).
    struct ArenaHold {
        SharedArena* arena;
        ~ArenaHold() { arena->finishReading(); }
    } hold_;
    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    const Limits& limits_;
    const Schema* schema_;
    std::vector<std::string>& warnings_;

    IdMap<int32_t> libraryIds_;
    std::vector<std::string> libraries_;
    ObjectIds objectIds_;
    std::vector<Entry> objects_;
    Value scratch_;
    const TypeInfo stringType_ = TypeInfo::string();
    IdMap<int32_t> metaIds_;
    std::deque<ClassMeta> metas_;
    int32_t rootId_ = 0;
    std::vector<Fixup> fixups_;  // the slots that waited for their objects
    std::vector<Late> late_;
    // Objects read inside a slot of another, and references back: with the slots that waited,
    // the links of the graph, searched when there are references back.
    std::vector<Edge> edges_;
    size_t present_ = 0;  // entries whose record has been read
    bool tooDeep_ = false;
    std::string badReference_;
    uint32_t badReferenceAt_ = 0;
    size_t entries_ = 0;

    std::vector<uint32_t> start_;
    std::vector<uint32_t> children_;
    std::vector<uint8_t> state_;
    std::vector<uint8_t> height_;
};

}  // namespace

ReadResult read(std::span<const uint8_t> bytes, const ReadOptions& options) {
    ReadResult result;
    try {
        Parser parser(bytes, options, result.warnings);
        result.root = parser.run();
    } catch (const Failure& f) {
        result.error = f.message + " (at byte " + num(int64_t(f.offset)) + ")";
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while reading";
    }
    if (!result.ok()) {
        result.root = Value();
        result.warnings.clear();
    }
    return result;
}

}  // namespace plat::nrbf
