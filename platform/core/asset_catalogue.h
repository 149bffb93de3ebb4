#pragma once
// The device's authored data below one root folder (the project's assets/ by default):
// asset folders ("Items", "CraftingRecipes", "Cosmetics", "Emotes") with one JSON file per
// asset, and the layer table (settings/layers.json). Scene and prefab files are read by
// SceneFiles through it.
//
// An asset file is an object of field values plus an optional "kind" (a registered asset
// kind; without one the kind that claims the folder):
//   {"kind": "Gun", "id": "pistol", "damage": 25, "ammo": "ammo9mm"}
// A folder is read once per device, in file-name order: every load returns the same shared
// objects. References between assets (by the target's id field, e.g. an item's `id` or an
// emote's `animatorId`) are resolved to those objects; one that does not resolve stays null
// with a warning. A malformed file is reported ("<file>: <JSON path>: <problem>") and left
// out; the rest of the folder loads.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/layers.h"

namespace plat {

class Device;
class Registry;

// The project's assets/ folder, fixed at build time.
std::filesystem::path defaultAssetsRoot();

class AssetCatalogue {
  public:
    explicit AssetCatalogue(Device& device);
    ~AssetCatalogue();

    // Changes the root; everything read from the old one is forgotten (assets already handed
    // out stay valid), scene and prefab files included.
    void setRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    // A file below the root as messages name it: "assets/scenes/MainMenu.json".
    std::string displayPath(const std::filesystem::path& relative) const;

    Device& device() const { return device_; }
    const Registry& registry() const;
    // Read on first use; the built-in layers when the file is missing.
    const Layers& layers();

    // Every asset of the folder whose kind is `kind` or derived from it (every asset when
    // `kind` is empty), in file-name order.
    std::vector<std::shared_ptr<Asset>> load(const std::string& folder, std::string_view kind = {});
    template <class K>
    std::vector<std::shared_ptr<K>> load(const std::string& folder);
    // The asset of the folder with the given id (its id field's value as text), or null.
    std::shared_ptr<Asset> find(const std::string& folder, std::string_view id);

  private:
    struct Folder;
    Folder& folder(const std::string& name);
    void readFolder(const std::string& name, Folder& f);
    std::optional<std::string> kindNameOf(std::type_index type) const;

    Device& device_;
    std::filesystem::path root_;
    std::optional<Layers> layers_;
    std::map<std::string, std::unique_ptr<Folder>, std::less<>> folders_;
};

template <class K>
std::vector<std::shared_ptr<K>> AssetCatalogue::load(const std::string& folder) {
    std::vector<std::shared_ptr<K>> out;
    std::optional<std::string> kind;
    if constexpr (!std::is_same_v<K, Asset>) {
        kind = kindNameOf(std::type_index(typeid(K)));
        if (!kind) return out;
    }
    for (auto& a : load(folder, kind.value_or(std::string()))) {
        if (auto k = std::dynamic_pointer_cast<K>(a)) out.push_back(std::move(k));
    }
    return out;
}

}  // namespace plat
