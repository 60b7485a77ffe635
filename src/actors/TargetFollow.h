#pragma once
// TargetFollow: rides beside a target along z. SetTarget stores a waypoint of a named waypoint path;
// every frame the object stands at that waypoint with the target's z.
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class TargetFollow : public Behaviour {
    TESSARY_COMPONENT(TargetFollow, Behaviour)

public:
    Vector3 m_Position;
    Handle<Transform> m_Target;

    // False (target kept unset) when no path of that name has the waypoint.
    bool SetTarget(Transform* target, const std::string& pathName, int point);

    static void Reflect(ClassBuilder<TargetFollow>& c);

protected:
    void Update() override;
};

}  // namespace tessary
