#pragma once
// Main: the boot component. It lives on one object of the boot scene and, when created, brings the
// native services up in a fixed order; only after the content update allows entering the game does
// it load the game scripts and call their entry point. From then on it ticks the script
// environment every frame and forwards the application's pause and focus changes to the scripts.
//
//   created (Awake): frame rate, settings -> ApplicationConst, script environment, asset manager
//     │
//   initialisation task:
//     SDK wait ──► TimeManager, LauguageManager, NetWorkManager ──► 0.2 s ──► update window
//       ──► AssetsManager.StartOperation(playMode) until the game may be entered
//       ──► "require('App/Main')", "Main.Start()" ──► tracking event "enter"
//
// The settings below are per-scene (the boot scene sets them); their defaults are those of a
// freshly created component.
#include <cstdint>
#include <memory>
#include <string>

#include "boot/LauguageType.h"
#include "platform/app/Application.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaEnv.h"
#include "script/ScriptHost.h"
#include "platform/tasks/Task.h"

namespace tessary {

class Main : public Behaviour, public IApplicationEventListener {
    TESSARY_COMPONENT(Main, Behaviour)

public:
    // Name of the on-screen log viewer's scene object, destroyed at start-up unless debugging is on.
    static constexpr const char* kLogViewerName = "LogViewer";
    // Name of the update window's built-in template.
    static constexpr const char* kPatchWindowTemplate = "PatchWindow";
    // Tag of the UI root that parents the update window.
    static constexpr const char* kUiRootTag = "UITag";

    // ---- scene settings
    bool fightTestMode = false;
    bool autoBattle = false;
    // Not read: bundle mode is always on.
    bool BundleMode = false;
    bool hasDebugReport = true;
    bool isLocalServer = true;
    bool ShowGuide = true;
    bool showAdventureGuide = true;
    bool showBattleAttr = true;
    bool useupdate = false;
    bool isDebugWithLocalLua = false;
    bool isOpenGM = true;
    bool useSDK = false;
    bool useOptimazeConfig = false;
    LauguageType languageMode = LauguageType::CN;
    bool useAssetDateBase = false;

    // ---- state
    // The one script environment of the process (ScriptHost's slot), created with the first boot
    // component and never replaced.
    static inline std::shared_ptr<LuaEnv>& env = ScriptHost::env;
    // Loose-file script folder chosen by the host (tessary-client --lua-dir). When set, `require`
    // reads the scripts from it (the loader's file mode) whatever the content mode; set it before the
    // boot component is created.
    static inline std::string scriptFolder;
    // Play mode chosen by the host (tessary-client --play-mode), -1 to follow `useupdate`; set it before
    // the boot component is created.
    static inline int playModeOverride = -1;
    Handle<SceneObject> patchWndGo;
    bool isFinishedUpdate = false;
    std::int64_t localResVerNum = 0;

    // The play mode the update flow runs in: the host's override, else 2 (online) or 1 (offline) in
    // bundle mode, else 0.
    int PlayMode() const;
    // True once "require('App/Main')" and "Main.Start()" ran without error and "enter" was sent.
    bool IsGameEntered() const { return entered_; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool hasFocus) override;

    static void Reflect(ClassBuilder<Main>& c);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CopySettings();
    void CreateScriptEnvironment();
    bool DebugDecision() const;
    void ShowPatchWindow();
    Task Initialize();

    Application* listeningTo_ = nullptr;
    bool entered_ = false;
};

}  // namespace tessary
