/*
 * Answers two questions about convex world shapes: where a ray first enters one, and whether two
 * of them overlap. The ray functions solve each kind directly, expect a unit direction, and write
 * the hit only on success; RayShape picks one by kind. Overlap knows shapes only through Support
 * and WorldBounds: it builds a simplex from support points of their difference, and Reduce cuts it
 * down to the part nearest the origin after each new point.
 */
#include "platform/physics/ShapeQueries.h"

#include <algorithm>
#include <cmath>

namespace tessary::physics {
namespace {

using V = Vector3;

// A vector too short to normalize gives +x, so callers get a unit vector instead of a division by
// zero.
V SafeNormal(const V& v) {
    const float m = v.magnitude();
    return m > 1e-20f ? v / m : V::right();
}

// ---- closest points on the simplex of the overlap search (C. Ericson's region tests)

struct Simplex {
    V p[4];
    int n = 0;
};

// Closest point of triangle abc to the origin; `keep` receives the vertices of the feature it lies
// on (1, 2 or 3 of a, b, c).
V ClosestOnTriangle(const V& a, const V& b, const V& c, Simplex& keep) {
    // The dot products d1 to d6 place the origin, seen from each corner, along ab and ac. Corners
    // are tested before the edges that meet there, and the face is what remains.
    const V ab = b - a, ac = c - a, ap = -a;
    const float d1 = V::Dot(ab, ap), d2 = V::Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        keep.p[0] = a, keep.n = 1;
        return a;
    }
    const V bp = -b;
    const float d3 = V::Dot(ab, bp), d4 = V::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        keep.p[0] = b, keep.n = 1;
        return b;
    }
    // vc, vb and va are the unscaled weights of c, b and a; a weight that is not positive puts the
    // origin beyond the opposite edge.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        keep.p[0] = a, keep.p[1] = b, keep.n = 2;
        // For a = (-1, 1, 0), b = (1, 1, 0), c = (0, 3, 0): d1 = 2, d3 = -2 and vc = -8, so the
        // result is a + ab * 2/4 = (0, 1, 0) and c is dropped.
        return a + ab * (d1 / (d1 - d3));
    }
    const V cp = -c;
    const float d5 = V::Dot(ab, cp), d6 = V::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        keep.p[0] = c, keep.n = 1;
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        keep.p[0] = a, keep.p[1] = c, keep.n = 2;
        return a + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        keep.p[0] = b, keep.p[1] = c, keep.n = 2;
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const float denom = va + vb + vc;
    if (std::fabs(denom) < 1e-30f) {  // degenerate: fall back to the nearest vertex
        keep.p[0] = a, keep.n = 1;
        return a;
    }
    keep.p[0] = a, keep.p[1] = b, keep.p[2] = c, keep.n = 3;
    // Dividing by the sum makes the three weights add up to 1.
    return a + ab * (vb / denom) + ac * (vc / denom);
}

V ClosestOnSegment(const V& a, const V& b, Simplex& keep) {
    const V ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // The origin is projected on the segment: a = (-1, 1, 0) and b = (3, 1, 0) give t = 4 / 16 =
    // 0.25 and the point (0, 1, 0). A segment of zero length counts as its end a.
    const float t = len2 > 0.0f ? std::clamp(V::Dot(-a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (t <= 0.0f) {
        keep.p[0] = a, keep.n = 1;
        return a;
    }
    if (t >= 1.0f) {
        keep.p[0] = b, keep.n = 1;
        return b;
    }
    keep.p[0] = a, keep.p[1] = b, keep.n = 2;
    return a + ab * t;
}

// Is the origin on the far side of plane (a, b, c) from d?
bool OriginOutsideFace(const V& a, const V& b, const V& c, const V& d) {
    // Both points are measured against the same normal, so only differing signs matter and the
    // winding of the face does not.
    const V n = V::Cross(b - a, c - a);
    const float sideOrigin = V::Dot(-a, n), sideD = V::Dot(d - a, n);
    if (std::fabs(sideD) < 1e-12f) return true;  // flat tetrahedron: test the face
    return sideOrigin * sideD < 0.0f;
}

// Reduces `s` to the feature nearest the origin and returns that point; `inside` when the
// tetrahedron contains the origin.
V Reduce(Simplex& s, bool& inside) {
    inside = false;
    Simplex keep;
    switch (s.n) {
        case 1:
            return s.p[0];
        case 2: {
            const V v = ClosestOnSegment(s.p[0], s.p[1], keep);
            s = keep;
            return v;
        }
        case 3: {
            const V v = ClosestOnTriangle(s.p[0], s.p[1], s.p[2], keep);
            s = keep;
            return v;
        }
        default: {
            const V& a = s.p[0];
            const V& b = s.p[1];
            const V& c = s.p[2];
            const V& d = s.p[3];
            // Each row is a face followed by the corner opposite to it. The rows are copies, so s
            // can be overwritten at the end.
            const V faces[4][4] = {{a, b, c, d}, {a, c, d, b}, {a, d, b, c}, {b, d, c, a}};
            float best = INFINITY;
            V bestPoint;
            Simplex bestKeep;
            bool anyOutside = false;
            for (const auto& f : faces) {
                // Faces with the origin on their inner side cannot hold the nearest point; if
                // every face is like that, the origin is inside.
                if (!OriginOutsideFace(f[0], f[1], f[2], f[3])) continue;
                anyOutside = true;
                Simplex k;
                const V v = ClosestOnTriangle(f[0], f[1], f[2], k);
                const float dist = v.sqrMagnitude();
                if (dist < best) best = dist, bestPoint = v, bestKeep = k;
            }
            if (!anyOutside) {
                inside = true;
                return V::zero();
            }
            s = bestKeep;
            return bestPoint;
        }
    }
}

// Gives the farthest point along d of the set of all differences p - q, with p in s1 and q in s2.
// The shapes share a point exactly when this set contains the origin. For spheres of radius 1 at x
// = 0 and x = 3, d = +x gives 1 - 2 = -1, so the origin is out of reach.
V MinkowskiSupport(const ConvexShape& s1, const ConvexShape& s2, const V& d) {
    return s1.Support(d) - s2.Support(-d);
}

}  // namespace

// Returns a point of the shape farthest along d, which need not be unit length. Ties are settled
// by a fixed choice: the positive side of a box axis, end b of a capsule, the earlier corner of a
// triangle.
V ConvexShape::Support(const V& d) const {
    switch (kind) {
        case Kind::Sphere:
            return center + SafeNormal(d) * radius;
        case Kind::Box: {
            V p = center;
            for (int i = 0; i < 3; ++i) {
                const float s = V::Dot(d, axes[i]) >= 0.0f ? 1.0f : -1.0f;
                p += axes[i] * (s * half[i]);
            }
            return p;
        }
        case Kind::Capsule:
            return (V::Dot(d, b - a) >= 0.0f ? b : a) + SafeNormal(d) * radius;
        case Kind::Triangle: {
            const float da = V::Dot(d, a), db = V::Dot(d, b), dc = V::Dot(d, c);
            if (da >= db && da >= dc) return a;
            return db >= dc ? b : c;
        }
    }
    return center;
}

Bounds ConvexShape::WorldBounds() const {
    Bounds out;
    switch (kind) {
        case Kind::Sphere:
            out.center = center;
            out.extents = V(radius, radius, radius);
            break;
        case Kind::Box: {
            V e;
            // Each world axis sums what the three box axes reach along it. Half sizes (2, 1, 1)
            // turned 90 degrees about z give extents (1, 2, 1).
            for (int j = 0; j < 3; ++j)
                e[j] = std::fabs(axes[0][j]) * half.x + std::fabs(axes[1][j]) * half.y +
                       std::fabs(axes[2][j]) * half.z;
            out.center = center;
            out.extents = e;
            break;
        }
        case Kind::Capsule: {
            const V r(radius, radius, radius);
            out.SetMinMax(V::Min(a, b) - r, V::Max(a, b) + r);
            break;
        }
        case Kind::Triangle:
            out.SetMinMax(V::Min(a, V::Min(b, c)), V::Max(a, V::Max(b, c)));
            break;
    }
    return out;
}

// Solves t*t + 2*b*t + c = 0 for the nearer root. From (-5, 0, 0) along +x to a unit sphere at the
// origin, b = -5 and c = 24, so disc = 1 and t = 4. A start on the surface hits at 0 if the ray
// heads inwards.
bool RaySphere(const V& origin, const V& dir, float maxDistance, const V& center, float radius, RayHitInfo& hit) {
    const V m = origin - center;
    const float b = V::Dot(m, dir);
    const float c = V::Dot(m, m) - radius * radius;
    if (c < 0.0f) return false;  // starts inside
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > maxDistance) return false;
    hit.distance = t;
    // A sphere of radius 0 has no surface direction, so the normal points back along the ray.
    hit.normal = radius > 0.0f ? (origin + dir * t - center) / radius : -dir;
    return true;
}

// Clips the ray against three pairs of parallel planes; the hit is the latest entry, provided it
// comes before the earliest exit. From (-3, 0, 0) along +x to a box of half size 1, x is entered
// at 2 and left at 4, giving distance 2 and normal -x.
bool RayBox(const V& origin, const V& dir, float maxDistance, const ConvexShape& box, RayHitInfo& hit) {
    const V rel = origin - box.center;
    float tEnter = -INFINITY, tExit = INFINITY;
    V normal;
    for (int i = 0; i < 3; ++i) {
        const float o = V::Dot(rel, box.axes[i]);
        const float d = V::Dot(dir, box.axes[i]);
        const float h = box.half[i];
        if (std::fabs(d) < 1e-12f) {
            // A ray parallel to these planes stays between them for its whole length or never gets
            // there, and dividing by d must be avoided.
            if (o < -h || o > h) return false;
            continue;
        }
        const float entry = (d > 0.0f ? -h - o : h - o) / d;
        const float exit = (d > 0.0f ? h - o : -h - o) / d;
        if (entry > tEnter) {
            tEnter = entry;
            normal = d > 0.0f ? -box.axes[i] : box.axes[i];
        }
        tExit = std::min(tExit, exit);
        if (tEnter > tExit) return false;
    }
    if (tEnter < 0.0f || tEnter > maxDistance) return false;  // inside, or behind the origin
    hit.distance = tEnter;
    hit.normal = normal;
    return true;
}

bool RayCapsule(const V& origin, const V& dir, float maxDistance, const V& a, const V& b, float radius,
                RayHitInfo& hit) {
    const V ba = b - a;
    const float baba = V::Dot(ba, ba);
    // Starts inside: no hit.
    {
        // The nearest segment point to the origin decides this; a segment of zero length is
        // treated as the point a.
        const float t = baba > 0.0f ? std::clamp(V::Dot(origin - a, ba) / baba, 0.0f, 1.0f) : 0.0f;
        if ((origin - (a + ba * t)).sqrMagnitude() < radius * radius) return false;
    }
    // The capsule is the union of the two end spheres and the cylinder body: the ray enters it at
    // the earliest entry into any of them.
    bool found = false;
    RayHitInfo best;
    best.distance = INFINITY;
    RayHitInfo h;
    // A cap sphere may be entered inside the body, but then the body was entered earlier and wins
    // the comparison below.
    if (RaySphere(origin, dir, maxDistance, a, radius, h) && h.distance < best.distance) best = h, found = true;
    if (RaySphere(origin, dir, maxDistance, b, radius, h) && h.distance < best.distance) best = h, found = true;
    if (baba > 0.0f) {
        const V oa = origin - a;
        const float bard = V::Dot(ba, dir), baoa = V::Dot(ba, oa);
        const float k2 = baba - bard * bard;
        // k2 approaches 0 as the ray becomes parallel to the axis; such a ray can only enter
        // through a cap.
        if (k2 > 1e-12f * baba) {
            const float k1 = baba * V::Dot(dir, oa) - baoa * bard;
            const float k0 = baba * V::Dot(oa, oa) - baoa * baoa - radius * radius * baba;
            // The quadratic is scaled by baba, which avoids normalizing the axis. For a = (0, -1,
            // 0), b = (0, 1, 0), radius 0.5 and a ray from (-3, 0, 0) along +x: k2 = 4, k1 = -12,
            // k0 = 35, disc = 4 and t = 2.5.
            const float disc = k1 * k1 - k2 * k0;
            if (disc >= 0.0f) {
                const float t = (-k1 - std::sqrt(disc)) / k2;
                // y is the position along the axis times its length, so the body spans 0 to baba;
                // entries outside that range belong to the caps.
                const float y = baoa + t * bard;
                if (t >= 0.0f && t <= maxDistance && y > 0.0f && y < baba && t < best.distance) {
                    const V p = origin + dir * t;
                    const V axisPoint = a + ba * (y / baba);
                    best.distance = t;
                    best.normal = SafeNormal(p - axisPoint);
                    found = true;
                }
            }
        }
    }
    if (found) hit = best;
    return found;
}

// u and v are the weights of b and c at the hit point, and both must lie within the triangle. For
// corners (0, 0, 0), (1, 0, 0), (0, 1, 0) and a ray from (0.25, 0.25, 5) along -z, det = 1, u = v
// = 0.25 and t = 5.
bool RayTriangle(const V& origin, const V& dir, float maxDistance, const V& a, const V& b, const V& c, bool twoSided,
                 RayHitInfo& hit) {
    const V e1 = b - a, e2 = c - a;
    const V p = V::Cross(dir, e2);
    const float det = V::Dot(e1, p);  // > 0: the ray meets the front face
    // A det near 0 means the ray runs along the plane or the triangle has no area. One-sided casts
    // also drop the negative values of back faces.
    if (twoSided ? std::fabs(det) < 1e-20f : det < 1e-20f) return false;
    const float inv = 1.0f / det;
    const V s = origin - a;
    const float u = V::Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const V q = V::Cross(s, e1);
    const float v = V::Dot(dir, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = V::Dot(e2, q) * inv;
    if (t < 0.0f || t > maxDistance) return false;
    V n = SafeNormal(V::Cross(e1, e2));
    // A two-sided cast can meet the back, so the normal is turned to face the ray.
    if (V::Dot(n, dir) > 0.0f) n = -n;
    hit.distance = t;
    hit.normal = n;
    return true;
}

bool RayShape(const V& origin, const V& dir, float maxDistance, const ConvexShape& shape, RayHitInfo& hit) {
    switch (shape.kind) {
        case ConvexShape::Kind::Sphere:
            return RaySphere(origin, dir, maxDistance, shape.center, shape.radius, hit);
        case ConvexShape::Kind::Box:
            return RayBox(origin, dir, maxDistance, shape, hit);
        case ConvexShape::Kind::Capsule:
            return RayCapsule(origin, dir, maxDistance, shape.a, shape.b, shape.radius, hit);
        case ConvexShape::Kind::Triangle:
            // A triangle has no inside, so here it is hit from both sides.
            return RayTriangle(origin, dir, maxDistance, shape.a, shape.b, shape.c, true, hit);
    }
    return false;
}

bool Overlap(const ConvexShape& s1, const ConvexShape& s2) {
    // Distance form of GJK: v walks to the point of the Minkowski difference nearest the origin;
    // the shapes overlap when it reaches the origin and are apart once a support point fails to
    // pass it.
    Simplex s;
    V v = MinkowskiSupport(s1, s2, V::right());
    s.p[0] = v;
    s.n = 1;
    const float scale = std::max({1.0f, s1.WorldBounds().extents.magnitude(), s2.WorldBounds().extents.magnitude()});
    // Grows with the larger shape, as float rounding does, and never falls below 1e-5. Extents of
    // length 50 give 0.0005.
    const float tolerance = 1e-5f * scale;
    for (int iteration = 0; iteration < 64; ++iteration) {
        const float vv = v.sqrMagnitude();
        if (vv <= tolerance * tolerance) return true;
        const V w = MinkowskiSupport(s1, s2, -v);
        const float vw = V::Dot(v, w);
        // w is the point of the difference set least far along v, so vw / |v| is a lower bound for
        // the gap. Spheres of radius 1 at x = 0 and x = 3 start with v = (-1, 0, 0), get vw = 1
        // and are apart in the first round.
        if (vw > tolerance * std::sqrt(vv)) return false;  // a separating plane
        if (vv - vw <= 1e-6f * vv) return std::sqrt(vv) <= tolerance;  // no more progress
        // Reduce leaves at most three points unless the origin is inside, which ends the search,
        // so p[4] has room for this one.
        s.p[s.n++] = w;
        bool inside = false;
        v = Reduce(s, inside);
        if (inside) return true;
    }
    // If 64 rounds settle nothing, the distance reached so far decides.
    return v.magnitude() <= tolerance;
}

}  // namespace tessary::physics
