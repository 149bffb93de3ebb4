/*
 * Turns the world's fixed colliders into one triangle mesh. collectStaticTriangles filters the
 * colliders and hands each one left to the add function for its shape kind, which works out
 * world-space points and a local index list and passes both to a shared Builder. The Builder
 * shifts the indices, drops triangles outside the optional bounds and records convex shapes that
 * stayed whole. It applies no transform of its own, so points must reach it in world space and
 * already wound outward.
 */
#include "platform/physics/static_geometry.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/terrain.h"
#include "platform/physics/world.h"

namespace plat::phys {

namespace {

struct Builder {
    TriangleMesh& out;
    const StaticGeometryOptions& options;
    std::vector<SolidRange>* solids = nullptr;

    // Tests the triangle's bounding box, not the triangle itself, so one that passes diagonally by
    // a corner of the bounds can be kept. Touching counts as overlap: a triangle on the border of
    // two adjacent boxes is kept for both. With either corner unset, everything passes.
    bool keep(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) const {
        if (!options.boundsMin || !options.boundsMax) return true;
        glm::vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
        const glm::vec3& bmin = *options.boundsMin;
        const glm::vec3& bmax = *options.boundsMax;
        return lo.x <= bmax.x && hi.x >= bmin.x && lo.y <= bmax.y && hi.y >= bmin.y &&
               lo.z <= bmax.z && hi.z >= bmin.z;
    }
    // Appends a local vertex list and its triangles, dropping triangles outside the bounds.
    // A solid is listed as one when none of its triangles was dropped.
    void add(const std::vector<glm::vec3>& verts, const std::vector<uint32_t>& tris,
             bool solid = false) {
        // Both starting points are read before anything is appended. With 8 vertices already
        // present, local index 3 becomes 11.
        uint32_t base = static_cast<uint32_t>(out.vertices.size());
        size_t firstIndex = out.indices.size();
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            if (!keep(verts[tris[i]], verts[tris[i + 1]], verts[tris[i + 2]])) continue;
            out.indices.push_back(base + tris[i]);
            out.indices.push_back(base + tris[i + 1]);
            out.indices.push_back(base + tris[i + 2]);
        }
        // A collider wholly outside the bounds leaves no vertices behind. Otherwise the full list
        // goes in, unused vertices included, because the indices pushed above count over the whole
        // list.
        if (out.indices.size() == firstIndex) return;
        out.vertices.insert(out.vertices.end(), verts.begin(), verts.end());
        // A clipped solid no longer closes a volume, so it gets no range. A whole box added at
        // index 36 gives first 12, count 12.
        if (solid && solids && out.indices.size() - firstIndex == tris.size() - tris.size() % 3) {
            solids->push_back({static_cast<uint32_t>(firstIndex / 3),
                               static_cast<uint32_t>((out.indices.size() - firstIndex) / 3)});
        }
    }
};

// The bits of a corner's number choose its sign on x, y and z: corner 5 is binary 101, so +x, -y,
// +z. The index table depends on this numbering.
void addBox(Builder& b, const BoxCollider& box) {
    glm::mat4 m = box.transform().localToWorld();
    glm::vec3 h = box.size() * 0.5f, c = box.center();
    std::vector<glm::vec3> v;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 local =
            c + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        v.push_back(glm::vec3(m * glm::vec4(local, 1.0f)));
    }
    // Outward faces: -x, +x, -y, +y, -z, +z.
    std::vector<uint32_t> t = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                               2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    // A mirroring scale flips the winding back.
    if (glm::determinant(glm::mat3(m)) < 0.0f) {
        for (size_t i = 0; i < t.size(); i += 3)
            std::swap(t[i + 1], t[i + 2]);
    }
    b.add(v, t, true);
}

// A coarse hull of a capsule (a sphere when `straight` is 0) along local y.
void addRound(Builder& b, const glm::vec3& center, const glm::quat& rotation, float r,
              float straight, int axis) {
    // Vertices run from the top pole (index 0) through six rings of eight to the bottom pole
    // (index 49), giving 96 triangles. The points lie on the round surface, so the flat faces
    // between them sit slightly inside it.
    constexpr int kSeg = 8;
    constexpr int kRings = 3;  // per hemisphere, poles excluded
    std::vector<glm::vec3> v;
    std::vector<uint32_t> t;
    // Points are laid out along y, then turned to x or z. These are pure rotations, so the winding
    // holds; swapping coordinates instead would mirror it.
    glm::quat toAxis = axis == 0   ? glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 0, 1))
                       : axis == 2 ? glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0))
                                   : glm::quat(1, 0, 0, 0);
    auto put = [&](glm::vec3 p) { v.push_back(center + rotation * (toAxis * p)); };
    put(glm::vec3(0, straight * 0.5f + r, 0));  // top pole
    std::vector<float> heights, radii;
    for (int i = 1; i <= kRings; ++i) {  // upper hemisphere, top down
        float a = glm::half_pi<float>() * (1.0f - static_cast<float>(i) / kRings);
        heights.push_back(straight * 0.5f + r * std::sin(a));
        radii.push_back(r * std::cos(a));
    }
    // Starting again at the equator gives that ring twice, at +straight / 2 and -straight / 2, and
    // the band between the two is the capsule's cylinder. For a sphere they coincide and the band
    // has zero area.
    for (int i = kRings - 1; i >= 0; --i) {  // lower hemisphere mirrors it
        heights.push_back(-heights[i]);
        radii.push_back(radii[i]);
    }
    for (size_t ring = 0; ring < heights.size(); ++ring) {
        for (int s = 0; s < kSeg; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / kSeg;
            put(glm::vec3(radii[ring] * std::cos(a), heights[ring], radii[ring] * std::sin(a)));
        }
    }
    uint32_t bottom = static_cast<uint32_t>(v.size());
    put(glm::vec3(0, -(straight * 0.5f + r), 0));
    auto ringAt = [&](size_t ring, int s) {
        return static_cast<uint32_t>(1 + ring * kSeg + static_cast<size_t>(s % kSeg));
    };
    size_t rings = heights.size();
    for (int s = 0; s < kSeg; ++s) {
        t.insert(t.end(), {0u, ringAt(0, s + 1), ringAt(0, s)});
        for (size_t ring = 0; ring + 1 < rings; ++ring) {
            uint32_t a = ringAt(ring, s), b2 = ringAt(ring, s + 1);
            uint32_t c = ringAt(ring + 1, s), d = ringAt(ring + 1, s + 1);
            t.insert(t.end(), {a, b2, d, a, d, c});
        }
        t.insert(t.end(), {bottom, ringAt(rings - 1, s), ringAt(rings - 1, s + 1)});
    }
    b.add(v, t, true);
}

// Not offered as a solid, since a mesh need not be convex or closed.
void addMesh(Builder& b, const MeshCollider& mc) {
    const auto& mesh = mc.mesh();
    if (!mesh || !mesh->validate().empty()) return;
    glm::mat4 m = mc.transform().localToWorld();
    std::vector<glm::vec3> v;
    v.reserve(mesh->vertices.size());
    for (const glm::vec3& p : mesh->vertices)
        v.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    // A copy, because a mirroring matrix reverses the winding below and the collider's own mesh
    // must stay as it is.
    std::vector<uint32_t> t = mesh->indices;
    if (glm::determinant(glm::mat3(m)) < 0.0f) {
        for (size_t i = 0; i < t.size(); i += 3)
            std::swap(t[i + 1], t[i + 2]);
    }
    b.add(v, t);
}

void addTerrain(Builder& b, const TerrainCollider& tc) {
    const auto& data = tc.data();
    if (!data) return;
    glm::vec3 origin = tc.transform().position();
    int n = data->resolution;
    float cx = data->cellX(), cz = data->cellZ();
    // Only the cells the bounds reach.
    int x0 = 0, x1 = n - 1, z0 = 0, z1 = n - 1;
    if (b.options.boundsMin && b.options.boundsMax) {
        auto cell = [](float v, float size, int last) {
            return std::clamp(static_cast<int>(std::floor(v / size)), 0, last);
        };
        x0 = cell(b.options.boundsMin->x - origin.x, cx, n - 1);
        x1 = std::clamp(cell(b.options.boundsMax->x - origin.x, cx, n - 1) + 1, 0, n - 1);
        z0 = cell(b.options.boundsMin->z - origin.z, cz, n - 1);
        z1 = std::clamp(cell(b.options.boundsMax->z - origin.z, cz, n - 1) + 1, 0, n - 1);
        // Clamping moves a box that ends before the origin onto cell 0, so without this test the
        // first row or column would be built just for add to drop it.
        if (b.options.boundsMax->x < origin.x || b.options.boundsMax->z < origin.z ||
            b.options.boundsMin->x > origin.x + data->sizeX ||
            b.options.boundsMin->z > origin.z + data->sizeZ) {
            return;
        }
    }
    if (x1 <= x0 || z1 <= z0) return;
    int w = x1 - x0 + 1;
    std::vector<glm::vec3> v;
    v.reserve(static_cast<size_t>(w) * (z1 - z0 + 1));
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            v.push_back(origin + glm::vec3(cx * x, data->sample(x, z), cz * z));
        }
    }
    std::vector<uint32_t> t;
    t.reserve(static_cast<size_t>(x1 - x0) * (z1 - z0) * 6);
    // Index within the cut-out window, whose rows are w vertices long, not within the full grid.
    auto at = [&](int x, int z) { return static_cast<uint32_t>((z - z0) * w + (x - x0)); };
    // The same split as collision: along the diagonal from (x, z + 1) to (x + 1, z).
    for (int z = z0; z < z1; ++z) {
        for (int x = x0; x < x1; ++x) {
            t.insert(t.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
            t.insert(t.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
        }
    }
    b.add(v, t);
}

}  // namespace

TriangleMesh collectStaticTriangles(World& world, uint32_t layerMask,
                                    const StaticGeometryOptions& options,
                                    std::vector<SolidRange>* solids) {
    TriangleMesh out;
    Builder b{out, options, solids};
    world.syncTransforms();
    for (Collider* c : world.colliders()) {
        if (c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
        if (c->attachedRigidBody()) continue;
        if ((layerMask & layerBit(c->layer())) == 0) continue;
        // Terrain is excused from the static flag alone; the tests above apply to it too.
        bool terrain = c->shapeKind() == ShapeKind::Terrain;
        if (!terrain && !options.includeNonStatic && !c->gameObject().isStatic()) continue;
        switch (c->shapeKind()) {
            case ShapeKind::Box:
                addBox(b, static_cast<const BoxCollider&>(*c));
                break;
            case ShapeKind::Sphere: {
                auto& s = static_cast<const SphereCollider&>(*c);
                glm::vec3 p;
                glm::quat r;
                s.shapePose(p, r);
                // The sphere stays round under uneven scale by following the largest axis: radius
                // 0.5 at scale (1, 2, -3) gives 1.5. Taking absolute values keeps a mirroring
                // scale from turning the hull inside out.
                glm::vec3 scale = glm::abs(s.transform().lossyScale());
                addRound(b, p, r, s.radius() * std::max(scale.x, std::max(scale.y, scale.z)), 0.0f,
                         1);
                break;
            }
            case ShapeKind::Capsule: {
                auto* cap = dynamic_cast<const CapsuleCollider*>(c);
                if (!cap) break;
                glm::vec3 p;
                glm::quat r;
                cap->shapePose(p, r);
                glm::vec3 scale = glm::abs(cap->transform().lossyScale());
                int axis = cap->direction();
                // Radius follows the larger scale across the axis, height the scale along it.
                // Height includes both caps, so it is held to at least 2 * radius and the straight
                // part cannot go negative. Height 2, radius 0.5 and scale (1, 3, 2) along y give
                // radius 1, height 6 and a straight part of 4.
                float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
                float radius = cap->radius() * across;
                float h = std::max(cap->height() * scale[axis], 2.0f * radius);
                addRound(b, p, r, radius, h - 2.0f * radius, axis);
                break;
            }
            case ShapeKind::Mesh:
                addMesh(b, static_cast<const MeshCollider&>(*c));
                break;
            case ShapeKind::Terrain:
                addTerrain(b, static_cast<const TerrainCollider&>(*c));
                break;
        }
    }
    return out;
}

}  // namespace plat::phys
