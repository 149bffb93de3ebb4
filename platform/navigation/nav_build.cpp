// Building the tiled mesh with Recast: the soup is binned into tiles, each tile voxelised and
// turned into Detour tile data on its own (tiles build in parallel; the result does not depend
// on the thread count), then the tiles are added in tile order.

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/navigation/nav_mesh.h"

namespace plat::nav {

namespace {

// Recast reports through its context; keep the errors of one tile's build.
class BuildContext : public rcContext {
  public:
    // The base constructor's flag turns on both logging and timing. Logging must stay on, or doLog
    // is never reached; the timers are not read here, so they are turned off again.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

  protected:
    // Errors are joined with "; " into one string, which buildTile's fail() adds to its message. A
    // negative length is raised to 0, since as a size_t it would become enormous.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, size_t(std::max(0, len)));
    }
};

// The outcome of one tile, in one of three states: data set (built), error set (failed), or
// neither (nothing to walk on, which is no failure). It owns the data and can only be moved, so
// the buffer is freed once.
struct TileBlob {
    unsigned char* data = nullptr;  // dtAlloc'd tile data; null for an empty tile
    int size = 0;
    std::string error;

    TileBlob() = default;
    // The source's pointer is cleared so that its destructor frees nothing. Its size is left as it
    // was, so test data and not size.
    TileBlob(TileBlob&& o) noexcept : data(o.data), size(o.size), error(std::move(o.error)) {
        o.data = nullptr;
    }
    // Frees what this blob held before taking over the other's buffer; the self-test keeps it from
    // freeing the very data it is about to keep.
    TileBlob& operator=(TileBlob&& o) noexcept {
        if (this != &o) {
            dtFree(data);
            data = o.data;
            size = o.size;
            error = std::move(o.error);
            o.data = nullptr;
        }
        return *this;
    }
    TileBlob(const TileBlob&) = delete;
    TileBlob& operator=(const TileBlob&) = delete;
    ~TileBlob() { dtFree(data); }
};

// Holds a Recast object and frees it with the matching function on each early return. The
// allocators may return null, so callers test p before they use -> or *.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* ptr) : p(ptr) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// What build() works out once and then shares with the worker threads, which only read it. The
// bounds inside cfg stay zero here; buildTile fills them in its own copy.
struct Plan {
    rcConfig cfg{};  // tile-independent part
    float bmin[3] = {};
    float bmax[3] = {};
    int tilesX = 0;
    int tilesZ = 0;
    float tileWorld = 0.0f;
    int maxPolys = 0;
    NavBuildSettings settings;
};

// Makes a convex solid solid in the tile's heightfield: in every column it covers, one span
// from its lowest to its highest surface, with the area of the top. Its surfaces alone would
// leave the ground inside it (and its underside) walkable wherever it is taller than an agent.
bool fillSolid(rcContext& ctx, rcHeightfield& solid, const rcConfig& cfg,
               const std::vector<float>& verts, const std::vector<int>& tris,
               const std::vector<unsigned char>& areas, const NavGeometry::Solid& range) {
    // The first vertex seeds the bounds, so the range must hold at least one triangle.
    float lo[3] = {verts[size_t(tris[size_t(range.firstTriangle) * 3]) * 3],
                   verts[size_t(tris[size_t(range.firstTriangle) * 3]) * 3 + 1],
                   verts[size_t(tris[size_t(range.firstTriangle) * 3]) * 3 + 2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (uint32_t t = range.firstTriangle; t < range.firstTriangle + range.triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[size_t(tris[size_t(t) * 3 + size_t(k)]) * 3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], v[a]);
                hi[a] = std::max(hi[a], v[a]);
            }
        }
    }
    // The solid's columns in the tile's grid, and a small heightfield over just those.
    const int x0 = std::max(0, int(std::floor((lo[0] - cfg.bmin[0]) / cfg.cs)));
    const int z0 = std::max(0, int(std::floor((lo[2] - cfg.bmin[2]) / cfg.cs)));
    // Limits the solid to this tile's grid, border included; a solid lying across several tiles is
    // filled piece by piece, once in each.
    const int x1 = std::min(cfg.width - 1, int(std::floor((hi[0] - cfg.bmin[0]) / cfg.cs)));
    const int z1 = std::min(cfg.height - 1, int(std::floor((hi[2] - cfg.bmin[2]) / cfg.cs)));
    // The solid does not reach this tile's grid, which is not a failure.
    if (x1 < x0 || z1 < z0) return true;
    const int w = x1 - x0 + 1, h = z1 - z0 + 1;
    // The small grid starts on a column edge of the tile's grid and has the same floor and cell
    // sizes. Its column x is therefore the tile's column x0 + x, and its span heights can be
    // copied over unchanged.
    float bmin[3] = {cfg.bmin[0] + float(x0) * cfg.cs, cfg.bmin[1],
                     cfg.bmin[2] + float(z0) * cfg.cs};
    float bmax[3] = {bmin[0] + float(w) * cfg.cs, cfg.bmax[1], bmin[2] + float(h) * cfg.cs};
    Owned<rcHeightfield, rcFreeHeightField> shell(rcAllocHeightfield());
    if (!shell.p || !rcCreateHeightfield(&ctx, *shell, w, h, bmin, bmax, cfg.cs, cfg.ch)) {
        return false;
    }
    const auto first = ptrdiff_t(range.firstTriangle), count = ptrdiff_t(range.triangleCount);
    // A solid's triangles are contiguous: triangle i has its indices from 3 * i and its area at i.
    // The indices still refer to the whole vertex list, so that list is passed as it is.
    std::vector<int> shellTris(tris.begin() + first * 3, tris.begin() + (first + count) * 3);
    std::vector<unsigned char> shellAreas(areas.begin() + first, areas.begin() + first + count);
    // The threshold of 0 lets the areas of merging spans combine only when their tops are level.
    if (!rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), shellTris.data(),
                              shellAreas.data(), int(count), *shell, 0)) {
        return false;
    }
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const rcSpan* s = shell->spans[x + z * w];
            if (!s) continue;
            // Spans at 4-5 with area 0 and at 19-20 with area 1 become one span 4-20 with area 1.
            // The test is >=, so the first span sets the area and any span at least as high
            // replaces it.
            unsigned int bottom = s->smin, top = s->smax;
            auto topArea = static_cast<unsigned char>(s->area);
            for (; s; s = s->next) {
                bottom = std::min<unsigned int>(bottom, s->smin);
                if (s->smax >= top) {
                    top = s->smax;
                    topArea = static_cast<unsigned char>(s->area);
                }
            }
            // Goes back to the tile's column numbers. rcAddSpan joins the new span with those it
            // overlaps, so the surfaces already rasterised there disappear into it.
            if (!rcAddSpan(&ctx, solid, x0 + x, z0 + z, static_cast<unsigned short>(bottom),
                           static_cast<unsigned short>(top), topArea, cfg.walkableClimb)) {
                return false;
            }
        }
    }
    return true;
}

TileBlob buildTile(const Plan& plan, const std::vector<float>& verts, const std::vector<int>& tris,
                   const std::vector<unsigned char>& areas, const std::vector<int>& tileTris,
                   const std::vector<NavGeometry::Solid>& solids,
                   const std::vector<int>& tileSolids, int tx, int tz) {
    TileBlob out;
    // No triangles: the blob without data or error marks an empty tile, which build() skips.
    if (tileTris.empty()) return out;
    BuildContext ctx;
    // A copy, because the bounds set below differ for each tile while other threads read the plan.
    rcConfig cfg = plan.cfg;
    // The grid reaches past the tile on all sides, so that erosion and regions near the edge see
    // the neighbours' geometry. With cells of 0.25, a border of 5 cells and tiles 16 wide, tile 1
    // of a map starting at 0 covers 14.75 to 33.25.
    const float border = float(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = plan.bmin[0] + float(tx) * plan.tileWorld - border;
    // Each tile uses the full height of the map, so equal heights fall into equal cells in
    // neighbouring tiles.
    cfg.bmin[1] = plan.bmin[1];
    cfg.bmin[2] = plan.bmin[2] + float(tz) * plan.tileWorld - border;
    cfg.bmax[0] = plan.bmin[0] + float(tx + 1) * plan.tileWorld + border;
    cfg.bmax[1] = plan.bmax[1];
    cfg.bmax[2] = plan.bmin[2] + float(tz + 1) * plan.tileWorld + border;

    // Only the index triples and areas of this tile's triangles are gathered; the indices still
    // point into the shared vertices.
    std::vector<int> localTris;
    std::vector<unsigned char> localAreas;
    localTris.reserve(tileTris.size() * 3);
    localAreas.reserve(tileTris.size());
    for (int t : tileTris) {
        localTris.insert(localTris.end(),
                         {tris[size_t(t) * 3], tris[size_t(t) * 3 + 1], tris[size_t(t) * 3 + 2]});
        localAreas.push_back(areas[size_t(t)]);
    }

    // Gives a message such as "tile 3,1: erosion failed (...)", with Recast's own errors in the
    // brackets if there are any. The move is needed because out is captured by reference and a
    // blob cannot be copied.
    auto fail = [&](const char* step) {
        out.error = "tile " + std::to_string(tx) + "," + std::to_string(tz) + ": " + step +
                    " failed" + (ctx.errors.empty() ? "" : " (" + ctx.errors + ")");
        return std::move(out);
    };

    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid.p || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                         cfg.cs, cfg.ch)) {
        return fail("heightfield");
    }
    // Triangles too steep to walk on are rasterised too, with the null area, so they still block.
    // Overlapping spans whose tops lie within the climb height take the larger area number.
    if (!rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), localTris.data(),
                              localAreas.data(), int(localAreas.size()), *solid,
                              cfg.walkableClimb)) {
        return fail("rasterisation");
    }
    // Solids must be filled before the filters run, since those judge each span by the free space
    // above it and by its neighbours.
    for (int i : tileSolids) {
        if (!fillSolid(ctx, *solid, cfg, verts, tris, areas, solids[size_t(i)])) {
            return fail("solid filling");
        }
    }
    // The order matters: the first filter can make low obstacles walkable again, and the other two
    // then remove ledges and places without headroom, including any the first let through.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf.p ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return fail("compact heightfield");
    }
    // Only walkable spans are counted, so zero means the filters left nothing and the tile is
    // empty.
    if (chf->spanCount == 0) return out;
    // Pulls the walkable area back from walls and drops by the agent's radius, so that the agent's
    // centre may go right up to the mesh's edge. It has to come before the regions are made from
    // that area.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
    // Monotone partitioning: a third faster than the watershed on open terrain (it needs no
    // distance field). Its polygons are longer and thinner, which the path's string pulling
    // smooths out. (This Recast's layer partition would merge areas of different kinds.)
    if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea,
                                cfg.mergeRegionArea)) {
        return fail("regions");
    }
    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset.p ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return fail("contours");
    }
    // Erosion may have removed all that was walkable, or what is left may lie in the border alone;
    // again an empty tile.
    if (cset->nconts == 0) return out;
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        return fail("polygon mesh");
    }
    // Adds height detail on top of the polygons, using the compact heightfield, which must
    // therefore live until here.
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *dmesh)) {
        return fail("detail mesh");
    }
    if (pmesh->npolys == 0) return out;
    // A voxel column reports its surface up to one cell height above the real one; lowering
    // the mesh by half a cell centres that error on the surface.
    const float bias = cfg.ch * 0.5f;
    // Polygon vertices are stored in cells relative to bmin, so moving the bounds moves them all.
    // Detail vertices are in world units and have to be moved one by one. A cell height of 0.2
    // lowers both by 0.1.
    pmesh->bmin[1] -= bias;
    pmesh->bmax[1] -= bias;
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[i * 3 + 1] -= bias;
    // Detour refuses this many vertices in a tile, as its vertex indices are 16 bits wide; testing
    // here names the cause.
    if (pmesh->nverts >= 0xffff) return fail("vertex count limit");
    if (pmesh->npolys > plan.maxPolys) {
        out.error = "tile " + std::to_string(tx) + "," + std::to_string(tz) + " has " +
                    std::to_string(pmesh->npolys) + " polygons, more than the " +
                    std::to_string(plan.maxPolys) + " a tile may hold; use smaller tiles";
        return out;
    }
    // Recast areas are the game's area + 1 (0 is Recast's "unwalkable"); Detour keeps the
    // game's area and a flag bit per area, so an area mask is the query's include flags.
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast area 4 becomes game area 3 with flag 8. A number outside the range falls back to
        // the walkable area. The flags have 16 bits, so areas must stay below 16 to have a bit of
        // their own.
        int area = int(pmesh->areas[i]) - 1;
        if (area < 0 || area >= kMaxAreas) area = kWalkableArea;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    // Starting from zeroes leaves the off-mesh connection fields empty, so the tiles have no such
    // links.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants the agent in world units, so these come from the settings and not from the cell
    // counts in cfg.
    params.walkableHeight = plan.settings.agentHeight;
    params.walkableRadius = plan.settings.agentRadius;
    params.walkableClimb = plan.settings.agentMaxClimb;
    // Detour calls the second grid axis y; here it is the tile's place along z.
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // Taken after the half-cell shift, so that the polygon vertices are lowered along with the
    // detail mesh.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return fail("tile data");
    return out;
}

}  // namespace

// Checks the input, plans the grid, marks and bins the triangles, builds the tiles, then adds them
// to one mesh. Each failure returns early with error set and no mesh; the mesh is handed over only
// in the last step.
NavBuildResult NavMesh::build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    NavBuildResult result;
    if (std::string why = geometry.validate(); !why.empty()) {
        result.error = why;
        return result;
    }
    if (std::string why = settings.validate(); !why.empty()) {
        result.error = "navigation build settings: " + why;
        return result;
    }

    Plan plan;
    plan.settings = settings;
    const size_t triCount = geometry.triangleCount();
    std::vector<float> verts(geometry.vertices.size() * 3);
    for (size_t i = 0; i < geometry.vertices.size(); ++i) {
        verts[i * 3] = geometry.vertices[i].x;
        verts[i * 3 + 1] = geometry.vertices[i].y;
        verts[i * 3 + 2] = geometry.vertices[i].z;
    }
    std::vector<int> tris(geometry.indices.begin(), geometry.indices.end());
    rcCalcBounds(verts.data(), int(geometry.vertices.size()), plan.bmin, plan.bmax);

    rcConfig& cfg = plan.cfg;
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the agent in cells is never more able
    // than the real one. With a cell height of 0.2, a height of 1.7 gives 9 cells and a climb of
    // 0.5 gives 2; with cells of 0.3, a radius of 0.4 gives 2.
    cfg.walkableHeight = int(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(settings.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(settings.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = settings.edgeMaxError;
    // Region sizes are given as the side of a square, while Recast wants a number of cells: 8
    // becomes 64.
    cfg.minRegionArea = settings.regionMinSize * settings.regionMinSize;
    cfg.mergeRegionArea = settings.regionMergeSize * settings.regionMergeSize;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = settings.tileSize;
    // The agent's radius plus three spare cells. A radius of 2 cells gives a border of 5, and a
    // tile of 64 then needs a grid 74 wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // The distance is given in cells: 6 with cells of 0.25 samples each 1.5 units. Below 0.9 it
    // becomes 0, which turns sampling of the surface off.
    cfg.detailSampleDist =
        settings.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * settings.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * settings.detailSampleMaxError;

    // Voxel columns hold heights up to RC_SPAN_MAX_HEIGHT cells above the lowest point.
    const float extentX = plan.bmax[0] - plan.bmin[0];
    const float extentY = plan.bmax[1] - plan.bmin[1];
    const float extentZ = plan.bmax[2] - plan.bmin[2];
    // Heights beyond the limit would be clamped to it, flattening everything above, so such a map
    // is refused.
    if (extentY / cfg.ch >= float(RC_SPAN_MAX_HEIGHT)) {
        result.error = "navigation geometry is " + std::to_string(int(extentY)) +
                       " m tall, more than a cell height of " + std::to_string(cfg.ch) +
                       " can hold; raise the cell height";
        return result;
    }
    // Tested as floats, before the grid size is converted to int, which could not hold an extreme
    // width.
    if (extentX / cfg.cs > 1e7f || extentZ / cfg.cs > 1e7f) {
        result.error = "navigation geometry is too wide for its cell size";
        return result;
    }
    int gridW = 0, gridH = 0;
    rcCalcGridSize(plan.bmin, plan.bmax, cfg.cs, &gridW, &gridH);
    // Rounds up, so 130 cells in tiles of 64 make 3 tiles; a map with no width still gets one.
    plan.tilesX = std::max(1, (gridW + cfg.tileSize - 1) / cfg.tileSize);
    plan.tilesZ = std::max(1, (gridH + cfg.tileSize - 1) / cfg.tileSize);
    plan.tileWorld = float(cfg.tileSize) * cfg.cs;
    const long long tileTotal = (long long)plan.tilesX * plan.tilesZ;
    // Detour packs salt, tile and polygon into 32 bits and wants 10 bits of salt.
    int tileBits = 0;
    // Finds the bits needed to number the tiles: 100 tiles need 7.
    while ((1ll << tileBits) < tileTotal)
        ++tileBits;
    // The 22 bits left besides the salt are shared, with at most 16 for polygons. 100 tiles leave
    // 15, so a tile may hold 32768 polygons. The limit below is reached at more than 16384 tiles,
    // where fewer than 8 bits would remain.
    const int polyBits = std::min(16, 22 - tileBits);
    if (polyBits < 8) {
        result.error = "navigation geometry spans " + std::to_string(tileTotal) +
                       " tiles, too many for one mesh; use larger tiles";
        return result;
    }
    plan.maxPolys = 1 << polyBits;

    // Per-triangle Recast area: walkable surfaces (either winding) carry the game's area + 1.
    const float walkableY = std::cos(settings.agentMaxSlope / 180.0f * float(M_PI));
    // Triangles skipped in this loop keep the null area: they cannot be walked on, but they are
    // still binned and rasterised as obstacles.
    std::vector<unsigned char> areas(triCount, RC_NULL_AREA);
    for (size_t t = 0; t < triCount; ++t) {
        // An empty area list means that the whole geometry is walkable ground.
        uint8_t area = geometry.areas.empty() ? kWalkableArea : geometry.areas[t];
        if (area == kNotWalkableArea) continue;
        const glm::vec3& a = geometry.vertices[geometry.indices[t * 3]];
        const glm::vec3& b = geometry.vertices[geometry.indices[t * 3 + 1]];
        const glm::vec3& c = geometry.vertices[geometry.indices[t * 3 + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        // Triangles without a surface have no normal to divide by; written this way, the test also
        // catches NaN.
        if (!(len > 0.0f)) continue;
        // The normal's upright part is the cosine of the slope. With a limit of 45 degrees
        // (0.707), a slope of 30 (0.866) passes and one of 60 (0.5) does not.
        if (std::abs(n.y) / len > walkableY) areas[t] = static_cast<unsigned char>(area + 1);
    }

    // Bin triangles into the tiles their footprint (plus the tile border) touches.
    std::vector<std::vector<int>> bins(static_cast<size_t>(tileTotal));
    // Must equal the border buildTile adds, or a tile would lack geometry that lies in its margin.
    const float border = float(cfg.borderSize) * cfg.cs;
    // Positions outside the map, as the border causes at its edges, go to the nearest tile.
    auto tileOf = [&](float v, float origin, int count) {
        return std::clamp(int(std::floor((v - origin) / plan.tileWorld)), 0, count - 1);
    };
    for (size_t t = 0; t < triCount; ++t) {
        float minX = verts[size_t(tris[t * 3]) * 3], maxX = minX;
        float minZ = verts[size_t(tris[t * 3]) * 3 + 2], maxZ = minZ;
        for (int k = 1; k < 3; ++k) {
            float x = verts[size_t(tris[t * 3 + k]) * 3];
            float z = verts[size_t(tris[t * 3 + k]) * 3 + 2];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        }
        // With tiles 16 wide and a border of 1.25, a triangle from x 15 to 15.5 reaches from 13.75
        // to 16.75 and goes into tiles 0 and 1.
        int tx0 = tileOf(minX - border, plan.bmin[0], plan.tilesX);
        int tx1 = tileOf(maxX + border, plan.bmin[0], plan.tilesX);
        int tz0 = tileOf(minZ - border, plan.bmin[2], plan.tilesZ);
        int tz1 = tileOf(maxZ + border, plan.bmin[2], plan.tilesZ);
        for (int tz = tz0; tz <= tz1; ++tz) {
            for (int tx = tx0; tx <= tx1; ++tx) {
                bins[size_t(tz) * size_t(plan.tilesX) + size_t(tx)].push_back(int(t));
            }
        }
    }

    // Solids go to the tiles their footprint (plus the border) touches, like triangles.
    std::vector<std::vector<int>> solidBins(static_cast<size_t>(tileTotal));
    for (size_t i = 0; i < geometry.solids.size(); ++i) {
        const NavGeometry::Solid& solid = geometry.solids[i];
        float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
        for (uint32_t t = solid.firstTriangle; t < solid.firstTriangle + solid.triangleCount; ++t) {
            for (int k = 0; k < 3; ++k) {
                const glm::vec3& v = geometry.vertices[geometry.indices[size_t(t) * 3 + size_t(k)]];
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minZ = std::min(minZ, v.z);
                maxZ = std::max(maxZ, v.z);
            }
        }
        for (int tz = tileOf(minZ - border, plan.bmin[2], plan.tilesZ);
             tz <= tileOf(maxZ + border, plan.bmin[2], plan.tilesZ); ++tz) {
            for (int tx = tileOf(minX - border, plan.bmin[0], plan.tilesX);
                 tx <= tileOf(maxX + border, plan.bmin[0], plan.tilesX); ++tx) {
                solidBins[size_t(tz) * size_t(plan.tilesX) + size_t(tx)].push_back(int(i));
            }
        }
    }

    std::vector<TileBlob> blobs(static_cast<size_t>(tileTotal));
    // Each increment hands out a different tile number, so a blob is written by one thread alone
    // and no lock is needed. A free thread takes the next tile, which evens out tiles of unequal
    // cost.
    std::atomic<long long> next{0};
    auto worker = [&] {
        for (long long i = next++; i < tileTotal; i = next++) {
            // Undoes the row order used for the bins: with 3 tiles along x, number 7 is tile 1,2.
            int tx = int(i % plan.tilesX), tz = int(i / plan.tilesX);
            blobs[size_t(i)] = buildTile(plan, verts, tris, areas, bins[size_t(i)], geometry.solids,
                                         solidBins[size_t(i)], tx, tz);
        }
    };
    // Zero or less means one thread per hardware thread; that count may be reported as 0 when
    // unknown, hence the minimum of one.
    int threads = settings.threads > 0 ? settings.threads
                                       : int(std::max(1u, std::thread::hardware_concurrency()));
    threads = int(std::min<long long>(threads, tileTotal));
    if (threads <= 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(size_t(threads));
        for (int i = 0; i < threads; ++i)
            pool.emplace_back(worker);
        // All threads must be done before the blobs are read and before the locals they refer to
        // go away.
        for (auto& t : pool)
            t.join();
    }

    // Going through the tiles in order reports the same error whichever thread failed first.
    for (const TileBlob& blob : blobs) {
        if (!blob.error.empty()) {
            result.error = "navigation build failed: " + blob.error;
            return result;
        }
    }

    Layout layout;
    layout.origin = glm::vec3(plan.bmin[0], plan.bmin[1], plan.bmin[2]);
    layout.tileWidth = plan.tileWorld;
    layout.tileDepth = plan.tileWorld;
    layout.maxTiles = int(tileTotal);
    layout.maxPolys = plan.maxPolys;
    layout.boundsMin = layout.origin;
    layout.boundsMax = glm::vec3(plan.bmax[0], plan.bmax[1], plan.bmax[2]);

    std::unique_ptr<NavMesh> mesh(new NavMesh());
    if (std::string why = mesh->init(layout); !why.empty()) {
        result.error = why;
        return result;
    }
    int added = 0;
    for (TileBlob& blob : blobs) {
        if (!blob.data) continue;
        // With this flag Detour frees the data along with the tile. If it refuses the tile, the
        // blob still owns the data and frees it.
        dtStatus status = mesh->mesh_->addTile(blob.data, blob.size, DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(status)) {
            result.error = "navigation build failed: Detour refused a tile";
            return result;
        }
        blob.data = nullptr;  // the mesh owns it now
        ++added;
    }
    // Every tile was empty, which is reported as an error, not returned as a mesh without ground.
    if (added == 0) {
        result.error = "navigation geometry has no walkable surface for the agent";
        return result;
    }
    // Ties the mesh to the geometry and settings it was made from, the two things that decide
    // whether a cached mesh still fits.
    mesh->inputHash_ = navInputHash(geometry, settings);
    result.mesh = std::move(mesh);
    return result;
}

}  // namespace plat::nav
