// The start-up order of Main: SDK wait, companions, 0.2 s wait, update window, update, scripts,
// "enter"; and the forwarding of pause and focus once the scripts run.
#include <nlohmann/json.hpp>

#include "BootFixture.h"
#include "platform/serial/SceneFile.h"

namespace tessary::test {
namespace {

// Drives a real Main through the fixture's boot scene and checks what the stages leave behind:
// attached components, SDK calls, log lines, analytics events and script calls. Main's fields are
// set in the configure callback, which runs while its object is inactive and so before Awake.
// Statics, preferences and the SDK answer must be set before CreateBootScene, because Awake reads
// them; script globals can only be set after it, because the fixture clears Main::env. RunFrames
// and RunUntil then step the manual clock, so frame numbers and waits come out the same on any
// machine.
bool HasCompanions(const Main& main) {
    const SceneObject* host = main.sceneObject();
    return host->GetComponent<TimeManager>() && host->GetComponent<LauguageManager>() &&
           host->GetComponent<NetWorkManager>();
}

int InitCalls(const DesktopSdkStandIn& sdk) {
    int count = 0;
    for (const std::string& call : sdk.Calls()) count += call == "com/qmbr/SDKUtil.InitSDK";
    return count;
}

TEST_F(BootTest, WithoutSdkCompanionsAreAttachedInTheFirstFrameAndNoSdkCallIsMade) {
    Main* main = CreateBootScene([](Main& m) {
        m.useSDK = false;
        m.languageMode = LauguageType::EN;
    });
    EXPECT_TRUE(HasCompanions(*main)) << "attached during creation, before any frame";
    EXPECT_EQ(main->sceneObject()->GetComponent<LauguageManager>()->languagetype, LauguageType::EN);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "isUseSDK:False"));
    EXPECT_FALSE(SDKProxy::useSDK);

    // RunUntil gives up after 300 frames of 0.02 s, which is 6 s of game time, so a stuck boot
    // fails here instead of hanging.
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    EXPECT_TRUE(sdk->Calls().empty()) << "no platform call at all without the SDK";
    EXPECT_FALSE(log->Contains("InitSDK!!!"));
    EXPECT_TRUE(main->isFinishedUpdate);

    // The whole order, as the log shows it.
    const std::vector<std::string> order = {"isUseSDK:False",
                                            "Main: TimeManager, LauguageManager",
                                            "Main: update window shown",
                                            "Main: content update started",
                                            "Main: content update finished",
                                            "Main: require('App/Main')",
                                            "Main: Main.Start()"};
    // LineOf gives -1 for a missing line, which fails when that line is the later one of a pair.
    // The first entry is never the later one, but its presence was already checked above.
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LT(LineOf(order[i - 1]), LineOf(order[i])) << order[i - 1] << " before " << order[i];
    }
    EXPECT_EQ(ScriptCalls(), "start");
}

TEST_F(BootTest, WithSdkTheBootWaitsForTheInitialisationAnswer) {
    Main* main = CreateBootScene([](Main& m) { m.useSDK = true; });
    EXPECT_EQ(InitCalls(*sdk), 1);
    EXPECT_FALSE(HasCompanions(*main)) << "the answer arrives as a message in a later frame";
    RunFrames(1);
    EXPECT_TRUE(SDKProxy::IsInit);
    EXPECT_TRUE(HasCompanions(*main)) << "the answer of frame 1's input phase is seen by its task phase";
    EXPECT_LT(LineOf("InitSDK!!!"), LineOf("OnInitSDKSucced"));
    EXPECT_LT(LineOf("OnInitSDKSucced"), LineOf("Main: TimeManager, LauguageManager"));
}

TEST_F(BootTest, WithSdkAlreadyInitialisedTheBootDoesNotWaitAnExtraFrame) {
    // Has to come before the scene is created, since the fixture's constructor has just reset the
    // flag and Main tests it during creation.
    SDKProxy::IsInit = true;
    Main* main = CreateBootScene([](Main& m) { m.useSDK = true; });
    EXPECT_EQ(InitCalls(*sdk), 1) << "InitSDK is still called once";
    EXPECT_TRUE(HasCompanions(*main)) << "IsInit is tested in the same frame";
}

TEST_F(BootTest, FailedInitialisationAnswersRetryUntilOneSucceeds) {
    // Creation makes call 1. Frame 1 delivers its failure and makes call 2, frame 2 delivers the
    // next failure and makes call 3, and frame 3 delivers the success. Hence 3 calls after two
    // frames, and still 3 after the third.
    sdk->FailNextInits(2);
    Main* main = CreateBootScene([](Main& m) { m.useSDK = true; });
    RunFrames(2);
    EXPECT_EQ(InitCalls(*sdk), 3) << "each failure answer starts a new InitSDK";
    EXPECT_FALSE(SDKProxy::IsInit);
    EXPECT_FALSE(HasCompanions(*main));
    RunFrames(1);
    EXPECT_TRUE(SDKProxy::IsInit);
    EXPECT_TRUE(HasCompanions(*main));
    EXPECT_EQ(InitCalls(*sdk), 3);
}

// The update window appears once 0.2 s of scaled time have passed: frames of 0.1 s real time.
struct WaitCase {
    double timeScale;
    // The first frame, counted from 1, in which the window exists: 0.2 s divided by the scaled
    // step of 0.1 s times timeScale.
    int windowFrame;
};

class BootWaitTest : public BootTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(BootWaitTest, TheUpdateWindowWaitsTwoTenthsOfScaledTime) {
    world.time().SetTimeScale(GetParam().timeScale);
    Main* main = CreateBootScene([](Main& m) { m.useSDK = false; });
    // Moves the parent off the origin so that the position check below means something: if the
    // window kept its world position, its local position would become (-5, -6, -7) instead of (0,
    // 0, 0).
    uiRoot->transform()->SetLocalPosition(Vector3(5, 6, 7));
    // Checks the frames before the expected one too, so a window that appears early fails just
    // like one that appears late.
    for (int frame = 1; frame < GetParam().windowFrame; ++frame) {
        RunFrames(1, 0.1);
        EXPECT_TRUE(main->patchWndGo.IsNull()) << "frame " << frame;
    }
    RunFrames(1, 0.1);
    ASSERT_FALSE(main->patchWndGo.IsNull()) << "frame " << GetParam().windowFrame;
    const SceneObject* window = main->patchWndGo.Get();
    EXPECT_EQ(window->name(), "PatchWindow(Clone)");
    EXPECT_EQ(window->transform()->parent(), uiRoot->transform());
    EXPECT_EQ(window->transform()->localPosition(), Vector3(0, 0, 0)) << "the template's local values stay";

    ASSERT_TRUE(RunUntil([&] { return main->isFinishedUpdate; }));
    // The removal is checked one frame after the flag is seen. The child count confirms that the
    // window has also left its parent, not only that the reference reads as null.
    RunFrames(1);
    EXPECT_TRUE(main->patchWndGo.IsNull()) << "the window is destroyed when the update has finished";
    EXPECT_EQ(uiRoot->transform()->childCount(), 0);
}

// At scale 0.5 a frame adds 0.05 s, so 0.2 s is reached in frame 4. At scale 2.0 the first frame
// alone adds 0.2 s.
INSTANTIATE_TEST_SUITE_P(TimeScales, BootWaitTest,
                         ::testing::Values(WaitCase{1.0, 2}, WaitCase{0.5, 4}, WaitCase{0.25, 8},
                                           WaitCase{2.0, 1}));

TEST_F(BootTest, PauseAndFocusReachTheScriptsOnlyAfterTheUpdateAsDigits) {
    Main* main = CreateBootScene([](Main& m) { m.useSDK = false; });
    // The same four events are injected again after the start. The recorded calls begin with
    // "start" and hold only the second set, so early events are dropped and not queued for later.
    app.InjectPause(true);
    app.InjectPause(false);
    app.InjectFocus(false);
    app.InjectFocus(true);
    EXPECT_FALSE(main->isFinishedUpdate);
    EXPECT_FALSE(log->Contains("OnApplication")) << "nothing is forwarded before the update has finished";

    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    app.InjectPause(true);
    app.InjectPause(false);
    app.InjectFocus(false);
    app.InjectFocus(true);
    EXPECT_EQ(ScriptCalls(), "start,pause:integer:1,pause:integer:0,focus:integer:0,focus:integer:1");
}

TEST_F(BootTest, DestroyedMainForwardsNothingMore) {
    Main* main = CreateBootScene([](Main& m) { m.useSDK = false; });
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    // Takes effect at once, without a frame in between. The script environment outlives Main, as
    // ScriptCalls still reads the record through Main::env.
    DestroyImmediate(main);
    app.InjectPause(true);
    EXPECT_EQ(ScriptCalls(), "start");
}

// The "enter" event: inner_version is the local resource version's number.
struct EnterCase {
    // Set as the local resource version before the boot. In "2024-0012" the dash is dropped and
    // the number becomes 20240012, while "Simulate" counts as 0.
    const char* resVer;
    const char* innerVersion;
};

class BootEnterTest : public BootTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(BootEnterTest, EnterReportsTheResourceVersionNumberAfterMainStart) {
    ApplicationConst::SetResVer(GetParam().resVer);
    Main* main = CreateBootScene([](Main& m) { m.useSDK = false; });
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    // One more frame after the start line lets the event go out and reach the receiver, since
    // RunFrames ticks Analytics after the world's frame.
    RunFrames(1);
    // Rules out a second "enter" and protects the index below from an empty list.
    ASSERT_EQ(analytics->events.size(), 1u);
    const AnalyticsEvent& enter = analytics->events[0];
    EXPECT_EQ(enter.kind, AnalyticsEvent::Kind::Track);
    EXPECT_EQ(enter.name, "enter");
    // Compares the whole property object, so an additional property would fail. The version
    // travels as a string, although localResVerNum is a number.
    EXPECT_EQ(enter.properties, nlohmann::json({{"inner_version", GetParam().innerVersion}}));
    EXPECT_EQ(std::to_string(main->localResVerNum), GetParam().innerVersion);
    EXPECT_TRUE(log->Contains(
        LogLevel::Info, std::string("track: enter {\"inner_version\":\"") + GetParam().innerVersion + "\"}"));
}

INSTANTIATE_TEST_SUITE_P(Versions, BootEnterTest,
                         ::testing::Values(EnterCase{"2024-0012", "20240012"}, EnterCase{"7", "7"},
                                           EnterCase{"Simulate", "0"}, EnterCase{"", "-1"}));

TEST_F(BootTest, EnterIsNotSentWhileTrackingIsOffOrWhenMainStartFails) {
    CreateBootScene([](Main& m) { m.useSDK = false; });
    // Works because the environment exists as soon as the scene is created, while Main.Start runs
    // only frames later and by then finds the global.
    Main::env->SetGlobal("trackingOff", true);
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    // Without these extra frames the list could be empty merely because an event had not been
    // delivered yet.
    RunFrames(2);
    EXPECT_TRUE(analytics->events.empty()) << "tracking is off until the scripts turn it on";
}

TEST_F(BootTest, AFailingMainStartIsReportedAndEnterIsNotSent) {
    CreateBootScene([](Main& m) { m.useSDK = false; });
    Main::env->SetGlobal("failStart", true);
    // Started only looks for the log line that names the call, and that line appears even when the
    // script function then fails.
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    RunFrames(2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "start failed on purpose"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "traceback"));
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_FALSE(log->Contains("track: enter"));
}

TEST_F(BootTest, SettingsAreCopiedAndBundleModeIsAlwaysOn) {
    Main* main = CreateBootScene([](Main& m) {
        m.useSDK = false;
        m.BundleMode = false;
        m.fightTestMode = true;
        m.hasDebugReport = false;
        m.isLocalServer = false;
        m.ShowGuide = false;
        m.autoBattle = true;
        m.showAdventureGuide = false;
        m.showBattleAttr = false;
        m.isOpenGM = false;
        m.isDebugWithLocalLua = false;
        m.useOptimazeConfig = true;
        m.useupdate = true;
        m.useAssetDateBase = true;
    });
    // No frame has run yet, so these checks also show that the copying is finished by the time
    // creation returns.
    EXPECT_TRUE(ApplicationConst::FightTestMode);
    EXPECT_FALSE(ApplicationConst::IsDebug);
    EXPECT_FALSE(ApplicationConst::IsLocalServer);
    EXPECT_FALSE(ApplicationConst::ShowGuide);
    EXPECT_TRUE(ApplicationConst::autoBattle);
    EXPECT_FALSE(ApplicationConst::ShowAdventureGuide);
    EXPECT_FALSE(ApplicationConst::ShowBattleAttr);
    EXPECT_FALSE(ApplicationConst::IsOpenGM);
    EXPECT_FALSE(ApplicationConst::IsDebugWithLocalLua);
    EXPECT_TRUE(ApplicationConst::IsUseOptimazeConfig);
    EXPECT_TRUE(ApplicationConst::IsUseUpdate);
    EXPECT_TRUE(ApplicationConst::UseAssetDateBase());
    EXPECT_TRUE(ApplicationConst::AssetbundleMode) << "BundleMode false is ignored";
    EXPECT_TRUE(ApplicationConst::ReadInData);
    // Follows from useupdate being on; the next test turns it off and gets 1.
    EXPECT_EQ(main->PlayMode(), 2);
}

TEST_F(BootTest, PlayModeIsOneWithoutUpdateAndFromThePreferredFrameRate) {
    // The key is the product name followed by "_FRAME". It must be stored before creation, because
    // the target frame rate is already checked right after it.
    app.Prefs().SetInt(app.productName() + "_FRAME", 30);
    Main* main = CreateBootScene([](Main& m) {
        m.useSDK = false;
        m.useupdate = false;
    });
    EXPECT_EQ(main->PlayMode(), 1);
    EXPECT_EQ(app.targetFrameRate(), 30);
    ASSERT_TRUE(RunUntil([&] { return log->Contains("Main: content update started"); }));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Main: content update started (play mode 1)"));
}

TEST_F(BootTest, FrameRateDefaultsToSixty) {
    // Starts from a value other than the default, so the test shows that the boot overwrites the
    // rate when no preference is stored.
    app.SetTargetFrameRate(15);
    CreateBootScene([](Main& m) { m.useSDK = false; });
    EXPECT_EQ(app.targetFrameRate(), 60);
}

// The debug decision: "is_debug" from the game configuration, else hasDebugReport.
struct DebugCase {
    const char* isDebug;  // null: SDK off (no configuration)
    bool hasDebugReport;
    bool viewerKept;
    // Whether the text was neither true nor false, in which case a warning is logged and
    // hasDebugReport decides.
    bool warning;
};

class BootDebugTest : public BootTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(BootDebugTest, TheLogViewerIsRemovedUnlessDebuggingIsOn) {
    const DebugCase& c = GetParam();
    // Replaces the SDK backend, so it has to happen before Main asks for the configuration.
    if (c.isDebug) UseGameConfig({{"is_debug", c.isDebug}});
    // With the flag already set there is no wait for an answer, so a single frame is enough to see
    // whether the viewer is gone.
    SDKProxy::IsInit = true;
    CreateBootScene([&](Main& m) {
        m.useSDK = c.isDebug != nullptr;
        m.hasDebugReport = c.hasDebugReport;
    });
    RunFrames(1);
    EXPECT_EQ(world.Find(Main::kLogViewerName) != nullptr, c.viewerKept);
    EXPECT_EQ(log->Contains(LogLevel::Warning, "is_debug is neither"), c.warning);
}

// "FALSE" beats a true hasDebugReport, which also shows that letter case is ignored. "yes" appears
// with both values of hasDebugReport to show that the fallback follows it.
INSTANTIATE_TEST_SUITE_P(
    Values, BootDebugTest,
    ::testing::Values(DebugCase{nullptr, true, true, false}, DebugCase{nullptr, false, false, false},
                      DebugCase{"true", false, true, false}, DebugCase{"FALSE", true, false, false},
                      DebugCase{"", false, false, false}, DebugCase{"yes", true, true, true},
                      DebugCase{"yes", false, false, true}));

// The sample boot scene lists the viewer after Main: the scene appears at once, so Main's Awake
// finds it.
TEST_F(BootTest, TheSampleSceneLosesItsLogViewerWhenDebuggingIsOff) {
    UseGameConfig({{"is_debug", "false"}, {"appVer", "1.0.0"}});
    SDKProxy::IsInit = true;
    const SceneLoadResult scene = LoadScene(world, SourcePath("sample/scenes/boot.scene.json"));
    ASSERT_TRUE(scene) << scene.error;
    // Guards the premise: if the sample scene were reordered with the viewer ahead of Main, this
    // test would no longer cover the case it is meant for.
    ASSERT_EQ(scene.roots.back()->name(), Main::kLogViewerName);
    RunFrames(1);
    EXPECT_EQ(world.Find(Main::kLogViewerName), nullptr);
}

// /scripts/memoryLimitMB caps the script environment: a runaway script gets a memory error, and the
// environment goes on.
TEST_F(BootTest, TheScriptMemoryLimitComesFromTheSettings) {
    nlohmann::json document = Settings::Current().document();
    document["scripts"]["memoryLimitMB"] = 8;
    // The limit must be in the current settings before the scene is created, since the environment
    // is made during creation.
    Settings::Current().Load(document, "settings.json");
    CreateBootScene([](Main& m) { m.useSDK = false; });
    // A million strings of at least 65 characters need more than 65 MB, far above the 8 MB limit,
    // so the loop cannot finish.
    const LuaResult r =
        Main::env->DoString("local t = {} for i = 1, 1e6 do t[i] = string.rep('x', 64) .. i end");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("not enough memory"), std::string::npos) << r.error;
    // The table was local to the failed chunk, so a collection can free it and later scripts have
    // memory again.
    EXPECT_TRUE(Main::env->DoString("collectgarbage() return 1").ok);
}

TEST_F(BootTest, ScriptPrintGoesToTheLog) {
    CreateBootScene([](Main& m) { m.useSDK = false; });
    Main::env->DoString("print('hello', 12, true, nil)");
    // Values are joined by tabs, the integer has no decimal point, and the trailing nil is still
    // printed.
    EXPECT_TRUE(log->Contains(LogLevel::Info, "hello\t12\ttrue\tnil"));
}

}  // namespace
}  // namespace tessary::test
