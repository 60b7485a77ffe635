#pragma once
// The waits a Task can co_await. When each one resumes is defined in TaskScheduler.h:
//
//   co_await NextFrame{};              phase 4 of the next frame
//   co_await Seconds{0.2};             scaled time: first later frame whose time reached now + 0.2
//   co_await RealSeconds{0.2};         the same on real (unscaled, live) time
//   co_await EndOfFrame{};             phase 9 of this frame
//   co_await Until{[&] { return ready; }};     no wait if already true, then tested once per frame
//   co_await WaitWhile{[&] { return busy; }};  the inverse
//   co_await WaitFor(operation);       any object with `bool IsDone() const` (web request, asset load)
//   co_await operation;                the same, for operation types declared in namespace tessary
//   co_await OtherTask();              runs a nested task (Task.h)
//
// WaitFor keeps a pointer to an lvalue operation (it must outlive the wait, typically a local of the
// task) or shares ownership of a std::shared_ptr operation.
#include <concepts>
#include <functional>
#include <memory>
#include <utility>

#include "platform/tasks/TaskScheduler.h"

namespace tessary {

namespace detail {

template <WaitKind Kind>
struct TimedWait {
    double amount = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        TaskEntry& entry = *h.promise().entry;
        entry.scheduler->Park(entry, h, Kind, amount);
    }
    void await_resume() const noexcept {}
};

struct ConditionWait {
    std::function<bool()> done;
    bool await_ready() const { return done(); }
    void await_suspend(Task::Handle h) const {
        TaskEntry& entry = *h.promise().entry;
        entry.scheduler->Park(entry, h, WaitKind::Condition, 0.0, done);
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

struct NextFrame : detail::TimedWait<detail::WaitKind::NextFrame> {};
struct EndOfFrame : detail::TimedWait<detail::WaitKind::EndOfFrame> {};

struct Seconds : detail::TimedWait<detail::WaitKind::Seconds> {
    explicit Seconds(double seconds) { amount = seconds; }
};

struct RealSeconds : detail::TimedWait<detail::WaitKind::RealSeconds> {
    explicit RealSeconds(double seconds) { amount = seconds; }
};

struct Until : detail::ConditionWait {
    explicit Until(std::function<bool()> predicate) { done = std::move(predicate); }
};

struct WaitWhile : detail::ConditionWait {
    explicit WaitWhile(std::function<bool()> predicate) {
        done = [p = std::move(predicate)] { return !p(); };
    }
};

// Anything that reports completion by polling.
template <class T>
concept Operation = requires(const T& op) {
    { op.IsDone() } -> std::convertible_to<bool>;
};

template <Operation Op>
detail::ConditionWait WaitFor(const Op& operation) {
    return detail::ConditionWait{[op = &operation] { return static_cast<bool>(op->IsDone()); }};
}

template <Operation Op>
detail::ConditionWait WaitFor(std::shared_ptr<Op> operation) {
    return detail::ConditionWait{
        [op = std::move(operation)] { return op && static_cast<bool>(op->IsDone()); }};
}

template <Operation Op>
detail::ConditionWait operator co_await(const Op& operation) {
    return WaitFor(operation);
}

}  // namespace tessary
