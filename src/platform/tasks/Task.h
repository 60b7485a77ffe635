#pragma once
// Task: the one resumable-task type, a C++20 coroutine that waits on frames, time and operations.
//
//   Task Blink(Handle<SceneObject> target) {
//       while (!IsNull(target)) {
//           target->SetActive(!target->activeSelf());
//           co_await Seconds{0.5};
//       }
//   }
//   behaviour->StartCoroutine(Blink(obj));
//
// A Task is lazy: nothing runs until a TaskScheduler starts it (Behaviour::StartCoroutine) or another
// task awaits it (`co_await Child();`, which runs the child at once and resumes the parent, in the same
// frame, when the child finishes; an exception escaping the child is rethrown in the parent). The
// waits themselves are in Waits.h. A Task object owns its coroutine frame until it is handed over;
// dropping an unstarted Task destroys the frame without running it.
//
// Write tasks as free functions or member functions taking their inputs by value: a coroutine lambda
// with captures must not be used, because the captures live in the lambda object, not in the frame.
#include <coroutine>
#include <exception>
#include <utility>

namespace tessary {

class TaskScheduler;

namespace detail {
struct TaskEntry;
}  // namespace detail

class Task {
public:
    struct promise_type {
        // The scheduled root task this coroutine belongs to (shared by nested children).
        detail::TaskEntry* entry = nullptr;
        // The awaiting parent task, resumed when this one finishes.
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct FinalAwaiter {
                bool await_ready() const noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    if (auto next = h.promise().continuation) return next;
                    return std::noop_coroutine();
                }
                void await_resume() const noexcept {}
            };
            return FinalAwaiter{};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    // False for a default-constructed or moved-from Task.
    bool IsValid() const { return static_cast<bool>(handle_); }

    // Awaiting a Task runs it as a child of the awaiting task.
    auto operator co_await() && noexcept {
        struct ChildAwaiter {
            Task child;
            bool await_ready() const noexcept { return !child.handle_; }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept {
                child.handle_.promise().entry = parent.promise().entry;
                child.handle_.promise().continuation = parent;
                return child.handle_;
            }
            void await_resume() {
                if (child.handle_ && child.handle_.promise().exception) {
                    std::rethrow_exception(child.handle_.promise().exception);
                }
            }
        };
        return ChildAwaiter{std::move(*this)};
    }

    // Hands the frame over (to the scheduler); the Task becomes empty.
    Handle Release() noexcept { return std::exchange(handle_, {}); }

private:
    explicit Task(Handle handle) noexcept : handle_(handle) {}
    void Reset() noexcept {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
};

}  // namespace tessary
