#pragma once
// An agent that walks its object over the device's navigation mesh, one of the mesh's crowd
// (Detour's), which steers its agents together so that they keep out of each other's way.
// It snaps onto the mesh when it is first looked at, when it is warped and whenever its
// transform was moved by someone else (a teleport); off the mesh it stands still and refuses
// destinations. A destination is planned by the crowd over the next frames (`pathPending`
// until then; a short path is ready after one frame); the agent walks the path at `speed`,
// accelerating and braking so that it halts at `stoppingDistance` from the end.
// A disabled agent is switched off: it leaves the crowd, never moves its object (on copies
// whose position comes from the network) and refuses orders until enabled again.
// Everything runs on the device's thread in its update, so runs repeat exactly.

#include <memory>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/navigation/nav_geometry.h"

struct dtCrowdAgentParams;

namespace plat::nav {

class NavWorld;

enum class NavPathStatus { complete, partial, invalid };

class NavMeshAgent : public Component {
  public:
    NavMeshAgent();

    // Movement.
    float speed() const { return speed_; }
    void setSpeed(float v) { speed_ = v; }
    float angularSpeed() const { return angularSpeed_; }  // degrees per second
    void setAngularSpeed(float v) { angularSpeed_ = v; }
    float acceleration() const { return acceleration_; }
    void setAcceleration(float v) { acceleration_ = v; }
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float v) { stoppingDistance_ = v; }
    bool autoBraking() const { return autoBraking_; }
    void setAutoBraking(bool v) { autoBraking_ = v; }
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool v) { updateRotation_ = v; }
    // Size used to find the mesh under the agent.
    float radius() const { return radius_; }
    void setRadius(float v) { radius_ = v; }
    float height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    // Areas the agent may walk (bit n for area n).
    int areaMask() const { return areaMask_; }
    void setAreaMask(int mask);

    // Asks for a path to `point`; false when the agent is switched off or off the mesh, the
    // point is not finite or no mesh lies near it. The destination reads back as the last
    // point asked for (before any, where the agent was first placed).
    bool setDestination(const glm::vec3& point);
    glm::vec3 destination() const { return destination_; }
    // True while the path asked for is being planned; the agent may already walk the part
    // found so far (then hasPath() and a partial status).
    bool pathPending() const { return pending_; }
    bool hasPath() const { return hasPath_; }
    NavPathStatus pathStatus() const { return pathStatus_; }
    // Path length from the agent to the end of its path; 0 without a path, infinite while
    // the first part of a path is still to be found.
    float remainingDistance() const { return remaining_; }
    // Movement of the last update per second.
    glm::vec3 velocity() const { return velocity_; }
    // Drops the path; the agent stays where it is.
    void resetPath();

    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    void stop() { setStopped(true); }
    void resume() { setStopped(false); }

    // True when the agent stands on the mesh (re-checked first if its transform was moved);
    // false while it is switched off.
    bool isOnNavMesh();
    // Moves the agent to `position` at once, dropping its path; false (and the agent off the
    // mesh, standing at `position`) when no mesh lies there. A non-finite position, or an
    // agent switched off, is refused and changes nothing.
    bool warp(const glm::vec3& position);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    ~NavMeshAgent() override;

    // The crowd's side (NavWorld): limits before a step, the new place after it, and joining
    // a regrown crowd where the agent stands.
    void beforeCrowdStep();
    void afterCrowdStep(float dt);
    void rejoinCrowd();

  private:
    void sync();
    void place(const glm::vec3& position, bool keepPath);
    // Leaves the crowd: off the mesh, with no path and at rest.
    void leaveMesh();
    bool inCrowd() const { return slot_ >= 0; }
    dtCrowdAgentParams crowdParams() const;
    bool requestPath();
    void readPathState();
    float speedLimit();
    void writeTransform(const glm::vec3& position);
    void faceAlong(const glm::vec3& direction, float dt);
    float measureRemaining();

    NavWorld* world_ = nullptr;
    int slot_ = -1;                // in the crowd of mesh generation meshGeneration_
    uint64_t meshGeneration_ = 0;  // 0: not placed since enabled
    bool onMesh_ = false;
    bool pending_ = false;
    glm::vec3 position_{0.0f};     // on the mesh
    glm::vec3 lastWritten_{0.0f};  // the transform position as last seen or set
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
    float remaining_ = 0.0f;
    bool hasPath_ = false;
    bool destinationAsked_ = false;
    bool moving_ = false;  // a move target is with the crowd (kept across teleports)
    bool stopped_ = false;
    NavPathStatus pathStatus_ = NavPathStatus::invalid;

    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    bool autoBraking_ = true;
    bool updateRotation_ = true;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int areaMask_ = kAllAreas;
};

}  // namespace plat::nav
