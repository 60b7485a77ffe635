// [script] native.LuaUtil from Lua: scene objects and transforms, the log gate, time on the injected
// clock, MD5 of texts and files, the operator log files, and EventDelay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "ScriptTestUtil.h"
#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "script/EventDelay.h"
#include "script/LuaUtil.h"
#include "script/LuaUtilServices.h"
#include "script/ScriptHost.h"
#include "script/ScriptTypes.h"

namespace tessary {

// Counts its activation callbacks.
class Blinker : public Behaviour {
    // Gives the class its component identity with Behaviour as the base. The fixture also has to
    // register it before Lua can add it by the name 'Blinker', as the traversal test does.
    TESSARY_COMPONENT(Blinker, Behaviour)

public:
    int enables = 0, disables = 0;

protected:
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

namespace {

// Members are built in the order written and destroyed in reverse, so that order matters: the
// world takes the clock, the scope takes the world, and env comes last so that it is the first
// member released, while the world still exists. The clock is manual, so time moves only as the
// tests direct it.
struct LuaUtilFixture : ::testing::Test {
    test::TempDir data;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    std::shared_ptr<LuaEnv> env = std::make_shared<LuaEnv>();

    // Classes and components are registered and the script libraries opened before a test runs
    // Lua, because the chunks create objects and components by name from their first line.
    LuaUtilFixture() {
        RegisterSceneClasses();
        RegisterPhysicsTypes();
        RegisterComponent<Blinker>();
        OpenScriptLibs(*env);
        ScriptHost::env = env;
        app.SetPersistentDataPath(data.Path());
        // Delayed actions live in static state, so an action left pending, as the last EventDelay
        // test leaves one, would otherwise carry over into the next test.
        EventDelay::Reset();
        // The log gate is static as well, and LogsOnlyWhileEnabled leaves it off, so each test has
        // to switch it on again.
        LuaUtil::enableLog = true;
    }
    // Pending actions are dropped before the shared pointer in ScriptHost is released, so no
    // script function waits in static state once the environment is gone.
    ~LuaUtilFixture() override {
        EventDelay::Reset();
        ScriptHost::env.reset();
    }
    // Runs a chunk that is expected to succeed. A script error is recorded as a test failure but
    // does not stop the test, so the result may then lack the values the caller indexes. Chunks
    // that should fail go straight to env->DoString instead.
    LuaResult Lua(const std::string& code) {
        LuaResult result = env->DoString(code);
        EXPECT_TRUE(result.ok) << result.error;
        return result;
    }
    // Advances simulated time by dt times count seconds: Frames(0.25, 4) is one second in four
    // steps.
    void Frames(double dt, int count) {
        for (int i = 0; i < count; ++i) world.RunFrame(dt);
    }
};

using LuaUtilTest = LuaUtilFixture;

// A path or an index that leads nowhere gives nil, whereas a nil object is a script error.
TEST_F(LuaUtilTest, FindsChildrenByPathAndIndex) {
    const LuaResult r = Lua(R"(
        local U = native.LuaUtil
        local root = native.SceneObject.Create('root')
        local a = native.SceneObject.Create('a', 'Transform', root.transform)
        native.SceneObject.Create('b', 'Transform', a.transform)
        return U.Find(root, 'a/b').name, U.GetChild(root, 0) == a, U.GetChild(root, 1), U.GetChild(root, -1),
               U.Find(root, 'a/missing')
    )");
    EXPECT_EQ(r.values[0].AsString(), "b");
    EXPECT_TRUE(r.values[1].AsBool());
    EXPECT_TRUE(r.values[2].IsNil());  // index equal to the child count
    EXPECT_TRUE(r.values[3].IsNil());
    EXPECT_TRUE(r.values[4].IsNil());
    // Called on the environment directly, because Lua() would count the expected error as a
    // failure. The message has to name the function so that a script author can find the call.
    const LuaResult failed = env->DoString("native.LuaUtil.GetChild(nil, 0)");
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("GetChild"), std::string::npos) << failed.error;
}

// Callback counts show whether a call really switched the object: a redundant SetActive must not
// raise them.
TEST_F(LuaUtilTest, SetActiveOnlyChangesWhatDiffersAndIgnoresNil) {
    SceneObject* go = world.CreateObject("go");
    auto* blinker = go->AddComponent<Blinker>();
    ASSERT_TRUE(env->SetGlobal("go", go));
    // The same object is given once as itself and once through its transform, and both forms are
    // accepted.
    Lua("native.LuaUtil.SetActive(go, true); native.LuaUtil.SetActive(go.transform, true)");
    EXPECT_EQ(blinker->enables, 1);
    EXPECT_EQ(blinker->disables, 0);
    Lua("native.LuaUtil.SetActive(go.transform, false); native.LuaUtil.SetActive(go, false)");
    // Two calls with false give one OnDisable, because the second finds the object already
    // inactive.
    EXPECT_EQ(blinker->disables, 1);
    Lua("native.LuaUtil.SetActive(nil, true); native.LuaUtil.SetActive(go, true)");
    // The nil call passes without an error, and the real reactivation takes the count from 1 to 2.
    EXPECT_EQ(blinker->enables, 2);
}

// Checks the placement functions with numbers that can be worked out by hand: a stays at the
// origin and b goes to (3, 0, 4). SetScale takes either one number for all axes or three separate
// ones, and the calls on nil at the end of the chunk must pass quietly.
TEST_F(LuaUtilTest, PlacesTurnsAndParentsObjects) {
    const LuaResult r = Lua(R"(
        local U = native.LuaUtil
        local a = native.SceneObject.Create('a')
        local b = native.SceneObject.Create('b')
        U.SetPosition(b, 3, 0, 4, false)
        U.SetEulerAngles(a, 30, 90, 10, false)
        U.FixRotation(a)
        local e = U.GetEulerAngles(a, false)
        local distance = U.GetDistance(a, b)
        U.SetParent(a, b)                      -- keeps the world position
        local local_ = U.GetPosition(a, true)
        U.SetScale(a, 2)
        U.SetScale(b, 1, 2, 3)
        U.FixRotation(nil)
        U.SetTag(nil, 'x'); U.SetLayer(nil, 3, true); U.RemoveAllChild(nil)
        return e.x, e.y, e.z, distance, local_.x, local_.z, a.transform.localScale.y, b.transform.localScale.z,
               U.IsNull(nil), U.IsNull(a)
    )");
    // FixRotation keeps the turn about y and clears the other two, so (30, 90, 10) becomes (0, 90,
    // 0).
    EXPECT_NEAR(r.values[0].AsNumber(), 0, 1e-4);
    EXPECT_NEAR(r.values[1].AsNumber(), 90, 1e-4);
    EXPECT_NEAR(r.values[2].AsNumber(), 0, 1e-4);
    // The square root of 3*3 + 4*4 is 5.
    EXPECT_NEAR(r.values[3].AsNumber(), 5, 1e-5);
    // Parenting keeps a at the world origin, so its position relative to b becomes 0 - 3 on x and
    // 0 - 4 on z. It is read before b is scaled, which would change the picture.
    EXPECT_NEAR(r.values[4].AsNumber(), -3, 1e-5);
    EXPECT_NEAR(r.values[5].AsNumber(), -4, 1e-5);
    EXPECT_EQ(r.values[6].AsNumber(), 2);
    EXPECT_EQ(r.values[7].AsNumber(), 3);
    EXPECT_TRUE(r.values[8].AsBool());
    EXPECT_FALSE(r.values[9].AsBool());
}

// A nil object is ignored, but an object without the collider raises an error that names the
// object. The chunk catches that error with pcall, so the chunk itself still succeeds.
TEST_F(LuaUtilTest, SetsTheRadiusOfASphereCollider) {
    const LuaResult r = Lua(R"(
        local ball = native.SceneObject.Create('ball')
        local sphere = ball:AddComponent('SphereCollider')
        native.LuaUtil.SetColliderRadius(ball, 2.5)
        native.LuaUtil.SetColliderRadius(nil, 1)
        local ok, err = pcall(native.LuaUtil.SetColliderRadius, native.SceneObject.Create('plain'), 1)
        return sphere.radius, ok, err
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FLOAT_EQ(static_cast<float>(r.values[0].AsNumber()), 2.5f);
    EXPECT_FALSE(r.values[1].AsBool());
    EXPECT_NE(r.values[2].AsString().find("plain has no SphereCollider"), std::string::npos);
}

// MoveTo makes one step per call: speed 4 over a frame of 0.25 s moves 1 unit along x, out of the
// 10 to the target.
TEST_F(LuaUtilTest, MoveToStepsOneFrameAndFacesTheTarget) {
    SceneObject* from = world.CreateObject("from");
    SceneObject* to = world.CreateObject("to");
    to->transform()->SetPosition(Vector3(10, 0, 0));
    ASSERT_TRUE(env->SetGlobal("from", from));
    ASSERT_TRUE(env->SetGlobal("to", to));
    // The call is made from the Update phase so that it runs inside a frame and the step uses that
    // frame's duration.
    world.AddPhaseHandler(FramePhase::Update, [this](World&) { Lua("native.LuaUtil.MoveTo(from, to, 4)"); });
    Frames(0.25, 1);
    EXPECT_NEAR(from->transform()->position().x, 1, 1e-5);
    // The target lies along +x, which is a yaw of 90 degrees from the unturned forward direction
    // +z.
    EXPECT_NEAR(from->transform()->eulerAngles().y, 90, 1e-3);
}

// Three trees of three children each go through the three removal functions. Destroyed children
// stay reachable until a frame has run, which is why the chunk can still read a layer from a child
// of 'all' after destroying it.
TEST_F(LuaUtilTest, DestroysChildrenAndSetsLayersRecursively) {
    const LuaResult r = Lua(R"(
        local U = native.LuaUtil
        local function tree(name)
            local root = native.SceneObject.Create(name)
            for i = 1, 3 do native.SceneObject.Create(name .. i, 'Transform', root.transform) end
            return root
        end
        local all, enabled, removed = tree('all'), tree('enabled'), tree('removed')
        U.GetChild(enabled, 1):SetActive(false)
        U.DestroyAllChildren(all)
        U.DestroyAllEnableChilds(enabled)
        U.RemoveAllChild(removed)
        U.SetLayer(all, 5, true)
        U.SetLayer(enabled, 7, false)
        return all, enabled, removed, U.GetChild(all, 2).layer, U.GetChild(enabled, 0).layer
    )");
    // The recursive call reaches the children, while the one on 'enabled' without recursion leaves
    // its child on layer 0.
    EXPECT_EQ(r.values[3].AsInteger(), 5);
    EXPECT_EQ(r.values[4].AsInteger(), 0);
    // Destruction takes effect during the frame, so the child counts are meaningful only after
    // this step.
    Frames(0.1, 1);
    const auto childCount = [this](const char* name) { return world.Find(name)->transform()->childCount(); };
    EXPECT_EQ(childCount("all"), 0);
    EXPECT_EQ(childCount("enabled"), 1);  // the inactive child stays
    EXPECT_EQ(childCount("removed"), 0);
}

// The start object is visited too, and before its children. 'under' is not switched off itself but
// sits below the inactive 'off', so it is left out along with its parent.
TEST_F(LuaUtilTest, TraversalVisitsActiveDescendantsOnlyThenReleasesTheFunction) {
    const LuaResult r = Lua(R"(
        local root = native.SceneObject.Create('root')
        root:AddComponent('Blinker')
        local on = native.SceneObject.Create('on', 'Transform', root.transform)
        on:AddComponent('Blinker')
        local off = native.SceneObject.Create('off', 'Transform', root.transform)
        off:AddComponent('Blinker')
        native.SceneObject.Create('under', 'Transform', off.transform):AddComponent('Blinker')
        off:SetActive(false)
        local names = {}
        native.LuaUtil.TraversalComponentsInChildren(root, 'Blinker', function(c) names[#names + 1] = c.name end)
        return table.concat(names, ',')
    )");
    EXPECT_EQ(r.values[0].AsString(), "root,on");
}

// The first argument may be nil or a number as well as a string, and a message that is not a
// string is written as text, here 42.
TEST_F(LuaUtilTest, LogsOnlyWhileEnabled) {
    ScopedLogCapture log;
    Lua(R"(
        native.LuaUtil.Log(nil, 'shown info')
        native.LuaUtil.LogWarning('T', 'shown warning')
        native.LuaUtil.LogError(1, 42)
        native.LuaUtil.enableLog = false
        native.LuaUtil.LogError('T', 'hidden')
    )");
    EXPECT_TRUE(log->Contains(LogLevel::Info, "shown info"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "shown warning"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "42"));
    EXPECT_FALSE(log->Contains("hidden"));
    // Lua assigns the C++ static itself and not a script-side copy, so native code sees the gate
    // closed too.
    EXPECT_FALSE(LuaUtil::enableLog);
}

TEST_F(LuaUtilTest, TimeComesFromTheInjectedClock) {
    // 2024-03-05 22:30:00 local, two hours east of UTC.
    clock->SetUtcOffset(std::chrono::minutes(120));
    clock->SetUtcNow(Clock::FromCivil(CivilTime{2024, 3, 5, 20, 30, 0}));
    const LuaResult r = Lua(R"(
        local a, b = native.LuaUtil.GetIntRandom(3, 4), native.LuaUtil.GetIntRandom(-2, 2)
        return native.LuaUtil.GetUnixTime(), native.LuaUtil.GetTodayLastTime(), a, b
    )");
    // Unix time counts seconds in UTC, so the two-hour offset must not show in it.
    EXPECT_EQ(r.values[0].AsInteger(), 1709670600);
    // The time left until local midnight, in milliseconds: from 22:30 it is 90 minutes, or
    // 5400000. Counted from the UTC time of 20:30 it would be 210 minutes.
    EXPECT_DOUBLE_EQ(r.values[1].AsNumber(), 90 * 60 * 1000.0);
    // The upper bound is exclusive, so the range from 3 to 4 can give only 3, and the range from
    // -2 to 2 gives at most 1.
    EXPECT_EQ(r.values[2].AsInteger(), 3);
    EXPECT_GE(r.values[3].AsInteger(), -2);
    EXPECT_LT(r.values[3].AsInteger(), 2);
}

TEST_F(LuaUtilTest, Md5OfTextsAndFiles) {
    // The file holds the same bytes as the text 'abc', so both functions must give the same
    // digest.
    test::WriteFile(data / "f.bin", std::string("abc"));
    test::WriteFile(data / "empty", "");
    ASSERT_TRUE(env->SetGlobal("dir", data.Path()));
    const LuaResult r = Lua(R"(
        local U = native.LuaUtil
        return U.md5(''), U.md5('abc'), U.md5('中文'), U.md5file(dir .. '/f.bin'), U.md5file(dir .. '/empty')
    )");
    EXPECT_EQ(r.values[0].AsString(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(r.values[1].AsString(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(r.values[2].AsString(), "a7bac2239fcdcb3a067903d8077c4a07");
    EXPECT_EQ(r.values[3].AsString(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(r.values[4].AsString(), "d41d8cd98f00b204e9800998ecf8427e");
    // A folder exists but has no content to hash, so it must raise the same error as a missing
    // file and not return a digest.
    for (const std::string& path : {data / "missing", data.Path()}) {
        ASSERT_TRUE(env->SetGlobal("path", path));
        const LuaResult failed = env->DoString("return native.LuaUtil.md5file(path)");
        EXPECT_FALSE(failed.ok);
        EXPECT_NE(failed.error.find("md5file() fail, error:"), std::string::npos) << failed.error;
    }
}

// The file name comes from the clock with each part padded to two digits, so 8:05:09 on 1 December
// ends in 12_01_08_05_09. The clock stands still between the two calls, so both write the same
// file.
TEST_F(LuaUtilTest, WriteMsgTruncatesItsDatedFileUnderTheWritableFolder) {
    clock->SetUtcNow(Clock::FromCivil(CivilTime{2024, 12, 1, 8, 5, 9}));
    Lua("native.LuaUtil.WriteMsg('a longer first message')");
    Lua("native.LuaUtil.WriteMsg('short')");
    const std::string path = data / "gmlog/chouka2024_12_01_08_05_09.txt";
    // The second message is shorter on purpose: without truncation the tail of the first would
    // remain after it.
    EXPECT_EQ(test::ReadFile(path), "short");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "gmlog"), {}), 1);

    app.SetPersistentDataPath("");
    ScopedLogCapture log;
    // The failure is reported through the log and not raised, since Lua() would record a script
    // error as a test failure.
    Lua("native.LuaUtil.WriteMsg('nowhere')");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "WriteMsg"));
}

TEST_F(LuaUtilTest, ServicesOfHigherSubsystemsFailClearlyUntilRegistered) {
    // The hook is static, so the function found here is put back at the end for the tests that
    // follow.
    const auto folderOf = LuaUtilServices::resourceFolderOf;
    // With no function registered, the call must come back as a script error instead of calling
    // through null.
    LuaUtilServices::resourceFolderOf = nullptr;
    EXPECT_FALSE(env->DoString("return native.LuaUtil.GetResByType(4)").ok);
    LuaUtilServices::resourceFolderOf = [](int type) { return "folder" + std::to_string(type); };
    EXPECT_EQ(Lua("return native.LuaUtil.GetResByType(4)").values[0].AsString(), "folder4");
    LuaUtilServices::resourceFolderOf = folderOf;
}

TEST_F(LuaUtilTest, TriggerSlotsAreAScriptTable) {
    // The slot is written from C++ and read from Lua under the same index 0, with no shift to
    // Lua's usual first index of 1.
    LuaUtil::TriggerArgs().Set(0, 7);
    EXPECT_EQ(Lua("return native.LuaUtil.triggerArgs[0]").values[0].AsInteger(), 7);
    EXPECT_EQ(Lua("return native.LuaUtil.anirun .. native.LuaUtil.aniidle").values[0].AsString(), "runidle");
}

// ---- EventDelay

struct EventDelayTest : LuaUtilFixture {
    // Delays advance only while a component in the world receives frames, so the fixture adds one.
    EventDelayTest() { world.CreateObject("delay")->AddComponent<EventDelay>(); }
    // Each action appends its own letter to the global 'fired', so this one string shows which
    // actions ran, in what order and how often.
    std::string Fired() { return Lua("return fired").values[0].AsString(); }
};

// Frames of 0.25 s add up exactly in binary, so the deadlines fall on known frames: c after 4
// frames, a after 72. Cancelling an unknown id is harmless.
TEST_F(EventDelayTest, ZeroMeansEighteenSecondsAndCancelKeepsAnActionFromFiring) {
    Lua(R"(
        fired = ''
        a = native.EventDelay.Execute(function() fired = fired .. 'a' end, 0)
        b = native.EventDelay.Execute(function() fired = fired .. 'b' end, 0)
        c = native.EventDelay.Execute(function() fired = fired .. 'c' end, 1)
        native.EventDelay.Cancel(b)
        native.EventDelay.Cancel(12345)
    )");
    // Ids rise by one with each call. The chunk returns two differences, and values[0] is b - a.
    EXPECT_EQ(Lua("return b - a, c - b").values[0].AsInteger(), 1);
    Frames(0.25, 4);
    EXPECT_EQ(Fired(), "c");
    Frames(0.25, 67);  // 17.75 s
    EXPECT_EQ(Fired(), "c");
    Frames(0.25, 1);  // 18 s
    EXPECT_EQ(Fired(), "ca");
    // Another 20 s is longer than a second 18 s wait, so a repeating action would show up here.
    Frames(0.25, 80);
    EXPECT_EQ(Fired(), "ca");  // once
    // Nothing stays behind: the fired actions and the cancelled one have all left the list.
    EXPECT_EQ(EventDelay::PendingCount(), 0u);
}

// All three actions are due after two frames. The first one changes the list while the pass is
// running, and the pass must neither skip the third action nor run the cancelled second one.
TEST_F(EventDelayTest, ActionsThatScheduleOrCancelDuringAPassDisturbNothing) {
    Lua(R"(
        fired = ''
        local D = native.EventDelay
        second = nil
        D.Execute(function()
            fired = fired .. '1'
            D.Cancel(second)                                             -- due in this pass too
            D.Execute(function() fired = fired .. 'n' end, -1)          -- due at once: next pass
        end, 0.5)
        second = D.Execute(function() fired = fired .. '2' end, 0.5)
        D.Execute(function() fired = fired .. '3' end, 0.5)
    )");
    Frames(0.25, 1);
    EXPECT_EQ(Fired(), "");
    Frames(0.25, 1);
    // The second action was due in this same pass but was cancelled by the first, so its 2 is
    // missing. The newly added action has not run yet, although its delay was already over.
    EXPECT_EQ(Fired(), "13");
    Frames(0.25, 1);
    EXPECT_EQ(Fired(), "13n");
    // Many components still make one pass per frame.
    world.CreateObject("another")->AddComponent<EventDelay>();
    // The delay of 10 s keeps the entry pending, so its waited time can still be read and the
    // empty function is not called.
    const int id = EventDelay::Execute(LuaFunction(), 10);
    Frames(0.25, 2);
    // Two frames of 0.25 s make 0.5. If each of the two components advanced the delays, the result
    // would be 1.0.
    EXPECT_DOUBLE_EQ(EventDelay::WaitedTime(id), 0.5);
}

}  // namespace
}  // namespace tessary
