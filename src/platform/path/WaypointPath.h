#pragma once
// WaypointPath: a named list of waypoints (positions in the path object's local space) and its
// drawing mode: straight legs, or a curve through every waypoint (uniform Catmull-Rom). While
// enabled it is in the registry under its object's name (WaypointPath::Find), where movers look
// paths up.
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class WaypointPath : public Behaviour {
    TESSARY_COMPONENT(WaypointPath, Behaviour)

public:
    std::vector<Vector3> points;  // local space
    bool curved = false;

    int count() const { return static_cast<int>(points.size()); }
    // Waypoint i in world space; the origin of the path for a bad index.
    Vector3 GetWaypoint(int index) const;
    // A point on the leg from waypoint i to i + 1 (wrapping to 0 after the last when `closed`) at
    // t in [0, 1], straight or curved by the path's mode.
    Vector3 Evaluate(int leg, float t, bool closed) const;

    // The first enabled path with that name, or null.
    static WaypointPath* Find(std::string_view name);

    static void Reflect(ClassBuilder<WaypointPath>& c);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tessary
