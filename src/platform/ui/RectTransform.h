#pragma once
// RectTransform: the layout rectangle of a UI object - a Transform whose local position is derived
// from the parent's rectangle.
//
//   parent rect P (the parent RectTransform's rect, or the zero rect under anything else)
//   anchor points   Amin = P.min + anchorMin * P.size        Amax = P.min + anchorMax * P.size
//   size            S = (anchorMax - anchorMin) * P.size + sizeDelta
//   rect            (-pivot * S, S)                           (local space, pivot at the origin)
//   local position  xy = Amin + (Amax - Amin) * pivot + anchoredPosition,  z kept
//
// anchoredPosition, sizeDelta, anchors and pivot are the stored values; setting any of them keeps
// the others (so a new pivot or new anchors move the rectangle, as engines do at run time). When the
// parent's rectangle changes, every child RectTransform recomputes its local position and size, and
// objects whose rect changed receive Component::OnRectTransformDimensionsChange (children before
// their parent, after the whole subtree is consistent below the parent).
//
// The local position stays a plain Transform value: code that sets localPosition directly (a tween,
// Transform::SetLocalPosition) is honoured - the anchored position is derived from it on the next
// read. On re-parenting, a changed local position (world position kept) wins; otherwise the
// anchored position is kept and the local position follows the new parent.
#include <array>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Transform.h"

namespace tessary {

template <class T>
class ClassBuilder;

class RectTransform : public Transform {
    TESSARY_COMPONENT(RectTransform, Transform)

public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    using Corners = std::array<Vector3, 4>;

    RectTransform() = default;

    static void Reflect(ClassBuilder<RectTransform>& c);

    // The rectangle in local space.
    Rect rect() const;

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& value);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& value);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(const Vector2& value);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& value);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& value);
    // (anchoredPosition, localPosition.z).
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& value);
    // Lower-left corner relative to the lower-left anchor, upper-right relative to the upper-right.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& value);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& value);

    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    Corners GetLocalCorners() const;
    Corners GetWorldCorners() const;
    void GetLocalCorners(Corners& out) const { out = GetLocalCorners(); }
    void GetWorldCorners(Corners& out) const { out = GetWorldCorners(); }

    // Makes the size along axis `size`, keeping the anchors (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors both anchors of the edge's axis to that parent edge and places the rectangle `inset`
    // from it with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Recomputes everything from the parent now (normally automatic).
    void ForceUpdateRectTransforms();

    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnTransformChildrenChanged() override;

    // The RectTransform of a transform, or null when it is a plain Transform.
    static RectTransform* Of(Transform* transform);
    static const RectTransform* Of(const Transform* transform);

private:
    // Recomputes reference point, rect and local position from the parent; propagates to children
    // when the rect changed (and then notifies when `notify`).
    void Refresh(bool notify);
    // Brings anchoredPosition_ up to date after an outside change of the local position.
    void Settle() const;
    // Refreshes silently when the parent changed behind our back (Instantiate places roots without
    // telling them).
    void EnsureParent() const;
    Rect ParentRect() const;
    void NotifyDimensionsChanged();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchoredPosition_;
    // Derived state: the anchor reference point in the parent, the rect, and what we last wrote.
    mutable Vector2 reference_;
    mutable Rect rect_{-50.0f, -50.0f, 100.0f, 100.0f};
    mutable Vector3 writtenLocal_;
    mutable ObjectId syncedParent_;
    mutable bool needsSync_ = false;
};

}  // namespace tessary
