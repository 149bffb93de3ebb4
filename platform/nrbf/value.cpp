/*
 * Implements the building, inspection and type checking of value trees. Primitive values travel as
 * zero-extended raw bits, while primitive arrays keep a typed vector and convert to that form one
 * element at a time. Layouts drive the rest: makeObject fills an instance's slots in member order,
 * member looks a slot up by name, and fits compares a value with a declared type. The list helpers
 * are built on these, with listLayout fixing the slot order that makeList then fills by index.
 */
#include "platform/nrbf/value.h"

#include <algorithm>
#include <bit>
#include <type_traits>
#include <utility>

namespace plat::nrbf {

// Takes the raw code so that a byte can be checked before it is treated as a PrimitiveType. 0, 3
// to 5 and anything above 16 are refused.
bool isSupportedPrimitive(uint8_t code) {
    switch (code) {
        case 1:
        case 2:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            return true;
        default:
            return false;
    }
}

std::string_view primitiveTypeName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
    }
    return "?";
}

// Goes through a 32-bit integer so the upper half of bits is zero: 1.0f is stored as 0x3F800000.
// Bitwise equality relies on that.
Primitive Primitive::single(float v) {
    return {PrimitiveType::Single, std::bit_cast<uint32_t>(v)};
}
Primitive Primitive::float64(double v) {
    return {PrimitiveType::Double, std::bit_cast<uint64_t>(v)};
}
float Primitive::asSingle() const {
    return std::bit_cast<float>(uint32_t(bits));
}
double Primitive::asDouble() const {
    return std::bit_cast<double>(bits);
}

// Like the other factories here, sets only the fields its kind uses. The rest keep their defaults,
// so two equal types also compare equal field by field.
TypeInfo TypeInfo::primitiveOf(PrimitiveType type) {
    TypeInfo t = of(BinaryType::Primitive);
    t.primitive = type;
    return t;
}
TypeInfo TypeInfo::systemClass(std::string name) {
    TypeInfo t = of(BinaryType::SystemClass);
    t.className = std::move(name);
    return t;
}
TypeInfo TypeInfo::classOf(std::string name, std::string library) {
    TypeInfo t = of(BinaryType::Class);
    t.className = std::move(name);
    t.library = std::move(library);
    return t;
}
TypeInfo TypeInfo::primitiveArray(PrimitiveType type) {
    TypeInfo t = of(BinaryType::PrimitiveArray);
    t.primitive = type;
    return t;
}

// The library is left out, so classes of the same name from two libraries give the same text.
std::string TypeInfo::describe() const {
    switch (kind) {
        case BinaryType::Primitive:
            return "Primitive(" + std::string(primitiveTypeName(primitive)) + ")";
        case BinaryType::String:
            return "String";
        case BinaryType::Object:
            return "Object";
        case BinaryType::SystemClass:
            return "SystemClass(" + className + ")";
        case BinaryType::Class:
            return "Class(" + className + ")";
        case BinaryType::ObjectArray:
            return "ObjectArray";
        case BinaryType::StringArray:
            return "StringArray";
        case BinaryType::PrimitiveArray:
            return "PrimitiveArray(" + std::string(primitiveTypeName(primitive)) + ")";
    }
    return "?";
}

// A linear search; if a name occurs twice, the first index wins.
int ClassLayout::indexOf(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == member) return int(i);
    }
    return -1;
}

std::string_view kindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Primitive:
            return "primitive";
        case Kind::String:
            return "string";
        case Kind::Class:
            return "class instance";
        case Kind::PrimitiveArray:
            return "primitive array";
        case Kind::StringArray:
            return "string array";
        case Kind::ObjectArray:
            return "object array";
    }
    return "?";
}

// Gives nullptr as well when there is no layout, or when values is shorter than the layout and has
// no slot at that index.
const Value* ClassObject::member(std::string_view name) const {
    int i = layout ? layout->indexOf(name) : -1;
    return i < 0 || size_t(i) >= values.size() ? nullptr : &values[size_t(i)];
}
Value* ClassObject::member(std::string_view name) {
    // as_const selects the const overload; without it this would call itself. Dropping const again
    // is fine because this object is not const here.
    return const_cast<Value*>(std::as_const(*this).member(name));
}

namespace {

// Picks the vector type that stands for each primitive kind. Kinds that share a type, such as
// Int64, TimeSpan and DateTime, are told apart only by the array's type_. The parenthesized size
// makes that many zero elements.
PrimitiveArray::Storage storageFor(PrimitiveType type, size_t size) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
            return std::vector<uint8_t>(size);
        case PrimitiveType::SByte:
            return std::vector<int8_t>(size);
        case PrimitiveType::Int16:
            return std::vector<int16_t>(size);
        case PrimitiveType::UInt16:
            return std::vector<uint16_t>(size);
        case PrimitiveType::Int32:
            return std::vector<int32_t>(size);
        case PrimitiveType::UInt32:
            return std::vector<uint32_t>(size);
        case PrimitiveType::Int64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return std::vector<int64_t>(size);
        case PrimitiveType::UInt64:
            return std::vector<uint64_t>(size);
        case PrimitiveType::Single:
            return std::vector<float>(size);
        case PrimitiveType::Double:
            return std::vector<double>(size);
    }
    return std::vector<int32_t>(size);
}

}  // namespace

PrimitiveArray::PrimitiveArray(PrimitiveType type, size_t size)
    : type_(type), storage_(storageFor(type, size)) {}

size_t PrimitiveArray::size() const {
    return std::visit([](const auto& v) { return v.size(); }, storage_);
}

// Rebuilds a Primitive from the typed element, tagged with type_ because the storage type alone
// does not identify the kind. i is not checked against the size.
Primitive PrimitiveArray::at(size_t i) const {
    return std::visit(
        [&](const auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            uint64_t bits;
            if constexpr (std::is_same_v<T, float>) {
                bits = std::bit_cast<uint32_t>(v[i]);
            } else if constexpr (std::is_same_v<T, double>) {
                bits = std::bit_cast<uint64_t>(v[i]);
            } else {
                // Converts to the unsigned type of the same width before widening, so a negative
                // value is not sign-extended. An Int16 of -2 gives 0xFFFE, the same bits as
                // Primitive::int16(-2), and the two compare equal.
                bits = uint64_t(std::make_unsigned_t<T>(v[i]));
            }
            return Primitive{type_, bits};
        },
        storage_);
}

namespace {
// What an untyped object array's elements are.
const TypeInfo kObjectType = TypeInfo::object();
}  // namespace

const TypeInfo& ObjectArray::objectType() {
    return kObjectType;
}

// Object is stored as no type at all, so isTyped is false for it however it was set. fits depends
// on this to recognize a plain object array.
void ObjectArray::setElementType(TypeInfo type) {
    if (type.kind == BinaryType::Object) {
        typed_.reset();
    } else {
        typed_ = std::make_shared<const TypeInfo>(std::move(type));
    }
}

bool fits(const TypeInfo& type, const Value& value) {
    // Settles null for all kinds at once, so the cases below see only non-null values.
    if (value.isNull()) return type.kind != BinaryType::Primitive;
    switch (type.kind) {
        case BinaryType::Primitive: {
            auto* p = value.primitive();
            // The kinds must match exactly: an Int32 does not fit an Int64 slot.
            return p && p->type == type.primitive;
        }
        case BinaryType::String:
            return value.kind() == Kind::String;
        case BinaryType::Object:
            return true;
        case BinaryType::SystemClass: {
            auto* o = value.object();
            return o && o->layout->isSystem() && o->layout->name == type.className;
        }
        case BinaryType::Class: {
            // A class instance is decided here by name and library; only other values go on to the
            // array rule.
            if (auto* o = value.object()) {
                return o->layout->name == type.className && o->layout->library == type.library;
            }
            auto* a = value.objectArray();
            std::string_view name = type.className;
            // For a slot of class "X[]", the value must be an array whose element type is Class
            // "X" of the same library. Only the declared element type is compared; the elements
            // themselves are not visited.
            if (!a || !name.ends_with("[]")) return false;
            const TypeInfo& e = a->elementType();
            return e.kind == BinaryType::Class && e.library == type.library &&
                   e.className == name.substr(0, name.size() - 2);
        }
        case BinaryType::ObjectArray: {
            auto* a = value.objectArray();
            // A typed array does not fit here, even though it is also an ObjectArray; it belongs
            // in a Class slot named "X[]".
            return a && !a->isTyped();
        }
        case BinaryType::StringArray:
            return value.kind() == Kind::StringArray;
        case BinaryType::PrimitiveArray: {
            auto* a = value.primitiveArray();
            return a && a->elementType() == type.primitive;
        }
    }
    return false;
}

// The layout must not be null, since its name is read at once. A replacement keeps the old
// position, and instances already made keep the layout they point at.
void Schema::add(LayoutRef layout) {
    for (auto& c : classes_) {
        if (c->library == layout->library && c->name == layout->name) {
            c = std::move(layout);
            return;
        }
    }
    classes_.push_back(std::move(layout));
}

// The result points into classes_, so a later add may invalidate it by growing the vector. Copy
// the LayoutRef to keep it longer.
const LayoutRef* Schema::find(std::string_view library, std::string_view name) const {
    for (auto& c : classes_) {
        if (c->library == library && c->name == name) return &c;
    }
    return nullptr;
}

StringRef makeString(std::string text) {
    return std::make_shared<std::string>(std::move(text));
}

// Zero bits are the zero of each primitive kind, 0.0 and false included. Every other kind gives
// Null, including a class type whose layout is a struct.
Value defaultValue(const TypeInfo& type) {
    if (type.kind == BinaryType::Primitive) return Primitive{type.primitive, 0};
    return {};
}

ClassRef makeObject(LayoutRef layout) {
    auto object = std::make_shared<ClassObject>();
    object->values.reserve(layout->members.size());
    for (auto& m : layout->members)
        object->values.push_back(defaultValue(m.type));
    // Moved last, because the loop above still reads the members through layout.
    object->layout = std::move(layout);
    return object;
}

// For element class "Item" and library "Game" this gives "System.Collections.Generic.List`1[[Item,
// Game]]".
std::string listClassName(std::string_view elementClass, std::string_view library) {
    std::string name = "System.Collections.Generic.List`1[[";
    name += elementClass;
    name += ", ";
    name += library;
    name += "]]";
    return name;
}

// library stays empty, which makes the list a system class, so a slot for it needs
// TypeInfo::systemClass with this name. The "[]" on the type of _items is what fits and makeList
// use to get back to the element class.
LayoutRef listLayout(std::string_view elementClass, std::string_view library) {
    auto layout = std::make_shared<ClassLayout>();
    layout->name = listClassName(elementClass, library);
    layout->members = {
        {"_items", TypeInfo::classOf(std::string(elementClass) + "[]", std::string(library))},
        {"_size", TypeInfo::primitiveOf(PrimitiveType::Int32)},
        {"_version", TypeInfo::primitiveOf(PrimitiveType::Int32)},
    };
    return layout;
}

// The layout must have the shape listLayout gives: at least three members in that order, the first
// with a class name ending in "[]". Items are not checked against the element type.
ClassRef makeList(const LayoutRef& layout, std::vector<Value> items, size_t capacity,
                  int32_t version) {
    auto list = makeObject(layout);
    auto array = std::make_shared<ObjectArray>();
    std::string_view itemsType = layout->members.at(0).type.className;
    // Cuts the "[]" off again: "Item[]" becomes "Item", the type of a single element.
    array->setElementType(TypeInfo::classOf(std::string(itemsType.substr(0, itemsType.size() - 2)),
                                            layout->members[0].type.library));
    int32_t size = int32_t(items.size());
    array->items.reserve(std::max(items.size(), capacity));
    for (Value& v : items)
        array->items.push_back(std::move(v));
    // The added slots are Null. Three items with capacity 4 give four entries and a _size of 3; a
    // capacity below the item count is raised to it.
    array->items.resize(std::max(items.size(), capacity));
    list->values[0] = std::move(array);
    list->values[1] = Primitive::int32(size);
    list->values[2] = Primitive::int32(version);
    return list;
}

// Finds the members by name, so their order does not matter here. The span views the backing array
// without owning it, so it holds only while that array lives and its items are not resized.
std::optional<std::span<const Value>> listItems(const ClassObject& list) {
    const Value* items = list.member("_items");
    const Value* size = list.member("_size");
    if (!items || !size || !items->objectArray() || !size->primitive() ||
        size->primitive()->type != PrimitiveType::Int32) {
        return std::nullopt;
    }
    const auto& all = items->objectArray()->items;
    int32_t n = size->primitive()->asInt32();
    // The sign is tested before the cast, which would turn -1 into a huge size. A _size equal to
    // the array's length is valid, and 0 gives an empty span rather than nullopt.
    if (n < 0 || size_t(n) > all.size()) return std::nullopt;
    return std::span<const Value>(all.data(), size_t(n));
}

}  // namespace plat::nrbf
