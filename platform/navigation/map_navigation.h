#pragma once
// The map's navigation mesh. When the map loads, the walkable static geometry of the scene
// (the terrain and the static colliders on `walkableLayers`) becomes the device's mesh: loaded
// from the map's cache file when the geometry and the settings are those it was made from,
// else built and written to the cache for the next load. The component wakes after every
// other component of the load, so the scene's colliders are all in place; when it goes (the
// map is unloaded) the mesh goes with it.

#include <string>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/navigation/nav_world.h"

namespace plat::nav {

class MapNavigation : public Component {
  public:
    // Wakes after the rest of its load (lower priorities wake first).
    static constexpr int kWakePriority = 1000;

    const NavBuildSettings& settings() const { return settings_; }
    NavBuildSettings& settings() { return settings_; }
    LayerMask walkableLayers() const { return walkableLayers_; }
    void setWalkableLayers(LayerMask mask) { walkableLayers_ = mask; }

    // Authored settings of the build.
    void setAgentRadius(float v) { settings_.agentRadius = v; }
    void setAgentHeight(float v) { settings_.agentHeight = v; }
    void setAgentMaxClimb(float v) { settings_.agentMaxClimb = v; }
    void setAgentMaxSlope(float v) { settings_.agentMaxSlope = v; }
    void setCellSize(float v) { settings_.cellSize = v; }
    void setCellHeight(float v) { settings_.cellHeight = v; }
    void setTileSize(int v) { settings_.tileSize = v; }
    void setDetailSampleDistance(float v) { settings_.detailSampleDistance = v; }

    // The cache file in the device's cache folder: "navigation/<scene>.navcache".
    std::string cachePath() const;
    // The geometry the mesh is made from, as the scene stands now.
    NavGeometry collectGeometry();
    // How the last load went (set when the component woke).
    const NavLoadReport& report() const { return report_; }

    int creationPriority() const override { return kWakePriority; }
    void awake() override;
    void onDestroy() override;

  private:
    NavBuildSettings settings_;
    LayerMask walkableLayers_{~0u};
    NavLoadReport report_;
    uint64_t installed_ = 0;  // the world's mesh generation this component made
};

}  // namespace plat::nav
