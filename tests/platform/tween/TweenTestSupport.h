#pragma once
// Shared helpers for the tween tests: a manager with a float property and an event log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/TweenManager.h"

namespace tessary::tween_test {

// Collects callback names in firing order.
struct EventLog {
    std::vector<std::string> events;

    TweenCallback Record(std::string name) {
        return [this, name = std::move(name)] { events.push_back(name); };
    }
    template <class Handle>
    void Watch(Handle& t, const std::string& prefix = "") {
        t.OnStart(Record(prefix + "start"))
            .OnUpdate(Record(prefix + "update"))
            .OnStepComplete(Record(prefix + "step"))
            .OnComplete(Record(prefix + "complete"))
            .OnKill(Record(prefix + "kill"));
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e == name ? 1 : 0;
        return n;
    }
    void Clear() { events.clear(); }
};

class TweenFixture : public ::testing::Test {
protected:
    // A linear float tween of x from its current value to `end`.
    Tweener Linear(float end, float duration) {
        return manager.To([this] { return x; }, [this](float v) { x = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    void Step(double dt, int times = 1) {
        for (int i = 0; i < times; ++i) manager.Update(dt, dt);
    }

    TweenManager manager;
    float x = 0.0f;
    EventLog log;
};

}  // namespace tessary::tween_test
