#pragma once
// The navigation of one device: the mesh of the loaded scene, its queries and the crowd of its
// agents. Made on first use by device.subsystem<NavWorld>(); the map's component loads or
// builds the mesh. Agents (NavMeshAgent) join the crowd of the mesh they stand on, notice a
// new mesh by its generation, and step the crowd once a frame from their update, so that
// they are steered together and avoid each other.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/navigation/nav_cache.h"
#include "platform/navigation/nav_mesh.h"

class dtCrowd;
struct dtCrowdAgentParams;

namespace plat {
class Device;
}

namespace plat::nav {

class NavMeshAgent;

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

    // The crowd of the current mesh. An agent joins at a point on the mesh and gets its
    // slot (-1 when there is no mesh or the crowd is at kMaxCrowdAgents). The crowd starts
    // small and grows: then every member joins the larger one again (rejoinCrowd).
    static constexpr int kMaxCrowdAgents = 4096;
    int joinCrowd(NavMeshAgent& agent, const glm::vec3& position, const dtCrowdAgentParams& params);
    void leaveCrowd(int slot);
    dtCrowd* crowd() const { return crowd_.get(); }
    int crowdCapacity() const { return capacity_; }
    // The crowd's query filter for an area mask (Detour keeps 16; past that, all areas).
    int filterSlot(int areaMask);
    // Steps the crowd once in a frame, at the first call of the frame: each member readies
    // its limits, the crowd moves them all, each member takes its new place.
    void stepCrowd();

  private:
    struct CrowdDeleter {
        void operator()(dtCrowd* crowd) const;
    };
    NavLoadReport install(NavLoadResult result, const std::string& where);
    bool makeCrowd(int capacity);

    Device& device_;
    DataFolder cacheFolder_;
    std::unique_ptr<NavMesh> mesh_;
    uint64_t generation_ = 1;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    int capacity_ = 0;
    std::vector<NavMeshAgent*> members_;  // by crowd slot
    std::vector<int> filterMasks_;        // by filter slot; slot 0 is every area
    uint64_t steppedFrame_ = ~uint64_t(0);
    bool warnedFull_ = false;
    bool warnedMasks_ = false;
};

// The current device's samplePosition.
NavHit samplePosition(const glm::vec3& point, float maxDistance, int areaMask);

}  // namespace plat::nav
