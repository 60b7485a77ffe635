#pragma once
// UIMarqueeLogic: the prize-wheel marquee. A highlight marker (MoveAnchor) steps round a ring of
// anchors (PathAnchors): slowly for ever while idle, or, on request, a spin of fast steps followed by
// the slowing waits that stops exactly on a chosen position and then calls back into the scripts.
//
// A spin from position c to target t on a ring of L with M = default_moveCount and k slowing waits
// takes F = M + t - ((M + c) mod L) - k fast steps. F + k is congruent to t - c modulo L, so the
// marker always lands on t; a negative F (a short spin) is raised by whole rings until it is not
// negative, so the slowing steps never end early on a wrong slot. Both loops are resumable tasks
// of the component: starting one stops the other. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaTable.h"
#include "platform/tasks/Task.h"

namespace tessary {

class RectTransform;

// A per-ring-size override of the spin settings.
struct MarqueeCustomConfig {
    int pathCount = 0;
    std::vector<float> decelerate_interval;
    int default_moveCount = 0;

    friend bool operator==(const MarqueeCustomConfig&, const MarqueeCustomConfig&) = default;
    static void Reflect(ClassBuilder<MarqueeCustomConfig>& c);
};

class UIMarqueeLogic : public Behaviour {
    TESSARY_COMPONENT(UIMarqueeLogic, Behaviour)

public:
    static void Reflect(ClassBuilder<UIMarqueeLogic>& c);

    // The ring from a script table of layout rectangles keyed 1..n; picks the configuration for n.
    void SetPathAnchors(const LuaTable& table);
    // The same from native code.
    void SetPathAnchors(std::vector<Handle<RectTransform>> anchors);
    void SetNormalLoop(int index);
    void SetExpediteLoop(int targetIndex, LuaFunction onFinish);
    void StopCoroutine();
    int GetCurrentIndex() const { return current_index; }

    // Fast steps of a spin from the current position to targetIndex (never negative).
    std::int64_t FastStepCount(int targetIndex) const;
    bool IsRunning() const;

    Handle<RectTransform> MoveAnchor;
    std::vector<Handle<RectTransform>> PathAnchors;
    float normal_interval = 1.0f;
    float expedite_interval = 0.02f;
    std::vector<float> decelerate_interval{0.5f, 0.5f, 0.6f, 0.7f};
    int default_moveCount = 16;
    float default_delayTime = 0.1f;
    std::vector<MarqueeCustomConfig> marqueeConfigs;
    int current_index = 0;
    TaskHandle current_coroutine;

private:
    void ApplyConfigFor(int ringLength);
    void Step();
    void PlaceMarker();
    Task IdleLoop();
    Task Spin(std::int64_t fastSteps, std::vector<float> slowWaits, LuaFunction onFinish);
};

}  // namespace tessary
