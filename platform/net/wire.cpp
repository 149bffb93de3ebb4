/*
 * Turns each message into one msgpack array and back: the variant index goes first, then the
 * fields in the order fields() lists them. On the way out, encodeMessage visits the variant and an
 * overloaded put writes each field by its static type. On the way in, decodeMessage parses the
 * bytes, makeAlternative picks the message type from the index, and an overloaded get fills each
 * field or throws Malformed, which ends as an empty result with a reason. A put and the get of the
 * same type must agree on order, count and encoding, since nothing on the wire names a field. The
 * public functions at the end pick the direction, work out the size of a delivered call and copy
 * values deeply.
 */
#include "platform/net/wire.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

namespace plat::net {

namespace {

// Ext record types of values that msgpack has no exact kind for.
enum Ext : int8_t {
    // readExt switches on these numbers, so both ends must agree on them. A byte needs a record of
    // its own because readValue turns every plain integer into an Int.
    kExtByte = 1,
    kExtVector3 = 2,
    kExtQuaternion = 3,
    kExtIntArray = 4,
    kExtVector3Array = 5,
    kExtStringArray = 6,
    kExtNullOf = 7,  // a null string or array; one byte: its kind
};

// The packer writes straight into the message's bytes: every message is encoded once per
// send, so a scratch buffer of its own (and a copy out of it) would cost on each.
struct BytesOut {
    // Borrowed, as is the pointer to this object that the packer keeps: the byte vector and the
    // BytesOut must both outlive the Packer.
    Bytes& bytes;
    void write(const char* data, size_t size) {
        const auto* p = reinterpret_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// The packer writes integral floats as integers; floats here always travel as float32, so
// a float stays a float.
struct Packer : msgpack::packer<BytesOut> {
    // The base class and f32 write to the same stream, so floats land in order among whatever else
    // is packed.
    explicit Packer(BytesOut& b) : msgpack::packer<BytesOut>(&b), buffer(b) {}
    void f32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        // 0xca is msgpack's float32 marker, followed by the bits with the highest byte first. 1.0f
        // has the bits 0x3f800000 and goes out as ca 3f 80 00 00.
        char out[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24),
                       static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                       static_cast<char>(bits)};
        buffer.write(out, 5);
    }
    BytesOut& buffer;
};

// Lowest byte first, the reverse of Packer::f32: this is for the bodies of ext records, which
// ExtBody::u32 reads back. 258 (0x102) becomes 02 01 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putF32(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}
// The length goes out ahead of the body, so a record must be built in full before it is packed. An
// empty body is valid and stands for an empty int or vector array.
void packExt(Packer& pk, int8_t type, const std::string& body) {
    pk.pack_ext(body.size(), type);
    pk.pack_ext_body(body.data(), body.size());
}

// ---- writing ----

void put(Packer& pk, const Value& v);
void put(Packer& pk, const std::pair<std::string, Value>& p);
void put(Packer& pk, const RoomInfo& r);
void put(Packer& pk, const Player& p);

void put(Packer& pk, bool b) {
    b ? pk.pack_true() : pk.pack_false();
}
// A byte that is a message field needs no ext record, unlike a byte in a Value: the receiver knows
// the field's type and checks the range instead.
void put(Packer& pk, uint8_t b) {
    pk.pack_uint8(b);
}
void put(Packer& pk, int32_t i) {
    pk.pack_int32(i);
}
// msgpack picks the shortest form that holds the number, so the encoded size depends on the value:
// 5 takes one byte, 300 takes three.
void put(Packer& pk, int64_t i) {
    pk.pack_int64(i);
}
// The length counts bytes, not characters. Nothing is checked here; readText refuses a string that
// isValidText does not accept.
void put(Packer& pk, const std::string& s) {
    pk.pack_str(static_cast<uint32_t>(s.size()));
    pk.pack_str_body(s.data(), s.size());
}
// A vector field is a plain array of three floats. Inside a Value that form would read back as an
// array of values, so there it travels as an ext record.
void put(Packer& pk, const glm::vec3& v) {
    pk.pack_array(3);
    for (int i = 0; i < 3; ++i)
        pk.f32(v[i]);
}
// Components go out by name, not by index, because the order in which glm stores a quaternion
// depends on its configuration.
void put(Packer& pk, const glm::quat& q) {
    pk.pack_array(4);
    pk.f32(q.x);
    pk.f32(q.y);
    pk.f32(q.z);
    pk.f32(q.w);
}
template <class E>
requires std::is_enum_v<E>
void put(Packer& pk, E e) {
    // Covers every enum with one encoding; on the reading side each enum has its own get, which
    // knows its valid range.
    pk.pack_int64(static_cast<int64_t>(e));
}
template <class T>
void put(Packer& pk, const std::vector<T>& list) {
    pk.pack_array(static_cast<uint32_t>(list.size()));
    for (const auto& e : list)
        put(pk, e);
}
// The get for this pair accepts only Bool, Int and Float values; another kind would be written
// here but refused by the receiver.
void put(Packer& pk, const std::pair<std::string, Value>& p) {
    pk.pack_array(2);
    put(pk, p.first);
    put(pk, p.second);
}
void put(Packer& pk, const Properties& props) {
    pk.pack_map(static_cast<uint32_t>(props.size()));
    for (const auto& [k, v] : props) {
        put(pk, k);
        put(pk, v);
    }
}
void put(Packer& pk, const RoomOptions& o) {
    // This count, the order of the lines below and the get for RoomOptions have to change
    // together, as for the other structs written by hand here.
    pk.pack_array(6);
    put(pk, o.maxPlayers);
    put(pk, o.open);
    put(pk, o.visible);
    put(pk, o.customProperties);
    put(pk, o.lobbyProperties);
    put(pk, o.cleanupOnLeave);
}
void put(Packer& pk, const RoomInfo& r) {
    pk.pack_array(6);
    put(pk, r.name);
    put(pk, static_cast<int32_t>(r.playerCount));
    put(pk, static_cast<int32_t>(r.maxPlayers));
    put(pk, r.open);
    put(pk, r.removed);
    put(pk, r.properties);
}
void put(Packer& pk, const Room& r) {
    // The order differs from RoomInfo: here playerCount comes last, there it follows the name.
    pk.pack_array(8);
    put(pk, r.name);
    put(pk, static_cast<int32_t>(r.maxPlayers));
    put(pk, r.open);
    put(pk, r.visible);
    put(pk, r.cleanupOnLeave);
    put(pk, r.properties);
    put(pk, r.lobbyProperties);
    put(pk, static_cast<int32_t>(r.playerCount));
}
void put(Packer& pk, const Player& p) {
    pk.pack_array(2);
    put(pk, static_cast<int32_t>(p.actor));
    put(pk, p.nickname);
}

// Writes a value so that readValue restores the same kind. Kinds that msgpack can tell apart go
// out natively, the rest as ext records whose bodies are built in a local string first.
void put(Packer& pk, const Value& v) {
    using K = Value::Kind;
    // Must come before the switch, whose cases read the contents. A plain nil would come back as
    // Kind::Null, so a null string would lose its kind.
    if (v.isNull() && v.kind() != K::Null) {
        // The number of the kind itself travels, so renumbering Value::Kind changes the wire
        // format.
        std::string body(1, static_cast<char>(v.kind()));
        packExt(pk, kExtNullOf, body);
        return;
    }
    std::string body;
    switch (v.kind()) {
        case K::Null:
            pk.pack_nil();
            return;
        case K::Bool:
            put(pk, *v.asBool());
            return;
        case K::Byte:
            body.push_back(static_cast<char>(*v.asByte()));
            packExt(pk, kExtByte, body);
            return;
        case K::Int:
            pk.pack_int32(*v.asInt());
            return;
        case K::Float:
            pk.f32(*v.asFloat());
            return;
        case K::String:
            put(pk, *v.asString());
            return;
        case K::Vector3:
            for (int i = 0; i < 3; ++i)
                putF32(body, (*v.asVector3())[i]);
            packExt(pk, kExtVector3, body);
            return;
        case K::Quaternion: {
            const glm::quat& q = *v.asQuaternion();
            for (float f : {q.x, q.y, q.z, q.w})
                putF32(body, f);
            packExt(pk, kExtQuaternion, body);
            return;
        }
        // The record holds no count: the reader divides the body size by four, so two ints make a
        // body of eight bytes.
        case K::IntArray:
            for (int32_t i : *v.asIntArray())
                putU32(body, static_cast<uint32_t>(i));
            packExt(pk, kExtIntArray, body);
            return;
        case K::Vector3Array:
            for (const glm::vec3& e : *v.asVector3Array()) {
                for (int i = 0; i < 3; ++i)
                    putF32(body, e[i]);
            }
            packExt(pk, kExtVector3Array, body);
            return;
        case K::StringArray:
            // Strings vary in length, so the count and each length are written out. {"ab", ""}
            // gives 4 + (4 + 2) + (4 + 0) = 14 bytes.
            putU32(body, static_cast<uint32_t>(v.asStringArray()->size()));
            for (const std::string& s : *v.asStringArray()) {
                putU32(body, static_cast<uint32_t>(s.size()));
                body += s;
            }
            packExt(pk, kExtStringArray, body);
            return;
        // Each element comes back to this function through the list overload. Nesting is not
        // limited here; the reader refuses more than limits::kDepth levels.
        case K::Array:
            put(pk, *v.asArray());
            return;
    }
}

template <class Variant>
Bytes encodeMessage(const Variant& message) {
    Bytes bytes;
    bytes.reserve(256);  // most messages fit; larger ones grow as they go
    BytesOut buffer{bytes};
    Packer pk(buffer);
    std::visit(
        [&](const auto& m) {
            // fields() only hands out references; nothing is changed.
            auto fields = const_cast<std::decay_t<decltype(m)>&>(m).fields();
            // One more than the fields, for the type number in front.
            pk.pack_array(1 + std::tuple_size_v<decltype(fields)>);
            // The type number is the position in the variant, so inserting or reordering
            // alternatives changes the meaning of messages already defined.
            pk.pack_uint8(static_cast<uint8_t>(message.index()));
            // A fold over the comma operator runs left to right, which keeps the fields in the
            // order of the tuple.
            std::apply([&](const auto&... f) { (put(pk, f), ...); }, fields);
        },
        message);
    return bytes;
}

// ---- reading ----

struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Being noreturn, it may end a function that returns a value. decodeMessage catches what it
// throws, so no reader has to pass errors up by hand.
[[noreturn]] void fail(const std::string& why) {
    throw Malformed(why);
}

// A cursor over the items of a parsed array. It borrows them, so the msgpack zone must outlive it.
class Reader {
  public:
    explicit Reader(const msgpack::object& array) {
        if (array.type != msgpack::type::ARRAY) fail("not an array");
        items_ = array.via.array.ptr;
        size_ = array.via.array.size;
    }
    // Before the first next() this is the full length, which is how the struct readers check their
    // field count.
    size_t remaining() const { return size_ - next_; }
    // Each call moves on by one, so the order of the calls is the order of the fields.
    const msgpack::object& next() {
        if (next_ >= size_) fail("missing field");
        return items_[next_++];
    }

  private:
    const msgpack::object* items_ = nullptr;
    size_t size_ = 0;
    size_t next_ = 0;
};

// Reads an integer within min and max, both included. msgpack keeps negative numbers apart from
// the others, in a different member of the union.
int64_t readInt(const msgpack::object& o, int64_t min, int64_t max) {
    int64_t v;
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        // Tested before the cast: 2^64 - 1 would otherwise turn into -1 and pass as a valid int32.
        if (o.via.u64 > static_cast<uint64_t>(INT64_MAX)) fail("integer out of range");
        v = static_cast<int64_t>(o.via.u64);
    } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
        v = o.via.i64;
    } else {
        fail("integer expected");
    }
    if (v < min || v > max) fail("integer out of range");
    return v;
}
float readFloat(const msgpack::object& o) {
    // Integers and doubles are refused too, since the writer sends each float as float32.
    if (o.type != msgpack::type::FLOAT32) fail("float expected");
    // msgpack holds the float32 widened to a double; narrowing it again gives back the same
    // number.
    float f = static_cast<float>(o.via.f64);
    // A single NaN or infinity makes the whole message unreadable, so senders must keep them out
    // of floats and vectors.
    if (!std::isfinite(f)) fail("non-finite number");
    return f;
}
std::string readText(const msgpack::object& o) {
    if (o.type != msgpack::type::STR) fail("string expected");
    // The parsed object only points into the message, so this copy is what lets the string outlive
    // it.
    std::string s(o.via.str.ptr, o.via.str.size);
    if (!isValidText(s)) fail("string not UTF-8 or too long");
    return s;
}

// A cursor over the body of one ext record, which it borrows. Each read checks the length first
// and then moves on, so reads have to follow the order in which put appended.
class ExtBody {
  public:
    ExtBody(const char* p, size_t n) : p_(p), n_(n) {}
    uint32_t u32() {
        need(4);
        uint32_t v = 0;
        // The inner cast to uint8_t matters where char is signed: 0xff would otherwise widen to
        // 0xffffffff and spoil the higher bytes.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(p_[i])) << (8 * i);
        p_ += 4;
        n_ -= 4;
        return v;
    }
    float f32() {
        uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f)) fail("non-finite number");
        return f;
    }
    glm::vec3 vec3() {
        float x = f32(), y = f32(), z = f32();
        return {x, y, z};
    }
    std::string bytes(size_t n) {
        // Checked before the string is built, so a length larger than the record fails without
        // allocating for it.
        need(n);
        std::string s(p_, n);
        p_ += n;
        n_ -= n;
        return s;
    }
    size_t left() const { return n_; }

  private:
    void need(size_t n) const {
        // Comparing before anything is subtracted keeps n_ from wrapping below zero.
        if (n_ < n) fail("truncated record");
    }
    const char* p_;
    size_t n_;
};

Value readValue(const msgpack::object& o, size_t depth);

Value readExt(const msgpack::object& o) {
    using K = Value::Kind;
    ExtBody body(o.via.ext.data(), o.via.ext.size);
    Value v;
    switch (o.via.ext.type()) {
        case kExtByte:
            if (body.left() != 1) fail("bad byte");
            v = Value::byte(static_cast<uint8_t>(body.bytes(1)[0]));
            break;
        case kExtVector3:
            v = Value(body.vec3());
            break;
        case kExtQuaternion: {
            // Declared one after another so that they are read in wire order: the constructor
            // takes w first, and the evaluation order of function arguments is not fixed.
            float x = body.f32(), y = body.f32(), z = body.f32(), w = body.f32();
            v = Value(glm::quat(w, x, y, z));
            break;
        }
        case kExtIntArray: {
            // The size must be a whole number of ints, so a body of 10 bytes fails. The loop then
            // uses up the body exactly.
            if (body.left() % 4 || body.left() / 4 > limits::kArrayElements) fail("bad int array");
            IntArray a(body.left() / 4);
            for (auto& e : a)
                e = static_cast<int32_t>(body.u32());
            v = Value(std::move(a));
            break;
        }
        case kExtVector3Array: {
            // Three floats of four bytes make 12 per vector.
            if (body.left() % 12 || body.left() / 12 > limits::kArrayElements) {
                fail("bad vector array");
            }
            Vector3Array a(body.left() / 12);
            for (auto& e : a)
                e = body.vec3();
            v = Value(std::move(a));
            break;
        }
        case kExtStringArray: {
            uint32_t n = body.u32();
            if (n > limits::kArrayElements) fail("string array too long");
            StringArray a;
            // Each string takes at least its four length bytes, so the bytes left cap the
            // reservation: a count of 1000 with 8 bytes left reserves room for 2.
            a.reserve(std::min<size_t>(n, body.left() / 4));
            for (uint32_t i = 0; i < n; ++i) {
                // The inner u32() runs first and moves past the length; bytes() then starts at the
                // text.
                std::string s = body.bytes(body.u32());
                if (!isValidText(s)) fail("string not UTF-8 or too long");
                a.push_back(std::move(s));
            }
            v = Value(std::move(a));
            break;
        }
        case kExtNullOf: {
            if (body.left() != 1) fail("bad null");
            // The byte may hold any number, so the switch accepts only the kinds listed and the
            // default refuses the rest.
            auto kind = static_cast<K>(static_cast<uint8_t>(body.bytes(1)[0]));
            switch (kind) {
                case K::String:
                case K::IntArray:
                case K::StringArray:
                case K::Vector3Array:
                case K::Array:
                    return Value::nullOf(kind);
                default:
                    fail("null of a kind that cannot be null");
            }
        }
        default:
            fail("unknown value record");
    }
    // Catches records longer than their kind needs: a vector of 13 bytes reads 12 and leaves one.
    if (body.left() != 0) fail("trailing bytes in value");
    return v;
}

// Reads a value of any kind, with depth counting the arrays around it. Maps, binary data and
// doubles fall to the default and fail.
Value readValue(const msgpack::object& o, size_t depth) {
    switch (o.type) {
        case msgpack::type::NIL:
            return Value();
        case msgpack::type::BOOLEAN:
            return Value(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER:
            return Value(static_cast<int32_t>(readInt(o, INT32_MIN, INT32_MAX)));
        case msgpack::type::FLOAT32:
            return Value(readFloat(o));
        case msgpack::type::STR:
            return Value(readText(o));
        case msgpack::type::EXT:
            return readExt(o);
        case msgpack::type::ARRAY: {
            // A value directly in a field has depth 0, so at most kDepth arrays can nest. If the
            // limit were 2, [[1]] would pass and [[[1]]] would fail at its innermost array.
            if (depth >= limits::kDepth) fail("values nested too deep");
            if (o.via.array.size > limits::kArrayElements) fail("array too long");
            ValueArray a;
            a.reserve(o.via.array.size);
            for (uint32_t i = 0; i < o.via.array.size; ++i) {
                a.push_back(readValue(o.via.array.ptr[i], depth + 1));
            }
            return Value(std::move(a));
        }
        default:
            fail("unsupported value");
    }
}

// Depth starts at 0 for each field, list element and property, whatever structs surround it.
void get(const msgpack::object& o, Value& v) {
    v = readValue(o, 0);
}
void get(const msgpack::object& o, bool& b) {
    if (o.type != msgpack::type::BOOLEAN) fail("bool expected");
    b = o.via.boolean;
}
void get(const msgpack::object& o, uint8_t& b) {
    b = static_cast<uint8_t>(readInt(o, 0, 255));
}
void get(const msgpack::object& o, int32_t& i) {
    i = static_cast<int32_t>(readInt(o, INT32_MIN, INT32_MAX));
}
// The only 64-bit fields are view ids: none is negative or beyond the last actor's block, so
// the service and clients can add view counts to them without overflow.
void get(const msgpack::object& o, int64_t& i) {
    i = readInt(o, 0, limits::kMaxViewId);
}
void get(const msgpack::object& o, std::string& s) {
    s = readText(o);
}
void get(const msgpack::object& o, glm::vec3& v) {
    Reader r(o);
    if (r.remaining() != 3) fail("vector expected");
    for (int i = 0; i < 3; ++i)
        v[i] = readFloat(r.next());
}
void get(const msgpack::object& o, glm::quat& q) {
    Reader r(o);
    if (r.remaining() != 4) fail("rotation expected");
    q.x = readFloat(r.next());
    q.y = readFloat(r.next());
    q.z = readFloat(r.next());
    q.w = readFloat(r.next());
    // The dot product is the squared length, so the bound refuses lengths under about 0.001. Other
    // lengths pass as they are; nothing is normalized here.
    if (glm::dot(q, q) < 1e-6f) fail("rotation of zero length");
}
void get(const msgpack::object& o, RpcTarget& t) {
    // The upper bound is the number of a named enumerator; one with a higher number is refused
    // until the bound is raised. The same holds for the two enums below.
    t = static_cast<RpcTarget>(readInt(o, 0, static_cast<int64_t>(RpcTarget::OthersBuffered)));
}
void get(const msgpack::object& o, Refusal& c) {
    // Starts at 1, so a 0 is refused.
    c = static_cast<Refusal>(readInt(o, 1, static_cast<int64_t>(Refusal::NotAllowed)));
}
void get(const msgpack::object& o, DisconnectCause& c) {
    c = static_cast<DisconnectCause>(
        readInt(o, 0, static_cast<int64_t>(DisconnectCause::ServiceShutdown)));
}
void get(const msgpack::object& o, Properties& props) {
    // An empty map is fine, but nil is not: properties are never null on the wire.
    if (o.type != msgpack::type::MAP) fail("properties expected");
    if (o.via.map.size > limits::kProperties) fail("too many properties");
    props.clear();
    for (uint32_t i = 0; i < o.via.map.size; ++i) {
        std::string key = readText(o.via.map.ptr[i].key);
        if (key.empty()) fail("empty property key");
        // emplace leaves an existing entry alone and reports false, so a repeated key is an error
        // and neither value silently wins.
        if (!props.emplace(std::move(key), readValue(o.via.map.ptr[i].val, 0)).second) {
            fail("duplicate property key");
        }
    }
}
void get(const msgpack::object& o, std::pair<std::string, Value>& p) {
    Reader r(o);
    if (r.remaining() != 2) fail("parameter expected");
    get(r.next(), p.first);
    get(r.next(), p.second);
    auto k = p.second.kind();
    // A nil reads as Kind::Null and is refused here as well.
    if (k != Value::Kind::Bool && k != Value::Kind::Int && k != Value::Kind::Float) {
        fail("parameter of a kind that cannot travel");
    }
}
// Declared ahead of the list template below: its call to get for an element finds only what was
// declared before it, as argument-dependent lookup does not reach into this unnamed namespace
// through the argument types.
void get(const msgpack::object& o, RoomOptions& opt);
void get(const msgpack::object& o, RoomInfo& r);
void get(const msgpack::object& o, Room& r);
void get(const msgpack::object& o, Player& p);

template <class T>
void get(const msgpack::object& o, std::vector<T>& list) {
    if (o.type != msgpack::type::ARRAY) fail("list expected");
    size_t max = limits::kArrayElements;
    // The element type decides the limit: values are call arguments, strings are lobby keys and
    // pairs are animator parameters. Other lists get the general array limit.
    if constexpr (std::is_same_v<T, Value>) max = limits::kRpcArguments;
    if constexpr (std::is_same_v<T, std::string>) max = limits::kLobbyKeys;
    if constexpr (std::is_same_v<T, std::pair<std::string, Value>>) max = limits::kAnimatorParams;
    if (o.via.array.size > max) fail("list too long");
    list.clear();
    // Happens only after the size check. Every element starts out default constructed and is then
    // filled in place.
    list.resize(o.via.array.size);
    for (uint32_t i = 0; i < o.via.array.size; ++i)
        get(o.via.array.ptr[i], list[i]);
}

void get(const msgpack::object& o, RoomOptions& opt) {
    Reader r(o);
    if (r.remaining() != 6) fail("room options expected");
    get(r.next(), opt.maxPlayers);
    get(r.next(), opt.open);
    get(r.next(), opt.visible);
    get(r.next(), opt.customProperties);
    get(r.next(), opt.lobbyProperties);
    get(r.next(), opt.cleanupOnLeave);
}
void get(const msgpack::object& o, RoomInfo& info) {
    Reader r(o);
    if (r.remaining() != 6) fail("room entry expected");
    get(r.next(), info.name);
    info.playerCount = static_cast<int>(readInt(r.next(), 0, limits::kMaxActor));
    // The wire carries an integer here, held to what fits a byte.
    info.maxPlayers = static_cast<int>(readInt(r.next(), 0, 255));
    get(r.next(), info.open);
    get(r.next(), info.removed);
    get(r.next(), info.properties);
}
void get(const msgpack::object& o, Room& room) {
    // Follows the order of put for Room, with the player count last.
    Reader r(o);
    if (r.remaining() != 8) fail("room expected");
    get(r.next(), room.name);
    room.maxPlayers = static_cast<int>(readInt(r.next(), 0, 255));
    get(r.next(), room.open);
    get(r.next(), room.visible);
    get(r.next(), room.cleanupOnLeave);
    get(r.next(), room.properties);
    get(r.next(), room.lobbyProperties);
    room.playerCount = static_cast<int>(readInt(r.next(), 0, limits::kMaxActor));
}
void get(const msgpack::object& o, Player& p) {
    Reader r(o);
    if (r.remaining() != 2) fail("player expected");
    // Actor numbers start at 1; a 0 is refused.
    p.actor = static_cast<int>(readInt(r.next(), 1, limits::kMaxActor));
    get(r.next(), p.nickname);
}

template <class Variant, size_t I = 0>
Variant makeAlternative(size_t index, Reader& r) {
    if constexpr (I < std::variant_size_v<Variant>) {
        if (index != I) return makeAlternative<Variant, I + 1>(index, r);
        using M = std::variant_alternative_t<I, Variant>;
        M m{};
        // References into m, so each get below writes straight into the message.
        auto fields = m.fields();
        // The type number has already been taken from r, so what remains is the fields alone.
        if (r.remaining() != std::tuple_size_v<decltype(fields)>) fail("wrong field count");
        std::apply([&](auto&... f) { (get(r.next(), f), ...); }, fields);
        return Variant(std::in_place_index<I>, std::move(m));
    } else {
        fail("unknown message type");
    }
}

// Gives the message, or nothing and a reason in error when error is not null. On success error is
// left untouched.
template <class Variant>
std::optional<Variant> decodeMessage(std::span<const uint8_t> bytes, std::string* error) {
    try {
        if (bytes.size() > limits::kMessageBytes) fail("message too large");
        if (bytes.empty()) fail("empty message");
        size_t offset = 0;
        // The order is array, map, string, binary, ext, depth. The depth leaves room for
        // containers around a value, such as the message array, a list, an entry and its property
        // map; readValue applies the exact limit to the values themselves.
        msgpack::unpack_limit limit(limits::kArrayElements, limits::kProperties,
                                    limits::kMessageBytes, 0, limits::kMessageBytes,
                                    limits::kDepth + 6);
        // The parsed form lives only while the message is read out of it: strings and
        // records point into `bytes` instead of being copied, and its zone starts small.
        msgpack::zone zone(1024);
        auto inPlace = [](msgpack::type::object_type, size_t, void*) { return true; };
        msgpack::object root = msgpack::unpack(zone, reinterpret_cast<const char*>(bytes.data()),
                                               bytes.size(), offset, inPlace, nullptr, limit);
        // unpack stops after the first object and moves offset to its end, so anything behind it
        // shows up here.
        if (offset != bytes.size()) fail("trailing bytes");
        Reader r(root);
        auto type = static_cast<size_t>(readInt(r.next(), 0, 255));
        // The message owns all it holds: the readers copied every string out, so neither bytes nor
        // the zone is needed after the return.
        return makeAlternative<Variant>(type, r);
    } catch (const Malformed& e) {
        if (error) *error = e.what();
    } catch (const std::exception& e) {
        // Covers what msgpack throws itself, such as for input that ends early or exceeds a limit.
        if (error) *error = std::string("unreadable: ") + e.what();
    }
    return std::nullopt;
}

// Finds the type number of T at compile time, the same number that index() gives encodeMessage. A
// T outside the variant does not compile.
template <class Variant, class T, size_t I = 0>
constexpr size_t alternativeIndex() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Variant>, T>) {
        return I;
    } else {
        return alternativeIndex<Variant, T, I + 1>();
    }
}

template <class M>
constexpr uint32_t fieldCount() {
    // decltype never evaluates its operand, so no message is built to count its fields.
    return static_cast<uint32_t>(std::tuple_size_v<decltype(std::declval<M&>().fields())>);
}

}  // namespace

// Encodes only the parts that differ and swaps their sizes. If 100 bytes were sent, of which head
// and target took 3, and the new head and stamp take 8, the result is 105. The target must be the
// one encoded in the sent call, and a field added to only one of the two Rpc types has to be added
// here too.
size_t deliveredRpcSize(size_t sentBytes, RpcTarget target, int32_t sender,
                        const std::string& senderNickname, bool senderIsMaster) {
    // What the sent form has of its own (its head and the target) and what the delivered
    // form has instead (its head and the stamp), encoded as encodeMessage does.
    Bytes sentOwn, deliveredOwn;
    BytesOut sentOut{sentOwn}, deliveredOut{deliveredOwn};
    Packer sent(sentOut), delivered(deliveredOut);
    sent.pack_array(1 + fieldCount<up::Rpc>());
    sent.pack_uint8(static_cast<uint8_t>(alternativeIndex<UpMessage, up::Rpc>()));
    put(sent, target);
    delivered.pack_array(1 + fieldCount<down::Rpc>());
    delivered.pack_uint8(static_cast<uint8_t>(alternativeIndex<DownMessage, down::Rpc>()));
    put(delivered, sender);
    put(delivered, senderNickname);
    put(delivered, senderIsMaster);
    return sentBytes - sentOwn.size() + deliveredOwn.size();
}

Bytes encode(const UpMessage& message) {
    return encodeMessage(message);
}
Bytes encode(const DownMessage& message) {
    return encodeMessage(message);
}

// Type numbers count separately for each direction, so bytes must be decoded with the function
// that matches the encode overload used.
std::optional<UpMessage> decodeUp(std::span<const uint8_t> bytes, std::string* error) {
    return decodeMessage<UpMessage>(bytes, error);
}
std::optional<DownMessage> decodeDown(std::span<const uint8_t> bytes, std::string* error) {
    return decodeMessage<DownMessage>(bytes, error);
}

Value deepCopy(const Value& v) {
    // A null holds no elements to copy, and returning it as it is keeps its kind.
    if (v.isNull()) return v;
    switch (v.kind()) {
        case Value::Kind::IntArray:
            return Value(IntArray(*v.asIntArray()));
        case Value::Kind::StringArray:
            return Value(StringArray(*v.asStringArray()));
        case Value::Kind::Vector3Array:
            return Value(Vector3Array(*v.asVector3Array()));
        case Value::Kind::Array: {
            ValueArray a;
            a.reserve(v.asArray()->size());
            // Recursion gives inner arrays storage of their own as well; copying the outer array
            // alone would not ensure that.
            for (const Value& e : *v.asArray())
                a.push_back(deepCopy(e));
            return Value(std::move(a));
        }
        default:
            return v;
    }
}

}  // namespace plat::net
