/*
 * Turns stored tile blobs into a live Detour mesh and answers nearest-point queries on it.
 * fromTiles() has init() check the layout, puts each blob through checkTileData() before Detour
 * gets a copy, and returns either a finished mesh or an error text. A position query runs from
 * samplePosition() to nearestPolygon(), which crops its box with clampBox() and lets
 * NearestCollector keep the closest candidate. The counting methods and tileData() walk Detour's
 * tile slots, skipping the empty ones.
 */
#include "platform/navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/navigation/nav_filter.h"

namespace plat::nav {

// Nearest::ref keeps a reference in a uint32_t, and dtLink, whose size enters the tile layout
// below, holds one as well.
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "Detour must use 32-bit polygon refs");

namespace {

// Size of the query object's search node pool; a path search that runs out of nodes ends with a
// partial path.
constexpr int kQueryNodes = 8192;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rounds up to a multiple of four, as Detour pads the sections of a tile: 13 gives 16, and 16
// stays 16.
size_t align4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// Collects the nearest polygon of a box query by the true distance to its closest point
// (Detour's own nearest query favours polygons under the point, which is not what the game
// asks for).
class NearestCollector : public dtPolyQuery {
  public:
    NearestCollector(const dtNavMeshQuery& query, const glm::vec3& center)
        : query_(query), center_(center) {}

    // Detour hands over the candidates in batches, so one query can call this several times; the
    // best so far lives in the members, not in locals.
    void process(const dtMeshTile* /*tile*/, dtPoly** /*polys*/, dtPolyRef* refs,
                 int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            // &center_.x is read as three floats in a row. A polygon whose closest point can't be
            // computed is passed over and the search goes on.
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], &center_.x, closest, nullptr))) {
                continue;
            }
            glm::vec3 p(closest[0], closest[1], closest[2]);
            glm::vec3 d = p - center_;
            float distSq = glm::dot(d, d);
            // Squared distances order the same way as real ones, so the root waits for result().
            // The strict comparison keeps the first of two equally near polygons.
            if (distSq < bestSq_) {
                bestSq_ = distSq;
                best_.ref = refs[i];
                best_.point = p;
            }
        }
    }

    NavMesh::Nearest result() const {
        NavMesh::Nearest out = best_;
        // With no polygon found bestSq_ is still infinity, so the distance is left at its default
        // of 0.
        if (out.ref) out.distance = std::sqrt(bestSq_);
        return out;
    }

  private:
    const dtNavMeshQuery& query_;
    glm::vec3 center_;
    float bestSq_ = std::numeric_limits<float>::infinity();
    NavMesh::Nearest best_;
};

}  // namespace

NavMesh::~NavMesh() {
    // The query points into the mesh, so it goes first. Both calls accept null, which matters when
    // init() stopped early.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Runs once on a fresh object. On failure whatever was allocated stays in the members, and the
// destructor releases it.
std::string NavMesh::init(const Layout& layout) {
    if (!finite(layout.origin) || !std::isfinite(layout.tileWidth) ||
        !std::isfinite(layout.tileDepth) || layout.tileWidth <= 0.0f || layout.tileDepth <= 0.0f ||
        !finite(layout.boundsMin) || !finite(layout.boundsMax)) {
        return "navigation mesh layout has bad numbers";
    }
    // A 32-bit polygon reference is shared by a salt, the tile index and the polygon index. Both
    // limits at their maximum take 14 + 16 bits and leave 2 for the salt, which Detour's own init
    // refuses, so passing here is not yet enough.
    if (layout.maxTiles < 1 || layout.maxTiles > (1 << 14) || layout.maxPolys < 1 ||
        layout.maxPolys > (1 << 16)) {
        return "navigation mesh layout has bad tile or polygon limits";
    }
    layout_ = layout;
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    if (!mesh_ || !query_) return "out of memory for the navigation mesh";
    dtNavMeshParams params{};
    params.orig[0] = layout.origin.x;
    params.orig[1] = layout.origin.y;
    params.orig[2] = layout.origin.z;
    params.tileWidth = layout.tileWidth;
    // Detour's tileHeight is the tile's extent along z on the ground, not a vertical size.
    params.tileHeight = layout.tileDepth;
    params.maxTiles = layout.maxTiles;
    params.maxPolys = layout.maxPolys;
    if (dtStatusFailed(mesh_->init(&params))) return "Detour refused the navigation mesh layout";
    if (dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
        return "Detour could not make a navigation query";
    }
    return {};
}

int NavMesh::tileCount() const {
    int count = 0;
    // The const pointer is needed: Detour's non-const getTile() overload is private. Slots without
    // a tile have a null header.
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        if (tile && tile->header && tile->dataSize > 0) ++count;
    }
    return count;
}

int NavMesh::polygonCount() const {
    int count = 0;
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

// The spans point into the mesh's own memory, so they hold no longer than the mesh does. Their
// order is that of Detour's tile slots.
std::vector<std::span<const uint8_t>> NavMesh::tileData() const {
    std::vector<std::span<const uint8_t>> out;
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        if (!tile || !tile->header || tile->dataSize <= 0) continue;
        out.emplace_back(tile->data, size_t(tile->dataSize));
    }
    return out;
}

// Intersects the box with the bounds and rebuilds centre and half extents from what is left, so
// the centre moves when one side is cut. On an axis bounded by -50 and 50, centre 40 with half 30
// spans 10 to 70, is cut to 10 to 51 and becomes centre 30.5 with half 20.5. On false the
// arguments are unchanged.
bool NavMesh::clampBox(glm::vec3& center, glm::vec3& half) const {
    // A little slack: the mesh surface may lie a cell above the geometry's bounds.
    const glm::vec3 slack(1.0f);
    glm::vec3 lo = glm::max(center - half, layout_.boundsMin - slack);
    glm::vec3 hi = glm::min(center + half, layout_.boundsMax + slack);
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    center = (lo + hi) * 0.5f;
    half = (hi - lo) * 0.5f;
    return true;
}

NavMesh::Nearest NavMesh::nearestPolygon(const glm::vec3& center, const glm::vec3& halfExtents,
                                         int areaMask) const {
    if (!finite(center) || !finite(halfExtents)) return {};
    glm::vec3 c = center, h = halfExtents;
    if (!clampBox(c, h)) return {};
    dtQueryFilter filter = filterFor(areaMask);
    // The collector measures from the asked centre, not from the cropped box's centre c, or
    // distances would be wrong near the map's edge. Detour picks candidates by their bounding
    // boxes, so the point found can lie outside the query box.
    NearestCollector collector(*query_, center);
    query_->queryPolygons(&c.x, &h.x, &filter, &collector);
    return collector.result();
}

NavHit NavMesh::samplePosition(const glm::vec3& point, float maxDistance, int areaMask) const {
    NavHit hit;
    if (!finite(point) || !std::isfinite(maxDistance) || maxDistance < 0.0f) return hit;
    Nearest nearest = nearestPolygon(point, glm::vec3(maxDistance), areaMask);
    // The box reaches its corners; only points within the radius count.
    if (!nearest.ref || nearest.distance > maxDistance) return hit;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The hit is filled in after the reference resolves, so a failure here still returns an
    // untouched miss.
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(nearest.ref, &tile, &poly))) return hit;
    hit.hit = true;
    hit.position = nearest.point;
    hit.distance = nearest.distance;
    hit.area = poly->getArea();
    // The same area as a mask bit: area 2 gives mask 4.
    hit.mask = 1 << hit.area;
    return hit;
}

// Works from the outside in: header, section sizes, then contents. Each stage relies on the one
// before, so the order must stay. Values are copied out with memcpy because the blob need not be
// aligned for Detour's structs.
std::string checkTileData(std::span<const uint8_t> data, int maxPolys) {
    dtMeshHeader h;
    if (data.size() < sizeof(h)) return "tile shorter than its header";
    std::memcpy(&h, data.data(), sizeof(h));
    if (h.magic != DT_NAVMESH_MAGIC) return "tile has a bad magic number";
    if (h.version != DT_NAVMESH_VERSION) return "tile has another Detour data version";
    // Ruling out negative counts here keeps the size_t casts below from wrapping to huge sizes.
    // Each polygon needs its own detail mesh, and tiles with off-mesh connections are not
    // accepted.
    if (h.polyCount < 1 || h.polyCount > maxPolys || h.vertCount < 3 || h.maxLinkCount < 1 ||
        h.detailMeshCount != h.polyCount || h.detailVertCount < 0 || h.detailTriCount < 0 ||
        h.bvNodeCount < 0 || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount ||
        h.layer != 0 || h.x < 0 || h.y < 0) {
        return "tile header has impossible counts";
    }
    if (!std::isfinite(h.bvQuantFactor) || !finite({h.bmin[0], h.bmin[1], h.bmin[2]}) ||
        !finite({h.bmax[0], h.bmax[1], h.bmax[2]})) {
        return "tile header has bad numbers";
    }
    // The sections follow one another in the order Detour lays them out, each padded to four
    // bytes; 10 vertices take 10 x 12 = 120 bytes.
    const size_t headerSize = align4(sizeof(dtMeshHeader));
    const size_t vertsSize = align4(sizeof(float) * 3 * size_t(h.vertCount));
    const size_t polysSize = align4(sizeof(dtPoly) * size_t(h.polyCount));
    const size_t linksSize = align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t detailMeshesSize = align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    const size_t detailVertsSize = align4(sizeof(float) * 3 * size_t(h.detailVertCount));
    const size_t detailTrisSize = align4(4 * size_t(h.detailTriCount));
    const size_t bvSize = align4(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    const size_t total = headerSize + vertsSize + polysSize + linksSize + detailMeshesSize +
                         detailVertsSize + detailTrisSize + bvSize;
    // An exact match puts each section computed below inside the blob, so the loops need no
    // further length checks.
    if (total != data.size()) return "tile size does not match its header";

    const uint8_t* p = data.data() + headerSize;
    const uint8_t* vertsAt = p;
    const uint8_t* polysAt = vertsAt + vertsSize;
    // The links are stepped over: Detour rebuilds them when the tile is added, so their stored
    // contents don't matter.
    const uint8_t* detailMeshesAt = polysAt + polysSize + linksSize;
    const uint8_t* detailVertsAt = detailMeshesAt + detailMeshesSize;
    const uint8_t* detailTrisAt = detailVertsAt + detailVertsSize;
    const uint8_t* bvAt = detailTrisAt + detailTrisSize;

    for (int i = 0; i < h.vertCount * 3; ++i) {
        float v;
        std::memcpy(&v, vertsAt + size_t(i) * sizeof(float), sizeof(v));
        if (!std::isfinite(v)) return "tile has a vertex that is not finite";
    }
    for (int i = 0; i < h.detailVertCount * 3; ++i) {
        float v;
        std::memcpy(&v, detailVertsAt + size_t(i) * sizeof(float), sizeof(v));
        if (!std::isfinite(v)) return "tile has a detail vertex that is not finite";
    }
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, polysAt + size_t(i) * sizeof(dtPoly), sizeof(poly));
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON ||
            poly.getType() != DT_POLYTYPE_GROUND) {
            return "tile polygon " + std::to_string(i) + " is malformed";
        }
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) {
                return "tile polygon " + std::to_string(i) + " names a missing vertex";
            }
            // An edge holds 0 for no neighbour, DT_EXT_LINK with a side from 0 to 7 for a tile
            // border, or else the neighbour's index plus one: 5 means polygon 4.
            unsigned short nei = poly.neis[j];
            if (nei == 0) continue;
            if (nei & DT_EXT_LINK) {
                if ((nei & 0xff) > 7)
                    return "tile polygon " + std::to_string(i) + " has a bad edge";
            } else if (int(nei) - 1 >= h.polyCount) {
                return "tile polygon " + std::to_string(i) + " names a missing neighbour";
            }
        }
        dtPolyDetail pd;
        std::memcpy(&pd, detailMeshesAt + size_t(i) * sizeof(dtPolyDetail), sizeof(pd));
        // Added up in 64 bits, since a 32-bit base near its maximum plus a count could wrap round
        // and pass.
        if (uint64_t(pd.vertBase) + pd.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(pd.triBase) + pd.triCount > uint64_t(h.detailTriCount)) {
            return "tile polygon " + std::to_string(i) + " has a detail mesh out of range";
        }
        // Detail triangles number the polygon's own corners first, then its detail vertices. With
        // 5 corners and 3 detail vertices the valid indices are 0 to 7, and 6 is the second detail
        // vertex.
        const int cornerLimit = poly.vertCount + pd.vertCount;
        for (int t = 0; t < pd.triCount; ++t) {
            const uint8_t* tri = detailTrisAt + (size_t(pd.triBase) + size_t(t)) * 4;
            if (tri[0] >= cornerLimit || tri[1] >= cornerLimit || tri[2] >= cornerLimit) {
                return "tile polygon " + std::to_string(i) + " has a bad detail triangle";
            }
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode node;
        std::memcpy(&node, bvAt + size_t(i) * sizeof(dtBVNode), sizeof(node));
        // A leaf holds a polygon index; a negative value is how many nodes to skip when the box
        // misses. Node 3 with -4 continues at node 7, and landing exactly on the node count ends
        // the walk. The lowest int is refused because it can't be negated.
        if (node.i >= 0) {
            if (node.i >= h.polyCount) return "tile search tree names a missing polygon";
        } else if (node.i == std::numeric_limits<int>::min() ||
                   int64_t(i) - int64_t(node.i) > int64_t(h.bvNodeCount)) {
            return "tile search tree jumps out of range";
        }
    }
    return {};
}

NavBuildResult NavMesh::fromTiles(const Layout& layout,
                                  const std::vector<std::span<const uint8_t>>& tiles,
                                  uint64_t inputHash) {
    NavBuildResult result;
    if (tiles.empty()) {
        result.error = "navigation mesh has no tiles";
        return result;
    }
    // The max() keeps a negative limit from turning into a huge size_t; init() reports such a
    // layout afterwards.
    if (tiles.size() > size_t(std::max(0, layout.maxTiles))) {
        result.error = "navigation mesh has more tiles than its layout allows";
        return result;
    }
    // The constructor is private, so std::make_unique can't be used. On an early return the
    // pointer also frees the tiles already added.
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    if (std::string why = mesh->init(layout); !why.empty()) {
        result.error = why;
        return result;
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (std::string why = checkTileData(tiles[i], layout.maxPolys); !why.empty()) {
            result.error = "navigation tile " + std::to_string(i) + ": " + why;
            return result;
        }
        // DT_TILE_FREE_DATA makes Detour release the tile with dtFree, so the copy has to come
        // from dtAlloc.
        auto* copy = static_cast<unsigned char*>(dtAlloc(tiles[i].size(), DT_ALLOC_PERM));
        if (!copy) {
            result.error = "out of memory for a navigation tile";
            return result;
        }
        std::memcpy(copy, tiles[i].data(), tiles[i].size());
        dtStatus status =
            mesh->mesh_->addTile(copy, int(tiles[i].size()), DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(status)) {
            // Detour takes ownership only when addTile succeeds; after a refusal the copy is still
            // ours to free.
            dtFree(copy);
            result.error = "navigation tile " + std::to_string(i) + " was refused (" +
                           ((status & DT_ALREADY_OCCUPIED) ? "its place is taken" : "bad data") +
                           ")";
            return result;
        }
    }
    // Stored as given, not compared with the tiles.
    mesh->inputHash_ = inputHash;
    result.mesh = std::move(mesh);
    return result;
}

}  // namespace plat::nav
