#pragma once
// Scenes and prefabs from authored files: every scenes/NAME.json below the device's asset
// root becomes engine scene NAME and every prefabs/NAME.json engine prefab NAME, so game code
// loads and instantiates them through the engine as usual (loadScene, loadSceneAsync,
// reloadScene, instantiate). A file is read and checked on first use and kept; a file with an
// error refuses the load (the old scene stays; instantiate returns null) after logging
// "<file>: <JSON path>: <problem>". See object_tree.h for the file format.
//
// Scene objects keep their authored ids (networked scene objects match on every device), and
// so do the objects inside a scene's nested prefab instances (see object_tree.h); an
// instantiated prefab gets fresh ids, and its children are found by path (findChild).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/asset_catalogue.h"

namespace plat {

class Device;
struct TreeModel;

// The id an object whose prefab gives it id `own` gets inside a nested instance whose root
// has id `instance` (both nonzero): the same on every device and build, in [2^31, 2^32), the
// range of authored ids that fresh ids never take.
uint64_t derivedObjectId(uint64_t instance, uint64_t own);

class SceneFiles {
  public:
    explicit SceneFiles(Device& device);
    ~SceneFiles();

    // Registers every scene and prefab file of the asset root with the engine; returns how
    // many files it registered.
    size_t registerAll();
    void registerScene(const std::string& name);
    void registerPrefab(const std::string& name);

    // Reads the file once (later calls answer from the first read): false after an error.
    bool readScene(const std::string& name) { return scene(name) != nullptr; }
    bool readPrefab(const std::string& name) { return prefab(name) != nullptr; }
    // Forgets what was read (the asset root changed).
    void forget();

  private:
    std::shared_ptr<const TreeModel> scene(const std::string& name);
    std::shared_ptr<const TreeModel> prefab(const std::string& name);

    Device& device_;
    AssetCatalogue& assets_;
    std::map<std::string, std::shared_ptr<const TreeModel>> scenes_;   // null: unreadable
    std::map<std::string, std::shared_ptr<const TreeModel>> prefabs_;  // null: unreadable
    std::set<std::string> reading_;  // prefabs being read, to refuse one nested in itself
};

// Sets a device up for authored data: its registry, the asset root, and every scene and
// prefab file registered with its engine.
void useAuthoredData(Device& device, std::shared_ptr<const Registry> registry,
                     const std::filesystem::path& root = defaultAssetsRoot());

}  // namespace plat
