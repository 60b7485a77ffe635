#pragma once
// AssetsManager: the client's one entry point to the asset package service. It starts the service,
// initialises the default package for a play mode, loads assets by "Assets/<folder>/<name>" address
// (synchronously, or asynchronously in a resumable task), instantiates templates, and keeps every
// load handle it hands out in `handlesList` so that a later release by address finds it again.
//
//   AssetsManager::Instance()->Init();                       // once, at start-up
//   auto op = AssetsManager::Instance()->StartOperation(1);  // co_await WaitFor(op) in a task
//   ... every frame, before the tasks run:  AssetsManager::Tick();
//   auto text = AssetsManager::Instance()->LoadAsset<tessary::TextAsset>("text", "Build/Config", "a.txt");
//
// Per frame: AssetsManager::Tick() hands the finished web transfers to the main thread and advances the
// package service (asynchronous loads, downloads, long-running operations). The client calls it once
// per frame from its main behaviour's Update, so that load completions are seen by the asset tasks in
// the same frame.
//
// Asset types are the package service's type names ("text", "bytes", "template", "data", "sprite",
// "texture", "audio", "material", ...); an empty type loads an asset as the type it was packed as.
//
// Callbacks: an `action` is a native callback; a `func` is a held script function, released after it
// has been called once (and by LoadSingleAssetAsyn, which never calls it, when the load has ended).
// Asynchronous loads run as tasks on the persistent task host (PersistentTaskHost: the boot scene's
// CoroutineMono, else a host object created in the current world) and poll their loads once per frame.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/AsyncOperation.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/tasks/Task.h"

namespace tessary {
class AssetHandle;
class AssetObject;
class AssetPackage;
class Behaviour;
class SceneObject;
class TextAsset;
}  // namespace tessary

namespace tessary {

using AssetPtr = std::shared_ptr<tessary::AssetObject>;
// A batch load's results, in completion order; a failed load is a null entry.
using AssetArrayAction = std::function<void(const std::vector<AssetPtr>& assets)>;
using AssetAction = std::function<void(const AssetPtr& asset)>;
// The new scene object, or a null handle when the load or the instantiation failed.
using SceneObjectAction = std::function<void(tessary::Handle<tessary::SceneObject> sceneObject)>;

class IAssetsManager {
public:
    virtual ~IAssetsManager() = default;

    // Starts the package service with the log adapter (SetAssetLog) and its folders.
    virtual void Init() = 0;
    // Brings the default package up for play mode 0-3; the operation ends when that work has finished
    // (its status tells whether it succeeded). Runs in the package service's operation loop.
    virtual std::shared_ptr<tessary::GameAsyncOperation> StartOperation(int playMode) = 0;

    // A script file, loaded synchronously; the handle is released at once and not recorded.
    virtual std::shared_ptr<tessary::TextAsset> LoadLuaAsset(const std::string& folder,
                                                             const std::string& assetName) = 0;
    // Synchronous load; the handle is recorded. Null when the load failed.
    virtual AssetPtr LoadAsset(const std::string& assetType, const std::string& folder,
                               const std::string& assetName) = 0;
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& assetType, const std::string& folder,
                                 const std::string& assetName) {
        return std::dynamic_pointer_cast<T>(LoadAsset(assetType, folder, assetName));
    }
    // Loads every name concurrently; when all have ended, calls `action` and then `func` once with the
    // results in completion order (an empty list: at once, in this call).
    virtual void LoadAssetAsyns(const std::string& assetType, const std::string& folder,
                                const std::vector<std::string>& assetNames, AssetArrayAction action,
                                tessary::LuaFunction func) = 0;
    // Loads one asset and calls `action` with it (or null); `func` is never called.
    virtual void LoadSingleAssetAsyn(const std::string& assetType, const std::string& folder,
                                     const std::string& assetName, AssetAction action,
                                     tessary::LuaFunction func) = 0;
    // Loads a template asynchronously, instantiates it asynchronously, then calls `action` and `func`
    // with the new scene object (a null handle when the load or the instantiation failed).
    virtual void LoadAndInstantiateSceneObjectAsync(const std::string& folder, const std::string& assetName,
                                                    SceneObjectAction action, tessary::LuaFunction func) = 0;

    // Drops every cached asset of the default package that no handle uses (handlesList is untouched).
    virtual void UnloadUnuseAssets() = 0;
    // Releases the most recent recorded handle of the address ("Assets/..." or "Build/..."/"build/...",
    // with or without extension) and drops the asset if nothing else uses it.
    virtual void TryUnloadAsset(const std::string& fullName) = 0;
    // Deletes the default package's downloaded-content folder.
    virtual void ClearSandboxFolder() = 0;
    // Shuts the package service down.
    virtual void Shut() = 0;
};

class AssetsManager : public IAssetsManager {
public:
    struct HandleEntry {
        std::string key;  // the address without its extension
        std::shared_ptr<tessary::AssetHandle> handle;
    };

    AssetsManager();
    ~AssetsManager() override;
    AssetsManager(const AssetsManager&) = delete;
    AssetsManager& operator=(const AssetsManager&) = delete;

    // The process-wide manager, created on first use.
    static AssetsManager* Instance();

    // The package every load goes to: the settings file's "/assets/defaultPackage" (it must match the
    // pack configuration's packageName). An error is logged when the setting is missing.
    static std::string DefaultPackage();

    // One frame of content work: web completions to the main thread, then the package service.
    static void Tick();

    // The log adapter Init hands to the service (the update flow's AssetLog); null: the engine log.
    static void SetAssetLog(std::shared_ptr<tessary::IAssetLogger> logger);
    // The content update StartOperation runs (the update flow's PatchOperation, installed by the client
    // at start-up). Without one, StartOperation only initialises the default package for the play mode.
    using OperationFactory = std::function<std::shared_ptr<tessary::GameAsyncOperation>(
        const std::string& packageName, const std::string& buildPipelineName, int playMode)>;
    static void SetOperationFactory(OperationFactory factory);

    // Play modes 2 and 3, without an update flow: the repository address (base + "/" + resource
    // version) the package fetches from. Empty by default.
    static void SetHostServer(std::string hostServer);
    static const std::string& HostServer();

    // "" stays ""; otherwise everything from the last '.' on is cut (no '.': unchanged).
    static std::string RemoveExtension(const std::string& text);

    void Init() override;
    std::shared_ptr<tessary::GameAsyncOperation> StartOperation(int playMode) override;

    std::shared_ptr<tessary::TextAsset> LoadLuaAsset(const std::string& folder,
                                                     const std::string& assetName) override;
    using IAssetsManager::LoadAsset;
    // Whether the current package has an asset at the folder and name (nothing is loaded or logged).
    bool HasAsset(const std::string& folder, const std::string& assetName);
    AssetPtr LoadAsset(const std::string& assetType, const std::string& folder,
                       const std::string& assetName) override;
    void LoadAssetAsyns(const std::string& assetType, const std::string& folder,
                        const std::vector<std::string>& assetNames, AssetArrayAction action,
                        tessary::LuaFunction func) override;
    void LoadSingleAssetAsyn(const std::string& assetType, const std::string& folder,
                             const std::string& assetName, AssetAction action,
                             tessary::LuaFunction func) override;
    void LoadAndInstantiateSceneObjectAsync(const std::string& folder, const std::string& assetName,
                                            SceneObjectAction action, tessary::LuaFunction func) override;
    // As LoadAndInstantiateSceneObjectAsync, but the instantiation is synchronous (the load is not).
    void LoadAndInstantiateSceneObject(const std::string& folder, const std::string& assetName,
                                       SceneObjectAction action, tessary::LuaFunction func);

    void UnloadUnuseAssets() override;
    void TryUnloadAsset(const std::string& fullName) override;
    void ClearSandboxFolder() override;
    void Shut() override;

    // The recorded handles, in the order their loads completed (read-only view for diagnostics).
    const std::vector<HandleEntry>& GetHandlesList() const { return handlesList; }

private:
    // "Assets/<folder>/<name>" formed in stringBuilder.
    const std::string& FormAddress(const std::string& folder, const std::string& assetName);
    std::shared_ptr<tessary::AssetPackage> Package() const;
    void Record(const std::string& address, std::shared_ptr<tessary::AssetHandle> handle);
    void StartTask(tessary::Task task);

    tessary::Task LoadAssetsTask(std::string assetType, std::vector<std::string> addresses,
                                 AssetArrayAction action, tessary::LuaFunction func);
    tessary::Task LoadSingleTask(std::string assetType, std::string address, AssetAction action,
                                 tessary::LuaFunction func);
    tessary::Task LoadAndInstantiateTask(std::string address, bool instantiateAsync, SceneObjectAction action,
                                         tessary::LuaFunction func);

    std::vector<HandleEntry> handlesList;
    std::string stringBuilder;
};

}  // namespace tessary
