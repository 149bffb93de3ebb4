#include "platform/navigation/nav_world.h"

#include "platform/core/device.h"

namespace plat::nav {

NavWorld::NavWorld(Device& device)
    : device_(device),
      cacheFolder_(device.options().cacheDir.empty() ? device.data().root()
                                                     : device.options().cacheDir) {}

void NavWorld::setMesh(std::unique_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    ++generation_;
}

NavHit NavWorld::samplePosition(const glm::vec3& point, float maxDistance, int areaMask) const {
    if (!mesh_) return {};
    return mesh_->samplePosition(point, maxDistance, areaMask);
}

NavLoadReport NavWorld::install(NavLoadResult result, const std::string& where) {
    NavLoadReport report;
    report.source = result.source;
    report.error = result.error;
    report.cacheNote = result.cacheNote;
    report.cacheRefused = result.cacheRefused;
    report.cacheWriteError = result.cacheWriteError;
    Log& log = device_.log();
    const std::string stack = device_.contextText();
    if (!where.empty() && result.cacheRefused) {
        log.write(LogKind::Warning,
                  "navigation cache '" + where + "' " + result.cacheNote + "; rebuilding", stack);
    }
    if (!result.mesh) {
        log.write(LogKind::Error, "navigation mesh could not be made: " + result.error, stack);
        setMesh(nullptr);
        return report;
    }
    report.ok = true;
    report.tiles = result.mesh->tileCount();
    report.polygons = result.mesh->polygonCount();
    if (!result.cacheWriteError.empty()) {
        log.write(LogKind::Warning,
                  "navigation cache could not be written: " + result.cacheWriteError, stack);
    }
    std::string text = result.source == NavSource::cache
                           ? "navigation mesh loaded from '" + where + "'"
                           : "navigation mesh built";
    text += ": " + std::to_string(report.tiles) + " tiles, " + std::to_string(report.polygons) +
            " polygons";
    if (result.source == NavSource::built && !where.empty()) {
        text += " (cache " + result.cacheNote + ")";
    }
    log.write(LogKind::Log, text, stack);
    setMesh(std::move(result.mesh));
    return report;
}

NavLoadReport NavWorld::loadOrBuild(const NavGeometry& geometry, const NavBuildSettings& settings,
                                    const std::filesystem::path& cacheFile) {
    return install(loadOrBuildNavMesh(geometry, settings, cacheFile), cacheFile.string());
}

NavLoadReport NavWorld::loadOrBuildCached(const NavGeometry& geometry,
                                          const NavBuildSettings& settings,
                                          std::string_view relativePath) {
    return install(loadOrBuildNavMesh(geometry, settings, cacheFolder_, relativePath),
                   std::string(relativePath));
}

NavLoadReport NavWorld::build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    NavBuildResult built = NavMesh::build(geometry, settings);
    NavLoadResult result;
    result.mesh = std::move(built.mesh);
    result.error = built.error;
    return install(std::move(result), "");
}

NavHit samplePosition(const glm::vec3& point, float maxDistance, int areaMask) {
    return Device::require().subsystem<NavWorld>().samplePosition(point, maxDistance, areaMask);
}

}  // namespace plat::nav
