#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Outcome of a storage operation. Storage never logs: the owner logs `error`.
struct StorageStatus {
    bool ok = true;
    std::string error;  // why it failed; empty on success

    explicit operator bool() const { return ok; }
    static StorageStatus success() { return {}; }
    static StorageStatus failure(std::string why) { return {false, std::move(why)}; }
};

enum class ReadOutcome { ok, missing, unreadable };

struct FileRead {
    ReadOutcome outcome = ReadOutcome::missing;
    std::vector<std::uint8_t> bytes;  // the whole file when `outcome` is ok
    std::string error;                // why it is unreadable

    bool ok() const { return outcome == ReadOutcome::ok; }
};

struct FileList {
    bool ok = true;
    std::vector<std::string> names;  // regular files only, sorted bytewise
    std::string error;
};

// Picks a device's data folder: `explicitDir` (from --data-dir) wins, else
// $XDG_DATA_HOME/zsurv (only when absolute, as the XDG rules ask), else
// $HOME/.local/share/zsurv. Empty arguments count as unset. Nothing when none applies.
std::optional<std::filesystem::path> resolveDataRoot(std::string_view explicitDir,
                                                     std::string_view xdgDataHome,
                                                     std::string_view home);
// Same, reading XDG_DATA_HOME and HOME from the environment.
std::optional<std::filesystem::path> resolveDataRoot(std::string_view explicitDir);

// The persistent data folder of one device. Every path argument is relative to
// the folder, '/'-separated; absolute paths and ".." components are refused so
// that names from outside input cannot reach anything else.
class DataFolder {
  public:
    static constexpr std::size_t kMaxReadBytes = 64u << 20;

    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    // Creates the folder and its parents; "" is the data folder itself.
    StorageStatus createFolders(std::string_view path = "") const;
    // True for an existing regular file.
    bool fileExists(std::string_view path) const;
    // Reads the whole file. Larger than `maxBytes`, or not a regular file (a folder, a
    // FIFO, a device), reads as unreadable, without waiting on it.
    FileRead readFile(std::string_view path, std::size_t maxBytes = kMaxReadBytes) const;
    // Replaces the file atomically: the old content stays whole until the new one
    // is on disk. Missing parent folders are created. On failure the old file is
    // untouched and no temporary file is left. The temporary file's name has a fixed
    // length, so any name the folder can hold can be written; temporary files that an
    // interrupted write left in the folder (no write holds them) are removed first.
    StorageStatus writeFile(std::string_view path, std::span<const std::uint8_t> bytes) const;
    StorageStatus writeFile(std::string_view path, std::string_view text) const;
    // Regular files directly in `path`; a missing folder lists as empty. Leftovers
    // of an interrupted write are not listed.
    FileList listFiles(std::string_view path = "") const;
    // A missing file counts as removed.
    StorageStatus removeFile(std::string_view path) const;
    // Renames over `to`, replacing it.
    StorageStatus renameFile(std::string_view from, std::string_view to) const;
    // Moves an unreadable file out of the way as "<path>.bad", replacing an older one.
    StorageStatus moveAside(std::string_view path) const;

  private:
    std::filesystem::path root_;
};

}  // namespace plat
