/*
 * Moves an upright capsule through a Bullet collision world by sweeping it, not by simulating it.
 * A move first pushes the capsule out of overlaps, then sweeps up, sideways and down, gathering
 * contacts in touched_ and collision bits in moveFlags_, and finally stores the position, flags_
 * and velocity_ before raising the hit event. Positions handed between the methods mean the
 * capsule's bottom; the half height is added wherever Bullet needs a centre. The flags_ left by
 * one move decide whether the next may step.
 */
#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace plat::phys {

namespace {
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
constexpr float kMinMove = 1e-5f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether `c` belongs to the controller's own object or its descendants.
bool ownCollider(const CharacterController& self, const Collider& c) {
    const GameObject& mine = self.gameObject();
    const GameObject& theirs = c.gameObject();
    return &theirs == &mine || theirs.isChildOf(&mine);
}

// Finds the nearest blocking collider along a sweep. Filtering happens twice: whole objects in
// needsCollision, then the single collider that was struck in addSingleResult.
struct BlockerSweep : btCollisionWorld::ConvexResultCallback {
    BlockerSweep(const CharacterController& self, const btVector3& dir) : self(self), dir(dir) {}

    bool blocks(const Collider* c) const { return c && !c->isTrigger() && !ownCollider(self, *c); }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A body may carry several colliders, so it passes here and the struck one is judged once
        // the child index is known.
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
        return blocks(static_cast<const Collider*>(object->getUserPointer()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = World::Impl::colliderOf(r.m_hitCollisionObject, child);
        // Returning the unchanged fraction discards this contact without shortening the sweep, so
        // a blocker farther along can still be found.
        if (!blocks(c)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // Only surfaces that oppose the motion count. Falling along a vertical wall gives a dot
        // product of 0, so the wall does not hold the capsule up.
        if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;  // grazing or moving away
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = n.fuzzyZero() ? -dir : n.normalized();
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }

    const CharacterController& self;
    btVector3 dir;
    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};

// Keeps the deepest overlap between the controller's object and a blocking collider, with the
// direction that leads out of it.
struct PenetrationProbe : btCollisionWorld::ContactResultCallback {
    PenetrationProbe(const CharacterController& self, const btCollisionObject* me)
        : self(self), me(me) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == me) return false;
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
        auto* c = static_cast<const Collider*>(object->getUserPointer());
        return c && !c->isTrigger() && !ownCollider(self, *c);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        float d = cp.getDistance();
        // Overlap distances are negative, so smaller means deeper: after -0.02, a contact at -0.05
        // replaces it and one at -0.03 is then ignored.
        if (d >= depth) return 0;
        bool meIsA = a->getCollisionObject() == me;
        const btCollisionObjectWrapper* other = meIsA ? b : a;
        const btCollisionObject* object = other->getCollisionObject();
        Collider* c = object->getUserIndex() == static_cast<int>(ObjectKind::Body)
                          ? World::Impl::colliderOfShape(other->getCollisionShape())
                          : static_cast<Collider*>(object->getUserPointer());
        // This test must come before depth is stored, or a deep contact with a trigger or an own
        // collider would hide a real blocker.
        if (!c || c->isTrigger() || ownCollider(self, *c)) return 0;
        depth = d;
        // The normal points from B to A: out of the other object when we are A.
        push = meIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }

    const CharacterController& self;
    const btCollisionObject* me;
    // Starting slightly below zero makes mere touching count as no overlap; push then stays zero,
    // which is what recover stops on.
    float depth = -1e-4f;
    btVector3 push{0, 0, 0};
};
}  // namespace

struct CharacterController::Sweep {
    bool hit = false;
    float distance = 0.0f;  // along the delta, up to the contact
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
    Collider* collider = nullptr;
};

GameObject* ControllerColliderHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

CharacterController::CharacterController() {
    // move hands this buffer back after its callbacks, so the reserved space is reused from move
    // to move.
    touched_.reserve(8);
}

// Zero is accepted because dimsHalfHeight never goes below the radius; the capsule then becomes a
// sphere.
void CharacterController::setHeight(float height) {
    if (!std::isfinite(height) || height < 0.0f) return;
    height_ = height;
    shapeChanged();
}
void CharacterController::setRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0.0f) return;
    radius_ = radius;
    shapeChanged();
}
// The step offset, slope limit and skin width are read while moving and are not part of the shape,
// so their setters need no rebuild.
void CharacterController::setStepOffset(float offset) {
    if (std::isfinite(offset) && offset >= 0.0f) stepOffset_ = offset;
}
void CharacterController::setSlopeLimit(float degrees) {
    if (std::isfinite(degrees)) slopeLimit_ = std::clamp(degrees, 0.0f, 90.0f);
}
void CharacterController::setSkinWidth(float width) {
    if (std::isfinite(width) && width > 0.0f) skinWidth_ = width;
}

// The larger horizontal scale wins because the capsule must stay round: radius 0.5 under scale (2,
// 1, 3) gives 1.5. The minimum keeps a zero scale from producing an empty shape.
float CharacterController::dimsRadius() const {
    glm::vec3 s = glm::abs(transform().lossyScale());
    return std::max(radius_ * std::max(s.x, s.z), 1e-3f);
}
// The full height is at least two radii. Height 2 at scale 1 with a scaled radius of 1.5 gives a
// half height of 1.5, not 1.
float CharacterController::dimsHalfHeight() const {
    float sy = std::abs(transform().lossyScale().y);
    return std::max(height_ * sy, 2.0f * dimsRadius()) * 0.5f;
}

std::unique_ptr<BuiltShape> CharacterController::buildShape(const glm::vec3&,
                                                            std::string& error) const {
    // The scale argument is ignored, since both helpers read the transform themselves; sweep and
    // shapePose use the same helpers and so agree with the shape.
    float r = dimsRadius();
    float half = dimsHalfHeight();
    if (!std::isfinite(r) || !std::isfinite(half)) {
        error = "controller size is not finite";
        return nullptr;
    }
    auto built = std::make_unique<BuiltShape>();
    // Bullet wants the length between the cap centres, not the total height: the defaults at scale
    // 1 give 2 * (1 - 0.5) = 1.
    built->shape = std::make_unique<btCapsuleShape>(r, 2.0f * (half - r));
    return built;
}

// The capsule stands upright whatever the object's rotation, its bottom at the origin.
void CharacterController::shapePose(glm::vec3& position, glm::quat& rotation) const {
    position = transform().position() + glm::vec3(0.0f, dimsHalfHeight(), 0.0f);
    rotation = glm::quat(1, 0, 0, 0);
}

bool CharacterController::containsLocal(const glm::vec3& local, const glm::vec3&) const {
    float r = dimsRadius();
    // Removing the straight part from y reduces the test to a sphere. With the default size, a
    // point at y 0.9 becomes 0.4 and is inside if its horizontal distance is below 0.3. A point
    // exactly on the surface is outside.
    float straight = std::max(dimsHalfHeight() - r, 0.0f);
    glm::vec3 p = local;
    p.y = std::max(0.0f, std::abs(p.y) - straight);
    return glm::dot(p, p) < r * r;
}

void CharacterController::onDisable() {
    Collider::onDisable();
    // Without this, velocity() would go on reporting the last move while the controller is
    // disabled.
    velocity_ = glm::vec3(0.0f);
}

// Sweeps the capsule from a bottom position along delta and fills `out` with the first blocker.
// The slot must have a world and a built shape. `out` is reset first, so a miss leaves no old hit
// in it.
bool CharacterController::sweep(const glm::vec3& from, const glm::vec3& delta, Sweep& out) {
    out = Sweep{};
    float len = glm::length(delta);
    // Also protects the division by len below.
    if (len < kMinMove) return false;
    ColliderSlot& s = *slot();
    auto* shape = static_cast<btConvexShape*>(s.built->shape.get());
    glm::vec3 up(0.0f, dimsHalfHeight(), 0.0f);
    btTransform a(btQuaternion::getIdentity(), toBt(from + up));
    btTransform b(btQuaternion::getIdentity(), toBt(from + up + delta));
    BlockerSweep cb(*this, toBt(delta / len));
    s.world->impl().world.convexSweepTest(shape, a, b, cb, 0.0f);
    if (!cb.collider) return false;
    out.hit = true;
    // Bullet reports a fraction of the path: 0.25 of a delta 2 units long is a distance of 0.5.
    out.distance = cb.m_closestHitFraction * len;
    out.normal = toGlm(cb.normal);
    out.point = toGlm(cb.point);
    out.collider = cb.collider;
    return true;
}

// Pushes the capsule out of whatever it overlaps, deepest contact first. Each pass probes again
// because leaving one collider can press into another; after the last pass the position reached is
// used even if some overlap remains.
void CharacterController::recover(glm::vec3& position) {
    ColliderSlot& s = *slot();
    btCollisionObject* me = s.object.get();
    if (!me) return;
    World::Impl& w = s.world->impl();
    glm::vec3 up(0.0f, dimsHalfHeight(), 0.0f);
    for (int i = 0; i < kRecoverIterations; ++i) {
        // The contact test reads the pose from the collision object, so it has to follow the
        // position on each pass.
        me->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position + up)));
        PenetrationProbe probe(*this, me);
        w.world.contactTest(me, probe);
        if (probe.push.fuzzyZero()) break;
        // Depth is negative, so an overlap of -0.05 moves the capsule 0.051 along the push; the
        // extra bit ends the contact.
        position += toGlm(probe.push) * (-probe.depth + 1e-3f);
    }
    // The last push may have come after the object was placed, so place it once more and refresh
    // its bounds for the broadphase.
    me->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position + up)));
    w.world.updateSingleAabb(me);
}

// Records the first contact with each collider and drops later ones, so a collider met sideways
// and then underfoot is reported with the sideways direction.
void CharacterController::touch(const Sweep& hit, const glm::vec3& direction, float length) {
    if (!hit.collider) return;
    for (const Touched& t : touched_) {
        if (t.collider == hit.collider) return;
    }
    touched_.push_back({hit.collider, hit.point, hit.normal, direction, length});
}

// Whether the surface just beyond a contact is walkable: a step's edge gives a slanted
// contact even when its top is flat, a steep slope stays steep there.
bool CharacterController::walkableBelow(const glm::vec3& point) {
    // The ray starts as far above the contact as it ends below it: 0.38 each way with the default
    // step and skin.
    glm::vec3 from = point + glm::vec3(0.0f, stepOffset_ + skinWidth_, 0.0f);
    float reach = 2.0f * (stepOffset_ + skinWidth_);
    btVector3 a = toBt(from), b = toBt(from - glm::vec3(0.0f, reach, 0.0f));
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
        Ray(const CharacterController& self, const btVector3& a, const btVector3& b)
            : ClosestRayResultCallback(a, b), self(self) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
            auto* c = static_cast<const Collider*>(object->getUserPointer());
            return c && !c->isTrigger() && !ownCollider(self, *c);
        }
        const CharacterController& self;
    } ray(*this, a, b);
    slot()->world->impl().world.rayTest(a, b, ray);
    // Finding nothing within reach counts as not walkable.
    return ray.hasHit() &&
           ray.m_hitNormalWorld.normalized().y() >= std::cos(glm::radians(slopeLimit_));
}

// Slides a horizontal move along what it meets; walkable slopes near the feet lift it.
glm::vec3 CharacterController::slideSide(glm::vec3 position, glm::vec3 horizontal) {
    const float cosLimit = std::cos(glm::radians(slopeLimit_));
    // Taken once, so climbing during the slide does not raise the height that counts as near the
    // feet.
    const float footY = position.y;
    glm::vec3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations; ++i) {
        float len = glm::length(remaining);
        if (len < kMinMove) break;
        Sweep hit;
        if (!sweep(position, remaining, hit)) {
            position += remaining;
            break;
        }
        glm::vec3 dir = remaining / len;
        // Stops one skin short: a hit at 0.3 with skin 0.08 allows 0.22. A surface already closer
        // than the skin gives 0, never a backward move.
        float travel = std::max(hit.distance - skinWidth_, 0.0f);
        position += dir * travel;
        touch(hit, dir, len);
        glm::vec3 n = hit.normal;
        // Measured at the contact point; by default it may lie up to 0.381 above the starting foot
        // height.
        bool nearFeet = hit.point.y - footY <= stepOffset_ + skinWidth_ + 1e-3f;
        if (!(n.y >= cosLimit && nearFeet)) {
            // A wall (or an edge too high to step): slide along it horizontally.
            moveFlags_ |= kCollidedSides;
            // Flattening the normal keeps a steep face from lifting the capsule: (-0.8, 0.6, 0) is
            // treated as the upright wall (-1, 0, 0).
            n.y = 0.0f;
            if (glm::dot(n, n) < 1e-8f) break;
            n = glm::normalize(n);
        }
        glm::vec3 rest = remaining - dir * travel;
        // Removes the part that runs into the surface. A rest of (1, 0, 0) on a walkable slope
        // with normal (-0.6, 0.8, 0) becomes (0.64, 0.48, 0), which is where the climb comes from.
        rest -= n * glm::dot(rest, n);
        // Compared with the original move, not the last slide, so a corner stops the capsule
        // instead of bouncing it between two walls.
        if (glm::dot(rest, horizontal) <= 0.0f) break;  // never slide back
        remaining = rest;
    }
    return position;
}

uint32_t CharacterController::move(const glm::vec3& displacement) {
    ColliderSlot& s = *slot();
    // The early returns leave flags_ and velocity_ as the previous move set them.
    if (!s.world || !isActiveAndEnabled()) return kCollidedNone;
    if (!finite(displacement)) {
        logWarning(describe() + ": move refused (displacement is not finite)");
        return kCollidedNone;
    }
    World::Impl& w = s.world->impl();
    w.sync();

    const glm::vec3 start = transform().position();
    if (!finite(start)) {
        logWarning(describe() + ": move refused (position is not finite)");
        return kCollidedNone;
    }
    const float cosLimit = std::cos(glm::radians(slopeLimit_));
    touched_.clear();

    // Both attempts begin from the recovered position, while start is kept for the velocity, which
    // therefore includes any push out of an overlap.
    glm::vec3 pos = start;
    recover(pos);

    const glm::vec3 horizontal(displacement.x, 0.0f, displacement.z);
    const float up = std::max(displacement.y, 0.0f);
    const float down = std::max(-displacement.y, 0.0f);
    // isGrounded still describes the previous move here, so a controller in the air gets no step
    // lift. A true canStep also guarantees a horizontal part long enough to normalize later.
    const bool canStep = glm::length(horizontal) > kMinMove && isGrounded();

    // Runs up, side and down from p and returns the final position. It resets moveFlags_ but not
    // touched_, so a caller that tries again must clear the contacts.
    auto attempt = [&](float stepUp, glm::vec3 p, bool& steepLanding) {
        moveFlags_ = kCollidedNone;
        steepLanding = false;
        // Up: the rising part of the move plus the step height.
        float rise = up + stepUp, stepUsed = 0.0f;
        if (rise > 0.0f) {
            Sweep hit;
            float moved = rise;
            if (sweep(p, glm::vec3(0.0f, rise, 0.0f), hit)) {
                moved = std::max(hit.distance - skinWidth_, 0.0f);
                // A ceiling met only by the step lift is not reported, since the caller did not
                // ask to rise.
                if (up > 0.0f) {
                    moveFlags_ |= kCollidedAbove;
                    touch(hit, glm::vec3(0, 1, 0), rise);
                }
            }
            p.y += moved;
            // Only the lift beyond the requested rise is taken back later. With a step of 0.3 and
            // a ceiling 0.2 above, the capsule rises 0.12 and the down sweep returns 0.12.
            stepUsed = std::max(0.0f, moved - up);
        }
        // Side.
        p = slideSide(p, horizontal);
        // Down: the falling part plus whatever the step lifted, probing one skin further
        // so a controller resting on the ground reads as grounded.
        float drop = down + stepUsed;
        Sweep hit;
        if (sweep(p, glm::vec3(0.0f, -(drop + skinWidth_), 0.0f), hit)) {
            // Limited to the drop because the probe reached one skin further: resting 0.08 above
            // the ground with no drop moves 0, yet still sets the below flag.
            float moved = std::min(std::max(hit.distance - skinWidth_, 0.0f), drop);
            p.y -= moved;
            if (hit.normal.y > 0.0f) moveFlags_ |= kCollidedBelow;
            // A slanted contact after a step may be just the edge of a flat top, so the surface
            // slightly ahead decides. The offset is a tenth of the radius, at most 0.05.
            if (hit.normal.y < cosLimit && stepUsed > 0.0f) {
                glm::vec3 ahead = glm::normalize(horizontal) * std::min(0.05f, dimsRadius() * 0.1f);
                steepLanding = !walkableBelow(hit.point + ahead);
            }
            touch(hit, glm::vec3(0, -1, 0), drop);
        } else {
            p.y -= drop;
        }
        return p;
    };

    bool steep = false;
    glm::vec3 end = attempt(canStep ? stepOffset_ : 0.0f, pos, steep);
    // The retry is needed only when the step gained height; otherwise the first result stands.
    if (canStep && steep && end.y > pos.y + 1e-3f) {
        // The step landed on a slope too steep to stand on: walk without stepping.
        touched_.clear();
        end = attempt(0.0f, pos, steep);
    }

    // Published only now, after the grounded test above has used the old value, and before the
    // callbacks read it.
    flags_ = moveFlags_;
    transform().setPosition(end);
    float dt = Time::deltaTime();
    // A zero frame time gives zero velocity instead of a division by zero.
    velocity_ = dt > 0.0f ? (end - start) / dt : glm::vec3(0.0f);

    if (!touched_.empty()) {
        std::vector<Touched> hits;
        // The callbacks run on a local list, because one of them may call move again, which clears
        // and refills touched_.
        hits.swap(touched_);
        for (const Touched& t : hits) {
            ControllerColliderHit h;
            h.controller = this;
            h.collider = t.collider;
            h.rigidBody = t.collider->attachedRigidBody();
            h.kinematic = h.rigidBody && h.rigidBody->isKinematic();
            h.layer = t.collider->layer();
            h.point = t.point;
            h.normal = t.normal;
            h.moveDirection = t.direction;
            h.moveLength = t.length;
            engine().device().guarded(this, "OnControllerColliderHit",
                                      [&] { onColliderHit.invoke(h); });
        }
        // Emptied before the swap, so touched_ gets its storage back without the old contacts.
        hits.clear();
        touched_.swap(hits);
    }
    return flags_;
}

}  // namespace plat::phys
