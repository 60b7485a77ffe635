#pragma once
// NavMeshSource: marks an object, and everything below it, as geometry for navigation baking,
// with its area: 0..15, where 1 ("Not Walkable") makes the geometry an obstacle that carves the
// surface around it. The nearest source above an object decides; objects with none are left out.
#include "platform/scene/Behaviour.h"

namespace tessary {

class NavMeshSource : public Behaviour {
    TESSARY_COMPONENT(NavMeshSource, Behaviour)

public:
    static constexpr int kWalkable = 0;
    static constexpr int kNotWalkable = 1;

    int area() const { return area_; }
    // 0..15; other values are refused with an error.
    void SetArea(int area);

    static void Reflect(ClassBuilder<NavMeshSource>& c);

private:
    int area_ = kWalkable;
};

}  // namespace tessary
