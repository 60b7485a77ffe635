// The frame loop: the ten phases of FramePhase.h, the per-frame behaviour lists and phase handlers.
//
// Per-frame lists hold only behaviours that are started, enabled, active and override the callback
// (ComponentType flags), in the order they became eligible. Removal nulls the entry (O(1)); the list
// is compacted before its next walk. A walk visits the entries present when it began.
#include <algorithm>

#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"
#include "platform/scene/WorldBehaviourSteps.h"
#include "platform/trace/FrameTrace.h"

namespace tessary {
namespace {

// Trace event names of the phases (FramePhase order).
constexpr const char* kPhaseNames[kFramePhaseCount + 1] = {
    "None",       "Input",        "FixedStep", "Update",     "Tasks",  "Tweens",
    "LateUpdate", "CanvasUpdate", "Render",    "EndOfFrame", "Destroy"};

}  // namespace

// Runs one whole frame, phase by phase in a fixed order. phase_ stays other than None from the
// first RunPhase to the last line, so a callback that calls RunFrame is refused, and handler
// changes made by callbacks are put off until the next phase begins.
void World::RunFrame(double unscaledDeltaSeconds) {
    if (phase_ != FramePhase::None) {
        Log::Error("World::RunFrame cannot be called from inside a frame");
        return;
    }
    Scope scope(*this);
    // Held for the whole frame, so objects destroyed by a callback keep their memory while the
    // phases still hold raw pointers to them.
    DispatchGuard guard(*this);
    time_.BeginFrame(unscaledDeltaSeconds);
    const trace::Scope traced("frame", "Frame", "frame", time_.frameCount());
    RunPhase(FramePhase::Input, &World::PhaseInput);
    RunPhase(FramePhase::FixedStep, &World::PhaseFixedSteps);
    RunPhase(FramePhase::Update, &World::PhaseUpdate);
    RunPhase(FramePhase::Tasks, &World::PhaseTasks);
    RunPhase(FramePhase::Tweens, &World::PhaseNothing);
    RunPhase(FramePhase::LateUpdate, &World::PhaseLateUpdate);
    RunPhase(FramePhase::CanvasUpdate, &World::PhaseNothing);
    RunPhase(FramePhase::Render, &World::PhaseNothing);
    RunPhase(FramePhase::EndOfFrame, &World::PhaseEndOfFrame);
    RunPhase(FramePhase::Destroy, &World::PhaseDestroy);
    phase_ = FramePhase::None;
}

// Handlers with a negative order run before the built-in step, the others after it. Handler
// changes are merged once, before either walk, so a handler added during Input for Update still
// runs this frame, while one added for the phase in progress waits for the next frame.
void World::RunPhase(FramePhase phase, void (World::*builtIn)()) {
    const trace::Scope traced("frame", kPhaseNames[static_cast<int>(phase)]);
    phase_ = phase;
    MergeHandlers();
    if (phase == FramePhase::FixedStep) {
        (this->*builtIn)();  // runs the handlers once per step itself
        return;
    }
    RunHandlers(phase, true);
    (this->*builtIn)();
    RunHandlers(phase, false);
}

void World::PhaseInput() {
    input_.BeginFrame();
    injector_.ApplyDue(input_, time_.frameCount());
}

// May run several steps or none in a frame; with no step the FixedStep handlers don't run either.
// Start is called later, in Update, so a behaviour gets its first FixedUpdate in a later frame
// than its Start.
void World::PhaseFixedSteps() {
    while (time_.BeginFixedStep()) {
        RunHandlers(FramePhase::FixedStep, true);
        RunList<&Behaviour::FixedUpdate>(kFixedUpdateList);
        RunHandlers(FramePhase::FixedStep, false);
    }
    time_.EndFixedSteps();
}

// Starts come first because RunStarts puts the started behaviours on the lists, which gives them
// their first Update in the same frame.
void World::PhaseUpdate() {
    RunStarts();
    RunList<&Behaviour::Update>(kUpdateList);
}

void World::PhaseTasks() { tasks_.ResumeDue(); }

void World::PhaseLateUpdate() { RunList<&Behaviour::LateUpdate>(kLateUpdateList); }

void World::PhaseEndOfFrame() { tasks_.ResumeEndOfFrame(); }

void World::PhaseDestroy() {
    // Destroys requested while destroying (OnDestroy calling Destroy) are handled in the same phase,
    // within a bounded number of rounds.
    for (int round = 0; round < 64 && !pendingDestroys_.empty(); ++round) {
        const double now = time_.frameTime();
        std::vector<Handle<Object>> due;
        std::vector<PendingDestroy> later;
        for (const PendingDestroy& pending : pendingDestroys_) {
            if (TimeState::Reached(now, pending.due)) {
                due.push_back(pending.target);
            } else {
                later.push_back(pending);
            }
        }
        // Swapped before anything is destroyed: requests made by OnDestroy are then appended to
        // the live list and looked at in the next round, while those not yet due stay for a later
        // frame.
        pendingDestroys_.swap(later);
        if (due.empty()) break;
        for (const auto& target : due) {
            if (Object* object = target.TryGet()) DestroyImmediate(object);
        }
    }
}

// Handles only the entries queued at the beginning; those queued by a Start callback wait for the
// next frame. Entries are read by index because the queue may grow during the loop.
void World::RunStarts() {
    const std::size_t count = startQueue_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = startQueue_[i].TryGet();
        if (!b) continue;
        // Cleared even when the behaviour is skipped below, so that BecameLive can queue it again
        // once it is re-enabled.
        b->startQueued_ = false;
        if (!b->live_ || b->started_) continue;
        // Set before Start runs, so a behaviour that turns itself off and on inside Start goes to
        // the lists and not back into the queue.
        b->started_ = true;
        if (b->Type().Has(kHasStart)) detail::CallGuarded([&] { b->Start(); });
        // Start may have disabled or destroyed the behaviour. If it is already listed, AddToList
        // ignores the second call.
        if (b->live_ && !b->IsBeingDestroyed()) BecameLive(*b);
    }
    startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(count));
}

template <void (Behaviour::*Callback)()>
void World::RunList(ListKind kind) {
    CompactList(kind);
    CallbackList& list = lists_[kind];
    list.iterating = true;
    // Entries added during the walk lie beyond this count. With A, B, C listed, if A disables and
    // re-enables B, slot 1 becomes null and B moves to slot 3, so B misses this walk.
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = list.items[i];
        if (!b) continue;
        // Caught per entry, so one throwing callback doesn't stop the rest of the walk or leave
        // iterating set.
        try {
            (b->*Callback)();
        } catch (const std::exception& e) {
            Log::Error(e.what());
        } catch (...) {
            Log::Error("unknown exception in a callback");
        }
    }
    list.iterating = false;
}

void World::AddToList(ListKind kind, Behaviour& b) {
    if (b.listIndex_[kind] >= 0) return;
    CallbackList& list = lists_[kind];
    b.listIndex_[kind] = static_cast<int>(list.items.size());
    list.items.push_back(&b);
}

// Leaves a null instead of shifting entries, so a walk in progress keeps its positions and the
// other stored indices stay right.
void World::RemoveFromList(ListKind kind, Behaviour& b) {
    const int index = b.listIndex_[kind];
    if (index < 0) return;
    CallbackList& list = lists_[kind];
    list.items[static_cast<std::size_t>(index)] = nullptr;
    ++list.holes;
    b.listIndex_[kind] = -1;
}

// Closes the gaps in place, keeping the order: A, null, C becomes A, C, and C's index goes from 2
// to 1. Does nothing during a walk, whose positions would shift.
void World::CompactList(ListKind kind) {
    CallbackList& list = lists_[kind];
    if (list.holes == 0 || list.iterating) return;
    std::size_t kept = 0;
    for (Behaviour* b : list.items) {
        if (!b) continue;
        b->listIndex_[kind] = static_cast<int>(kept);
        list.items[kept++] = b;
    }
    list.items.resize(kept);
    list.holes = 0;
}

// ---- phase handlers

PhaseHandlerId World::AddPhaseHandler(FramePhase phase, PhaseHandler handler, int order) {
    if (phase == FramePhase::None || !handler) {
        Log::Error("AddPhaseHandler: a phase (Input..Destroy) and a handler are required");
        return {};
    }
    auto entry = std::make_unique<HandlerEntry>();
    entry->id = nextHandlerId_++;
    entry->phase = phase;
    entry->order = order;
    entry->fn = std::move(handler);
    const PhaseHandlerId id{entry->id};
    addedHandlers_.push_back(std::move(entry));
    handlersChanged_ = true;
    // Inside a frame RunHandlers may be walking these lists, so the merge is left to the next
    // RunPhase.
    if (phase_ == FramePhase::None) MergeHandlers();
    return id;
}

// Only marks the entry. It is skipped from then on, even in the current walk, but its function
// object lives until the merge, so a handler can remove itself while running. An unknown id
// changes nothing.
void World::RemovePhaseHandler(PhaseHandlerId id) {
    for (auto& list : handlers_) {
        for (auto& entry : list) {
            if (entry->id == id.id) entry->removed = true;
        }
    }
    for (auto& entry : addedHandlers_) {
        if (entry->id == id.id) entry->removed = true;
    }
    handlersChanged_ = true;
    if (phase_ == FramePhase::None) MergeHandlers();
}

void World::MergeHandlers() {
    if (!handlersChanged_) return;
    handlersChanged_ = false;
    for (auto& entry : addedHandlers_) {
        auto& list = handlers_[static_cast<int>(entry->phase)];
        // Stable by order: after every entry with an order <= the new one.
        auto at = std::upper_bound(list.begin(), list.end(), entry->order,
                                   [](int order, const auto& e) { return order < e->order; });
        // With orders -1, 0, 5 present, a new 0 lands just before the 5. An entry removed before
        // its first merge is inserted here and erased below.
        list.insert(at, std::move(entry));
    }
    addedHandlers_.clear();
    for (auto& list : handlers_) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e->removed; }),
                   list.end());
    }
}

void World::RunHandlers(FramePhase phase, bool before) {
    auto& list = handlers_[static_cast<int>(phase)];
    for (const auto& entry : list) {
        if (entry->removed || (entry->order < 0) != before) continue;
        detail::CallGuarded([&] { entry->fn(*this); });
    }
}

}  // namespace tessary
