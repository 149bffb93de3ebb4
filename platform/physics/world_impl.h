#pragma once
// Internal to plat_physics: the Bullet objects behind the world and its components.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/physics/collider.h"
#include "platform/physics/world.h"

namespace plat::phys {

class CharacterController;
class Joint;
class RigidBody;

inline btVector3 toBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(const glm::vec3& p, const glm::quat& r) {
    return btTransform(toBt(r), toBt(p));
}

// A built collision shape and whatever it points into (mesh data, heights).
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btStridingMeshInterface> meshInterface;
    std::shared_ptr<const void> keepAlive;
};

// What the user pointer of a collision object names.
enum class ObjectKind : int { Collider = 1, Body = 2 };

struct ColliderSlot {
    World* world = nullptr;
    std::unique_ptr<BuiltShape> built;
    std::unique_ptr<btCollisionObject> object;  // own object, when not a body's part
    RigidBody* body = nullptr;                  // the body whose compound holds the shape
    glm::vec3 builtScale{1.0f};
    size_t index = 0;  // in the world's collider list
};

struct BodySlot;
struct JointSlot;

// Kinematic bodies read their target pose from here each step, so Bullet derives their
// velocity and pushes dynamic bodies properly.
struct KinematicState : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct TrackedObject {
    std::vector<Collider*> colliders;
    RigidBody* body = nullptr;
};

struct World::Impl {
    explicit Impl(World& owner);
    ~Impl();

    World& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Collider*> colliders;  // registration order, swap-removed
    std::vector<RigidBody*> bodies;
    std::vector<Joint*> joints;
    std::unordered_map<const GameObject*, TrackedObject> tracked;
    std::vector<Ref<GameObject>> dirty;
    std::vector<Ref<GameObject>> moved;
    std::vector<GameObject*> walk;
    std::unordered_set<const GameObject*> visited;
    bool writingBack = false;
    uint64_t nextSerial = 1;

    // Reused query state.
    btSphereShape querySphere{1.0f};
    btCollisionObject queryObject;
    std::vector<std::pair<uint64_t, Collider*>> scratch;
    std::vector<RigidBody*> writeOrder;
    std::vector<Collider*> syncList;

    // Registration.
    bool addCollider(Collider& c);
    void removeCollider(Collider& c);
    void rebuildCollider(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void attachPart(RigidBody& b, Collider& c);
    void detachPart(RigidBody& b, Collider& c);
    void refreshBody(RigidBody& b);  // mass, inertia, flags after a change
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void dropJointsOf(RigidBody& b);
    void ensureJoints();

    void track(Collider& c);
    void untrack(Collider& c);
    void placeOwnObject(Collider& c);  // pose (and scale rebuild) from the transform
    void placeBody(RigidBody& b, bool teleport);

    void sync();
    void writeBack();

    // Maps a Bullet hit to the collider it belongs to.
    static Collider* colliderOf(const btCollisionObject* object, int childIndex);
    static Collider* colliderOfShape(const btCollisionShape* shape);
    bool passes(const Collider& c, uint32_t mask, Triggers triggers) const;
};

// Bit-for-bit helpers for the sync: only a pose that really changed touches Bullet.
inline bool samePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

}  // namespace plat::phys

namespace plat::phys {

struct BodySlot {
    World* world = nullptr;
    btCompoundShape compound{true, 0};
    KinematicState motion;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> parts;  // compound children, in order
    size_t index = 0;
    bool writtenThisStep = false;
};

struct JointSlot {
    World* world = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    RigidBody* bodyA = nullptr;
    RigidBody* bodyB = nullptr;
    bool framesKnown = false;
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB = btTransform::getIdentity();
    size_t index = 0;
};

// Drag as authored (a rate per second, unbounded) turned into Bullet's damping fraction.
inline float dampingFromDrag(float drag) {
    return drag <= 0.0f ? 0.0f : 1.0f - std::exp(-drag);
}

}  // namespace plat::phys
