/*
 * Moves an object along the legs of a path by a distance budget per frame and tells handlers about
 * waypoints passed. SetPath resets the progress and places the object; Update feeds frame time to
 * Advance, which spends the budget leg by leg, calls Reach at waypoints and then sets position and
 * facing. leg_ and along_ carry the progress between frames. Handlers may stop or re-route the
 * mover, so Advance checks its state again before going on to another leg.
 */
#include "platform/path/WaypointMover.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/path/WaypointPath.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {
constexpr int kCurveSamples = 16;
}

void WaypointMover::SetPath(WaypointPath* path) {
    path_ = path;
    moving_ = false;
    if (!path) return;
    const int n = path->count();
    if (n == 0) return;
    const int start = std::clamp(startPoint, 0, n - 1);
    curved = path->curved;
    leg_ = start;
    along_ = 0.0f;
    current_ = start;
    transform()->SetPosition(path->GetWaypoint(start));
    // Once needs a waypoint ahead of the start, Loop just two waypoints in all: with 3 waypoints
    // and start 2, Once stays put and Loop takes the leg back to 0.
    moving_ = n >= 2 && (loopType == Loop || start < n - 1);
}

int WaypointMover::AddWaypointChanged(Handler handler) {
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // handler.
    const int id = nextHandlerId_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

void WaypointMover::RemoveWaypointChanged(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; }),
                    handlers_.end());
}

int WaypointMover::AddWaypointChangedLua(LuaFunction fn) {
    return AddWaypointChanged([fn = std::move(fn)](int index) { fn.Call(index); });
}

void WaypointMover::Reach(int index) {
    // Set before the calls so that a handler reading currentPoint sees the new index. As the loop
    // runs over a copy, a handler removed by an earlier one is still called this time, and one
    // just added waits for the next waypoint.
    current_ = index;
    const auto handlers = handlers_;  // a handler may add or remove handlers
    for (const auto& h : handlers)
        if (h.second) h.second(index);
}

// Needs a live path, which Advance has checked. A curve is measured as 16 chords at equal steps of
// t, the same samples Advance walks to place the object, so both agree on the length.
float WaypointMover::LegLength(int leg) const {
    const WaypointPath* p = path_.TryGet();
    const bool closed = loopType == Loop;
    if (!curved) return Vector3::Distance(p->Evaluate(leg, 0, closed), p->Evaluate(leg, 1, closed));
    float length = 0.0f;
    Vector3 prev = p->Evaluate(leg, 0, closed);
    for (int i = 1; i <= kCurveSamples; ++i) {
        const Vector3 next = p->Evaluate(leg, static_cast<float>(i) / kCurveSamples, closed);
        length += Vector3::Distance(prev, next);
        prev = next;
    }
    return length;
}

void WaypointMover::Face(const Vector3& direction) {
    // A move shorter than about 1e-5 units gives no usable direction, so the rotation stays as it
    // is.
    if ((rotationLock & LockW) || direction.sqrMagnitude() < 1e-10f) return;
    Transform* t = transform();
    Vector3 euler = Quaternion::LookRotation(direction).eulerAngles();
    const Vector3 old = t->eulerAngles();
    if (rotationLock & LockX) euler.x = old.x;
    if (rotationLock & LockY) euler.y = old.y;
    if (rotationLock & LockZ) euler.z = old.z;
    t->SetEulerAngles(euler);
}

void WaypointMover::Advance(float seconds) {
    WaypointPath* p = path_.TryGet();
    // The negated comparisons refuse NaN as well as zero and negative values.
    if (!moving_ || !p || !(seconds > 0.0f) || !(speed > 0.0f)) return;
    const int n = p->count();
    const bool closed = loopType == Loop;
    if (n < 2) {
        moving_ = false;
        return;
    }
    leg_ = std::clamp(leg_, 0, n - 1);
    const Vector3 before = transform()->position();
    float budget = speed * seconds;
    // Legs of length 0 are passed at once; the cap keeps a degenerate loop from spinning for ever.
    for (int guard = 0; budget > 0.0f && guard < 4 * n + 1000; ++guard) {
        const float length = LegLength(leg_);
        // With 0.5 of a leg of length 1 covered and a budget of 3, the leg takes 0.5 and 2.5
        // carries over. A budget that ends exactly on a waypoint counts as reaching it.
        if (along_ + budget < length) {
            along_ += budget;
            budget = 0.0f;
            break;
        }
        budget -= length - along_;
        along_ = 0.0f;
        const int reached = (leg_ + 1) % n;
        if (!closed && reached == n - 1) {
            transform()->SetPosition(p->GetWaypoint(n - 1));
            Face(transform()->position() - before);
            // Cleared before Reach, so that when a handler assigns a path, the moving_ value set
            // by SetPath stays.
            moving_ = false;
            Reach(reached);
            return;
        }
        leg_ = reached;
        Reach(reached);
        if (!moving_ || path_.TryGet() != p) return;  // a handler stopped or re-routed the mover
    }
    // Position on the leg: the curve by arc length through its samples.
    const float length = LegLength(leg_);
    float t = length > 0.0f ? along_ / length : 0.0f;
    if (curved && length > 0.0f) {
        float walked = 0.0f;
        Vector3 prev = p->Evaluate(leg_, 0, closed);
        for (int i = 1; i <= kCurveSamples; ++i) {
            const Vector3 next = p->Evaluate(leg_, static_cast<float>(i) / kCurveSamples, closed);
            const float d = Vector3::Distance(prev, next);
            if (walked + d >= along_) {
                // Interpolates inside the chord: with along_ 2.5, walked 2 and a third chord of
                // length 1, t is (2 + 0.5) / 16 = 0.156.
                t = (static_cast<float>(i - 1) + (d > 0.0f ? (along_ - walked) / d : 0.0f)) / kCurveSamples;
                break;
            }
            walked += d;
            prev = next;
        }
    }
    const Vector3 position = p->Evaluate(leg_, t, closed);
    transform()->SetPosition(position);
    Face(position - before);
}

void WaypointMover::Update() { Advance(static_cast<float>(world()->time().deltaTime())); }

void WaypointMover::Reflect(ClassBuilder<WaypointMover>& c) {
    c.Doc("Moves its object along a waypoint path and reports each waypoint reached.");
    c.Field("speed", &WaypointMover::speed).Doc("units per second");
    c.Field("startPoint", &WaypointMover::startPoint);
    c.Field("loopType", &WaypointMover::loopType).Doc("0 once, 1 loop");
    c.Field("curved", &WaypointMover::curved);
    c.Field("rotationLock", &WaypointMover::rotationLock).Doc("flags: 1 X, 2 Y, 4 Z angles kept, 8 no turning");
    c.Property("path", &WaypointMover::path, &WaypointMover::SetPath).Usage(kUsageScript)
        .Doc("assigning starts from startPoint; nil stops");
    c.Property("isMoving", &WaypointMover::isMoving);
    c.Property("currentPoint", &WaypointMover::currentPoint);
    c.Method("Stop", &WaypointMover::Stop);
    c.Method("AddWaypointChanged", &WaypointMover::AddWaypointChangedLua)
        .Args({"handler"})
        .Doc("calls handler(index) at each waypoint reached; returns an id for RemoveWaypointChanged");
    c.Method("RemoveWaypointChanged", &WaypointMover::RemoveWaypointChanged).Args({"id"});
}

}  // namespace tessary
