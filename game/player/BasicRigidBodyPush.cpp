/*
 * Listens to the character controller's hit event and passes hits to a filter that ends in an
 * impulse on the touched body.
 */
#include "game/player/BasicRigidBodyPush.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/physics/rigid_body.h"

void BasicRigidBodyPush::awake() {
    auto* controller = getComponent<plat::phys::CharacterController>();
    if (!controller) {
        plat::logError(describe() + ": variable not assigned! (character controller)");
        return;
    }
    controller->onColliderHit.subscribe(this, &BasicRigidBodyPush::OnControllerColliderHit);
}

void BasicRigidBodyPush::OnControllerColliderHit(const plat::phys::ControllerColliderHit& hit) {
    // The subscription stays in place while the component is disabled, so the state is checked at
    // each hit.
    if (isActiveAndEnabled()) PushRigidBodies(hit);
}

void BasicRigidBodyPush::PushRigidBodies(const plat::phys::ControllerColliderHit& hit) {
    if (!canPush) return;
    plat::phys::RigidBody* body = hit.rigidBody;
    if (!body || body->isKinematic()) return;
    if (!pushLayers.contains(body->gameObject().layer())) return;
    if (hit.moveDirection.y < -0.3f) return;
    // The vertical part is dropped without rescaling: a direction of (0.6, -0.2, 0) at strength
    // 1.1 gives an impulse of (0.66, 0, 0).
    glm::vec3 push(hit.moveDirection.x, 0.0f, hit.moveDirection.z);
    body->addForce(push * strength, plat::phys::ForceMode::Impulse);
}

PLAT_COMPONENT(BasicRigidBodyPush) {
    type.field("pushLayers", &BasicRigidBodyPush::pushLayers)
        .field("canPush", &BasicRigidBodyPush::canPush)
        .field("strength", &BasicRigidBodyPush::strength);
}
