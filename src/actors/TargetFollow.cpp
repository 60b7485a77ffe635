/*
 * Pins an object to a waypoint's x and y while its z is copied from a target each frame; SetTarget
 * must succeed before Update moves anything, unless the target is set directly.
 */
#include "actors/TargetFollow.h"

#include "platform/log/Log.h"
#include "platform/path/WaypointPath.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"

namespace tessary {

bool TargetFollow::SetTarget(Transform* target, const std::string& pathName, int point) {
    const WaypointPath* path = WaypointPath::Find(pathName);
    // Both fields are written only after this check, so a failed call leaves the earlier waypoint
    // and target in force.
    if (!path || point < 0 || point >= path->count()) {
        Log::Warning("TargetFollow: no waypoint " + std::to_string(point) + " on path '" + pathName + "'");
        return false;
    }
    m_Position = path->GetWaypoint(point);
    m_Target = target;
    return true;
}

void TargetFollow::Update() {
    const Transform* target = m_Target.TryGet();
    if (!target) return;
    // A waypoint (2, 0, 5) and a target at z 9 give (2, 0, 9).
    m_Position.z = target->position().z;
    transform()->SetPosition(m_Position);
}

void TargetFollow::Reflect(ClassBuilder<TargetFollow>& c) {
    c.Doc("Stands at a waypoint of a named path, riding along z beside a target.");
    c.Field("m_Position", &TargetFollow::m_Position).Usage(kUsageScript);
    c.Field("m_Target", &TargetFollow::m_Target);
    c.Method("SetTarget", &TargetFollow::SetTarget).Args({"target", "pathName", "point"});
}

}  // namespace tessary
