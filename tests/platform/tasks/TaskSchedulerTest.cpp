/*
 * Drives a TaskScheduler by hand, without a world, to pin down when waits end, how nested tasks
 * pass results and errors on, and when coroutine frames are destroyed. Frames::Run plays the frame
 * loop, and the coroutines write to its log with the frame number attached. Start runs a task up
 * to its first wait, so entries at frame 0 come from before the first Run. Most checks then
 * compare the whole log, which fixes the order as well as the frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/LogSinks.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/tasks/Waits.h"

namespace tessary {
namespace {

// A bare frame loop: the world's clock, its phase 4 and its phase 9.
struct Frames {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The order of these members matters: the time state is built from the clock, and the
    // scheduler from the time state.
    TimeState time{clock};
    TaskScheduler tasks{time};
    std::vector<std::string> log;

    // Time must move before ResumeDue, or timed waits would be judged against the previous frame.
    // End-of-frame waits come last, so a task resumed by ResumeDue can still reach one in the same
    // frame.
    void Run(double dt, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            time.BeginFrame(dt);
            tasks.ResumeDue();
            tasks.ResumeEndOfFrame();
        }
    }
    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(time.frameCount())); }
};

// Sets a flag when destroyed: shows that a stopped task's frame really was torn down.
struct DestroyFlag {
    bool* flag;
    ~DestroyFlag() { *flag = true; }
};

Task Waits(Frames& f) {
    f.Note("start");
    co_await NextFrame{};
    f.Note("next");
    co_await EndOfFrame{};
    f.Note("eof");
    // The task is already running at the end of a frame here, so this second wait lasts until the
    // end of the next one.
    co_await EndOfFrame{};
    f.Note("eof2");
    // Zero seconds still gives up control. The wait begins at the end of frame 3 and is released
    // by ResumeDue in frame 4.
    co_await Seconds{0};
    f.Note("zero");
}

TEST(TaskScheduler, FrameWaitsLandInTheirFrames) {
    Frames f;
    f.Run(0.1);
    const TaskHandle handle = f.tasks.Start(Waits(f));
    EXPECT_EQ(f.log, std::vector<std::string>{"start@1"});  // synchronous up to the first wait
    f.Run(0.1, 4);
    EXPECT_EQ(f.log, (std::vector<std::string>{"start@1", "next@2", "eof@2", "eof2@3", "zero@4"}));
    EXPECT_FALSE(f.tasks.IsRunning(handle));
}

Task Timed(Frames& f, double seconds, bool real) {
    if (real) {
        co_await RealSeconds{seconds};
    } else {
        co_await Seconds{seconds};
    }
    f.Note(real ? "real" : "scaled");
}

TEST(TaskScheduler, SecondsFollowScaledTimeAndRealSecondsTheClock) {
    Frames f;
    f.time.SetTimeScale(0.5);
    f.tasks.Start(Timed(f, 0.2, false));  // due at scaled 0.2: 0.05 per frame -> frame 4
    f.tasks.Start(Timed(f, 0.25, true));  // due at real 0.25: 0.1 per frame -> frame 3
    f.Run(0.1, 5);
    EXPECT_EQ(f.log, (std::vector<std::string>{"real@3", "scaled@4"}));

    // Paused game time never releases a scaled wait; real time still does.
    f.log.clear();
    f.time.SetTimeScale(0.0);
    f.tasks.Start(Timed(f, 0.01, false));
    f.tasks.Start(Timed(f, 0.3, true));
    f.Run(0.1, 10);
    // The wait starts after frame 5, at real time 0.5, and is due at 0.8, which is frame 8.
    EXPECT_EQ(f.log, std::vector<std::string>{"real@8"});
    // The scaled wait is the one left: with a time scale of 0 its due time never comes closer.
    EXPECT_EQ(f.tasks.RunningCount(), 1u);
}

TEST(TaskScheduler, ConditionsAndOperations) {
    struct Download {
        bool done = false;
        bool IsDone() const { return done; }
    };
    Frames f;
    bool flag = true;
    Download download;
    // The lambda captures nothing and takes its state as reference parameters, which are kept in
    // the coroutine's frame. Captures would live in the lambda object instead.
    auto body = [](Frames& f, bool& flag, Download& download) -> Task {
        co_await Until{[&] { return flag; }};  // already true: no wait
        f.Note("until");
        co_await WaitWhile{[&] { return flag; }};
        f.Note("while");
        // An object with an IsDone method can be awaited directly.
        co_await download;
        f.Note("download");
        co_await WaitFor(std::make_shared<Download>(Download{true}));
        f.Note("shared");
    };
    f.tasks.Start(body(f, flag, download));
    EXPECT_EQ(f.log, std::vector<std::string>{"until@0"});
    // Two frames with the flag still set must add nothing to the log, which the next comparison
    // confirms.
    f.Run(0.1, 2);
    flag = false;
    f.Run(0.1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"until@0", "while@3"}));
    download.done = true;
    f.Run(0.1);
    // The shared operation is done from the start, so it adds no wait and both entries fall in
    // frame 4.
    EXPECT_EQ(f.log, (std::vector<std::string>{"until@0", "while@3", "download@4", "shared@4"}));
}

Task Child(Frames& f, bool fail) {
    f.Note("child");
    co_await NextFrame{};
    // Thrown after a wait, so the error arises while the scheduler is resuming the task, not
    // inside Start.
    if (fail) throw std::runtime_error("child failed");
    f.Note("child done");
}

// Covers three outcomes: the child succeeds, its error is caught here, or the error is passed on
// and ends the whole task before "parent" is noted.
Task Parent(Frames& f, bool fail, bool catchIt) {
    try {
        co_await Child(f, fail);
    } catch (const std::exception& e) {
        if (!catchIt) throw;
        f.Note(std::string("caught ") + e.what());
    }
    f.Note("parent");
}

TEST(TaskScheduler, NestedTasksResumeTheParentInTheSameFrame) {
    ScopedLogCapture capture;
    Frames f;
    f.tasks.Start(Parent(f, false, false));
    f.tasks.Start(Parent(f, true, true));
    const TaskHandle failing = f.tasks.Start(Parent(f, true, false));
    f.Run(0.1);
    // All three children start at once. In frame 1 each task runs to its end before the next is
    // resumed, and the third leaves no entry because its error skips the last note.
    EXPECT_EQ(f.log, (std::vector<std::string>{"child@0", "child@0", "child@0", "child done@1", "parent@1",
                                               "caught child failed@1", "parent@1"}));
    // The uncaught one ended its task with a logged error; the others were not disturbed.
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "child failed"));
    EXPECT_FALSE(f.tasks.IsRunning(failing));
    EXPECT_EQ(f.tasks.RunningCount(), 0u);
}

Task Forever(Frames& f, bool* destroyed) {
    DestroyFlag guard{destroyed};
    co_await Child(f, false);  // parked inside a nested child
    while (true) co_await NextFrame{};
}

Task StopsItself(Frames& f, bool* destroyed) {
    DestroyFlag guard{destroyed};
    co_await NextFrame{};
    // Stopping the current task can't destroy the frame that is executing, so that is put off
    // until the body gives up control.
    f.tasks.Stop(f.tasks.CurrentTask());
    f.Note("after stop");  // runs on to the next wait, then the frame is destroyed
    co_await NextFrame{};
    f.Note("never");
}

TEST(TaskScheduler, StoppingDestroysFramesIncludingNestedOnes) {
    Frames f;
    bool firstGone = false, secondGone = false, selfGone = false;
    // The second argument is the key that RunningCount and StopAll select by. Two tasks share 8,
    // so one call can stop that group.
    const TaskHandle first = f.tasks.Start(Forever(f, &firstGone), 7);
    f.tasks.Start(Forever(f, &secondGone), 8);
    f.tasks.Start(StopsItself(f, &selfGone), 8);
    EXPECT_TRUE(f.tasks.IsRunning(first));
    EXPECT_TRUE(f.tasks.Stop(first));
    // No frame has run yet, so the task was still waiting inside its nested child when it was
    // stopped.
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(f.tasks.Stop(first));
    f.Run(0.1, 2);
    EXPECT_TRUE(selfGone);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "after stop@1"), 1);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "never@2"), 0);
    // Of the two tasks under 8, one has stopped itself in frame 1 and the endless one remains.
    EXPECT_EQ(f.tasks.RunningCount(8), 1u);
    f.tasks.StopAll(8);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(f.tasks.RunningCount(), 0u);
}

TEST(TaskScheduler, InvokeAndInvokeRepeatingTiming) {
    Frames f;
    std::vector<long long> once, repeated;
    f.tasks.Invoke(
        1, [&] { once.push_back(f.time.frameCount()); }, 0.25);
    // The negative sign tells this call apart from the one above, as both write to the same list.
    f.tasks.Invoke(
        1, [&] { once.push_back(-f.time.frameCount()); }, 0.0);  // zero delay: next frame
    const InvokeHandle rep = f.tasks.InvokeRepeating(
        2, [&] { repeated.push_back(f.time.frameCount()); }, 0.1, 0.2, "Tick");
    EXPECT_TRUE(f.tasks.IsInvoking(2, "Tick"));
    EXPECT_FALSE(f.tasks.IsInvoking(2, "Tock"));
    f.Run(0.1, 6);  // times 0.1 .. 0.6
    EXPECT_EQ(once, (std::vector<long long>{-1, 3}));
    // First due at 0.1 and then each 0.2 s: 0.1, 0.3 and 0.5 are frames 1, 3 and 5. The next is
    // due at 0.7, after this run ends at 0.6.
    EXPECT_EQ(repeated, (std::vector<long long>{1, 3, 5}));
    EXPECT_FALSE(f.tasks.IsInvoking(1));
    // A 0.6 s hitch (capped to 0.3333 s of game time) is caught up one call per frame.
    f.Run(0.6);
    f.Run(0.01, 2);
    EXPECT_EQ(repeated, (std::vector<long long>{1, 3, 5, 7, 8}));
    f.tasks.CancelInvoke(rep);
    f.Run(0.5, 2);
    EXPECT_EQ(repeated.size(), 5u);

    ScopedLogCapture capture;
    // A repeat with no interval would always be due again, so it is refused with a null handle and
    // a logged error.
    EXPECT_TRUE(f.tasks
                    .InvokeRepeating(
                        3, [] {}, 0, 0)
                    .IsNull());
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "interval must be positive"));
}

}  // namespace
}  // namespace tessary
