/*
 * Everything here goes through one package, the one the settings name as default. Set-up comes
 * first: the static setters fill process-wide state, Init passes the logger and folders to the
 * package service, and StartOperation queues the work that brings the package up. Loads then build
 * an address in one shared string buffer, ask the package for a handle, and either finish in the
 * call or run as a coroutine that polls once per frame. Handles from asset and template loads end
 * up in a list under their extensionless address, which is where the release by name looks; script
 * loads and reference resolution let go of theirs at once.
 */
#include "assets/AssetsManager.h"

#include <any>
#include <utility>

#include "assets/AssetsReflection.h"
#include "assets/InitializePackageOperation.h"
#include "platform/app/Application.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/log/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/scene/World.h"
#include "platform/serial/AssetRef.h"
#include "platform/serial/SerialTypes.h"
#include "platform/settings/Settings.h"
#include "platform/tasks/Waits.h"
#include "platform/web/WebClient.h"

namespace tessary {

namespace {

// State behind the static setters. It lives apart from the manager object, so it can be filled
// before Instance() has created one. The logger and operation factory are read when Init and
// StartOperation run, so setting them later has no effect on a call already made.
struct ManagerStatics {
    std::shared_ptr<tessary::IAssetLogger> logger;
    std::string hostServer;
    AssetsManager::OperationFactory operationFactory;
};

// A function-local static is built on first use, so a setter called during static initialisation
// of another source file still finds it constructed.
ManagerStatics& Statics() {
    static ManagerStatics statics;
    return statics;
}

tessary::Behaviour* TaskHost() { return tessary::PersistentTaskHost::Get(); }

// The operation is taken by value so that the coroutine frame owns it across the suspension; a
// reference parameter could dangle by the time the frame ends.
Task StartAfterThisFrame(std::shared_ptr<tessary::GameAsyncOperation> operation) {
    co_await tessary::EndOfFrame{};
    AssetPackageService::StartOperation(std::move(operation));
}

// The scene object an instantiation hook produced, whatever handle form it uses.
Handle<SceneObject> ToSceneObject(const std::any& result) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, and it
    // matches the exact stored type only. An empty result or any other type therefore falls
    // through to a null handle.
    if (const auto* handle = std::any_cast<Handle<SceneObject>>(&result)) return *handle;
    if (const auto* pointer = std::any_cast<SceneObject*>(&result)) return Handle<SceneObject>(*pointer);
    return {};
}

// Calls a held script function once and releases it.
template <class A>
void CallOnce(LuaFunction& func, const A& argument) {
    // An empty function is the normal case for callers that passed only a native callback.
    if (!func) return;
    func.Call(argument);
    func.Release();
}

}  // namespace

AssetsManager::AssetsManager() = default;
AssetsManager::~AssetsManager() = default;

AssetsManager* AssetsManager::Instance() {
    static AssetsManager* instance = new AssetsManager();  // lives to the end of the process
    return instance;
}

std::string AssetsManager::DefaultPackage() {
    return tessary::Settings::Current().RequireString("/assets/defaultPackage");
}

void AssetsManager::Tick() {
    // Finished transfers are delivered before the service advances, so Update can act on them in
    // this frame instead of the next.
    tessary::WebClient::Default().DispatchCompleted();
    AssetPackageService::Update();
}

void AssetsManager::SetAssetLog(std::shared_ptr<tessary::IAssetLogger> logger) {
    Statics().logger = std::move(logger);
}

void AssetsManager::SetHostServer(std::string hostServer) { Statics().hostServer = std::move(hostServer); }

const std::string& AssetsManager::HostServer() { return Statics().hostServer; }

std::string AssetsManager::RemoveExtension(const std::string& text) {
    if (text.empty()) return text;
    // Cuts at the last dot only: "Assets/Build/Config/a.b.txt" becomes "Assets/Build/Config/a.b".
    // Record and TryUnloadAsset both build their keys with this function, so a change here has to
    // suit both.
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

namespace {

// Asset references inside templates and scenes resolve in the default package. The handle is let
// go at once: the reference holds the decoded object itself.
std::shared_ptr<tessary::AssetObject> ResolveAssetRef(const std::string& address, std::string& error) {
    // A missing package is reported through `error` and a null result, so the caller can say which
    // reference failed.
    auto package = AssetPackageService::TryGetPackage(AssetsManager::DefaultPackage());
    if (!package) {
        error = "no content package is initialised to resolve " + address;
        return nullptr;
    }
    auto handle = package->LoadAssetSync(address);
    auto asset = handle ? handle->GetAssetObject() : nullptr;
    // The error text has to be read from the handle before the Release below. With no handle at
    // all, the address is the only detail left to report.
    if (!asset) error = handle ? handle->LastError() : "cannot load " + address;
    if (handle) handle->Release();
    return asset;
}

}  // namespace

void AssetsManager::Init() {
    RegisterAssetsTypes();
    tessary::RegisterSerialTypes();
    // Installed before the service is initialised, so the resolver is in place for the first
    // template or scene that holds references. It looks the package up on each call, which is why
    // no package has to exist yet.
    tessary::SetDefaultAssetResolver(&ResolveAssetRef);

    const tessary::Settings& settings = tessary::Settings::Current();
    const std::string key = settings.GetString("/assets/bundleKey");
    tessary::BundleKeyBytes bytes{};
    // The parsed bytes are only a validity check; the service receives the key as text. A key that
    // fails to parse is logged and leaves KEY as it was, and initialisation carries on.
    if (tessary::ParseBundleKey(key, bytes)) {
        tessary::BundleStream::KEY = key;
    } else {
        tessary::Log::ErrorF(
            "AssetsManager: /assets/bundleKey in {0} must be 4 ASCII letters; bundles cannot be read",
            settings.sourceName());
    }

    // The client may have set the play-mode-0 source folders already; the other folders are the
    // application's.
    const tessary::Application& app = tessary::Application::Current();
    // Starts from the current settings instead of a blank struct, so whatever was set earlier
    // survives. Only the two application folders are overwritten, and simulationSourceRoot gets a
    // default when empty. SetSettings has to come before Initialize.
    tessary::AssetServiceSettings folders = AssetPackageService::Settings();
    folders.writableDataFolder = app.persistentDataPath();
    folders.builtinContentFolder = app.streamingAssetsPath();
    if (folders.simulationSourceRoot.empty()) folders.simulationSourceRoot = app.dataPath();
    AssetPackageService::SetSettings(folders);
    AssetPackageService::Initialize(Statics().logger);
}

void AssetsManager::SetOperationFactory(OperationFactory factory) {
    Statics().operationFactory = std::move(factory);
}

std::shared_ptr<tessary::GameAsyncOperation> AssetsManager::StartOperation(int playMode) {
    std::shared_ptr<tessary::GameAsyncOperation> operation;
    // A factory may be absent or may return null; both cases fall through to the plain package
    // initialisation below.
    if (const OperationFactory& factory = Statics().operationFactory) {
        operation = factory(DefaultPackage(), AssetPackageService::DefaultBuildPipeline, playMode);
    }
    if (!operation)
        operation = std::make_shared<InitializePackageOperation>(DefaultPackage(), playMode, HostServer());
    // The flow starts after the end of this frame, so the first state of whatever presents it (the
    // update window's opening status) is shown for a frame first.
    if (tessary::Behaviour* host = TaskHost()) {
        host->StartCoroutine(StartAfterThisFrame(operation));
    } else {
        // Without a host there is no coroutine to wait out the frame, so the operation starts
        // immediately.
        AssetPackageService::StartOperation(operation);
    }
    // With a task host, the caller normally gets the operation before it has been started, so it
    // can attach its display or wait on it first.
    return operation;
}

// The result refers to the shared member buffer and is overwritten by the next call. Copy it
// before forming another address or before handing it to anything that outlives the current call.
const std::string& AssetsManager::FormAddress(const std::string& folder, const std::string& assetName) {
    stringBuilder.clear();
    stringBuilder.append("Assets/").append(folder).append("/").append(assetName);
    return stringBuilder;
}

std::shared_ptr<tessary::AssetPackage> AssetsManager::Package() const {
    return AssetPackageService::GetPackage(DefaultPackage());
}

// Adds an entry on every call, without looking for an existing one: loading an address twice
// leaves two entries, and each needs its own TryUnloadAsset.
void AssetsManager::Record(const std::string& address, std::shared_ptr<AssetHandle> handle) {
    handlesList.push_back({RemoveExtension(address), std::move(handle)});
}

void AssetsManager::StartTask(Task task) {
    tessary::Behaviour* host = TaskHost();
    if (!host) {
        tessary::Log::Error(
            "AssetsManager: no task host and no current world; the asynchronous load is dropped");
        // The function returns nothing, so the log line is the only sign a caller gets that its
        // load was dropped.
        return;
    }
    host->StartCoroutine(std::move(task));
}

bool AssetsManager::HasAsset(const std::string& folder, const std::string& assetName) {
    auto package = Package();
    return package && package->CheckLocationValid(FormAddress(folder, assetName));
}

std::shared_ptr<tessary::TextAsset> AssetsManager::LoadLuaAsset(const std::string& folder,
                                                                const std::string& assetName) {
    auto package = Package();
    // A module that ships only in the encrypted repository has no text asset: not an error.
    if (!package || !package->CheckLocationValid(FormAddress(folder, assetName))) return nullptr;
    auto handle = package->LoadAssetSync(FormAddress(folder, assetName), "text");
    auto text = handle ? handle->GetAssetObject<tessary::TextAsset>() : nullptr;
    // The text pointer is taken before the handle is released, and it is that shared pointer the
    // caller keeps.
    if (handle) handle->Release();
    return text;
}

AssetPtr AssetsManager::LoadAsset(const std::string& assetType, const std::string& folder,
                                  const std::string& assetName) {
    auto package = Package();
    if (!package) return nullptr;
    // A reference into the shared buffer, still needed by Record below, so nothing in between may
    // call FormAddress.
    const std::string& address = FormAddress(folder, assetName);
    auto handle = package->LoadAssetSync(address, assetType);
    if (!handle) return nullptr;
    AssetPtr asset = handle->GetAssetObject();
    // The handle is recorded even if it yielded no asset, so TryUnloadAsset can still find and
    // release it.
    Record(address, std::move(handle));
    return asset;
}

void AssetsManager::LoadAssetAsyns(const std::string& assetType, const std::string& folder,
                                   const std::vector<std::string>& assetNames, AssetArrayAction action,
                                   LuaFunction func) {
    std::vector<std::string> addresses;
    addresses.reserve(assetNames.size());
    // Each address is copied out of the shared buffer. Keeping references would leave every entry
    // naming the last asset.
    for (const auto& name : assetNames) addresses.push_back(FormAddress(folder, name));
    StartTask(LoadAssetsTask(assetType, std::move(addresses), std::move(action), std::move(func)));
}

// Parameters are taken by value because the coroutine outlives the call that created it. Each
// address adds exactly one entry to `results`, which is what ends the wait loop: with three
// addresses of which one gives no valid handle, the size starts at 1 and the loop runs until two
// completions bring it to 3.
Task AssetsManager::LoadAssetsTask(std::string assetType, std::vector<std::string> addresses,
                                   AssetArrayAction action, LuaFunction func) {
    std::vector<AssetPtr> results;
    results.reserve(addresses.size());
    auto package = Package();
    // Declared after `results`: destroying the task releases the loads (and their callbacks) first.
    std::vector<std::shared_ptr<AssetHandle>> loads;
    for (const auto& address : addresses) {
        auto handle = package ? package->LoadAssetAsync(address, assetType) : nullptr;
        if (!handle || !handle->IsValid()) {
            results.push_back(nullptr);
            continue;
        }
        loads.push_back(handle);
        // `results` is captured by reference and lives in the coroutine frame, so this callback
        // must not run once the task is gone. The address is copied because Record needs it at
        // completion.
        handle->Completed([this, &results, address](AssetHandle& done) {
            Record(address, done.shared_from_this());
            results.push_back(done.GetAssetObject());
        });
    }
    while (results.size() < addresses.size()) co_await NextFrame{};

    // Both callbacks see the same vector, which is emptied right afterwards; a callback that wants
    // to keep the assets has to copy the pointers.
    if (action) action(results);
    CallOnce(func, results);
    results.clear();
}

void AssetsManager::LoadSingleAssetAsyn(const std::string& assetType, const std::string& folder,
                                        const std::string& assetName, AssetAction action, LuaFunction func) {
    // The address is passed by value into the task, so later calls may reuse the buffer while this
    // load is pending.
    StartTask(LoadSingleTask(assetType, FormAddress(folder, assetName), std::move(action), std::move(func)));
}

Task AssetsManager::LoadSingleTask(std::string assetType, std::string address, AssetAction action,
                                   LuaFunction func) {
    auto package = Package();
    // A null or invalid handle skips the wait, and `action` is still called, so the caller always
    // hears back once the task runs to its end.
    auto handle = package ? package->LoadAssetAsync(address, assetType) : nullptr;
    while (handle && handle->IsValid() && !handle->IsDone()) co_await NextFrame{};
    AssetPtr asset;
    if (handle) {
        asset = handle->GetAssetObject();
        Record(address, std::move(handle));
    }
    if (action) action(asset);
    // The script function is not this operation's to call, but it is held: let it go. Released after
    // `action`, which may call the same function itself.
    func.Release();
}

void AssetsManager::LoadAndInstantiateSceneObjectAsync(const std::string& folder,
                                                       const std::string& assetName, SceneObjectAction action,
                                                       LuaFunction func) {
    StartTask(
        LoadAndInstantiateTask(FormAddress(folder, assetName), true, std::move(action), std::move(func)));
}

void AssetsManager::LoadAndInstantiateSceneObject(const std::string& folder, const std::string& assetName,
                                                  SceneObjectAction action, LuaFunction func) {
    StartTask(
        LoadAndInstantiateTask(FormAddress(folder, assetName), false, std::move(action), std::move(func)));
}

Task AssetsManager::LoadAndInstantiateTask(std::string address, bool instantiateAsync,
                                           SceneObjectAction action, LuaFunction func) {
    auto package = Package();
    auto handle = package ? package->LoadAssetAsync(address, "template") : nullptr;
    while (handle && handle->IsValid() && !handle->IsDone()) co_await NextFrame{};

    Handle<SceneObject> instance;
    if (handle) {
        // Recorded before instantiation and by copy: the local handle is still needed below, and a
        // release by address can already find the entry while an asynchronous instantiation is in
        // progress.
        Record(address, handle);
        // A failed load instantiates nothing: the callbacks still hear of it, with no object.
        if (handle->GetAssetObject() && instantiateAsync) {
            auto operation = handle->InstantiateAsync();
            while (!operation->IsDone()) co_await NextFrame{};
            instance = ToSceneObject(operation->Result());
        } else if (handle->GetAssetObject()) {
            instance = ToSceneObject(handle->InstantiateSync());
        }
    }
    if (action) action(instance);
    CallOnce(func, instance);
}

void AssetsManager::UnloadUnuseAssets() {
    if (auto package = Package()) package->UnloadUnusedAssets();
}

void AssetsManager::TryUnloadAsset(const std::string& fullName) {
    std::string address = fullName;
    // Recorded keys start with "Assets/", so the short form is completed first:
    // "Build/UI/Bag/Bag.prefab" gives the key "Assets/Build/UI/Bag/Bag". The comparison is
    // case-sensitive, so "build/..." matches only entries loaded with that spelling.
    if (address.starts_with("Build/") || address.starts_with("build/")) address = "Assets/" + address;
    const std::string key = RemoveExtension(address);
    // Walks from the newest entry to the oldest; testing before decrementing keeps the unsigned
    // index from wrapping on an empty list. If no key matches, nothing is released and the package
    // is not asked to unload.
    for (size_t i = handlesList.size(); i-- > 0;) {
        if (handlesList[i].key != key) continue;
        // The handle is moved out before the erase destroys its entry. It must be released before
        // the package is asked to drop the asset, because until then this handle itself still
        // counts as a user.
        std::shared_ptr<AssetHandle> handle = std::move(handlesList[i].handle);
        handlesList.erase(handlesList.begin() + static_cast<std::ptrdiff_t>(i));
        if (handle) handle->Release();
        if (auto package = Package()) package->TryUnloadUnusedAsset(address);
        // One call undoes one load; older entries with the same key stay recorded.
        return;
    }
}

void AssetsManager::ClearSandboxFolder() {
    if (auto package = Package()) package->ClearPackageSandbox();
}

void AssetsManager::Shut() { AssetPackageService::Destroy(); }

}  // namespace tessary
