/*
 * Bakes triangle geometry into a single-tile Detour navigation mesh with Recast, then answers
 * nearest-point and path queries on it. Bake validates its input, voxelises the triangles, cuts
 * the walkable space into regions and polygons, and hands the result to Detour. Area n is stored
 * in polygons as n + 1 and as flag bit n, and the queries rely on both: the flags filter polygons
 * and the stored area is converted back. Queries share the buffers in Impl, so they must not run
 * at the same time.
 */
#include "platform/nav/NavMeshData.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace tessary {
namespace {

// The most polygons one path may cross. A longer route is cut off here, so its last polygon is not
// the goal and FindPath reports it as partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 2048;
// Size of the search's node pool; a search that runs out ends with the best route found so far.
constexpr int kQueryNodes = 8192;

// Recast's objects, freed in every path out of Bake.
struct BuildScratch {
    // All start as null, which the free functions accept, so the destructor works whichever step
    // Bake stops at.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* poly = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~BuildScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(poly);
        rcFreePolyMeshDetail(detail);
    }
};

// Recast's messages go nowhere: failures are reported by the steps' results.
class QuietContext : public rcContext {
public:
    // False turns off both logging and timers.
    QuietContext() : rcContext(false) {}
};

}  // namespace

struct NavMeshData::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // Path queries reuse these buffers (main thread only).
    mutable std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    // Three floats per corner: x, y, z.
    mutable std::vector<float> straight = std::vector<float>(kMaxCorners * 3);
    ~Impl() {
        // The query points into the mesh, so it goes first. Freeing the mesh also frees the tile
        // data it took over in Bake.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// Defined here, where Impl is a complete type, so that impl_ can be destroyed.
NavMeshData::~NavMeshData() = default;

// Returns null and sets error on failure; on success error is left untouched. Everything Recast
// allocates is temporary, and only the Detour mesh, its query and a few summary values survive in
// the result.
std::unique_ptr<NavMeshData> NavMeshData::Bake(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                                               const std::vector<std::uint8_t>& triangleAreas,
                                               const NavBakeSettings& s, std::string& error) {
    // Integer division: one or two leftover indices form no triangle and are ignored, though the
    // range check below still covers them.
    const int triCount = static_cast<int>(indices.size() / 3);
    if (vertices.empty() || triCount == 0) {
        error = "no geometry to bake";
        return nullptr;
    }
    if (static_cast<int>(triangleAreas.size()) != triCount) {
        error = "one area per triangle is needed";
        return nullptr;
    }
    // Checked up front because the slope test and the rasteriser index the vertices without any
    // check.
    for (int i : indices) {
        if (i < 0 || i >= static_cast<int>(vertices.size())) {
            error = Format("triangle index {0} names no vertex", i);
            return nullptr;
        }
    }
    // The comparisons are negated so that NaN settings are rejected too.
    if (!(s.agentRadius >= 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentClimb >= 0.0f) ||
        !(s.agentSlope >= 0.0f && s.agentSlope < 90.0f) || !(s.voxelSize >= 0.0f)) {
        error = "agent settings out of range (radius >= 0, height > 0, climb >= 0, slope 0..90)";
        return nullptr;
    }
    // With no voxel size given, three cells span the agent's radius, but never finer than 0.05:
    // radius 0.6 gives 0.2, radius 0.09 gives 0.05.
    const float cs = s.voxelSize > 0.0f ? s.voxelSize : std::max(0.05f, s.agentRadius / 3.0f);
    const float ch = cs * 0.5f;

    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            error = "a vertex is not finite";
            return nullptr;
        }
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    hi.y += s.agentHeight;  // room above the highest surface

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Converted to cells, rounding against the agent: height and radius up, climb down. With cs
    // 0.25 and ch 0.125, height 1.8 becomes 15 cells, climb 0.4 becomes 3 and radius 0.6 becomes
    // 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // World area divided by the area of one cell: at cs 0.25, a minimum of 2 square units is 32
    // cells. Smaller isolated regions are dropped.
    cfg.minRegionArea = static_cast<int>(std::max(0.0f, s.minRegionArea) / (cs * cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cs * cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;
    // Reads three floats from the address of x, so Vector3 must keep x, y and z adjacent and in
    // this order. The rasteriser and the queries rely on the same layout.
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied as long long because the product can exceed int. At voxel size 0.25, a 1500 x
    // 1500 area is 36 million cells and passes; 2000 x 2000 is 64 million and is refused.
    if (static_cast<long long>(cfg.width) * cfg.height > 40'000'000LL) {
        error = Format("the area is too large for voxel size {0} ({1} x {2} cells)", cs, cfg.width, cfg.height);
        return nullptr;
    }

    QuietContext ctx;
    BuildScratch b;
    std::vector<unsigned char> areas(static_cast<std::size_t>(triCount), RC_NULL_AREA);
    // Walkable by slope and area. Recast's area 0 means "nothing", so area n is stored as n + 1.
    // Obstacles and steep faces stay RC_NULL_AREA and still block what is below.
    const float walkableY = std::cos(s.agentSlope / 180.0f * static_cast<float>(RC_PI));
    for (int t = 0; t < triCount; ++t) {
        const std::uint8_t area = triangleAreas[static_cast<std::size_t>(t)];
        if (area >= kAreaCount || area == kNotWalkable) continue;
        const Vector3& a = vertices[static_cast<std::size_t>(indices[static_cast<std::size_t>(3 * t)])];
        const Vector3& bb = vertices[static_cast<std::size_t>(indices[static_cast<std::size_t>(3 * t + 1)])];
        const Vector3& c = vertices[static_cast<std::size_t>(indices[static_cast<std::size_t>(3 * t + 2)])];
        // The y of a unit normal is the cosine of the slope. With a 45 degree limit (0.707), a 30
        // degree face has 0.866 and passes. A face wound to point downwards has a negative y and
        // stays unwalkable, so winding matters.
        const Vector3 n = Vector3::Cross(bb - a, c - a).normalized();
        if (n.y > walkableY) areas[static_cast<std::size_t>(t)] = static_cast<unsigned char>(area + 1);
    }
    b.solid = rcAllocHeightfield();
    if (!b.solid || !rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return nullptr;
    }
    if (!rcRasterizeTriangles(&ctx, &vertices[0].x, static_cast<int>(vertices.size()), indices.data(), areas.data(),
                              triCount, *b.solid, cfg.walkableClimb)) {
        error = "rasterising failed";
        return nullptr;
    }
    // Order matters: this filter can make spans walkable again and would override the ledge filter
    // if it ran after it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);
    b.compact = rcAllocCompactHeightfield();
    // Each step needs the one before it. Eroding by the agent's radius lets later queries treat
    // the agent as a point, and the regions are grown from the distance field. The border size is
    // 0 because there is only one tile.
    if (!b.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.compact) || !rcBuildDistanceField(&ctx, *b.compact) ||
        !rcBuildRegions(&ctx, *b.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building the walkable regions failed";
        return nullptr;
    }
    b.contours = rcAllocContourSet();
    b.poly = rcAllocPolyMesh();
    b.detail = rcAllocPolyMeshDetail();
    if (!b.contours || !b.poly || !b.detail ||
        !rcBuildContours(&ctx, *b.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours) ||
        !rcBuildPolyMesh(&ctx, *b.contours, cfg.maxVertsPerPoly, *b.poly) ||
        !rcBuildPolyMeshDetail(&ctx, *b.poly, *b.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.detail)) {
        error = "building the polygons failed";
        return nullptr;
    }
    // Recast does not treat an empty result as a failure, so it is caught here.
    if (b.poly->npolys == 0) {
        error = "nothing walkable in the geometry";
        return nullptr;
    }
    // Polygons store vertex indices in 16 bits with 0xFFFF reserved. Checking first gives an error
    // that names the remedy.
    if (b.poly->nverts >= 0xFFFF) {
        error = Format("the mesh has too many vertices ({0}); raise the voxel size", b.poly->nverts);
        return nullptr;
    }
    // Undoes the + 1 before choosing the bit: stored area 4 is area 3, flag 8. The mask keeps the
    // shift within the 16 flag bits.
    for (int i = 0; i < b.poly->npolys; ++i)
        b.poly->flags[i] = static_cast<unsigned short>(1u << ((b.poly->areas[i] - 1) & 15));

    // The pointers are borrowed from the scratch objects; dtCreateNavMeshData copies what they
    // refer to into one block.
    dtNavMeshCreateParams params{};
    params.verts = b.poly->verts;
    params.vertCount = b.poly->nverts;
    params.polys = b.poly->polys;
    params.polyAreas = b.poly->areas;
    params.polyFlags = b.poly->flags;
    params.polyCount = b.poly->npolys;
    params.nvp = b.poly->nvp;
    params.detailMeshes = b.detail->meshes;
    params.detailVerts = b.detail->verts;
    params.detailVertsCount = b.detail->nverts;
    params.detailTris = b.detail->tris;
    params.detailTriCount = b.detail->ntris;
    // In world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, b.poly->bmin);
    rcVcopy(params.bmax, b.poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "creating the navigation data failed";
        return nullptr;
    }
    auto out = std::unique_ptr<NavMeshData>(new NavMeshData());
    out->impl_ = std::make_unique<Impl>();
    out->impl_->mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds; until then it must be
    // freed here.
    if (!out->impl_->mesh || dtStatusFailed(out->impl_->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "initialising the navigation mesh failed";
        return nullptr;
    }
    out->impl_->query = dtAllocNavMeshQuery();
    // A failure here must not free the data again: destroying out releases the mesh, and the mesh
    // releases the block.
    if (!out->impl_->query || dtStatusFailed(out->impl_->query->init(out->impl_->mesh, kQueryNodes))) {
        error = "initialising the navigation query failed";
        return nullptr;
    }
    out->polygonCount_ = b.poly->npolys;
    out->bounds_.SetMinMax({b.poly->bmin[0], b.poly->bmin[1], b.poly->bmin[2]},
                           {b.poly->bmax[0], b.poly->bmax[1], b.poly->bmax[2]});
    out->settings_ = s;
    return out;
}

// Half extents of the box in which FindPath looks for a polygon near each end: radius 0.5 gives 1
// sideways, radius 0.8 gives 1.6, and the reach up and down is one agent height.
Vector3 NavMeshData::PathSearchExtents() const {
    const float across = std::max(1.0f, settings_.agentRadius * 2.0f);
    return {across, settings_.agentHeight, across};
}

bool NavMeshData::Nearest(const Vector3& point, const Vector3& halfExtents, std::uint32_t areaMask, Vector3& nearest,
                          int& area) const {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFFu));
    dtPolyRef ref = 0;
    float p[3];
    // Detour reports success with a zero reference when the box holds no matching polygon. The
    // outputs are then left unchanged.
    if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, p)) || ref == 0)
        return false;
    unsigned char a = 0;
    impl_->mesh->getPolyArea(ref, &a);
    area = a > 0 ? a - 1 : 0;
    nearest = {p[0], p[1], p[2]};
    return true;
}

NavPathResult NavMeshData::FindPath(const Vector3& start, const Vector3& end, std::uint32_t areaMask,
                                    std::vector<Vector3>& corners) const {
    corners.clear();
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFFu));
    const Vector3 ext = PathSearchExtents();
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    const dtNavMeshQuery& q = *impl_->query;
    // Snaps both ends onto the mesh; the snapped points, not the caller's, become the path's ends.
    if (dtStatusFailed(q.findNearestPoly(&start.x, &ext.x, &filter, &startRef, startPos)) || startRef == 0 ||
        dtStatusFailed(q.findNearestPoly(&end.x, &ext.x, &filter, &endRef, endPos)) || endRef == 0)
        return NavPathResult::Invalid;
    int count = 0;
    const dtStatus status =
        q.findPath(startRef, endRef, startPos, endPos, &filter, impl_->polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return NavPathResult::Invalid;
    // When the goal cannot be reached, Detour still succeeds with a route to the polygon nearest
    // to it, so the last polygon tells the two cases apart.
    const bool partial = impl_->polys[static_cast<std::size_t>(count - 1)] != endRef;
    float target[3] = {endPos[0], endPos[1], endPos[2]};
    // The goal lies outside the last polygon of a partial route, so the path ends at the point of
    // that polygon closest to it.
    if (partial) q.closestPointOnPoly(impl_->polys[static_cast<std::size_t>(count - 1)], endPos, target, nullptr);
    int cornerCount = 0;
    // Pulls the chain of polygons tight into the few corners where the path turns, plus its two
    // ends.
    if (dtStatusFailed(q.findStraightPath(startPos, target, impl_->polys.data(), count, impl_->straight.data(),
                                          nullptr, nullptr, &cornerCount, kMaxCorners)))
        return NavPathResult::Invalid;
    corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        const float* c = &impl_->straight[static_cast<std::size_t>(3 * i)];
        corners.emplace_back(c[0], c[1], c[2]);
    }
    return partial ? NavPathResult::Partial : NavPathResult::Complete;
}

}  // namespace tessary
