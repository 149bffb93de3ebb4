#pragma once
// The value tree of an MS-NRBF object graph: what the reader builds and the writer walks.
//
// Objects (strings, class instances, arrays) are held by shared pointer, so a graph in which
// one object is reached twice keeps that sharing through a read and a write. Nulls and
// primitives are plain values. A class instance points at its layout (class name, library,
// ordered members with their wire types), which all instances of the class share; the same
// layouts, handed to the reader as a Schema, tell it which classes a file may hold.

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/nrbf/small_vector.h"

namespace plat::nrbf {

// Wire codes of the primitive kinds this layer reads and writes. Char and Decimal have
// variable-length encodings that no record of ours needs; the reader refuses them.
enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// True for the codes listed above.
bool isSupportedPrimitive(uint8_t code);
// Size of one value on the wire (1, 2, 4 or 8 bytes).
inline size_t primitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        default:
            return 8;
    }
}

std::string_view primitiveTypeName(PrimitiveType type);

// A primitive of an exact kind. The payload is kept as raw bits, so floats keep -0.0 and
// NaN payloads exactly and equality is bitwise.
struct Primitive {
    PrimitiveType type = PrimitiveType::Int32;
    uint64_t bits = 0;  // the value's bytes, zero-extended

    static Primitive boolean(bool v) { return {PrimitiveType::Boolean, v ? 1u : 0u}; }
    static Primitive byte(uint8_t v) { return {PrimitiveType::Byte, v}; }
    static Primitive int16(int16_t v) { return {PrimitiveType::Int16, uint16_t(v)}; }
    static Primitive int32(int32_t v) { return {PrimitiveType::Int32, uint32_t(v)}; }
    static Primitive int64(int64_t v) { return {PrimitiveType::Int64, uint64_t(v)}; }
    static Primitive single(float v);
    static Primitive float64(double v);

    bool asBool() const { return bits != 0; }
    uint8_t asByte() const { return uint8_t(bits); }
    int16_t asInt16() const { return int16_t(uint16_t(bits)); }
    int32_t asInt32() const { return int32_t(uint32_t(bits)); }
    int64_t asInt64() const { return int64_t(bits); }
    float asSingle() const;
    double asDouble() const;

    friend bool operator==(const Primitive&, const Primitive&) = default;
};

// The member type kinds of a class record.
enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// A member's (or an array element's) declared type.
struct TypeInfo {
    BinaryType kind = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray only
    std::string className;                           // Class and SystemClass only
    std::string library;                             // Class only: the library's full name

    static TypeInfo primitiveOf(PrimitiveType type);
    static TypeInfo of(BinaryType kind) {
        TypeInfo t;
        t.kind = kind;
        return t;
    }
    static TypeInfo string() { return of(BinaryType::String); }
    static TypeInfo object() { return of(BinaryType::Object); }
    static TypeInfo systemClass(std::string name);
    static TypeInfo classOf(std::string name, std::string library);
    static TypeInfo objectArray() { return of(BinaryType::ObjectArray); }
    static TypeInfo stringArray() { return of(BinaryType::StringArray); }
    static TypeInfo primitiveArray(PrimitiveType type);

    // "Primitive(Int32)", "Class(ServerSaveData)", ... for messages.
    std::string describe() const;

    friend bool operator==(const TypeInfo&, const TypeInfo&) = default;
};

struct Member {
    std::string name;
    TypeInfo type;
    friend bool operator==(const Member&, const Member&) = default;
};

// What all instances of one class share.
struct ClassLayout {
    std::string name;
    std::string library;  // empty: a class of the runtime's own library (a system class)
    std::vector<Member> members;
    bool valueType = false;  // a struct: written inline in its slot and never referenced

    bool isSystem() const { return library.empty(); }
    // Index of the member, or -1.
    int indexOf(std::string_view member) const;

    friend bool operator==(const ClassLayout&, const ClassLayout&) = default;
};
using LayoutRef = std::shared_ptr<const ClassLayout>;

class Value;
struct ClassObject;
struct StringArray;
class ObjectArray;
class PrimitiveArray;

using StringRef = std::shared_ptr<std::string>;
using ClassRef = std::shared_ptr<ClassObject>;
using PrimitiveArrayRef = std::shared_ptr<PrimitiveArray>;
using StringArrayRef = std::shared_ptr<StringArray>;
using ObjectArrayRef = std::shared_ptr<ObjectArray>;

// The order of the alternatives of Value::Data.
enum class Kind : uint8_t {
    Null,
    Primitive,
    String,
    Class,
    PrimitiveArray,
    StringArray,
    ObjectArray
};
std::string_view kindName(Kind kind);

// One slot of the graph: null, a primitive, or a shared object. A Value never holds a null
// pointer; constructing one from a null pointer gives Null. (A tagged union rather than a
// std::variant: copies and moves are one branch, which the reader and writer do a lot.)
class Value {
  public:
    Value() : kind_(Kind::Null), primitive_() {}
    Value(Primitive p) : kind_(Kind::Primitive) { new (&primitive_) Primitive(p); }
    Value(StringRef s) { set(Kind::String, std::move(s)); }
    Value(ClassRef c) { set(Kind::Class, std::move(c)); }
    Value(PrimitiveArrayRef a) { set(Kind::PrimitiveArray, std::move(a)); }
    Value(StringArrayRef a) { set(Kind::StringArray, std::move(a)); }
    Value(ObjectArrayRef a) { set(Kind::ObjectArray, std::move(a)); }

    Value(const Value& o) : kind_(o.kind_) {
        if (o.isObjectKind()) {
            new (&object_) std::shared_ptr<void>(o.object_);
        } else {
            new (&primitive_) Primitive(o.primitive_);
        }
    }
    Value(Value&& o) noexcept : kind_(o.kind_) {
        if (o.isObjectKind()) {
            new (&object_) std::shared_ptr<void>(std::move(o.object_));
            o.object_.~shared_ptr();
            o.kind_ = Kind::Null;
            new (&o.primitive_) Primitive();
        } else {
            new (&primitive_) Primitive(o.primitive_);
        }
    }
    Value& operator=(const Value& o) {
        if (this != &o) {
            Value copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    // o may live inside the object this value releases: everything needed from o is taken
    // before that object can go.
    Value& operator=(Value&& o) noexcept {
        if (this == &o) return *this;
        if (o.isObjectKind()) {
            std::shared_ptr<void> taken(std::move(o.object_));
            Kind kind = o.kind_;
            o.object_.~shared_ptr();
            o.kind_ = Kind::Null;
            new (&o.primitive_) Primitive();
            if (isObjectKind()) {
                object_ = std::move(taken);
            } else {
                new (&object_) std::shared_ptr<void>(std::move(taken));
            }
            kind_ = kind;
        } else {
            Primitive p = o.primitive_;
            Kind kind = o.kind_;
            if (isObjectKind()) object_.~shared_ptr();
            kind_ = kind;
            new (&primitive_) Primitive(p);
        }
        return *this;
    }
    ~Value() {
        if (isObjectKind()) object_.~shared_ptr();
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    // Each gives nullptr when the value is of another kind.
    const Primitive* primitive() const { return kind_ == Kind::Primitive ? &primitive_ : nullptr; }
    std::string* string() const { return get<std::string>(Kind::String); }
    ClassObject* object() const { return get<ClassObject>(Kind::Class); }
    PrimitiveArray* primitiveArray() const { return get<PrimitiveArray>(Kind::PrimitiveArray); }
    StringArray* stringArray() const { return get<StringArray>(Kind::StringArray); }
    ObjectArray* objectArray() const { return get<ObjectArray>(Kind::ObjectArray); }

    // The shared pointer itself, to keep or share the object; nullptr for another kind.
    StringRef stringRef() const { return ref<std::string>(Kind::String); }
    ClassRef objectRef() const { return ref<ClassObject>(Kind::Class); }
    PrimitiveArrayRef primitiveArrayRef() const {
        return ref<PrimitiveArray>(Kind::PrimitiveArray);
    }
    StringArrayRef stringArrayRef() const { return ref<StringArray>(Kind::StringArray); }
    ObjectArrayRef objectArrayRef() const { return ref<ObjectArray>(Kind::ObjectArray); }

    // The shared object's address (its identity), or nullptr for nulls and primitives.
    const void* identity() const { return isObjectKind() ? object_.get() : nullptr; }
    // How many shared pointers own the object (0 for nulls and primitives).
    long useCount() const { return isObjectKind() ? object_.use_count() : 0; }

  private:
    bool isObjectKind() const { return kind_ >= Kind::String; }

    template <class P>
    void set(Kind kind, P p) {
        if (p) {
            kind_ = kind;
            new (&object_) std::shared_ptr<void>(std::move(p));
        } else {
            kind_ = Kind::Null;
            new (&primitive_) Primitive();
        }
    }
    template <class T>
    T* get(Kind kind) const {
        return kind_ == kind ? static_cast<T*>(object_.get()) : nullptr;
    }
    template <class T>
    std::shared_ptr<T> ref(Kind kind) const {
        return kind_ == kind ? std::static_pointer_cast<T>(object_) : nullptr;
    }

    Kind kind_;
    union {
        Primitive primitive_;
        std::shared_ptr<void> object_;
    };
};

struct ClassObject {
    LayoutRef layout;
    std::vector<Value> values;  // one per layout member, in order

    // The member's value, or nullptr when the class has no such member.
    const Value* member(std::string_view name) const;
    Value* member(std::string_view name);
};

// A single-dimension array of one primitive kind, stored typed: Boolean and Byte as
// uint8_t (Boolean 0 or 1), SByte int8_t, Int16/UInt16, Int32/UInt32, Int64/UInt64,
// TimeSpan and DateTime as int64_t (their raw ticks), Single float, Double double.
class PrimitiveArray {
  public:
    using Storage = std::variant<std::vector<uint8_t>, std::vector<int8_t>, std::vector<int16_t>,
                                 std::vector<uint16_t>, std::vector<int32_t>, std::vector<uint32_t>,
                                 std::vector<int64_t>, std::vector<uint64_t>, std::vector<float>,
                                 std::vector<double>>;

    explicit PrimitiveArray(PrimitiveType type, size_t size = 0);  // zero-filled
    template <class T>
    PrimitiveArray(PrimitiveType type, std::vector<T> values) : PrimitiveArray(type) {
        std::get<std::vector<T>>(storage_) = std::move(values);  // throws on a mismatch
    }

    PrimitiveType elementType() const { return type_; }
    size_t size() const;
    Primitive at(size_t i) const;

    // The typed elements, or nullptr when T is not this array's storage type.
    template <class T>
    std::vector<T>* as() {
        return std::get_if<std::vector<T>>(&storage_);
    }
    template <class T>
    const std::vector<T>* as() const {
        return std::get_if<std::vector<T>>(&storage_);
    }
    const Storage& storage() const { return storage_; }
    Storage& storage() { return storage_; }

  private:
    PrimitiveType type_;
    Storage storage_;
};

struct StringArray {
    std::vector<StringRef> items;  // nullptr is a null element
};

// A single-dimension array of references. Element type Object is the runtime's object[];
// any other element type (a class, as in the list's backing array "PlayerProfile[]") is a
// typed array whose elements must fit that type.
class ObjectArray {
  public:
    ObjectArray() {}  // user-provided: make_shared need not zero the inline slots first
    ObjectArray(std::initializer_list<Value> values) : items(values) {}

    // Object unless set.
    const TypeInfo& elementType() const { return typed_ ? *typed_ : objectType(); }
    void setElementType(TypeInfo type);
    bool isTyped() const { return typed_ != nullptr; }

  private:
    static const TypeInfo& objectType();
    std::shared_ptr<const TypeInfo> typed_;  // shared by the arrays of one element type

  public:
    // After the element type, so that both share the object's first cache line.
    SmallVector<Value, 4> items;
};

// Whether a value may sit in a slot of the given type (Null fits every reference type).
// A Class type named "X[]" takes an ObjectArray whose elements are Class X of that library.
bool fits(const TypeInfo& type, const Value& value);

// The set of classes a file may hold: layouts keyed by library and class name.
class Schema {
  public:
    void add(LayoutRef layout);  // replaces a class of the same library and name
    const LayoutRef* find(std::string_view library, std::string_view name) const;

  private:
    std::vector<LayoutRef> classes_;
};

// Builders.
StringRef makeString(std::string text);
// A new instance with every member at its default (zero primitives, nulls).
ClassRef makeObject(LayoutRef layout);
// The default of a member of this type: a zero primitive or null.
Value defaultValue(const TypeInfo& type);

// The runtime's generic list: a system class with members _items (the backing array, whose
// length is the capacity), _size and _version.
std::string listClassName(std::string_view elementClass, std::string_view library);
LayoutRef listLayout(std::string_view elementClass, std::string_view library);
// A list holding items, its backing array padded with nulls up to capacity.
ClassRef makeList(const LayoutRef& layout, std::vector<Value> items, size_t capacity,
                  int32_t version);
// The first _size elements of a list instance, or nullopt when it is not a well-formed list.
std::optional<std::span<const Value>> listItems(const ClassObject& list);

}  // namespace plat::nrbf
