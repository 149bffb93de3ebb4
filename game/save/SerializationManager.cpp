/*
 * Moves whole encoded records between memory and the device's data folder, and turns storage and
 * decoding failures into log lines plus a false, null or empty result. A save checks its input,
 * encodes the record in memory and hands the bytes to saveFile. A load runs through _load:
 * readFile fetches the bytes, decodeRecord parses them and loaded reports the outcome, with both
 * failure routes ending in unreadable. No state is kept here; the device is looked up again for
 * each storage call.
 */
#include "game/save/SerializationManager.h"

#include "platform/core/device.h"
#include "platform/core/log.h"

namespace {

// The storage calls take this path, relative to the data root; fullPath puts the root in front for
// log lines only. For example "savegame", "Base" and "save" give "savegame/Base.save". Nothing is
// checked here, so a player's world name must pass validWorldName first.
std::string relative(const std::string& folder, const std::string& name,
                     const std::string& extension) {
    return folder + "/" + name + "." + extension;
}

// A name as a log line can show it: control characters as '?', at most 100 bytes.
std::string printable(const std::string& name) {
    // substr clamps the count, so a shorter or empty name is taken whole.
    std::string out = name.substr(0, 100);
    for (char& c : out) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative, compare
        // below 0x20 and turn into '?'. With it the two bytes of "é" (0xC3 0xA9) stay, while a
        // line feed (0x0A) is replaced.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

}  // namespace

std::string SerializationManager::fullPath(const std::string& folder, const std::string& name,
                                           const std::string& extension) {
    return plat::Device::require().data().root().string() + "/" + relative(folder, name, extension);
}

bool SerializationManager::validWorldName(const std::string& name) {
    // World names come from players and become file names: one file in the world folder and
    // nothing else.
    const char* why = nullptr;
    if (name.empty()) {
        why = "it is empty";
    } else if (name.find_first_of("/\\") != std::string::npos) {
        why = "it holds a path separator";
    } else if (name.find('\0') != std::string::npos) {
        // A std::string can carry a NUL, but a C-style file call would end the path there and drop
        // the extension.
        why = "it holds a NUL character";
    }
    if (why) plat::logError("invalid world name : \"" + printable(name) + "\" (" + why + ")");
    return why == nullptr;
}

bool SerializationManager::saveFile(const std::string& name, const Encoded& encoded,
                                    const std::string& folder, const std::string& extension) {
    // Checked before storage is touched, so a record that failed to encode never replaces a good
    // file.
    if (!encoded.ok()) {
        plat::logError("Failed to save file : " + fullPath(folder, name, extension) + " : " +
                       encoded.error);
        return false;
    }
    plat::StorageStatus status =
        plat::Device::require().data().writeFile(relative(folder, name, extension), encoded.bytes);
    if (!status) {
        plat::logError("Failed to save file : " + fullPath(folder, name, extension) + " : " +
                       status.error);
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> SerializationManager::readFile(const std::string& folder,
                                                                   const std::string& name,
                                                                   const std::string& extension,
                                                                   bool setAsideUnreadable) {
    plat::FileRead file = plat::Device::require().data().readFile(
        relative(folder, name, extension), GetBinaryFormatter().limits.maxFileBytes);
    switch (file.outcome) {
        case plat::ReadOutcome::ok:
            // The explicit move is needed because bytes is a member of a local: a plain return
            // would copy the whole file into the optional.
            return std::move(file.bytes);
        // Returns before the shared report below, since there is no file to set aside.
        case plat::ReadOutcome::missing:
            plat::logInfo("wrong path : " + fullPath(folder, name, extension));
            return std::nullopt;
        case plat::ReadOutcome::unreadable:
            break;
    }
    unreadable(folder, name, extension, file.error, setAsideUnreadable);
    return std::nullopt;
}

// _load calls this after every decode, good or bad. An error ends the report and drops the
// warnings; warnings alone are only logged, and _load still returns the record.
void SerializationManager::loaded(const std::string& folder, const std::string& name,
                                  const std::string& extension, const std::string& error,
                                  const std::vector<std::string>& warnings,
                                  bool setAsideUnreadable) {
    if (!error.empty()) {
        unreadable(folder, name, extension, error, setAsideUnreadable);
        return;
    }
    for (const std::string& w : warnings) {
        plat::logWarning(fullPath(folder, name, extension) + " : " + w);
    }
}

void SerializationManager::unreadable(const std::string& folder, const std::string& name,
                                      const std::string& extension, const std::string& reason,
                                      bool setAside) {
    const std::string path = fullPath(folder, name, extension);
    plat::logError("Failed to load file");
    plat::logWarning(path + " : " + reason);
    if (!setAside) return;
    // Whether the move works or not, the load has already failed: the outcome here changes only
    // the log, not what the caller gets.
    plat::StorageStatus moved =
        plat::Device::require().data().moveAside(relative(folder, name, extension));
    if (moved) {
        plat::logWarning("kept the unreadable file as " + path + ".bad");
    } else {
        plat::logError("could not set the unreadable file aside : " + moved.error);
    }
}

bool SerializationManager::save(const std::string& name, const std::shared_ptr<SaveData>& data) {
    // The name is checked before anything else because even the error line below builds a path
    // from it.
    if (!validWorldName(name)) return false;
    if (!data) {
        plat::logError("Failed to save file : " + fullPath(kWorldFolder, name, kWorldExtension) +
                       " : no world to save");
        return false;
    }
    return saveFile(name, encodeRecord(*data), kWorldFolder, kWorldExtension);
}

std::shared_ptr<SaveData> SerializationManager::Load(const std::string& name) {
    if (!validWorldName(name)) return nullptr;
    return _load<SaveData>(kWorldFolder, name, kWorldExtension, false);
}

bool SerializationManager::Delete(const std::string& name) {
    if (!validWorldName(name)) return false;
    // A missing file has no case of its own here; the result rests wholly on the status from
    // removeFile.
    plat::StorageStatus status =
        plat::Device::require().data().removeFile(relative(kWorldFolder, name, kWorldExtension));
    if (!status) {
        plat::logError("Failed to delete file : " + fullPath(kWorldFolder, name, kWorldExtension) +
                       " : " + status.error);
        return false;
    }
    return true;
}

bool SerializationManager::SavePlayerAccount(const std::shared_ptr<PlayerAccountData>& data) {
    if (!data) {
        plat::logError(
            "Failed to save file : " + fullPath(kAccountFolder, kAccountName, kAccountExtension) +
            " : no account to save");
        return false;
    }
    return saveFile(kAccountName, encodeRecord(*data), kAccountFolder, kAccountExtension);
}

// The folder and name are constants, so no name check is needed. Null stands for a missing file as
// well as an unreadable one; only the log tells them apart.
std::shared_ptr<PlayerAccountData> SerializationManager::LoadPlayerAccount() {
    return _load<PlayerAccountData>(kAccountFolder, kAccountName, kAccountExtension, true);
}
