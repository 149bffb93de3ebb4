/*
 * Turns a graph of values into one binary stream, in two layers. RecordWriter appends single
 * records to the caller's byte vector, hands out ids, and remembers which libraries and class
 * layouts it has already named. TreeWriter walks a value tree on top of it: strings and structs go
 * out in place, while other objects get an id, a reference in their slot and a place in a queue
 * that is drained after the root. Errors are thrown from any depth and become a returned message
 * in writeInto(), which then empties the output.
 */
#include "platform/nrbf/writer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/nrbf/id_map.h"

namespace plat::nrbf {

using namespace detail;

// ---- records ----

RecordWriter::RecordWriter(std::vector<uint8_t>& out) : out_(out) {
    // The capacity is used first (a vector kept between saves is not faulted in again), then
    // grown geometrically; messageEnd() trims the spare bytes.
    resize(out_.capacity());
}

// Makes room for n more bytes by taking the largest of twice the capacity, the exact need and 64
// KiB. With 65536 bytes of capacity, 65530 used and n = 10, the need is 65540 but the result is
// 131072, so the number of copies stays logarithmic.
void RecordWriter::expand(size_t n) {
    resize(std::max({capacity_ * 2, size_ + n, size_t(64) << 10}));
}

// The vector's size stands for the capacity here, and size_ counts the bytes really written. data_
// must be taken again because the vector may have moved, so a pointer from grow() is dead after
// the next grow().
void RecordWriter::resize(size_t capacity) {
    out_.resize(capacity);
    data_ = out_.data();
    capacity_ = out_.size();
}

// The root's id must already be known here. The three constants are the header id and the major
// and minor format version.
void RecordWriter::header(int32_t rootId) {
    u8(kHeader);
    i32(rootId);
    i32(-1);
    i32(1);
    i32(0);
}

void RecordWriter::messageEnd() {
    u8(kMessageEnd);
    // Drops the padding past size_. Until this runs, out_ is longer than the stream and its tail
    // is meaningless.
    out_.resize(size_);
    capacity_ = size_;
}

// Writes a length prefix of seven bits per byte, low bits first, with the high bit set on each
// byte but the last, then the bytes of the string. Both checks come before anything is appended.
void RecordWriter::text(std::string_view s) {
    if (s.size() > size_t(INT32_MAX)) throw WriteError("string too long");
    if (!validUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size())) {
        throw WriteError("string is not valid UTF-8");
    }
    uint32_t n = uint32_t(s.size());
    // Reserves the longest prefix, five bytes, which is enough for 31 bits, and gives back the
    // unused ones at the end. A length of 300 becomes AC 02, so used is 2 and size_ drops by 3.
    // Nothing may be appended in between.
    uint8_t* p = grow(5 + s.size());
    size_t used = 0;
    while (n >= 0x80) {
        p[used++] = uint8_t(n | 0x80);
        n >>= 7;
    }
    p[used++] = uint8_t(n);
    std::memcpy(p + used, s.data(), s.size());
    size_ -= 5 - used;
}

void RecordWriter::length(size_t n) {
    if (n > size_t(INT32_MAX)) throw WriteError("array too long");
    i32(int32_t(n));
}

// Returns the library's id, and on first sight also emits its record at the current position. A
// first call must therefore fall between records, never inside one. The name is kept as a view, so
// its text must outlive the stream.
int32_t RecordWriter::library(std::string_view name) {
    for (const Library& l : libraries_) {
        if (l.name == name) return l.id;
    }
    int32_t id = newId();
    libraries_.push_back({name, id});
    u8(kBinaryLibrary);
    i32(id);
    text(name);
    return id;
}

// Names a member's or element's library ahead of time, so that typeDetails() can look up its id
// later.
void RecordWriter::typeLibrary(const TypeInfo& t) {
    if (t.kind == BinaryType::Class) library(t.library);
}

void RecordWriter::typeDetails(const TypeInfo& t) {
    switch (t.kind) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            u8(uint8_t(t.primitive));
            break;
        case BinaryType::SystemClass:
            text(t.className);
            break;
        case BinaryType::Class:
            text(t.className);
            // Only finds the id here: this is the middle of a record, and typeLibrary() has
            // already run for the same type. Without that earlier pass a library record would be
            // written into this one.
            i32(library(t.library));
            break;
        default:
            break;
    }
}

// Picks between a short record that points at an earlier instance's id and a full one with names
// and types. metadata_ holds one entry for each pair of class name and library; the address test
// is the quick path, and the name test catches an equal layout stored elsewhere.
void RecordWriter::classRecord(const ClassLayout& layout, int32_t id) {
    Metadata* known = nullptr;
    for (Metadata& m : metadata_) {
        if (m.layout == &layout) {
            // The same layout again: its libraries are named, its member types written.
            u8i32(kClassWithId, id);
            i32(m.id);
            return;
        }
        if (m.layout->name == layout.name && m.layout->library == layout.library) {
            known = &m;
            break;
        }
    }
    // All libraries are named before the class record begins, its own first and then those of its
    // members.
    int32_t libraryId = layout.isSystem() ? 0 : library(layout.library);
    for (const Member& m : layout.members)
        typeLibrary(m.type);
    // An equal layout at another address can share the earlier description. If the shape differs,
    // the entry is overwritten below, so later instances point at the newest full record.
    if (known && *known->layout == layout) {
        u8i32(kClassWithId, id);
        i32(known->id);
        return;
    }
    // A first instance, or one whose class changed shape: full member types.
    if (known) {
        *known = {&layout, id};
    } else {
        metadata_.push_back({&layout, id});
    }
    u8(layout.isSystem() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
    i32(id);
    text(layout.name);
    i32(int32_t(layout.members.size()));
    // Names, kinds and details are three separate runs over the members, in that order, so the
    // loops cannot be merged.
    for (const Member& m : layout.members)
        text(m.name);
    for (const Member& m : layout.members)
        u8(uint8_t(m.type.kind));
    for (const Member& m : layout.members)
        typeDetails(m.type);
    if (!layout.isSystem()) i32(libraryId);
}

void RecordWriter::string(int32_t id, std::string_view s) {
    u8i32(kBinaryObjectString, id);
    text(s);
}

void RecordWriter::objectArray(int32_t id, size_t n) {
    u8i32(kArraySingleObject, id);
    length(n);
}

void RecordWriter::typedArray(int32_t id, const TypeInfo& element, size_t n) {
    // Must precede the array record, for the same reason as in classRecord().
    typeLibrary(element);
    u8i32(kBinaryArray, id);
    u8(0);  // a single-dimension array
    i32(1);
    length(n);
    u8(uint8_t(element.kind));
    typeDetails(element);
}

void RecordWriter::stringArray(int32_t id, size_t n) {
    u8i32(kArraySingleString, id);
    length(n);
}

void RecordWriter::primitiveArray(int32_t id, PrimitiveType type, size_t n,
                                  const void* littleEndian) {
    u8i32(kArraySinglePrimitive, id);
    length(n);
    u8(uint8_t(type));
    size_t bytes = n * primitiveSize(type);
    // An empty array may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (bytes) std::memcpy(grow(bytes), littleEndian, bytes);
}

void RecordWriter::primitive(const Primitive& p) {
    // The value sits in the low bytes of bits, so narrowing to the type's width keeps it whole. No
    // type byte is written, since the class record already gave it.
    switch (primitiveSize(p.type)) {
        case 1:
            u8(uint8_t(p.bits));
            break;
        case 2:
            storeLe<uint16_t>(grow(2), uint16_t(p.bits));
            break;
        case 4:
            storeLe<uint32_t>(grow(4), uint32_t(p.bits));
            break;
        default:
            storeLe<uint64_t>(grow(8), p.bits);
            break;
    }
}

// The short form has a one-byte count: 255 nulls take two bytes, 256 take five. A single null does
// not come here, as nulls() writes it as a plain null record.
void RecordWriter::nullRun(size_t n) {
    if (n < 256) {
        u8(kObjectNullMultiple256);
        u8(uint8_t(n));
    } else {
        u8(kObjectNullMultiple);
        i32(int32_t(n));
    }
}

// ---- value trees ----

namespace {

// Inline structs may nest, but a struct that holds itself would never end.
constexpr int kMaxInlineDepth = 64;

std::string quoted(std::string_view s) {
    return cat("'", s, "'");
}

[[noreturn]] void fail(std::string message) {
    throw WriteError(message);
}

// Serves one run over one tree. The queue and the record writer keep pointers into the tree and
// its layouts, so neither may change or go away before run() returns.
class TreeWriter {
  public:
    explicit TreeWriter(std::vector<uint8_t>& out) : out_(out) {}

    void run(const Value& root) {
        if (root.isNull() || root.kind() == Kind::Primitive) fail("the root must be an object");
        int32_t rootId = out_.newId();
        // The root is entered before its contents are written, so that a member pointing back at
        // it becomes a reference and not a second copy.
        ids_.insert(uintptr_t(root.identity()), uint32_t(rootId));
        out_.header(rootId);
        writeObject(root, rootId, 0);
        // Writing an object may append to the queue, so the size is read again on each turn.
        // Objects come out in the order they were first met, and long chains need no recursion.
        while (head_ < queue_.size()) {
            // The objects are scattered in memory: fetch the ones a few places ahead.
            if (head_ + kPrefetch < queue_.size()) prefetch(queue_[head_ + kPrefetch].object);
            // Taken by copy, because a push during writeObject() can reallocate the queue.
            Pending p = queue_[head_++];
            writeObject(*p.value, p.id, 0);
        }
        out_.messageEnd();
    }

  private:
    // A reference object met but not yet written.
    struct Pending {
        const Value* value;
        const void* object;
        int32_t id;
    };

    static constexpr size_t kPrefetch = 8;

    // An object and the line before it (where make_shared puts the counts).
    static void prefetch(const void* p) {
#if defined(__GNUC__)
        if (!p) return;
        // For an object at 0x1010 these touch 0x1000 and 0x1040, which are neighbouring lines
        // where cache lines are 64 bytes.
        __builtin_prefetch(static_cast<const char*>(p) - 16);
        __builtin_prefetch(static_cast<const char*>(p) + 48);
#else
        (void)p;
#endif
    }

    // Writes the record of an object with the id it was given when first met.
    void writeObject(const Value& v, int32_t id, int depth) {
        switch (v.kind()) {
            case Kind::String:
                out_.string(id, *v.string());
                break;
            case Kind::Class:
                writeClass(*v.object(), id, depth);
                break;
            case Kind::PrimitiveArray:
                writePrimitiveArray(*v.primitiveArray(), id);
                break;
            case Kind::StringArray:
                out_.stringArray(id, v.stringArray()->items.size());
                writeStrings(v.stringArray()->items);
                break;
            case Kind::ObjectArray:
                writeObjectArray(*v.objectArray(), id, depth);
                break;
            // Null and primitive values do not get here: run() refuses them as the root, and
            // slot() writes them in place.
            default:
                break;
        }
    }

    void writeClass(const ClassObject& object, int32_t id, int depth) {
        if (!object.layout) fail("a class instance without a layout");
        const ClassLayout& layout = *object.layout;
        // Readers find values by position alone, so a count that differs from the layout would
        // shift everything after it.
        if (object.values.size() != layout.members.size()) {
            fail(cat("class ", quoted(layout.name), " has ", std::to_string(layout.members.size()),
                     " members but its instance holds ", std::to_string(object.values.size()),
                     " values"));
        }
        out_.classRecord(layout, id);
        for (const Value& v : object.values)
            prefetch(v.identity());
        for (size_t i = 0; i < layout.members.size(); ++i) {
            const TypeInfo& type = layout.members[i].type;
            const Value& v = object.values[i];
            if (!fits(type, v)) {
                fail(cat("member ", quoted(layout.members[i].name), " of class ",
                         quoted(layout.name), " holds a ", kindName(v.kind()),
                         ", which does not fit ", type.describe()));
            }
            // Primitive members are bare bytes without a record kind. The fits() check above comes
            // first, since primitive() is dereferenced here.
            if (type.kind == BinaryType::Primitive) {
                out_.primitive(*v.primitive());
            } else {
                slot(v, depth);
            }
        }
    }

    void writePrimitiveArray(const PrimitiveArray& a, int32_t id) {
        std::visit(
            [&](const auto& v) {
                using T = typename std::decay_t<decltype(v)>::value_type;
                // In little-endian memory the elements already have the stream's byte order, so
                // the whole block is copied at once.
                if constexpr (std::endian::native == std::endian::little) {
                    out_.primitiveArray(id, a.elementType(), v.size(), v.data());
                } else {
                    std::vector<T> swapped(v.size());
                    for (size_t i = 0; i < v.size(); ++i) {
                        uint64_t bits = a.at(i).bits;
                        std::memcpy(&swapped[i], &bits, sizeof(T));
                    }
                    out_.primitiveArray(id, a.elementType(), v.size(), swapped.data());
                }
            },
            a.storage());
    }

    void writeObjectArray(const ObjectArray& a, int32_t id, int depth) {
        const TypeInfo& element = a.elementType();
        if (element.kind == BinaryType::Object) {
            out_.objectArray(id, a.items.size());
        } else {
            // These two element types have array records of their own, written from PrimitiveArray
            // and StringArray.
            if (element.kind == BinaryType::Primitive || element.kind == BinaryType::String) {
                fail(cat("an object array of element type ", element.describe()));
            }
            out_.typedArray(id, element, a.items.size());
        }
        const auto& items = a.items;
        // Each element is about to be asked how many own it: fetch them all at once.
        for (const Value& v : items)
            prefetch(v.identity());
        for (size_t i = 0; i < items.size();) {
            // Gathers neighbouring nulls into one run. For [a, null, null, null, b], i = 1 and j
            // stops at 4, so nulls(3) is written and the loop goes on at b.
            if (items[i].isNull()) {
                size_t j = i + 1;
                while (j < items.size() && items[j].isNull())
                    ++j;
                out_.nulls(j - i);
                i = j;
                continue;
            }
            // An array of plain objects takes any value, so only narrower element types are
            // checked.
            if (element.kind != BinaryType::Object && !fits(element, items[i])) {
                fail(cat("a ", kindName(items[i].kind()), " in an array of ", element.describe()));
            }
            slot(items[i], depth);
            ++i;
        }
    }

    void writeStrings(const std::vector<StringRef>& items) {
        for (size_t i = 0; i < items.size();) {
            if (!items[i]) {
                size_t j = i + 1;
                while (j < items.size() && !items[j])
                    ++j;
                out_.nulls(j - i);
                i = j;
                continue;
            }
            string(items[i].get(), items[i].use_count());
            ++i;
        }
    }

    // The id given to the object when first met; 0 when not met yet.
    int32_t idOf(const void* object) const {
        const uint32_t* id = ids_.find(uintptr_t(object));
        // Zero can mean "not met" because newId() starts at 1.
        return id ? int32_t(*id) : 0;
    }

    // An object held by one shared pointer only, the slot being written, is met once: it
    // needs an id but no entry in the identity table.
    void string(const std::string* s, long owners) {
        int32_t id;
        // An owner outside the tree also raises the count, which costs a table entry but does not
        // change the bytes.
        if (owners > 1) {
            if ((id = idOf(s))) {
                out_.reference(id);
                return;
            }
            id = out_.newId();
            ids_.insert(uintptr_t(s), uint32_t(id));
        } else {
            id = out_.newId();
        }
        out_.string(id, *s);
    }

    // What a reference-typed member or an array element holds.
    void slot(const Value& v, int depth) {
        switch (v.kind()) {
            case Kind::Null:
                out_.null();
                return;
            case Kind::Primitive:
                out_.boxed(*v.primitive());
                return;
            case Kind::String:
                string(v.string(), v.useCount());
                return;
            case Kind::Class:
                if (v.object()->layout && v.object()->layout->valueType) {
                    // depth counts only structs nested in place, since queued objects start again
                    // at 0. The 64th nested struct is met at depth 63 and passes; the 65th is met
                    // at depth 64 and fails.
                    if (depth >= kMaxInlineDepth) fail("structs nested too deep");
                    // The id comes from the common count and is negated, so if the next id is 7
                    // the struct gets -7. It enters neither the table nor the queue, and is
                    // written out again wherever it is met.
                    writeClass(*v.object(), -out_.newId(), depth + 1);
                    return;
                }
                break;
            default:
                break;
        }
        int32_t id;
        // A shared object is queued only at its first meeting; later slots find its id and write
        // just the reference.
        if (v.useCount() > 1) {
            const void* object = v.identity();
            id = idOf(object);
            if (!id) {
                id = out_.newId();
                ids_.insert(uintptr_t(object), uint32_t(id));
                queue_.push_back({&v, object, id});
            }
        } else {
            id = out_.newId();
            queue_.push_back({&v, v.identity(), id});
        }
        out_.reference(id);
    }

    RecordWriter out_;
    IdMap<uintptr_t> ids_;
    // Entries before head_ are done but stay in place; nothing is removed while the tree is
    // written.
    std::vector<Pending> queue_;
    size_t head_ = 0;
};

}  // namespace

std::string writeInto(const Value& root, std::vector<uint8_t>& out) {
    std::string error;
    try {
        TreeWriter writer(out);
        writer.run(root);
    } catch (const WriteError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory while writing";
    }
    // A failed run leaves a partial stream with padding behind it. Clearing drops both but keeps
    // the capacity for the next save.
    if (!error.empty()) out.clear();
    return error;
}

WriteResult write(const Value& root) {
    WriteResult result;
    result.error = writeInto(root, result.bytes);
    return result;
}

}  // namespace plat::nrbf
