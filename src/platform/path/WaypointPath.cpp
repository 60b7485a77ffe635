/*
 * Turns a leg number and a fraction into a world position, and keeps the list of enabled paths for
 * lookup by name. OnEnable and OnDisable maintain that list; Evaluate fetches waypoints through
 * GetWaypoint and blends them straight or as a curve.
 */
#include "platform/path/WaypointPath.h"

#include <algorithm>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"

namespace tessary {
namespace {

// Never destroyed: paths of a world destroyed late at exit still unregister safely.
std::vector<WaypointPath*>& Registry() {
    // Each thread has its own list, so Find sees only the paths enabled on the calling thread.
    thread_local auto* paths = new std::vector<WaypointPath*>();
    return *paths;
}

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the curve between them.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

}  // namespace

void WaypointPath::OnEnable() { Registry().push_back(this); }

void WaypointPath::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

WaypointPath* WaypointPath::Find(std::string_view name) {
    for (WaypointPath* p : Registry())
        if (p->name() == name) return p;
    return nullptr;
}

Vector3 WaypointPath::GetWaypoint(int index) const {
    if (index < 0 || index >= count()) return transform()->position();
    return transform()->TransformPoint(points[static_cast<std::size_t>(index)]);
}

Vector3 WaypointPath::Evaluate(int leg, float t, bool closed) const {
    const int n = count();
    // Must come before the lookups: the modulo below would divide by zero.
    if (n == 0) return transform()->position();
    auto at = [&](int i) {
        // Adding n handles the -1 that leg 0 asks for: with 4 waypoints, (-1 % 4 + 4) % 4 = 3.
        if (closed) return GetWaypoint(((i % n) + n) % n);
        // An open path repeats its end waypoints where a neighbour is missing.
        return GetWaypoint(std::clamp(i, 0, n - 1));
    };
    const Vector3 p1 = at(leg), p2 = at(leg + 1);
    t = std::clamp(t, 0.0f, 1.0f);
    if (!curved) return Vector3::LerpUnclamped(p1, p2, t);
    return CatmullRom(at(leg - 1), p1, p2, at(leg + 2), t);
}

void WaypointPath::Reflect(ClassBuilder<WaypointPath>& c) {
    c.Doc("A named list of waypoints (local positions) drawn straight or as a curve; found by its object's name.");
    c.Field("points", &WaypointPath::points).Doc("waypoints in the path object's local space");
    c.Field("curved", &WaypointPath::curved).Doc("a curve through the waypoints instead of straight legs");
    c.Property("count", &WaypointPath::count);
    c.Method("GetWaypoint", &WaypointPath::GetWaypoint).Args({"index"}).Doc("world position");
    c.StaticMethod(
         "Find", +[](const std::string& name) { return WaypointPath::Find(name); })
        .Args({"name"})
        .Doc("the enabled path of that name, or nil");
}

}  // namespace tessary
