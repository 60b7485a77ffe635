// Tasks and invocations hosted on behaviours inside a running world.
#include <gtest/gtest.h>

#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/tasks/Waits.h"
#include "platform/time/Time.h"

namespace tessary {
namespace {

// Shared by all tests in this program, so SetUp empties it. Being a function's static, it is
// created on first use.
std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Stamps each entry with the current frame, as in "begin@2", so one comparison checks both order
// and timing.
void Note(const std::string& what) { Journal().push_back(what + "@" + std::to_string(Time::frameCount())); }

// As a local in a coroutine it lives in the coroutine's frame, so the flag turns true when that
// frame is destroyed, even if the body never finishes.
struct DestroyFlag {
    bool* flag;
    ~DestroyFlag() { *flag = true; }
};

class Host : public Behaviour {
    TESSARY_COMPONENT(Host, Behaviour)

public:
    int pings = 0;
    void Ping() { ++pings; }

    Task Sequence() {
        Note("begin");
        co_await NextFrame{};
        Note("next");
        co_await EndOfFrame{};
        Note("eof");
    }
    Task WaitScaled(double seconds) {
        co_await Seconds{seconds};
        Note("scaled");
    }
    Task WaitReal(double seconds) {
        co_await RealSeconds{seconds};
        Note("real");
    }
    Task Forever(bool* destroyed) {
        DestroyFlag guard{destroyed};
        while (true) {
            co_await NextFrame{};
            Note("tick");
        }
    }
    // The coroutine frame keeps its own copy of the shared pointer, so the use count tells whether
    // that frame still exists.
    Task Holds(std::shared_ptr<int> token) {
        co_await NextFrame{};
        ++*token;
    }
    // Destroys the host while its own code is running. The body carries on to its next wait, so
    // "after kill" is noted, but it must not be resumed after that.
    Task KillsOwnHost(bool* destroyed) {
        DestroyFlag guard{destroyed};
        co_await NextFrame{};
        DestroyImmediate(sceneObject());
        Note("after kill");
        co_await NextFrame{};
        Note("never");
    }

protected:
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
};

class HostedTasks : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test, but the static's initializer runs once per process, so the
        // message is registered a single time.
        static bool registered = [] {
            RegisterMessage(Host::StaticType(), "Ping", &Host::Ping);
            return true;
        }();
        (void)registered;
        Journal().clear();
        host = world.CreateObject("host")->AddComponent<Host>();
    }
    // The clock moves first, so waits on real time see the new time during the frame that is about
    // to run.
    void Frame(double dt, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(dt);
            world.RunFrame(dt);
        }
    }
    std::vector<std::string> Only(const std::string& fragment) const {
        std::vector<std::string> out;
        for (const auto& l : Journal()) {
            if (l.find(fragment) != std::string::npos) out.push_back(l);
        }
        return out;
    }
    // Declared before world because members are built in this order and the world's constructor
    // takes the clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    Host* host = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(HostedTasks, ResumeInPhaseFourAndEndOfFrameInPhaseNine) {
    Frame(0.1);
    // The first frame's entries are dropped, so the expected list starts with frame 2.
    Journal().clear();
    // The task starts inside frame 2, after the host's Update. Its NextFrame wait ends in frame 3
    // between Update and LateUpdate, and its EndOfFrame wait ends after LateUpdate in that same
    // frame.
    world.AddPhaseHandler(FramePhase::Update, [this](World&) {
        if (Time::frameCount() == 2) host->StartCoroutine(host->Sequence());
    });
    Frame(0.1, 2);
    EXPECT_EQ(Journal(), (Lines{"update@2", "begin@2", "late@2", "update@3", "next@3", "late@3", "eof@3"}));
}

TEST_F(HostedTasks, WaitsWithTimeScaleAndRealTime) {
    world.time().SetTimeScale(0.5);
    host->StartCoroutine(host->WaitScaled(0.2));  // game time 0.05 per frame: due in frame 4
    host->StartCoroutine(host->WaitReal(0.25));   // real time 0.1 per frame: due in frame 3
    Frame(0.1, 5);
    EXPECT_EQ(Only("scaled"), Lines{"scaled@4"});
    EXPECT_EQ(Only("real"), Lines{"real@3"});
}

TEST_F(HostedTasks, HostDestroyedOrDeactivatedStopsTasksDisablingDoesNot) {
    bool firstGone = false, secondGone = false;
    const TaskHandle first = host->StartCoroutine(host->Forever(&firstGone));
    SceneObject* other = world.CreateObject("other");
    Host* otherHost = other->AddComponent<Host>();
    otherHost->StartCoroutine(otherHost->Forever(&secondGone));
    Frame(0.1);
    host->SetEnabled(false);  // keeps running
    Frame(0.1);
    EXPECT_TRUE(host->IsCoroutineRunning(first));
    // Two tasks, each resumed in two frames, make four ticks; one task stopped by the disabling
    // would leave three.
    EXPECT_EQ(Only("tick").size(), 4u);

    other->SetActive(false);
    // Set as soon as the object is deactivated, with no frame run in between.
    EXPECT_TRUE(secondGone);
    other->SetActive(true);  // reactivation does not bring it back
    Destroy(host->sceneObject());
    Frame(0.1);  // ticks once more in phase 4, then the host dies in phase 10
    EXPECT_TRUE(firstGone);
    // Four earlier ticks plus one from the first host. The second task was already gone, so it
    // adds nothing.
    EXPECT_EQ(Only("tick").size(), 5u);
    EXPECT_EQ(world.tasks().RunningCount(), 0u);
}

// The task must survive the destruction of its host long enough to reach its next wait. After that
// its frame is torn down, which sets the flag, and the second frame has nothing left to resume.
TEST_F(HostedTasks, TaskDestroyingItsOwnHostUnwindsSafely) {
    bool gone = false;
    host->StartCoroutine(host->KillsOwnHost(&gone));
    Frame(0.1, 2);
    EXPECT_TRUE(gone);
    EXPECT_EQ(Only("after kill"), Lines{"after kill@1"});
    EXPECT_TRUE(Only("never").empty());
}

TEST_F(HostedTasks, InactiveHostsRefuseWork) {
    ScopedLogCapture capture;
    host->sceneObject()->SetActive(false);
    auto token = std::make_shared<int>(0);
    EXPECT_TRUE(host->StartCoroutine(host->Holds(token)).IsNull());
    // A count of 1 means that this local pointer is the sole owner left.
    EXPECT_EQ(token.use_count(), 1);  // the refused task's frame (holding a copy) is destroyed, not leaked
    EXPECT_TRUE(capture->Contains(
        LogLevel::Error, "Coroutine couldn't be started because the game object 'host' is inactive!"));
    EXPECT_TRUE(host->Invoke([] {}, 1.0).IsNull());
}

TEST_F(HostedTasks, InvokeTimingByFunctionAndByName) {
    std::vector<long long> frames;
    // 0.25 s falls between the frames at 0.2 and 0.3, so the call lands in frame 3.
    host->Invoke([&] { frames.push_back(Time::frameCount()); }, 0.25);
    host->InvokeRepeating("Ping", 0.0, 0.2);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    EXPECT_TRUE(host->IsInvoking());
    Frame(0.1, 5);  // Ping at 0.1, 0.3, 0.5
    EXPECT_EQ(frames, std::vector<long long>{3});
    EXPECT_EQ(host->pings, 3);

    host->SetEnabled(false);    // invocations survive disabling...
    host->StopAllCoroutines();  // ...and stopping the tasks
    Frame(0.2);
    // This frame takes the time from 0.5 to 0.7, where the fourth call is due.
    EXPECT_EQ(host->pings, 4);
    host->sceneObject()->SetActive(false);  // ...but not deactivation
    EXPECT_FALSE(host->IsInvoking());
    host->sceneObject()->SetActive(true);
    Frame(0.5);
    // Still 4 after half a second of being active again: deactivation cancelled the repeating call
    // and did not merely pause it.
    EXPECT_EQ(host->pings, 4);

    host->InvokeRepeating("Ping", 0.1, 0.1);
    host->CancelInvoke("Ping");
    Frame(0.5);
    EXPECT_EQ(host->pings, 4);
    ScopedLogCapture capture;
    // Ping was registered by name and Pong was not, so the call is refused at once with a null
    // handle instead of failing a second later.
    EXPECT_TRUE(host->Invoke("Pong", 1.0).IsNull());
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Trying to Invoke method: Host.Pong couldn't be called."));
}

}  // namespace
}  // namespace tessary
