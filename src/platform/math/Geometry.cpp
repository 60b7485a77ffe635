// Text forms and the ray queries of Rect, Ray, Plane and Bounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/math/Bounds.h"
#include "platform/math/Plane.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"

namespace tessary {

std::string Rect::ToString() const {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(width), static_cast<double>(height));
    return buffer;
}

std::string Ray::ToString() const {
    return "Origin: " + origin_.ToString() + ", Dir: " + direction_.ToString();
}

std::string Bounds::ToString() const {
    return "Center: " + center.ToString() + ", Extents: " + extents.ToString();
}

// Solves Dot(origin + t * direction, normal) + distance = 0 for t. From height 5 looking straight
// down at the plane y = 0, along is -1, toPlane is -5 and enter is 5.
bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction(), normal);
    const float toPlane = -Vector3::Dot(ray.origin(), normal) - distance;
    if (Mathf::Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    // A plane behind the origin leaves a negative enter and returns false.
    enter = toPlane / along;
    return enter > 0.0f;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    const Vector3 lo = min(), hi = max();
    const Vector3& o = ray.origin();
    const Vector3& d = ray.direction();
    // The interval of t inside the slabs tested so far; each axis narrows it.
    double tNear = -INFINITY, tFar = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        const double origin = o[axis], dir = d[axis], a = lo[axis], b = hi[axis];
        if (dir == 0.0) {
            // Parallel to this slab: inside it or never.
            if (origin < a || origin > b) return false;
            continue;
        }
        double t1 = (a - origin) / dir, t2 = (b - origin) / dir;
        // A negative direction meets the high face first, so the crossings are put in order.
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // The whole box lies behind the origin. distance is written only on a hit, in multiples of the
    // direction's length.
    if (tFar < 0.0) return false;
    distance = static_cast<float>(std::max(tNear, 0.0));
    return true;
}

}  // namespace tessary
