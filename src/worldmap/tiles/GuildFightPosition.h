#pragma once
// GuildFightPosition (authoring tool): turns whatever children mark a formation into plain points
// named "position_1", "position_2", ... at the same world positions and rotations, in child order.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class GuildFightPosition : public Behaviour {
    TESSARY_COMPONENT(GuildFightPosition, Behaviour)

public:
    static void Reflect(ClassBuilder<GuildFightPosition>& c);

    // Records every child's world position and Euler angles, destroys the children (last first)
    // and creates one new child per record.
    void ReadTransformInfo();

    std::vector<Vector3> positions;
    std::vector<Vector3> eulerAngles;
};

}  // namespace tessary
