// The small companion components: TimeManager, CoroutineMono, DonotDestroy; and native.Main.
#include "BootFixture.h"

namespace tessary::test {
namespace {

// Boots a scene through the shared fixture, or fills its world by hand, and checks small
// components and script bindings from both sides: Lua run through Main::env changes state that C++
// assertions read, and the reverse. Main::env and TimeManager::timeevent are static, so the script
// cases call CreateBootScene before they run any Lua.
class CompanionsTest : public BootTest {};

TEST_F(CompanionsTest, TimeEventRunsOncePerFrameAndIsReleasedWithTheComponent) {
    CreateBootScene([](Main& m) { m.useSDK = false; });
    ASSERT_TRUE(
        Main::env->DoString("ticks = 0\nnative.TimeManager.timeevent = function() ticks = ticks + 1 end").ok);
    RunFrames(3);
    EXPECT_EQ(Main::env->GetGlobal<int>("ticks").value_or(-1), 3);
    // The copy is taken before the component goes, since destruction empties the static; it still
    // refers to the same script function, so released() can tell a real release from a cleared
    // slot.
    LuaFunction held = TimeManager::timeevent;
    DestroyImmediate(world.Find("Main")->GetComponent<TimeManager>());
    EXPECT_FALSE(TimeManager::timeevent.IsValid());
    EXPECT_TRUE(held.released()) << "the script function is released, not only forgotten";
    // ticks stood at 3 after three frames; two more must leave it at 3, not 5.
    RunFrames(2);
    EXPECT_EQ(Main::env->GetGlobal<int>("ticks").value_or(-1), 3);
}

TEST_F(CompanionsTest, CoroutineMonoAndDonotDestroySurviveSceneChanges) {
    SceneObject* host = world.CreateObject("Host");
    CoroutineMono* mono = host->AddComponent<CoroutineMono>();
    EXPECT_EQ(CoroutineMono::instance.TryGet(), mono);
    world.CreateObject("Kept")->AddComponent<DonotDestroy>();
    // The control object: it has neither component, so its loss shows that the scene change does
    // remove objects.
    world.CreateObject("Dropped");
    world.LoadEmptyScene();
    EXPECT_NE(world.Find("Host"), nullptr);
    EXPECT_NE(world.Find("Kept"), nullptr);
    EXPECT_EQ(world.Find("Dropped"), nullptr);
}

TEST_F(CompanionsTest, MainIsReachableFromScripts) {
    Main* main = CreateBootScene([](Main& m) {
        m.useSDK = false;
        m.useupdate = true;
    });
    LuaResult r = Main::env->DoString(
        "local m = native.Main\n"
        "return m ~= nil, native.Main.env ~= nil, native.SDKProxy.useSDK, native.SDKProxy.IsInit");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.values[0].AsBool());
    EXPECT_TRUE(r.values[1].AsBool());
    EXPECT_FALSE(r.values[2].AsBool());
    EXPECT_FALSE(r.values[3].AsBool());

    ASSERT_TRUE(Main::env->GetGlobalValue("native").AsTable().IsValid());
    // An instance's settings through the component lookup of the bridge.
    Main::env->SetGlobal("mainObject", Handle<SceneObject>(main->sceneObject()));
    // useupdate started as true, so reading false through the C++ pointer afterwards proves that
    // the script wrote to the live component.
    r = Main::env->DoString(
        "local c = mainObject:GetComponent('Main')\n"
        "c.useupdate = false\n"
        "return c.hasDebugReport, c.isFinishedUpdate, c.languageMode");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(main->useupdate);
    EXPECT_TRUE(r.values[0].AsBool());
    EXPECT_FALSE(r.values[1].AsBool());
    EXPECT_EQ(r.values[2].AsInteger(), 0);
}

TEST_F(CompanionsTest, ApplicationQuitFromScriptsRecordsTheExitCode) {
    CreateBootScene([](Main& m) { m.useSDK = false; });
    ASSERT_TRUE(Main::env->DoString("native.Application.Quit(4)").ok);
    EXPECT_TRUE(app.IsQuitRequested());
    EXPECT_EQ(app.ExitCode(), 4);
}

}  // namespace
}  // namespace tessary::test
