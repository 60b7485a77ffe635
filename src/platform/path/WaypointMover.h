#pragma once
// WaypointMover: moves its object along a WaypointPath at `speed` units per second (scaled time),
// from waypoint `startPoint`, along straight legs or the path's curve (`curved`, by default the
// path's own mode when the path is assigned), once to the last waypoint or round and round
// (loop: after the last waypoint the leg back to waypoint 0). The object faces its direction of
// travel; rotation locks keep chosen Euler angles (X, Y, Z) or the whole rotation (W) unchanged.
//
// Waypoint events: currentPoint starts at startPoint; each time the object reaches a waypoint it
// becomes that index and every handler is called with it, in the order added, once per waypoint
// reached, also for several waypoints passed within one frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class WaypointPath;

class WaypointMover : public Behaviour {
    TESSARY_COMPONENT(WaypointMover, Behaviour)

public:
    enum LoopType { Once = 0, Loop = 1 };
    enum RotationLock : int { LockNone = 0, LockX = 1, LockY = 2, LockZ = 4, LockW = 8 };

    float speed = 1.0f;
    int startPoint = 0;
    int loopType = Once;
    bool curved = false;
    int rotationLock = LockNone;

    // Assigns the path and starts moving from startPoint (placing the object there); curved takes
    // the path's mode. Null stops.
    void SetPath(WaypointPath* path);
    WaypointPath* path() const { return path_.TryGet(); }
    bool isMoving() const { return moving_; }
    void Stop() { moving_ = false; }
    int currentPoint() const { return current_; }

    using Handler = std::function<void(int)>;
    int AddWaypointChanged(Handler handler);
    void RemoveWaypointChanged(int id);
    int AddWaypointChangedLua(LuaFunction fn);

    // Moves as a frame of `seconds` does.
    void Advance(float seconds);

    static void Reflect(ClassBuilder<WaypointMover>& c);

protected:
    void Update() override;

private:
    void Reach(int index);
    void Face(const Vector3& direction);
    float LegLength(int leg) const;

    Handle<WaypointPath> path_;
    bool moving_ = false;
    int leg_ = 0;        // moving from waypoint leg_ to the next
    float along_ = 0.0f; // distance covered on the current leg
    int current_ = -1;
    int nextHandlerId_ = 1;
    std::vector<std::pair<int, Handler>> handlers_;
};

}  // namespace tessary
