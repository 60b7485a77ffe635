#pragma once
// NavMesh: path and surface queries over the enabled NavMeshSurfaces of the current world. A query
// uses the first surface (in enabling order) on which its start point lies; area masks select
// areas by bit (bit n: area n; -1 all), as Detour's include flags do.
#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"

namespace tessary {

template <class T>
class ClassBuilder;
class NavMeshSurface;
class World;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

class NavMeshPath {
public:
    const std::vector<Vector3>& corners() const { return corners_; }
    NavMeshPathStatus status() const { return status_; }
    void ClearCorners() {
        corners_.clear();
        status_ = NavMeshPathStatus::PathInvalid;
    }
    // Sum of the distances between consecutive corners.
    float Length() const;

    static void Reflect(ClassBuilder<NavMeshPath>& c);

private:
    friend class NavMesh;
    std::vector<Vector3> corners_;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
};

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0.0f;
    int mask = 0;  // the area bit of the surface found
    bool hit = false;
    friend bool operator==(const NavMeshHit&, const NavMeshHit&) = default;
    static void Reflect(ClassBuilder<NavMeshHit>& c);
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // True for a complete or partial path; `path` holds the corners (start and end included)
    // and the status; an invalid path has no corners.
    static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
    // The nearest surface point within maxDistance of `source`.
    static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask);

    // The surfaces of `world` that have data, in enabling order.
    static std::vector<NavMeshSurface*> Surfaces(const World* world);
    static void AddSurface(NavMeshSurface* surface);
    static void RemoveSurface(NavMeshSurface* surface);
};

}  // namespace tessary
