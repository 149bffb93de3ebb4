/*
 * Reads asset folders on first use and keeps their assets for every later load() or find(). Both
 * go through folder(), which caches one Folder per name and has readFolder() fill it in two
 * passes: the first checks the files and indexes the assets by id, the second sets their fields.
 * This split lets assets refer to each other in any order, even across folders. The layer table is
 * cached the same way, and setRoot() throws all of it away. Bad files are logged and left out, and
 * the rest still load.
 */
#include "platform/core/asset_catalogue.h"

#include <algorithm>

#include "platform/core/device.h"
#include "platform/core/field_reader.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"

namespace plat {

using nlohmann::json;

std::filesystem::path defaultAssetsRoot() {
    return ZSURV_ASSETS_DIR;
}

// The two members fill at different times: byId in the first pass of readFolder(), assets in the
// second. An asset found through byId during a read may therefore not have its fields set yet.
struct AssetCatalogue::Folder {
    std::vector<std::shared_ptr<Asset>> assets;  // complete once the folder is read
    // The transparent comparison lets find() look up a string_view without building a string.
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> byId;
};

AssetCatalogue::AssetCatalogue(Device& device) : device_(device), root_(defaultAssetsRoot()) {}

// Defaulted here and not in the header, because destroying the unique_ptr to a Folder needs the
// complete type.
AssetCatalogue::~AssetCatalogue() = default;

// Assets already handed out live on through their shared pointers, but later loads make new
// objects. Not to be called while a folder is being read, since readFolder() is still filling an
// entry of folders_.
void AssetCatalogue::setRoot(std::filesystem::path root) {
    root_ = std::move(root);
    layers_.reset();
    folders_.clear();
    if (auto* scenes = device_.findSubsystem<SceneFiles>()) scenes->forget();
}

std::string AssetCatalogue::displayPath(const std::filesystem::path& relative) const {
    std::filesystem::path base = root_;
    // A root written with a trailing slash has an empty last component. For "data/assets/" the
    // parent path is "data/assets", so messages still begin with "assets/".
    if (base.filename().empty()) base = base.parent_path();
    return (base.filename() / relative).generic_string();
}

const Registry& AssetCatalogue::registry() const {
    return device_.registry();
}

const Layers& AssetCatalogue::layers() {
    if (layers_) return *layers_;
    const std::filesystem::path relative = "settings/layers.json";
    std::string display = displayPath(relative);
    std::error_code ec;
    if (!std::filesystem::exists(root_ / relative, ec)) {
        logWarning(display + ": missing; using the built-in layers");
        // The fallback is cached as well, so the warning is not repeated on each call until
        // setRoot() resets the table.
        return layers_.emplace(Layers::builtin());
    }
    Layers table;
    auto doc = readJsonFile(root_ / relative, display);
    if (!doc || !doc->is_object()) {
        if (doc) logError(display + ": expected an object of layer index to name");
        return layers_.emplace(Layers::builtin());
    }
    for (auto& [key, value] : doc->items()) {
        size_t used = 0;
        int index = -1;
        try {
            index = std::stoi(key, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The whole key has to be a number: "3x" parses as 3 but uses one of two characters, so it
        // is refused. A refused entry is logged and skipped while the others still count.
        if (used != key.size() || !value.is_string() ||
            !table.set(index, value.get<std::string>())) {
            logError(located(display, pointerTo("", key),
                             "expected a layer index 0-31 and a name not used before"));
        }
    }
    return layers_.emplace(std::move(table));
}

std::optional<std::string> AssetCatalogue::kindNameOf(std::type_index type) const {
    if (const AssetKind* k = registry().assetKind(type)) return k->name;
    logError(std::string("asset class ") + type.name() + " is not a registered asset kind");
    return std::nullopt;
}

// An empty kind means every asset of the folder. The result is a new vector in file name order
// that shares the cached assets; an unknown kind gives an empty one without reading the folder.
std::vector<std::shared_ptr<Asset>> AssetCatalogue::load(const std::string& name,
                                                         std::string_view kind) {
    if (!kind.empty() && !registry().assetKind(kind)) {
        logError("unknown asset kind \"" + std::string(kind) + "\" asked of " + name);
        return {};
    }
    std::vector<std::shared_ptr<Asset>> out;
    for (auto& a : folder(name).assets) {
        const AssetKind* k = registry().assetKind(a->kindName());
        if (kind.empty() || (k && k->is(kind))) out.push_back(a);
    }
    return out;
}

// Ids are compared as text, so an asset whose id field holds the number 7 is found as "7". Gives
// null when the folder has no such id.
std::shared_ptr<Asset> AssetCatalogue::find(const std::string& name, std::string_view id) {
    Folder& f = folder(name);
    auto it = f.byId.find(id);
    return it == f.byId.end() ? nullptr : it->second;
}

AssetCatalogue::Folder& AssetCatalogue::folder(const std::string& name) {
    // A folder being read (an asset of it refers back into it through another folder) already
    // has its ids indexed, which is all a reference needs.
    auto it = folders_.find(name);
    if (it != folders_.end()) return *it->second;
    // Entered into the map before it is read, which ends the recursion when folder A refers to B
    // and B back to A. The entry stays even if reading fails, so a missing folder is reported once
    // and then counts as empty.
    Folder& f = *folders_.emplace(name, std::make_unique<Folder>()).first->second;
    readFolder(name, f);
    return f;
}

void AssetCatalogue::readFolder(const std::string& name, Folder& f) {
    std::filesystem::path dir = root_ / name;
    std::error_code ec;
    // The name has to be a single path component, so separators, "." and ".." are refused and the
    // folder sits directly under the root.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
        name == ".." || !std::filesystem::is_directory(dir, ec)) {
        logWarning(displayPath(name) + ": no such asset folder");
        return;
    }
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified. Sorting fixes the order of load() and decides which file
    // keeps an id that occurs twice.
    std::sort(files.begin(), files.end(),
              [](auto& a, auto& b) { return a.filename().string() < b.filename().string(); });

    // Carries a checked file over to the second pass, so that it is not read and parsed again.
    struct Pending {
        std::shared_ptr<Asset> asset;
        const AssetKind* kind;
        json doc;
        std::string display;
    };
    std::vector<Pending> pending;

    // First every file is checked and its asset made and indexed by id, so that references
    // between assets (within the folder or back into it) find their targets in the second.
    for (auto& path : files) {
        std::string display = displayPath(std::filesystem::path(name) / path.filename());
        auto doc = readJsonFile(path, display);
        if (!doc) continue;
        if (!doc->is_object()) {
            logError(display + ": expected an object of field values");
            continue;
        }
        // The folder's own kind is only the default; a "kind" in the file replaces it. One that is
        // not a string or not registered rejects the file and does not fall back to the default.
        const AssetKind* kind = registry().folderKind(name);
        if (doc->contains("kind")) {
            const json& k = (*doc)["kind"];
            kind = k.is_string() ? registry().assetKind(k.get<std::string>()) : nullptr;
            if (!kind) {
                logError(located(display, "/kind", "unknown asset kind " + k.dump()));
                continue;
            }
        } else if (!kind) {
            logError(located(display, "/kind", "missing (no kind claims the folder " + name + ")"));
            continue;
        }
        if (!kind->create) {
            logError(located(display, "/kind", kind->name + " is abstract"));
            continue;
        }
        FieldReader checker(*this, display, nullptr, {false, false, false});
        bool ok = true;
        // The values read here are discarded, as only their validity matters. One unknown or
        // unreadable field drops the whole file before its asset is made, so no reference can find
        // a half-valid asset.
        for (auto& [key, value] : doc->items()) {
            if (key == "kind") continue;
            const AssetField* field = kind->field(key);
            if (!field) {
                logError(located(display, pointerTo("", key),
                                 "unknown field \"" + key + "\" of " + kind->name));
                ok = false;
                break;
            }
            if (!checker.read(value, field->type, pointerTo("", key))) {
                logError(checker.error());
                ok = false;
                break;
            }
        }
        if (!ok) continue;

        std::shared_ptr<Asset> asset = kind->create();
        asset->name_ = path.stem().string();
        asset->folder_ = name;
        asset->kind_ = kind->name;
        if (!kind->idField.empty() && doc->contains(kind->idField)) {
            const json& id = (*doc)[kind->idField];
            // A non-string id is kept as its JSON text, so 7 and "7" count as the same id.
            asset->id_ = id.is_string() ? id.get<std::string>() : id.dump();
        }
        if (!asset->id_.empty()) {
            // emplace() leaves an existing entry alone, so the first file in name order keeps the
            // id. The later asset is still returned by load(), but find() does not reach it.
            auto [at, fresh] = f.byId.emplace(asset->id_, asset);
            if (!fresh) {
                logWarning(display + ": id " + asset->id_ + " is also the id of " +
                           at->second->assetName() + "; references find that one");
            }
        }
        pending.push_back({std::move(asset), kind, std::move(*doc), std::move(display)});
    }

    for (auto& p : pending) {
        FieldReader reader(*this, p.display, nullptr, {false, true, true});
        for (auto& [key, value] : p.doc.items()) {
            if (key == "kind") continue;
            // Not null here: the first pass let through only files whose every key, apart from
            // "kind", names a field of this kind.
            const AssetField* field = p.kind->field(key);
            auto v = reader.read(value, field->type, pointerTo("", key));
            if (!v) continue;  // checked above; cannot happen
            try {
                // A setter that throws costs only its own field; the remaining fields are still
                // set and the asset is kept.
                field->set(*p.asset, *v);
            } catch (const std::exception& e) {
                logException(p.display + ": setting " + key + ": " + e.what());
            }
        }
        f.assets.push_back(std::move(p.asset));
    }
}

}  // namespace plat
