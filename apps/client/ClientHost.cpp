/*
 * Carries one client process from its options to an exit code. RunClient sets up logging, modules
 * and signal handlers and then calls ClientRun::Run, where Configure fills the process-wide
 * settings, folders, SDK backend and analytics before a World is built and the boot scene loaded
 * into it. The frame loop takes typed console lines, delivers the application events that are due,
 * runs the frame and then checks the reasons to stop. Teardown has a fixed order: content service,
 * world, then the Lua environment and the backends. EmitLuaApiFile is a separate entry that writes
 * the Lua API annotations without running a scene.
 */
#include "ClientHost.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "ClientEvents.h"
#include "ConsoleInput.h"
#include "OptionChecks.h"
#include "PatchWindowPresenter.h"
#include "PictureCommands.h"
#include "ProgressLine.h"
#include "RunRecording.h"
#include "ScriptWatch.h"
#include "SettingOverrides.h"
#include "TextFont.h"
#include "assets/AssetsManager.h"
#include "boot/ApplicationConst.h"
#include "boot/BuiltinResources.h"
#include "boot/Main.h"
#include "modules/RegisterModules.h"
#include "platform/analytics/Analytics.h"
#include "platform/app/Application.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/BuildinFileManifest.h"
#include "platform/assetpkg/CacheCheck.h"
#include "platform/assetpkg/pack/PackConfig.h"
#include "platform/log/Log.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/scene/World.h"
#include "platform/script/LuaApi.h"
#include "platform/script/LuaEnv.h"
#include "platform/random/Random.h"
#include "platform/sdk/DesktopSdkStandIn.h"
#include "platform/sdk/PlatformSdk.h"
#include "platform/sdk/SdkAnswerScript.h"
#include "platform/serial/SceneFile.h"
#include "platform/settings/Settings.h"
#include "platform/time/Clock.h"
#include "platform/time/RealtimeRunner.h"
#include "platform/trace/FrameTrace.h"
#include "platform/tween/TweenPhase.h"
#include "platform/ui/LayoutSnapshot.h"
#include "sdk/EventTrackProxy.h"
#include "sdk/HelpGetIPInfo.h"
#include "update/PlayWhileDownload.h"
#include "update/UpdateTypes.h"

namespace tessary::client {
namespace fs = std::filesystem;
namespace {

// 0 means that no signal has come. The frame loop polls it once per turn, and the number itself is
// kept because the exit code is made from it.
std::atomic<int> gSignal{0};

// The longest the end of a run waits for the last tracking events to be uploaded.
constexpr double kAnalyticsDrainSeconds = 3.0;

// Does nothing but store: a handler can interrupt the program in the middle of an allocation or a
// log call, so logging or stopping the runner from here could deadlock. The loop does that work
// instead.
extern "C" void OnSignal(int signal) { gSignal.store(signal); }

// Folder values are kept without a trailing '/', as the application service expects.
std::string FolderText(const fs::path& path) {
    // lexically_normal keeps a trailing separator: "data/x/../y/" becomes "data/y/", and the loop
    // then cuts it to "data/y". The size test leaves the root "/" whole.
    std::string text = path.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // The error_code overload does not throw on a system error; if the working folder cannot be
    // found, the path is used as it was given.
    return ec ? path : absolute;
}

// $XDG_DATA_HOME/<product>, else ~/.local/share/<product>, else ./<product>-data.
fs::path DefaultDataFolder(const std::string& product) {
    // A variable that is set but empty counts as unset. Joined to an empty path, the product name
    // would become a folder relative to the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / product;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share" / product;
    return fs::path(product + "-data");
}

// --network: what the device reports to the scripts (the option's check admits only these words).
NetworkReachability Reachability(const std::string& network) {
    if (network == "none") return NetworkReachability::NotReachable;
    if (network == "mobile") return NetworkReachability::ReachableViaCarrierDataNetwork;
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool PrepareFolder(const fs::path& folder, const char* what) {
    std::error_code ec;
    // A folder that exists already is no error here, so later runs pass with the same data folder.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        Log::ErrorF("tessary-client: cannot create the {0} {1}", what, folder.string());
        return false;
    }
    return true;
}

// Frame number -> the application events to deliver before that frame runs.
using AppEvents = std::multimap<long long, ClientEvent>;

// Input goes to the world's injector now (it is due by frame); application events wait for their frame.
AppEvents Schedule(const std::vector<ClientEvent>& events, World& world) {
    AppEvents appEvents;
    InputInjector& input = world.inputInjector();
    for (const ClientEvent& e : events) {
        const Vector3 position(e.x, e.y, 0.0f);
        switch (e.type) {
            case ClientEvent::Type::PointerDown:
                // The pointer is moved first, under the same frame number, so the press belongs to
                // the event's own position and not to wherever the last move left it.
                input.MouseMove(position, e.frame);
                input.MouseButtonDown(e.button, e.frame);
                break;
            case ClientEvent::Type::PointerUp:
                input.MouseMove(position, e.frame);
                input.MouseButtonUp(e.button, e.frame);
                break;
            case ClientEvent::Type::PointerMove:
                input.MouseMove(position, e.frame);
                break;
            case ClientEvent::Type::Key:
                if (e.action == ClientEvent::KeyAction::Press) {
                    input.KeyPress(e.key, e.frame);
                } else if (e.action == ClientEvent::KeyAction::Down) {
                    input.KeyDown(e.key, e.frame);
                } else {
                    input.KeyUp(e.key, e.frame);
                }
                break;
            default:
                // emplace puts an equal key behind those already there, so events of one frame
                // keep their list order: a blur and then a focus at frame 40 are delivered in that
                // order.
                appEvents.emplace(e.frame, e);
        }
    }
    return appEvents;
}

// A "seed" event: the framework's generator and the scripts' math.random restart from it.
void SeedRandom(long long seed) {
    Random::Default().InitState(static_cast<std::uint64_t>(seed));
    // Without a Lua environment only the framework's generator restarts. The number goes into the
    // script text in decimal form, so Lua reads the same integer.
    if (Main::env) Main::env->DoString("math.randomseed(" + std::to_string(seed) + ")", "seed");
}

// Handles the application events except Confirm, which needs the presenter and is taken by the
// frame loop before it calls this. Input events do not get here either, as Schedule has passed
// them to the injector; both would fall to the default and do nothing.
void Deliver(const ClientEvent& e, Application& app) {
    switch (e.type) {
        case ClientEvent::Type::Seed:
            SeedRandom(e.seed);
            break;
        case ClientEvent::Type::Pause:
            app.InjectPause(true);
            break;
        case ClientEvent::Type::Resume:
            app.InjectPause(false);
            break;
        case ClientEvent::Type::Focus:
            app.InjectFocus(true);
            break;
        case ClientEvent::Type::Blur:
            app.InjectFocus(false);
            break;
        case ClientEvent::Type::Quit:
            app.Quit(e.code);
            break;
        default:
            break;
    }
}

// False only when Configure refuses the analytics settings, which ends the start. A bad event file
// name is logged, and the run goes on without the file receiver.
bool InstallAnalytics(const Settings& settings, const Application& app) {
    Analytics& analytics = Analytics::Instance();
    analytics.Reset();
    analytics.AddReceiver(std::make_shared<LogAnalyticsReceiver>());
    const std::string eventFile = settings.GetString("/analytics/eventFile");
    if (!eventFile.empty()) {
        const fs::path file(eventFile);
        // Joining an absolute path would discard the data folder in front of it, hence the first
        // test. The second looks at the normal form: "logs/../../x" becomes "../x" and is refused,
        // while "logs/../x" becomes "x" and is accepted.
        if (file.is_absolute() || file.lexically_normal().string().starts_with("..")) {
            Log::ErrorF("{0}: /analytics/eventFile must be a file name inside the data folder",
                        settings.sourceName());
        } else {
            const fs::path path = fs::path(app.persistentDataPath()) / file;
            analytics.AddReceiver(std::make_shared<FileAnalyticsReceiver>(path.string()));
        }
    }
    EventTrackProxy::tdKey = settings.GetString("/analytics/appId");
    EventTrackProxy::tdServerUrl = settings.GetString("/analytics/serverUrl");
    AnalyticsConfig config;
    config.appId = EventTrackProxy::tdKey;
    config.serverUrl = EventTrackProxy::tdServerUrl;
    config.dataFolder = app.persistentDataPath();
    // Zero and negative settings fall back to the default. This matters for the casts to size_t
    // below: a batch size of -1 would turn into a huge number, but gives 50 this way.
    const auto count = [&settings](const char* pointer, std::int64_t fallback) {
        const std::int64_t value = settings.GetInt(pointer, fallback);
        return value > 0 ? value : fallback;
    };
    config.uploadBatch = static_cast<std::size_t>(count("/analytics/batchSize", 50));
    config.maxQueuedEvents = static_cast<std::size_t>(count("/analytics/maxQueuedEvents", 10000));
    config.maxRetrySeconds = static_cast<double>(count("/analytics/maxRetrySeconds", 60));
    std::string error;
    if (!analytics.Configure(config, error)) {
        Log::ErrorF("tessary-client: {0}: /analytics/serverUrl: {1}", settings.sourceName(), error);
        return false;
    }
    HelpGetIPInfo::serviceUrl = settings.GetString("/ipLookup/serviceUrl");
    HelpGetIPInfo::timeoutSeconds = static_cast<double>(count("/ipLookup/timeoutSeconds", 10));
    return true;
}

// The sample boot scene: beside the working folder when run from the source tree, else the source
// tree the client was built from.
std::string DefaultScene() {
    const fs::path local = "sample/scenes/boot.scene.json";
    std::error_code ec;
    if (fs::is_regular_file(local, ec)) return local.string();
    return TESSARY_DEFAULT_SCENE;
}

// --trace: on for the run; the file is closed however the run ends.
class RunTrace {
public:
    RunTrace() = default;
    // A copy would carry the same path, and its destructor would stop the trace a second time.
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;
    bool Start(const std::string& path) {
        std::string error;
        if (!trace::Start(path, error)) {
            Log::Error("tessary-client: --trace: " + error);
            return false;
        }
        // Set only after a successful start, as the destructor takes a non-empty path to mean that
        // a trace is running and has to be closed.
        path_ = path;
        return true;
    }
    ~RunTrace() {
        if (path_.empty()) return;
        if (trace::Stop()) {
            Log::Info("tessary-client: wrote the trace to " + path_);
        } else {
            Log::Error("tessary-client: --trace: writing " + path_ + " failed");
        }
    }

private:
    std::string path_;
};

// The state of a single run. The options are held by reference and must outlive it. Configure
// publishes the address of app_ through Application::SetCurrent, so the object must stay where it
// is until Shutdown has cleared that pointer.
class ClientRun {
public:
    ClientRun(const ClientOptions& options, ProgressLine& progress)
        : options_(options), presenter_(progress) {}

    int Run() {
        if (!Configure()) return kExitBadInput;
        // The cache check needs the folders that Configure has set, but neither a world nor
        // events, so it branches off before those are made.
        if (options_.verifyCache) return VerifyCache();
        // Lives outside the block that holds the world and so is destroyed last: the trace is
        // still on while the world is torn down and Shutdown runs.
        RunTrace runTrace;
        if (!options_.trace.empty() && !runTrace.Start(options_.trace)) return kExitBadInput;
        std::vector<ClientEvent> events;
        if (!options_.events.empty()) {
            std::string error;
            if (!LoadClientEvents(options_.events, events, error)) {
                Log::Error("tessary-client: " + error);
                return kExitBadInput;
            }
        }

        // Every run draws from a known seed, so its recording replays the same random numbers. A fixed
        // step promises a reproducible run: its seed is 0 unless the events give one.
        if (std::none_of(events.begin(), events.end(), [](const ClientEvent& e) {
                return e.type == ClientEvent::Type::Seed && e.frame == 1;
            })) {
            // Only a seed at frame 1 counts. A list whose single seed is at frame 10 gets this one
            // as well, and then restarts from its own value at frame 10.
            ClientEvent seed;
            seed.type = ClientEvent::Type::Seed;
            seed.frame = 1;
            if (options_.fixedDt <= 0) {
                std::random_device device;
                // Two 32-bit draws are joined to 64 bits and masked to the low 53. The largest
                // result, 9007199254740991, is within the range that the events file accepts, so a
                // recorded seed can be read back.
                seed.seed = static_cast<long long>(((static_cast<std::uint64_t>(device()) << 32) | device()) &
                                                   ((std::uint64_t{1} << 53) - 1));
            }
            // Put in front so that, with list order kept within a frame, the generators are seeded
            // before any other event of frame 1 is delivered.
            events.insert(events.begin(), seed);
        }
        RunRecording recording;
        // The probe below also empties the file, so an earlier recording of that name is gone from
        // here on. The events have been loaded by now, which lets --record name the same file as
        // --events.
        if (!options_.record.empty()) {
            // Checked now, so a run by hand is not lost to a wrong path at its end.
            if (!std::ofstream(options_.record, std::ios::binary | std::ios::trunc)) {
                Log::Error("tessary-client: --record: cannot write " + options_.record);
                return kExitBadInput;
            }
            for (const ClientEvent& e : events) recording.Add(e);
        }
        std::unique_ptr<ConsoleInput> console;
        if (options_.console) console = std::make_unique<ConsoleInput>(STDIN_FILENO);

        int exitCode = 0;
        {
            // A fixed step simulates time: real time (the waits on unscaled time, the buttons' click
            // debounce) advances by the step too, so a run does the same whatever the machine's speed.
            std::shared_ptr<ManualClock> simulated;
            if (options_.fixedDt > 0) {
                simulated = std::make_shared<ManualClock>();
                const SystemClock wall;
                // Simulated time starts at the real date and afterwards moves only through Advance
                // in the frame loop. Without a fixed step `simulated` stays null, and the world is
                // built with a null clock.
                simulated->SetUtcNow(wall.UtcNow());
                simulated->SetUtcOffset(wall.UtcOffset());
            }
            World world(simulated);
            World::Scope scope(world);
            world.AddPhaseHandler(FramePhase::Input, [](World& w) { PlatformSdk::DispatchMessages(w); });
            AttachTweens(world);  // the process-wide tween manager runs in the frame's tween phase
            AppEvents appEvents = Schedule(events, world);
            bool snapshotTaken = false;
            if (options_.snapshotAt > 0) {
                // Before the cameras render, after this frame's canvas update has laid the UI out.
                world.AddPhaseHandler(
                    FramePhase::Render,
                    [this, &snapshotTaken](World& w) {
                        if (w.time().frameCount() != options_.snapshotAt) return;
                        // Set before the write is tried, so a failed write logs its own error and
                        // the warning after the loop is left for runs that never reached the
                        // frame.
                        snapshotTaken = true;
                        std::string error;
                        if (WriteLayoutSnapshot(w, options_.snapshot, error)) {
                            Log::InfoF("tessary-client: wrote the layout snapshot of frame {0} to {1}",
                                       options_.snapshotAt, options_.snapshot);
                        } else {
                            Log::Error("tessary-client: " + error);
                        }
                    },
                    -1000);
            }
            bool screenshotTaken = false;
            if (options_.screenshotAt > 0) {
                // As the snapshot: the meshes of this frame's canvas update, before the cameras render.
                world.AddPhaseHandler(
                    FramePhase::Render,
                    [this, &screenshotTaken](World& w) {
                        if (w.time().frameCount() != options_.screenshotAt) return;
                        screenshotTaken = true;
                        WriteScreenshot(w, options_.screenshot, options_.screenshotAt);
                    },
                    -1000);
            }

            const SceneLoadResult scene = LoadScene(world, scenePath_);
            if (!scene) {
                Log::Error("tessary-client: " + scene.error);
                return kExitBadInput;
            }
            Log::InfoF("tessary-client: loaded scene {0} ({1} roots)", scenePath_.string(),
                       scene.roots.size());
            // Kept as a handle and resolved again after each frame, because the object may be
            // destroyed while the run goes on; a null result is taken as "not entered".
            const Handle<Main> boot(world.FindObjectOfType<Main>());
            // Comes after the load because it asks the loaded Main for its play mode, and before
            // the first frame because it may change that mode.
            CheckContent(boot.TryGet());
            bool stoppedByScript = false;

            std::unique_ptr<ScriptWatch> watch;
            if (options_.watch) watch = std::make_unique<ScriptWatch>(Main::scriptFolder);
            // --console with a fixed step: each frame still gets exactly the step, but frames keep to
            // real time so a person can play along (and the recording replays with the same step).
            const auto paceStart = std::chrono::steady_clock::now();
            RealtimeRunner runner(world.clock());
            runner.SetTargetFrameRate(app_.targetFrameRate());
            runner.SetFixedStep(options_.fixedDt);
            runner.Run(
                [&](double delta) {
                    // The clock moves before the frame runs, so code inside the frame already sees
                    // the new time: with a step of 0.02, frame 50 runs at one second after the
                    // start.
                    if (simulated) simulated->Advance(delta);
                    // The count still stands at the last finished frame, so this is the number of
                    // the frame about to run, 1 on the first turn. Typed lines and automatic
                    // confirms are stamped with it.
                    const long long next = world.time().frameCount() + 1;
                    if (console && console->open()) {
                        for (const std::string& line : console->TakeLines()) {
                            std::vector<ClientEvent> typed;
                            std::string error;
                            if (!ParseConsoleLine(line, next, typed, error)) {
                                // A mistyped line costs a warning and nothing else; the lines
                                // after it are still handled.
                                Log::WarningF("tessary-client: console: \"{0}\": {1}", line, error);
                                continue;
                            }
                            // Recorded before it is scheduled, so a replay gets typed input along
                            // with the events of the file.
                            for (const ClientEvent& e : typed) recording.Add(e);
                            AppEvents more = Schedule(typed, world);
                            // Merged ahead of the delivery loop below, so an application event
                            // typed for frame `next` is delivered in this same turn.
                            appEvents.merge(more);
                        }
                    }
                    bool pressed = false;
                    // The map is sorted by frame, so the loop can stop at the first later key.
                    // Using <= also takes events whose frame has already passed, and erasing each
                    // one keeps it from being delivered twice.
                    for (auto it = appEvents.begin(); it != appEvents.end() && it->first <= next;) {
                        if (it->second.type == ClientEvent::Type::Confirm) {
                            // Confirm has to stand on the left of ||. With `pressed` first, a
                            // second confirm event in the same frame would be skipped and its
                            // message box left open.
                            pressed = Confirm(next, true) || pressed;
                        } else {
                            Deliver(it->second, app_);
                        }
                        it = appEvents.erase(it);
                    }
                    // Automatic confirming holds back when an event has pressed a box for this
                    // frame. A press made here is recorded as a confirm event, so the replay
                    // presses at the same frame without --auto-confirm.
                    if (options_.autoConfirm && !pressed && Confirm(next, false)) {
                        ClientEvent confirm;
                        confirm.type = ClientEvent::Type::Confirm;
                        confirm.frame = next;
                        recording.Add(confirm);
                    }
                    if (watch) watch->BetweenFrames();
                    // Once a quit is requested no further frame runs: a quit event for frame 90
                    // leaves frame 89 as the last one.
                    if (!app_.IsQuitRequested()) world.RunFrame(delta);
                    presenter_.Update();
                    Analytics::Instance().Tick();
                    // A negative limit means none, and 0 ends the run after its first turn. The
                    // small tolerance absorbs rounding: ten steps of 0.1 add up to
                    // 0.9999999999999999, which would otherwise miss a limit of 1 and cost an
                    // extra frame.
                    const bool timeUp =
                        options_.seconds >= 0 && world.time().unscaledTime() >= options_.seconds - 1e-9;
                    if (options_.exitOnScriptError && Main::env && Main::env->ScriptErrorCount() > 0) {
                        Log::Error("tessary-client: a script error ends the run (--exit-on-script-error)");
                        stoppedByScript = true;
                        runner.RequestQuit();
                    }
                    const Main* main = boot.TryGet();
                    if (options_.untilEntered && main && main->IsGameEntered() && !app_.IsQuitRequested()) {
                        Log::Info("tessary-client: the game was entered (--until-entered)");
                        runner.RequestQuit();
                    }
                    // The count of running requests is not enough by itself, since it can also be
                    // 0 before a download has begun; the game must have been entered too.
                    if (options_.untilDownloaded && main && main->IsGameEntered() &&
                        PlayWhileDownload::RunningRequestCount() == 0 && !app_.IsQuitRequested()) {
                        Log::Info(
                            "tessary-client: the game was entered and no download runs (--until-downloaded)");
                        runner.RequestQuit();
                    }
                    // A signal is noticed here, after the frame, so a frame is not cut off
                    // halfway. Asking the runner to quit more than once in a turn is expected.
                    if (app_.IsQuitRequested() || gSignal.load() != 0 || timeUp) runner.RequestQuit();
                    if (console && options_.fixedDt > 0) {
                        // The target is counted from the start and not from the last frame, so
                        // small delays do not add up: with a step of 0.02, frame 100 ends no
                        // earlier than 2 seconds in. After a slow frame the time has already
                        // passed, and the loop catches up without sleeping.
                        std::this_thread::sleep_until(
                            paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(options_.fixedDt * next)));
                    }
                },
                options_.frames);
            presenter_.Finish();
            if (watch) watch->Stop();

            // A signal outranks a script error, and both outrank the application's own code.
            // SIGTERM is 15, so it gives 143, the value a shell reports for a process ended by it.
            if (const int signal = gSignal.load()) {
                Log::InfoF("tessary-client: stopped by signal {0}", signal);
                exitCode = 128 + signal;
            } else if (stoppedByScript) {
                exitCode = kExitScriptError;
            } else {
                exitCode = app_.ExitCode();
            }
            if (options_.snapshotAt > 0 && !snapshotTaken) {
                Log::WarningF(
                    "tessary-client: the run ended before frame {0}: no layout snapshot was written",
                    options_.snapshotAt);
            }
            if (options_.screenshotAt > 0 && !screenshotTaken) {
                Log::WarningF("tessary-client: the run ended before frame {0}: no UI picture was written",
                              options_.screenshotAt);
            }
            if (!options_.record.empty()) {
                std::string error;
                // Written after the exit code is settled, as the recording stores it with the
                // frame count. A failed write is logged but leaves the exit code as it is.
                if (recording.Write(options_.record, world.time().frameCount(), exitCode, error)) {
                    Log::InfoF("tessary-client: recorded the run's events to {0}", options_.record);
                } else {
                    Log::Error("tessary-client: " + error);
                }
            }
            Log::InfoF("tessary-client: ended after {0} frames (exit code {1})", world.time().frameCount(),
                       exitCode);
            // The events of the last frames get a short while to reach the receiver; what does not
            // stays in the upload queue file for the next run.
            Analytics::Instance().FlushAndWait(kAnalyticsDrainSeconds);
            // The content service stops while the scene that hosts its tasks still exists.
            tessary::PersistentTaskHost::Install(nullptr);
            AssetsManager::Instance()->Shut();
        }
        // Called after the block has destroyed the world, so no scene object outlives the Lua
        // environment and the SDK backend that are dropped here.
        Shutdown();
        return exitCode;
    }

private:
    // The order follows what depends on what: the scene path gives the default settings file and
    // read-only folder, the settings give the product name, and that names the default data
    // folder. The folders must be in app_ before InstallAnalytics reads them.
    bool Configure() {
        scenePath_ = Absolute(options_.scene.empty() ? DefaultScene() : options_.scene);
        std::error_code ec;
        if (!fs::is_regular_file(scenePath_, ec)) {
            Log::ErrorF("tessary-client: {0}no scene file {1}",
                        options_.scene.empty() ? "" : "--scene: ", scenePath_.string());
            return false;
        }
        const fs::path settingsPath =
            Absolute(options_.settings.empty() ? scenePath_.parent_path() / "settings.json"
                                               : fs::path(options_.settings));
        Settings& settings = Settings::Current();
        std::string error;
        if (!settings.LoadFile(settingsPath.string(), error)) {
            Log::Error("tessary-client: " + error);
            return false;
        }
        // Applied after the file is loaded and before a setting is read, so a value from the
        // command line wins over the file's in everything below.
        if (!ApplySettingOverrides(settings, options_.sets, error)) {
            Log::Error("tessary-client: " + error);
            return false;
        }

        const std::string product = settings.RequireString("/productName");
        // An empty name leaves app_ with the one it has, which then also names the default data
        // folder.
        if (!product.empty()) app_.SetProductName(product);
        app_.SetPlatform("Desktop");
        app_.SetInternetReachability(Reachability(options_.network));
        const fs::path dataDir = Absolute(options_.dataDir.empty() ? DefaultDataFolder(app_.productName())
                                                                   : fs::path(options_.dataDir));
        const fs::path readonlyDir = Absolute(options_.readonlyDir.empty() ? scenePath_.parent_path()
                                                                           : fs::path(options_.readonlyDir));
        // Built on readonlyDir, so --readonly-dir moves the built-in folder along unless
        // --builtin-dir names one of its own.
        const fs::path builtinDir =
            Absolute(options_.builtinDir.empty() ? readonlyDir / ApplicationConst::AssetDir
                                                 : fs::path(options_.builtinDir));
        // Only the data folder is created, as it is the one the run writes to; the other two are
        // taken as they are.
        if (!PrepareFolder(dataDir, "data folder")) return false;
        app_.SetPersistentDataPath(FolderText(dataDir));
        app_.SetDataPath(FolderText(readonlyDir));
        app_.SetStreamingAssetsPath(FolderText(builtinDir));
        Application::SetCurrent(&app_);

        ApplicationConst::ApplySettings(settings);
        auto sdk = std::make_shared<DesktopSdkStandIn>(settings);
        if (!options_.sdkScript.empty()) {
            SdkAnswerScript script;
            if (!script.LoadFile(options_.sdkScript, error)) {
                Log::Error("tessary-client: --sdk-script: " + error);
                return false;
            }
            // The script is handed over before the backend is installed, so the first request to
            // the SDK can already be answered from it.
            sdk->SetScript(std::move(script));
        }
        PlatformSdk::SetBackend(sdk);
        if (!InstallAnalytics(settings, app_)) return false;
        if (!options_.screen.empty()) {
            int width = 0, height = 0;
            ParseScreenSize(options_.screen, width, height);
            app_.screen().SetSize(width, height);
        }
        if (!options_.safeArea.empty()) {
            int x = 0, y = 0, width = 0, height = 0;
            ParsePixelRect(options_.safeArea, x, y, width, height);
            // Has to follow the --screen step, since the area is measured against the final size.
            // On a 1920 wide screen x 100 with width 1820 just fits, and width 1821 is refused.
            if (x + width > app_.screen().width() || y + height > app_.screen().height()) {
                Log::ErrorF("tessary-client: --safe-area {0} does not fit the {1}x{2} screen", options_.safeArea,
                            app_.screen().width(), app_.screen().height());
                return false;
            }
            app_.screen().SetSafeArea(Rect(static_cast<float>(x), static_cast<float>(y),
                                           static_cast<float>(width), static_cast<float>(height)));
        }
        if (!options_.fonts.empty() && !textFont_.Install(options_.fonts)) return false;

        const std::string builtin = settings.GetString("/resources/builtinFolder");
        // A relative folder is taken from the settings file's place, not from the working folder.
        // The empty case is kept apart because joining an empty path would name the settings
        // folder itself.
        BuiltinResources::SetFolder(
            builtin.empty() ? std::string() : FolderText(Absolute(settingsPath.parent_path() / builtin)));
        // FolderText removes a trailing slash and exactly one is added back, so "lua" and "lua/"
        // give the same prefix. --watch observes this folder too.
        if (!options_.luaDir.empty()) Main::scriptFolder = FolderText(Absolute(options_.luaDir)) + "/";
        Main::playModeOverride = options_.playMode;
        return ReadPackConfig(settings, settingsPath);
    }

    // Play mode 0 reads the content source tree that /content/packConfig describes (its bundle rules
    // and source folder).
    bool ReadPackConfig(const Settings& settings, const fs::path& settingsPath) {
        const std::string packConfig = settings.GetString("/content/packConfig");
        // Having no pack config is fine: sourceRoot_ then stays empty, which keeps CheckContent
        // from switching to play mode 0.
        if (packConfig.empty()) return true;
        const fs::path configPath = Absolute(settingsPath.parent_path() / packConfig);
        PackConfig config;
        std::string error;
        if (!PackConfig::Load(configPath.string(), config, error)) {
            Log::ErrorF("tessary-client: /content/packConfig: {0}", error);
            return false;
        }
        // Starts from a copy of the current settings, so the fields not set here keep their values
        // when the copy is put back.
        AssetServiceSettings folders = AssetPackageService::Settings();
        folders.simulationPackConfig = configPath.string();
        folders.simulationSourceRoot = sourceRoot_ = FolderText(Absolute(config.sourceRoot));
        AssetPackageService::SetSettings(folders);
        return true;
    }

    // An offline start needs packed built-in content. Script development (--lua-dir) without it runs
    // over the content source tree (play mode 0); any other start is told what to pass.
    void CheckContent(const Main* boot) {
        // Only play mode 1 is checked, and a scene without a Main has no mode to ask for.
        if (!boot || boot->PlayMode() != 1) return;
        const std::string builtin = app_.streamingAssetsPath();
        std::error_code ec;
        if (fs::is_regular_file(
                fs::path(builtin) / (std::string(BuildinFileManifest::kResourceName) + ".asset"), ec))
            return;
        // Switches the mode only if nothing speaks against it: --lua-dir was given, --builtin-dir
        // was not, no play mode was chosen (it is negative) and a source tree is known. If one of
        // these fails, the warning below is logged and the run still goes on.
        if (!options_.luaDir.empty() && options_.builtinDir.empty() && options_.playMode < 0 &&
            !sourceRoot_.empty()) {
            Main::playModeOverride = 0;
            Log::InfoF(
                "tessary-client: no packed content in {0}: the scripts run over the content source "
                "tree {1} (play mode 0)",
                builtin, sourceRoot_);
            return;
        }
        Log::WarningF(
            "tessary-client: no packed content in {0}: pass --builtin-dir with a folder made by "
            "tessary-pack --builtin, or --play-mode 0 to read the content source tree",
            builtin);
    }

    // --verify-cache: every package's saved version, read byte for byte.
    int VerifyCache() {
        const CacheVerification result =
            VerifyContentCaches(app_.persistentDataPath(), app_.streamingAssetsPath(),
                                [](const std::string& line) { Log::Info("tessary-client: " + line); });
        // One damaged entry is enough for the separate exit code, so a calling script can tell a
        // repaired cache from an intact one without reading the log.
        return result.damaged > 0 ? kExitCacheRepaired : 0;
    }

    // One press of the update window's oldest visible confirm button, before frame `frame` runs.
    // `requested`: a "confirm" event, which warns when there is nothing to confirm.
    bool Confirm(long long frame, bool requested) {
        if (presenter_.ConfirmOldest()) return true;
        // Automatic confirming asks before each frame and mostly finds no box, so it passes false
        // here; a warning every time would flood the log.
        if (requested) {
            Log::WarningF("tessary-client: the confirm event of frame {0} found no message box to confirm",
                          frame);
        }
        return false;
    }

    void Shutdown() {
        // A failed save is reported only if changes are still waiting, as otherwise nothing is
        // lost.
        if (!app_.Prefs().Save() && app_.Prefs().HasUnsavedChanges()) {
            Log::Error("tessary-client: the preferences could not be saved");
        }
        // The environment is a static of Main and would outlive this object, so it is dropped by
        // hand. It goes first, while the SDK backend, the analytics and the current application
        // are still there for whatever runs as it closes.
        Main::env.reset();
        PlatformSdk::Reset();
        Analytics::Instance().Reset();
        // The current application points at app_, which is about to be destroyed with this object.
        Application::SetCurrent(nullptr);
    }

    const ClientOptions& options_;
    PatchWindowPresenter presenter_;
    Application app_;
    fs::path scenePath_;
    std::string sourceRoot_;  // the content source tree of play mode 0, when the settings name one
    TextFontScope textFont_;  // --font
};

}  // namespace

int RunClient(const ClientOptions& options) {
    // The progress line and the console log share the terminal: log lines are written around it.
    const bool interactive = isatty(STDOUT_FILENO) == 1;
    auto progress = std::make_shared<ProgressLine>(std::cout, interactive, interactive ? STDOUT_FILENO : -1);
    Log::ClearSinks();
    // The terminal sink is added before the log file is opened, so a file that cannot be opened is
    // still reported there.
    Log::AddSink(std::make_shared<ProgressLogSink>(progress));
    if (!options.logFile.empty()) {
        auto sink = std::make_shared<FileLogSink>(options.logFile);
        if (!sink->IsOpen()) {
            Log::Error("tessary-client: cannot open the log file " + options.logFile);
            return kExitBadInput;
        }
        Log::AddSink(sink);
    }
    LogLevel level = LogLevel::Info;
    if (!ParseLogLevel(options.logLevel, level)) {
        Log::Error("tessary-client: --log-level must be error, warning or info");
        return kExitBadInput;
    }
    Log::SetMinimumLevel(level);

    RegisterModules();
    InstallUpdateFlow();
    std::signal(SIGINT, &OnSignal);
    std::signal(SIGTERM, &OnSignal);
    // The progress line is passed by reference; the shared_ptr above keeps it alive until the
    // temporary ClientRun is gone.
    return ClientRun(options, *progress).Run();
}

int EmitLuaApiFile(const std::string& path) {
    RegisterModules();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error("tessary-client: cannot write " + path);
        return kExitBadInput;
    }
    EmitLuaApi(out);
    // Closing flushes the buffer, and a full disk may show up only then, so the stream is tested
    // after the close and not before it.
    out.close();
    if (!out) {
        Log::Error("tessary-client: writing " + path + " failed");
        return kExitBadInput;
    }
    Log::Info("tessary-client: wrote the Lua API annotations to " + path);
    return 0;
}

}  // namespace tessary::client
