/*
 * Wraps a Bullet rigid body whose settings outlive it. The component stores mass, drag,
 * constraints and pending velocities; addBody() builds the Bullet body from them and removeBody()
 * saves the velocities again. While the slot's world is set its body exists too, which is why the
 * setters test the world and then use the body directly. Changes to mass, kinematic state,
 * constraints or parts go through refreshBody(), which takes the body out of the world, sets it up
 * again and puts it back. placeBody() carries transform changes over to the simulation.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/world_impl.h"

namespace plat::phys {

namespace {
bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

RigidBody::RigidBody() : slot_(std::make_unique<BodySlot>()) {}

RigidBody::~RigidBody() {
    if (slot_->world) slot_->world->impl().removeBody(*this);
}

void RigidBody::onEnable() {
    engine().device().subsystem<World>().impl().addBody(*this);
}

void RigidBody::onDisable() {
    if (slot_->world) slot_->world->impl().removeBody(*this);
}

void RigidBody::setMass(float mass) {
    // Bullet reads a mass of zero as immovable, a state reserved here for kinematic bodies.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        logWarning(describe() + ": mass refused (must be positive)");
        return;
    }
    mass_ = mass;
    // Inertia depends on mass, so a full refresh is needed.
    if (slot_->world) slot_->world->impl().refreshBody(*this);
}

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (slot_->world) {
        World::Impl& w = slot_->world->impl();
        w.sync();  // start from the transform as it stands now
        w.refreshBody(*this);
    }
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (slot_->world) {
        btRigidBody& b = *slot_->body;
        b.setGravity(on ? toBt(slot_->world->gravity()) : btVector3(0, 0, 0));
        // A sleeping body would hang in place until something touched it, so wake it to feel the
        // change.
        b.activate(true);
    }
}

void RigidBody::setDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) return;
    drag_ = drag;
    // setDamping() replaces both values at once, so the angular one has to be passed along
    // unchanged.
    if (slot_->world)
        slot_->body->setDamping(dampingFromDrag(drag_), dampingFromDrag(angularDrag_));
}

void RigidBody::setAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) return;
    angularDrag_ = drag;
    if (slot_->world)
        slot_->body->setDamping(dampingFromDrag(drag_), dampingFromDrag(angularDrag_));
}

void RigidBody::setConstraints(uint32_t flags) {
    constraints_ = flags;
    if (slot_->world) slot_->world->impl().refreshBody(*this);
}

glm::vec3 RigidBody::velocity() const {
    return slot_->world ? toGlm(slot_->body->getLinearVelocity()) : pendingVelocity_;
}

void RigidBody::setVelocity(const glm::vec3& v) {
    if (!finite(v)) {
        logWarning(describe() + ": velocity refused (not finite)");
        return;
    }
    // Kept outside the world as well, so a velocity set before onEnable() is there when addBody()
    // creates the body.
    pendingVelocity_ = v;
    if (slot_->world && !kinematic_) {
        // Frozen axes keep their speed.
        slot_->body->setLinearVelocity(toBt(v) * slot_->body->getLinearFactor());
        slot_->body->activate(true);
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    return slot_->world ? toGlm(slot_->body->getAngularVelocity()) : pendingAngular_;
}

void RigidBody::setAngularVelocity(const glm::vec3& w) {
    if (!finite(w)) {
        logWarning(describe() + ": angular velocity refused (not finite)");
        return;
    }
    pendingAngular_ = w;
    if (slot_->world && !kinematic_) {
        // The factor is 0 on a frozen axis and 1 elsewhere: (3, 0, 1) with rotation about x frozen
        // becomes (0, 0, 1).
        slot_->body->setAngularVelocity(toBt(w) * slot_->body->getAngularFactor());
        slot_->body->activate(true);
    }
}

void RigidBody::addForce(const glm::vec3& force, ForceMode mode) {
    if (!finite(force)) {
        logWarning(describe() + ": force refused (not finite)");
        return;
    }
    // Unlike a velocity, a force is not stored for later: outside the world or on a kinematic body
    // it is dropped.
    if (!slot_->world || kinematic_) return;
    btRigidBody& b = *slot_->body;
    btVector3 f = toBt(force);
    // For a mass of 5, an Acceleration of 2 is applied as a force of 10, an Impulse of 10 changes
    // the speed by 2, and a VelocityChange of 2 adds 2 whatever the mass.
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
            break;
    }
    // Bullet does not integrate sleeping bodies, so the push would have no effect without this.
    b.activate(true);
}

void RigidBody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (!finite(torque)) {
        logWarning(describe() + ": torque refused (not finite)");
        return;
    }
    if (!slot_->world || kinematic_) return;
    btRigidBody& b = *slot_->body;
    btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            b.applyTorque(t * mass_);
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
            break;
    }
    b.activate(true);
}

bool RigidBody::isSleeping() const {
    return slot_->world && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    if (!slot_->world || kinematic_) return;
    btRigidBody& b = *slot_->body;
    // Clear the motion first, or the body would carry on at its old speed when woken.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    if (slot_->world) slot_->body->activate(true);
}

glm::vec3 RigidBody::position() const {
    if (!slot_->world) return transform().position();
    // Bring over pending transform changes first, so a move made just before this call shows in
    // the result.
    slot_->world->syncTransforms();
    return toGlm(slot_->body->getWorldTransform().getOrigin());
}

// ---------------------------------------------------------------------------------------
// World::Impl: bodies

void World::Impl::addBody(RigidBody& b) {
    BodySlot& s = *b.slot();
    if (s.world) return;
    s.world = &owner;
    const Transform& t = b.transform();
    // Must be set before the body is built: Bullet's constructor reads its starting pose from the
    // motion state.
    s.motion.pose = toBt(t.position(), t.rotation());
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, &s.motion, &s.compound);
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setUserPointer(&b);
    s.body->setUserIndex(static_cast<int>(ObjectKind::Body));
    // Keeps Bullet from overwriting this body's gravity with the world's, which would undo
    // setUseGravity(false).
    s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    s.body->setLinearVelocity(toBt(b.pendingVelocity_));
    s.body->setAngularVelocity(toBt(b.pendingAngular_));
    s.index = bodies.size();
    bodies.push_back(&b);
    tracked[&b.gameObject()].body = &b;

    // Colliders already on this object become the body's parts.
    for (Collider* c : b.gameObject().getComponents<Collider>()) {
        ColliderSlot& cs = *c->slot();
        // Only convex, solid colliders that are in the world and not yet owned by a body can
        // become parts.
        if (!cs.world || cs.body || !c->convex() || c->isTrigger()) continue;
        if (c->shapeKind() == ShapeKind::Terrain || !cs.object) continue;
        if (dynamic_cast<CharacterController*>(c)) continue;
        // The collider's own object has to go, or the same shape would be in the world twice and
        // collide with its body.
        world.removeCollisionObject(cs.object.get());
        cs.object.reset();
        s.parts.push_back(c);
        cs.body = &b;
    }
    // Called once all parts are gathered; this is also what first puts the body into the world.
    refreshBody(b);
}

void World::Impl::removeBody(RigidBody& b) {
    BodySlot& s = *b.slot();
    if (!s.world) return;
    // Constraints refer to the Bullet body, so they go while it still exists.
    dropJointsOf(b);
    if (s.body->isInWorld()) world.removeRigidBody(s.body.get());
    // Parts stay registered as colliders of their own.
    std::vector<Collider*> parts;
    // Empties the slot's list, so the body holds no parts while they are handed back below.
    parts.swap(s.parts);
    while (s.compound.getNumChildShapes() > 0) {
        s.compound.removeChildShapeByIndex(s.compound.getNumChildShapes() - 1);
    }
    // Read before the body is freed, so that enabling the component again resumes the motion.
    b.pendingVelocity_ = toGlm(s.body->getLinearVelocity());
    b.pendingAngular_ = toGlm(s.body->getAngularVelocity());
    s.body.reset();
    size_t i = s.index;
    bodies[i] = bodies.back();
    bodies[i]->slot()->index = i;
    bodies.pop_back();
    auto it = tracked.find(&b.gameObject());
    if (it != tracked.end()) {
        it->second.body = nullptr;
        // The entry is shared with the object's colliders and goes only when none of them are
        // left.
        if (it->second.colliders.empty()) tracked.erase(it);
    }
    s.world = nullptr;
    for (Collider* c : parts) {
        // Clear the owner first, so that rebuildCollider() sees a collider without a body.
        c->slot()->body = nullptr;
        rebuildCollider(*c);
    }
}

void World::Impl::attachPart(RigidBody& b, Collider& c) {
    c.slot()->body = &b;
    b.slot()->parts.push_back(&c);
    refreshBody(b);
}

void World::Impl::detachPart(RigidBody& b, Collider& c) {
    c.slot()->body = nullptr;
    std::erase(b.slot()->parts, &c);
    refreshBody(b);
}

// Rebuilds shape, mass, flags and pose on the same btRigidBody, so joints that refer to it stay
// valid. Every part must already have a built shape. Call it again whenever a part's shape is
// replaced, because the compound holds raw pointers to the shapes.
void World::Impl::refreshBody(RigidBody& b) {
    BodySlot& s = *b.slot();
    btRigidBody& body = *s.body;
    // Bullet sorts bodies by flags and collision filter when they are added, so changes to these
    // need the body out of the world.
    if (body.isInWorld()) world.removeRigidBody(&body);

    // Shape: one child per part, offset by its scaled centre.
    while (s.compound.getNumChildShapes() > 0) {
        s.compound.removeChildShapeByIndex(s.compound.getNumChildShapes() - 1);
    }
    glm::vec3 scale = b.transform().lossyScale();
    for (Collider* c : s.parts) {
        btTransform local(btQuaternion::getIdentity(), toBt(c->center() * scale));
        s.compound.addChildShape(local, c->slot()->built->shape.get());
    }
    body.setCollisionShape(&s.compound);

    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic_) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass means infinite inertia to Bullet: contacts and forces can't move the body.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // A single centred part gives its exact inertia, while a compound uses its bounding box.
        // For a sphere of radius 1 and mass 5 that is 2 against about 3.33.
        if (s.parts.size() == 1 && s.compound.getChildTransform(0).getOrigin().fuzzyZero()) {
            s.parts[0]->slot()->built->shape->calculateLocalInertia(b.mass_, inertia);
        } else if (!s.parts.empty()) {
            s.compound.calculateLocalInertia(b.mass_, inertia);
        } else {
            // Zero inertia would stop the body from turning at all, so a body without parts gets a
            // small value: 0.5 per axis for a mass of 5.
            inertia = btVector3(0.1f, 0.1f, 0.1f) * b.mass_;
        }
        body.setMassProps(b.mass_, inertia);
        // A body that was kinematic is in DISABLE_DEACTIVATION, which setActivationState() would
        // not leave; it has to be forced.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    uint32_t f = b.constraints_;
    body.setLinearFactor(btVector3((f & kFreezePositionX) ? 0 : 1, (f & kFreezePositionY) ? 0 : 1,
                                   (f & kFreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((f & kFreezeRotationX) ? 0 : 1, (f & kFreezeRotationY) ? 0 : 1,
                                    (f & kFreezeRotationZ) ? 0 : 1));
    body.updateInertiaTensor();
    body.setDamping(dampingFromDrag(b.drag_), dampingFromDrag(b.angularDrag_));

    const Transform& t = b.transform();
    glm::vec3 p = t.position();
    glm::quat r = t.rotation();
    // With a pose that is not finite the body keeps its last one, so NaN does not spread into the
    // simulation.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(r.w) &&
        std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) {
        btTransform pose = toBt(p, r);
        s.motion.pose = pose;
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
    }
    // A pair needs each side's group in the other's mask. Kinematic bodies accept only the default
    // group, so they meet dynamic bodies but not each other.
    if (b.kinematic_) {
        world.addRigidBody(&body, btBroadphaseProxy::KinematicFilter,
                           btBroadphaseProxy::DefaultFilter);
    } else {
        world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger);
    }
    body.setGravity(b.useGravity_ ? toBt(owner.gravity()) : btVector3(0, 0, 0));
}

void World::Impl::placeBody(RigidBody& b, bool teleport) {
    BodySlot& s = *b.slot();
    if (!s.body) return;
    const Transform& t = b.transform();
    glm::vec3 p = t.position();
    glm::quat r = t.rotation();
    btTransform& current = s.body->getWorldTransform();
    // Parts follow a change of scale.
    glm::vec3 scale = glm::abs(t.lossyScale());
    bool rescaled = false;
    for (Collider* c : s.parts)
        rescaled = rescaled || c->slot()->builtScale != scale;
    // Shapes are built for one scale, so a changed scale means new shapes. The loop runs over a
    // copy in case a rebuild changes the parts list.
    if (rescaled) {
        for (Collider* c : std::vector<Collider*>(s.parts)) {
            if (c->slot()->builtScale != scale) rebuildCollider(*c);
        }
    }
    glm::vec3 cp = toGlm(current.getOrigin());
    glm::quat cr = toGlm(current.getRotation());
    // Absolute value, because q and -q are the same rotation. A NaN fails these comparisons and so
    // reaches the check below.
    if (glm::all(glm::lessThan(glm::abs(cp - p), glm::vec3(1e-5f))) &&
        std::abs(glm::dot(cr, r)) > 1.0f - 1e-7f) {
        return;  // the pose we wrote back, or a set to the same place
    }
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(r.w) &&
          std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z))) {
        logWarning(b.describe() + ": pose is not finite; the body stays where it was");
        return;
    }
    btTransform pose = toBt(p, r);
    s.motion.pose = pose;
    s.body->setWorldTransform(pose);
    // Moving the interpolation pose too avoids a visible sweep from the old place. Velocities are
    // left alone, so the body carries on at its speed.
    if (teleport && !b.kinematic_) {
        s.body->setInterpolationWorldTransform(pose);
        s.body->activate(true);
    }
    // Refreshes the broadphase box now, so that queries before the next step find the body at its
    // new place.
    world.updateSingleAabb(s.body.get());
}

}  // namespace plat::phys
