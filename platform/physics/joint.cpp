/*
 * Keeps joints as stored settings and turns them into Bullet constraints once the bodies they need
 * exist. Enabling a joint only lists it in the world; ensureJoints() goes through that list and
 * builds the missing constraints. Setters that change the geometry pass the joint through
 * removeJoint() and addJoint(), which leaves it without a constraint until the next
 * ensureJoints(), while new limits go straight to a live one. The slot carries the shared state:
 * world, list index, constraint and frames.
 */
#include "platform/physics/joint.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace plat::phys {

namespace {
bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A frame whose first axis is `primary` (and second as near `secondary` as it can be).
btMatrix3x3 basisFrom(glm::vec3 primary, glm::vec3 secondary) {
    // Normalising a zero axis would give NaN, so x stands in for it.
    if (glm::dot(primary, primary) < 1e-12f) primary = glm::vec3(1, 0, 0);
    primary = glm::normalize(primary);
    // Take out the part of `secondary` along `primary`: (1, 1, 0) against primary (1, 0, 0) leaves
    // (0, 1, 0). Parallel axes leave nothing, and then y takes over, or x when `primary` is itself
    // close to y.
    secondary -= primary * glm::dot(primary, secondary);
    if (glm::dot(secondary, secondary) < 1e-12f) {
        secondary = std::abs(primary.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        secondary = glm::normalize(secondary - primary * glm::dot(primary, secondary));
    } else {
        secondary = glm::normalize(secondary);
    }
    glm::vec3 third = glm::cross(primary, secondary);
    return btMatrix3x3(primary.x, secondary.x, third.x, primary.y, secondary.y, third.y, primary.z,
                       secondary.z, third.z);
}

btMatrix3x3 fromColumns(const btVector3& x, const btVector3& y, const btVector3& z) {
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
}  // namespace

Joint::Joint() : slot_(std::make_unique<JointSlot>()) {}

Joint::~Joint() {
    if (slot_->world) slot_->world->impl().removeJoint(*this);
}

void Joint::onEnable() {
    engine().device().subsystem<World>().impl().addJoint(*this);
}

void Joint::onDisable() {
    if (slot_->world) slot_->world->impl().removeJoint(*this);
}

bool Joint::active() const {
    return slot_->constraint != nullptr;
}

void Joint::settingsChanged() {
    // Forget the frames even outside the world, so the next constraint takes its rest pose from
    // where the bodies stand then.
    slot_->framesKnown = false;
    if (!slot_->world) return;
    World::Impl& w = slot_->world->impl();
    w.removeJoint(*this);
    w.addJoint(*this);
}

void Joint::setConnectedBody(RigidBody* body) {
    connected_ = body;
    settingsChanged();
}

void Joint::setAnchor(const glm::vec3& anchor) {
    if (!finite(anchor)) return;
    anchor_ = anchor;
    settingsChanged();
}

void Joint::setAxis(const glm::vec3& axis) {
    if (!finite(axis)) return;
    axis_ = axis;
    settingsChanged();
}

void Joint::setSwingAxis(const glm::vec3& axis) {
    if (!finite(axis)) return;
    swingAxis_ = axis;
    settingsChanged();
}

void Joint::setEnableCollision(bool on) {
    enableCollision_ = on;
    settingsChanged();
}

void ConeTwistJoint::setLimits(float swingSpan1, float swingSpan2, float twistSpan) {
    if (!std::isfinite(swingSpan1) || !std::isfinite(swingSpan2) || !std::isfinite(twistSpan)) {
        return;
    }
    swing1_ = swingSpan1;
    swing2_ = swingSpan2;
    twist_ = twistSpan;
    // Without a constraint the cast gives null, and the stored degrees wait for ensureJoints() to
    // apply them.
    if (auto* c = dynamic_cast<btConeTwistConstraint*>(slot()->constraint.get())) {
        c->setLimit(glm::radians(swing1_), glm::radians(swing2_), glm::radians(twist_));
    }
}

void HingeJoint::setLimits(float minAngle, float maxAngle) {
    if (!std::isfinite(minAngle) || !std::isfinite(maxAngle)) return;
    useLimits_ = true;
    min_ = minAngle;
    max_ = maxAngle;
    if (auto* c = dynamic_cast<btHingeConstraint*>(slot()->constraint.get())) {
        c->setLimit(glm::radians(min_), glm::radians(max_));
    }
}

void HingeJoint::clearLimits() {
    useLimits_ = false;
    if (auto* c = dynamic_cast<btHingeConstraint*>(slot()->constraint.get())) {
        c->setLimit(1.0f, -1.0f);  // lower above upper: free
    }
}

// ---------------------------------------------------------------------------------------
// World::Impl: joints

void World::Impl::addJoint(Joint& j) {
    JointSlot& s = *j.slot();
    if (s.world) return;
    s.world = &owner;
    s.index = joints.size();
    joints.push_back(&j);
}

void World::Impl::removeJoint(Joint& j) {
    JointSlot& s = *j.slot();
    if (!s.world) return;
    if (s.constraint) {
        // Bullet keeps a raw pointer, so the constraint must leave its world before it is freed.
        world.removeConstraint(s.constraint.get());
        s.constraint.reset();
    }
    // Fill the gap with the last entry: with four joints, removing index 1 moves the one at 3 to 1
    // and rewrites its index. List order is not kept.
    size_t i = s.index;
    joints[i] = joints.back();
    joints[i]->slot()->index = i;
    joints.pop_back();
    s.world = nullptr;
}

// Must run before a body is destroyed, since constraints refer to its btRigidBody. The joints stay
// listed with their frames, so ensureJoints() can rebuild them once the body is back.
void World::Impl::dropJointsOf(RigidBody& b) {
    for (Joint* j : joints) {
        JointSlot& s = *j->slot();
        if (s.constraint && (s.bodyA == &b || s.bodyB == &b)) {
            world.removeConstraint(s.constraint.get());
            s.constraint.reset();
            s.bodyA = s.bodyB = nullptr;
        }
    }
}

void World::Impl::ensureJoints() {
    for (Joint* j : joints) {
        JointSlot& s = *j->slot();
        if (s.constraint) continue;
        RigidBody* a = j->getComponent<RigidBody>();
        if (!a || !a->slot()->body) continue;
        RigidBody* b = j->connectedBody().get();
        // A connected body without a Bullet body leaves the joint waiting for a later call; a null
        // one ties the joint to the world.
        if (b && (!b->slot()->body || b == a)) continue;
        bool hinge = dynamic_cast<HingeJoint*>(j) != nullptr;
        if (!s.framesKnown) {
            // Frame on A from the authored anchor and axes (Bullet's hinge turns about the
            // frame's z, its cone twists about x); B's frame matches it as the bodies stand
            // now, and is kept so a re-made joint holds the same rest pose.
            glm::vec3 scale = a->transform().lossyScale();
            btMatrix3x3 basis = basisFrom(j->axis(), j->swingAxis());
            // Putting columns 1, 2, 0 into x, y, z brings the joint axis to z, and this cyclic
            // order keeps the basis right-handed.
            if (hinge)
                basis = fromColumns(basis.getColumn(1), basis.getColumn(2), basis.getColumn(0));
            s.frameA = btTransform(basis, toBt(j->anchor() * scale));
            btTransform worldA = a->slot()->body->getWorldTransform() * s.frameA;
            // With A at (0, 2, 0), B at (0, 1, 0), no rotation and a frame A origin of (0, -0.5,
            // 0), the shared point is (0, 1.5, 0) and frame B's origin is (0, 0.5, 0).
            s.frameB = b ? b->slot()->body->getWorldTransform().inverse() * worldA : worldA;
            s.framesKnown = true;
        }
        btRigidBody& ra = *a->slot()->body;
        std::unique_ptr<btTypedConstraint> c;
        if (hinge) {
            auto* h = static_cast<HingeJoint*>(j);
            std::unique_ptr<btHingeConstraint> hc =
                b ? std::make_unique<btHingeConstraint>(ra, *b->slot()->body, s.frameA, s.frameB)
                  : std::make_unique<btHingeConstraint>(ra, s.frameA);
            if (h->useLimits()) {
                hc->setLimit(glm::radians(h->minAngle()), glm::radians(h->maxAngle()));
            }
            c = std::move(hc);
        } else {
            auto* ct = dynamic_cast<ConeTwistJoint*>(j);
            std::unique_ptr<btConeTwistConstraint> cc =
                b ? std::make_unique<btConeTwistConstraint>(ra, *b->slot()->body, s.frameA,
                                                            s.frameB)
                  : std::make_unique<btConeTwistConstraint>(ra, s.frameA);
            if (ct) {
                cc->setLimit(glm::radians(ct->swingSpan1()), glm::radians(ct->swingSpan2()),
                             glm::radians(ct->twistSpan()));
            }
            c = std::move(cc);
        }
        // Bullet's flag has the opposite sense: true turns collisions between the pair off.
        world.addConstraint(c.get(), !j->enableCollision());
        s.bodyA = a;
        s.bodyB = b;
        s.constraint = std::move(c);
    }
}

}  // namespace plat::phys
