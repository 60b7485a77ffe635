#pragma once
// FlyCoin: flies one icon through a queue of anchored-position waypoints, then runs its end
// action (once) and destroys itself. Each hop waits `waitTime`, then moves for `time`; the next hop
// follows one frame after a hop ends, so hops appended during the flight are flown too.
#include <deque>
#include <functional>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class RectTransform;

struct FlyData {
    float time = 0.0f;
    float waitTime = 0.0f;
    Vector3 position;

    friend bool operator==(const FlyData&, const FlyData&) = default;
    static void Reflect(ClassBuilder<FlyData>& c);
};

class FlyCoin : public Behaviour {
    TESSARY_COMPONENT(FlyCoin, Behaviour)

public:
    static void Reflect(ClassBuilder<FlyCoin>& c);

    void AddEndPoint(Vector2 tartPoint, float time, float waitTime);
    void AddEndAction(std::function<void()> action) { endAction = std::move(action); }
    void StartTween();
    RectTransform* CacheRectTransform();
    int QueuedCount() const { return static_cast<int>(_flyQueue.size()); }

    Handle<RectTransform> _cacheRectTransform;
    std::deque<FlyData> _flyQueue;
    bool _isTween = false;
    bool _isStart = false;
    std::function<void()> endAction;

protected:
    void Update() override;

private:
    void NextHop();
    bool ended_ = false;
};

}  // namespace tessary
