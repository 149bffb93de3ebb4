/*
 * Pins down how Value tells kinds and nulls apart, compares, shares storage and prints. A null can
 * carry a kind, so kind and nullness are checked separately. Copies share one array and see
 * changes made through each other, whereas equality goes by content; the tests therefore compare
 * values for content and pointers for identity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/value.h"

using plat::Value;
using K = plat::Value::Kind;

namespace {

TEST(ValueTest, KindsAreExact) {
    struct Case {
        Value v;
        K kind;
        bool null;
    };
    const Case cases[] = {
        {Value(), K::Null, true},
        {Value(true), K::Bool, false},
        {Value::byte(200), K::Byte, false},
        {Value(200), K::Int, false},
        {Value(1.5f), K::Float, false},
        {Value("text"), K::String, false},
        {Value::nullOf(K::String), K::String, true},
        {Value(glm::vec3(1, 2, 3)), K::Vector3, false},
        {Value(glm::quat(1, 0, 0, 0)), K::Quaternion, false},
        {Value(plat::IntArray{1, -1}), K::IntArray, false},
        {Value::nullOf(K::IntArray), K::IntArray, true},
        {Value(plat::StringArray{"a"}), K::StringArray, false},
        {Value(plat::Vector3Array{{0, 0, 0}}), K::Vector3Array, false},
        {Value(plat::ValueArray{Value(1), Value()}), K::Array, false},
        {Value::nullOf(K::Array), K::Array, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.debugString());
        EXPECT_EQ(c.v.kind(), c.kind);
        EXPECT_EQ(c.v.isNull(), c.null);
        // Comparing a value with itself runs equality on each row's kind, typed nulls included.
        EXPECT_EQ(c.v, c.v);
    }
    // A byte is not an int, and typed reads refuse the other kinds.
    EXPECT_NE(Value::byte(3), Value(3));
    // A typed read answers with a pointer, null when the kind differs, so an int is not converted
    // to a byte.
    EXPECT_EQ(Value(3).asByte(), nullptr);
    EXPECT_EQ(Value::nullOf(K::String).asString(), nullptr);
    // A null string, an empty string and a null without a kind are three different values.
    EXPECT_NE(Value::nullOf(K::String), Value(""));
    EXPECT_NE(Value::nullOf(K::String), Value());
}

TEST(ValueTest, EqualityIsDeepAndArraysAreShared) {
    Value a(plat::ValueArray{Value("id"), Value(plat::IntArray{1, 2}), Value()});
    Value b(plat::ValueArray{Value("id"), Value(plat::IntArray{1, 2}), Value()});
    EXPECT_EQ(a, b);
    // Copying takes a share of the same array, while b was built apart and keeps its own, so the
    // write below reaches shared but not b.
    Value shared = a;
    (*a.asArray())[2] = Value(9);
    EXPECT_EQ(shared, a);  // the copy sees the change
    EXPECT_NE(a, b);
    float nan = std::nanf("");
    // A NaN float differs from itself under ==, but Value equality holds for it.
    EXPECT_EQ(Value(nan), Value(nan));
}

TEST(ValueTest, ArrayViewsSeeTheSharedArrayWithoutTakingAShare) {
    Value a(plat::ValueArray{Value(1)});
    EXPECT_EQ(a.shareCount(), 1);
    Value copy = a;
    std::shared_ptr<plat::ValueArray> held = a.asArray();
    EXPECT_EQ(a.arrayData(), held.get());
    EXPECT_EQ(copy.arrayData(), held.get());
    EXPECT_EQ(a.shareCount(), 3);  // a, copy and held; looking took no share
    Value ints(plat::IntArray{4});
    EXPECT_EQ(ints.intArrayData(), ints.asIntArray().get());
    // The temporary Value lives until the whole comparison is done, which keeps the raw pointer
    // valid.
    EXPECT_EQ(Value(plat::StringArray{"s"}).stringArrayData()->at(0), "s");
    EXPECT_EQ(Value(plat::Vector3Array{{1, 2, 3}}).vector3ArrayData()->size(), 1u);
    // Null arrays and other kinds give nothing.
    EXPECT_EQ(Value::nullOf(K::Array).arrayData(), nullptr);
    EXPECT_EQ(Value::nullOf(K::Array).shareCount(), 0);
    EXPECT_EQ(ints.arrayData(), nullptr);
    EXPECT_EQ(Value(3).shareCount(), 0);

    // Copies of a string share its text, which none can change.
    Value text("text");
    Value textCopy = text;
    EXPECT_EQ(textCopy.asString(), text.asString());
    EXPECT_EQ(text, Value(std::string("text")));
    EXPECT_NE(Value(static_cast<const char*>(nullptr)), Value(""));
}

TEST(ValueTest, DebugString) {
    Value v(plat::ValueArray{Value(1), Value::byte(2), Value("x"), Value::nullOf(K::String),
                             Value(plat::IntArray{3}), Value(true)});
    // The b: prefix keeps a byte 2 from printing like an int 2, and a typed null names its kind.
    EXPECT_EQ(v.debugString(), "[1, b:2, \"x\", null:string, [3], true]");
}

}  // namespace
