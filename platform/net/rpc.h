#pragma once
// Remote-call handlers, registered per component type by method name and argument
// signature (two signatures may share a name), each with the rule of who may send it. The
// handlers of a type are its RpcTable, kept in the type's slot of the component registry;
// handlers registered on a base type reach derived types too. Inside a type's block:
//
//   PLAT_COMPONENT(PlayerController) {
//       plat::net::rpcHandlers(type)
//           .on("takeDamageRpc", &PlayerController::takeDamageRpc)          // anyone
//           .on("DieRpc", &PlayerController::DieRpc, plat::net::RpcRule::owner());
//   }
//
// Handler parameters map to value kinds: bool, uint8_t (byte), int32_t, float, std::string or
// std::optional<std::string> (string; null as empty or nullopt), glm::vec3, glm::quat,
// std::shared_ptr<IntArray|StringArray|Vector3Array|ValueArray> (null arrays as nullptr), and
// plat::Value for an argument of any kind. A last `const RpcInfo&` parameter gets the sender.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"
#include "platform/net/types.h"

namespace plat::net {

class NetworkView;

// Who may send a handler its calls. A direct local call (offline play, the sender's own
// copy) is always allowed.
struct RpcRule {
    enum class Kind : uint8_t { Anyone, Master, Owner, Custom };
    using Check = std::function<bool(Component& self, const ValueArray& args, const RpcInfo& info)>;
    Kind kind = Kind::Anyone;
    Check check;

    static RpcRule anyone() { return {}; }
    static RpcRule master() { return {Kind::Master, {}}; }
    static RpcRule owner() { return {Kind::Owner, {}}; }
    template <class T>
    static RpcRule custom(
        std::function<bool(T& self, const ValueArray& args, const RpcInfo& info)> fn) {
        return {Kind::Custom,
                [fn = std::move(fn)](Component& c, const ValueArray& a, const RpcInfo& i) {
                    return fn(static_cast<T&>(c), a, i);
                }};
    }
};

// A parameter kind; `Any` accepts every value.
struct ArgKind {
    Value::Kind kind = Value::Kind::Null;
    bool any = false;
};

struct RpcHandler {
    std::string name;
    std::vector<ArgKind> signature;
    RpcRule rule;
    std::function<void(Component& self, const ValueArray& args, const RpcInfo& info)> invoke;

    // Exact kinds; a plain null fits a string or array parameter.
    bool accepts(const ValueArray& args) const;
    bool sameSignatureAs(const RpcHandler& other) const;
};

// The handlers of one component type.
class RpcTable {
  public:
    void add(RpcHandler handler);  // replaces one of the same name and signature
    const std::vector<RpcHandler>& handlers() const { return handlers_; }
    bool hasName(const std::string& name) const;

  private:
    std::vector<RpcHandler> handlers_;
};

std::string signatureText(const std::vector<ArgKind>& signature);
std::string argumentsText(const ValueArray& args);

namespace detail {

template <class P>
struct Param;
#define PLAT_NET_PARAM(TYPE, KIND, READ)                             \
    template <>                                                      \
    struct Param<TYPE> {                                             \
        static ArgKind kind() { return {Value::Kind::KIND, false}; } \
        static TYPE read(const Value& v) { return READ; }            \
    };
PLAT_NET_PARAM(bool, Bool, *v.asBool())
PLAT_NET_PARAM(uint8_t, Byte, *v.asByte())
PLAT_NET_PARAM(int32_t, Int, *v.asInt())
PLAT_NET_PARAM(float, Float, *v.asFloat())
PLAT_NET_PARAM(std::string, String, v.asString() ? *v.asString() : std::string())
PLAT_NET_PARAM(std::optional<std::string>, String,
               v.asString() ? std::optional<std::string>(*v.asString()) : std::nullopt)
PLAT_NET_PARAM(glm::vec3, Vector3, *v.asVector3())
PLAT_NET_PARAM(glm::quat, Quaternion, *v.asQuaternion())
PLAT_NET_PARAM(std::shared_ptr<IntArray>, IntArray, v.asIntArray())
PLAT_NET_PARAM(std::shared_ptr<StringArray>, StringArray, v.asStringArray())
PLAT_NET_PARAM(std::shared_ptr<Vector3Array>, Vector3Array, v.asVector3Array())
PLAT_NET_PARAM(std::shared_ptr<ValueArray>, Array, v.asArray())
#undef PLAT_NET_PARAM
template <>
struct Param<Value> {
    static ArgKind kind() { return {Value::Kind::Null, true}; }
    static Value read(const Value& v) { return v; }
};

template <class... A>
struct Params {
    static constexpr bool withInfo = false;
    using Values = std::tuple<std::decay_t<A>...>;
};
template <class... A>
requires(sizeof...(A) > 0 &&
         std::is_same_v<std::decay_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>,
                        RpcInfo>) struct Params<A...> {
    static constexpr bool withInfo = true;
};

template <class T, class... A, size_t... I>
void call(T& self, void (T::*method)(A...), const ValueArray& args, const RpcInfo& info,
          std::index_sequence<I...>) {
    using Args = std::tuple<A...>;
    if constexpr (sizeof...(I) < sizeof...(A)) {
        (self.*method)(Param<std::decay_t<std::tuple_element_t<I, Args>>>::read(args[I])..., info);
    } else {
        (self.*method)(Param<std::decay_t<std::tuple_element_t<I, Args>>>::read(args[I])...);
    }
}

}  // namespace detail

template <class T>
class RpcTableBuilder {
  public:
    explicit RpcTableBuilder(RpcTable& table) : table_(table) {}

    template <class... A>
    RpcTableBuilder& on(std::string name, void (T::*method)(A...), RpcRule rule = {}) {
        constexpr bool withInfo = detail::Params<A...>::withInfo;
        constexpr size_t count = sizeof...(A) - (withInfo ? 1 : 0);
        RpcHandler h;
        h.name = std::move(name);
        h.rule = std::move(rule);
        addKinds<A...>(h.signature, std::make_index_sequence<count>{});
        h.invoke = [method](Component& c, const ValueArray& args, const RpcInfo& info) {
            detail::call(static_cast<T&>(c), method, args, info, std::make_index_sequence<count>{});
        };
        table_.add(std::move(h));
        return *this;
    }

    // A handler taking the raw arguments, for signatures written out by hand.
    RpcTableBuilder& onRaw(std::string name, std::vector<ArgKind> signature,
                           std::function<void(T& self, const ValueArray&, const RpcInfo&)> fn,
                           RpcRule rule = {}) {
        RpcHandler h{std::move(name), std::move(signature), std::move(rule),
                     [fn = std::move(fn)](Component& c, const ValueArray& a, const RpcInfo& i) {
                         fn(static_cast<T&>(c), a, i);
                     }};
        table_.add(std::move(h));
        return *this;
    }

    RpcTable& table() { return table_; }

  private:
    template <class... A, size_t... I>
    static void addKinds(std::vector<ArgKind>& out, std::index_sequence<I...>) {
        using Args = std::tuple<A...>;
        (out.push_back(detail::Param<std::decay_t<std::tuple_element_t<I, Args>>>::kind()), ...);
    }
    RpcTable& table_;
};

// The registration helper, for the `type` of a registration block.
template <class T>
RpcTableBuilder<T> rpcHandlers(ComponentBuilder<T>& type) {
    return RpcTableBuilder<T>(type.template extension<RpcTable>());
}

}  // namespace plat::net
