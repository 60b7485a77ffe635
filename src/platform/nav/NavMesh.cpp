/*
 * Keeps the list of enabled surfaces and answers path and nearest-point queries from it. Both
 * queries take the current world's surfaces that have data and pass the points and area mask to
 * each surface's mesh data. A path comes from the first surface that yields one, while a sampled
 * position is the closest over all of them. The Reflect functions expose the result types to the
 * reflection system.
 */
#include "platform/nav/NavMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/nav/NavMeshSurface.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// Never destroyed: surfaces of a world destroyed late at exit still unregister safely.
std::vector<NavMeshSurface*>& Enabled() {
    // thread_local gives each thread its own list, so a surface must be added, queried and removed
    // on the same thread.
    thread_local auto* surfaces = new std::vector<NavMeshSurface*>();
    return *surfaces;
}

// Detour's polygon flags are 16 bits wide; -1 (all areas) becomes 0xFFFF.
std::uint32_t Flags(int areaMask) { return static_cast<std::uint32_t>(areaMask) & 0xFFFFu; }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

float NavMeshPath::Length() const {
    float d = 0.0f;
    for (std::size_t i = 1; i < corners_.size(); ++i) d += Vector3::Distance(corners_[i - 1], corners_[i]);
    return d;
}

void NavMesh::AddSurface(NavMeshSurface* surface) {
    auto& s = Enabled();
    // Adding a surface twice keeps its first place, which matters because list order decides which
    // surface CalculatePath tries first.
    if (std::find(s.begin(), s.end(), surface) == s.end()) s.push_back(surface);
}

void NavMesh::RemoveSurface(NavMeshSurface* surface) {
    auto& s = Enabled();
    s.erase(std::remove(s.begin(), s.end(), surface), s.end());
}

std::vector<NavMeshSurface*> NavMesh::Surfaces(const World* world) {
    std::vector<NavMeshSurface*> out;
    for (NavMeshSurface* s : Enabled())
        if (s->world() == world && s->HasData()) out.push_back(s);
    return out;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
    // Also sets the status to PathInvalid, so the failing returns need not set it.
    path.ClearCorners();
    if (!Finite(source) || !Finite(target)) return false;
    for (NavMeshSurface* s : Surfaces(World::Current())) {
        const NavPathResult r = s->data()->FindPath(source, target, Flags(areaMask), path.corners_);
        // Invalid means this surface has no polygon near one of the ends, or its search failed. A
        // partial path is accepted at once, even if a later surface could give a complete one.
        if (r == NavPathResult::Invalid) continue;
        path.status_ = r == NavPathResult::Complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
        return true;
    }
    path.corners_.clear();
    return false;
}

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    // The negated comparison also rejects a NaN distance.
    if (!Finite(source) || !(maxDistance >= 0.0f)) return false;
    // Keeps the search box finite when the caller passes infinity.
    const float reach = std::min(maxDistance, 1e6f);
    bool found = false;
    for (NavMeshSurface* s : Surfaces(World::Current())) {
        Vector3 p;
        int area = 0;
        if (!s->data()->Nearest(source, {reach, reach, reach}, Flags(areaMask), p, area)) continue;
        const float d = Vector3::Distance(source, p);
        // The search region is a box, so a point in its corner can be too far: with maxDistance 2
        // a corner is about 3.46 away. On equal distances the earlier surface wins.
        if (d > maxDistance || (found && d >= hit.distance)) continue;
        hit.position = p;
        // Set to straight up even on a slope; the polygon's own normal is not computed.
        hit.normal = Vector3::up();
        hit.distance = d;
        hit.mask = 1 << area;
        hit.hit = true;
        found = true;
    }
    return found;
}

void NavMeshPath::Reflect(ClassBuilder<NavMeshPath>& c) {
    c.Doc("A path's corner points (start and end included) and its status.");
    c.Constructor<>();
    c.Property("corners", &NavMeshPath::corners);
    c.Property("status", &NavMeshPath::status);
    c.Method("ClearCorners", &NavMeshPath::ClearCorners);
    c.Method("GetLength", &NavMeshPath::Length);
}

void NavMeshHit::Reflect(ClassBuilder<NavMeshHit>& c) {
    c.ValueType().Doc("The result of NavMesh.SamplePosition.");
    c.Field("position", &NavMeshHit::position);
    c.Field("normal", &NavMeshHit::normal);
    c.Field("distance", &NavMeshHit::distance);
    c.Field("mask", &NavMeshHit::mask);
    c.Field("hit", &NavMeshHit::hit);
}

}  // namespace tessary
