#pragma once
// The navigation of one device: the mesh of the loaded scene and its queries. Made on first
// use by device.subsystem<NavWorld>(); the scene's set-up loads or builds the mesh. Agents
// (NavMeshAgent) move in their own update and notice a new mesh by its generation.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/navigation/nav_cache.h"
#include "platform/navigation/nav_mesh.h"

namespace plat {
class Device;
}

namespace plat::nav {

struct NavLoadReport {
    bool ok = false;
    NavSource source = NavSource::built;
    std::string error;      // why there is no mesh
    std::string cacheNote;  // why the cache was not used ("" when it was)
    bool cacheRefused = false;
    std::string cacheWriteError;
    int tiles = 0;
    int polygons = 0;
};

class NavWorld {
  public:
    explicit NavWorld(Device& device);
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Loads the mesh from `cacheFile` when it matches the input, else builds it and rewrites
    // the file. The outcome is logged; on failure the world is left without a mesh.
    NavLoadReport loadOrBuild(const NavGeometry& geometry, const NavBuildSettings& settings,
                              const std::filesystem::path& cacheFile);
    // The same with the cache at a relative path in the device's cache folder: its data
    // folder, unless the device's options name another (DeviceOptions::cacheDir).
    NavLoadReport loadOrBuildCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                                    std::string_view relativePath);
    const DataFolder& cacheFolder() const { return cacheFolder_; }
    // Builds without a cache.
    NavLoadReport build(const NavGeometry& geometry, const NavBuildSettings& settings);

    void setMesh(std::unique_ptr<NavMesh> mesh);
    void clear() { setMesh(nullptr); }
    const NavMesh* mesh() const { return mesh_.get(); }
    // Moves on whenever the mesh is replaced or cleared.
    uint64_t generation() const { return generation_; }

    // The nearest point on the mesh within `maxDistance` of `point` on `areaMask`; no hit
    // while there is no mesh.
    NavHit samplePosition(const glm::vec3& point, float maxDistance, int areaMask) const;

  private:
    NavLoadReport install(NavLoadResult result, const std::string& where);

    Device& device_;
    DataFolder cacheFolder_;
    std::unique_ptr<NavMesh> mesh_;
    uint64_t generation_ = 1;
};

// The current device's samplePosition.
NavHit samplePosition(const glm::vec3& point, float maxDistance, int areaMask);

}  // namespace plat::nav
