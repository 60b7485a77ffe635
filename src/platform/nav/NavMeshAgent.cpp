/*
 * Moves an object along the corners of a path found on the navigation mesh. SetDestination fetches
 * the path and resets the index of the next corner; each Update then calls Advance, which spends a
 * distance budget along the remaining corners and writes position, velocity and rotation. Reaching
 * the end leaves the corners in place, so hasPath stays true until ResetPath or a failed
 * SetDestination.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

bool NavMeshAgent::SetDestination(const Vector3& target) {
    // Stored before the search, so destination() reports the requested point even when no path is
    // found.
    destination_ = target;
    velocity_ = Vector3::zero();
    if (!NavMesh::CalculatePath(transform()->position(), target, areaMask, path_)) {
        path_.ClearCorners();
        return false;
    }
    // Corner 0 is the path's start, so walking begins towards corner 1.
    next_ = 1;
    return true;
}

void NavMeshAgent::ResetPath() {
    path_.ClearCorners();
    velocity_ = Vector3::zero();
}

float NavMeshAgent::remainingDistance() const {
    const auto& c = path_.corners();
    // Covers both an empty path and one already walked to its end.
    if (next_ >= c.size()) return 0.0f;
    float d = Vector3::Distance(transform()->position(), c[next_]);
    for (std::size_t i = next_ + 1; i < c.size(); ++i) d += Vector3::Distance(c[i - 1], c[i]);
    return d;
}

void NavMeshAgent::Advance(float seconds) {
    // Cleared first, so that each early return below reports an agent at rest.
    velocity_ = Vector3::zero();
    const auto& c = path_.corners();
    if (isStopped || next_ >= c.size() || !(seconds > 0.0f)) return;
    if (remainingDistance() <= stoppingDistance) return;
    Transform* t = transform();
    const Vector3 start = t->position();
    Vector3 pos = start;
    // At speed 3.5 a frame of 0.1 seconds allows 0.35 units.
    float budget = speed * seconds;
    // Never walk past the stopping point.
    budget = std::min(budget, remainingDistance() - stoppingDistance);
    Vector3 heading;
    // One step can pass several corners: a budget of 5 with corners 2 and 4 units apart uses 2 to
    // reach the first, then goes 3 towards the second.
    while (budget > 0.0f && next_ < c.size()) {
        const Vector3 to = c[next_] - pos;
        const float d = to.magnitude();
        // A corner at the current position has no direction, so the previous heading is kept.
        if (d > 0.0f) heading = to / d;
        if (d <= budget) {
            pos = c[next_];
            budget -= d;
            ++next_;
        } else {
            pos += heading * budget;
            budget = 0.0f;
        }
    }
    t->SetPosition(pos);
    // Net displacement over time, so a step that rounds a corner reports less than speed.
    velocity_ = (pos - start) / seconds;
    // Dropping y keeps the agent upright on slopes; a purely vertical heading leaves nothing to
    // turn towards.
    const Vector3 flat(heading.x, 0.0f, heading.z);
    if (updateRotation && flat.sqrMagnitude() > 1e-8f) {
        t->SetRotation(Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(flat),
                                                 angularSpeed * seconds));
    }
}

void NavMeshAgent::Update() { Advance(static_cast<float>(world()->time().deltaTime())); }

void NavMeshAgent::Reflect(ClassBuilder<NavMeshAgent>& c) {
    c.Doc("Walks its object over the navigation mesh to a destination.");
    c.Field("speed", &NavMeshAgent::speed).Doc("units per second");
    c.Field("angularSpeed", &NavMeshAgent::angularSpeed).Doc("degrees per second");
    c.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    c.Field("areaMask", &NavMeshAgent::areaMask).Doc("bit n: area n; -1 all");
    c.Field("updateRotation", &NavMeshAgent::updateRotation);
    c.Field("isStopped", &NavMeshAgent::isStopped, kUsageScript);
    // Assigning the property starts a path search, but its success is seen only through hasPath or
    // pathStatus.
    c.Property("destination", &NavMeshAgent::destination,
               +[](NavMeshAgent& a, const Vector3& v) { a.SetDestination(v); });
    c.Method("SetDestination", &NavMeshAgent::SetDestination).Args({"target"});
    c.Method("ResetPath", &NavMeshAgent::ResetPath);
    c.Property("hasPath", &NavMeshAgent::hasPath);
    c.Property("pathStatus", &NavMeshAgent::pathStatus);
    c.Property("remainingDistance", &NavMeshAgent::remainingDistance);
    c.Property("velocity", &NavMeshAgent::velocity);
}

}  // namespace tessary
