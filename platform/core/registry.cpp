/*
 * Turns a list of registration calls into lookup tables of component types and asset kinds. build
 * runs the caller's list, whose add calls store entries that know their bases only by name, then
 * finish resolves those names to pointers and copies inherited entries down into each type.
 * Lookups go by name or C++ type and give null when nothing matches. Inherited entries exist only
 * after finish, which also rebuilds the field maps, so a field pointer taken earlier can dangle.
 */
#include "platform/core/registry.h"

#include <algorithm>
#include <stdexcept>

namespace plat {

const ComponentField* ComponentType::field(std::string_view n) const {
    auto it = fields.find(n);
    return it == fields.end() ? nullptr : &it->second;
}

const Operation* ComponentType::operation(std::string_view n) const {
    auto it = operations.find(n);
    return it == operations.end() ? nullptr : &it->second;
}

// Climbs the base links, which finish sets; before that only the kind's own name matches.
bool AssetKind::is(std::string_view kind) const {
    for (const AssetKind* k = this; k; k = k->base) {
        if (k->name == kind) return true;
    }
    return false;
}

const AssetField* AssetKind::field(std::string_view n) const {
    auto it = fields.find(n);
    return it == fields.end() ? nullptr : &it->second;
}

// An exception from the list or from finish goes to the caller, so a partly resolved registry is
// never returned.
std::shared_ptr<const Registry> Registry::build(const std::function<void(Registry&)>& list) {
    auto r = std::make_shared<Registry>();
    if (list) list(*r);
    r->finish();
    return r;
}

ComponentType& Registry::addComponent(std::string name, std::type_index type) {
    // Both keys are checked before anything is inserted, so a refused entry changes nothing. One
    // C++ type under two names is refused too, because a lookup by type can give only one answer.
    if (componentsByName_.count(name) || componentsByType_.count(type)) {
        throw std::logic_error("component type " + name + " is registered twice");
    }
    auto t = std::make_unique<ComponentType>();
    t->name = std::move(name);
    t->cppType = type;
    ComponentType& ref = *t;
    // The key comes from ref.name because name has been moved from. The entry lives on the heap,
    // so these pointers and the returned reference survive growth of the vector.
    componentsByName_[ref.name] = &ref;
    componentsByType_[type] = &ref;
    components_.push_back(std::move(t));
    return ref;
}

AssetKind& Registry::addAssetKind(std::string name, std::type_index type) {
    if (kindsByName_.count(name) || kindsByType_.count(type)) {
        throw std::logic_error("asset kind " + name + " is registered twice");
    }
    auto k = std::make_unique<AssetKind>();
    k->name = std::move(name);
    k->cppType = type;
    AssetKind& ref = *k;
    kindsByName_[ref.name] = &ref;
    kindsByType_[type] = &ref;
    assetKinds_.push_back(std::move(k));
    return ref;
}

const ComponentType* Registry::component(std::string_view name) const {
    auto it = componentsByName_.find(name);
    return it == componentsByName_.end() ? nullptr : it->second;
}

const ComponentType* Registry::component(std::type_index type) const {
    auto it = componentsByType_.find(type);
    return it == componentsByType_.end() ? nullptr : it->second;
}

const AssetKind* Registry::assetKind(std::string_view name) const {
    auto it = kindsByName_.find(name);
    return it == kindsByName_.end() ? nullptr : it->second;
}

const AssetKind* Registry::assetKind(std::type_index type) const {
    auto it = kindsByType_.find(type);
    return it == kindsByType_.end() ? nullptr : it->second;
}

const AssetKind* Registry::folderKind(std::string_view folder) const {
    // The most basic kind that lives in the folder: derived kinds inherit the folder.
    for (auto& k : assetKinds_) {
        // If Item claims "items" and Gun inherits it, Gun is passed over because its base has the
        // same folder, and Item is returned. When unrelated kinds share a folder, the first
        // registered wins.
        if (k->folder == folder && (!k->base || k->base->folder != folder)) return k.get();
    }
    return nullptr;
}

void Registry::finish() {
    std::vector<const ComponentType*> typePath;
    for (auto& t : components_)
        finishComponent(*t, typePath);
    std::vector<const AssetKind*> kindPath;
    for (auto& k : assetKinds_)
        finishAssetKind(*k, kindPath);
}

// Bases first, so a type inherits its bases' flattened names, fields and operations.
void Registry::finishComponent(ComponentType& t, std::vector<const ComponentType*>& path) {
    // A base may already be finished through another derived type; a second pass would append its
    // bases again.
    if (finished_.count(&t)) return;
    // path holds the types whose bases are being resolved right now, so meeting one again means a
    // cycle, while a base shared by two branches is fine.
    if (std::find(path.begin(), path.end(), &t) != path.end()) {
        throw std::logic_error("component type " + t.name + " is its own base");
    }
    path.push_back(&t);
    std::map<std::string, ComponentField, std::less<>> fields;
    std::map<std::string, Operation, std::less<>> operations;
    t.names_.insert(t.name);
    for (const std::string& b : t.baseNames) {
        auto it = componentsByName_.find(b);
        if (it == componentsByName_.end()) {
            throw std::logic_error("component type " + t.name + " names unknown base " + b);
        }
        ComponentType& base = *it->second;
        finishComponent(base, path);
        t.bases.push_back(&base);
        t.names_.insert(base.names_.begin(), base.names_.end());
        // A later base overwrites an earlier one: if two bases both have "speed", the last listed
        // wins, unless the type has its own, which is laid over afterwards.
        for (auto& [n, f] : base.fields)
            fields.insert_or_assign(n, f);
        for (auto& [n, o] : base.operations)
            operations.insert_or_assign(n, o);
    }
    for (auto& [n, f] : t.fields)
        fields.insert_or_assign(n, f);
    for (auto& [n, o] : t.operations)
        operations.insert_or_assign(n, o);
    t.fields = std::move(fields);
    t.operations = std::move(operations);
    // Interface names need no registered type behind them. Those of a base have already arrived
    // through its names_.
    for (const std::string& i : t.interfaceNames) {
        t.names_.insert(i);
        interfaces_.insert(i);
    }
    path.pop_back();
    finished_.insert(&t);
}

void Registry::finishAssetKind(AssetKind& k, std::vector<const AssetKind*>& path) {
    if (finished_.count(&k)) return;
    if (std::find(path.begin(), path.end(), &k) != path.end()) {
        throw std::logic_error("asset kind " + k.name + " is its own base");
    }
    path.push_back(&k);
    if (!k.baseName.empty()) {
        auto it = kindsByName_.find(k.baseName);
        if (it == kindsByName_.end()) {
            throw std::logic_error("asset kind " + k.name + " names unknown base " + k.baseName);
        }
        AssetKind& base = *it->second;
        finishAssetKind(base, path);
        k.base = &base;
        // Only an empty value is inherited, so a kind with its own folder keeps it. The base was
        // finished just above, so its values already include what it inherited.
        if (k.idField.empty()) k.idField = base.idField;
        if (k.folder.empty()) k.folder = base.folder;
        auto fields = base.fields;
        for (auto& [n, f] : k.fields)
            fields.insert_or_assign(n, f);
        k.fields = std::move(fields);
    }
    path.pop_back();
    finished_.insert(&k);
}

}  // namespace plat
