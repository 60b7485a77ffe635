#pragma once
// RaycastHit: what a ray cast reports. An empty hit has every field zero and no collider.
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Collider;
class Transform;
template <class T>
class ClassBuilder;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit, facing the ray
    float distance = 0.0f;
    Handle<Collider> collider;
    int triangleIndex = -1;  // the mesh triangle hit (mesh colliders), else -1

    // Null for an empty hit or when the collider was destroyed since.
    Collider* colliderPtr() const { return collider.TryGet(); }
    Transform* transform() const;
    bool empty() const { return collider.id() == ObjectId{}; }
    friend bool operator==(const RaycastHit& a, const RaycastHit& b) {
        return a.point == b.point && a.normal == b.normal && a.distance == b.distance &&
               a.collider.id() == b.collider.id() && a.triangleIndex == b.triangleIndex;
    }

    static void Reflect(ClassBuilder<RaycastHit>& c);
};

}  // namespace tessary
