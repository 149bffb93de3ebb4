/*
 * Implements the parts of a value that depend on its kind: null handling, deep equality and
 * printing. The kind is the index of the variant's active alternative, so the Kind enumerators and
 * the variant's types must stay in the same order. The functions switch on that kind and then read
 * the matching alternative, which is why the unchecked dereferences after a switch hold. Arrays of
 * values recurse through both equality and printing, so an array must not contain itself.
 */
#include "platform/core/value.h"

#include <cstring>
#include <sstream>

namespace plat {

// The largest alternatives, a quaternion or a shared pointer, take 16 bytes on common 64-bit
// platforms; the index and padding bring that to 24. A larger type stored inline would break the
// limit.
static_assert(sizeof(Value) <= 24, "a value holds its text and arrays by pointer");

namespace {
// The first test makes 0.0 equal -0.0, whose bits differ. The bit test lets a NaN equal itself,
// which == never does.
bool sameFloat(float a, float b) {
    if (a == b) return true;
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}
bool sameVec(const glm::vec3& a, const glm::vec3& b) {
    return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.z, b.z);
}
template <class A, class Eq>
bool sameArray(const std::shared_ptr<A>& a, const std::shared_ptr<A>& b, Eq eq) {
    // Null equals only null; an empty array is not null and so differs from it.
    if (!a || !b) return !a && !b;
    // Skipping the elements is correct because the element comparisons used here hold for any
    // element against itself.
    if (a == b) return true;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        if (!eq((*a)[i], (*b)[i])) return false;
    }
    return true;
}
}  // namespace

// Storing an empty pointer still selects its alternative, so nullOf(Kind::String) reports kind
// String and isNull() true. nullOf(Kind::Int) gives kind Null.
Value Value::nullOf(Kind kind) {
    Value v;
    switch (kind) {
        case Kind::String: v.data_ = Str{}; break;
        case Kind::IntArray: v.data_ = std::shared_ptr<IntArray>(); break;
        case Kind::StringArray: v.data_ = std::shared_ptr<StringArray>(); break;
        case Kind::Vector3Array: v.data_ = std::shared_ptr<Vector3Array>(); break;
        case Kind::Array: v.data_ = std::shared_ptr<ValueArray>(); break;
        default: break;  // other kinds cannot be null: a plain null
    }
    return v;
}

bool Value::isNull() const {
    switch (kind()) {
        case Kind::Null: return true;
        case Kind::String: return !std::get<Str>(data_).s;
        case Kind::IntArray: return !std::get<std::shared_ptr<IntArray>>(data_);
        case Kind::StringArray: return !std::get<std::shared_ptr<StringArray>>(data_);
        case Kind::Vector3Array: return !std::get<std::shared_ptr<Vector3Array>>(data_);
        case Kind::Array: return !std::get<std::shared_ptr<ValueArray>>(data_);
        default: return false;
    }
}

// Counts through a reference, because asIntArray() and its siblings return a copy that would add
// one. A value and one copy of it give 2. Strings give 0 even though their text is shared as well.
long Value::shareCount() const {
    switch (kind()) {
        case Kind::IntArray: return std::get<std::shared_ptr<IntArray>>(data_).use_count();
        case Kind::StringArray: return std::get<std::shared_ptr<StringArray>>(data_).use_count();
        case Kind::Vector3Array: return std::get<std::shared_ptr<Vector3Array>>(data_).use_count();
        case Kind::Array: return std::get<std::shared_ptr<ValueArray>>(data_).use_count();
        default: return 0;
    }
}

const uint8_t* Value::asByte() const {
    auto p = std::get_if<Byte>(&data_);
    return p ? &p->b : nullptr;
}

// Null means either another kind or a null string; kind() tells them apart. The pointer stays
// valid only while some value still holds the text.
const std::string* Value::asString() const {
    auto p = std::get_if<Str>(&data_);
    return p ? p->s.get() : nullptr;
}

bool Value::operator==(const Value& other) const {
    // Kinds never convert, so int 1, byte 1 and float 1 all differ, and a plain null differs from
    // a null string. Past this line both sides have the same kind, so the typed reads of other are
    // not null either.
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case Kind::Null: return true;
        case Kind::Bool: return *asBool() == *other.asBool();
        case Kind::Byte: return *asByte() == *other.asByte();
        case Kind::Int: return *asInt() == *other.asInt();
        case Kind::Float: return sameFloat(*asFloat(), *other.asFloat());
        case Kind::String: {
            const Str& a = std::get<Str>(data_);
            const Str& b = std::get<Str>(other.data_);
            if (!a.s || !b.s) return !a.s && !b.s;
            return a.s == b.s || *a.s == *b.s;
        }
        case Kind::Vector3: return sameVec(*asVector3(), *other.asVector3());
        // Compares components, not turns: q and -q rotate alike but are unequal.
        case Kind::Quaternion: {
            const glm::quat &a = *asQuaternion(), &b = *other.asQuaternion();
            return sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.z, b.z) &&
                   sameFloat(a.w, b.w);
        }
        case Kind::IntArray:
            return sameArray(asIntArray(), other.asIntArray(), std::equal_to<int32_t>());
        case Kind::StringArray:
            return sameArray(asStringArray(), other.asStringArray(), std::equal_to<std::string>());
        case Kind::Vector3Array: return sameArray(asVector3Array(), other.asVector3Array(), sameVec);
        case Kind::Array:
            return sameArray(asArray(), other.asArray(), std::equal_to<Value>());
    }
    return false;
}

const char* Value::kindName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "bool";
        case Kind::Byte: return "byte";
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::String: return "string";
        case Kind::Vector3: return "vector3";
        case Kind::Quaternion: return "quaternion";
        case Kind::IntArray: return "int[]";
        case Kind::StringArray: return "string[]";
        case Kind::Vector3Array: return "vector3[]";
        case Kind::Array: return "object[]";
    }
    // Reached only by a number outside the enum, such as one cast from raw data.
    return "?";
}

namespace {
void print(std::ostringstream& out, const Value& v);

void printVec(std::ostringstream& out, const glm::vec3& v) {
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// The callback writes one element to the stream itself; this adds only brackets and separators. A
// null array prints as null without its kind, just like a plain null, while an empty one prints as
// [].
template <class A, class F>
void printArray(std::ostringstream& out, const std::shared_ptr<A>& a, F each) {
    if (!a) {
        out << "null";
        return;
    }
    out << "[";
    for (size_t i = 0; i < a->size(); ++i) {
        if (i) out << ", ";
        each((*a)[i]);
    }
    out << "]";
}

void print(std::ostringstream& out, const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Null: out << "null"; break;
        case K::Bool: out << (*v.asBool() ? "true" : "false"); break;
        // Without the cast the stream would write the byte as a character: 65 would print as A
        // instead of b:65.
        case K::Byte: out << "b:" << int(*v.asByte()); break;
        case K::Int: out << *v.asInt(); break;
        // The suffix separates float 1, printed as 1f, from int 1. The stream's default six
        // significant digits apply, so unequal floats can print alike.
        case K::Float: out << *v.asFloat() << "f"; break;
        case K::String:
            if (v.isNull()) {
                out << "null:string";
            } else {
                // The text is not escaped, so quotes inside it appear as they are and the output
                // cannot be parsed back reliably.
                out << '"' << *v.asString() << '"';
            }
            break;
        case K::Vector3: printVec(out, *v.asVector3()); break;
        case K::Quaternion: {
            auto q = *v.asQuaternion();
            out << "q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
            break;
        }
        case K::IntArray: printArray(out, v.asIntArray(), [&](int32_t i) { out << i; }); break;
        case K::StringArray:
            printArray(out, v.asStringArray(), [&](const std::string& s) { out << '"' << s << '"'; });
            break;
        case K::Vector3Array:
            printArray(out, v.asVector3Array(), [&](const glm::vec3& p) { printVec(out, p); });
            break;
        // Elements come back through print, so nested arrays keep their form, as in [1, [2, 3]].
        case K::Array: printArray(out, v.asArray(), [&](const Value& e) { print(out, e); }); break;
    }
}
}  // namespace

std::string Value::debugString() const {
    std::ostringstream out;
    print(out, *this);
    return out.str();
}

}  // namespace plat
