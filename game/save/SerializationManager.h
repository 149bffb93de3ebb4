#pragma once
// The game's file store: world saves, the account and the cosmetics record, each one object
// graph in its own file in the device's data folder
// (folder/name.extension: "savegame"/<world>."save", "accountData"/"accData"."acc",
// "cosData"/"data"."cos").
//
// Files are written whole and atomically: a failed write logs, returns false and leaves the
// old file as it was. A missing file logs "wrong path : " with its path; an unreadable one
// logs "Failed to load file" and its reason. An unreadable account or cosmetics file is kept
// as "<file>.bad" (replacing an older one) so that the fresh record its caller writes next
// does not overwrite it; an unreadable world is left where it is.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/save/PlayerAccountData.h"
#include "game/save/SaveData.h"
#include "game/save/SaveFormat.h"

namespace cosmetics {
class CosmeticsData;
}

class SerializationManager {
  public:
    static constexpr const char* kWorldFolder = "savegame";
    static constexpr const char* kWorldExtension = "save";
    static constexpr const char* kAccountFolder = "accountData";
    static constexpr const char* kAccountName = "accData";
    static constexpr const char* kAccountExtension = "acc";
    static constexpr const char* kCosmeticsFolder = "cosData";
    static constexpr const char* kCosmeticsName = "data";
    static constexpr const char* kCosmeticsExtension = "cos";

    // World files, by world name. A name that is empty or holds a path separator (or NUL) is
    // refused with a log line: save and Delete give false, Load nothing.
    static bool save(const std::string& name, const std::shared_ptr<SaveData>& data);
    static std::shared_ptr<SaveData> Load(const std::string& name);
    // A file that does not exist counts as deleted.
    static bool Delete(const std::string& name);

    static bool SavePlayerAccount(const std::shared_ptr<PlayerAccountData>& data);
    static std::shared_ptr<PlayerAccountData> LoadPlayerAccount();

    // Defined with the record, in the cosmetics subsystem (which builds on this file layer).
    static bool saveCosmetics(const std::shared_ptr<cosmetics::CosmeticsData>& data);
    static std::shared_ptr<cosmetics::CosmeticsData> loadCosmeticData();

    // The format every file is read and written with: the saved classes and the limits.
    static const SaveFormat& GetBinaryFormatter() { return SaveFormat::get(); }

    // The writers' shared step: writes an encoded record as folder/name.extension.
    static bool saveFile(const std::string& name, const Encoded& encoded, const std::string& folder,
                         const std::string& extension);

    // The readers' shared step. An unreadable file is set aside as "<file>.bad" when asked.
    template <class Record>
    static std::shared_ptr<Record> _load(const std::string& folder, const std::string& name,
                                         const std::string& extension, bool setAsideUnreadable) {
        std::optional<std::vector<uint8_t>> bytes =
            readFile(folder, name, extension, setAsideUnreadable);
        if (!bytes) return nullptr;
        Decoded<Record> d = decodeRecord<Record>(*bytes);
        loaded(folder, name, extension, d.error, d.warnings, setAsideUnreadable);
        return d.record;
    }

    // The full path of a file in the current device's data folder, as the log shows it.
    static std::string fullPath(const std::string& folder, const std::string& name,
                                const std::string& extension);

  private:
    static std::optional<std::vector<uint8_t>> readFile(const std::string& folder,
                                                        const std::string& name,
                                                        const std::string& extension,
                                                        bool setAsideUnreadable);
    static void loaded(const std::string& folder, const std::string& name,
                       const std::string& extension, const std::string& error,
                       const std::vector<std::string>& warnings, bool setAsideUnreadable);
    static void unreadable(const std::string& folder, const std::string& name,
                           const std::string& extension, const std::string& reason, bool setAside);
    static bool validWorldName(const std::string& name);
};
