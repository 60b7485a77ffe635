#pragma once
// A boot scene built in code around a real Main: application folders in a temporary folder, the
// desktop SDK stand-in answering from a settings document, analytics captured, the test scripts of
// tests/boot/scripts loaded as loose files, and a world driven by a manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assets/AssetsManager.h"
#include "boot/ApplicationConst.h"
#include "boot/BuiltinResources.h"
#include "boot/CoroutineMono.h"
#include "boot/LauguageManager.h"
#include "boot/Main.h"
#include "boot/TimeManager.h"
#include "modules/RegisterModules.h"
#include "net/NetWorkManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/app/Application.h"
#include "platform/app/TempFolder.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/scene/World.h"
#include "platform/sdk/DesktopSdkStandIn.h"
#include "platform/sdk/PlatformSdk.h"
#include "platform/settings/Settings.h"
#include "script/LuaReader.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/SDKListener.h"
#include "sdk/SDKProxy.h"

namespace tessary::test {

struct CaptureAnalytics : AnalyticsReceiver {
    std::vector<AnalyticsEvent> events;
    void Receive(const std::vector<AnalyticsEvent>& batch) override {
        events.insert(events.end(), batch.begin(), batch.end());
    }
};

inline std::string SourcePath(const std::string& relative) {
    return std::string(TESSARY_SOURCE_DIR) + "/" + relative;
}

// The sample settings file as a document, optionally with another game configuration.
inline nlohmann::json SampleSettings() {
    Settings settings;
    std::string error;
    EXPECT_TRUE(settings.LoadFile(SourcePath("sample/scenes/settings.json"), error)) << error;
    return settings.document();
}

// Process-wide state of the boot and SDK classes back to their start-up values.
inline void ResetBootStatics() {
    ApplicationConst::ResetStatics();
    SDKProxy::ResetStatics();
    EventTrackProxy::ResetForTests();
    Analytics::Instance().Reset();
    PlatformSdk::Reset();
    Main::env.reset();
    Main::scriptFolder.clear();
    LuaReader::Reset();
    TimeManager::timeevent = LuaFunction();
    LauguageManager::instance.Reset();
    CoroutineMono::instance.Reset();
    NetWorkManager::ClearEvents();
}

class BootTest : public ::testing::Test {
protected:
    BootTest() : appScope(app), clock(std::make_shared<ManualClock>()), world(clock), scope(world) {
        RegisterModules();
        ResetBootStatics();
        app.SetPersistentDataPath(temp.path().string());
        app.SetDataPath(temp.path().string());
        app.SetStreamingAssetsPath((temp.path() / "StreamingAssets").string());
        Settings::Current().Load(SampleSettings(), "settings.json");
        ApplicationConst::ApplySettings(Settings::Current());
        UseGameConfig(Settings::Current().document()["sdk"]["gameConfig"]);
        analytics = std::make_shared<CaptureAnalytics>();
        Analytics::Instance().AddReceiver(analytics);
        Main::scriptFolder = SourcePath("tests/boot/scripts/");
        // A bare window: the boot only places it (the window's behaviour belongs to the update flow).
        BuiltinResources::SetFolder(SourcePath("tests/boot/builtin"));
        world.AddPhaseHandler(FramePhase::Input, [](World& w) { PlatformSdk::DispatchMessages(w); });
    }

    ~BootTest() override {
        tessary::PersistentTaskHost::Install(nullptr);
        AssetsManager::Instance()->Shut();
    }

    // A new desktop stand-in answering GetGameConfig with `config` (a JSON value or a raw text).
    void UseGameConfig(const nlohmann::json& config) {
        Settings settings;
        nlohmann::json document = Settings::Current().document();
        document["sdk"]["gameConfig"] = config;
        settings.Load(document);
        sdk = std::make_shared<DesktopSdkStandIn>(settings);
        PlatformSdk::SetBackend(sdk);
    }

    // The boot scene's objects, then Main (configured before its Awake runs).
    Main* CreateBootScene(const std::function<void(Main&)>& configure = {}) {
        world.CreateObject("CoroutineMono")->AddComponent<CoroutineMono>();
        uiRoot = world.CreateObject("UIRoot");
        uiRoot->SetTag(Main::kUiRootTag);
        world.CreateObject("SoundManager");
        world.CreateObject("SDKListener")->AddComponent<SDKListener>();
        logViewer = world.CreateObject(Main::kLogViewerName);
        SceneObject* host = world.CreateObject("Main");
        host->SetActive(false);
        Main* main = host->AddComponent<Main>();
        if (configure) configure(*main);
        host->SetActive(true);
        return main;
    }

    void RunFrames(int count, double delta = 0.02) {
        for (int i = 0; i < count; ++i) {
            world.RunFrame(delta);
            Analytics::Instance().Tick();
        }
    }
    // Runs frames until `done` (at most `limit`); false when it never happened.
    bool RunUntil(const std::function<bool()>& done, int limit = 300, double delta = 0.02) {
        for (int i = 0; i < limit && !done(); ++i) RunFrames(1, delta);
        return done();
    }
    bool Started() { return log->Contains(LogLevel::Info, "Main: Main.Start()"); }

    // The calls the test scripts recorded, comma-separated.
    std::string ScriptCalls() const {
        if (!Main::env) return "<no environment>";
        LuaResult r = Main::env->DoString("return table.concat(calls or {}, ',')");
        return r.ok && !r.values.empty() ? r.values[0].AsString() : "<error>";
    }

    // Index of the first captured line containing `fragment` (-1 when absent).
    int LineOf(std::string_view fragment) {
        const std::vector<LogEntry> entries = log->Entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].message.find(fragment) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    }

    ScopedLogCapture log;
    TempFolder temp;
    Application app;
    ScopedCurrentApplication appScope;
    std::shared_ptr<ManualClock> clock;
    World world;
    World::Scope scope;
    std::shared_ptr<DesktopSdkStandIn> sdk;
    std::shared_ptr<CaptureAnalytics> analytics;
    SceneObject* uiRoot = nullptr;
    SceneObject* logViewer = nullptr;
};

}  // namespace tessary::test
