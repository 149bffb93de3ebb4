/*
 * Puts colliders into the physics world and turns their dimensions and the object's scale into
 * Bullet shapes. Enabling adds a collider and disabling or destroying removes it; in between,
 * dimension setters go through shapeChanged, which asks the world for a rebuild. A null
 * slot_->world means not registered, and most of the shared code branches on it. For each convex
 * shape, buildShape and containsLocal derive their dimensions in the same way apart from small
 * minimum sizes, so they must change together.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace plat::phys {

namespace {
float maxOf(const glm::vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}
}  // namespace

Collider::Collider() : slot_(std::make_unique<ColliderSlot>()) {}

Collider::~Collider() {
    // Must happen while slot_ still exists, as the world's bookkeeping for this collider lives
    // there.
    if (slot_->world) slot_->world->impl().removeCollider(*this);
}

int Collider::layer() const {
    return gameObject().layer();
}
const std::string& Collider::tag() const {
    return gameObject().tag();
}
RigidBody* Collider::attachedRigidBody() const {
    // Looked up on each call and not stored, so the answer follows changes in the hierarchy.
    return gameObject().getComponentInParent<RigidBody>();
}
bool Collider::registered() const {
    return slot_->world != nullptr;
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again must not cost a rebuild.
    if (trigger == trigger_) return;
    trigger_ = trigger;
    shapeChanged();  // a trigger leaves a body's shape and stops blocking
}

void Collider::setCenter(const glm::vec3& center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
        logWarning(describe() + ": centre refused (not finite)");
        return;
    }
    center_ = center;
    shapeChanged();
}

void Collider::shapeChanged() {
    // Outside the world there is nothing to rebuild; the new values are already in the fields and
    // are read when a shape is next built.
    if (slot_->world) slot_->world->impl().rebuildCollider(*this);
}

void Collider::onEnable() {
    engine().device().subsystem<World>().impl().addCollider(*this);
}

void Collider::onDisable() {
    if (slot_->world) slot_->world->impl().removeCollider(*this);
}

void Collider::shapePose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = transform();
    rotation = t.rotation();
    // The centre is scaled first, then rotated, then moved: centre (0, 1, 0) at scale 2, turned 90
    // degrees about z, lies at (-2, 0, 0) from the object.
    position = t.position() + rotation * (center_ * t.lossyScale());
}

bool Collider::worldBounds(glm::vec3& min, glm::vec3& max) const {
    // On failure min and max are left untouched.
    if (!slot_->world || !slot_->built) return false;
    btVector3 lo, hi;
    glm::vec3 p;
    glm::quat r;
    // A virtual call, so a shape with its own idea of its pose gets matching bounds.
    shapePose(p, r);
    slot_->built->shape->getAabb(toBt(p, r), lo, hi);
    min = toGlm(lo);
    max = toGlm(hi);
    return true;
}

bool Collider::containsPoint(const glm::vec3& worldPoint) const {
    if (!convex()) return false;
    glm::vec3 p;
    glm::quat r;
    shapePose(p, r);
    // Only position and rotation are undone. Scale stays in the point, which is why containsLocal
    // receives the scale and enlarges its dimensions; abs keeps a mirrored object from giving
    // negative sizes.
    glm::vec3 local = glm::inverse(r) * (worldPoint - p);
    return containsLocal(local, glm::abs(transform().lossyScale()));
}

// ---- box

void BoxCollider::setSize(const glm::vec3& size) {
    // Zero is allowed; buildShape gives a flat box a minimum thickness.
    if (!(std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z)) || size.x < 0 ||
        size.y < 0 || size.z < 0) {
        logWarning(describe() + ": box size refused (negative or not finite)");
        return;
    }
    size_ = size;
    shapeChanged();
}

void BoxCollider::fitToBounds(const glm::vec3& min, const glm::vec3& max) {
    // Set directly so that setCenter triggers the only rebuild. Corners (0, 0, 0) and (2, 4, 6)
    // give size (2, 4, 6) and centre (1, 2, 3); abs makes swapped corners give the same size.
    size_ = glm::abs(max - min);
    setCenter((min + max) * 0.5f);  // rebuilds once
}

void BoxCollider::fitTo(const TriangleMesh& mesh) {
    glm::vec3 lo, hi;
    mesh.bounds(lo, hi);
    fitToBounds(lo, hi);
}

std::unique_ptr<BuiltShape> BoxCollider::buildShape(const glm::vec3& scale,
                                                    std::string& error) const {
    glm::vec3 half = size_ * scale * 0.5f;
    // Checked after scaling, since a finite size can still overflow or meet a non-finite scale.
    if (!(std::isfinite(half.x) && std::isfinite(half.y) && std::isfinite(half.z))) {
        error = "box size is not finite";
        return nullptr;
    }
    half = glm::max(half, glm::vec3(1e-4f));
    auto built = std::make_unique<BuiltShape>();
    auto box = std::make_unique<btBoxShape>(toBt(half));
    // A thin box keeps a margin that fits inside it.
    box->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
    built->shape = std::move(box);
    return built;
}

bool BoxCollider::containsLocal(const glm::vec3& local, const glm::vec3& scale) const {
    // The build minimum is not applied here, so a box with a zero side contains no point.
    glm::vec3 half = size_ * scale * 0.5f;
    return std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z;
}

// ---- sphere

void SphereCollider::setRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        logWarning(describe() + ": sphere radius refused");
        return;
    }
    radius_ = radius;
    shapeChanged();
}

std::unique_ptr<BuiltShape> SphereCollider::buildShape(const glm::vec3& scale,
                                                       std::string& error) const {
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale (1, 2, 3)
    // gives 1.5.
    float r = radius_ * maxOf(scale);
    if (!std::isfinite(r)) {
        error = "sphere radius is not finite";
        return nullptr;
    }
    auto built = std::make_unique<BuiltShape>();
    built->shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
    return built;
}

bool SphereCollider::containsLocal(const glm::vec3& local, const glm::vec3& scale) const {
    float r = radius_ * maxOf(scale);
    return glm::dot(local, local) < r * r;
}

// ---- capsule

namespace {
// Radius and straight part of a capsule along `axis` under a scale.
void capsuleDims(float radius, float height, int axis, const glm::vec3& scale, float& r,
                 float& straight) {
    // The modulo picks the two axes across the capsule. For radius 0.5, height 2, axis 1 and scale
    // (2, 3, 1), r is 1, the full height 6 and the straight part 4. A height under two radii
    // leaves a straight part of 0, a sphere.
    float along = scale[axis];
    float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    r = radius * across;
    float h = std::max(height * along, 2.0f * r);
    straight = h - 2.0f * r;
}
}  // namespace

void CapsuleCollider::setRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        logWarning(describe() + ": capsule radius refused");
        return;
    }
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (!std::isfinite(height) || height < 0.0f) {
        logWarning(describe() + ": capsule height refused");
        return;
    }
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    // The axis later indexes vectors in capsuleDims and containsLocal, so a value outside 0 to 2
    // must not be stored.
    if (axis < 0 || axis > 2) {
        logWarning(describe() + ": capsule direction must be 0, 1 or 2");
        return;
    }
    direction_ = axis;
    shapeChanged();
}

std::unique_ptr<BuiltShape> CapsuleCollider::buildShape(const glm::vec3& scale,
                                                        std::string& error) const {
    float r, straight;
    capsuleDims(radius_, height_, direction_, scale, r, straight);
    if (!std::isfinite(r) || !std::isfinite(straight)) {
        error = "capsule size is not finite";
        return nullptr;
    }
    r = std::max(r, 1e-4f);
    auto built = std::make_unique<BuiltShape>();
    // Bullet has a separate class for each axis; all three take the straight part, not the total
    // height.
    if (direction_ == 0) {
        built->shape = std::make_unique<btCapsuleShapeX>(r, straight);
    } else if (direction_ == 2) {
        built->shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    } else {
        built->shape = std::make_unique<btCapsuleShape>(r, straight);
    }
    return built;
}

bool CapsuleCollider::containsLocal(const glm::vec3& local, const glm::vec3& scale) const {
    float r, straight;
    capsuleDims(radius_, height_, direction_, scale, r, straight);
    glm::vec3 p = local;
    float& a = p[direction_];
    // `a` refers into p, so this changes the point itself. With a straight part of 2, a coordinate
    // of -1.2 becomes 0.2, leaving a plain sphere test.
    a = std::max(0.0f, std::abs(a) - straight * 0.5f);
    return glm::dot(p, p) < r * r;
}

// ---- mesh

void MeshCollider::onEnable() {
    if (mesh_) Collider::onEnable();
}

void MeshCollider::setMesh(std::shared_ptr<const TriangleMesh> mesh) {
    mesh_ = std::move(mesh);
    // A registered collider swaps its shape. An enabled one that stayed out for want of a usable
    // mesh joins now, and a disabled one just keeps the mesh for onEnable.
    if (registered()) {
        shapeChanged();
    } else if (isActiveAndEnabled()) {
        engine().device().subsystem<World>().impl().addCollider(*this);
    }
}

std::unique_ptr<BuiltShape> MeshCollider::buildShape(const glm::vec3& scale,
                                                     std::string& error) const {
    if (!mesh_) {
        error = "mesh collider has no mesh";
        return nullptr;
    }
    // Validation comes first because Bullet will read the raw arrays below; a message from it
    // refuses the shape.
    error = mesh_->validate();
    if (!error.empty()) return nullptr;
    auto built = std::make_unique<BuiltShape>();
    auto array = std::make_unique<btTriangleIndexVertexArray>();
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(mesh_->triangleCount());
    // Bullet does not copy the indices or vertices, so these pointers stay in use for as long as
    // the shape lives.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh_->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(mesh_->vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh_->vertices.data());
    part.m_vertexStride = sizeof(glm::vec3);
    // The index type has to match the 32-bit indices and the stride above.
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    array->addIndexedMesh(part, PHY_INTEGER);
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    // Keeps each axis above zero, so a flattened object does not give the mesh a zero scale.
    shape->setLocalScaling(toBt(glm::max(scale, glm::vec3(1e-6f))));
    built->shape = std::move(shape);
    // The shape holds only a plain pointer to this array, so the two must be kept together.
    built->meshInterface = std::move(array);
    // Shares ownership of the vertex data, so replacing mesh_ cannot free arrays this shape still
    // reads.
    built->keepAlive = mesh_;
    return built;
}

}  // namespace plat::phys
