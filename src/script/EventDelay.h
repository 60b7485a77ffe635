#pragma once
// EventDelay: script functions run once after a delay of scaled game time, `native.EventDelay`.
// The schedule is static; the component (placed once in a scene) advances it every frame, at most
// one pass per frame however many components exist.
//
// An action's waited time is the sum of the frame times of the passes since it was scheduled, so
// the schedule keeps one running clock and, per action, the clock value at which it is due:
//
//   clock ──► heap of (due, id) ──pop while due <= clock──► due ids, sorted by id (schedule order)
//             map id -> {action, time_, start}              ──► run each still scheduled, once
//
// A pass costs O(due actions · log pending), not O(pending). Actions that schedule or cancel during
// a pass never disturb it: the due set is taken before any action runs, actions scheduled during the
// pass wait for later passes, and an action cancelled by an earlier one in the same pass does not
// run. Heap entries of cancelled actions are swept every `cleartime` frames. Main thread only.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class EventDelay : public Behaviour {
    TESSARY_COMPONENT(EventDelay, Behaviour)

public:
    struct Item {
        LuaFunction action;
        double time_ = 0;
        double start = 0;  // the clock when scheduled: currenttime = clock - start
        int actionid = 0;
    };

    static inline int eventid = 0;
    static inline int cleartime = 30;  // frames between sweeps

    // Schedules `action` after `time` seconds (exactly 0 means 18 seconds); returns its id.
    static int Execute(LuaFunction action, double time);
    // Unschedules the action; unknown ids are ignored.
    static void Cancel(int actionid);

    // One pass over the schedule with that frame time (the per-frame step; tools and benchmarks).
    static void Advance(double deltaTime);
    static std::size_t PendingCount();
    // Seconds the action has waited, or -1 when it is not scheduled.
    static double WaitedTime(int actionid);
    // Forgets every scheduled action (a new script environment).
    static void Reset();

    static void Reflect(ClassBuilder<EventDelay>& c);

protected:
    void Update() override;
};

}  // namespace tessary
