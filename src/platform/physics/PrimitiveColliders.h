#pragma once
// The primitive collider kinds. Sizes are in the object's local space; the object's scale
// stretches them the way engines do: a sphere takes the largest absolute scale, a capsule its
// axis's scale for the height and the largest of the other two for the radius, a box each axis's
// own (a box under a rotated non-uniform parent is approximated by its own axes).
#include "platform/physics/Collider.h"

namespace tessary {

class SphereCollider : public Collider {
    TESSARY_COMPONENT(SphereCollider, Collider)

public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    // Negative radii count as 0.
    void SetRadius(float r);

    bool CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool hitBackfaces,
                      physics::RayHitInfo& hit, int& triangle) const override;
    static void Reflect(ClassBuilder<SphereCollider>& c);

protected:
    void ComputeWorldShape(const Matrix4x4& m) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

class BoxCollider : public Collider {
    TESSARY_COMPONENT(BoxCollider, Collider)

public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    const Vector3& size() const { return size_; }
    // Negative sizes count as their absolute value.
    void SetSize(const Vector3& s);

    bool CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool hitBackfaces,
                      physics::RayHitInfo& hit, int& triangle) const override;
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    static void Reflect(ClassBuilder<BoxCollider>& c);

protected:
    void ComputeWorldShape(const Matrix4x4& m) const override;

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

class CapsuleCollider : public Collider {
    TESSARY_COMPONENT(CapsuleCollider, Collider)

public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    // Total length including both caps; never less than twice the radius in effect.
    float height() const { return height_; }
    void SetHeight(float h);
    // The axis the capsule runs along: 0 x, 1 y, 2 z (other values are refused).
    int direction() const { return direction_; }
    void SetDirection(int axis);

    bool CastWorldRay(const Vector3& origin, const Vector3& dir, float maxDistance, bool hitBackfaces,
                      physics::RayHitInfo& hit, int& triangle) const override;
    static void Reflect(ClassBuilder<CapsuleCollider>& c);

protected:
    void ComputeWorldShape(const Matrix4x4& m) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace tessary
