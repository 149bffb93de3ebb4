#pragma once
// Writes MS-NRBF object graphs, with the record shapes and the object id order of a standard
// .NET-style formatter: the root first, then every referenced object in the order it was first
// met; strings inline where first met; structs inline with negative ids; a class's first
// instance with its member types, later ones by class id; nulls in arrays as runs.
//
// Two ways in. write() takes a value tree and refuses one whose values do not fit their member
// types. RecordWriter emits the records one by one for a caller that walks its own data (the
// game's save records, without building a tree first); the caller then owns the order and the
// object ids, and write() is built on it, so both give the same bytes for the same graph.

#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nrbf/value.h"
#include "platform/nrbf/wire.h"

namespace plat::nrbf {

struct WriteResult {
    std::vector<uint8_t> bytes;
    std::string error;  // one line; empty on success

    bool ok() const { return error.empty(); }
};

// root must be an object (a class instance, an array or a string).
WriteResult write(const Value& root);

// The same into out, replacing its contents but reusing its capacity: a caller that saves
// again and again keeps one vector. Returns the error (out is then empty), or "".
std::string writeInto(const Value& root, std::vector<uint8_t>& out);

// What no stream may hold: a string that is not UTF-8, an array or a string longer than the
// format can say, more objects than it can number.
class WriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The records of one graph, appended to a byte vector. Ids come from newId() (libraries take
// theirs from the same count, when first named). A class record or an array record is followed
// by its contents: a class's member values in member order, primitive members as bare values
// (boolean, int32, single, primitive) and the others as one slot each; an object or string
// array's elements as slots, nulls as runs. A slot is null(), nulls(n) in an array, a reference
// to an object written elsewhere, an inline string, an inline struct (classRecord with a
// negative id, then its members) or an inline boxed primitive. Errors throw WriteError. The
// layouts given must stay alive until the stream ends (the writer knows them by address).
class RecordWriter {
  public:
    // Replaces out's contents but reuses its capacity. After an error out holds a partial
    // stream: clear it.
    explicit RecordWriter(std::vector<uint8_t>& out);

    int32_t newId() {
        if (nextId_ == INT32_MAX) [[unlikely]]
            throw WriteError("too many objects");
        return ++nextId_;
    }

    // Room for about n bytes in all, for a caller that can tell: one allocation instead of a
    // series of doublings, each a fresh copy.
    void reserve(size_t n) {
        if (n > capacity_) resize(n);
    }

    void header(int32_t rootId);
    // The last record; out then holds exactly the stream.
    void messageEnd();
    size_t size() const { return size_; }

    // ---- records ----
    void classRecord(const ClassLayout& layout, int32_t id);
    void string(int32_t id, std::string_view text);
    void objectArray(int32_t id, size_t length);  // the runtime's object[]
    // A single-dimension array of a class (or system class) element type.
    void typedArray(int32_t id, const TypeInfo& element, size_t length);
    void stringArray(int32_t id, size_t length);
    void primitiveArray(int32_t id, PrimitiveType type, size_t length, const void* littleEndian);
    void primitiveArray(int32_t id, std::span<const int32_t> items) {
        primitiveArray(id, PrimitiveType::Int32, items.size(), items.data());
    }

    // ---- member values and slots ----
    void primitive(const Primitive& p);
    void boolean(bool v) { u8(v ? 1 : 0); }
    void int32(int32_t v) { i32(v); }
    void single(float v) { i32(int32_t(std::bit_cast<uint32_t>(v))); }
    void null() { u8(detail::kObjectNull); }
    void nulls(size_t n) {
        if (n == 1) {
            u8(detail::kObjectNull);
        } else {
            nullRun(n);
        }
    }
    void reference(int32_t id) { u8i32(detail::kMemberReference, id); }
    void boxed(const Primitive& p) {
        // All eight payload bytes are stored, then the unused ones dropped again.
        uint8_t* o = grow(10);
        o[0] = detail::kMemberPrimitiveTyped;
        o[1] = uint8_t(p.type);
        detail::storeLe<uint64_t>(o + 2, p.bits);
        size_ -= 8 - primitiveSize(p.type);
    }

  private:
    struct Library {
        std::string_view name;
        int32_t id;
    };
    struct Metadata {
        const ClassLayout* layout;
        int32_t id;
    };

    uint8_t* grow(size_t n) {
        if (n > capacity_ - size_) [[unlikely]]
            expand(n);
        uint8_t* p = data_ + size_;
        size_ += n;
        return p;
    }
    [[gnu::noinline]] void expand(size_t n);
    void resize(size_t capacity);
    void nullRun(size_t n);
    void u8(uint8_t v) { *grow(1) = v; }
    void i32(int32_t v) { detail::storeLe<uint32_t>(grow(4), uint32_t(v)); }
    // A record kind byte followed by an int32, the most common shape.
    void u8i32(uint8_t kind, int32_t v) {
        uint8_t* p = grow(5);
        p[0] = kind;
        detail::storeLe<uint32_t>(p + 1, uint32_t(v));
    }
    void text(std::string_view s);
    void length(size_t n);
    int32_t library(std::string_view name);
    void typeLibrary(const TypeInfo& t);
    void typeDetails(const TypeInfo& t);

    std::vector<uint8_t>& out_;
    uint8_t* data_;
    size_t size_ = 0;
    size_t capacity_;
    int32_t nextId_ = 0;
    std::vector<Library> libraries_;
    std::vector<Metadata> metadata_;
};

}  // namespace plat::nrbf
