#include "platform/navigation/nav_mesh_agent.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_filter.h"
#include "platform/navigation/nav_world.h"

namespace plat::nav {

namespace {

constexpr int kMaxPath = 512;
constexpr int kMaxCorners = 16;
// How far around the asked point a destination may land on the mesh.
const glm::vec3 kDestinationExtents(2.0f, 3.0f, 2.0f);
// Closer than this to the end of the path counts as arrived.
constexpr float kArrived = 1e-3f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<dtPathCorridor>()) {
    corridor_->init(kMaxPath);
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::awake() {
    world_ = &engine().device().subsystem<NavWorld>();
}

void NavMeshAgent::onEnable() {
    meshGeneration_ = 0;  // placed on the mesh at the next look
}

void NavMeshAgent::onDisable() {
    meshGeneration_ = 0;
    leaveMesh();
}

void NavMeshAgent::leaveMesh() {
    onMesh_ = false;
    hasPath_ = false;
    pathStatus_ = NavPathStatus::invalid;
    remaining_ = 0.0f;
    currentSpeed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
}

void NavMeshAgent::setAreaMask(int mask) {
    areaMask_ = mask;
    meshGeneration_ = 0;  // re-placed (and re-planned) under the new mask
}

void NavMeshAgent::sync() {
    if (!world_) return;
    glm::vec3 now = transform().position();
    if (meshGeneration_ != world_->generation() || now != lastWritten_) place(now, true);
}

void NavMeshAgent::writeTransform(const glm::vec3& position) {
    transform().setPosition(position);
    lastWritten_ = transform().position();
}

void NavMeshAgent::place(const glm::vec3& position, bool keepPath) {
    meshGeneration_ = world_->generation();
    const bool replan = keepPath && hasPath_;
    leaveMesh();
    lastWritten_ = transform().position();
    const NavMesh* mesh = world_->mesh();
    if (!mesh || !finite(position)) return;
    // The agent stands on the mesh when a polygon lies within its radius across and half its
    // height up or down.
    NavMesh::Nearest nearest =
        mesh->nearestPolygon(position, glm::vec3(radius_, height_ * 0.5f, radius_), areaMask_);
    if (!nearest.ref) return;
    onMesh_ = true;
    position_ = nearest.point;
    if (!destinationAsked_) destination_ = position_;
    corridor_->reset(nearest.ref, &position_.x);
    writeTransform(position_);
    if (replan) plan();
}

bool NavMeshAgent::plan() {
    const NavMesh* mesh = world_->mesh();
    hasPath_ = false;
    pathStatus_ = NavPathStatus::invalid;
    remaining_ = 0.0f;
    NavMesh::Nearest end = mesh->nearestPolygon(destination_, kDestinationExtents, areaMask_);
    if (!end.ref) return false;
    dtQueryFilter filter = filterFor(areaMask_);
    dtNavMeshQuery* query = mesh->detourQuery();
    dtPolyRef path[kMaxPath];
    int count = 0;
    dtStatus status = query->findPath(corridor_->getFirstPoly(), end.ref, &position_.x,
                                      &end.point.x, &filter, path, &count, kMaxPath);
    if (dtStatusFailed(status) || count <= 0) return false;
    glm::vec3 target = end.point;
    pathStatus_ = NavPathStatus::complete;
    if (path[count - 1] != end.ref) {
        // Unreachable or too far for one search: walk to the nearest point we can reach.
        pathStatus_ = NavPathStatus::partial;
        query->closestPointOnPoly(path[count - 1], &end.point.x, &target.x, nullptr);
    }
    corridor_->setCorridor(&target.x, path, count);
    hasPath_ = true;
    remaining_ = measureRemaining(nullptr, nullptr);
    return true;
}

float NavMeshAgent::measureRemaining(glm::vec3* corners, int* cornerCount) {
    const NavMesh* mesh = world_->mesh();
    dtQueryFilter filter = filterFor(areaMask_);
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = corridor_->findCorners(verts, flags, polys, kMaxCorners, mesh->detourQuery(), &filter);
    float total = 0.0f;
    glm::vec3 from = position_;
    for (int i = 0; i < n; ++i) {
        glm::vec3 c(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
        total += glm::length(c - from);
        from = c;
        if (corners) corners[i] = c;
    }
    if (n == kMaxCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
        const float* t = corridor_->getTarget();
        total += glm::length(glm::vec3(t[0], t[1], t[2]) - from);
    }
    if (cornerCount) *cornerCount = n;
    return total;
}

bool NavMeshAgent::setDestination(const glm::vec3& point) {
    if (!finite(point)) {
        logWarning(describe() + ": destination is not a finite point; ignored");
        return false;
    }
    destination_ = point;
    destinationAsked_ = true;
    sync();
    if (!onMesh_) {
        logWarning(describe() + ": setDestination needs an agent on the navigation mesh");
        hasPath_ = false;
        return false;
    }
    return plan();
}

void NavMeshAgent::resetPath() {
    hasPath_ = false;
    pathStatus_ = NavPathStatus::invalid;
    remaining_ = 0.0f;
    currentSpeed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
    if (onMesh_) corridor_->reset(corridor_->getFirstPoly(), &position_.x);
}

void NavMeshAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    if (stopped) {
        currentSpeed_ = 0.0f;
        velocity_ = glm::vec3(0.0f);
    }
}

bool NavMeshAgent::isOnNavMesh() {
    sync();
    return onMesh_;
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    if (!finite(position)) {
        logWarning(describe() + ": warp to a point that is not finite; ignored");
        return false;
    }
    if (!world_) world_ = &engine().device().subsystem<NavWorld>();
    destination_ = position;
    destinationAsked_ = true;
    writeTransform(position);
    place(position, false);
    return onMesh_;
}

void NavMeshAgent::faceAlong(const glm::vec3& direction, float dt) {
    glm::vec2 flat(direction.x, direction.z);
    if (glm::length(flat) < 1e-4f) return;
    glm::vec3 forward = transform().forward();
    float current = glm::degrees(std::atan2(forward.x, forward.z));
    float wanted = glm::degrees(std::atan2(flat.x, flat.y));
    float delta = std::remainder(wanted - current, 360.0f);
    float limit = std::max(0.0f, angularSpeed_) * dt;
    delta = std::clamp(delta, -limit, limit);
    transform().setRotation(
        glm::angleAxis(glm::radians(current + delta), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void NavMeshAgent::update() {
    sync();
    const float dt = Time::deltaTime();
    if (!onMesh_ || !hasPath_ || stopped_ || !(dt > 0.0f)) {
        velocity_ = glm::vec3(0.0f);
        if (!hasPath_ || stopped_) currentSpeed_ = 0.0f;
        return;
    }
    glm::vec3 corners[kMaxCorners];
    int count = 0;
    remaining_ = measureRemaining(corners, &count);
    const float toGo = remaining_ - std::max(0.0f, stoppingDistance_);
    if (count == 0 || toGo <= kArrived) {
        currentSpeed_ = 0.0f;
        velocity_ = glm::vec3(0.0f);
        return;
    }
    const float accel = std::max(0.0f, acceleration_);
    float desired = std::max(0.0f, speed_);
    if (autoBraking_) desired = std::min(desired, std::sqrt(2.0f * accel * toGo));
    if (currentSpeed_ < desired) {
        currentSpeed_ = std::min(desired, currentSpeed_ + accel * dt);
    } else {
        currentSpeed_ = std::max(desired, currentSpeed_ - accel * dt);
    }
    const float step = std::min(currentSpeed_ * dt, toGo);
    if (!(step > 0.0f)) {
        velocity_ = glm::vec3(0.0f);
        return;
    }

    // The point `step` along the straightened path.
    glm::vec3 from = position_, target = position_;
    float left = step;
    for (int i = 0; i < count; ++i) {
        glm::vec3 seg = corners[i] - from;
        float len = glm::length(seg);
        if (len >= left) {
            target = from + seg * (left / len);
            break;
        }
        left -= len;
        from = target = corners[i];
    }

    const NavMesh* mesh = world_->mesh();
    dtNavMeshQuery* query = mesh->detourQuery();
    dtQueryFilter filter = filterFor(areaMask_);
    const glm::vec3 before = position_;
    corridor_->movePosition(&target.x, query, &filter);
    const float* pos = corridor_->getPos();
    position_ = glm::vec3(pos[0], pos[1], pos[2]);
    // Shortcut the corridor where the next corners can be seen directly.
    corridor_->optimizePathVisibility(&corners[std::min(1, count - 1)].x, radius_ * 30.0f, query,
                                      &filter);
    velocity_ = (position_ - before) / dt;
    remaining_ = std::max(0.0f, remaining_ - glm::length(position_ - before));
    writeTransform(position_);
    if (updateRotation_) faceAlong(velocity_, dt);
}

}  // namespace plat::nav
