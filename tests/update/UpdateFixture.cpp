/*
 * Runs a client's update flow inside a test, frame by frame on a manual clock. The UpdateClient
 * constructor builds the scene the flow works in, Start hands back the running operation, and the
 * waiting helpers step frames through RunUntil until their condition holds. Waits are limited by
 * wall time while game time advances in fixed steps, so real transfers and simulated delays can be
 * mixed. Settings and SDK switches are process-wide statics, which the destructor resets for the
 * next test.
 */
#include "UpdateFixture.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "boot/ApplicationConst.h"
#include "boot/BuiltinResources.h"
#include "boot/CoroutineMono.h"
#include "modules/RegisterModules.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/World.h"
#include "platform/settings/Settings.h"
#include "platform/time/Clock.h"
#include "sdk/SDKProxy.h"
#include "update/PatchEventDefine.h"
#include "update/UpdateTypes.h"

namespace tessary::test {

using namespace PatchEventDefine;

// The static's initialiser runs once per process, however many fixtures call this. The folder is
// set on every call, so a test that changed it does not affect the next one.
void RegisterTypesOnce() {
    static const bool done = [] {
        RegisterModules();
        InstallUpdateFlow();
        return true;
    }();
    (void)done;
    BuiltinResources::SetFolder(std::string(TESSARY_SOURCE_DIR) + "/sample/builtin");
}

PatchEventRecorder::PatchEventRecorder() {
    // The listeners capture this, so the recorder must stay at its address while group_ is
    // listening.
    const auto record = [this](const IEventMessage& message) { events.push_back(MessageName(message)); };
    group_.AddListener<PatchStatesChange>([this, record](const PatchStatesChange& e) {
        record(e);
        tips.push_back(e.Tips);
    });
    group_.AddListener<InitializeFailed>(record);
    group_.AddListener<GetRemoteConfigFailed>(record);
    group_.AddListener<PackageVersionUpdateFailed>(record);
    group_.AddListener<PatchManifestUpdateFailed>(record);
    group_.AddListener<FoundUpdateFiles>(record);
    group_.AddListener<DiskNotEnough>(record);
    group_.AddListener<WebFileDownloadFailed>(record);
    group_.AddListener<UpdateProgress>(record);
}

// Event types without a listener above, such as DownloadProgressUpdate, count as zero even when
// they were sent.
size_t PatchEventRecorder::Count(const std::string& name) const {
    return static_cast<size_t>(std::count(events.begin(), events.end(), name));
}

UpdateClient::UpdateClient(const std::string& dataFolder, const std::string& builtinFolder,
                           const std::string& settingsFile) {
    RegisterTypesOnce();
    SDKProxy::useSDK = false;
    scope_ = std::make_unique<testing::ClientScope>(dataFolder, builtinFolder, settingsFile);
    // This reads the settings current at this moment, so it has to follow the scope that was given
    // settingsFile.
    ApplicationConst::ApplySettings(Settings::Current());
    World& w = world();
    w.CreateObject("CoroutineMono")->AddComponent<CoroutineMono>();
    SceneObject* sound = w.CreateObject("SoundManager");
    sound->AddComponent<AudioSource>();
    for (const char* channel : {"Bgm", "Audio", "Talk", "Fight", "SceneAudio"}) {
        w.CreateObject(channel, sound->transform())->AddComponent<AudioSource>();
    }
    const SceneObject* windowTemplate = BuiltinResources::Load("PatchWindow");
    EXPECT_NE(windowTemplate, nullptr);
    // Fatal gtest assertions cannot be used in a constructor, so a missing template is reported
    // above and then skipped here.
    if (windowTemplate)
        window_ = Handle<PatchWindow>(w.Instantiate(*windowTemplate)->GetComponent<PatchWindow>());
    EXPECT_FALSE(window_.IsNull());
    recorder_ = std::make_unique<PatchEventRecorder>();
}

// The recorder goes first, so its listeners are removed before the scope is torn down.
UpdateClient::~UpdateClient() {
    recorder_.reset();
    scope_.reset();
    ApplicationConst::ResetStatics();
    SDKProxy::ResetStatics();
}

std::shared_ptr<PatchOperation> UpdateClient::Start(int playMode) {
    // A different operation type makes the cast null; the test then fails here, and RunToEnd
    // answers false for it.
    auto operation = std::dynamic_pointer_cast<PatchOperation>(manager().StartOperation(playMode));
    EXPECT_NE(operation, nullptr) << "the update flow is not the start operation";
    return operation;
}

void UpdateClient::Frame(double seconds) {
    // The cast is unchecked and relies on the world having been given a ManualClock.
    static_cast<ManualClock&>(world().clock()).Advance(seconds);
    world().RunFrame(seconds);
}

// timeoutSeconds is real time and frameSeconds is game time per frame; a step of 0 runs frames
// with the clock standing still. A condition that already holds costs no frame.
bool UpdateClient::RunUntil(const std::function<bool()>& done, double timeoutSeconds, double frameSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        Frame(frameSeconds);
        // The short sleep gives work outside the frame loop real time to progress.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // One last look, since the final frame may have met the condition just as time ran out.
    return done();
}

std::vector<std::string> UpdateClient::VisibleMessages() const {
    std::vector<std::string> texts;
    // The window can be destroyed during a run; the handle then yields null and the list is empty.
    if (PatchWindow* w = window_.TryGet()) {
        for (const auto& box : w->MessageBoxes()) {
            if (box->ActiveSelf()) texts.push_back(box->Content());
        }
    }
    return texts;
}

std::string UpdateClient::WaitForMessage(double timeoutSeconds) {
    RunUntil([this] { return !VisibleMessages().empty(); }, timeoutSeconds);
    const std::vector<std::string> texts = VisibleMessages();
    // A timeout shows up as an empty string, not as a failure.
    return texts.empty() ? std::string() : texts.front();
}

// True means the operation ended, not that it succeeded.
bool UpdateClient::RunToEnd(const std::shared_ptr<PatchOperation>& operation, double timeoutSeconds) {
    return operation && RunUntil([&] { return operation->IsDone(); }, timeoutSeconds);
}

std::string WriteSettings(const std::string& folder, const std::string& repositoryBase) {
    const nlohmann::json settings = {
        {"assets", {{"defaultPackage", testing::kPackage}, {"bundleKey", testing::kKey}}},
        {"repository", {{"development", repositoryBase}, {"production", "https://content.invalid/"}}},
        {"gameServer", {{"host", "127.0.0.1"}, {"port", 8000}}},
    };
    const std::string path = folder + "/settings.json";
    testing::WriteFile(path, settings.dump(2));
    return path;
}

}  // namespace tessary::test
