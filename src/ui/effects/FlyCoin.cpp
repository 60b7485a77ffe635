/*
 * Runs the flight as a small state machine driven by Update. NextHop takes one waypoint and starts
 * a tween, the tween's kill callback clears _isTween, and the following Update takes the next
 * waypoint. An empty queue ends the flight for good, so at least one waypoint should be queued
 * before StartTween.
 */
#include "ui/effects/FlyCoin.h"

#include <algorithm>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITweens.h"

namespace tessary {

// The lookup is repeated when the cached handle no longer resolves, and a failed lookup is not
// remembered as final.
RectTransform* FlyCoin::CacheRectTransform() {
    if (RectTransform* rect = _cacheRectTransform.TryGet()) return rect;
    RectTransform* rect = RectTransform::Of(transform());
    _cacheRectTransform = rect ? Handle<RectTransform>(rect) : Handle<RectTransform>();
    return rect;
}

void FlyCoin::AddEndPoint(Vector2 tartPoint, float time, float waitTime) {
    _flyQueue.push_back(FlyData{time, waitTime, Vector3(tartPoint.x, tartPoint.y, 0.0f)});
}

void FlyCoin::StartTween() {
    if (_isStart) return;
    _isStart = true;
    NextHop();
}

void FlyCoin::Update() {
    if (_isStart && !_isTween) NextHop();
}

void FlyCoin::NextHop() {
    // The end action may call StartTween again, and Update may still run before the object is
    // gone; this check keeps the ending from running twice.
    if (ended_) return;
    if (_flyQueue.empty()) {
        ended_ = true;
        _isStart = false;
        // Moved out first: the action may replace or clear endAction, or destroy the icon.
        const std::function<void()> action = std::move(endAction);
        endAction = nullptr;
        if (action) action();
        // Comes after the action, so the action can still use the icon.
        Destroy(sceneObject());
        return;
    }
    // Copied, because pop_front destroys the queue's element.
    const FlyData hop = _flyQueue.front();
    _flyQueue.pop_front();
    RectTransform* rect = CacheRectTransform();
    // _isTween stays false here, so Update takes the next hop one frame later. With three hops
    // queued, StartTween uses up the first and the third Update after it ends the flight, whatever
    // their times.
    if (!rect) {
        // Not a layout rectangle: nothing to move, the hop counts as flown.
        return;
    }
    // Set before the tween exists, so that a kill callback arriving early would not be
    // overwritten.
    _isTween = true;
    // The tween can outlive the icon, so the callback holds a handle and does nothing once the
    // icon is gone.
    const Handle<FlyCoin> self(this);
    // Cleared when the tween ends for any reason, so a hop killed by other code does not stall
    // the flight.
    TweenAnchorPos(rect, Vector2(hop.position.x, hop.position.y), std::max(0.0f, hop.time))
        .SetDelay(std::max(0.0f, hop.waitTime))
        .OnKill([self] {
            if (FlyCoin* coin = self.TryGet()) coin->_isTween = false;
        });
}

void FlyData::Reflect(ClassBuilder<FlyData>& c) {
    c.ValueType().Doc("One hop of a FlyCoin flight.");
    c.Constructor<>();
    c.Field("time", &FlyData::time).Doc("seconds of the move");
    c.Field("waitTime", &FlyData::waitTime).Doc("seconds before it starts");
    c.Field("position", &FlyData::position).Doc("target anchored position (z 0)");
}

void FlyCoin::Reflect(ClassBuilder<FlyCoin>& c) {
    c.Doc("Flies an icon through queued waypoints, then runs its end action and destroys it.");
    c.Method("AddEndPoint", &FlyCoin::AddEndPoint).Args({"tartPoint", "time", "waitTime"});
    c.Method("AddEndAction", +[](FlyCoin& f, LuaFunction action) {
         if (!action) {
             f.AddEndAction(nullptr);
             return;
         }
         // The script function is released right after its call, which is enough because the
         // flight runs its end action at most once.
         f.AddEndAction([action]() mutable {
             action.Call();
             action.Release();
         });
     }).Args({"action"});
    c.Method("StartTween", &FlyCoin::StartTween);
    c.Property("CacheRectTransform", +[](const FlyCoin& f) {
        return Handle<RectTransform>(RectTransform::Of(f.transform()));
    });
    c.Property("QueuedCount", &FlyCoin::QueuedCount).Doc("hops still waiting");
}

}  // namespace tessary
