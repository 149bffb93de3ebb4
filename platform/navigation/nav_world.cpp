/*
 * Keeps a device's navigation mesh together with the Detour crowd that walks on it. The load and
 * build calls end in install, which logs the outcome and hands the mesh to setMesh; that drops the
 * crowd and raises the generation. The next joinCrowd makes a crowd, and a full one is replaced by
 * a larger one. stepCrowd wraps one Detour update in the members' before and after hooks. The
 * filter masks outlive the crowds, so a slot number from filterSlot still holds after a new mesh
 * or a regrown crowd.
 */
#include "platform/navigation/nav_world.h"

#include <DetourCrowd.h>

#include <algorithm>

#include "platform/core/device.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace plat::nav {

namespace {

// The crowd starts with room for this many and doubles when full.
constexpr int kFirstCrowdCapacity = 64;
// Agents up to this radius are placed and sorted into the crowd's grid well; larger ones
// still work, with a coarser neighbour search.
constexpr float kCrowdAgentRadius = 2.0f;

}  // namespace

// Detour allocates the crowd through its own allocator, so it must go back through dtFreeCrowd and
// not through delete.
void NavWorld::CrowdDeleter::operator()(dtCrowd* crowd) const {
    dtFreeCrowd(crowd);
}

NavWorld::NavWorld(Device& device)
    : device_(device),
      cacheFolder_(device.options().cacheDir.empty() ? device.data().root()
                                                     : device.options().cacheDir) {}

void NavWorld::setMesh(std::unique_ptr<NavMesh> mesh) {
    // The crowd belongs to the old mesh; its agents join the new one when they next look.
    crowd_.reset();
    // The agents are not called here; the slot numbers they hold belong to the old generation.
    members_.clear();
    capacity_ = 0;
    // This frees the old mesh, so the crowd, which points into it, has to be gone by now.
    mesh_ = std::move(mesh);
    ++generation_;
}

// Fills a crowd on the side and swaps it in once init has succeeded, so a failure leaves crowd_
// and capacity_ as they were. mesh_ must be set. The new crowd has no agents; joinCrowd refills
// it.
bool NavWorld::makeCrowd(int capacity) {
    std::unique_ptr<dtCrowd, CrowdDeleter> made(dtAllocCrowd());
    if (!made || !made->init(capacity, kCrowdAgentRadius, mesh_->detourMesh())) {
        device_.log().write(LogKind::Error, "navigation crowd could not be made", "NavWorld");
        return false;
    }
    if (filterMasks_.empty()) filterMasks_.push_back(kAllAreas);
    // A fresh crowd knows none of the masks. Writing them back at the same indexes keeps the
    // filter slots that agents already use valid.
    for (size_t i = 0; i < filterMasks_.size(); ++i) {
        dtQueryFilter* filter = made->getEditableFilter(int(i));
        // Detour holds include flags in 16 bits, so higher bits are cut: 0x10005 becomes 0x0005,
        // bits 0 and 2.
        filter->setIncludeFlags(static_cast<unsigned short>(filterMasks_[i] & 0xffff));
        filter->setExcludeFlags(0);
    }
    crowd_ = std::move(made);
    capacity_ = capacity;
    return true;
}

// Returns the slot of an equal mask or adds one. Masks are compared by their low 16 bits, so
// 0x10005 and 0x0005 share a slot. With no slot left the answer is slot 0, and the warning is
// logged once per world.
int NavWorld::filterSlot(int areaMask) {
    if (filterMasks_.empty()) filterMasks_.push_back(kAllAreas);
    const int flags = areaMask & 0xffff;
    for (size_t i = 0; i < filterMasks_.size(); ++i) {
        if ((filterMasks_[i] & 0xffff) == flags) return int(i);
    }
    if (filterMasks_.size() >= size_t(DT_CROWD_MAX_QUERY_FILTER_TYPE)) {
        if (warnedMasks_) return 0;
        warnedMasks_ = true;
        device_.log().write(LogKind::Warning,
                            "more than " + std::to_string(DT_CROWD_MAX_QUERY_FILTER_TYPE) +
                                " area masks among the agents; area mask " +
                                std::to_string(areaMask) + " walks every area",
                            "NavWorld");
        return 0;
    }
    filterMasks_.push_back(areaMask);
    // Without a crowd the mask just waits in filterMasks_ until makeCrowd copies it in.
    if (crowd_) {
        dtQueryFilter* filter = crowd_->getEditableFilter(int(filterMasks_.size() - 1));
        filter->setIncludeFlags(static_cast<unsigned short>(flags));
        filter->setExcludeFlags(0);
    }
    return int(filterMasks_.size() - 1);
}

int NavWorld::joinCrowd(NavMeshAgent& agent, const glm::vec3& position,
                        const dtCrowdAgentParams& params) {
    if (!mesh_) return -1;
    if (!crowd_ && !makeCrowd(kFirstCrowdCapacity)) return -1;
    int slot = crowd_->addAgent(&position.x, &params);
    if (slot < 0 && capacity_ < kMaxCrowdAgents) {
        // Full: a crowd twice the size, which every member joins again in slot order.
        std::vector<NavMeshAgent*> members;
        // Copied first, because members_ is cleared before the agents rejoin.
        for (NavMeshAgent* m : members_)
            if (m) members.push_back(m);
        if (!makeCrowd(std::min(capacity_ * 2, kMaxCrowdAgents))) return -1;
        members_.clear();
        for (NavMeshAgent* m : members)
            m->rejoinCrowd();
        slot = crowd_->addAgent(&position.x, &params);
    }
    if (slot < 0) {
        if (!warnedFull_) {
            device_.log().write(LogKind::Warning,
                                "navigation crowd is full (" + std::to_string(capacity_) +
                                    " agents); more agents stand still",
                                "NavWorld");
            warnedFull_ = true;
        }
        return -1;
    }
    // Slots index the list directly: slot 5 in a list of 3 grows it to 6, with null for the gaps.
    if (members_.size() <= size_t(slot)) members_.resize(size_t(slot) + 1, nullptr);
    members_[size_t(slot)] = &agent;
    return slot;
}

// A slot of -1, or one past the list, is ignored. The entry is nulled and not erased, since
// erasing would shift the slots of the agents behind it.
void NavWorld::leaveCrowd(int slot) {
    if (!crowd_ || slot < 0 || size_t(slot) >= members_.size()) return;
    crowd_->removeAgent(slot);
    members_[size_t(slot)] = nullptr;
}

void NavWorld::stepCrowd() {
    const TimeState& time = device_.time();
    if (!crowd_ || steppedFrame_ == time.frameCount) return;
    // Marked before the time test, so a frame without elapsed time also counts as stepped.
    steppedFrame_ = time.frameCount;
    const float dt = time.deltaTime;
    // Written as a negation so that NaN is turned away as well as zero.
    if (!(dt > 0.0f)) return;
    // Members may leave and join again while readying (a teleport); the list is taken first.
    std::vector<NavMeshAgent*> members;
    for (NavMeshAgent* m : members_)
        if (m) members.push_back(m);
    for (NavMeshAgent* m : members)
        m->beforeCrowdStep();
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* m : members)
        m->afterCrowdStep(dt);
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
        // A failed load also drops the mesh that was in use.
        setMesh(nullptr);
        return report;
    }
    report.ok = true;
    // The counts are read while the result still owns the mesh; it is moved away at the end.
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
    // The empty name switches off install's messages about a refused or unused cache.
    return install(std::move(result), "");
}

NavHit samplePosition(const glm::vec3& point, float maxDistance, int areaMask) {
    return Device::require().subsystem<NavWorld>().samplePosition(point, maxDistance, areaMask);
}

}  // namespace plat::nav
