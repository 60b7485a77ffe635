/*
 * Moves a highlight marker round a ring of anchors, either idling without end or running a timed
 * spin that ends on a requested slot and calls a script back. SetPathAnchors comes first: it
 * stores the ring and picks the spin settings for its length. SetNormalLoop and SetExpediteLoop
 * then stop the running task and start IdleLoop or Spin, which both advance current_index through
 * Step. The two loops share the handle current_coroutine, so one replaces the other.
 */
#include "ui/marquee/UIMarqueeLogic.h"

#include <algorithm>
#include <utility>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/script/LuaValue.h"
#include "platform/tasks/Waits.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

void UIMarqueeLogic::SetPathAnchors(const LuaTable& table) {
    std::vector<Handle<RectTransform>> anchors;
    if (!table) {
        Log::Warning("UIMarqueeLogic.SetPathAnchors: no table given, the ring is empty");
    } else {
        const std::int64_t n = std::max<std::int64_t>(0, table.Length());
        // Slots start as empty handles, so a hole in the table keeps its place in the ring: the
        // marker stands still for that step while current_index moves on.
        anchors.resize(static_cast<std::size_t>(n));
        table.ForEach([&](const LuaValue& key, const LuaValue& value) {
            if (!key.IsNumber()) return;
            // Script keys count from 1: key 3 fills slot 2, and keys 0 and n + 1 are dropped.
            const std::int64_t slot = key.AsInteger() - 1;
            if (slot < 0 || slot >= n) return;
            if (auto rect = value.To<Handle<RectTransform>>()) anchors[static_cast<std::size_t>(slot)] = *rect;
        });
    }
    SetPathAnchors(std::move(anchors));
}

void UIMarqueeLogic::SetPathAnchors(std::vector<Handle<RectTransform>> anchors) {
    PathAnchors = std::move(anchors);
    const int n = static_cast<int>(PathAnchors.size());
    // A position that still fits the new ring is kept; otherwise the marker restarts from slot 0.
    if (current_index < 0 || current_index >= n) current_index = 0;
    ApplyConfigFor(n);
}

void UIMarqueeLogic::ApplyConfigFor(int ringLength) {
    // The smallest pathCount seen so far decides: an entry applies while that minimum still
    // covers the ring, and the last entry that applies wins.
    int smallest = 999;
    // With pathCounts 20, 12, 16 in that order and a ring of 14, the first entry applies, then the
    // minimum falls to 12 and the 16 is refused, so larger rings belong first. If no entry
    // applies, the settings in force stay.
    for (const MarqueeCustomConfig& config : marqueeConfigs) {
        smallest = std::min(smallest, config.pathCount);
        if (smallest >= ringLength) {
            default_moveCount = config.default_moveCount;
            decelerate_interval = config.decelerate_interval;
        }
    }
}

void UIMarqueeLogic::Step() {
    const int n = static_cast<int>(PathAnchors.size());
    if (n == 0) return;
    current_index = current_index + 1 >= n ? 0 : current_index + 1;
    PlaceMarker();
}

void UIMarqueeLogic::PlaceMarker() {
    if (current_index < 0 || current_index >= static_cast<int>(PathAnchors.size())) return;
    RectTransform* marker = MoveAnchor.TryGet();
    RectTransform* anchor = PathAnchors[static_cast<std::size_t>(current_index)].TryGet();
    if (marker && anchor) marker->SetAnchoredPosition(anchor->anchoredPosition());
}

bool UIMarqueeLogic::IsRunning() const { return IsCoroutineRunning(current_coroutine); }

void UIMarqueeLogic::StopCoroutine() {
    // Qualified, because this method hides the base method of the same name.
    if (IsCoroutineRunning(current_coroutine)) Behaviour::StopCoroutine(current_coroutine);
    current_coroutine = {};
}

void UIMarqueeLogic::SetNormalLoop(int index) {
    StopCoroutine();
    // An index outside the ring, such as -1, keeps the current slot, so idling can resume where a
    // spin stopped.
    if (index >= 0 && index < static_cast<int>(PathAnchors.size())) current_index = index;
    PlaceMarker();
    if (PathAnchors.empty()) return;  // nothing to step round
    current_coroutine = StartCoroutine(IdleLoop());
}

std::int64_t UIMarqueeLogic::FastStepCount(int targetIndex) const {
    const std::int64_t ring = static_cast<std::int64_t>(PathAnchors.size());
    if (ring == 0) return 0;
    const std::int64_t moves = default_moveCount;
    const std::int64_t slow = static_cast<std::int64_t>(decelerate_interval.size());
    const std::int64_t phase = ((moves + current_index) % ring + ring) % ring;
    // Ring 12, 16 moves, 4 slowing waits, from slot 3 to slot 5: phase is 7, fast is 16 + 5 - 7 -
    // 4 = 10, and 3 + 10 + 4 = 17 is slot 5.
    std::int64_t fast = moves + targetIndex - phase - slow;
    // Whole rings keep the landing slot: raise a short spin to the first count that is not negative.
    if (fast < 0) fast += ((-fast + ring - 1) / ring) * ring;
    return fast;
}

void UIMarqueeLogic::SetExpediteLoop(int targetIndex, LuaFunction onFinish) {
    StopCoroutine();
    const int ring = static_cast<int>(PathAnchors.size());
    if (ring == 0) {
        Log::Warning("UIMarqueeLogic.SetExpediteLoop: the ring has no anchors, the spin ends at once");
        // An empty ring calls back before this method returns, whereas a target outside the ring
        // drops the callback uncalled.
        if (onFinish) onFinish.Call();
        onFinish.Release();
        return;
    }
    if (targetIndex < 0 || targetIndex >= ring) {
        Log::ErrorF("UIMarqueeLogic.SetExpediteLoop: target {0} is not a ring position (0 to {1})", targetIndex,
                    ring - 1);
        onFinish.Release();
        return;
    }
    // The task takes its own copy of the waits, so new settings during a spin cannot change its
    // number of steps.
    current_coroutine = StartCoroutine(Spin(FastStepCount(targetIndex), decelerate_interval, std::move(onFinish)));
}

Task UIMarqueeLogic::IdleLoop() {
    for (;;) {
        // Waiting before the step lets the marker rest one interval on its starting slot.
        co_await Seconds{normal_interval};
        Step();
    }
}

Task UIMarqueeLogic::Spin(std::int64_t fastSteps, std::vector<float> slowWaits, LuaFunction onFinish) {
    for (std::int64_t i = 0; i < fastSteps; ++i) {
        co_await Seconds{expedite_interval};
        Step();
    }
    for (const float wait : slowWaits) {
        co_await Seconds{wait};
        Step();
    }
    co_await Seconds{default_delayTime};
    // Cleared before the callback, which may start a new loop: that loop must not stop this task
    // from within, and its handle must not be wiped afterwards.
    current_coroutine = {};
    if (onFinish) onFinish.Call();
    onFinish.Release();
}

void MarqueeCustomConfig::Reflect(ClassBuilder<MarqueeCustomConfig>& c) {
    c.ValueType().Doc("Spin settings used on rings of at most pathCount anchors.");
    c.Constructor<>();
    c.Field("pathCount", &MarqueeCustomConfig::pathCount);
    c.Field("decelerate_interval", &MarqueeCustomConfig::decelerate_interval);
    c.Field("default_moveCount", &MarqueeCustomConfig::default_moveCount);
}

void UIMarqueeLogic::Reflect(ClassBuilder<UIMarqueeLogic>& c) {
    c.Doc("A marker stepping round a ring of anchors: idle loop, or a spin that stops on a chosen slot.");
    c.Field("MoveAnchor", &UIMarqueeLogic::MoveAnchor).Doc("the highlight marker");
    c.Field("PathAnchors", &UIMarqueeLogic::PathAnchors).Doc("the ring, in ring order");
    c.Field("normal_interval", &UIMarqueeLogic::normal_interval).Doc("seconds between idle steps");
    c.Field("expedite_interval", &UIMarqueeLogic::expedite_interval).Doc("seconds between fast steps");
    c.Field("decelerate_interval", &UIMarqueeLogic::decelerate_interval).Doc("waits of the slowing steps");
    c.Field("default_moveCount", &UIMarqueeLogic::default_moveCount).Doc("nominal steps of a spin");
    c.Field("default_delayTime", &UIMarqueeLogic::default_delayTime).Doc("pause before the spin's callback");
    c.Field("marqueeConfigs", &UIMarqueeLogic::marqueeConfigs).Doc("per-ring-size overrides");
    c.Field("current_index", &UIMarqueeLogic::current_index).Doc("the marker's ring position");
    c.Method("SetPathAnchors", +[](UIMarqueeLogic& m, LuaTable table) { m.SetPathAnchors(table); })
        .Args({"anchors"});
    c.Method("SetNormalLoop", &UIMarqueeLogic::SetNormalLoop).Args({"index"});
    c.Method("SetExpediteLoop", &UIMarqueeLogic::SetExpediteLoop).Args({"targetIndex", "onFinish"});
    c.Method("StopCoroutine", +[](UIMarqueeLogic& m) { m.StopCoroutine(); });
    c.Method("GetCurrentIndex", &UIMarqueeLogic::GetCurrentIndex);
    // Scripts see a boolean under this name, not the task handle.
    c.Property("current_coroutine", +[](const UIMarqueeLogic& m) { return m.IsRunning(); })
        .Doc("true while a loop runs");
}

}  // namespace tessary
