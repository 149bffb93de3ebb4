/*
 * Keeps the engine's colliders and rigid bodies registered in a Bullet world, answers ray, sphere
 * and sweep queries against them, and runs the simulation step. Moved transforms are only noted in
 * a dirty list; queries and steps call sync first, which turns them into Bullet poses. A collider
 * is either a part of a body's shape or has a collision object of its own, so query callbacks
 * filter the second kind up front and body parts only once a hit names the part. After a step,
 * writeBack carries simulated poses to the transforms. Sphere queries share one scratch list,
 * which the next one overwrites.
 */
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/terrain.h"
#include "platform/physics/world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace plat::phys {

namespace {

// Callers may pass an infinite distance; capping it keeps the ray's end point finite, since Bullet
// is given two points and not a direction.
constexpr float kMaxQueryDistance = 1.0e6f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finitePose(const glm::vec3& p, const glm::quat& r) {
    return finite(p) && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) &&
           std::isfinite(r.w);
}

// Checks and normalises a ray; false (with a warning) for input a query cannot use.
bool prepareRay(const char* what, const glm::vec3& origin, const glm::vec3& direction,
                float& maxDistance, glm::vec3& unit) {
    // Only NaN is refused for the distance, because infinity is a valid request that the cap below
    // brings down.
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
        logWarning(std::string(what) + " refused: origin, direction or distance is not finite");
        return false;
    }
    float len = glm::length(direction);
    if (!(len > 1e-12f)) {
        logWarning(std::string(what) + " refused: zero direction");
        return false;
    }
    unit = direction / len;
    // A zero or negative distance is an ordinary miss, so it returns false without a warning.
    if (!(maxDistance > 0.0f)) return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

// A radius of 0 passes; the queries raise it to 1e-4 before handing it to Bullet.
bool prepareSphere(const char* what, const glm::vec3& center, float radius) {
    if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) {
        logWarning(std::string(what) + " refused: centre or radius is not finite");
        return false;
    }
    return true;
}

// The user index says what the user pointer holds: a RigidBody for ObjectKind::Body, otherwise a
// Collider. It must be checked before the cast, as the pointer itself carries no type.
RigidBody* bodyOf(const btCollisionObject* object) {
    if (object->getUserIndex() != static_cast<int>(ObjectKind::Body)) return nullptr;
    return static_cast<RigidBody*>(object->getUserPointer());
}

// Shared ray filter: layers, triggers and "origin inside" per collider.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(World::Impl& w, const glm::vec3& origin, float length, uint32_t mask,
                Triggers triggers, std::vector<RaycastHit>* all)
        : w(w), origin(origin), length(length), mask(mask), triggers(triggers), all(all) {
        // Triangles struck from behind are ignored, so a ray leaving through the back of a mesh or
        // up through terrain does not hit it.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    // A collider that contains the ray's origin is left out, so a ray cast from inside a shape
    // reports what lies beyond it.
    bool accept(const Collider& c) const {
        return w.passes(c, mask, triggers) && !c.containsPoint(origin);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A body may join several colliders with different layers, so it cannot be judged as a
        // whole. It is let through here and addSingleResult filters the part that was hit.
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
        auto* c = static_cast<const Collider*>(object->getUserPointer());
        return c && accept(*c);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound shape Bullet reports the child's index in m_triangleIndex. For a plain
        // mesh the same field is a real triangle number, which is harmless because colliderOf uses
        // the index only for bodies.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = World::Impl::colliderOf(r.m_collisionObject, child);
        // Returning the current closest fraction drops the hit and leaves the rest of the ray open
        // to search.
        if (!c) return m_closestHitFraction;
        if (bodyOf(r.m_collisionObject) && !accept(*c)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        RaycastHit hit;
        hit.distance = r.m_hitFraction * length;
        hit.collider = c;
        // A degenerate normal cannot be normalised without producing NaN, so straight up stands in
        // for it.
        hit.normal = n.fuzzyZero() ? glm::vec3(0, 1, 0) : toGlm(n.normalized());
        if (all) {
            // A mesh can report many triangles, so each collider keeps one entry, its nearest.
            // Hits at 7 and then 4 on the same collider leave a single hit at 4.
            auto it = std::find_if(all->begin(), all->end(),
                                   [&](const RaycastHit& h) { return h.collider == c; });
            if (it == all->end()) {
                all->push_back(hit);
            } else if (hit.distance < it->distance) {
                *it = hit;
            }
            return m_closestHitFraction;  // keep going: every collider along the ray
        }
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        // Bullet prunes whatever lies beyond this fraction, so lowering it narrows the search with
        // each closer hit.
        m_closestHitFraction = r.m_hitFraction;
        // hasHit() tests this pointer, so raycast would report a miss if it were not set.
        m_collisionObject = r.m_collisionObject;
        best = hit;
        return r.m_hitFraction;
    }

    World::Impl& w;
    glm::vec3 origin;
    float length;
    uint32_t mask;
    Triggers triggers;
    std::vector<RaycastHit>* all;
    RaycastHit best;
};

// Closest point of triangle abc to p (from the usual Voronoi-region walk).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
    // The dot products d1 to d6 place p relative to each corner along ab and ac. Corners and edges
    // are ruled out in turn. With a=(0,0,0), b=(1,0,0), c=(0,0,1) and p=(0.5,2,-1), d1=0.5,
    // d3=-0.5 and vc=-1, so edge ab answers with a + ab * 0.5 = (0.5,0,0).
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Only points that project inside the triangle get here, where va, vb and vc are the unscaled
    // barycentric weights of a, b and c. The corner and edge tests must come first, as they take
    // the cases where a weight is not positive.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Whether a sphere (in the shape's frame) touches any triangle of a mesh or heightfield.
// Cheaper than a contact test: no contact points, and nothing more once it knows.
bool sphereTouchesConcave(const btConcaveShape& shape, const btVector3& center, float radius) {
    struct Probe : btTriangleCallback {
        btVector3 center;
        float r2 = 0;
        bool touched = false;
        void processTriangle(btVector3* t, int, int) override {
            // The callback has no way to stop the traversal, so after the first touch the
            // remaining triangles are passed over at the cost of one test.
            if (touched) return;
            // Squared lengths avoid a square root, and a triangle exactly at the radius counts as
            // touched.
            touched = (closestOnTriangle(center, t[0], t[1], t[2]) - center).length2() <= r2;
        }
    } probe;
    probe.center = center;
    probe.r2 = radius * radius;
    btVector3 extent(radius, radius, radius);
    // The box around the sphere limits which triangles the shape hands over. It is only a coarse
    // filter, so the distance test still decides.
    shape.processAllTriangles(&probe, center - extent, center + extent);
    return probe.touched;
}

// Collects the colliders a query sphere touches into the world's scratch list.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(World::Impl& w, const btCollisionObject* self, uint32_t mask, Triggers triggers,
                    const btVector3& center, float radius)
        : w(w), self(self), mask(mask), triggers(triggers), center(center), radius(radius) {}

    // Besides filtering, this settles concave shapes on the spot: it records a touch in the
    // scratch list itself and returns false, so the contact test never runs on them.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The query object must not be matched with itself.
        if (object == self) return false;
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
        auto* c = static_cast<Collider*>(object->getUserPointer());
        if (!c || !w.passes(*c, mask, triggers)) return false;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->isConcave()) {
            // Meshes and terrain are tested here rather than by the contact test. Over the
            // terrain, a surface point straight above or below within the radius settles it.
            if (c->shapeKind() == ShapeKind::Terrain) {
                auto* t = static_cast<TerrainCollider*>(c);
                glm::vec3 p = toGlm(center), lo, hi;
                t->worldRect(lo, hi);
                if (p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z &&
                    std::abs(p.y - t->sampleHeight(p)) <= radius) {
                    w.scratch.emplace_back(c->serial(), c);
                    return false;
                }
            }
            // A near miss straight up or down proves nothing on a slope. On a 45 degree slope a
            // centre 1.2 above the surface is only about 0.85 from it, so a radius of 1 fails the
            // height check yet touches. The triangles decide, in the shape's own frame.
            btVector3 local = object->getWorldTransform().invXform(center);
            if (sphereTouchesConcave(static_cast<const btConcaveShape&>(*shape), local, radius)) {
                w.scratch.emplace_back(c->serial(), c);
            }
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports points that are close but still apart. A positive distance is a gap,
        // and anything over this small tolerance is not a touch.
        if (cp.getDistance() > 1e-5f) return 0;
        // Bullet may pass the pair in either order, so the query object is found by comparison.
        const btCollisionObjectWrapper* other = a->getCollisionObject() == self ? b : a;
        const btCollisionObject* object = other->getCollisionObject();
        Collider* c = nullptr;
        if (bodyOf(object)) {
            // For a body the wrapper holds the child shape that was touched, and addCollider
            // stored the collider in that shape's user pointer. Layer and trigger rules are
            // applied here because needsCollision let the whole body in.
            c = World::Impl::colliderOfShape(other->getCollisionShape());
            if (c && !w.passes(*c, mask, triggers)) c = nullptr;
        } else {
            c = static_cast<Collider*>(object->getUserPointer());
        }
        // One collider can give several contact points and so be added more than once;
        // gatherSphere removes the repeats.
        if (c) w.scratch.emplace_back(c->serial(), c);
        return 0;
    }

    World::Impl& w;
    const btCollisionObject* self;
    uint32_t mask;
    Triggers triggers;
    btVector3 center;
    float radius;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// RaycastHit

GameObject* RaycastHit::gameObject() const {
    // The three accessors return null for a hit that holds no collider, so a default RaycastHit
    // can be queried.
    return collider ? &collider->gameObject() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
RigidBody* RaycastHit::rigidBody() const {
    return collider ? collider->attachedRigidBody() : nullptr;
}

// ---------------------------------------------------------------------------------------
// World

World::World(Device& device) : device_(device), impl_(std::make_unique<Impl>(*this)) {
    // Registering as a system and as a transform observer hands the device a raw pointer to this
    // world, so the destructor has to undo both.
    device_.addSystem(this);
    device_.addTransformObserver(this);
}

World::~World() {
    device_.removeTransformObserver(this);
    device_.removeSystem(this);
}

World& World::current() {
    return Device::require().subsystem<World>();
}

void World::setGravity(const glm::vec3& g) {
    if (!finite(g)) return;
    gravity_ = g;
    impl_->world.setGravity(toBt(g));
    // Bullet keeps a gravity vector in each body, and its world setter passes over sleeping ones,
    // so every registered body is refreshed as well.
    for (RigidBody* b : impl_->bodies)
        impl_->refreshBody(*b);
}

std::vector<Collider*> World::colliders() const {
    // Sorting a copy by serial gives creation order. The internal list loses it, because
    // removeCollider fills gaps with the last entry, and its order must stay in step with the
    // stored slot indices.
    std::vector<Collider*> out = impl_->colliders;
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    return out;
}
size_t World::colliderCount() const {
    return impl_->colliders.size();
}
size_t World::bodyCount() const {
    return impl_->bodies.size();
}

void World::transformChanged(GameObject& object) {
    Impl& w = *impl_;
    // Poses set by writeBack come from Bullet itself, so noting them would only send them back on
    // the next sync. With nothing tracked there is nothing to move.
    if (w.writingBack || w.tracked.empty()) return;
    // A cheap check that catches runs of changes to one object. Moves of A, B and A again still
    // leave three entries, which the visited set in sync deals with.
    if (!w.dirty.empty() && w.dirty.back().get() == &object) return;
    w.dirty.emplace_back(&object);
}

void World::syncTransforms() {
    impl_->sync();
}

bool World::raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance, uint32_t layerMask, Triggers triggers) {
    glm::vec3 dir;
    if (!prepareRay("raycast", origin, direction, maxDistance, dir)) return false;
    // Moves made since the last sync must reach Bullet first, or the ray would test old poses.
    impl_->sync();
    RayCallback cb(*impl_, origin, maxDistance, layerMask, triggers, nullptr);
    impl_->world.rayTest(toBt(origin), toBt(origin + dir * maxDistance), cb);
    if (!cb.hasHit()) return false;
    hit = cb.best;
    // The callback fills in only distance, collider and normal; the point is worked out here from
    // the unit direction.
    hit.point = origin + dir * hit.distance;
    return true;
}

bool World::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                    uint32_t layerMask, Triggers triggers) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> World::raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                          float maxDistance, uint32_t layerMask,
                                          Triggers triggers) {
    std::vector<RaycastHit> hits;
    glm::vec3 dir;
    if (!prepareRay("raycastAll", origin, direction, maxDistance, dir)) return hits;
    impl_->sync();
    RayCallback cb(*impl_, origin, maxDistance, layerMask, triggers, &hits);
    impl_->world.rayTest(toBt(origin), toBt(origin + dir * maxDistance), cb);
    for (RaycastHit& h : hits)
        h.point = origin + dir * h.distance;
    // Bullet visits objects in no useful order, so hits are sorted nearest first, and equal
    // distances fall back to creation order to keep the result repeatable.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->serial() < b.collider->serial();
    });
    return hits;
}

namespace {
// Runs the sphere overlap into impl.scratch, sorted by creation order, one entry a collider.
void gatherSphere(World::Impl& w, const glm::vec3& center, float radius, uint32_t mask,
                  Triggers triggers) {
    w.sync();
    // The list is shared by all sphere queries on this world, so callers must use or copy its
    // contents before another one runs.
    w.scratch.clear();
    // A tiny minimum keeps a radius of 0 usable as a point query. The callback gets the same
    // value, so concave and convex shapes are tested with one size.
    w.querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
    w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb(w, &w.queryObject, mask, triggers, toBt(center), std::max(radius, 1e-4f));
    w.world.contactTest(&w.queryObject, cb);
    // unique removes only neighbouring repeats, so the sort has to come first. Entries (5,A),
    // (2,B), (5,A) end as (2,B), (5,A).
    std::sort(w.scratch.begin(), w.scratch.end());
    w.scratch.erase(std::unique(w.scratch.begin(), w.scratch.end()), w.scratch.end());
}

// Copies the gathered colliders into the caller's array, as many as fit.
template <class Out>
int copyScratch(const World::Impl& w, std::span<Out> results) {
    // Colliders that do not fit are dropped silently, the latest created first. With 10 touched
    // and room for 4, the result is 4, so a full array may mean there were more.
    size_t n = std::min(results.size(), w.scratch.size());
    for (size_t i = 0; i < n; ++i)
        results[i] = w.scratch[i].second;
    return static_cast<int>(n);
}
}  // namespace

bool World::checkSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                        Triggers triggers) {
    if (!prepareSphere("checkSphere", center, radius)) return false;
    gatherSphere(*impl_, center, radius, layerMask, triggers);
    return !impl_->scratch.empty();
}

int World::overlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results,
                         uint32_t layerMask, Triggers triggers) {
    if (!prepareSphere("overlapSphere", center, radius)) return 0;
    gatherSphere(*impl_, center, radius, layerMask, triggers);
    return copyScratch(*impl_, results);
}

int World::overlapSphere(const glm::vec3& center, float radius, std::span<Ref<Collider>> results,
                         uint32_t layerMask, Triggers triggers) {
    if (!prepareSphere("overlapSphere", center, radius)) return 0;
    gatherSphere(*impl_, center, radius, layerMask, triggers);
    return copyScratch(*impl_, results);
}

std::vector<Collider*> World::overlapSphere(const glm::vec3& center, float radius,
                                            uint32_t layerMask, Triggers triggers) {
    std::vector<Collider*> out;
    if (!prepareSphere("overlapSphere", center, radius)) return out;
    gatherSphere(*impl_, center, radius, layerMask, triggers);
    for (auto& [serial, c] : impl_->scratch)
        out.push_back(c);
    return out;
}

namespace {
// Keeps the nearest surface a moving sphere runs into, passing over the colliders in the skip
// list. That list is held by reference and must not change during the sweep.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(World::Impl& w, const std::vector<std::pair<uint64_t, Collider*>>& skip,
                  uint32_t mask, Triggers triggers, const btVector3& dir)
        : w(w), skip(skip), mask(mask), triggers(triggers), dir(dir) {}

    bool skipped(const Collider* c) const {
        for (auto& [serial, s] : skip) {
            if (s == c) return true;
        }
        return false;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // As with rays, a body is admitted whole and its parts are filtered in addSingleResult,
        // including against the skip list.
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
        auto* c = static_cast<const Collider*>(object->getUserPointer());
        return c && w.passes(*c, mask, triggers) && !skipped(c);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = World::Impl::colliderOf(r.m_hitCollisionObject, child);
        if (!c ||
            (bodyOf(r.m_hitCollisionObject) && (!w.passes(*c, mask, triggers) || skipped(c)))) {
            return m_closestHitFraction;
        }
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // The normal faces the sphere, so a dot product of zero or more means it is sliding along
        // the surface or leaving it, which is no impact.
        if (n.dot(dir) >= 0.0f) return m_closestHitFraction;  // moving away from it
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }

    World::Impl& w;
    const std::vector<std::pair<uint64_t, Collider*>>& skip;
    uint32_t mask;
    Triggers triggers;
    btVector3 dir;
    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};
}  // namespace

bool World::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                       RaycastHit& hit, float maxDistance, uint32_t layerMask, Triggers triggers) {
    glm::vec3 dir;
    if (!prepareRay("sphereCast", origin, direction, maxDistance, dir)) return false;
    if (!prepareSphere("sphereCast", origin, radius)) return false;
    // This also syncs pending moves, so the sweep needs no sync of its own. Colliders already
    // touched at the start are skipped, otherwise they would hide what lies ahead with a hit at
    // distance 0.
    gatherSphere(*impl_, origin, radius, layerMask, triggers);  // the colliders it starts in
    btSphereShape sphere(std::max(radius, 1e-4f));
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));
    SweepCallback cb(*impl_, impl_->scratch, layerMask, triggers, toBt(dir));
    // The scratch list is the callback's skip list here, so nothing may run another sphere query
    // until the sweep ends.
    impl_->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.collider) return false;
    hit.collider = cb.collider;
    // This is how far the centre travels before contact, not the distance to the contact point.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    // The contact lies on the sphere's surface, away from the centre's path, so it comes from
    // Bullet and cannot be derived from the distance as raycast does.
    hit.point = toGlm(cb.point);
    hit.normal = cb.normal.fuzzyZero() ? glm::vec3(0, 1, 0) : toGlm(cb.normal.normalized());
    return true;
}

void World::physicsStep(float dt) {
    Impl& w = *impl_;
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    w.sync();
    w.ensureJoints();
    for (RigidBody* b : w.bodies) {
        btRigidBody& body = *b->slot()->body;
        // Bullet does not integrate kinematic bodies, so their pose is fetched from the motion
        // state before the step and contacts see where they are now.
        if (b->isKinematic()) body.getMotionState()->getWorldTransform(body.getWorldTransform());
    }
    // Zero substeps makes Bullet advance by exactly dt in one step, without splitting or saving up
    // time; a dt of 0.02 is one step of 0.02.
    w.world.stepSimulation(dt, 0);
    w.writeBack();
}

// ---------------------------------------------------------------------------------------
// Impl

World::Impl::Impl(World& owner) : owner(owner) {
    world.setGravity(toBt(owner.gravity()));
    // Bullet then refreshes bounding boxes only for active objects, which is why placeOwnObject
    // updates the box itself after a move.
    world.setForceUpdateAllAabbs(false);
    queryObject.setCollisionShape(&querySphere);
    scratch.reserve(64);
}

World::Impl::~Impl() {
    // Components unregister in onDisable before the world goes; anything left (a component
    // that never saw onDisable) is detached here so Bullet frees nothing twice.
    for (Joint* j : std::vector<Joint*>(joints))
        removeJoint(*j);
    for (RigidBody* b : std::vector<RigidBody*>(bodies))
        removeBody(*b);
    // The loop runs over a copy because removeCollider swaps and pops the real list.
    for (Collider* c : std::vector<Collider*>(colliders))
        removeCollider(*c);
}

bool World::Impl::passes(const Collider& c, uint32_t mask, Triggers triggers) const {
    if (c.isTrigger() && triggers == Triggers::Ignore) return false;
    return (mask & layerBit(c.gameObject().layer())) != 0;
}

Collider* World::Impl::colliderOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}

Collider* World::Impl::colliderOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (RigidBody* b = bodyOf(object)) {
        BodySlot& s = *b->slot();
        // A hit may come without a usable child index. With one part the answer is still certain;
        // with several it is unknown, so null is returned and the callbacks drop the hit. The
        // parts list must keep the order of the compound's children.
        if (childIndex < 0 || childIndex >= static_cast<int>(s.parts.size())) {
            return s.parts.size() == 1 ? s.parts[0] : nullptr;
        }
        return s.parts[childIndex];
    }
    return static_cast<Collider*>(object->getUserPointer());
}

void World::Impl::track(Collider& c) {
    tracked[&c.gameObject()].colliders.push_back(&c);
}

void World::Impl::untrack(Collider& c) {
    auto it = tracked.find(&c.gameObject());
    if (it == tracked.end()) return;
    std::erase(it->second.colliders, &c);
    // The entry stays while a body still needs it. Dropping empty entries lets transformChanged
    // return early once nothing is registered.
    if (it->second.colliders.empty() && !it->second.body) tracked.erase(it);
}

namespace {
// Shapes are built from scale magnitudes, so a mirrored scale of -2 gives the same shape as 2.
glm::vec3 absScale(const Transform& t) {
    return glm::abs(t.lossyScale());
}

// Triggers, non-convex shapes and character controllers cannot join a body's shape; they get a
// collision object of their own even when a body sits on the same object.
bool eligiblePart(const Collider& c) {
    return !c.isTrigger() && c.convex() && !dynamic_cast<const CharacterController*>(&c);
}

RigidBody* registeredBodyOn(const Collider& c) {
    RigidBody* b = c.gameObject().getComponent<RigidBody>();
    return (b && b->slot()->world && b->slot()->body) ? b : nullptr;
}
}  // namespace

// Safe to repeat for a registered collider. On refusal it logs the reason and returns false before
// the slot or any list is touched.
bool World::Impl::addCollider(Collider& c) {
    ColliderSlot& s = *c.slot();
    if (s.world) return true;
    // The serial is given once and survives rebuilds, so a change of scale does not alter the
    // collider's place in query results.
    if (!c.serial_) c.serial_ = nextSerial++;
    glm::vec3 scale = absScale(c.transform());
    std::string error;
    glm::vec3 pose;
    glm::quat turn;
    c.shapePose(pose, turn);
    std::unique_ptr<BuiltShape> built;
    if (!finitePose(pose, turn) || !finite(scale)) {
        error = "its position, rotation or scale is not finite";
    } else {
        built = c.buildShape(scale, error);
    }
    if (!built || !built->shape) {
        logError(c.describe() + ": collider refused: " + (error.empty() ? "no shape" : error));
        return false;
    }
    built->shape->setUserPointer(&c);
    s.built = std::move(built);
    // placeOwnObject compares against this scale to tell a plain move from a change that needs a
    // new shape.
    s.builtScale = scale;
    s.world = &owner;
    s.index = colliders.size();
    colliders.push_back(&c);
    track(c);

    RigidBody* body = eligiblePart(c) ? registeredBodyOn(c) : nullptr;
    if (body) {
        attachPart(*body, c);
        return true;
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(s.built->shape.get());
    object->setUserPointer(&c);
    object->setUserIndex(static_cast<int>(ObjectKind::Collider));
    int group = btBroadphaseProxy::StaticFilter;
    int mask = btBroadphaseProxy::DefaultFilter;
    // With an empty mask a trigger forms no pairs in the simulation. Queries still find it,
    // because their callbacks replace Bullet's group and mask test with their own.
    if (c.isTrigger()) {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        group = btBroadphaseProxy::SensorTrigger;
        mask = 0;
    } else if (dynamic_cast<CharacterController*>(&c)) {
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        object->setActivationState(DISABLE_DEACTIVATION);
        group = btBroadphaseProxy::KinematicFilter;
    }
    glm::vec3 p;
    glm::quat r;
    c.shapePose(p, r);
    object->setWorldTransform(toBt(p, r));
    object->setInterpolationWorldTransform(object->getWorldTransform());
    world.addCollisionObject(object.get(), group, mask);
    // Bullet keeps only a raw pointer and the slot owns the object, so it has to leave the world
    // before it is reset.
    s.object = std::move(object);
    return true;
}

void World::Impl::removeCollider(Collider& c) {
    ColliderSlot& s = *c.slot();
    if (!s.world) return;
    if (s.body) {
        detachPart(*s.body, c);
    } else if (s.object) {
        world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    // The shape is released last, once neither a body nor a collision object in the world refers
    // to it.
    s.built.reset();
    // Swap-remove from the list.
    size_t i = s.index;
    // The last entry moves into the gap and learns its new index. Removing B from A, B, C, D puts
    // D at index 1. If c is itself the last entry, it is assigned to itself and popped.
    colliders[i] = colliders.back();
    colliders[i]->slot()->index = i;
    colliders.pop_back();
    untrack(c);
    s.world = nullptr;
}

void World::Impl::rebuildCollider(Collider& c) {
    if (!c.slot()->world) return;
    // Going through both calls decides afresh whether the collider joins a body. If the new shape
    // is refused, the collider ends up unregistered.
    removeCollider(c);
    addCollider(c);
}

void World::Impl::placeOwnObject(Collider& c) {
    ColliderSlot& s = *c.slot();
    if (!s.object) return;
    glm::vec3 scale = absScale(c.transform());
    // Scale is baked into the shape, so any change means a rebuild, which also places the object.
    // Terrain is exempt and keeps its shape.
    if (scale != s.builtScale && c.shapeKind() != ShapeKind::Terrain) {
        rebuildCollider(c);
        return;
    }
    glm::vec3 p;
    glm::quat r;
    c.shapePose(p, r);
    if (!finitePose(p, r)) {
        logWarning(c.describe() + ": pose is not finite; the collider stays where it was");
        return;
    }
    btTransform t = toBt(p, r);
    // Skipping an unchanged pose avoids a needless broadphase update.
    if (samePose(t, s.object->getWorldTransform())) return;
    s.object->setWorldTransform(t);
    world.updateSingleAabb(s.object.get());
}

void World::Impl::sync() {
    if (dirty.empty()) return;
    // Each moved object's subtree once: a child that moved with its parent is covered.
    moved.swap(dirty);
    visited.clear();
    for (Ref<GameObject>& ref : moved) {
        GameObject* root = ref.get();
        // The object may have been destroyed after its move was noted.
        if (!root) continue;
        walk.push_back(root);
        while (!walk.empty()) {
            GameObject* o = walk.back();
            walk.pop_back();
            // If a parent and its child both moved, the parent's walk covers the child, and the
            // child's own entry then stops here at once.
            if (!visited.insert(o).second) continue;
            auto it = tracked.find(o);
            if (it != tracked.end()) {
                RigidBody* body = it->second.body;
                if (body) placeBody(*body, true);
                // A copy: a rebuild (a change of scale) re-registers the collider.
                syncList.assign(it->second.colliders.begin(), it->second.colliders.end());
                for (Collider* c : syncList) {
                    // Parts of a body are placed with the body, so only colliders with their own
                    // object are handled here.
                    if (c->slot()->world && !c->slot()->body) placeOwnObject(*c);
                }
            }
            for (GameObject* child : o->children())
                walk.push_back(child);
        }
    }
    moved.clear();
}

void World::Impl::writeBack() {
    writeOrder.clear();
    for (RigidBody* b : bodies) {
        if (!b->isKinematic()) writeOrder.push_back(b);
    }
    // Parents before children, so each body ends at its simulated world pose.
    auto depth = [](RigidBody* b) {
        int d = 0;
        for (GameObject* o = b->gameObject().parent(); o; o = o->parent())
            ++d;
        return d;
    };
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [&](RigidBody* a, RigidBody* b) { return depth(a) < depth(b); });
    // While this is set, transformChanged ignores the poses written below.
    writingBack = true;
    for (RigidBody* b : writeOrder) {
        BodySlot& bs = *b->slot();
        bs.writtenThisStep = false;
        // A resting body has not moved, unless a body above it in the hierarchy has.
        if (!bs.body->isActive()) {
            bool carried = false;
            // Writing a body above shifts this transform along with it, so the simulated pose has
            // to be written again even though the body slept. The depth order ensures that
            // non-kinematic bodies above already have this step's flag.
            for (GameObject* o = b->gameObject().parent(); o && !carried; o = o->parent()) {
                RigidBody* above = o->getComponent<RigidBody>();
                carried = above && above->slot()->writtenThisStep;
            }
            if (!carried) continue;
        }
        const btTransform& t = bs.body->getWorldTransform();
        glm::vec3 p = toGlm(t.getOrigin());
        glm::quat r = toGlm(t.getRotation());
        // A simulation that blew up must not spread NaN into the scene; the object keeps its last
        // pose.
        if (!finitePose(p, r)) continue;
        b->transform().setPositionAndRotation(p, r);
        bs.writtenThisStep = true;
    }
    writingBack = false;
    std::erase_if(writeOrder, [](RigidBody* b) { return !b->slot()->writtenThisStep; });
    // Colliders under a moved body that are not its parts follow it now.
    for (RigidBody* b : writeOrder) {
        // These moves were made while transformChanged was muted, so no later sync would pick them
        // up and they are placed here.
        walk.push_back(&b->gameObject());
        while (!walk.empty()) {
            GameObject* o = walk.back();
            walk.pop_back();
            auto it = tracked.find(o);
            if (it != tracked.end()) {
                // A copy again, since placeOwnObject may rebuild a collider and so edit the
                // tracked list.
                syncList.assign(it->second.colliders.begin(), it->second.colliders.end());
                for (Collider* c : syncList) {
                    if (c->slot()->world && !c->slot()->body) placeOwnObject(*c);
                }
            }
            for (GameObject* child : o->children()) {
                // The walk stops at a child with its own body; if that body was written this step,
                // it has its own entry in writeOrder.
                if (!child->getComponent<RigidBody>()) walk.push_back(child);
            }
        }
    }
}

}  // namespace plat::phys
