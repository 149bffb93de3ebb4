#pragma once
// The type registry: what the loaders and widget bindings know about each component type and
// asset kind. Each type registers itself in one block in its own source file:
//
//   PLAT_COMPONENT(Spinner) {          // registered name "Spinner"; `type` is the builder
//       type.base("Behaviour").interface("IDamageable").priority(-10)
//           .field("speed", &Spinner::speed)            // a member...
//           .field("label", &Spinner::setLabel)         // ...or a setter, optionally with
//                                                       // its getter (copies read it)
//           .operation("Spin", &Spinner::spin);         // void spin(float), callable by widgets
//       // Other layers attach their tables here, e.g. type.extension<net::Handlers>()...
//   }
//
//   PLAT_ASSET_KIND(Gun) {             // `kind` is the builder
//       kind.base("Item").field("damage", &Gun::damage);
//   }
//
// Static registration objects in static libraries are dropped by the linker, so the blocks
// only define functions, and one list calls them: game/registry.cpp lists the game's types
// with PLAT_REGISTER(registry, Type), and plat::registerPlatformTypes (platform/types) the
// platform's own.
// The finished registry is immutable and shared (std::shared_ptr<const Registry>); a device
// uses the one given to Device::setRegistry.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/field.h"
#include "platform/core/operation.h"

namespace plat {

template <class Base>
struct FieldInfo {
    std::string name;
    FieldType type;
    std::function<void(Base&, const FieldValue&)> set;
    // The current value (copies read it); empty for a setter registered without a getter.
    std::function<FieldValue(const Base&)> get;
};
using ComponentField = FieldInfo<Component>;
using AssetField = FieldInfo<Asset>;

// Typed slots that other layers attach to a type (the network's remote-call table).
class Extensions {
  public:
    template <class X>
    X& getOrMake() {
        auto& slot = slots_[std::type_index(typeid(X))];
        if (!slot) slot = std::make_shared<X>();
        return *static_cast<X*>(slot.get());
    }
    template <class X>
    const X* find() const {
        auto it = slots_.find(std::type_index(typeid(X)));
        return it == slots_.end() ? nullptr : static_cast<const X*>(it->second.get());
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

struct ComponentType {
    std::string name;
    std::type_index cppType = typeid(void);
    std::vector<std::string> baseNames;                  // direct bases, registered component types
    std::vector<std::string> interfaceNames;             // names it can also be found by
    int priority = 0;                                    // lower wakes first within one load
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    // Own and inherited (a type's own entry wins over a base's of the same name).
    std::map<std::string, ComponentField, std::less<>> fields;
    std::map<std::string, Operation, std::less<>> operations;
    std::vector<const ComponentType*> bases;  // the direct bases, resolved
    Extensions extensions;

    // Its own name, any base's at any depth, or any interface's.
    bool is(std::string_view name) const { return names_.count(name) != 0; }
    const ComponentField* field(std::string_view name) const;
    const Operation* operation(std::string_view name) const;
    template <class X>
    const X* extension() const {
        return extensions.find<X>();
    }

  private:
    friend class Registry;
    std::set<std::string, std::less<>> names_;
};

struct AssetKind {
    std::string name;
    std::type_index cppType = typeid(void);
    std::string baseName;
    const AssetKind* base = nullptr;
    std::string idField;  // the field holding the asset's id (inherited)
    std::string folder;   // files there without a "kind" are of this kind; id references to
                          // this kind look there (inherited)
    std::function<std::shared_ptr<Asset>()> create;         // empty for abstract kinds
    std::map<std::string, AssetField, std::less<>> fields;  // own and inherited

    // This kind or one derived from it.
    bool is(std::string_view kind) const;
    const AssetField* field(std::string_view name) const;
};

class Registry {
  public:
    // Runs the list of registration functions, resolves bases and returns the finished
    // registry. A duplicate name or an unknown or cyclic base throws std::logic_error (a
    // programming error, found by any test that builds the registry).
    static std::shared_ptr<const Registry> build(const std::function<void(Registry&)>& list);

    // For the builders.
    ComponentType& addComponent(std::string name, std::type_index type);
    AssetKind& addAssetKind(std::string name, std::type_index type);

    const ComponentType* component(std::string_view name) const;
    const ComponentType* component(std::type_index type) const;
    const AssetKind* assetKind(std::string_view name) const;
    const AssetKind* assetKind(std::type_index type) const;
    // Whether some registered component type declares this interface name.
    bool isInterface(std::string_view name) const { return interfaces_.count(name) != 0; }
    // The kind whose files a folder holds by default (null when none claims it).
    const AssetKind* folderKind(std::string_view folder) const;
    size_t componentCount() const { return components_.size(); }

  private:
    void finish();
    void finishComponent(ComponentType& t, std::vector<const ComponentType*>& path);
    void finishAssetKind(AssetKind& k, std::vector<const AssetKind*>& path);

    std::vector<std::unique_ptr<ComponentType>> components_;
    std::vector<std::unique_ptr<AssetKind>> assetKinds_;
    std::map<std::string, ComponentType*, std::less<>> componentsByName_;
    std::unordered_map<std::type_index, ComponentType*> componentsByType_;
    std::map<std::string, AssetKind*, std::less<>> kindsByName_;
    std::unordered_map<std::type_index, AssetKind*> kindsByType_;
    std::set<std::string, std::less<>> interfaces_;
    std::set<const void*> finished_;
};

namespace detail {
template <class T, class Base, class C, class M>
FieldInfo<Base> memberField(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field must be a member of the type or a base");
    return {
        name, FieldTraits<M>::type(),
        [member](Base& o, const FieldValue& v) {
            static_cast<T&>(o).*member = FieldTraits<M>::get(v);
        },
        [member](const Base& o) { return FieldTraits<M>::put(static_cast<const T&>(o).*member); }};
}
template <class T, class Base, class C, class R, class V>
FieldInfo<Base> setterField(std::string name, R (C::*setter)(V)) {
    static_assert(std::is_base_of_v<C, T>, "the setter must be a member of the type or a base");
    using M = std::remove_cvref_t<V>;
    return {name,
            FieldTraits<M>::type(),
            [setter](Base& o, const FieldValue& v) {
                (static_cast<T&>(o).*setter)(FieldTraits<M>::get(v));
            },
            {}};
}
template <class T, class Base, class C, class R, class V, class D, class G>
FieldInfo<Base> setterField(std::string name, R (C::*setter)(V), G (D::*getter)() const) {
    static_assert(std::is_base_of_v<D, T>, "the getter must be a member of the type or a base");
    using M = std::remove_cvref_t<V>;
    FieldInfo<Base> f = setterField<T, Base>(std::move(name), setter);
    f.get = [getter](const Base& o) {
        return FieldTraits<M>::put((static_cast<const T&>(o).*getter)());
    };
    return f;
}
}  // namespace detail

template <class T>
class ComponentBuilder {
  public:
    ComponentBuilder(Registry& registry, std::string name)
        : type_(registry.addComponent(std::move(name), typeid(T))) {
        static_assert(std::is_base_of_v<Component, T>);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            type_.create = [] { return std::make_unique<T>(); };
        }
    }
    ComponentBuilder& base(std::string name) {
        type_.baseNames.push_back(std::move(name));
        return *this;
    }
    ComponentBuilder& interface(std::string name) {
        type_.interfaceNames.push_back(std::move(name));
        return *this;
    }
    ComponentBuilder& priority(int p) {
        type_.priority = p;
        return *this;
    }
    template <class C, class M>
    requires(!std::is_function_v<M>) ComponentBuilder& field(const std::string& name,
                                                             M C::*member) {
        type_.fields[name] = detail::memberField<T, Component>(name, member);
        return *this;
    }
    template <class C, class R, class V>
    ComponentBuilder& field(const std::string& name, R (C::*setter)(V)) {
        type_.fields[name] = detail::setterField<T, Component>(name, setter);
        return *this;
    }
    // A setter with the getter that reads the value back, so copies take the current value
    // (without one a copy takes the value the original was authored with).
    template <class C, class R, class V, class D, class G>
    ComponentBuilder& field(const std::string& name, R (C::*setter)(V), G (D::*getter)() const) {
        type_.fields[name] = detail::setterField<T, Component>(name, setter, getter);
        return *this;
    }
    template <class Fn>
    ComponentBuilder& operation(const std::string& name, Fn fn) {
        type_.operations[name] = makeOperation<T>(name, fn);
        return *this;
    }
    template <class X>
    X& extension() {
        return type_.extensions.template getOrMake<X>();
    }
    ComponentType& type() { return type_; }

  private:
    ComponentType& type_;
};

template <class T>
class AssetBuilder {
  public:
    AssetBuilder(Registry& registry, std::string name)
        : kind_(registry.addAssetKind(std::move(name), typeid(T))) {
        static_assert(std::is_base_of_v<Asset, T>);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            kind_.create = [] { return std::make_shared<T>(); };
        }
    }
    AssetBuilder& base(std::string name) {
        kind_.baseName = std::move(name);
        return *this;
    }
    AssetBuilder& id(std::string fieldName) {
        kind_.idField = std::move(fieldName);
        return *this;
    }
    AssetBuilder& folder(std::string name) {
        kind_.folder = std::move(name);
        return *this;
    }
    template <class C, class M>
    requires(!std::is_function_v<M>) AssetBuilder& field(const std::string& name, M C::*member) {
        kind_.fields[name] = detail::memberField<T, Asset>(name, member);
        return *this;
    }
    template <class C, class R, class V>
    AssetBuilder& field(const std::string& name, R (C::*setter)(V)) {
        kind_.fields[name] = detail::setterField<T, Asset>(name, setter);
        return *this;
    }
    AssetKind& kind() { return kind_; }

  private:
    AssetKind& kind_;
};

}  // namespace plat

// The registration block of a component type, at namespace scope in the type's namespace;
// registers it under its C++ name and opens the body that describes it through `type`.
#define PLAT_COMPONENT(Type)                                               \
    static void platDescribe_##Type(::plat::ComponentBuilder<Type>& type); \
    void platRegister_##Type(::plat::Registry& registry);                  \
    void platRegister_##Type(::plat::Registry& registry) {                 \
        ::plat::ComponentBuilder<Type> builder(registry, #Type);           \
        platDescribe_##Type(builder);                                      \
    }                                                                      \
    static void platDescribe_##Type([[maybe_unused]] ::plat::ComponentBuilder<Type>& type)

// The registration block of an asset kind; the body describes it through `kind`.
#define PLAT_ASSET_KIND(Type)                                          \
    static void platDescribe_##Type(::plat::AssetBuilder<Type>& kind); \
    void platRegister_##Type(::plat::Registry& registry);              \
    void platRegister_##Type(::plat::Registry& registry) {             \
        ::plat::AssetBuilder<Type> builder(registry, #Type);           \
        platDescribe_##Type(builder);                                  \
    }                                                                  \
    static void platDescribe_##Type([[maybe_unused]] ::plat::AssetBuilder<Type>& kind)

// One line of a list: calls the registration function of Type. It declares the function
// locally, in the namespace of the enclosing function, so a list function lives in the same
// namespace as the types it lists.
#define PLAT_REGISTER(registry, Type)                \
    do {                                             \
        void platRegister_##Type(::plat::Registry&); \
        platRegister_##Type(registry);               \
    } while (false)
