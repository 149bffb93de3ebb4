#pragma once
// Operations a widget binding may call on a component: a name and a callable taking the
// binding's argument (none, bool, int, float, string or an object reference).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace plat {

enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };

std::string_view argKindName(ArgKind kind);
// "an int", "a float", ... for messages.
std::string argKindPhrase(ArgKind kind);

// The argument of one call; the alternative's index is the ArgKind.
using OperationArg =
    std::variant<std::monostate, bool, int32_t, float, std::string, Ref<GameObject>>;

inline ArgKind argKindOf(const OperationArg& arg) {
    return static_cast<ArgKind>(arg.index());
}

struct Operation {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Called with an argument of kind `arg` (the binding layer checks it).
    std::function<void(Component&, const OperationArg&)> call;
};

// The C++ parameter types an operation may take.
template <class P>
struct ArgTraits {
    static_assert(sizeof(P) == 0,
                  "an operation takes nothing, bool, int, float, std::string, GameObject* or "
                  "Ref<GameObject>");
};
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool from(const OperationArg& a) { return std::get<bool>(a); }
};
template <>
struct ArgTraits<int32_t> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int32_t from(const OperationArg& a) { return std::get<int32_t>(a); }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float from(const OperationArg& a) { return std::get<float>(a); }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::string& from(const OperationArg& a) { return std::get<std::string>(a); }
};
template <>
struct ArgTraits<Ref<GameObject>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static Ref<GameObject> from(const OperationArg& a) { return std::get<Ref<GameObject>>(a); }
};
template <>
struct ArgTraits<GameObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObject* from(const OperationArg& a) { return std::get<Ref<GameObject>>(a).get(); }
};

namespace detail {
template <class... A>
struct FirstArg {
    using type = void;
};
template <class A>
struct FirstArg<A> {
    using type = std::remove_cvref_t<A>;
};

template <class T, class Self, class... A, class Fn>
Operation operationFrom(std::string name, Fn fn) {
    static_assert(sizeof...(A) <= 1, "an operation takes at most one argument");
    Operation op;
    op.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
        op.arg = ArgKind::None;
        op.call = [fn](Component& c, const OperationArg&) { (static_cast<Self&>(c).*fn)(); };
    } else {
        using P = typename FirstArg<A...>::type;
        op.arg = ArgTraits<P>::kind;
        op.call = [fn](Component& c, const OperationArg& a) {
            (static_cast<Self&>(c).*fn)(ArgTraits<P>::from(a));
        };
    }
    return op;
}
}  // namespace detail

// An operation from a member function of T (or of a base of T) with at most one parameter;
// a return value is dropped.
template <class T, class C, class R, class... A>
requires std::is_base_of_v<C, T> Operation makeOperation(std::string name, R (C::*fn)(A...)) {
    return detail::operationFrom<T, T, A...>(std::move(name), fn);
}
template <class T, class C, class R, class... A>
requires std::is_base_of_v<C, T> Operation makeOperation(std::string name, R (C::*fn)(A...) const) {
    return detail::operationFrom<T, const T, A...>(std::move(name), fn);
}

// An operation from a static function of the type (at most one parameter): a widget calls
// it through the type's component placed in the scene.
template <class T, class R, class... A>
Operation makeOperation(std::string name, R (*fn)(A...)) {
    static_assert(sizeof...(A) <= 1, "an operation takes at most one argument");
    Operation op;
    op.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
        op.arg = ArgKind::None;
        op.call = [fn](Component&, const OperationArg&) { fn(); };
    } else {
        using P = typename detail::FirstArg<A...>::type;
        op.arg = ArgTraits<P>::kind;
        op.call = [fn](Component&, const OperationArg& a) { fn(ArgTraits<P>::from(a)); };
    }
    return op;
}

}  // namespace plat
