/*
 * Derives a rectangle and a local position from anchors, pivot, size delta and anchored position,
 * and keeps them in step with the parent's rectangle. Refresh does the computing and passes size
 * changes down to the children; the setters change a field and then call it. The local position
 * can also be changed from outside, so writtenLocal_ remembers the last value accounted for and
 * Settle turns any difference into an anchored position. Code that moves the reference point must
 * therefore settle first. Reads call EnsureParent, which refreshes when the parent is not the one
 * last synced.
 */
#include "platform/ui/RectTransform.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// Exact on purpose: even a tiny outside move must be noticed, since Settle relies on this to
// detect one.
bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

ObjectId IdOf(const Transform* t) { return t ? t->objectId() : ObjectId{}; }

}  // namespace

RectTransform* RectTransform::Of(Transform* transform) {
    // The runtime type is checked before the static cast; a null or plain Transform gives null.
    return transform && transform->Type().IsA(StaticType()) ? static_cast<RectTransform*>(transform)
                                                            : nullptr;
}

const RectTransform* RectTransform::Of(const Transform* transform) {
    return transform && transform->Type().IsA(StaticType()) ? static_cast<const RectTransform*>(transform)
                                                            : nullptr;
}

// ---- derived state

Rect RectTransform::ParentRect() const {
    // Without a RectTransform parent the rect is empty, so the anchors add nothing and sizeDelta
    // alone gives the size.
    const RectTransform* p = Of(parent());
    return p ? p->rect() : Rect{};
}

void RectTransform::Settle() const {
    const Vector3& local = localPosition();
    if (SameVector(local, writtenLocal_)) return;
    // Inverse of the formula in Refresh, where local = reference + anchored. It is correct only
    // while reference_ is still the one the local position was set against.
    anchoredPosition_ = Vector2(local.x - reference_.x, local.y - reference_.y);
    writtenLocal_ = local;
}

void RectTransform::EnsureParent() const {
    if (!needsSync_ && IdOf(parent()) == syncedParent_) return;
    // A read may bring stale state up to date, hence the const_cast. Passing false keeps component
    // callbacks from running inside a getter.
    const_cast<RectTransform*>(this)->Refresh(false);
}

void RectTransform::Refresh(bool notify) {
    // Both flags are taken before anything changes, because the fields they compare are
    // overwritten further down.
    const bool sameParent = !needsSync_ && IdOf(parent()) == syncedParent_;
    const bool localMoved = !SameVector(localPosition(), writtenLocal_);
    // An outside change of the local position under the same parent was relative to the old
    // reference point: fold it into the anchored position before the reference moves.
    if (sameParent && localMoved) Settle();

    const Rect p = ParentRect();
    // Under a parent 200 wide, anchors 0 and 1 with a sizeDelta of -20 give a width of 180.
    const Vector2 size((anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x,
                       (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y);
    const Vector2 lo(p.x + anchorMin_.x * p.width, p.y + anchorMin_.y * p.height);
    const Vector2 hi(p.x + anchorMax_.x * p.width, p.y + anchorMax_.y * p.height);
    // The reference is the pivot's place between the two anchors. With a parent from -100 to 100,
    // anchors 0 and 1 and pivot 0.5, it is 0.
    reference_ = Vector2(lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y);
    syncedParent_ = IdOf(parent());
    needsSync_ = false;

    if (!sameParent && localMoved) {
        // Re-parented with the world position kept: the local position is the truth.
        const Vector3& local = localPosition();
        anchoredPosition_ = Vector2(local.x - reference_.x, local.y - reference_.y);
        writtenLocal_ = local;
    } else {
        // The usual case: the anchored position is the truth and the local position follows it. z
        // has no part in the layout and is kept.
        const Vector3 local(reference_.x + anchoredPosition_.x, reference_.y + anchoredPosition_.y,
                            localPosition().z);
        if (!SameVector(local, localPosition())) SetLocalPosition(local);
        writtenLocal_ = local;
    }

    // The pivot is the origin of the rect: width 180 and pivot 0.5 give x = -90.
    const Rect next(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
    // Children depend on this rect alone, so an unchanged one ends the walk here and sends no
    // notification, even if the position moved.
    if (next == rect_) return;
    rect_ = next;
    // With notify set, refreshing a child runs component callbacks that may destroy this object,
    // so it is checked after each child.
    const Handle<RectTransform> self(this);
    for (int i = 0; i < childCount(); ++i) {
        if (RectTransform* child = Of(GetChild(i))) child->Refresh(notify);
        if (self.IsNull()) return;
    }
    // Sent after the children are refreshed, so components see a finished subtree.
    if (notify) NotifyDimensionsChanged();
}

void RectTransform::NotifyDimensionsChanged() {
    const Handle<SceneObject> owner(sceneObject());
    // The owner and its component count are read again each round, because a callback may add or
    // remove components or destroy the object.
    for (std::size_t i = 0;; ++i) {
        SceneObject* o = owner.TryGet();
        if (!o || i >= o->componentCount()) return;
        Component* c = o->GetComponentAtIndex(i);
        if (c == this || c->IsDestroyed()) continue;
        detail::CallGuarded([c] { c->OnRectTransformDimensionsChange(); });
    }
}

// ---- accessors

Rect RectTransform::rect() const {
    EnsureParent();
    return rect_;
}

Vector2 RectTransform::anchoredPosition() const {
    EnsureParent();
    Settle();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(const Vector2& value) {
    EnsureParent();
    // Folds in an outside move first, so that the comparison below uses the real current position.
    Settle();
    if (value.Equals(anchoredPosition_)) return;
    anchoredPosition_ = value;
    const Vector3 local(reference_.x + value.x, reference_.y + value.y, localPosition().z);
    if (!SameVector(local, localPosition())) SetLocalPosition(local);
    writtenLocal_ = local;
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& value) {
    // No Settle is needed here: x, y and z are all replaced, so an outside move would be
    // overwritten anyway.
    EnsureParent();
    anchoredPosition_ = Vector2(value.x, value.y);
    const Vector3 local(reference_.x + value.x, reference_.y + value.y, value.z);
    if (!SameVector(local, localPosition())) SetLocalPosition(local);
    writtenLocal_ = local;
}

void RectTransform::SetAnchorMin(const Vector2& value) {
    if (value.Equals(anchorMin_)) return;
    // The setters for anchors, pivot and size bring the old state up to date before changing a
    // field, so a pending move is measured against the old reference.
    EnsureParent();
    Settle();
    anchorMin_ = value;
    Refresh(true);
}

void RectTransform::SetAnchorMax(const Vector2& value) {
    if (value.Equals(anchorMax_)) return;
    EnsureParent();
    Settle();
    anchorMax_ = value;
    Refresh(true);
}

void RectTransform::SetPivot(const Vector2& value) {
    if (value.Equals(pivot_)) return;
    EnsureParent();
    Settle();
    pivot_ = value;
    Refresh(true);
}

void RectTransform::SetSizeDelta(const Vector2& value) {
    if (value.Equals(sizeDelta_)) return;
    EnsureParent();
    Settle();
    sizeDelta_ = value;
    Refresh(true);
}

// The lower-left corner relative to the lower anchor: anchored 0, sizeDelta 100 and pivot 0.5 give
// -50.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMin(const Vector2& value) {
    // Both values must be read before sizeDelta_ changes, since offsetMin() depends on it.
    const Vector2 offset = value - offsetMin();
    const Vector2 anchored = anchoredPosition();
    sizeDelta_ -= offset;
    // Moves the pivot just enough to hold the opposite corner. With pivot 0.5, sizeDelta 100 and
    // anchored 0, changing offsetMin from -50 to -30 gives sizeDelta 80 and anchored 10, and
    // offsetMax stays at 50.
    SetAnchoredPosition(anchored + Vector2::Scale(offset, Vector2::one() - pivot_));
    // Needed even when the anchored position did not change, because the size did and
    // SetAnchoredPosition does not recompute the rect.
    Refresh(true);
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    const Vector2 offset = value - offsetMax();
    const Vector2 anchored = anchoredPosition();
    sizeDelta_ += offset;
    // Mirror of SetOffsetMin: growth is shared out by the pivot, so offsetMin stays put.
    SetAnchoredPosition(anchored + Vector2::Scale(offset, pivot_));
    Refresh(true);
}

RectTransform::Corners RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMin(), 0.0f)};
}

RectTransform::Corners RectTransform::GetWorldCorners() const {
    Corners corners = GetLocalCorners();
    const Matrix4x4& m = localToWorldMatrix();
    for (Vector3& c : corners) c = m.MultiplyPoint3x4(c);
    return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Rect p = ParentRect();
    const float parentSize = i == 0 ? p.width : p.height;
    Vector2 delta = sizeDelta_;
    // Takes away what the anchors already contribute: size 150 under a parent 200 wide with
    // anchors 0 and 1 needs a delta of -50.
    delta[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    EnsureParent();
    // Without this, Refresh would find a pending outside move and overwrite the anchored position
    // computed below.
    Settle();
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // Places the pivot so that the near side is inset from the edge. For the right edge, inset 10,
    // size 50 and pivot 0.5 give -35, so the rect runs from 60 to 10 before the edge.
    anchoredPosition_[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    Refresh(true);  // rewrites the local position from the new anchored position
}

void RectTransform::ForceUpdateRectTransforms() {
    // Settled first so that a moved local position is not taken for a change of parent once
    // needsSync_ is set.
    Settle();
    needsSync_ = true;
    Refresh(true);
}

// ---- hierarchy

void RectTransform::OnBeforeTransformParentChanged() { Settle(); }

void RectTransform::OnTransformParentChanged() {
    // A read during the parent change may already have synced this object, and then there is
    // nothing left to do.
    if (!needsSync_ && IdOf(parent()) == syncedParent_) return;
    Refresh(true);
}

void RectTransform::OnTransformChildrenChanged() {
    const Handle<RectTransform> self(this);
    for (int i = 0; i < childCount(); ++i) {
        RectTransform* child = Of(GetChild(i));
        // Picks out children not yet synced to this parent and leaves the others alone.
        if (child && (child->needsSync_ || child->syncedParent_ != objectId())) child->Refresh(true);
        if (self.IsNull()) return;
    }
}

// ---- reflection
void RectTransform::Reflect(ClassBuilder<RectTransform>& c) {
    using ui_detail::kSetting;
    c.Doc("The layout rectangle of a UI object: anchors, pivot, anchored position and size delta.");
    c.Enum<Axis>("Axis").Value("Horizontal", Axis::Horizontal).Value("Vertical", Axis::Vertical);
    c.Enum<Edge>("Edge")
        .Value("Left", Edge::Left)
        .Value("Right", Edge::Right)
        .Value("Top", Edge::Top)
        .Value("Bottom", Edge::Bottom);
    c.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin).Usage(kSetting);
    c.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax).Usage(kSetting);
    c.Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot).Usage(kSetting);
    c.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta).Usage(kSetting);
    c.Property("anchoredPosition3D", &RectTransform::anchoredPosition3D,
               &RectTransform::SetAnchoredPosition3D)
        .Usage(kSetting);
    // This property and the two offsets are other views of the values registered above, so they
    // carry no kSetting.
    c.Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
    c.Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin);
    c.Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax);
    c.Property("rect", &RectTransform::rect).Doc("the rectangle in local space");
    c.Method(
         "GetLocalCorners",
         +[](const RectTransform& r) {
             // The fixed-size corner array is copied into a vector for the reflected call.
             const Corners k = r.GetLocalCorners();
             return std::vector<Vector3>(k.begin(), k.end());
         })
        .Doc("bottom-left, top-left, top-right, bottom-right");
    c.Method(
         "GetWorldCorners",
         +[](const RectTransform& r) {
             const Corners k = r.GetWorldCorners();
             return std::vector<Vector3>(k.begin(), k.end());
         })
        .Doc("bottom-left, top-left, top-right, bottom-right");
    c.Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors).Args({"axis", "size"});
    c.Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge)
        .Args({"edge", "inset", "size"});
    c.Method("ForceUpdateRectTransforms", &RectTransform::ForceUpdateRectTransforms);
}

}  // namespace tessary
