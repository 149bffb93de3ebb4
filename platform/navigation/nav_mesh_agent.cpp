/*
 * Walks an object over the navigation mesh as an agent in the crowd held by NavWorld. sync()
 * places the agent anew when the mesh generation has changed or something else has moved the
 * transform. update() asks the world to step the crowd; beforeCrowdStep() supplies the agent's
 * parameters and speed limit, and afterCrowdStep() takes back position and path state and writes
 * the transform. moving_ records that a walk is wanted, while pending_, hasPath_, pathStatus_ and
 * remaining_ tell how far the crowd has got with it.
 */
#include "platform/navigation/nav_mesh_agent.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_filter.h"
#include "platform/navigation/nav_world.h"

namespace plat::nav {

namespace {

// Corners read when measuring a path; what lies beyond them is estimated by a straight line.
constexpr int kMaxCorners = 16;
// How far around the asked point a destination may land on the mesh.
const glm::vec3 kDestinationExtents(2.0f, 3.0f, 2.0f);
// Closer than this to where the agent should halt counts as arrived.
constexpr float kArrived = 1e-3f;
// Below this share of its speed the crowd's own slow-down near the path's end is not made up
// for (the agent is then within a hair of the end).
constexpr float kLeastEndScale = 0.05f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The states in which the crowd still owes an answer to a move request.
bool planning(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

NavMeshAgent::NavMeshAgent() = default;

NavMeshAgent::~NavMeshAgent() {
    leaveMesh();
}

void NavMeshAgent::awake() {
    world_ = &engine().device().subsystem<NavWorld>();
}

void NavMeshAgent::onEnable() {
    meshGeneration_ = 0;  // placed on the mesh at the next look
}

void NavMeshAgent::onDisable() {
    // Has to come before the generation is cleared, since leaveMesh() compares it to decide
    // whether the slot can be handed back. moving_ survives, so an agent switched on again resumes
    // its walk.
    leaveMesh();
    meshGeneration_ = 0;
}

void NavMeshAgent::leaveMesh() {
    // A slot number belongs to the generation it was taken in; when the world has moved on, it is
    // forgotten without touching the crowd.
    if (inCrowd() && world_ && meshGeneration_ == world_->generation()) {
        world_->leaveCrowd(slot_);
    }
    slot_ = -1;
    onMesh_ = false;
    pending_ = false;
    hasPath_ = false;
    pathStatus_ = NavPathStatus::invalid;
    remaining_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
}

void NavMeshAgent::setAreaMask(int mask) {
    areaMask_ = mask;
    meshGeneration_ = 0;  // re-placed (and re-planned) under the new mask
}

// Translates the agent's settings for Detour, clamping negative values. Ranges grow with the
// radius: 0.5 gives a collision range of 6 and a path optimization range of 15. world_ must be
// set, as the area mask is turned into a filter slot there.
dtCrowdAgentParams NavMeshAgent::crowdParams() const {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.0f, radius_);
    p.height = std::max(0.01f, height_);
    p.maxAcceleration = std::max(0.0f, acceleration_);
    p.maxSpeed = std::max(0.0f, speed_);
    p.collisionQueryRange = std::max(0.1f, radius_ * 12.0f);
    p.pathOptimizationRange = std::max(0.1f, radius_ * 30.0f);
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(world_->filterSlot(areaMask_));
    p.userData = nullptr;
    return p;
}

void NavMeshAgent::sync() {
    if (!world_ || !isActiveAndEnabled()) return;
    glm::vec3 now = transform().position();
    // A position other than the one last written means that something outside this class moved the
    // object, so the agent follows it and plans again from there.
    if (meshGeneration_ != world_->generation() || now != lastWritten_) place(now, true);
}

void NavMeshAgent::writeTransform(const glm::vec3& position) {
    transform().setPosition(position);
    // Read back rather than copied from the argument: the transform may round, and sync() would
    // then take the difference for an outside move.
    lastWritten_ = transform().position();
}

// Takes the agent out of the crowd and puts it back in at the given position, snapping the
// transform to the mesh. With keepPath, a walk in progress is planned again to the same
// destination. When no polygon is near, the agent is left off the mesh and the transform stays as
// it is.
void NavMeshAgent::place(const glm::vec3& position, bool keepPath) {
    const bool replan = keepPath && moving_;
    leaveMesh();
    moving_ = false;
    // Recorded before the early returns, so a failed placement isn't tried again by sync() until
    // the mesh changes or the object moves.
    meshGeneration_ = world_->generation();
    lastWritten_ = transform().position();
    const NavMesh* mesh = world_->mesh();
    if (!mesh || !finite(position)) return;
    // The agent stands on the mesh when a polygon lies within its radius across and half its
    // height up or down.
    NavMesh::Nearest nearest =
        mesh->nearestPolygon(position, glm::vec3(radius_, height_ * 0.5f, radius_), areaMask_);
    if (!nearest.ref) return;
    const dtCrowdAgentParams params = crowdParams();
    slot_ = world_->joinCrowd(*this, nearest.point, params);
    if (!inCrowd()) return;
    onMesh_ = true;
    // The position is read back from the crowd, which may settle the agent somewhere slightly
    // different from the point asked for.
    const float* at = world_->crowd()->getAgent(slot_)->npos;
    position_ = glm::vec3(at[0], at[1], at[2]);
    if (!destinationAsked_) destination_ = position_;
    writeTransform(position_);
    if (replan) requestPath();
}

// Takes a new slot at the last known position, without handing back the old one, and renews a walk
// in progress. Unlike place() it neither searches for a polygon nor writes the transform. If the
// crowd has no room, the agent ends up off the mesh with its walk dropped.
void NavMeshAgent::rejoinCrowd() {
    const bool replan = moving_;
    slot_ = world_->joinCrowd(*this, position_, crowdParams());
    moving_ = false;
    if (!inCrowd()) {
        leaveMesh();
        return;
    }
    if (replan) requestPath();
}

// Needs a mesh and a valid slot. Hands the crowd the mesh point nearest to destination_; the
// planning itself happens in later crowd steps.
bool NavMeshAgent::requestPath() {
    dtCrowd* crowd = world_->crowd();
    hasPath_ = false;
    pending_ = false;
    pathStatus_ = NavPathStatus::invalid;
    remaining_ = 0.0f;
    NavMesh::Nearest end =
        world_->mesh()->nearestPolygon(destination_, kDestinationExtents, areaMask_);
    if (!end.ref || !crowd->requestMoveTarget(slot_, end.ref, &end.point.x)) {
        // Clears the crowd's earlier target too, or the agent would keep walking to the old
        // destination after a failed request.
        crowd->resetMoveTarget(slot_);
        moving_ = false;
        return false;
    }
    moving_ = true;
    pending_ = true;
    // Infinity marks a length not yet known, so an unplanned path can't be mistaken for an
    // arrival.
    remaining_ = std::numeric_limits<float>::infinity();
    return true;
}

bool NavMeshAgent::setDestination(const glm::vec3& point) {
    if (!finite(point)) {
        logWarning(describe() + ": destination is not a finite point; ignored");
        return false;
    }
    if (!isActiveAndEnabled()) {
        logWarning(describe() + ": setDestination on an agent that is switched off");
        return false;
    }
    // Stored before sync(), so that a placement which plans again already heads for the new point.
    destination_ = point;
    destinationAsked_ = true;
    sync();
    if (!onMesh_) {
        logWarning(describe() + ": setDestination needs an agent on the navigation mesh");
        hasPath_ = false;
        return false;
    }
    return requestPath();
}

// Drops the walk but keeps the agent in the crowd; destination_ is left as it was.
void NavMeshAgent::resetPath() {
    if (inCrowd()) world_->crowd()->resetMoveTarget(slot_);
    moving_ = false;
    pending_ = false;
    hasPath_ = false;
    pathStatus_ = NavPathStatus::invalid;
    remaining_ = 0.0f;
}

void NavMeshAgent::setStopped(bool stopped) {
    // Read by speedLimit() at the next step. The path is kept, so clearing the flag lets the agent
    // walk on.
    stopped_ = stopped;
}

bool NavMeshAgent::isOnNavMesh() {
    if (!isActiveAndEnabled()) return false;
    sync();
    return onMesh_;
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    if (!finite(position)) {
        logWarning(describe() + ": warp to a point that is not finite; ignored");
        return false;
    }
    if (!isActiveAndEnabled()) {
        logWarning(describe() + ": warp of an agent that is switched off; ignored");
        return false;
    }
    // A warp can come before awake() has fetched the world.
    if (!world_) world_ = &engine().device().subsystem<NavWorld>();
    destination_ = position;
    destinationAsked_ = true;
    // Written before place(), so the object ends up at the asked point even when no mesh is there;
    // on the mesh, place() then snaps it.
    writeTransform(position);
    place(position, false);
    return onMesh_;
}

// Adds up the straight pieces from position_ through the corridor's corners: corners 3 and 4 units
// apart in turn give 7.
float NavMeshAgent::measureRemaining() {
    const dtCrowdAgent* ag = world_->crowd()->getAgent(slot_);
    const dtQueryFilter* filter = world_->crowd()->getFilter(ag->params.queryFilterType);
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    // findCorners reads the corridor only; the crowd hands out its agents const.
    auto& corridor = const_cast<dtPathCorridor&>(ag->corridor);
    int n = corridor.findCorners(verts, flags, polys, kMaxCorners, world_->mesh()->detourQuery(),
                                 filter);
    float total = 0.0f;
    glm::vec3 from = position_;
    for (int i = 0; i < n; ++i) {
        glm::vec3 c(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
        total += glm::length(c - from);
        from = c;
    }
    // The corner buffer was full before the path's end, so the rest is added as a straight line to
    // the target, which can be shorter than the real way. Testing n first also keeps flags[n - 1]
    // from being read when n is 0.
    if (n == kMaxCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
        const float* t = corridor.getTarget();
        total += glm::length(glm::vec3(t[0], t[1], t[2]) - from);
    }
    return total;
}

void NavMeshAgent::readPathState() {
    dtCrowd* crowd = world_->crowd();
    const dtCrowdAgent* ag = crowd->getAgent(slot_);
    if (!moving_) return;
    // A failed request is cleared in the crowd as well, and the walk ends here instead of being
    // asked for again.
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        crowd->resetMoveTarget(slot_);
        moving_ = false;
        pending_ = false;
        hasPath_ = false;
        pathStatus_ = NavPathStatus::invalid;
        remaining_ = 0.0f;
        return;
    }
    pending_ = planning(ag->targetState);
    // Before the crowd's first look at a request the agent has nothing to walk yet.
    hasPath_ = ag->targetState != DT_CROWDAGENT_TARGET_REQUESTING;
    if (!hasPath_) {
        pathStatus_ = NavPathStatus::invalid;
        remaining_ = std::numeric_limits<float>::infinity();
        return;
    }
    // Complete takes three things: a valid target, a corridor not marked partial, and a last
    // polygon that is the requested one. While the crowd is still searching, the path counts as
    // partial even though the agent may already walk it.
    const bool whole = ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
                       ag->corridor.getLastPoly() == ag->targetRef;
    pathStatus_ = whole ? NavPathStatus::complete : NavPathStatus::partial;
    remaining_ = measureRemaining();
}

// Gives the top speed for the coming step; 0 tells beforeCrowdStep() to halt the agent outright.
float NavMeshAgent::speedLimit() {
    if (stopped_ || !moving_) return 0.0f;
    // Not planned yet: the crowd finds the first part of the path in the coming step.
    if (!hasPath_) return std::max(0.0f, speed_);
    // Measured to the halting point: 3 units left with a stopping distance of 1 leaves 2 to go.
    const float toGo = remaining_ - std::max(0.0f, stoppingDistance_);
    if (toGo <= kArrived) return 0.0f;
    float limit = std::max(0.0f, speed_);
    // The highest speed from which the agent can still stop in time, v = sqrt(2 * a * d):
    // acceleration 8 with 1 unit to go allows 4.
    if (autoBraking_)
        limit = std::min(limit, std::sqrt(2.0f * std::max(0.0f, acceleration_) * toGo));
    // The crowd slows an agent down within two radii of the path's end, whatever its
    // stopping distance; alone (when the limit is the whole story) that is made up for, so
    // the agent brakes as it should and halts where it should.
    const dtCrowdAgent* ag = world_->crowd()->getAgent(slot_);
    if (ag->nneis == 0 && ag->ncorners > 0 &&
        (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        const float* end = &ag->cornerVerts[(ag->ncorners - 1) * 3];
        const float slowDown = std::max(1e-3f, ag->params.radius * 2.0f);
        const float dx = end[0] - ag->npos[0], dz = end[2] - ag->npos[2];
        // With radius 0.5 the slow-down starts 1 unit from the end. At 0.25 units the scale is
        // 0.25, so the limit is multiplied by 4 to cancel it; the floor caps that factor at 20.
        const float scale = std::min(std::sqrt(dx * dx + dz * dz), slowDown) / slowDown;
        limit /= std::max(scale, kLeastEndScale);
    }
    return limit;
}

void NavMeshAgent::beforeCrowdStep() {
    sync();
    if (!inCrowd()) return;
    dtCrowd* crowd = world_->crowd();
    // Sent anew at each step, so changed settings such as speed or radius take effect without
    // rejoining the crowd.
    dtCrowdAgentParams params = crowdParams();
    params.maxSpeed = speedLimit();
    crowd->updateAgentParameters(slot_, &params);
    if (params.maxSpeed == 0.0f) {
        // Halt at once rather than coast to a stop past the point.
        dtCrowdAgent* ag = crowd->getEditableAgent(slot_);
        std::fill(std::begin(ag->vel), std::end(ag->vel), 0.0f);
        std::fill(std::begin(ag->nvel), std::end(ag->nvel), 0.0f);
        std::fill(std::begin(ag->dvel), std::end(ag->dvel), 0.0f);
    }
}

void NavMeshAgent::afterCrowdStep(float dt) {
    // After a mesh change the slot may mean nothing in the present crowd, so it isn't read until
    // sync() has placed the agent again.
    if (!inCrowd() || meshGeneration_ != world_->generation()) return;
    const dtCrowdAgent* ag = world_->crowd()->getAgent(slot_);
    const glm::vec3 before = position_;
    // Updated before readPathState(), which measures the remaining way from position_.
    position_ = glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
    readPathState();
    // Taken from the distance really covered, so an agent held up by others reports its true speed
    // rather than the one it wanted.
    velocity_ = (position_ - before) / dt;
    // A destroyed agent is still stepped until the end of its frame but moves nothing.
    if (destroyPending() || position_ == before) return;
    writeTransform(position_);
    if (updateRotation_) faceAlong(velocity_, dt);
}

void NavMeshAgent::faceAlong(const glm::vec3& direction, float dt) {
    glm::vec2 flat(direction.x, direction.z);
    // Too short a horizontal direction has no usable heading, so the rotation stays as it is.
    if (glm::length(flat) < 1e-4f) return;
    glm::vec3 forward = transform().forward();
    float current = glm::degrees(std::atan2(forward.x, forward.z));
    float wanted = glm::degrees(std::atan2(flat.x, flat.y));
    // Takes the shorter way round: from 170 to -170 degrees the difference of -340 becomes +20.
    float delta = std::remainder(wanted - current, 360.0f);
    float limit = std::max(0.0f, angularSpeed_) * dt;
    // At 120 degrees per second and a step of 0.02 s the turn is at most 2.4 degrees.
    delta = std::clamp(delta, -limit, limit);
    // The rotation is rebuilt from the heading alone, so pitch and roll are lost.
    transform().setRotation(
        glm::angleAxis(glm::radians(current + delta), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void NavMeshAgent::update() {
    sync();
    if (!inCrowd()) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    // The step goes through the world because the crowd is shared with other agents, not owned by
    // this one.
    world_->stepCrowd();
}

}  // namespace plat::nav
