/*
 * Boots the game in two stages: Awake publishes the scene settings, builds or keeps the script
 * environment and starts the Initialize task, which attaches the managers, runs the content update
 * and then enters the scripts over several frames. Update drives asset work and the environment
 * each frame, and the task's wait for the update operation relies on that. The flag
 * isFinishedUpdate divides the stages: until it is set, pause and focus changes are dropped. The
 * environment is shared by the whole process and outlives this component.
 */
#include "boot/Main.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "assets/AssetsManager.h"
#include "boot/ApplicationConst.h"
#include "boot/BuiltinResources.h"
#include "boot/CoroutineMono.h"
#include "boot/LauguageManager.h"
#include "boot/ScriptLog.h"
#include "boot/TimeManager.h"
#include "net/NetWorkManager.h"
#include "net/SocketClient.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/PathRules.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/settings/Settings.h"
#include "platform/tasks/Waits.h"
#include "script/JsonHelper.h"
#include "script/LuaReader.h"
#include "script/ScriptTypes.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/SDKProxy.h"

namespace tessary {
namespace {

// The resource-version number of the update flow (digits with the '-' removed; -1 for no version),
// with 0 for a version that is not such a number (the editor simulation's "Simulate").
std::int64_t LocalResourceNumber(const std::string& version) {
    const std::int64_t number = ResourceVersionNumber(version);
    // The condition groups as (number < 0 && !version.empty()): an empty version keeps its
    // negative number, while "Simulate" becomes 0.
    return number < 0 && !version.empty() ? 0 : number;
}

std::string Lower(std::string text) {
    // tolower is defined only for unsigned char values and EOF, so the parameter type keeps bytes
    // above 127 from arriving as negative numbers.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

}  // namespace

void Main::Awake() {
    Application& app = Application::Current();
    // The rate is a stored preference keyed by the product name; 60 applies while none is stored.
    app.SetTargetFrameRate(app.Prefs().GetInt(app.productName() + "_FRAME", 60));

    // The settings are copied before the script environment and the asset manager start, so both
    // find the scene's values in ApplicationConst from the outset.
    CopySettings();
    // Content and scripts always come from the packages; the BundleMode setting is ignored.
    ApplicationConst::AssetbundleMode = true;
    ApplicationConst::ReadInData = ApplicationConst::AssetbundleMode;
    SDKProxy::useSDK = useSDK;
    isFinishedUpdate = false;

    // One environment per process: a second boot component keeps the scripts already loaded.
    if (env) {
        Log::Warning("Main: the script environment exists already and is kept");
    } else {
        CreateScriptEnvironment();
    }

    Log::Info(std::string("isUseSDK:") + (SDKProxy::useSDK ? "True" : "False"));

    if (!DebugDecision()) {
        if (SceneObject* viewer = world()->Find(kLogViewerName)) Destroy(viewer);
    }

    // The application is remembered so that OnDestroy unregisters from the very object this
    // component registered with.
    listeningTo_ = &app;
    app.AddEventListener(this);

    // Init comes before the task because Initialize later asks this manager for the update
    // operation.
    AssetsManager::Instance()->Init();
    StartCoroutine(Initialize());
}

void Main::CreateScriptEnvironment() {
    // env is a reference to ScriptHost's slot, so this assignment publishes the environment there
    // too.
    env = std::make_shared<LuaEnv>();
    // A runaway script fails with a memory error instead of taking the process down (0: no limit).
    const std::int64_t limitMB = Settings::Current().GetInt("/scripts/memoryLimitMB", 0);
    // The setting is in megabytes: 256 becomes 256 * 1024 * 1024 = 268435456 bytes. A negative
    // value sets no limit either.
    if (limitMB > 0) env->SetMemoryLimit(static_cast<std::size_t>(limitMB) * 1024 * 1024);
    RouteScriptPrintToLog(*env);
    OpenScriptLibs(*env);

    // The mode is fixed here for the life of the environment: the hook below captures the flag by
    // value, so a later change of scriptFolder does not switch it.
    const bool fileMode = !scriptFolder.empty();
    if (fileMode) LuaReader::LuaCodeFolder = scriptFolder;
    LuaReaderHooks hooks;
    // The hooks look the asset manager up at each call and capture nothing of this component,
    // since the environment can outlive it.
    hooks.loadLuaAsset = [](const std::string& folder,
                            const std::string& name) -> std::shared_ptr<const TextAsset> {
        return AssetsManager::Instance()->LoadLuaAsset(folder, name);
    };
    hooks.loadAsset = [](const std::string& folder,
                         const std::string& name) -> std::shared_ptr<const DataAsset> {
        return AssetsManager::Instance()->LoadAsset<DataAsset>("data", folder, name);
    };
    // File mode answers false here although Awake turns AssetbundleMode on; otherwise the constant
    // is read anew at each call.
    hooks.assetbundleMode = [fileMode] { return !fileMode && ApplicationConst::AssetbundleMode; };
    LuaReader::SetHooks(std::move(hooks));
    // The loader is added after its hooks are set, so the first require already finds them in
    // place.
    env->AddLoader(&LuaReader::RepositoryLoader);
}

// Publishes the scene settings process-wide. Two settings travel by other routes: Awake hands
// useSDK to SDKProxy, and Initialize gives languageMode to the LauguageManager.
void Main::CopySettings() {
    ApplicationConst::FightTestMode = fightTestMode;
    ApplicationConst::IsDebug = hasDebugReport;
    ApplicationConst::IsLocalServer = isLocalServer;
    ApplicationConst::ShowGuide = ShowGuide;
    ApplicationConst::autoBattle = autoBattle;
    ApplicationConst::ShowAdventureGuide = showAdventureGuide;
    ApplicationConst::ShowBattleAttr = showBattleAttr;
    ApplicationConst::IsOpenGM = isOpenGM;
    ApplicationConst::IsDebugWithLocalLua = isDebugWithLocalLua;
    ApplicationConst::IsUseOptimazeConfig = useOptimazeConfig;
    ApplicationConst::IsUseUpdate = useupdate;
    ApplicationConst::SetUseAssetDateBase(useAssetDateBase);
}

// The is_debug config value outranks the scene's hasDebugReport, and its case is ignored: "TRUE"
// turns debugging on. An empty value falls back to the scene setting silently, while one such as
// "1" does so with a warning.
bool Main::DebugDecision() const {
    const std::string value = ApplicationConst::GetConfig("is_debug");
    if (value.empty()) return hasDebugReport;
    const std::string lower = Lower(value);
    if (lower == "true") return true;
    if (lower == "false") return false;
    Log::Warning(std::string("is_debug is neither \"true\" nor \"false\"; using hasDebugReport (") +
                 (hasDebugReport ? "True" : "False") + ")");
    return hasDebugReport;
}

int Main::PlayMode() const {
    // An override of 0 or more wins even over bundle mode, while -1 falls through. Since Awake
    // turns AssetbundleMode on, the usual result without an override is 2 with useupdate and 1
    // without it.
    if (playModeOverride >= 0) return playModeOverride;
    if (!ApplicationConst::AssetbundleMode) return 0;
    return useupdate ? 2 : 1;
}

void Main::ShowPatchWindow() {
    const SceneObject* window = BuiltinResources::Load(kPatchWindowTemplate);
    // A missing template is not an error: the update then runs with no window and patchWndGo stays
    // as it was.
    if (!window) return;
    SceneObject* uiRoot = world()->FindWithTag(kUiRootTag);
    if (!uiRoot) Log::ErrorF("no scene object tagged {0}: the update window has no parent", kUiRootTag);
    // Without a tagged UI root the window is still created, just with no parent.
    patchWndGo = world()->Instantiate(*window, uiRoot ? uiRoot->transform() : nullptr, false);
    Log::Info("Main: update window shown");
}

// Runs over many frames, handing control back at each co_await. entered_ is set on the last line,
// so an early co_return after a failed script leaves IsGameEntered false even though the update
// has finished.
Task Main::Initialize() {
    if (SDKProxy::useSDK) {
        SDKProxy::InitSDK();
        // The SDK bridge retries by itself after a failure answer; the boot waits without a limit.
        while (!SDKProxy::IsInit) co_await NextFrame{};
    }

    SceneObject* self = sceneObject();
    self->AddComponent<TimeManager>();
    // The language is set as soon as the component is attached, before this task loads the
    // scripts, because ParseLuaTable reads it just once.
    self->AddComponent<LauguageManager>()->languagetype = languageMode;
    self->AddComponent<NetWorkManager>();
    // A function is handed over, not an address, so each call reads the values ApplicationConst
    // holds at that time.
    SocketClient::SetServerSource([] { return SocketClient::ServerAddress{ApplicationConst::SocketAddress, ApplicationConst::SocketPort}; });
    Log::Info("Main: TimeManager, LauguageManager and NetWorkManager attached");

    co_await Seconds{0.2};

    ShowPatchWindow();
    const int playMode = PlayMode();
    Log::InfoF("Main: content update started (play mode {0})", playMode);
    std::shared_ptr<GameAsyncOperation> operation = AssetsManager::Instance()->StartOperation(playMode);
    if (operation) {
        co_await WaitFor(operation);
    } else {
        Log::Warning("AssetsManager.StartOperation gave no operation: entering the game without an update");
    }

    // Nothing below suspends, so the scripts are loaded and started in the same resumption that
    // opens the way for pause and focus changes.
    isFinishedUpdate = true;
    // The window may never have been shown, hence the check of the handle.
    if (SceneObject* window = patchWndGo.TryGet()) Destroy(window);
    patchWndGo.Reset();

    Log::Info("Main: content update finished");

    // A failing chunk is reported by the environment; the game is then not entered.
    Log::Info("Main: require('App/Main')");
    // Running this module has to leave a global table Main behind, since the Main.Start() call
    // below and the pause and focus calls all go through it.
    if (!env->DoString("require('App/Main')", "chunk").ok) co_return;
    const LuaReader::SourceCounts sources = LuaReader::Counts();
    Log::InfoF(
        "Main: script modules loaded: {0} from the encrypted repository, {1} from text assets, {2} "
        "from files",
        sources.repository, sources.textAssets, sources.files);
    Log::Info("Main: Main.Start()");
    if (!env->DoString("Main.Start()", "chunk").ok) co_return;

    // The version is read only now because the content update may have changed it.
    localResVerNum = LocalResourceNumber(ApplicationConst::ResVer());
    // The nested braces make a JSON object of one key and value, and the number is sent as text: a
    // simulated run gives {"inner_version":"0"}.
    const nlohmann::json properties = {{"inner_version", std::to_string(localResVerNum)}};
    EventTrackProxy::Instance()->Track("enter", JsonHelper::ToJson(properties));
    entered_ = true;
}

void Main::Update() {
    // Asset loads and package operations advance here, before this frame's tasks look at them.
    AssetsManager::Tick();
    if (env) env->Tick();
}

void Main::OnApplicationPause(bool paused) {
    if (!isFinishedUpdate || !env) return;
    // The call is built as source text: a pause runs Main.OnApplicationPause(1) and a resume
    // Main.OnApplicationPause(0). Scripts must compare the number, because 0 counts as true in
    // Lua.
    env->DoString(Format("Main.OnApplicationPause({0})", paused ? 1 : 0), "chunk");
}

void Main::OnApplicationFocus(bool hasFocus) {
    if (!isFinishedUpdate || !env) return;
    env->DoString(Format("Main.OnApplicationFocus({0})", hasFocus ? 1 : 0), "chunk");
}

// Leaves the application's listener list so that no event reaches a destroyed component. The
// script environment stays for a later boot component to pick up.
void Main::OnDestroy() {
    if (listeningTo_) listeningTo_->RemoveEventListener(this);
    listeningTo_ = nullptr;
}

void Main::Reflect(ClassBuilder<Main>& c) {
    c.Doc("The boot component: start-up order, script environment, pause/focus forwarding.");
    c.Field("fightTestMode", &Main::fightTestMode);
    c.Field("autoBattle", &Main::autoBattle);
    c.Field("BundleMode", &Main::BundleMode).Doc("not read: bundle mode is always on");
    c.Field("hasDebugReport", &Main::hasDebugReport);
    c.Field("isLocalServer", &Main::isLocalServer);
    c.Field("ShowGuide", &Main::ShowGuide);
    c.Field("showAdventureGuide", &Main::showAdventureGuide);
    c.Field("showBattleAttr", &Main::showBattleAttr);
    c.Field("useupdate", &Main::useupdate).Doc("play mode 2 (with update) instead of 1");
    c.Field("isDebugWithLocalLua", &Main::isDebugWithLocalLua);
    c.Field("isOpenGM", &Main::isOpenGM);
    c.Field("useSDK", &Main::useSDK);
    c.Field("useOptimazeConfig", &Main::useOptimazeConfig);
    c.Field("languageMode", &Main::languageMode);
    c.Field("useAssetDateBase", &Main::useAssetDateBase);
    c.Field("patchWndGo", &Main::patchWndGo, kUsageScript).Doc("the update window while it is shown");
    c.Field("isFinishedUpdate", &Main::isFinishedUpdate, kUsageScript);
    c.Field("localResVerNum", &Main::localResVerNum, kUsageScript);
    // The unary plus turns the lambda into a plain function pointer. Scripts get a raw pointer,
    // and ownership stays with the shared slot.
    c.StaticProperty(
         "env", +[]() -> LuaEnv* { return env.get(); })
        .Doc("the script environment");
}

}  // namespace tessary
