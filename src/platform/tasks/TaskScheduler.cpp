/*
 * Runs coroutine tasks and delayed calls from two passes, ResumeDue and ResumeEndOfFrame. Start
 * runs a task up to its first wait, Park records where and for what it waits, and a pass resumes
 * it through RunSlice once that is due. Ending a task destroys its frame at once, or after the
 * current slice if it is executing. Finished entries and cancelled calls stay in their lists until
 * Compact, so the indices used by a pass remain valid.
 */
#include "platform/tasks/TaskScheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/trace/FrameTrace.h"

namespace tessary {
namespace {

// Negative, NaN and infinite delays all become 0, so an infinite wait ends at the next opportunity
// instead of lasting forever.
double SafeDelay(double seconds) { return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0; }

void LogException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(e.what());
    } catch (...) {
        Log::Error("unknown exception in task");
    }
}

}  // namespace

TaskScheduler::~TaskScheduler() { Clear(); }

TaskHandle TaskScheduler::Start(Task task, TaskOwner owner) {
    if (!task.IsValid()) return {};
    auto entry = std::make_unique<detail::TaskEntry>();
    detail::TaskEntry& e = *entry;
    e.id = nextTaskId_++;
    e.owner = owner;
    e.scheduler = this;
    e.root = task.Release();
    // Must be set before the first resume: an awaited child copies this pointer from its parent's
    // promise.
    e.root.promise().entry = &e;
    entries_.push_back(std::move(entry));
    byId_.emplace(e.id, &e);
    ++ownerCounts_[owner];
    // Taken before the slice runs. The task may finish within it, so the returned handle can
    // already be one that IsRunning denies.
    const TaskHandle handle{e.id};
    RunSlice(e, e.root);
    return handle;
}

// Resumes `at`, which may be a nested child rather than the root, and afterwards decides whether
// the whole task is over.
void TaskScheduler::RunSlice(detail::TaskEntry& entry, std::coroutine_handle<> at) {
    const trace::Scope traced("task", "task step", "task", static_cast<std::int64_t>(entry.id));
    // A slice may start another task, which runs its own slice inside this one; the outer task
    // becomes current again afterwards.
    detail::TaskEntry* saved = current_;
    current_ = &entry;
    // While this is above zero, Stop, StopAll and Clear only set stopRequested, because destroying
    // a frame that is executing is undefined behaviour.
    ++entry.running;
    at.resume();
    --entry.running;
    current_ = saved;
    if (entry.finished || entry.running > 0) return;
    // Completion is tested before the stop request, so a task that throws after asking to be
    // stopped still has its exception logged. A child's exception gets here only if its parents
    // let it through.
    if (entry.root.done()) {
        if (entry.root.promise().exception) LogException(entry.root.promise().exception);
        Finish(entry);
    } else if (entry.stopRequested) {
        Finish(entry);
    }
}

void TaskScheduler::Finish(detail::TaskEntry& entry) {
    if (entry.finished) return;
    entry.finished = true;
    entry.wait = detail::WaitKind::None;
    auto count = ownerCounts_.find(entry.owner);
    if (count != ownerCounts_.end() && --count->second == 0) ownerCounts_.erase(count);
    // Destroying the frame runs the task's local destructors, which may call back into the
    // scheduler: the entry is already marked finished and stays in the tables until Compact.
    entry.condition = {};
    // The handle is emptied before the destroy, so re-entrant code does not find a dead one. A
    // child task lives in an awaiter inside its parent's frame, so destroying the root frees the
    // whole chain.
    if (Task::Handle root = std::exchange(entry.root, {})) root.destroy();
}

// True also when the stop is merely noted: a task that stops itself runs on to its next suspension
// and is ended by RunSlice.
bool TaskScheduler::Stop(TaskHandle handle) {
    auto it = byId_.find(handle.id);
    if (it == byId_.end() || it->second->finished) return false;
    detail::TaskEntry& entry = *it->second;
    if (entry.running > 0) {
        entry.stopRequested = true;
    } else {
        Finish(entry);
    }
    return true;
}

void TaskScheduler::StopAll(TaskOwner owner) {
    if (ownerCounts_.find(owner) == ownerCounts_.end()) return;
    // Indexed, with the size read again each round: destructors run by Finish may start tasks,
    // which can reallocate the vector. Tasks added that way for this owner are stopped too.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        detail::TaskEntry& entry = *entries_[i];
        if (entry.owner != owner || entry.finished) continue;
        if (entry.running > 0) {
            entry.stopRequested = true;
        } else {
            Finish(entry);
        }
    }
}

void TaskScheduler::Clear() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        detail::TaskEntry& entry = *entries_[i];
        if (entry.finished) continue;
        if (entry.running > 0) {
            entry.stopRequested = true;
        } else {
            Finish(entry);
        }
    }
    for (auto& invocation : invocations_) invocation->cancelled = true;
    // During a pass the entries must keep their positions; the pass compacts when it ends.
    if (!inPass_) Compact();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
    auto it = byId_.find(handle.id);
    // False as soon as a stop is requested, although the slice may still be executing.
    // RunningCount includes such a task until Finish.
    return it != byId_.end() && !it->second->finished && !it->second->stopRequested;
}

std::size_t TaskScheduler::RunningCount() const {
    std::size_t count = 0;
    for (const auto& [owner, n] : ownerCounts_) count += n;
    return count;
}

std::size_t TaskScheduler::RunningCount(TaskOwner owner) const {
    auto it = ownerCounts_.find(owner);
    return it == ownerCounts_.end() ? 0 : it->second;
}

TaskHandle TaskScheduler::CurrentTask() const { return current_ ? TaskHandle{current_->id} : TaskHandle{}; }

void TaskScheduler::Park(detail::TaskEntry& entry, std::coroutine_handle<> at, detail::WaitKind kind,
                         double amount, std::function<bool()> condition) {
    // The innermost suspended coroutine, so a resume continues in the child and not at the root.
    entry.resumePoint = at;
    entry.wait = kind;
    entry.waitFrame = time_->frameCount();
    entry.endOfFramePass = endOfFramePass_;
    entry.condition = std::move(condition);
    switch (kind) {
        case detail::WaitKind::Seconds:
            // Measured from the frame's time: a wait of 0.5 parked at frame time 10.0 is due at
            // 10.5.
            entry.due = time_->frameTime() + SafeDelay(amount);
            break;
        case detail::WaitKind::RealSeconds:
            entry.due = time_->realtimeSinceStartup() + SafeDelay(amount);
            break;
        default:
            entry.due = 0.0;
            break;
    }
}

bool TaskScheduler::IsDue(detail::TaskEntry& entry, long long frame, double now, double realNow) {
    if (entry.finished || entry.stopRequested || entry.running > 0) return false;
    // A task parked in frame 7 is first considered in frame 8, so even a zero delay costs a frame
    // and a task looping on such waits cannot spin within one pass.
    if (entry.waitFrame >= frame) return false;
    switch (entry.wait) {
        case detail::WaitKind::NextFrame:
            return true;
        case detail::WaitKind::Seconds:
            return TimeState::Reached(now, entry.due);
        case detail::WaitKind::RealSeconds:
            return TimeState::Reached(realNow, entry.due);
        case detail::WaitKind::Condition:
            try {
                return entry.condition && entry.condition();
            } catch (...) {
                // A throwing condition ends its task, since there is no slice in which the task
                // could catch it.
                LogException(std::current_exception());
                Finish(entry);
                return false;
            }
        default:
            return false;
    }
}

void TaskScheduler::ResumeDue() {
    if (inPass_) {
        Log::Error("TaskScheduler: a resume pass cannot run inside another pass");
        return;
    }
    inPass_ = true;
    const long long frame = time_->frameCount();
    const double now = time_->frameTime();
    // Tasks started during the pass have already run their first slice and are left for a later
    // pass.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TaskEntry& entry = *entries_[i];
        if (!IsDue(entry, frame, now, time_->realtimeSinceStartup())) continue;
        // Cleared before the resume, because the slice may park again and set a new wait.
        entry.wait = detail::WaitKind::None;
        entry.condition = {};
        RunSlice(entry, entry.resumePoint);
    }
    // Delayed calls run after the tasks. One added by a task in this pass carries the current
    // frame number and so waits for a later frame.
    RunInvocations();
    inPass_ = false;
    Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
    if (inPass_) {
        Log::Error("TaskScheduler: a resume pass cannot run inside another pass");
        return;
    }
    inPass_ = true;
    // Passes are numbered instead of comparing frames, so a task can park and resume within one
    // frame. With the counter at 4, a task parks with 4 and runs in pass 5; if it parks again
    // during that pass it stores 5 and waits for pass 6.
    const std::uint64_t pass = ++endOfFramePass_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TaskEntry& entry = *entries_[i];
        if (entry.finished || entry.stopRequested || entry.running > 0) continue;
        if (entry.wait != detail::WaitKind::EndOfFrame || entry.endOfFramePass >= pass) continue;
        entry.wait = detail::WaitKind::None;
        RunSlice(entry, entry.resumePoint);
    }
    inPass_ = false;
    Compact();
}

InvokeHandle TaskScheduler::Invoke(TaskOwner owner, std::function<void()> fn, double delaySeconds,
                                   std::string name) {
    if (!fn) return {};
    auto invocation = std::make_unique<Invocation>();
    invocation->id = nextInvokeId_++;
    invocation->owner = owner;
    invocation->fn = std::move(fn);
    invocation->name = std::move(name);
    invocation->due = time_->frameTime() + SafeDelay(delaySeconds);
    invocation->armedFrame = time_->frameCount();
    const InvokeHandle handle{invocation->id};
    invocations_.push_back(std::move(invocation));
    return handle;
}

InvokeHandle TaskScheduler::InvokeRepeating(TaskOwner owner, std::function<void()> fn, double delaySeconds,
                                            double intervalSeconds, std::string name) {
    if (!std::isfinite(intervalSeconds) || intervalSeconds <= 0.0) {
        Log::Error(Format("InvokeRepeating: the repeat interval must be positive, got {0}", intervalSeconds));
        return {};
    }
    const InvokeHandle handle = Invoke(owner, std::move(fn), delaySeconds, std::move(name));
    // Invoke has just appended the entry, so it is the last one. An interval of 0 marks a single
    // call.
    if (handle) invocations_.back()->interval = intervalSeconds;
    return handle;
}

void TaskScheduler::RunInvocations() {
    const long long frame = time_->frameCount();
    const double now = time_->frameTime();
    const std::size_t count = invocations_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Invocation& invocation = *invocations_[i];
        if (invocation.cancelled || invocation.armedFrame >= frame) continue;
        if (!TimeState::Reached(now, invocation.due)) continue;
        if (invocation.interval > 0.0) {
            // Counted from the previous due time, not from now, so late frames do not add drift:
            // due 1.0, interval 0.5, run at 1.2 gives 1.5. After a long stall the missed calls are
            // made up one per frame.
            invocation.due += invocation.interval;
            invocation.armedFrame = frame;
        } else {
            // Marked before the call, so IsInvoking is already false for it inside the callback.
            invocation.cancelled = true;
        }
        // Invocations are heap entries: the call may add or cancel invocations safely.
        try {
            invocation.fn();
        } catch (const std::exception& e) {
            // Logged and swallowed, so the remaining calls still run and a repeating one stays
            // armed.
            Log::Error(e.what());
        } catch (...) {
            Log::Error("unknown exception in invocation");
        }
    }
}

// Cancelling only marks the entry, so a callback may cancel itself without destroying the function
// it is running in.
void TaskScheduler::CancelInvoke(InvokeHandle handle) {
    for (auto& invocation : invocations_) {
        if (invocation->id == handle.id) invocation->cancelled = true;
    }
}

void TaskScheduler::CancelInvoke(TaskOwner owner) {
    for (auto& invocation : invocations_) {
        if (invocation->owner == owner) invocation->cancelled = true;
    }
}

void TaskScheduler::CancelInvoke(TaskOwner owner, std::string_view name) {
    for (auto& invocation : invocations_) {
        if (invocation->owner == owner && invocation->name == name) invocation->cancelled = true;
    }
}

bool TaskScheduler::IsInvoking(TaskOwner owner) const {
    return std::any_of(invocations_.begin(), invocations_.end(),
                       [&](const auto& i) { return !i->cancelled && i->owner == owner; });
}

bool TaskScheduler::IsInvoking(TaskOwner owner, std::string_view name) const {
    return std::any_of(invocations_.begin(), invocations_.end(),
                       [&](const auto& i) { return !i->cancelled && i->owner == owner && i->name == name; });
}

bool TaskScheduler::IsInvoking(InvokeHandle handle) const {
    return std::any_of(invocations_.begin(), invocations_.end(),
                       [&](const auto& i) { return !i->cancelled && i->id == handle.id; });
}

void TaskScheduler::Compact() {
    auto deadEntry = [&](const std::unique_ptr<detail::TaskEntry>& e) {
        if (!e->finished || e->running > 0) return false;
        // Done while the entry still exists, so the id table does not keep a pointer to freed
        // memory. remove_if preserves order, so the survivors are still visited in the order they
        // were started.
        byId_.erase(e->id);
        return true;
    };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), deadEntry), entries_.end());
    invocations_.erase(
        std::remove_if(invocations_.begin(), invocations_.end(), [](const auto& i) { return i->cancelled; }),
        invocations_.end());
}

}  // namespace tessary
