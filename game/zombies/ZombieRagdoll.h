#pragma once
// A pooled body that falls in place of a dead zombie or player on the clients that show
// ragdolls (one component for the regular, tall and human bodies). When handed out it starts
// from the template pose, is pushed backwards and upwards with a random sideways part, and
// after its freeze time stops simulating and stays where it lies, visible, until its pool
// hands it out again. It never deactivates itself.

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/skinned_mesh_renderer.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

class zombieNetworkManager;

class ZombieRagdoll : public plat::Component {
  public:
    plat::Ref<plat::media::SkinnedMeshRenderer> rend;        // authored
    std::vector<plat::Ref<plat::phys::Collider>> bodyParts;  // authored, each with a rigid body
    std::vector<glm::vec3> startLocalPositions;
    std::vector<glm::quat> startLocalRotations;
    std::vector<plat::Ref<plat::phys::RigidBody>> bodies;  // by body part; null where none
    bool active = false;                                   // physics running
    plat::Ref<plat::phys::RigidBody> forceApplyBodyPart;   // authored: gets the push
    float forceAmount = 0.0f;                              // authored
    float activeTimer = 0.0f;
    float freezeTime = 5.0f;  // authored: seconds of physics before the body freezes

    // Starts the physics from the template pose and pushes the body.
    void EnableRagdoll();
    // Freezes the body in its current pose.
    void DisableRagdoll();
    // Dresses the ragdoll like the zombie: its per-instance materials, attire included.
    void SetAttire(zombieNetworkManager* zombie);

    void awake() override;
    void update() override;
};
