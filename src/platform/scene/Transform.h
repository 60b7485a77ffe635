#pragma once
// Transform: position, rotation and scale of a SceneObject and its place in the hierarchy.
//
// Local values are stored; world values derive from the parent chain: localToWorld = parent's
// localToWorld * TRS(localPosition, localRotation, localScale). The world matrix and world rotation
// are cached per transform and recomputed on demand; changing a transform marks it and its whole
// subtree dirty (a dirty node's descendants are always dirty, so marking stops at a dirty node).
// Conventions of the maths module: left-handed, degrees, Euler(x, y, z) = Ry * Rx * Rz, Euler
// getters in [0, 360).
//
// lossyScale and SetParent(..., true) recover scale as the diagonal of R^-1 * M (R the rotation, M
// the 3x3 of the matrix); exact for hierarchies without skew (non-uniform scale under rotation
// produces skew that no local scale can express, as in every engine).
//
// Root objects are ordered too: GetSiblingIndex/SetSiblingIndex on a root act on the world's root
// list.
//
// Layout rectangles subclass Transform (declare with TESSARY_COMPONENT(RectTransform, Transform),
// create objects with World::CreateObjectWith<RectTransform>); Instantiate copies their reflected
// fields after the local position, rotation and scale, and Component::OnRectTransformDimensionsChange
// is the notification they send.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace tessary {

enum class Space { World, Self };

class Transform : public Component {
    TESSARY_COMPONENT(Transform, Component)

public:
    Transform() = default;

    // ---- hierarchy
    Transform* parent() const { return parent_; }
    // Re-parents under `parent` (null: to the root list, appended last). With worldPositionStays the
    // world position, rotation and scale are kept and the local values recomputed; otherwise the
    // local values are kept. Parenting under itself or a descendant, across worlds, or while either
    // side is being destroyed logs an error and changes nothing.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // Null (and an error) when index is out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Descendant by a '/'-separated path of child names ("a/b"), searching inactive children too; the
    // first child with a matching name at each level. An empty path gives this transform; an empty
    // segment (leading, trailing or doubled '/') gives null.
    Transform* Find(std::string_view path) const;
    // True when this is `ancestor` or lies below it.
    bool IsChildOf(const Transform* ancestor) const;
    // Moves every child to the root list, keeping world values.
    void DetachChildren();

    // ---- local values
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& rotation);
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    // ---- world values
    Vector3 position() const { return localToWorldMatrix().GetPosition(); }
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 lossyScale() const;
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    // Rotates so that the axis points along `direction` (forward: LookRotation with world up;
    // right/up: the shortest rotation from the axis).
    void SetRight(const Vector3& direction);
    void SetUp(const Vector3& direction);
    void SetForward(const Vector3& direction);
    const Matrix4x4& localToWorldMatrix() const;
    const Matrix4x4& worldToLocalMatrix() const;

    // ---- conversions
    Vector3 TransformPoint(const Vector3& point) const {
        return localToWorldMatrix().MultiplyPoint3x4(point);
    }
    Vector3 InverseTransformPoint(const Vector3& point) const {
        return worldToLocalMatrix().MultiplyPoint3x4(point);
    }
    // Rotation only (no scale): the length is kept.
    Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const {
        return Quaternion::Inverse(rotation()) * direction;
    }
    // Rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& vector) const {
        return localToWorldMatrix().MultiplyVector(vector);
    }
    Vector3 InverseTransformVector(const Vector3& vector) const {
        return worldToLocalMatrix().MultiplyVector(vector);
    }

    // ---- motion
    // Space::Self moves along the local axes (rotation only), Space::World along the world axes.
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    // Along the axes of `relativeTo` (the world axes when null).
    void Translate(const Vector3& translation, const Transform* relativeTo);
    // Space::Self: localRotation * Euler(eulers); Space::World: Euler(eulers) * rotation.
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    // Rotates position and orientation about a world point and world axis.
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    // Points forward at the target with up towards worldUp; a target at the position changes nothing.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    // Grows whenever a transform of this thread changes (position, rotation, scale or parent), so a
    // cache built from world matrices (the physics broad phase) knows when it must look again.
    static std::uint64_t ChangeEpoch();

    static void Reflect(ClassBuilder<Transform>& c);

private:
    friend class World;
    friend class SceneObject;

    // Moves this transform to the end of newParent's children (or of the roots) without notifying
    // anyone; keepWorld recomputes the local values so the world ones stay.
    void Reattach(Transform* newParent, bool keepWorld);
    void MarkDirty();
    void UpdateWorld() const;
    // Scale of `matrix` along the axes of `rotation`.
    static Vector3 ScaleAlong(const Matrix4x4& matrix, const Quaternion& rotation);
    std::vector<Transform*>& SiblingList() const;
    void NotifyParentChanged(bool before);

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity();
    mutable Matrix4x4 worldToLocal_ = Matrix4x4::identity();
    mutable Quaternion worldRotation_;
    mutable bool worldDirty_ = false;
    mutable bool inverseDirty_ = false;
};

}  // namespace tessary
