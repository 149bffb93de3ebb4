#pragma once
// Scene and prefab files as checked object trees, and building their objects (internal to
// SceneFiles).
//
//   scene file:  {"objects": [object, ...]}        prefab file: one object (the root)
//   object:      {"id": 1001, "name": "Canvas", "tag": "Untagged", "layer": "UI",
//                 "active": true, "static": false, "dontDestroyOnLoad": false,
//                 "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//                 "components": [{"type": "Spinner", "enabled": true, "fields": {...}}],
//                 "children": [object, ...]}
//   nested prefab instance: {"prefab": "Crate", "id": 1002, "name": ..., "transform": ...}
//                 (any of id, name, tag, layer, active, static, dontDestroyOnLoad, transform)
//
// References to objects in the same file are a path of names from the top ("Canvas/Panel";
// in a prefab the first name is the root's) or an authored id; they are resolved once every
// object of the file exists, so cycles are fine.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace plat {

class AssetCatalogue;
class Engine;
class GameObject;
struct ComponentType;
struct TreeModel;

struct TreeComponent {
    const ComponentType* type = nullptr;
    bool enabled = true;
    const nlohmann::json* fields = nullptr;  // into the model's document; may be null
    std::string pointer;                     // JSON pointer of the component
};

struct TreeNode {
    std::string pointer;  // JSON pointer of the object, for messages
    // Unset values keep the defaults (or, on a nested instance, the prefab's own).
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<bool> isStatic;
    std::optional<glm::vec3> position;
    std::optional<glm::vec3> rotation;  // Euler degrees
    std::optional<glm::vec3> scale;
    uint64_t id = 0;  // authored id; 0 for none
    bool survive = false;
    std::vector<int> children;
    std::vector<TreeComponent> components;
    std::shared_ptr<const TreeModel> prefab;  // a nested prefab instance
};

struct TreeModel {
    std::string file;  // as messages name it
    bool isPrefab = false;
    nlohmann::json document;
    std::vector<TreeNode> nodes;
    std::vector<int> roots;  // a prefab has one
    std::map<uint64_t, int> ids;

    // The object name a node gets (a nested instance: its prefab root's unless renamed).
    std::string nameOf(int node) const;
};

// Finds the prefab a file nests by name: null when it cannot be read (already logged).
using PrefabLookup = std::function<std::shared_ptr<const TreeModel>(const std::string& name)>;

// Checks a parsed file and makes its tree; null after logging the first problem as
// "<file>: <JSON path>: <problem>". Unresolved references are warned about here, once.
std::shared_ptr<const TreeModel> readSceneTree(nlohmann::json document, std::string file,
                                               AssetCatalogue& assets, const PrefabLookup& prefabs);
std::shared_ptr<const TreeModel> readPrefabTree(nlohmann::json document, std::string file,
                                                const std::string& prefabName,
                                                AssetCatalogue& assets,
                                                const PrefabLookup& prefabs);

// Makes a scene's objects as roots of the active scene (keeping their authored ids), inside
// the engine's construction batch; fields are set before anything wakes.
void buildScene(const TreeModel& scene, Engine& engine, AssetCatalogue& assets);
// Fills the root the engine made for a prefab instance (its position and rotation stay as
// instantiate set them); the instance's objects get fresh ids.
void buildPrefab(const TreeModel& prefab, GameObject& root, AssetCatalogue& assets);

}  // namespace plat
