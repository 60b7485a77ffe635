#pragma once
// TaskScheduler: runs the resumable tasks and timed invocations of one world.
//
// A task's life:
//
//   Start() ──► running ──co_await──► parked(wait) ──due in a pass──► running ──► ... ──► finished
//                  │                       │                                              ▲
//                  └── body returns ───────┼──────────────────────────────────────────────┤
//                                          └── Stop / StopAll(owner) ─► frame destroyed ──┘
//
// Start runs the task synchronously up to its first wait. Waits are resumed by two passes that the
// world calls once per frame:
//
//   frame phase 4  ResumeDue()        NextFrame, Seconds, RealSeconds, Until, WaitWhile, operations;
//                                     then the timed invocations (Invoke / InvokeRepeating)
//   frame phase 9  ResumeEndOfFrame() EndOfFrame
//
// Exact rules (frame = TimeState::frameCount(), time = the frame's scaled time):
//   - a wait registered during frame N is first checked in frame N + 1; in particular NextFrame
//     resumes in the next frame's phase 4 and Seconds{0} also waits one frame;
//   - Seconds{s} registered at time t resumes in the first later frame whose time reached t + s;
//     RealSeconds{s} does the same on real time since start-up, read live from the clock;
//   - Until / WaitWhile / an operation are tested when awaited (no wait at all when already
//     satisfied) and then once per later frame;
//   - EndOfFrame registered before a frame's phase 9 resumes in that phase 9; registered during
//     phase 9 it resumes in the next one;
//   - tasks are resumed in the order they were started; a task started during a pass runs its first
//     slice at once and is not resumed again in that pass;
//   - "reached" allows TimeState::kTolerance (1e-9 s) of rounding.
// Timed invocations follow the same rules: Invoke(fn, d) at time t runs fn in phase 4 of the first
// later frame whose time reached t + d; InvokeRepeating then re-arms at due + interval, running at
// most once per frame (a long frame is caught up one call per frame, keeping the cadence).
//
// Stopping: Stop/StopAll destroy the coroutine frames (and every nested child frame) at once; a task
// that stops itself, or is stopped while it runs, is destroyed when it next suspends. An exception
// escaping a root task is logged as an error and ends that task only.
//
// Owners: every task and invocation carries an owner key (a host's instance id; 0 = none) so a host
// can stop all of its work at once. The scheduler knows nothing of scene objects.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/tasks/Task.h"
#include "platform/time/TimeState.h"

namespace tessary {

using TaskOwner = std::uint64_t;

// Identifies a started task. A null handle (id 0) is returned when nothing was started.
struct TaskHandle {
    std::uint64_t id = 0;
    bool IsNull() const { return id == 0; }
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const TaskHandle&, const TaskHandle&) = default;
};

// Identifies a timed invocation.
struct InvokeHandle {
    std::uint64_t id = 0;
    bool IsNull() const { return id == 0; }
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const InvokeHandle&, const InvokeHandle&) = default;
};

namespace detail {

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Condition };

struct TaskEntry {
    std::uint64_t id = 0;
    TaskOwner owner = 0;
    TaskScheduler* scheduler = nullptr;
    Task::Handle root;
    std::coroutine_handle<> resumePoint;
    WaitKind wait = WaitKind::None;
    double due = 0.0;
    long long waitFrame = 0;
    std::uint64_t endOfFramePass = 0;
    std::function<bool()> condition;
    int running = 0;
    bool stopRequested = false;
    bool finished = false;
};

}  // namespace detail

class TaskScheduler {
public:
    // Reads frame count, scaled time and real time from `time`, which must outlive the scheduler.
    explicit TaskScheduler(const TimeState& time) : time_(&time) {}
    // Destroys every remaining task frame (nothing more of them runs).
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs `task` to its first wait. An empty task starts nothing and gives a null handle.
    TaskHandle Start(Task task, TaskOwner owner = 0);
    // Stops a task; false when it had already finished (or the handle is null/unknown).
    bool Stop(TaskHandle handle);
    // Stops the owner's tasks (its invocations are left alone: CancelInvoke(owner)).
    void StopAll(TaskOwner owner);
    // Stops everything and cancels every invocation.
    void Clear();
    bool IsRunning(TaskHandle handle) const;
    // Tasks not finished yet, in total or for one owner.
    std::size_t RunningCount() const;
    std::size_t RunningCount(TaskOwner owner) const;
    // The task whose code is executing right now (null outside task code).
    TaskHandle CurrentTask() const;

    InvokeHandle Invoke(TaskOwner owner, std::function<void()> fn, double delaySeconds,
                        std::string name = {});
    // interval must be positive; otherwise an error is logged and nothing is scheduled.
    InvokeHandle InvokeRepeating(TaskOwner owner, std::function<void()> fn, double delaySeconds,
                                 double intervalSeconds, std::string name = {});
    void CancelInvoke(InvokeHandle handle);
    void CancelInvoke(TaskOwner owner);
    void CancelInvoke(TaskOwner owner, std::string_view name);
    bool IsInvoking(TaskOwner owner) const;
    bool IsInvoking(TaskOwner owner, std::string_view name) const;
    bool IsInvoking(InvokeHandle handle) const;

    // Frame phase 4 and frame phase 9 (see the rules above).
    void ResumeDue();
    void ResumeEndOfFrame();

    // Called by the waits in Waits.h: parks the running task on a wait.
    void Park(detail::TaskEntry& entry, std::coroutine_handle<> at, detail::WaitKind kind, double amount,
              std::function<bool()> condition = {});

    const TimeState& time() const { return *time_; }

private:
    struct Invocation {
        std::uint64_t id = 0;
        TaskOwner owner = 0;
        std::function<void()> fn;
        std::string name;
        double due = 0.0;
        double interval = 0.0;  // 0: runs once
        long long armedFrame = 0;
        bool cancelled = false;
    };

    void RunSlice(detail::TaskEntry& entry, std::coroutine_handle<> at);
    void Finish(detail::TaskEntry& entry);
    bool IsDue(detail::TaskEntry& entry, long long frame, double now, double realNow);
    void RunInvocations();
    void Compact();

    const TimeState* time_;
    std::vector<std::unique_ptr<detail::TaskEntry>> entries_;
    std::unordered_map<std::uint64_t, detail::TaskEntry*> byId_;
    std::unordered_map<TaskOwner, std::size_t> ownerCounts_;
    std::vector<std::unique_ptr<Invocation>> invocations_;
    detail::TaskEntry* current_ = nullptr;
    std::uint64_t nextTaskId_ = 1;
    std::uint64_t nextInvokeId_ = 1;
    std::uint64_t endOfFramePass_ = 0;
    bool inPass_ = false;
};

}  // namespace tessary
