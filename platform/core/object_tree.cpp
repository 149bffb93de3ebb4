/*
 * Reads scene and prefab files into a TreeModel and builds live objects from it. TreeParser checks
 * the JSON and appends a node per object, expands nested prefab instances into shapes (trees of
 * names and component types), then checks ids and field values against them. TreeBuilder later
 * walks the same nodes, makes objects and components, and sets the fields last, when all that they
 * may refer to exists. Parser and builder must apply an instance's changes in the same order,
 * because component positions found while reading are used while building. Nodes point into the
 * model's own JSON document, so the two live together.
 */
#include "platform/core/object_tree.h"

#include <cmath>
#include <deque>
#include <limits>
#include <string_view>

#include "platform/core/asset_catalogue.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/field_reader.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/core/object_copy.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"

namespace plat {

using nlohmann::json;

// An unnamed instance takes the name of its prefab's root. That root has a name by then, since
// readPrefabTree fills in the prefab's name where the file gives none.
std::string TreeModel::nameOf(int node) const {
    const TreeNode& n = nodes[static_cast<size_t>(node)];
    if (n.name) return *n.name;
    if (n.prefab) return n.prefab->nameOf(n.prefab->roots.front());
    return "GameObject";
}

uint64_t derivedObjectId(uint64_t instance, uint64_t own) {
    // A fixed mix (splitmix64's finaliser) of both ids, folded into the upper half of the
    // authored range: equal on every device and build, nonzero, below fresh ids.
    auto mix = [](uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    // The instance's id is mixed before the other is folded in, so swapping the two gives another
    // result. Only the low 31 bits of the hash are kept and bit 31 is set: low bits of 5 give
    // 2147483648 + 5 = 2147483653. Two pairs can still meet on one id, which checkIds looks for in
    // each scene.
    uint64_t h = mix(mix(instance) ^ own);
    return (uint64_t(1) << 31) | (h & 0x7fffffffull);
}

namespace {

constexpr uint64_t kMaxAuthoredId = std::numeric_limits<uint32_t>::max();  // fresh ids lie above
constexpr int kMaxDepth = 64;  // of children in one file; deeper files are refused

// "Body/Arm" gives "Body" and "Arm", and an empty path gives one empty part, so the result always
// has a front element. The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        auto slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The first child of that name (the rule findChild follows when the objects are built).
const TreeShape* childNamed(const std::vector<TreeShape>& list, std::string_view name) {
    for (const TreeShape& c : list) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Returns null as soon as a part has no match. The const_cast is sound because `from` is not
// const. The pointer leads into a children vector, so it holds only until a list on the way to it
// grows.
TreeShape* walkShape(TreeShape& from, std::string_view path) {
    TreeShape* at = &from;
    for (std::string_view part : splitPath(path)) {
        auto* next = const_cast<TreeShape*>(childNamed(at->children, part));
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// Reference checks while a file is read: paths walk the file's expanded tree, ids look at
// the file's own ids.
class ModelLinks : public ObjectLinks {
  public:
    explicit ModelLinks(const TreeModel& model) : model_(model) {}

    bool exists(const json& ref) const override {
        // A string is a path and everything else is taken as an id. Objects inside a nested prefab
        // are not in this file's ids, so they can be reached by path only.
        if (!ref.is_string()) return model_.ids.count(ref.get<uint64_t>()) != 0;
        auto parts = splitPath(ref.get_ref<const std::string&>());
        // The shapes are filled by TreeParser::expand; before that no path would be found.
        const TreeShape* at = childNamed(model_.shapes, parts.front());
        for (size_t i = 1; at && i < parts.size(); ++i)
            at = childNamed(at->children, parts[i]);
        return at != nullptr;
    }
    GameObject* object(const json&) const override { return nullptr; }

  private:
    const TreeModel& model_;
};

// "Counter" or "Counter[2]": the type name and which of its components; false if malformed.
bool componentKey(const std::string& key, std::string& name, size_t& index) {
    // Splits the key without looking the type up. "Counter" means the same as "Counter[0]", and
    // "Counter[2]" gives the name "Counter" and the index 2.
    index = 0;
    auto open = key.find('[');
    if (open == std::string::npos) {
        name = key;
        return !name.empty();
    }
    // Refuses a missing closing bracket, an empty name and empty brackets. For "A[]", open is 1
    // and the size 3, so 3 > 2 fails it; for "A[0]", 3 > 3 is false and it passes.
    if (key.back() != ']' || open == 0 || open + 2 > key.size() - 1) return false;
    name = key.substr(0, open);
    std::string digits = key.substr(open + 1, key.size() - open - 2);
    // Four digits cap the index at 9999, so the sum below cannot overflow.
    if (digits.size() > 4) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    return true;
}

// Reads one file into a model in a fixed order: node for each root, then expand, then checkIds for
// a scene, then checkFields. Each step relies on the one before having succeeded.
class TreeParser {
  public:
    TreeParser(TreeModel& model, AssetCatalogue& assets, const PrefabLookup& prefabs)
        : model_(model), assets_(assets), registry_(assets.registry()), prefabs_(prefabs) {}

    // Appends the object at `j` and its subtree; -1 after an error.
    int node(const json& j, const std::string& at, bool isRoot, int depth = 0);
    // Expands nested instances into the model's shapes, checking their edits.
    bool expand();
    // Checks that no two objects of a scene end up with one id.
    bool checkIds();
    bool checkFields();
    const std::string& error() const { return error_; }
    bool fail(const std::string& at, const std::string& message) {
        // Only the first error is kept, since later ones are often its consequences. The false
        // result lets callers report and leave in one statement.
        if (error_.empty()) error_ = located(model_.file, at, message);
        return false;
    }
    int failNode(const std::string& at, const std::string& message) {
        fail(at, message);
        return -1;
    }

  private:
    bool properties(const json& j, const std::string& at, TreeNode& n, bool isRoot);
    bool transform(const json& j, const std::string& at, TreeNode& n);
    std::optional<glm::vec3> vector(const json& j, const std::string& at);
    bool component(const json& j, const std::string& at, TreeNode& n);
    bool instance(const json& j, const std::string& at, TreeNode& n, int depth);
    bool fieldEdits(const json& j, const std::string& at, TreeNode& n);
    bool objectLists(const json& j, const std::string& at, int index, int depth);
    std::optional<TreeShape> shapeOf(int index);
    bool applyEdit(int edit, TreeShape& target, const std::string& where);
    bool collectIds(const TreeModel& m, int index, uint64_t scope,
                    std::map<uint64_t, std::string>& seen, const std::string& where);

    TreeModel& model_;
    AssetCatalogue& assets_;
    const Registry& registry_;
    const PrefabLookup& prefabs_;
    std::string error_;
};

// Reads one object and, through objectLists, its subtree. The result is an index, not a pointer,
// because the node list grows as the subtree is read and may move its elements.
int TreeParser::node(const json& j, const std::string& at, bool isRoot, int depth) {
    if (!j.is_object()) return failNode(at, "expected an object");
    // The root has depth 0, so depths 0 to 63 pass and 64 levels are allowed. The limit also
    // bounds this function's recursion.
    if (depth >= kMaxDepth) {
        return failNode(at, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // The slot is taken before anything nested is read, so a parent comes before its descendants.
    // The node itself is filled in a local: reading an instance's overrides appends more nodes,
    // which could leave a reference into the list dangling.
    int index = static_cast<int>(model_.nodes.size());
    model_.nodes.emplace_back();
    TreeNode n;
    n.pointer = at;
    if (!properties(j, at, n, isRoot)) return -1;
    if (n.id) {
        // emplace leaves an existing entry alone, so a second object with the same id is noticed
        // instead of replacing the first.
        auto [it, fresh] = model_.ids.emplace(n.id, index);
        if (!fresh) {
            return failNode(pointerTo(at, "id"), "id " + std::to_string(n.id) + " is used twice");
        }
    }
    if (j.contains("prefab")) {
        if (!instance(j, at, n, depth)) return -1;
    } else {
        for (const char* key : {"fields", "overrides"}) {
            if (j.contains(key))
                return failNode(pointerTo(at, key), "only a prefab instance takes this");
        }
    }
    // Must be stored before objectLists runs, which adds components and children to the node in
    // the list.
    model_.nodes[static_cast<size_t>(index)] = std::move(n);
    if (!objectLists(j, at, index, depth)) return -1;
    return index;
}

// The components and children an object lists (on a nested instance or an edit: adds).
bool TreeParser::objectLists(const json& j, const std::string& at, int index, int depth) {
    if (j.contains("components")) {
        const json& list = j["components"];
        std::string listAt = pointerTo(at, "components");
        if (!list.is_array()) return fail(listAt, "expected a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
            if (!component(list[i], pointerTo(listAt, i), model_.nodes[static_cast<size_t>(index)]))
                return false;
        }
    }
    if (j.contains("children")) {
        const json& list = j["children"];
        std::string listAt = pointerTo(at, "children");
        if (!list.is_array()) return fail(listAt, "expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            // The child is read first and the parent looked up again afterwards, because reading
            // the child can reallocate the node list.
            int child = node(list[i], pointerTo(listAt, i), false, depth + 1);
            if (child < 0) return false;
            model_.nodes[static_cast<size_t>(index)].children.push_back(child);
        }
    }
    return true;
}

// Reads what makes a node a nested instance: the prefab, the field values for its root and the
// edits by path. Whether the paths and components exist in the prefab is checked later, in shapeOf
// and applyEdit.
bool TreeParser::instance(const json& j, const std::string& at, TreeNode& n, int depth) {
    const json& p = j["prefab"];
    if (!p.is_string()) return fail(pointerTo(at, "prefab"), "expected a prefab name");
    // An empty lookup function is treated like a prefab that could not be read.
    n.prefab = prefabs_ ? prefabs_(p.get<std::string>()) : nullptr;
    if (!n.prefab)
        return fail(pointerTo(at, "prefab"), "prefab " + p.dump() + " could not be read");
    if (j.contains("fields") && !fieldEdits(j["fields"], pointerTo(at, "fields"), n)) return false;
    if (!j.contains("overrides")) return true;
    const json& edits = j["overrides"];
    std::string editsAt = pointerTo(at, "overrides");
    if (!edits.is_object()) return fail(editsAt, "expected an object of edits by path");
    for (auto& [path, e] : edits.items()) {
        // A path is one key of the JSON object, so its slashes are escaped in the pointer: the
        // edit "Body/Arm" of the first object is reported at /objects/0/overrides/Body~1Arm.
        std::string editAt = pointerTo(editsAt, path);
        if (path.empty()) return fail(editAt, "edit the instance's root on the instance itself");
        if (!e.is_object()) return fail(editAt, "expected an object");
        for (auto& [key, value] : e.items()) {
            // Only these keys may be edited. Names stay fixed because paths find objects by them,
            // and ids inside an instance come from the prefab. An edit cannot hold "prefab" or
            // "overrides" either, though the children it adds may be instances themselves.
            static const char* const kAllowed[] = {"tag",       "layer",  "active",     "static",
                                                   "transform", "fields", "components", "children"};
            const std::string& keyName = key;  // clang 14 cannot capture a structured binding
            if (std::find_if(std::begin(kAllowed), std::end(kAllowed),
                             [&](const char* k) { return keyName == k; }) == std::end(kAllowed)) {
                return fail(pointerTo(editAt, key),
                            key == "name" || key == "id"
                                ? "objects inside an instance keep their " + key
                                : "unknown key");
            }
        }
        // An edit gets a node of its own in the same list, so components and children can be read
        // into it as for an object. It is reached only through the instance's edits, and no object
        // is recorded for it when building.
        int index = static_cast<int>(model_.nodes.size());
        model_.nodes.emplace_back();
        TreeNode edit;
        edit.pointer = editAt;
        if (!properties(e, editAt, edit, false)) return false;
        if (e.contains("fields") && !fieldEdits(e["fields"], pointerTo(editAt, "fields"), edit))
            return false;
        model_.nodes[static_cast<size_t>(index)] = std::move(edit);
        if (!objectLists(e, editAt, index, depth)) return false;
        n.edits.emplace_back(path, index);
    }
    return true;
}

// Notes the values under their component key and checks only the form. The component's type and
// position stay open until TreeParser::applyEdit finds them on the expanded prefab.
bool TreeParser::fieldEdits(const json& j, const std::string& at, TreeNode& n) {
    if (!j.is_object()) return fail(at, "expected an object of field values by component type");
    for (auto& [key, values] : j.items()) {
        std::string keyAt = pointerTo(at, key);
        std::string name;
        size_t which = 0;
        if (!componentKey(key, name, which)) {
            return fail(keyAt, "expected a component type name, or one with an index: Type[1]");
        }
        if (!values.is_object()) return fail(keyAt, "expected an object of field values");
        TreeFieldEdit edit;
        edit.key = key;
        // Points into the model's document, not to a copy, so the document must not change or go
        // away while the model is in use.
        edit.values.fields = &values;
        edit.values.pointer = keyAt;
        n.fieldEdits.push_back(std::move(edit));
    }
    return true;
}

// Fills only what the JSON mentions. The rest stays unset, which lets the builder tell "not
// authored" from an authored default and leave a prefab's value in place. Keys that other methods
// read are passed over here, and an unknown key is an error.
bool TreeParser::properties(const json& j, const std::string& at, TreeNode& n, bool isRoot) {
    for (auto& [key, value] : j.items()) {
        std::string keyAt = pointerTo(at, key);
        if (key == "id") {
            // Negative numbers, fractions and other types become 0 here and are refused below
            // along with a literal 0, which stands for "no id" in a node. 4294967295 is the
            // largest id accepted.
            auto id = value.is_number_unsigned() ? value.get<uint64_t>() : 0;
            if (!value.is_number_integer() || id == 0 || id > kMaxAuthoredId) {
                return fail(keyAt, "expected an id from 1 to " + std::to_string(kMaxAuthoredId));
            }
            n.id = id;
        } else if (key == "name" || key == "tag") {
            if (!value.is_string()) return fail(keyAt, "expected a string");
            (key == "name" ? n.name : n.tag) = value.get<std::string>();
        } else if (key == "layer") {
            if (value.is_string()) {
                int layer = assets_.layers().indexOf(value.get<std::string>());
                if (layer < 0) return fail(keyAt, "unknown layer " + value.dump());
                n.layer = layer;
            } else if (value.is_number_integer() && value.get<int64_t>() >= 0 &&
                       value.get<int64_t>() < Layers::kCount) {
                n.layer = value.get<int>();
            } else {
                return fail(keyAt, "expected a layer name or an index 0-31");
            }
        } else if (key == "active" || key == "static" || key == "dontDestroyOnLoad") {
            if (!value.is_boolean()) return fail(keyAt, "expected a bool");
            bool b = value.get<bool>();
            if (key == "active") {
                n.active = b;
            } else if (key == "static") {
                n.isStatic = b;
            } else {
                // An explicit false is accepted on a child; only true is refused there.
                if (b && !isRoot) return fail(keyAt, "only root objects can survive loads");
                n.survive = b;
            }
        } else if (key == "transform") {
            if (!transform(value, keyAt, n)) return false;
        } else if (key != "components" && key != "children" && key != "prefab" && key != "fields" &&
                   key != "overrides") {
            return fail(keyAt, "unknown key");
        }
    }
    return true;
}

bool TreeParser::transform(const json& j, const std::string& at, TreeNode& n) {
    if (!j.is_object()) return fail(at, "expected an object");
    for (auto& [key, value] : j.items()) {
        std::string keyAt = pointerTo(at, key);
        // The value is checked before the key, so an unknown key with a bad vector is reported as
        // a bad vector.
        auto v = vector(value, keyAt);
        if (!v) return false;
        if (key == "position") {
            n.position = v;
        } else if (key == "rotation") {
            n.rotation = v;
        } else if (key == "scale") {
            n.scale = v;
        } else {
            return fail(keyAt, "unknown key");
        }
    }
    return true;
}

std::optional<glm::vec3> TreeParser::vector(const json& j, const std::string& at) {
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
        glm::vec3 v(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        // A number that fits a double, such as 1e39, can become infinite as a float; it is refused
        // here before it reaches a transform.
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return v;
    }
    fail(at, "expected a vector [x, y, z]");
    return std::nullopt;
}

// Checks a component's keys, type and field names and appends it to the node. The values are left
// to checkFields, since a reference among them may lead to an object that has not been read yet.
bool TreeParser::component(const json& j, const std::string& at, TreeNode& n) {
    if (!j.is_object()) return fail(at, "expected a component");
    TreeComponent c;
    c.pointer = at;
    for (auto& [key, value] : j.items()) {
        if (key != "type" && key != "enabled" && key != "fields") {
            return fail(pointerTo(at, key), "unknown key");
        }
    }
    if (!j.contains("type") || !j["type"].is_string()) {
        return fail(pointerTo(at, "type"), "expected a component type name");
    }
    const std::string& name = j["type"].get_ref<const std::string&>();
    c.type = registry_.component(name);
    if (!c.type) return fail(pointerTo(at, "type"), "unknown component type \"" + name + "\"");
    // A type without a create function cannot be built; refusing it here lets the builder call
    // create without asking.
    if (!c.type->create) return fail(pointerTo(at, "type"), name + " is abstract");
    if (j.contains("enabled")) {
        if (!j["enabled"].is_boolean()) return fail(pointerTo(at, "enabled"), "expected a bool");
        c.enabled = j["enabled"].get<bool>();
    }
    if (j.contains("fields")) {
        c.fields = &j["fields"];
        if (!c.fields->is_object()) {
            return fail(pointerTo(at, "fields"), "expected an object of field values");
        }
        // checkFields and setFields use the field found by name without a null check, so each key
        // has to be known from here on.
        for (auto& [key, value] : c.fields->items()) {
            if (!c.type->field(key)) {
                return fail(pointerTo(pointerTo(at, "fields"), key),
                            "unknown field \"" + key + "\" of " + name);
            }
        }
    }
    n.components.push_back(std::move(c));
    return true;
}

// Gives the tree that node `index` will have once built, with nested instances replaced by their
// contents. For a prefab Car with the children Body and Wheel, an instance whose edit "Body" adds
// Lamp gives Car with Body/Lamp and Wheel. Returns nullopt after recording an error.
std::optional<TreeShape> TreeParser::shapeOf(int index) {
    const TreeNode& n = model_.nodes[static_cast<size_t>(index)];
    TreeShape shape;
    if (n.prefab) {
        // A copy of the prefab's expanded shape: the edits below belong to this instance and must
        // not reach the prefab's model, which other instances use too.
        shape = n.prefab->shapes.front();
        std::string where = model_.nameOf(index);
        // The instance's own additions come before the edits by path, so a path may lead to a
        // child that the instance itself adds. TreeBuilder::make keeps the same order.
        if (!applyEdit(index, shape, where)) return std::nullopt;
        for (auto& [path, edit] : model_.nodes[static_cast<size_t>(index)].edits) {
            TreeShape* target = walkShape(shape, path);
            if (!target) {
                fail(model_.nodes[static_cast<size_t>(edit)].pointer,
                     "no object \"" + path + "\" in prefab " +
                         n.prefab->nameOf(n.prefab->roots.front()));
                return std::nullopt;
            }
            if (!applyEdit(edit, *target, where + "/" + path)) return std::nullopt;
        }
        // Paths in this file name the instance, not the prefab. The name is moved only now because
        // the messages above still use it.
        shape.name = std::move(where);
        return shape;
    }
    shape.name = model_.nameOf(index);
    for (const TreeComponent& c : n.components)
        shape.components.push_back(c.type);
    for (int child : n.children) {
        auto s = shapeOf(child);
        if (!s) return std::nullopt;
        shape.children.push_back(std::move(*s));
    }
    return shape;
}

// Applies what node `edit` (a nested instance or one of its edits) changes on `target`: finds
// the components its field values are for, then adds its components and children.
bool TreeParser::applyEdit(int edit, TreeShape& target, const std::string& where) {
    TreeNode& e = model_.nodes[static_cast<size_t>(edit)];
    for (TreeFieldEdit& f : e.fieldEdits) {
        std::string name;
        size_t which = 0;
        // The result can be ignored, as fieldEdits has already refused malformed keys.
        componentKey(f.key, name, which);
        size_t seen = 0;
        bool found = false;
        for (size_t i = 0; i < target.components.size() && !found; ++i) {
            // Counts only components that match the name. For "Counter[1]" on Counter, Label,
            // Counter, the first match has seen 0, Label does not count, and the third component
            // matches with seen 1, so position becomes 2.
            if (target.components[i]->is(name) && seen++ == which) {
                f.position = i;
                f.values.type = target.components[i];
                found = true;
            }
        }
        if (!found) return fail(f.values.pointer, where + " has no component " + f.key);
        for (auto& [key, value] : f.values.fields->items()) {
            if (!f.values.type->field(key)) {
                return fail(pointerTo(f.values.pointer, key),
                            "unknown field \"" + key + "\" of " + f.values.type->name);
            }
        }
    }
    // Added after the search, so an edit's field values are matched only against components that
    // were there before it. Appending also keeps the positions found above valid.
    for (const TreeComponent& c : e.components)
        target.components.push_back(c.type);
    for (int child : e.children) {
        auto s = shapeOf(child);
        if (!s) return false;
        target.children.push_back(std::move(*s));
    }
    return true;
}

// Builds one shape per root, in order. Besides checking, this gives each TreeFieldEdit its type
// and position, so neither checkFields nor the builder can do without it.
bool TreeParser::expand() {
    for (int r : model_.roots) {
        auto s = shapeOf(r);
        if (!s) return false;
        model_.shapes.push_back(std::move(*s));
    }
    return true;
}

// The id the object of node `index` of `m` is made with, inside an instance whose root has
// id `scope` (see the top of object_tree.h); 0 for a fresh one.
uint64_t idFor(const TreeModel& m, int index, uint64_t scope) {
    const TreeNode& n = m.nodes[static_cast<size_t>(index)];
    // Ids in a scene file are used as written. In a prefab the root takes the instance's id and
    // the others derive theirs from it: with the instance id 7, an object with the id 3 gets
    // derivedObjectId(7, 3). If either id is 0 the object gets a fresh one, so an instance without
    // an id has fresh ids throughout.
    if (!m.isPrefab) return n.id;
    if (index == m.roots.front()) return scope;
    return scope && n.id ? derivedObjectId(scope, n.id) : 0;
}

// Follows the same path through nodes and scopes as TreeBuilder::make, so the ids compared are
// those the objects will get. A change to how one of them passes the scope on must be made in the
// other too.
bool TreeParser::collectIds(const TreeModel& m, int index, uint64_t scope,
                            std::map<uint64_t, std::string>& seen, const std::string& where) {
    const TreeNode& n = m.nodes[static_cast<size_t>(index)];
    uint64_t id = idFor(m, index, scope);
    if (n.prefab) {
        // The instance's id is recorded by the prefab's root, which is the same object. Recording
        // it here as well would make it clash with itself.
        if (!collectIds(*n.prefab, n.prefab->roots.front(), id, seen, where)) return false;
        // What the instance adds belongs to `m`, in the same scope.
        std::vector<int> added(n.children);
        for (auto& [path, edit] : n.edits) {
            const auto& c = m.nodes[static_cast<size_t>(edit)].children;
            added.insert(added.end(), c.begin(), c.end());
        }
        for (int child : added) {
            if (!collectIds(m, child, scope, seen, where + "/" + m.nameOf(child))) return false;
        }
        return true;
    }
    if (id) {
        // Catches a derived id that meets an authored one or another derived one. Equal authored
        // ids within one file are already refused in node.
        auto [it, fresh] = seen.emplace(id, where);
        if (!fresh) {
            return fail(n.pointer, "objects " + it->second + " and " + where + " both get id " +
                                       std::to_string(id) + "; change one of the ids");
        }
    }
    for (int child : n.children) {
        if (!collectIds(m, child, scope, seen, where + "/" + m.nameOf(child))) return false;
    }
    return true;
}

bool TreeParser::checkIds() {
    std::map<uint64_t, std::string> seen;
    for (int r : model_.roots) {
        // The scope starts at 0, as there is no instance around a scene's roots.
        if (!collectIds(model_, r, 0, seen, model_.nameOf(r))) return false;
    }
    return true;
}

// Reads each authored value once and drops the result, to find bad values while the file is loaded
// and not while objects are built. It has to follow expand: an edit has no type before that, and
// references by path are looked up in the shapes.
bool TreeParser::checkFields() {
    ModelLinks links(model_);
    FieldReader reader(assets_, model_.file, &links, {false, true, true});
    // A component's values lie under its "fields"; an edit's pointer is its values' own.
    auto check = [&](const TreeComponent& c, bool edit) {
        if (!c.fields) return true;
        std::string fieldsAt = edit ? c.pointer : pointerTo(c.pointer, "fields");
        for (auto& [key, value] : c.fields->items()) {
            std::string at = pointerTo(fieldsAt, key);
            // The lookup by key cannot fail here: component and applyEdit have refused unknown
            // field names.
            if (!reader.read(value, c.type->field(key)->type, at)) {
                error_ = reader.error();
                return false;
            }
        }
        return true;
    };
    for (const TreeNode& n : model_.nodes) {
        for (const TreeComponent& c : n.components) {
            if (!check(c, false)) return false;
        }
        for (const TreeFieldEdit& f : n.fieldEdits) {
            if (!check(f.values, true)) return false;
        }
    }
    return true;
}

// Runs the remaining checks and stops at the first error, which is logged, with null as the
// result. Ids are checked for scenes only: those inside a prefab depend on the instance's id, so
// the scene holding the instance checks them.
std::shared_ptr<const TreeModel> finishTree(const std::shared_ptr<TreeModel>& model,
                                            TreeParser& parser) {
    if (parser.error().empty() && parser.expand() && (model->isPrefab || parser.checkIds())) {
        parser.checkFields();
    }
    if (!parser.error().empty()) {
        logError(parser.error());
        return nullptr;
    }
    return model;
}

// ---- building ----

// The objects built for one file, and its references resolved against them.
struct BuiltTree : ObjectLinks {
    // One entry per node, null until make has built the object. Entries of edit nodes stay null,
    // as they change an object that belongs to another node.
    explicit BuiltTree(const TreeModel& m) : model(m), objects(m.nodes.size(), nullptr) {}

    bool exists(const json& ref) const override { return object(ref) != nullptr; }
    GameObject* object(const json& ref) const override {
        if (!ref.is_string()) {
            auto it = model.ids.find(ref.get<uint64_t>());
            return it == model.ids.end() ? nullptr : objects[static_cast<size_t>(it->second)];
        }
        std::string_view path = ref.get_ref<const std::string&>();
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (int r : model.roots) {
            // The first part is compared with the name in the model, not with the object's present
            // name. Paths written in a prefab file therefore still resolve when an instance has
            // renamed the root.
            if (model.nameOf(r) != first) continue;
            GameObject* o = objects[static_cast<size_t>(r)];
            if (slash == std::string_view::npos || !o) return o;
            return o->findChild(path.substr(slash + 1));
        }
        return nullptr;
    }

    const TreeModel& model;
    std::vector<GameObject*> objects;  // by node
};

// Builds objects from checked models in two steps: make creates objects and components and queues
// their field values, also for nested prefabs, and setFields then works through the queue. It
// keeps raw pointers into models, so these must outlive it.
class TreeBuilder {
  public:
    TreeBuilder(Engine& engine, AssetCatalogue& assets) : engine_(engine), assets_(assets) {}

    BuiltTree& start(const TreeModel& model) { return trees_.emplace_back(model); }
    // Makes node `index` of `tree` (and its subtree) under `parent`, or fills `existing`
    // (which keeps its pose); `scope` is the id of the instance root the node lies in.
    GameObject* make(BuiltTree& tree, int index, GameObject* parent, GameObject* existing,
                     uint64_t scope = 0);
    // Sets every field once all objects of all files exist.
    void setFields();

  private:
    // A queued set of field values, with the tree of the file they were written in, since that is
    // where their references are resolved.
    struct Made {
        BuiltTree* tree;
        Component* component;
        const TreeComponent* authored;
        bool edit;  // values of a TreeFieldEdit
    };

    void properties(const TreeNode& n, GameObject& o, bool keepPose);
    // What a nested instance or one of its edits (node `edit` of `tree`) changes on `o`.
    void applyEdit(BuiltTree& tree, int edit, GameObject& o, uint64_t scope);

    Engine& engine_;
    AssetCatalogue& assets_;
    // A deque, because its elements stay in place when more are added at the end. make starts a
    // tree for each nested prefab while references and Made entries to earlier trees are in use; a
    // vector could move them.
    std::deque<BuiltTree> trees_;
    // The order matters: a prefab's own values are queued before the instance's edits of the same
    // component, so the edit is set last and wins.
    std::vector<Made> made_;
};

// Changes only what the node authors, so it works for new objects as well as for edits laid over a
// prefab. keepPose holds back position and rotation but not scale.
void TreeBuilder::properties(const TreeNode& n, GameObject& o, bool keepPose) {
    if (n.tag) o.setTag(*n.tag);
    if (n.layer) o.setLayer(*n.layer);
    if (n.isStatic) o.setStatic(*n.isStatic);
    Transform& t = o.transform();
    if (!keepPose) {
        if (n.position) t.setLocalPosition(*n.position);
        if (n.rotation) t.setLocalEulerAngles(*n.rotation);
    }
    if (n.scale) t.setLocalScale(*n.scale);
    if (n.active) o.setActive(*n.active);
}

GameObject* TreeBuilder::make(BuiltTree& tree, int index, GameObject* parent, GameObject* existing,
                              uint64_t scope) {
    const TreeNode& n = tree.model.nodes[static_cast<size_t>(index)];
    uint64_t id = idFor(tree.model, index, scope);
    if (n.prefab) {
        // The prefab's own objects first, then the instance's changes on top.
        BuiltTree& inner = start(*n.prefab);
        // The prefab's root becomes the instance's object, so parent and existing are handed
        // through. The id computed above is the scope for the prefab's contents.
        GameObject* o = make(inner, n.prefab->roots.front(), parent, existing, id);
        tree.objects[static_cast<size_t>(index)] = o;
        // Must follow the inner make, which gives the object the prefab's name; without an
        // authored name that one stays.
        if (n.name) o->setName(*n.name);
        properties(n, *o, existing != nullptr);
        // What the instance adds comes from this file, so it is made with this file's tree and the
        // outer scope, not the prefab's. As in shapeOf, it precedes the edits by path.
        applyEdit(tree, index, *o, scope);
        for (auto& [path, edit] : n.edits) {
            if (GameObject* target = o->findChild(path)) {
                properties(tree.model.nodes[static_cast<size_t>(edit)], *target, false);
                applyEdit(tree, edit, *target, scope);
            }
        }
        return o;
    }
    std::string name = tree.model.nameOf(index);
    // An existing object keeps the id it has; for a new one, 0 asks the engine for a fresh id.
    GameObject* o = existing ? existing : engine_.createObject(name, parent, id);
    o->setName(name);
    properties(n, *o, existing != nullptr);
    tree.objects[static_cast<size_t>(index)] = o;
    for (const TreeComponent& c : n.components) {
        std::unique_ptr<Component> component = c.type->create();
        component->setEnabled(c.enabled);
        Component* raw = component.get();
        o->adoptComponent(std::move(component));
        // The values are only queued, because a reference among them may lead to an object that is
        // still to be made.
        made_.push_back({&tree, raw, &c, false});
    }
    for (int child : n.children)
        make(tree, child, o, nullptr, scope);
    return o;
}

// The building side of TreeParser::applyEdit: queues the field values for components already on
// the object, then adds the new components and children in the order the parser gave them in the
// shape.
void TreeBuilder::applyEdit(BuiltTree& tree, int edit, GameObject& o, uint64_t scope) {
    const TreeNode& e = tree.model.nodes[static_cast<size_t>(edit)];
    for (const TreeFieldEdit& f : e.fieldEdits) {
        // Found when the file was read; the prefab's components come first on the object.
        if (f.position < o.components().size()) {
            made_.push_back({&tree, o.components()[f.position].get(), &f.values, true});
        }
    }
    for (const TreeComponent& c : e.components) {
        std::unique_ptr<Component> component = c.type->create();
        component->setEnabled(c.enabled);
        Component* raw = component.get();
        o.adoptComponent(std::move(component));
        made_.push_back({&tree, raw, &c, false});
    }
    for (int child : e.children)
        make(tree, child, &o, nullptr, scope);
}

// Reads the values a second time, now with links to real objects, and sets them in the order they
// were queued.
void TreeBuilder::setFields() {
    Device& device = engine_.device();
    for (const Made& m : made_) {
        if (!m.authored->fields) continue;
        // References are resolved in the file the value was written in: a value in a prefab sees
        // the objects of that one instance, while an instance's edit sees those of the file around
        // it.
        FieldReader reader(assets_, m.tree->model.file, m.tree, {true, true, false});
        std::string fieldsAt =
            m.edit ? m.authored->pointer : pointerTo(m.authored->pointer, "fields");
        for (auto& [key, value] : m.authored->fields->items()) {
            const ComponentField* field = m.authored->type->field(key);
            std::string at = pointerTo(fieldsAt, key);
            auto v = reader.read(value, field->type, at);
            if (!v) continue;  // checked when the file was read
            Component* c = m.component;
            device.guarded(c, "load", [&] { field->set(*c, *v); });
            if (!field->get) rememberAuthoredValue(*c, *field, *v);  // for copies
        }
    }
}

}  // namespace

// Reads a scene of the form {"objects": [...]}. An empty list is valid and gives a scene without
// roots; after an error the result is null.
std::shared_ptr<const TreeModel> readSceneTree(json document, std::string file,
                                               AssetCatalogue& assets,
                                               const PrefabLookup& prefabs) {
    auto model = std::make_shared<TreeModel>();
    model->file = std::move(file);
    // The document moves into the model before parsing, because nodes keep pointers to values
    // inside it. Parsing the argument and moving it later could leave them dangling.
    model->document = std::move(document);
    TreeParser parser(*model, assets, prefabs);
    const json& doc = model->document;
    if (!doc.is_object()) {
        parser.fail("", "expected an object with \"objects\"");
    } else {
        for (auto& [key, value] : doc.items()) {
            if (key != "objects") parser.fail(pointerTo("", key), "unknown key");
        }
        if (!doc.contains("objects") || !doc["objects"].is_array()) {
            parser.fail("/objects", "expected a list of objects");
        } else {
            const json& list = doc["objects"];
            // Reading stops at the first error, also one recorded above for an unknown top-level
            // key.
            for (size_t i = 0; i < list.size() && parser.error().empty(); ++i) {
                int root = parser.node(list[i], pointerTo("/objects", i), true);
                if (root >= 0) model->roots.push_back(root);
            }
        }
    }
    return finishTree(model, parser);
}

// The whole document is the root object here, so error pointers start at the empty pointer and the
// model has exactly one root.
std::shared_ptr<const TreeModel> readPrefabTree(json document, std::string file,
                                                const std::string& prefabName,
                                                AssetCatalogue& assets,
                                                const PrefabLookup& prefabs) {
    auto model = std::make_shared<TreeModel>();
    model->file = std::move(file);
    model->isPrefab = true;
    model->document = std::move(document);
    TreeParser parser(*model, assets, prefabs);
    int root = parser.node(model->document, "", true);
    if (root >= 0) {
        model->roots.push_back(root);
        TreeNode& r = model->nodes[static_cast<size_t>(root)];
        // The name has to be set before finishTree, since expand copies it into the shape in which
        // paths are looked up.
        if (!r.name) r.name = prefabName;
    }
    return finishTree(model, parser);
}

// Builds all roots before setting any field, so references between roots resolve whatever their
// order. Objects that survive loads are handed over only after that.
void buildScene(const TreeModel& scene, Engine& engine, AssetCatalogue& assets) {
    TreeBuilder builder(engine, assets);
    BuiltTree& tree = builder.start(scene);
    std::vector<GameObject*> survivors;
    for (int r : scene.roots) {
        GameObject* o = builder.make(tree, r, nullptr, nullptr);
        if (scene.nodes[static_cast<size_t>(r)].survive) survivors.push_back(o);
    }
    builder.setFields();
    for (GameObject* o : survivors)
        engine.dontDestroyOnLoad(o);
}

// Fills an object the engine has already made, which keeps its id and pose. The scope stays 0, so
// the objects below it get fresh ids and the prefab can be built repeatedly without two objects
// sharing one.
void buildPrefab(const TreeModel& prefab, GameObject& root, AssetCatalogue& assets) {
    TreeBuilder builder(root.engine(), assets);
    BuiltTree& tree = builder.start(prefab);
    int r = prefab.roots.front();
    builder.make(tree, r, root.parent(), &root);
    builder.setFields();
    if (prefab.nodes[static_cast<size_t>(r)].survive) root.engine().dontDestroyOnLoad(&root);
}

}  // namespace plat
