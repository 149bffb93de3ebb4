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
//   nested prefab instance: {"prefab": "Crate", "id": 1002, "name": ..., "transform": ...,
//                 "fields": {"Waker": {"label": "north"}},      new values of the root's fields
//                 "components": [component, ...],                added to the root
//                 "children": [object, ...],                     added under the root
//                 "overrides": {"Lid": edit, "Body/Latch": edit}}
//                 (every key optional; also tag, layer, active, static, dontDestroyOnLoad)
//   edit:         {"tag", "layer", "active", "static", "transform", "fields", "components",
//                 "children"}: the same changes for an object inside the instance, named by its
//                 path from the instance's root (through the prefab's own nested instances)
//
// In "fields" a component is named by its type (or a base type or interface it is found by):
// "AudioSource" is the first such component, "AudioSource[1]" the second. Only the values
// given change; the prefab's other values stay. Every value, reference and added object of an
// instance belongs to the file that writes it: its references resolve in that file's tree.
// Edits apply inner first, so a scene's instance overrides what its prefab's own nested
// instances set. Objects inside an instance cannot be renamed (paths into it stay valid).
//
// References to objects in the same file are a path of names from the top ("Canvas/Panel";
// in a prefab the first name is the root's; paths go on into nested instances, their added
// objects included) or an authored id of the file's own objects; they are resolved once every
// object of the file exists, so cycles are fine.
//
// Ids: scene objects keep their authored ids, and so do the objects inside a nested instance
// in a scene, so that their network views match on every device: the instance's root takes
// the instance's id, and an object the prefab gives an id takes one made from the instance's
// id and its own (derivedObjectId in scene_files.h); objects without an id in the prefab, and
// everything inside an instance without an id, get fresh ids. A scene whose ids clash this way
// fails to load naming both objects. Instantiated prefabs get fresh ids throughout.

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

// New values for the fields of a component that a nested instance's prefab made.
struct TreeFieldEdit {
    std::string key;       // as written: "Counter" or "Counter[1]"
    size_t position = 0;   // the component's index on its object, found when the file is read
    TreeComponent values;  // its type, and the values given
};

// What the objects of a file will be, with nested instances expanded: for checking paths
// and edits while the file is read.
struct TreeShape {
    std::string name;
    std::vector<const ComponentType*> components;
    std::vector<TreeShape> children;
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
    // A nested instance or an edit: new field values (components and children above are
    // added ones).
    std::vector<TreeFieldEdit> fieldEdits;
    // A nested instance: its edits, each a path from the root and the edit's node.
    std::vector<std::pair<std::string, int>> edits;
};

struct TreeModel {
    std::string file;  // as messages name it
    bool isPrefab = false;
    nlohmann::json document;
    std::vector<TreeNode> nodes;
    std::vector<int> roots;  // a prefab has one
    std::map<uint64_t, int> ids;
    std::vector<TreeShape> shapes;  // of the roots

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
