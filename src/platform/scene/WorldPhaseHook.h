#pragma once
// Keeps one frame-phase handler installed in each world that has at least one user (an enabled
// camera, an enabled event system...). Users Acquire when they become enabled and Release when
// they stop; the last release removes the handler, so a destroyed world is never referenced.
// (Engine-internal: the cameras and the event systems each keep one.)
#include <vector>

#include "platform/scene/World.h"

namespace tessary::detail {

class WorldPhaseHook {
public:
    using Run = void (*)(World& world);

    WorldPhaseHook(FramePhase phase, int order, Run run) : phase_(phase), order_(order), run_(run) {}

    void Acquire(World& world) {
        for (Entry& e : entries_) {
            if (e.world == &world) {
                ++e.users;
                return;
            }
        }
        const Run run = run_;
        entries_.push_back({&world,
                            world.AddPhaseHandler(
                                phase_, [run](World& w) { run(w); }, order_),
                            1});
    }

    void Release(World& world) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].world != &world) continue;
            if (--entries_[i].users == 0) {
                world.RemovePhaseHandler(entries_[i].id);
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }

    bool Installed(const World& world) const {
        for (const Entry& e : entries_) {
            if (e.world == &world) return true;
        }
        return false;
    }

private:
    struct Entry {
        World* world;
        PhaseHandlerId id;
        int users;
    };
    FramePhase phase_;
    int order_;
    Run run_;
    std::vector<Entry> entries_;
};

}  // namespace tessary::detail
