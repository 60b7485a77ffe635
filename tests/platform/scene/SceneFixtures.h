#pragma once
// Shared test components: a Recorder that journals every lifecycle callback as "<object>.<callback>",
// and small behaviours used across the scene tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary::testing {

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    // Lines containing `fragment`, in order.
    std::vector<std::string> Filter(const std::string& fragment) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.find(fragment) != std::string::npos) out.push_back(l);
        }
        return out;
    }
    void Clear() { lines.clear(); }
};

inline Journal& TheJournal() {
    static Journal journal;
    return journal;
}

class Recorder : public Behaviour {
    TESSARY_COMPONENT(Recorder, Behaviour)

public:
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;
    int updates = 0;
    int fixedUpdates = 0;
    bool journalFixed = false;  // FixedUpdate lines only when asked (0.1 s frames run five steps)

    void Note(const char* what) { TheJournal().Add(name() + "." + what); }

protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        ++fixedUpdates;
        if (journalFixed) Note("FixedUpdate");
    }
    void Update() override {
        ++updates;
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Overrides nothing per frame: must never enter the per-frame lists.
class Passive : public Behaviour {
    TESSARY_COMPONENT(Passive, Behaviour)

public:
    int value = 0;
};

// A test world with a manual clock, current for the duration of the fixture.
struct WorldFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};

    WorldFixture() { TheJournal().Clear(); }
    void Frame(double dt = 0.1, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            world.RunFrame(dt);
        }
    }
};

}  // namespace tessary::testing
