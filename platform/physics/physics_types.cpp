/*
 * Ties the field names of each physics component to the setters that take their values, so a value
 * set by name passes the same checks and has the same effects as a call from code. Derived types
 * name their base by string and list only the fields they add. registerPhysicsTypes() then hands
 * the types to the registry, with each base ahead of the types that name it.
 */
#include "platform/physics/physics_types.h"

#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/terrain.h"

namespace plat::phys {

PLAT_COMPONENT(Collider) {
    type.field("isTrigger", &Collider::setTrigger).field("center", &Collider::setCenter);
}

PLAT_COMPONENT(BoxCollider) {
    type.base("Collider").field("size", &BoxCollider::setSize);
}

PLAT_COMPONENT(SphereCollider) {
    type.base("Collider").field("radius", &SphereCollider::setRadius);
}

PLAT_COMPONENT(CapsuleCollider) {
    type.base("Collider")
        .field("radius", &CapsuleCollider::setRadius)
        .field("height", &CapsuleCollider::setHeight)
        .field("direction", &CapsuleCollider::setDirection);
}

PLAT_COMPONENT(TerrainCollider) {
    type.base("Collider").field("file", &TerrainCollider::setAssetFile);
}

PLAT_COMPONENT(CharacterController) {
    type.base("Collider")
        .field("height", &CharacterController::setHeight)
        .field("radius", &CharacterController::setRadius)
        .field("stepOffset", &CharacterController::setStepOffset)
        .field("slopeLimit", &CharacterController::setSlopeLimit)
        .field("skinWidth", &CharacterController::setSkinWidth);
}

PLAT_COMPONENT(RigidBody) {
    type.field("mass", &RigidBody::setMass)
        .field("isKinematic", &RigidBody::setKinematic)
        .field("useGravity", &RigidBody::setUseGravity)
        .field("drag", &RigidBody::setDrag)
        .field("angularDrag", &RigidBody::setAngularDrag)
        .field("constraints", &RigidBody::setConstraints);
}

PLAT_COMPONENT(Joint) {
    // The field takes a Ref, which setConnectedBodyRef() unwraps for setConnectedBody().
    type.field("connectedBody", &Joint::setConnectedBodyRef)
        .field("anchor", &Joint::setAnchor)
        .field("axis", &Joint::setAxis)
        .field("swingAxis", &Joint::setSwingAxis)
        .field("enableCollision", &Joint::setEnableCollision);
}

// No limit fields here: setLimits() takes the three spans together, and without that call they
// stay at 40, 40 and 20 degrees.
PLAT_COMPONENT(ConeTwistJoint) {
    type.base("Joint");
}

// Without a call to setLimits() the hinge turns freely.
PLAT_COMPONENT(HingeJoint) {
    type.base("Joint");
}

// A new component needs both a PLAT_COMPONENT block above and a line here.
void registerPhysicsTypes(Registry& registry) {
    PLAT_REGISTER(registry, Collider);
    PLAT_REGISTER(registry, BoxCollider);
    PLAT_REGISTER(registry, SphereCollider);
    PLAT_REGISTER(registry, CapsuleCollider);
    PLAT_REGISTER(registry, TerrainCollider);
    PLAT_REGISTER(registry, CharacterController);
    PLAT_REGISTER(registry, RigidBody);
    PLAT_REGISTER(registry, Joint);
    PLAT_REGISTER(registry, ConeTwistJoint);
    PLAT_REGISTER(registry, HingeJoint);
}

}  // namespace plat::phys
