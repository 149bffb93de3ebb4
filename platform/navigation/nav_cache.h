#pragma once
// The navigation cache file, made by the same code that builds the mesh, so that devices and
// tests load the map's mesh instead of building it. Layout (little-endian):
//   "ZNAVMESH", u32 format version, u32 zero, u64 input hash, u64 payload size,
//   u64 payload hash, then the payload: the mesh layout and its tiles (u32 size + Detour tile
//   data, padded to 4 bytes).
// The input hash covers the geometry and the build settings: a cache made from other input is
// stale and rebuilt. A damaged, truncated or inconsistent file is refused and rebuilt.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/navigation/nav_mesh.h"
#include "platform/storage/data_folder.h"

namespace plat::nav {

constexpr uint32_t kNavCacheVersion = 1;
constexpr size_t kNavCacheMaxBytes = size_t(512) << 20;

std::vector<uint8_t> writeNavCache(const NavMesh& mesh);

enum class NavCacheOutcome { ok, stale, corrupt };

struct NavCacheRead {
    NavCacheOutcome outcome = NavCacheOutcome::corrupt;
    std::unique_ptr<NavMesh> mesh;  // set when ok
    std::string error;              // why it is stale or corrupt
};

// Reads a cache; `expectedHash` is the input hash of the geometry and settings in use.
NavCacheRead readNavCache(std::span<const uint8_t> bytes, uint64_t expectedHash);

enum class NavSource { built, cache };

struct NavLoadResult {
    std::unique_ptr<NavMesh> mesh;  // null when nothing could be made
    std::string error;              // why not
    NavSource source = NavSource::built;
    // Why the cache was not used ("" when it was): missing, stale, or why it was refused.
    std::string cacheNote;
    bool cacheRefused = false;    // the file was there but damaged or unreadable
    std::string cacheWriteError;  // the rebuilt mesh could not be saved
};

// Loads the mesh from the cache when it matches the input, else builds it and writes the
// cache atomically (a failed write keeps the built mesh and reports the error).
NavLoadResult loadOrBuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings,
                                 const DataFolder& folder, std::string_view path);
NavLoadResult loadOrBuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings,
                                 const std::filesystem::path& file);

}  // namespace plat::nav
