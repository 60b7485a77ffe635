#pragma once
// NavMeshData: one baked navigation mesh and its query object. Baking voxelises world triangles
// (each with an area 0..15; area 1, "Not Walkable", marks obstacles), keeps the walkable surface
// that an agent of the given radius, height, climb and slope can stand on, and turns it into
// convex polygons with a height detail mesh. Each polygon carries its area as the flag bit
// 1 << area, so an area mask (bit n: area n) is exactly the query's include flags.
//
// Queries: nearest point within a box, a path of polygons turned into corner points (start and end
// included), complete when it reaches the polygon of the end, partial when that polygon cannot be
// reached (the corners stop at the reachable point nearest the end).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"

namespace tessary {

struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;  // degrees
    float voxelSize = 0.0f;    // 0: agentRadius / 3
    float minRegionArea = 2.0f;  // square units; smaller islands are dropped
};

enum class NavPathResult { Complete = 0, Partial = 1, Invalid = 2 };

class NavMeshData {
public:
    static constexpr int kAreaCount = 16;
    static constexpr int kNotWalkable = 1;

    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Null with `error` when the input is empty or invalid or nothing walkable remains.
    static std::unique_ptr<NavMeshData> Bake(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                                             const std::vector<std::uint8_t>& triangleAreas,
                                             const NavBakeSettings& settings, std::string& error);

    int polygonCount() const { return polygonCount_; }
    const Bounds& bounds() const { return bounds_; }
    const NavBakeSettings& settings() const { return settings_; }

    // Nearest point of the mesh to `point` within `halfExtents` on each axis, on polygons whose
    // area is in `areaMask`. Also the surface normal there (up for the flat polygons baked here).
    bool Nearest(const Vector3& point, const Vector3& halfExtents, std::uint32_t areaMask, Vector3& nearest,
                 int& area) const;
    // Corners from start to end; Invalid (no corners) when either point is farther than the search
    // box from the mesh.
    NavPathResult FindPath(const Vector3& start, const Vector3& end, std::uint32_t areaMask,
                           std::vector<Vector3>& corners) const;
    // The search box used for path ends: a point must be this near the surface.
    Vector3 PathSearchExtents() const;

private:
    NavMeshData() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int polygonCount_ = 0;
    Bounds bounds_;
    NavBakeSettings settings_;
};

}  // namespace tessary
