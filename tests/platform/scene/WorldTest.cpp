/*
 * Drives whole frames by hand and checks the order of phases and callbacks, the fixed-step
 * accumulator, the static accessors, scene changes, misuse and teardown. Recorder components and
 * phase handlers write to one shared journal, which the tests compare line by line. WorldFixture
 * clears that journal, builds a world on a manual clock and makes it current; Frame advances the
 * clock before running the world. A test that cares only about later events clears the journal
 * again after its setup.
 */
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "platform/input/Input.h"
#include "platform/log/LogSinks.h"
#include "platform/time/Time.h"

namespace tessary {
namespace {

using testing::Recorder;
using testing::TheJournal;
using Lines = std::vector<std::string>;

class WorldTest : public ::testing::Test, public testing::WorldFixture {};

TEST_F(WorldTest, PhasesRunInOrderWithHandlersAroundTheBuiltInWork) {
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<Recorder>()->journalFixed = true;
    const FramePhase phases[] = {FramePhase::Input,        FramePhase::FixedStep, FramePhase::Update,
                                 FramePhase::Tasks,        FramePhase::Tweens,    FramePhase::LateUpdate,
                                 FramePhase::CanvasUpdate, FramePhase::Render,    FramePhase::EndOfFrame,
                                 FramePhase::Destroy};
    // These handlers use the default order and land after the built-in work of their phase, so
    // o.Update is journalled before Update.
    for (FramePhase phase : phases) {
        world.AddPhaseHandler(phase, [phase](World& w) {
            EXPECT_EQ(w.currentPhase(), phase);
            TheJournal().Add(std::string(FramePhaseName(phase)));
        });
    }
    // A negative order runs ahead of the built-in work, even before o.Start. The two LateUpdate
    // handlers are added as 2 and then 1 to show that order decides, not registration.
    world.AddPhaseHandler(
        FramePhase::Update, [](World&) { TheJournal().Add("before Update"); }, -1);
    const PhaseHandlerId late = world.AddPhaseHandler(
        FramePhase::LateUpdate, [](World&) { TheJournal().Add("late 2"); }, 2);
    world.AddPhaseHandler(
        FramePhase::LateUpdate, [](World&) { TheJournal().Add("late 1"); }, 1);
    // Two frames are needed because Start runs in the Update phase, after FixedStep. The recorder
    // therefore misses the first frame's step, and o.FixedUpdate appears only in the second.
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(TheJournal().lines,
              (Lines{"o.Awake",      "o.OnEnable",    "Input",      "FixedStep", "before Update",
                     "o.Start",      "o.Update",      "Update",     "Tasks",     "Tweens",
                     "o.LateUpdate", "LateUpdate",    "late 1",     "late 2",    "CanvasUpdate",
                     "Render",       "EndOfFrame",    "Destroy",    "Input",     "o.FixedUpdate",
                     "FixedStep",    "before Update", "o.Update",   "Update",    "Tasks",
                     "Tweens",       "o.LateUpdate",  "LateUpdate", "late 1",    "late 2",
                     "CanvasUpdate", "Render",        "EndOfFrame", "Destroy"}));
    world.RemovePhaseHandler(late);
    TheJournal().Clear();
    Frame(0.0);
    EXPECT_TRUE(TheJournal().Filter("late 2").empty());
    EXPECT_FALSE(world.inFrame());
}

TEST_F(WorldTest, FixedStepsPerFrameFollowTheAccumulator) {
    SceneObject* o = world.CreateObject("o");
    auto* recorder = o->AddComponent<Recorder>();
    int handlerSteps = 0;
    world.AddPhaseHandler(FramePhase::FixedStep, [&](World& w) {
        ++handlerSteps;
        EXPECT_TRUE(Time::inFixedTimeStep());
        EXPECT_DOUBLE_EQ(Time::deltaTime(), w.time().fixedDeltaTime());
    });
    Frame(0.02);  // starts the recorder: no FixedUpdate before Start
    EXPECT_EQ(recorder->fixedUpdates, 0);
    EXPECT_EQ(handlerSteps, 1);
    Frame(1.0);  // a long frame: capped at 0.3333 s -> 16 steps
    EXPECT_EQ(recorder->fixedUpdates, 16);
    // The first of these frames reaches 0.0183 and takes no step, the second reaches 0.0233 and
    // takes one, and the third ends at 0.0083.
    Frame(0.005, 3);  // 0.0133 left + 0.015: one more step
    EXPECT_EQ(recorder->fixedUpdates, 17);
    // One more than the recorder's count, because the handler also ran in the frame before Start.
    EXPECT_EQ(handlerSteps, 18);
    EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(WorldTest, StaticAccessReadsTheWorldInItsFrame) {
    world.time().SetTimeScale(0.5);
    SceneObject* o = world.CreateObject("o");
    double seenDelta = -1;
    bool seenKey = false;
    World* seenWorld = nullptr;
    o->AddComponent<Recorder>()->onUpdate = [&](Recorder&) {
        seenDelta = Time::deltaTime();
        seenKey = Input::GetKeyDown(KeyCode::Space);
        seenWorld = World::Current();
    };
    world.inputInjector().KeyDown(KeyCode::Space, 1);
    World::SetCurrent(nullptr);  // RunFrame makes its world current for the frame only
    Frame(0.1);
    // The frame's 0.1 s is multiplied by the time scale of 0.5.
    EXPECT_DOUBLE_EQ(seenDelta, 0.05);
    EXPECT_TRUE(seenKey);
    EXPECT_EQ(seenWorld, &world);
    EXPECT_EQ(World::Current(), nullptr);
    // With no current world the static read gives 0, although this world has already run a frame.
    EXPECT_EQ(Time::frameCount(), 0);
    Frame(0.1);
    EXPECT_FALSE(seenKey);  // a key down lasts exactly one frame
}

TEST_F(WorldTest, DontDestroyOnLoadSurvivesSceneChanges) {
    ScopedLogCapture capture;
    SceneObject* keeper = world.CreateObject("keeper");
    SceneObject* keeperChild = world.CreateObject("keeperChild", keeper->transform());
    keeper->AddComponent<Recorder>();
    // Naming a component protects its whole object, children included, as the check on childHandle
    // shows.
    DontDestroyOnLoad(keeper->GetComponent<Recorder>());
    SceneObject* level = world.CreateObject("level");
    SceneObject* levelChild = world.CreateObject("levelChild", level->transform());
    levelChild->AddComponent<Recorder>();
    DontDestroyOnLoad(levelChild);  // not a root: warned and ignored
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "DontDestroyOnLoad only works for root"));
    Handle<SceneObject> levelHandle = level;
    Handle<SceneObject> childHandle = keeperChild;
    TheJournal().Clear();
    world.LoadEmptyScene();
    EXPECT_TRUE(levelHandle.IsNull());
    EXPECT_FALSE(childHandle.IsNull());
    // No frame runs after the load, so teardown happens inside the call. level has no Recorder and
    // writes nothing, and a keeper line here would mean it was torn down too.
    EXPECT_EQ(TheJournal().lines, (Lines{"levelChild.OnDisable", "levelChild.OnDestroy"}));
    EXPECT_EQ(world.rootObjects(), std::vector<SceneObject*>{keeper});
}

TEST_F(WorldTest, MisuseIsReportedNotFatal) {
    ScopedLogCapture capture;
    SceneObject* o = world.CreateObject("o");
    // The nested call must return with an error logged, otherwise each Update would start another
    // frame without end.
    o->AddComponent<Recorder>()->onUpdate = [](Recorder& self) { self.world()->RunFrame(0.1); };
    Frame();
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "cannot be called from inside a frame"));
    DestroyImmediate(o->transform());
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Can't destroy Transform component of 'o'"));
    Destroy(nullptr);
    DestroyImmediate(nullptr);
    EXPECT_FALSE(world.AddPhaseHandler(FramePhase::None, [](World&) {}));
}

// Uses a local world in its own block instead of WorldFixture, so the destructor runs before the
// checks. The journal must be cleared by hand for the same reason.
TEST(WorldLifetime, DestroyingTheWorldRunsTeardownCallbacks) {
    TheJournal().Clear();
    {
        World world(std::make_shared<ManualClock>());
        SceneObject* o = world.CreateObject("o");
        o->AddComponent<Recorder>();
        world.CreateObject("child", o->transform())->AddComponent<Recorder>();
        world.RunFrame(0.1);
    }
    // The filter matches both OnDisable and OnDestroy but not OnEnable. Every object is disabled
    // before the first is destroyed, with the parent ahead of the child in both passes.
    EXPECT_EQ(TheJournal().Filter("OnD"),
              (Lines{"o.OnDisable", "child.OnDisable", "o.OnDestroy", "child.OnDestroy"}));
    EXPECT_EQ(World::Current(), nullptr);
}

}  // namespace
}  // namespace tessary
