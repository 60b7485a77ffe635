/*
 * Implements the scene hierarchy and the conversion between local and world placement. Only the
 * local position, rotation and scale are authoritative; the world matrix, its inverse and the
 * world rotation are caches, marked stale by MarkDirty down the tree and rebuilt on demand by
 * UpdateWorld up the parent chain. World setters convert their argument into the parent's space
 * and store local values. SetParent checks the move, notifies components before and after it, and
 * leaves the actual relinking to Reattach. Those callbacks can destroy or move objects, so handles
 * are used across them and checked again.
 */
#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// Depth first, each parent ahead of its children, which is also the order in which components are
// notified.
void CollectSubtree(Transform* t, std::vector<Handle<SceneObject>>& out) {
    out.push_back(t->sceneObject()->GetHandle());
    for (int i = 0; i < t->childCount(); ++i) CollectSubtree(t->GetChild(i), out);
}

// Calls `fn` on every live component of the objects (guarded; objects destroyed meanwhile skipped).
template <class Fn>
void ForEachComponent(const std::vector<Handle<SceneObject>>& objects, Fn fn) {
    for (const auto& handle : objects) {
        SceneObject* o = handle.TryGet();
        if (!o) continue;
        // The component list is copied because a callback may add or remove components while it is
        // being walked. It is taken when the object's turn comes, so components added earlier by
        // another object's callback are included, while those added during this object's own turn
        // are not.
        std::vector<Handle<Component>> components;
        for (std::size_t i = 0; i < o->componentCount(); ++i)
            components.emplace_back(o->GetComponentAtIndex(i));
        for (const auto& c : components) {
            if (Component* component = c.TryGet()) detail::CallGuarded([&] { fn(*component); });
        }
    }
}

}  // namespace

// ---- hierarchy

std::vector<Transform*>& Transform::SiblingList() const {
    // Roots have no parent, so their order is kept in the world's root list. The result depends on
    // parent_ at the time of the call: after changing parent_, call this again to get the new
    // list.
    return parent_ ? parent_->children_ : sceneObject()->world()->roots_;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error(Format("Transform child out of bounds: {0} of {1} on '{2}'", index, childCount(), name()));
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = SiblingList();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // A transform missing from its list reports 0, the same as a first sibling.
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = SiblingList();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return;
    siblings.erase(it);
    // Clamped after the removal, so the index refers to the list without this transform. With 4
    // siblings, SetAsLastSibling passes 4, 3 remain after the erase, and 4 becomes 3, the end of
    // the list. Negative values mean first.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

// Walks down one path segment at a time, looking only at direct children. For "a/b" it finds child
// "a", moves start to 2, then looks for "b" under it. The first child with a matching name is
// taken and there is no backtracking: if a later sibling also called "a" holds "b", it is not
// tried. An empty path returns this transform, and inactive children are matched too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    std::size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading, trailing or doubled slash gives an empty segment and the whole search fails;
        // "a/" reaches this on its second pass, with start equal to the path's length.
        if (segment.empty()) return nullptr;
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->sceneObject()->name() == segment) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

// The walk starts at this transform, so a transform counts as a child of itself. SetParent depends
// on that.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

void Transform::DetachChildren() {
    // SetParent removes each child from children_, which would upset a loop over that list.
    // Handles are used because a callback for one child may destroy another.
    std::vector<Handle<Transform>> children(children_.begin(), children_.end());
    for (const auto& child : children) {
        if (Transform* c = child.TryGet()) c->SetParent(nullptr, true);
    }
}

// The subtree is listed before the first callback, so objects that callbacks attach to it
// meanwhile are not notified, and those moved out of it still are.
void Transform::NotifyParentChanged(bool before) {
    std::vector<Handle<SceneObject>> subtree;
    CollectSubtree(this, subtree);
    ForEachComponent(subtree, [before](Component& c) {
        if (before) {
            c.OnBeforeTransformParentChanged();
        } else {
            c.OnTransformParentChanged();
        }
    });
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* self = sceneObject();
    if (!self || IsBeingDestroyed() || self->IsBeingDestroyed()) {
        Log::Error("SetParent: the object is being destroyed");
        return;
    }
    // Setting the current parent again is not an error: nothing moves, no callback runs and the
    // sibling order stays as it is.
    if (newParent == parent_) return;
    if (newParent) {
        SceneObject* other = newParent->sceneObject();
        if (newParent->IsBeingDestroyed() || other->IsBeingDestroyed()) {
            Log::Error(Format("SetParent: the new parent of '{0}' is being destroyed", self->name()));
            return;
        }
        if (other->world() != self->world()) {
            Log::Error(
                Format("SetParent: '{0}' and '{1}' belong to different worlds", self->name(), other->name()));
            return;
        }
        // Keeps the parent chain free of loops, including the case newParent == this. The walks in
        // root, IsChildOf and UpdateWorld end only because the chain reaches a null parent.
        if (newParent->IsChildOf(this)) {
            Log::Error(Format("SetParent: cannot parent '{0}' under itself or its descendant '{1}'",
                              self->name(), other->name()));
            return;
        }
    }
    World& world = *self->world();
    World::DispatchGuard guard(world);
    const Handle<Transform> me(this);
    const Handle<Transform> target(newParent);
    NotifyParentChanged(true);
    // Handlers of the first notification may have destroyed this object or the new parent, in
    // which case the move is dropped. The test on newParent tells a destroyed target from a
    // deliberate move to the root, whose handle is null as well.
    if (me.IsNull() || (newParent && target.IsNull()) || IsBeingDestroyed()) return;

    // Read after the callbacks, since one of them may already have changed the parent.
    Transform* oldParent = parent_;
    Reattach(newParent, worldPositionStays);
    // Comes after the relinking because being active in the hierarchy depends on the new
    // ancestors. This object may no longer exist afterwards, hence the check that follows.
    world.RefreshActive(*self);
    if (me.IsNull()) return;
    NotifyParentChanged(false);
    // The parents hear of the change last, when the new hierarchy is in place. A move to or from
    // the root leaves only one parent to notify.
    std::vector<Handle<SceneObject>> parents;
    if (oldParent) parents.push_back(oldParent->sceneObject()->GetHandle());
    if (newParent && !target.IsNull()) parents.push_back(newParent->sceneObject()->GetHandle());
    ForEachComponent(parents, [](Component& c) { c.OnTransformChildrenChanged(); });
}

// Relinks without checks or callbacks; SetParent does those. With keepWorld false the local values
// stay as they are, so the object generally moves in the world with its new parent.
void Transform::Reattach(Transform* newParent, bool keepWorld) {
    // The old world placement must be read while parent_ still names the old parent, as these
    // calls may rebuild the caches from it. Both are taken by value because the caches will be
    // overwritten.
    const Matrix4x4 oldWorld = localToWorldMatrix();
    const Quaternion oldRotation = rotation();
    auto& oldSiblings = SiblingList();
    oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), this), oldSiblings.end());
    parent_ = newParent;
    // The second SiblingList call sees the new parent and so appends to the new list.
    SiblingList().push_back(this);
    if (keepWorld) {
        if (parent_) {
            // For example, an object at world (11, 0, 0) moved under an unrotated, unscaled parent
            // at (4, 0, 0) gets local position (7, 0, 0).
            const Matrix4x4 local = parent_->worldToLocalMatrix() * oldWorld;
            localPosition_ = local.GetPosition();
            // Normalized so that rounding errors do not build up in the stored rotation over
            // repeated moves.
            localRotation_ = (Quaternion::Inverse(parent_->rotation()) * oldRotation).normalized();
            localScale_ = ScaleAlong(local, localRotation_);
        } else {
            localPosition_ = oldWorld.GetPosition();
            localRotation_ = oldRotation;
            localScale_ = ScaleAlong(oldWorld, oldRotation);
        }
    }
    MarkDirty();
}

// ---- local values

void Transform::SetLocalPosition(const Vector3& position) {
    localPosition_ = position;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    localRotation_ = rotation;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
    localScale_ = scale;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    localPosition_ = position;
    localRotation_ = rotation;
    MarkDirty();
}

// ---- world values

namespace {
// Counts changes to all transforms on the current thread, not to one object. Compare two readings
// only for equality: one change can add more than 1, as each child that gets marked adds its own.
thread_local std::uint64_t transformChangeEpoch = 0;
}

std::uint64_t Transform::ChangeEpoch() { return transformChangeEpoch; }

void Transform::MarkDirty() {
    // Counted before the early return, so a write to an already dirty transform still shows up in
    // ChangeEpoch.
    ++transformChangeEpoch;
    if (worldDirty_) return;  // the subtree below a dirty node is already dirty
    worldDirty_ = true;
    // Reaching every descendant here is what lets UpdateWorld trust a clean flag without looking
    // at the ancestors.
    for (Transform* child : children_) child->MarkDirty();
}

// Brings the ancestors up to date first, then combines the parent's cached values with the local
// ones. Children are not touched: they were marked dirty along with this node and update when they
// are read. A clean node therefore has only clean ancestors, the rule behind the early return in
// MarkDirty.
void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
    // The inverse is left for worldToLocalMatrix to compute on first request, so transforms that
    // nobody converts into never pay for it.
    inverseDirty_ = true;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    UpdateWorld();
    if (inverseDirty_) {
        worldToLocal_ = localToWorld_.inverse();
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetPosition(const Vector3& position) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& rotation) {
    // Solves world = parent * local, the product used in UpdateWorld, for the local part. Under a
    // parent turned 90 degrees about Y, asking for 120 about Y stores 30 about Y.
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation;
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    // The order does not affect the result, since each setter uses only the parent's placement.
    // The second call finds this node already dirty, so the children are not walked again.
    SetPosition(position);
    SetRotation(rotation);
}

// Measures each matrix column along the matching rotated axis instead of taking its length, which
// keeps the sign of a mirrored axis: with no rotation and scale (-2, 1, 1), the first column (-2,
// 0, 0) gives -2, where its length would be 2. Under skew, the part of a column that is off its
// axis is dropped.
Vector3 Transform::ScaleAlong(const Matrix4x4& m, const Quaternion& rotation) {
    const Vector3 c0{m.m00, m.m10, m.m20};
    const Vector3 c1{m.m01, m.m11, m.m21};
    const Vector3 c2{m.m02, m.m12, m.m22};
    return {Vector3::Dot(c0, rotation * Vector3::right()), Vector3::Dot(c1, rotation * Vector3::up()),
            Vector3::Dot(c2, rotation * Vector3::forward())};
}

Vector3 Transform::lossyScale() const { return ScaleAlong(localToWorldMatrix(), rotation()); }

void Transform::SetRight(const Vector3& direction) {
    // The new rotation is built from the world axis alone, so any earlier roll about that
    // direction is lost. SetUp works the same way, while SetForward fixes the roll with the
    // world's up.
    SetRotation(Quaternion::FromToRotation(Vector3::right(), direction));
}

void Transform::SetUp(const Vector3& direction) {
    SetRotation(Quaternion::FromToRotation(Vector3::up(), direction));
}

void Transform::SetForward(const Vector3& direction) {
    SetRotation(Quaternion::LookRotation(direction, Vector3::up()));
}

// ---- motion

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Translate(const Vector3& translation, const Transform* relativeTo) {
    // A null relativeTo means the translation is already along the world axes.
    SetPosition(position() + (relativeTo ? relativeTo->TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's. For an object already turned 90 degrees about Y, a turn about X in Self space
        // uses its own X axis, which now lies along the world's Z.
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    // The offset is taken before the object moves. Half a turn about Y around the origin takes (2,
    // 0, 0) to (-2, 0, 0), and the same turn is then applied to the rotation, so the object keeps
    // the same side towards the point.
    const Vector3 offset = position() - point;
    SetPosition(point + turn * offset);
    SetRotation(turn * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - position();
    // A target at the object's own position gives no direction to face, so the rotation is kept.
    // Squared lengths are compared to save a square root.
    if (direction.sqrMagnitude() < Vector3::kEpsilon * Vector3::kEpsilon) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

// ---- reflection

void Transform::Reflect(ClassBuilder<Transform>& c) {
    using V3 = const Vector3&;
    c.Base<Component>().Doc("Position, rotation and scale of a SceneObject and its place in the hierarchy.");
    c.Property("position", &Transform::position, &Transform::SetPosition).Doc("world position");
    // Instantiate copies the local values (the hierarchy is rebuilt by Instantiate itself).
    c.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Usage(kUsageScript | kUsageClone);
    c.Property("rotation", &Transform::rotation, &Transform::SetRotation).Doc("world rotation");
    // The local setters store their value without consulting the parent, so the copied values do
    // not depend on where the copy sits in the hierarchy.
    c.Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Usage(kUsageScript | kUsageClone);
    c.Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles).Doc("degrees, [0, 360)");
    c.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
    c.Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Usage(kUsageScript | kUsageClone);
    // Registered without a setter, so it is read-only: with rotated, unevenly scaled ancestors, a
    // given world scale may have no matching local scale.
    c.Property("lossyScale", &Transform::lossyScale).Doc("world scale (exact without skew)");
    c.Property("right", &Transform::right, &Transform::SetRight);
    c.Property("up", &Transform::up, &Transform::SetUp);
    c.Property("forward", &Transform::forward, &Transform::SetForward);
    // A property setter receives a single value, so the lambda supplies the worldPositionStays
    // argument of SetParent.
    c.Property(
         "parent", &Transform::parent,
         +[](Transform& self, Transform* parent) { self.SetParent(parent, true); })
        .Doc("setting it keeps the world position, rotation and scale");
    c.Property("root", &Transform::root);
    c.Property("childCount", &Transform::childCount);

    c.Method("GetChild", &Transform::GetChild).Args({"index"});
    c.Method("Find", &Transform::Find).Args({"path"}).Doc("descendant by a path of child names, \"a/b\"");
    // Default arguments are not part of a member function pointer, so each shorter form of a call
    // needs its own registration. The unary plus turns the lambda into a plain function pointer.
    c.Method(
         "SetParent", +[](Transform& self, Transform* parent) { self.SetParent(parent, true); })
        .Args({"parent"});
    c.Method("SetParent", &Transform::SetParent).Args({"parent", "worldPositionStays"});
    c.Method("GetSiblingIndex", &Transform::GetSiblingIndex);
    c.Method("SetSiblingIndex", &Transform::SetSiblingIndex).Args({"index"});
    c.Method("SetAsFirstSibling", &Transform::SetAsFirstSibling);
    c.Method("SetAsLastSibling", &Transform::SetAsLastSibling);
    c.Method("IsChildOf", &Transform::IsChildOf).Args({"parent"});
    c.Method("DetachChildren", &Transform::DetachChildren);

    c.Method("TransformPoint", &Transform::TransformPoint).Args({"position"});
    c.Method("InverseTransformPoint", &Transform::InverseTransformPoint).Args({"position"});
    c.Method("TransformDirection", &Transform::TransformDirection).Args({"direction"});
    c.Method("InverseTransformDirection", &Transform::InverseTransformDirection).Args({"direction"});
    c.Method("TransformVector", &Transform::TransformVector).Args({"vector"});
    c.Method("InverseTransformVector", &Transform::InverseTransformVector).Args({"vector"});

    c.Method("SetPositionAndRotation", &Transform::SetPositionAndRotation).Args({"position", "rotation"});
    c.Method("SetLocalPositionAndRotation", &Transform::SetLocalPositionAndRotation)
        .Args({"localPosition", "localRotation"});
    c.Method(
         "Translate", +[](Transform& self, V3 translation) { self.Translate(translation); })
        .Args({"translation"})
        .Doc("along the local axes");
    // Translate is overloaded, and the cast selects which overload's address is taken. Rotate and
    // LookAt need the same below.
    c.Method("Translate", static_cast<void (Transform::*)(V3, Space)>(&Transform::Translate))
        .Args({"translation", "relativeTo"});
    c.Method("Translate", static_cast<void (Transform::*)(V3, const Transform*)>(&Transform::Translate))
        .Args({"translation", "relativeTo"});
    c.Method(
         "Translate", +[](Transform& self, float x, float y, float z) { self.Translate(Vector3(x, y, z)); })
        .Args({"x", "y", "z"});
    c.Method(
         "Rotate", +[](Transform& self, V3 eulers) { self.Rotate(eulers); })
        .Args({"eulers"})
        .Doc("about the local axes, degrees");
    c.Method(
         "Rotate", +[](Transform& self, V3 axis, float angle) { self.Rotate(axis, angle); })
        .Args({"axis", "angle"});
    c.Method("Rotate", static_cast<void (Transform::*)(V3, float, Space)>(&Transform::Rotate))
        .Args({"axis", "angle", "relativeTo"});
    // The three numbers are Euler angles in degrees, passed on as one vector, unlike the axis and
    // angle form above.
    c.Method(
         "Rotate", +[](Transform& self, float x, float y, float z) { self.Rotate(Vector3(x, y, z)); })
        .Args({"xAngle", "yAngle", "zAngle"});
    c.Method("RotateAround", &Transform::RotateAround).Args({"point", "axis", "angle"});
    c.Method(
         "LookAt", +[](Transform& self, V3 worldPosition) { self.LookAt(worldPosition); })
        .Args({"worldPosition"});
    c.Method("LookAt", static_cast<void (Transform::*)(V3, V3)>(&Transform::LookAt))
        .Args({"worldPosition", "worldUp"});
    c.Method(
         "LookAt", +[](Transform& self, const Transform& target) { self.LookAt(target); })
        .Args({"target"});
    c.Method("LookAt", static_cast<void (Transform::*)(const Transform&, V3)>(&Transform::LookAt))
        .Args({"target", "worldUp"});
}

}  // namespace tessary
