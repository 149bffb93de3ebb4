#include "platform/nrbf/writer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/nrbf/id_map.h"
#include "platform/nrbf/wire.h"

namespace plat::nrbf {
namespace {

using namespace detail;

// Inline structs may nest, but a struct that holds itself would never end.
constexpr int kMaxInlineDepth = 64;

struct Failure {
    std::string message;
};

std::string quoted(std::string_view s) {
    return cat("'", s, "'");
}

[[noreturn]] void fail(std::string message) {
    throw Failure{std::move(message)};
}

// The output, written straight into the caller's vector: its capacity is used first (a
// vector kept between saves is not faulted in again), then grown geometrically; the spare
// bytes are trimmed off at the end.
class Buffer {
  public:
    explicit Buffer(std::vector<uint8_t>& out) : data_(out) { data_.resize(data_.capacity()); }

    uint8_t* grow(size_t n) {
        if (n > data_.size() - size_) [[unlikely]]
            expand(n);
        uint8_t* p = data_.data() + size_;
        size_ += n;
        return p;
    }
    void u8(uint8_t v) { *grow(1) = v; }
    void i32(int32_t v) { storeLe<uint32_t>(grow(4), uint32_t(v)); }
    // A record kind byte followed by an int32, the most common shape.
    void u8i32(uint8_t kind, int32_t v) {
        uint8_t* p = grow(5);
        p[0] = kind;
        storeLe<uint32_t>(p + 1, uint32_t(v));
    }
    void text(std::string_view s) {
        if (s.size() > size_t(INT32_MAX)) fail("string too long");
        if (!validUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size())) {
            fail("string is not valid UTF-8");
        }
        uint32_t n = uint32_t(s.size());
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
    void drop(size_t n) { size_ -= n; }
    void raw(const void* data, size_t n) {
        if (n) std::memcpy(grow(n), data, n);
    }
    void finish() { data_.resize(size_); }

  private:
    [[gnu::noinline]] void expand(size_t n) {
        data_.resize(std::max({data_.size() * 2, size_ + n, size_t(64) << 10}));
    }

    std::vector<uint8_t>& data_;
    size_t size_ = 0;
};

class Writer {
  public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void run(const Value& root) {
        if (root.isNull() || root.kind() == Kind::Primitive) fail("the root must be an object");
        int32_t rootId = newId();
        ids_.insert(uintptr_t(root.identity()), uint32_t(rootId));
        out_.u8(kHeader);
        out_.i32(rootId);
        out_.i32(-1);
        out_.i32(1);
        out_.i32(0);
        writeObject(root, rootId, 0);
        while (head_ < queue_.size()) {
            // The objects are scattered in memory: fetch the ones a few places ahead.
            if (head_ + kPrefetch < queue_.size()) prefetch(queue_[head_ + kPrefetch].object);
            Pending p = queue_[head_++];
            writeObject(*p.value, p.id, 0);
        }
        out_.u8(kMessageEnd);
        out_.finish();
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
        __builtin_prefetch(static_cast<const char*>(p) - 16);
        __builtin_prefetch(static_cast<const char*>(p) + 48);
#else
        (void)p;
#endif
    }
    struct Library {
        std::string_view name;
        int32_t id;
    };
    struct Metadata {
        const ClassLayout* layout;
        int32_t id;
    };

    int32_t newId() {
        if (nextId_ == INT32_MAX) fail("too many objects");
        return ++nextId_;
    }

    int32_t library(std::string_view name) {
        for (const Library& l : libraries_) {
            if (l.name == name) return l.id;
        }
        int32_t id = newId();
        libraries_.push_back({name, id});
        out_.u8(kBinaryLibrary);
        out_.i32(id);
        out_.text(name);
        return id;
    }

    void typeLibrary(const TypeInfo& t) {
        if (t.kind == BinaryType::Class) library(t.library);
    }

    void typeDetails(const TypeInfo& t) {
        switch (t.kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                out_.u8(uint8_t(t.primitive));
                break;
            case BinaryType::SystemClass:
                out_.text(t.className);
                break;
            case BinaryType::Class:
                out_.text(t.className);
                out_.i32(library(t.library));
                break;
            default:
                break;
        }
    }

    void primitive(const Primitive& p) {
        switch (primitiveSize(p.type)) {
            case 1:
                out_.u8(uint8_t(p.bits));
                break;
            case 2:
                storeLe<uint16_t>(out_.grow(2), uint16_t(p.bits));
                break;
            case 4:
                storeLe<uint32_t>(out_.grow(4), uint32_t(p.bits));
                break;
            default:
                storeLe<uint64_t>(out_.grow(8), p.bits);
                break;
        }
    }

    void length(size_t n) {
        if (n > size_t(INT32_MAX)) fail("array too long");
        out_.i32(int32_t(n));
    }

    // Writes the record of an object with the id it was given when first met.
    void writeObject(const Value& v, int32_t id, int depth) {
        switch (v.kind()) {
            case Kind::String:
                out_.u8(kBinaryObjectString);
                out_.i32(id);
                out_.text(*v.string());
                break;
            case Kind::Class:
                writeClass(*v.object(), id, depth);
                break;
            case Kind::PrimitiveArray:
                writePrimitiveArray(*v.primitiveArray(), id);
                break;
            case Kind::StringArray:
                out_.u8(kArraySingleString);
                out_.i32(id);
                length(v.stringArray()->items.size());
                writeStrings(v.stringArray()->items);
                break;
            case Kind::ObjectArray:
                writeObjectArray(*v.objectArray(), id, depth);
                break;
            default:
                break;
        }
    }

    void writeClass(const ClassObject& object, int32_t id, int depth) {
        if (!object.layout) fail("a class instance without a layout");
        const ClassLayout& layout = *object.layout;
        if (object.values.size() != layout.members.size()) {
            fail(cat("class ", quoted(layout.name), " has ", std::to_string(layout.members.size()),
                     " members but its instance holds ", std::to_string(object.values.size()),
                     " values"));
        }
        int32_t libraryId = layout.isSystem() ? 0 : library(layout.library);
        for (const Member& m : layout.members)
            typeLibrary(m.type);

        Metadata* known = nullptr;
        for (Metadata& m : metadata_) {
            if (m.layout == &layout ||
                (m.layout->name == layout.name && m.layout->library == layout.library)) {
                known = &m;
                break;
            }
        }
        if (known && (known->layout == &layout || *known->layout == layout)) {
            out_.u8i32(kClassWithId, id);
            out_.i32(known->id);
        } else {
            // A first instance, or one whose class changed shape: full member types.
            if (known) {
                *known = {&layout, id};
            } else {
                metadata_.push_back({&layout, id});
            }
            out_.u8(layout.isSystem() ? kSystemClassWithMembersAndTypes
                                      : kClassWithMembersAndTypes);
            out_.i32(id);
            out_.text(layout.name);
            out_.i32(int32_t(layout.members.size()));
            for (const Member& m : layout.members)
                out_.text(m.name);
            for (const Member& m : layout.members)
                out_.u8(uint8_t(m.type.kind));
            for (const Member& m : layout.members)
                typeDetails(m.type);
            if (!layout.isSystem()) out_.i32(libraryId);
        }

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
            if (type.kind == BinaryType::Primitive) {
                primitive(*v.primitive());
            } else {
                slot(v, depth);
            }
        }
    }

    void writePrimitiveArray(const PrimitiveArray& a, int32_t id) {
        out_.u8(kArraySinglePrimitive);
        out_.i32(id);
        length(a.size());
        out_.u8(uint8_t(a.elementType()));
        std::visit(
            [&](const auto& v) {
                using T = typename std::decay_t<decltype(v)>::value_type;
                if constexpr (std::endian::native == std::endian::little) {
                    out_.raw(v.data(), v.size() * sizeof(T));
                } else {
                    for (size_t i = 0; i < v.size(); ++i)
                        primitive(a.at(i));
                }
            },
            a.storage());
    }

    void writeObjectArray(const ObjectArray& a, int32_t id, int depth) {
        const TypeInfo& element = a.elementType();
        if (element.kind == BinaryType::Object) {
            out_.u8i32(kArraySingleObject, id);
            length(a.items.size());
        } else {
            if (element.kind == BinaryType::Primitive || element.kind == BinaryType::String) {
                fail(cat("an object array of element type ", element.describe()));
            }
            typeLibrary(element);
            out_.u8(kBinaryArray);
            out_.i32(id);
            out_.u8(0);  // a single-dimension array
            out_.i32(1);
            length(a.items.size());
            out_.u8(uint8_t(element.kind));
            typeDetails(element);
        }
        const auto& items = a.items;
        // Each element is about to be asked how many own it: fetch them all at once.
        for (const Value& v : items)
            prefetch(v.identity());
        for (size_t i = 0; i < items.size();) {
            if (items[i].isNull()) {
                size_t j = i + 1;
                while (j < items.size() && items[j].isNull())
                    ++j;
                nulls(j - i);
                i = j;
                continue;
            }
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
                nulls(j - i);
                i = j;
                continue;
            }
            string(items[i].get(), items[i].use_count());
            ++i;
        }
    }

    void nulls(size_t n) {
        if (n == 1) {
            out_.u8(kObjectNull);
        } else if (n < 256) {
            out_.u8(kObjectNullMultiple256);
            out_.u8(uint8_t(n));
        } else {
            out_.u8(kObjectNullMultiple);
            out_.i32(int32_t(n));
        }
    }

    // The id given to the object when first met; 0 when not met yet.
    int32_t idOf(const void* object) const {
        const uint32_t* id = ids_.find(uintptr_t(object));
        return id ? int32_t(*id) : 0;
    }

    void reference(int32_t id) {
        out_.u8i32(kMemberReference, id);
    }

    // An object held by one shared pointer only, the slot being written, is met once: it
    // needs an id but no entry in the identity table.
    void string(const std::string* s, long owners) {
        int32_t id;
        if (owners > 1) {
            if ((id = idOf(s))) {
                reference(id);
                return;
            }
            id = newId();
            ids_.insert(uintptr_t(s), uint32_t(id));
        } else {
            id = newId();
        }
        out_.u8i32(kBinaryObjectString, id);
        out_.text(*s);
    }

    // What a reference-typed member or an array element holds.
    void slot(const Value& v, int depth) {
        switch (v.kind()) {
            case Kind::Null:
                out_.u8(kObjectNull);
                return;
            case Kind::Primitive: {
                const Primitive& p = *v.primitive();
                // All eight payload bytes are stored, then the unused ones dropped again.
                uint8_t* o = out_.grow(10);
                o[0] = kMemberPrimitiveTyped;
                o[1] = uint8_t(p.type);
                storeLe<uint64_t>(o + 2, p.bits);
                out_.drop(8 - primitiveSize(p.type));
                return;
            }
            case Kind::String:
                string(v.string(), v.useCount());
                return;
            case Kind::Class:
                if (v.object()->layout && v.object()->layout->valueType) {
                    if (depth >= kMaxInlineDepth) fail("structs nested too deep");
                    writeClass(*v.object(), -newId(), depth + 1);
                    return;
                }
                break;
            default:
                break;
        }
        int32_t id;
        if (v.useCount() > 1) {
            const void* object = v.identity();
            id = idOf(object);
            if (!id) {
                id = newId();
                ids_.insert(uintptr_t(object), uint32_t(id));
                queue_.push_back({&v, object, id});
            }
        } else {
            id = newId();
            queue_.push_back({&v, v.identity(), id});
        }
        reference(id);
    }

    Buffer out_;
    int32_t nextId_ = 0;
    IdMap<uintptr_t> ids_;
    std::vector<Pending> queue_;
    size_t head_ = 0;
    std::vector<Library> libraries_;
    std::vector<Metadata> metadata_;
};

}  // namespace

std::string writeInto(const Value& root, std::vector<uint8_t>& out) {
    std::string error;
    try {
        Writer writer(out);
        writer.run(root);
    } catch (const Failure& f) {
        error = f.message;
    } catch (const std::bad_alloc&) {
        error = "out of memory while writing";
    }
    if (!error.empty()) out.clear();
    return error;
}

WriteResult write(const Value& root) {
    WriteResult result;
    result.error = writeInto(root, result.bytes);
    return result;
}

}  // namespace plat::nrbf
