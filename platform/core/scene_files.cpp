/*
 * Makes engine scenes and prefabs out of JSON files. Registration lists the folders and hands the
 * engine callbacks; these ask for a parsed tree by name, which is read on first need, cached and
 * built into objects. A scene's read resolves its nested prefabs through the same prefab cache, so
 * a prefab used by several scenes is parsed once until the caches are cleared.
 */
#include "platform/core/scene_files.h"

#include <algorithm>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/core/object_tree.h"

namespace plat {

namespace {

// A folder that cannot be opened gives an empty list, because the error code overload does not
// throw. Subfolders are not entered.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    // Directory order is unspecified; sorting keeps the registration order stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

SceneFiles::SceneFiles(Device& device)
    : device_(device), assets_(device.subsystem<AssetCatalogue>()) {}

SceneFiles::~SceneFiles() = default;

size_t SceneFiles::registerAll() {
    auto scenes = namesIn(assets_.root() / "scenes");
    auto prefabs = namesIn(assets_.root() / "prefabs");
    for (auto& n : scenes)
        registerScene(n);
    for (auto& n : prefabs)
        registerPrefab(n);
    return scenes.size() + prefabs.size();
}

void SceneFiles::registerScene(const std::string& name) {
    // Both callbacks hold this, so the object must outlive their use. Both go through scene(), so
    // a check followed by a build parses the file once.
    device_.engine().registerScene(
        name,
        [this, name](Engine& engine) {
            if (auto model = scene(name)) buildScene(*model, engine, assets_);
        },
        [this, name] { return scene(name) != nullptr; });
}

void SceneFiles::registerPrefab(const std::string& name) {
    device_.engine().registerPrefab(
        name,
        [this, name](GameObject& root) {
            if (auto model = prefab(name)) buildPrefab(*model, root, assets_);
        },
        [this, name] { return prefab(name) != nullptr; });
}

void SceneFiles::forget() {
    scenes_.clear();
    prefabs_.clear();
}

std::shared_ptr<const TreeModel> SceneFiles::scene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it != scenes_.end()) return it->second;
    std::filesystem::path relative = std::filesystem::path("scenes") / (name + ".json");
    std::string display = assets_.displayPath(relative);
    std::shared_ptr<const TreeModel> model;
    if (auto doc = readJsonFile(assets_.root() / relative, display)) {
        model = readSceneTree(std::move(*doc), display, assets_,
                              [this](const std::string& p) { return prefab(p); });
    }
    // A failed read is stored as null too, so the file is not tried again until forget().
    scenes_[name] = model;
    return model;
}

std::shared_ptr<const TreeModel> SceneFiles::prefab(const std::string& name) {
    auto it = prefabs_.find(name);
    if (it != prefabs_.end()) return it->second;
    std::filesystem::path relative = std::filesystem::path("prefabs") / (name + ".json");
    std::string display = assets_.displayPath(relative);
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
        logError(display + ": not a prefab name");
        return nullptr;
    }
    // If A nests B and B nests A, A is still being read and not yet cached when B asks for it;
    // returning null here ends the recursion.
    if (reading_.count(name)) {
        logError(display + ": the prefab contains itself");
        return nullptr;
    }
    reading_.insert(name);
    std::shared_ptr<const TreeModel> model;
    if (auto doc = readJsonFile(assets_.root() / relative, display)) {
        model = readPrefabTree(std::move(*doc), display, name, assets_,
                               [this](const std::string& p) { return prefab(p); });
    }
    // Left in the set, the name would be refused as self-nested when read again after forget().
    reading_.erase(name);
    prefabs_[name] = model;
    return model;
}

void useAuthoredData(Device& device, std::shared_ptr<const Registry> registry,
                     const std::filesystem::path& root) {
    device.setRegistry(std::move(registry));
    // registerAll() lists the folders below the root, so the root must be set first.
    device.subsystem<AssetCatalogue>().setRoot(root);
    device.subsystem<SceneFiles>().registerAll();
}

}  // namespace plat
