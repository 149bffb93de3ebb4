#pragma once
// plat::Value: the one value type of remote-call arguments and of the game's object slots.
// Kinds are exact (a byte stays a byte). Strings and arrays may be null; arrays are held by
// shared pointer, so copies of a value share one array, as object slots do. A string's text is
// held the same way but never changes, so copies share it unseen. A value takes 24 bytes: an
// item record of four values is one small block (a world save holds tens of thousands).

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace plat {

class Value;
using IntArray = std::vector<int32_t>;
using StringArray = std::vector<std::string>;
using Vector3Array = std::vector<glm::vec3>;
using ValueArray = std::vector<Value>;

class Value {
public:
    enum class Kind : uint8_t {
        Null,
        Bool,
        Byte,
        Int,
        Float,
        String,
        Vector3,
        Quaternion,
        IntArray,
        StringArray,
        Vector3Array,
        Array,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int32_t i) : data_(i) {}
    Value(float f) : data_(f) {}
    Value(std::string s) : data_(Str{std::make_shared<const std::string>(std::move(s))}) {}
    Value(const char* s) : data_(Str{s ? std::make_shared<const std::string>(s) : nullptr}) {}
    Value(glm::vec3 v) : data_(v) {}
    Value(glm::quat q) : data_(q) {}
    Value(std::shared_ptr<IntArray> a) : data_(std::move(a)) {}
    Value(std::shared_ptr<StringArray> a) : data_(std::move(a)) {}
    Value(std::shared_ptr<Vector3Array> a) : data_(std::move(a)) {}
    Value(std::shared_ptr<ValueArray> a) : data_(std::move(a)) {}
    // Building arrays from lists of elements.
    Value(IntArray a) : data_(std::make_shared<IntArray>(std::move(a))) {}
    Value(StringArray a) : data_(std::make_shared<StringArray>(std::move(a))) {}
    Value(Vector3Array a) : data_(std::make_shared<Vector3Array>(std::move(a))) {}
    Value(ValueArray a) : data_(std::make_shared<ValueArray>(std::move(a))) {}

    static Value byte(uint8_t b) {
        Value v;
        v.data_ = Byte{b};
        return v;
    }
    // A null of a string or array kind (a plain null is Value()).
    static Value nullOf(Kind kind);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    // A plain null, or a null string or array.
    bool isNull() const;
    bool is(Kind k) const { return kind() == k; }

    // Typed reads: null when the kind differs (and for null strings and arrays).
    const bool* asBool() const { return std::get_if<bool>(&data_); }
    const uint8_t* asByte() const;
    const int32_t* asInt() const { return std::get_if<int32_t>(&data_); }
    const float* asFloat() const { return std::get_if<float>(&data_); }
    const std::string* asString() const;
    const glm::vec3* asVector3() const { return std::get_if<glm::vec3>(&data_); }
    const glm::quat* asQuaternion() const { return std::get_if<glm::quat>(&data_); }
    std::shared_ptr<IntArray> asIntArray() const { return getArray<IntArray>(); }
    std::shared_ptr<StringArray> asStringArray() const { return getArray<StringArray>(); }
    std::shared_ptr<Vector3Array> asVector3Array() const { return getArray<Vector3Array>(); }
    std::shared_ptr<ValueArray> asArray() const { return getArray<ValueArray>(); }

    // The array itself without taking a share of it (nullptr when the kind differs or the
    // array is null), for code that only looks, such as a save walking every item record.
    const IntArray* intArrayData() const { return peekArray<IntArray>(); }
    const StringArray* stringArrayData() const { return peekArray<StringArray>(); }
    const Vector3Array* vector3ArrayData() const { return peekArray<Vector3Array>(); }
    const ValueArray* arrayData() const { return peekArray<ValueArray>(); }
    // How many holders (values and shared pointers) share this value's array; 0 for a null
    // array and for the other kinds.
    long shareCount() const;

    // Deep equality: same kind, same contents (floats compared by value; NaN equals NaN of
    // the same bits so a value always equals itself).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // A short readable form for logs and test failures, e.g. [1, "a", null, b:3].
    std::string debugString() const;

    static const char* kindName(Kind kind);

private:
    struct Byte {
        uint8_t b;
    };
    struct Str {
        std::shared_ptr<const std::string> s;  // null for a null string
    };
    template <class A>
    std::shared_ptr<A> getArray() const {
        auto p = std::get_if<std::shared_ptr<A>>(&data_);
        return p ? *p : nullptr;
    }
    template <class A>
    const A* peekArray() const {
        auto p = std::get_if<std::shared_ptr<A>>(&data_);
        return p ? p->get() : nullptr;
    }

    std::variant<std::monostate, bool, Byte, int32_t, float, Str, glm::vec3, glm::quat,
                 std::shared_ptr<IntArray>, std::shared_ptr<StringArray>,
                 std::shared_ptr<Vector3Array>, std::shared_ptr<ValueArray>>
        data_;
};

}  // namespace plat
