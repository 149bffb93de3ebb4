#pragma once
// Authored fields: the kinds of value a scene, prefab or asset file may give a field, the
// description of a field's type that the loader checks a file against, and the traits that
// derive that description from a registered member's C++ type.
//
//   C++ member type              kind       JSON
//   bool                         Bool       true
//   any integer type             Int        3 (range-checked against the C++ type)
//   float, double                Float      2.5 or 2
//   std::string                  String     "text"
//   glm::vec2, glm::vec3         Vector2/3  [x, y] / [x, y, z]
//   Color                        Color      [r, g, b] or [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA"
//   LayerMask                    LayerMask  ["Player", "Zombie"] or 1536
//   an enum with enumNames(E)    Enum       "Fast" (by name)
//   std::vector<U>               List       [u, u, ...]
//   std::shared_ptr<A> (A: Asset) Asset     an id (looked up in A's folder) or {"folder": "Items",
//   "id": 3} Ref<GameObject>              Object     "Path/From/Root" or an authored id; null
//   Ref<T> (T: component/interface) Component  a path or id (the first T there), or
//                                          {"object": path-or-id, "component": "TypeName"}; null
//   WidgetBindings               Bindings   {"click": [binding, ...], ...} (see binding.h)
//   PrefabRef                    Prefab     "Crate" (a prefab's name); null (see prefab_ref.h)
//   Gradient                     Gradient   {"mode": ..., "colorKeys": [...], "alphaKeys": [...]}
//                                           (see gradient.h)
//   AnimationCurve               Curve      [{"time": 0, "value": 1, ...}, ...] (see curve.h)
//   a struct with recordFields(R*) Record   {"title": "Fever", "duration": 60} (below)
//
// An enum names its values through a function found by argument-dependent lookup:
//   enum class Mode { Slow, Fast };
//   inline plat::EnumNames enumNames(Mode) { return {{"Slow", 0}, {"Fast", 1}}; }
//
// A plain struct authored in place (an element of a component's list of records, say) names
// its fields the same way; keys a file leaves out keep the struct's own defaults:
//   struct Wave { int count = 1; std::string title; };
//   inline plat::RecordFields<Wave> recordFields(Wave*) {
//       return plat::RecordFields<Wave>().field("count", &Wave::count)
//           .field("title", &Wave::title);
//   }

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/asset.h"
#include "platform/core/binding.h"
#include "platform/core/color.h"
#include "platform/core/curve.h"
#include "platform/core/game_object.h"
#include "platform/core/gradient.h"
#include "platform/core/layers.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"

namespace plat {

enum class FieldKind : uint8_t {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Color,
    LayerMask,
    Enum,
    List,
    Asset,
    Object,
    Component,
    Bindings,
    Record,
    Prefab,
    Gradient,
    Curve,
};

using EnumNames = std::vector<std::pair<std::string, int64_t>>;

struct FieldType {
    FieldType() = default;
    FieldType(FieldKind k) : kind(k) {}

    FieldKind kind = FieldKind::Bool;
    std::shared_ptr<const FieldType> element;    // List: the element type
    std::shared_ptr<const EnumNames> enumNames;  // Enum: the authored names and their values
    int64_t min = 0;                             // Int: the C++ type's range
    int64_t max = 0;
    // Asset: the asset class (Asset itself: any kind). Component: the class or interface.
    std::type_index target = typeid(void);
    // Component: the first component of the C++ type on an object, and whether a component
    // found by its registered name is of the C++ type.
    std::function<Component*(const GameObject&)> findComponent;
    std::function<bool(Component&)> accepts;
    // Record: the names and types of its fields, in declaration order.
    std::shared_ptr<const std::vector<std::pair<std::string, FieldType>>> recordFields;

    // For messages: "a number", "a list of integers", ...
    std::string describe() const;
};

// A value read from a file, of the alternative that the field's kind names (Enum as its
// int64_t value, Int as int64_t; null references as null Refs and pointers; a Record as a
// List in the order of its fields, monostate where the file left one out).
struct FieldValue {
    using List = std::vector<FieldValue>;
    std::variant<std::monostate, bool, int64_t, float, std::string, glm::vec2, glm::vec3, Color,
                 LayerMask, List, std::shared_ptr<Asset>, Ref<GameObject>, Ref<Component>,
                 WidgetBindings, PrefabRef, Gradient, AnimationCurve>
        data;
};

namespace detail {
template <class A>
A fieldAs(const FieldValue& v) {
    auto p = std::get_if<A>(&v.data);
    return p ? *p : A{};
}
}  // namespace detail

template <class T>
struct FieldTraits {
    static_assert(sizeof(T) == 0, "this C++ type cannot be an authored field (see field.h)");
};

template <>
struct FieldTraits<bool> {
    static FieldType type() { return {FieldKind::Bool}; }
    static bool get(const FieldValue& v) { return detail::fieldAs<bool>(v); }
    static FieldValue put(bool v) { return {v}; }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldTraits<T> {
    static FieldType type() {
        FieldType t{FieldKind::Int};
        t.min = static_cast<int64_t>(std::numeric_limits<T>::min());
        t.max = std::numeric_limits<T>::max() > static_cast<uint64_t>(INT64_MAX)
                    ? INT64_MAX
                    : static_cast<int64_t>(std::numeric_limits<T>::max());
        return t;
    }
    static T get(const FieldValue& v) { return static_cast<T>(detail::fieldAs<int64_t>(v)); }
    static FieldValue put(T v) { return {static_cast<int64_t>(v)}; }
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldTraits<T> {
    static FieldType type() { return {FieldKind::Float}; }
    static T get(const FieldValue& v) { return static_cast<T>(detail::fieldAs<float>(v)); }
    static FieldValue put(T v) { return {static_cast<float>(v)}; }
};

template <>
struct FieldTraits<std::string> {
    static FieldType type() { return {FieldKind::String}; }
    static std::string get(const FieldValue& v) { return detail::fieldAs<std::string>(v); }
    static FieldValue put(const std::string& v) { return {v}; }
};

template <>
struct FieldTraits<glm::vec2> {
    static FieldType type() { return {FieldKind::Vector2}; }
    static glm::vec2 get(const FieldValue& v) { return detail::fieldAs<glm::vec2>(v); }
    static FieldValue put(const glm::vec2& v) { return {v}; }
};

template <>
struct FieldTraits<glm::vec3> {
    static FieldType type() { return {FieldKind::Vector3}; }
    static glm::vec3 get(const FieldValue& v) { return detail::fieldAs<glm::vec3>(v); }
    static FieldValue put(const glm::vec3& v) { return {v}; }
};

template <>
struct FieldTraits<Color> {
    static FieldType type() { return {FieldKind::Color}; }
    static Color get(const FieldValue& v) { return detail::fieldAs<Color>(v); }
    static FieldValue put(const Color& v) { return {v}; }
};

template <>
struct FieldTraits<LayerMask> {
    static FieldType type() { return {FieldKind::LayerMask}; }
    static LayerMask get(const FieldValue& v) { return detail::fieldAs<LayerMask>(v); }
    static FieldValue put(const LayerMask& v) { return {v}; }
};

template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static FieldType type() {
        static_assert(
            requires {
                { enumNames(E{}) } -> std::convertible_to<EnumNames>;
            },
            "declare `plat::EnumNames enumNames(E)` next to the enum");
        FieldType t{FieldKind::Enum};
        t.enumNames = std::make_shared<const EnumNames>(enumNames(E{}));
        return t;
    }
    static E get(const FieldValue& v) { return static_cast<E>(detail::fieldAs<int64_t>(v)); }
    static FieldValue put(E v) { return {static_cast<int64_t>(v)}; }
};

template <class U>
struct FieldTraits<std::vector<U>> {
    static FieldType type() {
        FieldType t{FieldKind::List};
        t.element = std::make_shared<const FieldType>(FieldTraits<U>::type());
        return t;
    }
    static FieldValue put(const std::vector<U>& v) {
        FieldValue::List list;
        list.reserve(v.size());
        for (const auto& e : v)
            list.push_back(FieldTraits<U>::put(e));
        return {std::move(list)};
    }
    static std::vector<U> get(const FieldValue& v) {
        std::vector<U> out;
        if (auto list = std::get_if<FieldValue::List>(&v.data)) {
            out.reserve(list->size());
            for (const FieldValue& e : *list)
                out.push_back(FieldTraits<U>::get(e));
        }
        return out;
    }
};

template <class A>
requires std::is_base_of_v<Asset, A>
struct FieldTraits<std::shared_ptr<A>> {
    static FieldType type() {
        FieldType t{FieldKind::Asset};
        t.target = typeid(A);
        return t;
    }
    static FieldValue put(const std::shared_ptr<A>& v) {
        // Assets are shared read-only; a field may hold one as const.
        return {std::const_pointer_cast<Asset>(std::shared_ptr<const Asset>(v))};
    }
    static std::shared_ptr<A> get(const FieldValue& v) {
        return std::dynamic_pointer_cast<A>(detail::fieldAs<std::shared_ptr<Asset>>(v));
    }
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static FieldType type() { return {FieldKind::Object}; }
    static Ref<GameObject> get(const FieldValue& v) { return detail::fieldAs<Ref<GameObject>>(v); }
    static FieldValue put(const Ref<GameObject>& v) { return {v}; }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static FieldType type() {
        FieldType t{FieldKind::Component};
        t.target = typeid(T);
        t.findComponent = [](const GameObject& o) -> Component* {
            return dynamic_cast<Component*>(o.getComponent<T>());
        };
        t.accepts = [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; };
        return t;
    }
    static Ref<T> get(const FieldValue& v) {
        return detail::fieldAs<Ref<Component>>(v).template as<T>();
    }
    static FieldValue put(const Ref<T>& v) {
        return {Ref<Component>(dynamic_cast<Component*>(v.get()))};
    }
};

template <>
struct FieldTraits<WidgetBindings> {
    static FieldType type() { return {FieldKind::Bindings}; }
    static WidgetBindings get(const FieldValue& v) { return detail::fieldAs<WidgetBindings>(v); }
    static FieldValue put(const WidgetBindings& v) { return {v}; }
};

template <>
struct FieldTraits<PrefabRef> {
    static FieldType type() { return {FieldKind::Prefab}; }
    static PrefabRef get(const FieldValue& v) { return detail::fieldAs<PrefabRef>(v); }
    static FieldValue put(const PrefabRef& v) { return {v}; }
};

template <>
struct FieldTraits<Gradient> {
    static FieldType type() { return {FieldKind::Gradient}; }
    static Gradient get(const FieldValue& v) { return detail::fieldAs<Gradient>(v); }
    static FieldValue put(const Gradient& v) { return {v}; }
};

template <>
struct FieldTraits<AnimationCurve> {
    static FieldType type() { return {FieldKind::Curve}; }
    static AnimationCurve get(const FieldValue& v) { return detail::fieldAs<AnimationCurve>(v); }
    static FieldValue put(const AnimationCurve& v) { return {v}; }
};

// The fields of an authored struct, for its recordFields function (see the top).
template <class R>
class RecordFields {
  public:
    template <class M>
    RecordFields& field(std::string name, M R::*member) {
        types_->emplace_back(std::move(name), FieldTraits<M>::type());
        setters_.push_back(
            [member](R& r, const FieldValue& v) { r.*member = FieldTraits<M>::get(v); });
        getters_.push_back([member](const R& r) { return FieldTraits<M>::put(r.*member); });
        return *this;
    }
    std::shared_ptr<const std::vector<std::pair<std::string, FieldType>>> types() const {
        return types_;
    }
    // Sets the fields a record value holds; the others keep what `out` had.
    void apply(R& out, const FieldValue& v) const {
        auto list = std::get_if<FieldValue::List>(&v.data);
        if (!list) return;
        for (size_t i = 0; i < list->size() && i < setters_.size(); ++i) {
            if (!std::holds_alternative<std::monostate>((*list)[i].data))
                setters_[i](out, (*list)[i]);
        }
    }

    // Every field's value, in the form apply takes.
    FieldValue values(const R& r) const {
        FieldValue::List list;
        list.reserve(getters_.size());
        for (auto& get : getters_)
            list.push_back(get(r));
        return {std::move(list)};
    }

  private:
    std::shared_ptr<std::vector<std::pair<std::string, FieldType>>> types_ =
        std::make_shared<std::vector<std::pair<std::string, FieldType>>>();
    std::vector<std::function<void(R&, const FieldValue&)>> setters_;
    std::vector<std::function<FieldValue(const R&)>> getters_;
};

template <class R>
concept AuthoredRecord = std::is_class_v<R> && requires(R* r) {
    { recordFields(r) } -> std::same_as<RecordFields<R>>;
};

template <class R>
requires AuthoredRecord<R>
struct FieldTraits<R> {
    static FieldType type() {
        FieldType t{FieldKind::Record};
        t.recordFields = recordFields(static_cast<R*>(nullptr)).types();
        return t;
    }
    static R get(const FieldValue& v) {
        R out{};
        recordFields(static_cast<R*>(nullptr)).apply(out, v);
        return out;
    }
    static FieldValue put(const R& r) { return recordFields(static_cast<R*>(nullptr)).values(r); }
};

}  // namespace plat
