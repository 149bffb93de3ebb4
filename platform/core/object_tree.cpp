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
#include "platform/core/registry.h"

namespace plat {

using nlohmann::json;

std::string TreeModel::nameOf(int node) const {
    const TreeNode& n = nodes[static_cast<size_t>(node)];
    if (n.name) return *n.name;
    if (n.prefab) return n.prefab->nameOf(n.prefab->roots.front());
    return "GameObject";
}

namespace {

constexpr uint64_t kMaxAuthoredId = std::numeric_limits<uint32_t>::max();  // fresh ids lie above
constexpr int kMaxDepth = 64;  // of children in one file; deeper files are refused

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

// Reference checks while a file is read: paths walk the file's tree (through nested
// prefab instances into their prefab's tree), ids look at the file's own ids.
class ModelLinks : public ObjectLinks {
  public:
    explicit ModelLinks(const TreeModel& model) : model_(model) {}

    bool exists(const json& ref) const override {
        if (!ref.is_string()) return model_.ids.count(ref.get<uint64_t>()) != 0;
        auto parts = splitPath(ref.get_ref<const std::string&>());
        const TreeModel* m = &model_;
        const std::vector<int>* candidates = &model_.roots;
        for (size_t i = 0; i < parts.size(); ++i) {
            int found = -1;
            for (int c : *candidates) {
                if (m->nameOf(c) == parts[i]) {
                    found = c;
                    break;
                }
            }
            if (found < 0) return false;
            const TreeNode& n = m->nodes[static_cast<size_t>(found)];
            if (n.prefab) {
                m = n.prefab.get();
                candidates = &m->nodes[static_cast<size_t>(m->roots.front())].children;
            } else {
                candidates = &n.children;
            }
        }
        return true;
    }
    GameObject* object(const json&) const override { return nullptr; }

  private:
    const TreeModel& model_;
};

class TreeParser {
  public:
    TreeParser(TreeModel& model, AssetCatalogue& assets, const PrefabLookup& prefabs)
        : model_(model), assets_(assets), registry_(assets.registry()), prefabs_(prefabs) {}

    // Appends the object at `j` and its subtree; -1 after an error.
    int node(const json& j, const std::string& at, bool isRoot, int depth = 0);
    bool checkFields();
    const std::string& error() const { return error_; }
    bool fail(const std::string& at, const std::string& message) {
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

    TreeModel& model_;
    AssetCatalogue& assets_;
    const Registry& registry_;
    const PrefabLookup& prefabs_;
    std::string error_;
};

int TreeParser::node(const json& j, const std::string& at, bool isRoot, int depth) {
    if (!j.is_object()) return failNode(at, "expected an object");
    if (depth >= kMaxDepth) {
        return failNode(at, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    int index = static_cast<int>(model_.nodes.size());
    model_.nodes.emplace_back();
    TreeNode n;
    n.pointer = at;
    if (!properties(j, at, n, isRoot)) return -1;
    if (n.id) {
        auto [it, fresh] = model_.ids.emplace(n.id, index);
        if (!fresh) {
            return failNode(pointerTo(at, "id"), "id " + std::to_string(n.id) + " is used twice");
        }
    }
    if (j.contains("prefab")) {
        for (const char* key : {"components", "children"}) {
            if (j.contains(key)) {
                return failNode(pointerTo(at, key),
                                "a prefab instance takes no components or children");
            }
        }
        const json& p = j["prefab"];
        if (!p.is_string()) return failNode(pointerTo(at, "prefab"), "expected a prefab name");
        n.prefab = prefabs_ ? prefabs_(p.get<std::string>()) : nullptr;
        if (!n.prefab) {
            return failNode(pointerTo(at, "prefab"), "prefab " + p.dump() + " could not be read");
        }
    }
    if (j.contains("components")) {
        const json& list = j["components"];
        std::string listAt = pointerTo(at, "components");
        if (!list.is_array()) return failNode(listAt, "expected a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
            if (!component(list[i], pointerTo(listAt, i), n)) return -1;
        }
    }
    model_.nodes[static_cast<size_t>(index)] = std::move(n);
    if (j.contains("children")) {
        const json& list = j["children"];
        std::string listAt = pointerTo(at, "children");
        if (!list.is_array()) return failNode(listAt, "expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            int child = node(list[i], pointerTo(listAt, i), false, depth + 1);
            if (child < 0) return -1;
            model_.nodes[static_cast<size_t>(index)].children.push_back(child);
        }
    }
    return index;
}

bool TreeParser::properties(const json& j, const std::string& at, TreeNode& n, bool isRoot) {
    for (auto& [key, value] : j.items()) {
        std::string keyAt = pointerTo(at, key);
        if (key == "id") {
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
                if (b && !isRoot) return fail(keyAt, "only root objects can survive loads");
                n.survive = b;
            }
        } else if (key == "transform") {
            if (!transform(value, keyAt, n)) return false;
        } else if (key != "components" && key != "children" && key != "prefab") {
            return fail(keyAt, "unknown key");
        }
    }
    return true;
}

bool TreeParser::transform(const json& j, const std::string& at, TreeNode& n) {
    if (!j.is_object()) return fail(at, "expected an object");
    for (auto& [key, value] : j.items()) {
        std::string keyAt = pointerTo(at, key);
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
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return v;
    }
    fail(at, "expected a vector [x, y, z]");
    return std::nullopt;
}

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

bool TreeParser::checkFields() {
    ModelLinks links(model_);
    FieldReader reader(assets_, model_.file, &links, {false, true, true});
    for (const TreeNode& n : model_.nodes) {
        for (const TreeComponent& c : n.components) {
            if (!c.fields) continue;
            for (auto& [key, value] : c.fields->items()) {
                std::string at = pointerTo(pointerTo(c.pointer, "fields"), key);
                if (!reader.read(value, c.type->field(key)->type, at)) {
                    error_ = reader.error();
                    return false;
                }
            }
        }
    }
    return true;
}

std::shared_ptr<const TreeModel> finishTree(const std::shared_ptr<TreeModel>& model,
                                            TreeParser& parser) {
    if (parser.error().empty()) parser.checkFields();
    if (!parser.error().empty()) {
        logError(parser.error());
        return nullptr;
    }
    return model;
}

// ---- building ----

// The objects built for one file, and its references resolved against them.
struct BuiltTree : ObjectLinks {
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

class TreeBuilder {
  public:
    TreeBuilder(Engine& engine, AssetCatalogue& assets) : engine_(engine), assets_(assets) {}

    BuiltTree& start(const TreeModel& model) { return trees_.emplace_back(model); }
    // Makes node `index` of `tree` (and its subtree) under `parent`, or fills `existing`;
    // `instance` is the nested-instance node whose values override the prefab root's, and
    // `instanceId` the id its root keeps.
    GameObject* make(BuiltTree& tree, int index, GameObject* parent, GameObject* existing,
                     const TreeNode* instance = nullptr, uint64_t instanceId = 0);
    // Sets every field once all objects of all files exist.
    void setFields();

  private:
    struct Made {
        BuiltTree* tree;
        Component* component;
        const TreeComponent* authored;
    };

    Engine& engine_;
    AssetCatalogue& assets_;
    std::deque<BuiltTree> trees_;
    std::vector<Made> made_;
};

GameObject* TreeBuilder::make(BuiltTree& tree, int index, GameObject* parent, GameObject* existing,
                              const TreeNode* instance, uint64_t instanceId) {
    const TreeNode& n = tree.model.nodes[static_cast<size_t>(index)];
    // Only scene objects keep authored ids; everything inside a prefab gets fresh ones.
    uint64_t ownId = tree.model.isPrefab ? 0 : n.id;
    if (n.prefab) {
        BuiltTree& inner = start(*n.prefab);
        GameObject* o = make(inner, n.prefab->roots.front(), parent, nullptr, &n, ownId);
        tree.objects[static_cast<size_t>(index)] = o;
        return o;
    }
    auto pick = [&](auto member) {
        return instance && instance->*member ? instance->*member : n.*member;
    };
    std::string name = instance && instance->name ? *instance->name : tree.model.nameOf(index);
    uint64_t id = instance ? instanceId : ownId;
    GameObject* o = existing ? existing : engine_.createObject(name, parent, id);
    o->setName(name);
    if (auto tag = pick(&TreeNode::tag)) o->setTag(*tag);
    if (auto layer = pick(&TreeNode::layer)) o->setLayer(*layer);
    if (auto s = pick(&TreeNode::isStatic)) o->setStatic(*s);
    Transform& t = o->transform();
    if (!existing) {  // an instantiated root keeps the pose it was given
        if (auto p = pick(&TreeNode::position)) t.setLocalPosition(*p);
        if (auto r = pick(&TreeNode::rotation)) t.setLocalEulerAngles(*r);
    }
    if (auto s = pick(&TreeNode::scale)) t.setLocalScale(*s);
    if (auto a = pick(&TreeNode::active)) o->setActive(*a);
    tree.objects[static_cast<size_t>(index)] = o;

    for (const TreeComponent& c : n.components) {
        std::unique_ptr<Component> component = c.type->create();
        component->setEnabled(c.enabled);
        Component* raw = component.get();
        o->adoptComponent(std::move(component));
        made_.push_back({&tree, raw, &c});
    }
    for (int child : n.children)
        make(tree, child, o, nullptr);
    return o;
}

void TreeBuilder::setFields() {
    Device& device = engine_.device();
    for (const Made& m : made_) {
        if (!m.authored->fields) continue;
        FieldReader reader(assets_, m.tree->model.file, m.tree, {true, true, false});
        for (auto& [key, value] : m.authored->fields->items()) {
            const ComponentField* field = m.authored->type->field(key);
            std::string at = pointerTo(pointerTo(m.authored->pointer, "fields"), key);
            auto v = reader.read(value, field->type, at);
            if (!v) continue;  // checked when the file was read
            Component* c = m.component;
            device.guarded(c, "load", [&] { field->set(*c, *v); });
        }
    }
}

}  // namespace

std::shared_ptr<const TreeModel> readSceneTree(json document, std::string file,
                                               AssetCatalogue& assets,
                                               const PrefabLookup& prefabs) {
    auto model = std::make_shared<TreeModel>();
    model->file = std::move(file);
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
            for (size_t i = 0; i < list.size() && parser.error().empty(); ++i) {
                int root = parser.node(list[i], pointerTo("/objects", i), true);
                if (root >= 0) model->roots.push_back(root);
            }
        }
    }
    return finishTree(model, parser);
}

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
        if (!r.name) r.name = prefabName;
    }
    return finishTree(model, parser);
}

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

void buildPrefab(const TreeModel& prefab, GameObject& root, AssetCatalogue& assets) {
    TreeBuilder builder(root.engine(), assets);
    BuiltTree& tree = builder.start(prefab);
    int r = prefab.roots.front();
    builder.make(tree, r, root.parent(), &root);
    builder.setFields();
    if (prefab.nodes[static_cast<size_t>(r)].survive) root.engine().dontDestroyOnLoad(&root);
}

}  // namespace plat
