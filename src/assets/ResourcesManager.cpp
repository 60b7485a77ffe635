/*
 * Loads packed content by bundle name and keeps a reference count per bundle that also covers the
 * bundles depending on it. In bundle mode Initialize has to read the manifest first, since
 * OpenBundle takes the assets of an ordinary bundle from it. A synchronous load takes the
 * dependencies, then opens the bundle and enters it in m_LoadedAssetBundles. Asynchronous requests
 * queue up per bundle, and one LoadTask opens the bundle and answers them in turn. Unloading
 * follows the remembered dependency list, and a bundle leaves the table once its count is 0 and no
 * request waits for it.
 */
#include "assets/ResourcesManager.h"

#include <algorithm>
#include <utility>

#include "assets/AssetBundle.h"
#include "assets/AssetBundleManifest.h"
#include "assets/AssetsSwitches.h"
#include "platform/app/Application.h"
#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AssetPackageService.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/tasks/Waits.h"

namespace tessary {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Answers a request at most once: both callbacks are moved out and cleared before they run, so a
// second Answer on the same request finds nothing to call. The native action runs before the
// script function, which is released after its call.
void Answer(LoadAssetRequest& request, const std::vector<AssetPtr>& assets) {
    if (request.sharpFunc) {
        AssetArrayAction action = std::move(request.sharpFunc);
        request.sharpFunc = nullptr;
        action(assets);
    }
    if (request.luaFunc) {
        LuaFunction func = std::move(request.luaFunc);
        request.luaFunc = {};
        func.Call(assets);
        func.Release();
    }
}

}  // namespace

// Callers also pass names that are already complete, such as dependencies from the manifest or the
// result of an earlier call here. MakeBundleName therefore has to return a finished bundle name
// unchanged, or the tables would be searched under a different key.
std::string ResourcesManager::BundleNameOf(const std::string& path) {
    return MakeBundleName(path, AssetsSwitches::ExtName());
}

void ResourcesManager::Awake() { instance = this; }

void ResourcesManager::OnDestroy() {
    if (shared) {
        shared->Unload(true);
        shared = nullptr;
    }
    manifest = nullptr;
}

// ---- opening
std::shared_ptr<AssetBundle> ResourcesManager::OpenBundle(const std::string& name, std::string& error) const {
    // Builds the bundle object from a list of asset addresses and touches neither the tables nor
    // the counts; registering the result is up to the caller. On failure it returns null and puts
    // the reason in `error`.
    std::vector<BundleManifestAsset> assets;
    // The manifest's own bundle gets a hand-made list with one asset, because it has to open while
    // `manifest` is still null.
    if (name == AssetsSwitches::AssetDir()) {
        assets.push_back({"Assets/" + name + "/" + kManifestAssetName, "data"});
    } else if (!manifest) {
        error = "no bundle manifest is loaded (ResourcesManager.Initialize in bundle mode loads it)";
        return nullptr;
    } else if (const BundleManifestEntry* entry = manifest->Find(name)) {
        assets = entry->assets;
    } else {
        error = "the bundle manifest has no bundle named '" + name + "'";
        return nullptr;
    }
    auto package = AssetPackageService::TryGetPackage(AssetsManager::DefaultPackage());
    if (!package || !package->IsInitialized()) {
        error = "no content package is initialised";
        return nullptr;
    }
    // One asset that is unknown to the package or not yet downloaded refuses the whole bundle, so
    // a bundle that opens had all its listed content present at that moment.
    for (const auto& asset : assets) {
        if (!package->CheckLocationValid(asset.address)) {
            error = "the content package has no " + asset.address;
            return nullptr;
        }
        if (package->IsNeedDownloadFromRemote(asset.address)) {
            error = asset.address + " is not downloaded yet";
            return nullptr;
        }
    }
    return std::make_shared<AssetBundle>(name, std::move(assets));
}

// Outside bundle mode this sets the base path, waits one frame and leaves the manifest alone. The
// bundle-mode path has no suspension point, so once it runs it goes through to the end in one go.
Task ResourcesManager::Initialize() {
    m_BaseDownloadingURL = AssetsSwitches::ReadInData() ? AssetsSwitches::DataPath()
                                                        : Application::Current().streamingAssetsPath() + "/";
    if (!AssetsSwitches::AssetbundleMode()) {
        co_await NextFrame{};
        co_return;
    }
    // Cleared first so that a failed reload leaves no old table behind; OpenBundle then refuses
    // every name but the manifest's own.
    manifest = nullptr;
    std::string error;
    assetbundle = OpenBundle(AssetsSwitches::AssetDir(), error);
    if (assetbundle) {
        const auto data =
            std::dynamic_pointer_cast<DataAsset>(assetbundle->LoadAsset(kManifestAssetName, "data", error));
        if (data) {
            manifest = data->TypedRecord<AssetBundleManifest>();
            if (!manifest) error = "it is not an AssetBundleManifest record";
        }
    }
    if (!manifest && !assetbundle) {
        // Unpacked content (the source tree) has no bundles at all: loads by bundle name are unavailable,
        // which is expected there, so it is not an error.
        Log::WarningF("ResourcesManager: this content has no bundle manifest (Assets/{0}/{1}): {2}",
                      AssetsSwitches::AssetDir(), kManifestAssetName, error);
    } else if (!manifest) {
        // Here the manifest bundle did open, so the content is packed, and a record that is
        // missing or of another type counts as an error instead of the warning above.
        Log::ErrorF("ResourcesManager: no bundle manifest (Assets/{0}/{1}): {2}", AssetsSwitches::AssetDir(),
                    kManifestAssetName, error);
    }
}

// ---- the dependency table
std::string ResourcesManager::PreferredVariant(const std::string& name) const {
    // Swaps a bundle for its sibling with the same base name whose variant stands earliest in
    // m_Variants. Names without a variant, and any name while there is no manifest, come back
    // unchanged.
    if (!manifest) return name;
    const std::vector<std::string> withVariant = manifest->GetAllAssetBundlesWithVariant();
    if (!Contains(withVariant, name)) return name;
    const std::string& ext = AssetsSwitches::ExtName();
    std::string base, variant;
    AssetBundleManifest::SplitVariant(name, ext, base, variant);
    // The starting rank equals the rank of a variant that is not listed, so such a candidate
    // cannot win. With m_Variants {"hd", "sd"} it starts at 2: "sd" (rank 1) beats that, "hd"
    // (rank 0) beats "sd", and "xx" (rank 2) is passed over. If no candidate is listed, `name`
    // itself stays.
    std::size_t bestRank = m_Variants.size();
    std::string best = name;
    for (const auto& candidate : withVariant) {
        std::string candidateBase, candidateVariant;
        AssetBundleManifest::SplitVariant(candidate, ext, candidateBase, candidateVariant);
        if (candidateBase != base) continue;
        const auto rank = static_cast<std::size_t>(
            std::find(m_Variants.begin(), m_Variants.end(), candidateVariant) - m_Variants.begin());
        if (rank < bestRank) {
            bestRank = rank;
            best = candidate;
        }
    }
    return best;
}

// Takes one reference on each dependency through LoadAssetBundle, which comes back here for the
// dependency's own list. Two bundles that list each other would make this recursion endless, so
// the manifest must not contain such a pair.
void ResourcesManager::LoadDependencies(const std::string& name) {
    if (!manifest) return;
    std::vector<std::string> dependencies = manifest->GetAllDependencies(name);
    if (dependencies.empty()) return;
    for (auto& dependency : dependencies) dependency = PreferredVariant(dependency);
    // The list is stored before the loads start, because DependenciesLoaded needs it to notice a
    // failed dependency and Forget needs it to give back the others. emplace keeps a list that is
    // already stored.
    m_Dependencies.emplace(name, dependencies);
    for (const auto& dependency : dependencies) LoadAssetBundle(dependency);
}

bool ResourcesManager::IsLoadedWithDependencies(const std::string& name) const {
    return m_LoadedAssetBundles.count(name) && DependenciesLoaded(name);
}

// A bundle with no remembered list counts as complete, which covers both bundles without
// dependencies and those whose dependencies were not requested.
bool ResourcesManager::DependenciesLoaded(const std::string& name) const {
    const auto remembered = m_Dependencies.find(name);
    if (remembered == m_Dependencies.end()) return true;
    for (const auto& dependency : remembered->second) {
        if (!m_LoadedAssetBundles.count(dependency)) return false;
    }
    return true;
}

// Adds up the counts of the loaded bundles that remember `name` as a dependency. If A with 2
// references and B with 1 both depend on C, the result for C is 3: the part of C's count that an
// unload must leave in place.
std::int64_t ResourcesManager::DependantReferences(const std::string& name) const {
    std::int64_t references = 0;
    for (const auto& [bundle, dependencies] : m_Dependencies) {
        if (bundle == name || !Contains(dependencies, name)) continue;
        if (auto loaded = m_LoadedAssetBundles.find(bundle); loaded != m_LoadedAssetBundles.end())
            references += loaded->second.m_ReferencedCount;
    }
    return references;
}

// ---- synchronous loads and unloads
std::shared_ptr<AssetBundle> ResourcesManager::LoadAssetBundle(const std::string& abName, bool /*mainAb*/) {
    const std::string name = BundleNameOf(abName);
    if (auto loaded = m_LoadedAssetBundles.find(name); loaded != m_LoadedAssetBundles.end()) {
        // A repeated load also takes another reference on the dependencies, so their counts rise
        // in step with this one. UnloadAssetBundle relies on that when it lowers them together.
        ++loaded->second.m_ReferencedCount;
        LoadDependencies(name);
        return loaded->second.m_AssetBundle;
    }
    // Dependencies come before the bundle, so that the check after OpenBundle can turn it down
    // when one of them is missing.
    LoadDependencies(name);
    std::string error;
    std::shared_ptr<AssetBundle> bundle = OpenBundle(name, error);
    if (bundle && !DependenciesLoaded(name)) {
        error = "a bundle it depends on could not be loaded";
        bundle = nullptr;
    }
    if (!bundle) {
        Log::ErrorF("ResourcesManager: bundle {0} was not loaded: {1}", name, error);
        // The dependencies that did load hold a reference for this failed load; without this call
        // they would stay loaded with no owner.
        Forget(name);
        return nullptr;
    }
    m_LoadedAssetBundles[name] = AssetBundleInfo{bundle, 1};
    return bundle;
}

// Gives back what a failed load of `name` took: the references on its loaded dependencies.
void ResourcesManager::Forget(const std::string& name) {
    const auto remembered = m_Dependencies.find(name);
    if (remembered == m_Dependencies.end()) return;
    // The list is taken out of the table before the unloads, which search and change
    // m_Dependencies themselves. Dependencies that failed to load are skipped, as there is no
    // reference to return.
    const std::vector<std::string> dependencies = std::move(remembered->second);
    m_Dependencies.erase(remembered);
    for (const auto& dependency : dependencies) {
        if (m_LoadedAssetBundles.count(dependency)) UnloadAssetBundle(dependency);
    }
}

// Takes one reference away and returns true when that removed the bundle. If a remembered
// dependency is not loaded, the count stays as it is and the result is false.
bool ResourcesManager::Decrease(const std::string& name) {
    if (!IsLoadedWithDependencies(name)) return false;
    AssetBundleInfo& info = m_LoadedAssetBundles.at(name);
    if (info.m_ReferencedCount > 0) --info.m_ReferencedCount;
    // Waiting requests keep the entry even at count 0, so that LoadTask can still serve them; its
    // last step then removes the bundle.
    if (info.m_ReferencedCount > 0 || m_LoadRequests.count(name)) return false;
    std::shared_ptr<AssetBundle> bundle = std::move(info.m_AssetBundle);
    m_LoadedAssetBundles.erase(name);
    if (bundle) bundle->Unload(true);
    return true;
}

void ResourcesManager::UnloadAssetBundle(const std::string& abName, bool /*isThorough*/) {
    const std::string name = BundleNameOf(abName);
    const auto loaded = m_LoadedAssetBundles.find(name);
    if (loaded == m_LoadedAssetBundles.end()) {
        Log::WarningF("ResourcesManager: bundle {0} is not loaded; nothing to unload", name);
        return;
    }
    const std::int64_t held = DependantReferences(name);
    // The count left after this unload must still cover the dependants. With 3 references held by
    // dependants, a count of 3 is refused (2 < 3), while a count of 4 may drop to 3.
    if (loaded->second.m_ReferencedCount - 1 < held) {
        Log::WarningF(
            "ResourcesManager: bundle {0} is still used by the bundles that depend on it ({1} of its "
            "{2} references); not unloaded",
            name, held, loaded->second.m_ReferencedCount);
        return;
    }
    // The bundle's own count has to fall before its dependencies are unloaded, since their check
    // adds up the counts of their dependants. With A at 2 and its sole dependency C at 2, lowering
    // A to 1 first lets C go to 1; in the other order C would be refused (1 < 2).
    const bool unloaded = Decrease(name);
    // A copy, because the nested unloads can erase entries from m_Dependencies. The stored list
    // stays until the bundle is really gone, as later unloads need it again.
    std::vector<std::string> dependencies;
    if (auto remembered = m_Dependencies.find(name); remembered != m_Dependencies.end())
        dependencies = remembered->second;
    for (const auto& dependency : dependencies) UnloadAssetBundle(dependency);
    if (unloaded) m_Dependencies.erase(name);
}

void ResourcesManager::UnloadAsset(const std::string& pathName) {
    if (AssetsSwitches::AssetbundleMode()) UnloadAssetBundle(BundleNameOf(pathName), false);
}

std::shared_ptr<AssetObject> ResourcesManager::LoadAsset(const std::string& assetType,
                                                         const std::string& pathName,
                                                         const std::string& assetName) {
    if (!AssetsSwitches::AssetbundleMode()) {
        Log::Error("LoadAssetAtPath只能在Editor模式下使用！");
        return nullptr;
    }
    // Each successful call takes a reference on the bundle and its dependencies, which UnloadAsset
    // with the same pathName gives back.
    std::shared_ptr<AssetBundle> bundle = LoadAssetBundle(pathName);
    if (!bundle) {
        Log::Error("LoadAsset ERR=bundle " + BundleNameOf(pathName) + " could not be loaded");
        return nullptr;
    }
    std::string error;
    auto asset = bundle->LoadAsset(assetName, assetType, error);
    if (!asset) Log::Error("LoadAsset ERR=" + error);
    return asset;
}

// ---- asynchronous loads
void ResourcesManager::LoadAssetAsyns(const std::string& assetType, const std::string& abName,
                                      const std::vector<std::string>& assetNames, AssetArrayAction action,
                                      LuaFunction func) {
    LoadAssetRequest request{assetType, assetNames, std::move(func), std::move(action)};
    if (!AssetsSwitches::AssetbundleMode()) {
        // Outside bundle mode the callbacks receive an empty list before this method returns.
        Answer(request, {});
        return;
    }
    const std::string name = BundleNameOf(abName);
    // An entry in m_LoadRequests means that a task for this bundle is already under way, so at
    // most one LoadTask runs per name.
    if (auto pending = m_LoadRequests.find(name); pending != m_LoadRequests.end()) {
        pending->second.push_back(std::move(request));  // the running task serves it
        return;
    }
    // Queued before the activity check, because AnswerDropped and LoadTask both take their
    // requests from this table.
    m_LoadRequests[name].push_back(std::move(request));
    if (!sceneObject()->activeInHierarchy()) {
        Log::ErrorF("ResourcesManager: its object is inactive; the load of bundle {0} cannot run", name);
        AnswerDropped(name);
        return;
    }
    StartCoroutine(LoadTask(name));
}

void ResourcesManager::AnswerDropped(const std::string& name) {
    auto pending = m_LoadRequests.find(name);
    if (pending == m_LoadRequests.end()) return;
    std::vector<LoadAssetRequest> dropped = std::move(pending->second);
    // The entry is erased before any callback runs, so a callback may ask for the same bundle
    // again: it starts a new task instead of joining a list that nobody serves.
    m_LoadRequests.erase(pending);
    Log::ErrorF("ResourcesManager: bundle {0} could not be loaded; {1} request(s) answered with no assets",
                name, dropped.size());
    for (auto& request : dropped) Answer(request, {});
}

// The asynchronous counterpart of LoadAssetBundle, leaving one reference on success. The
// parameters are taken by value because the coroutine outlives the caller's statement. `opening_`
// marks the name so that tasks of dependants wait for it.
Task ResourcesManager::BundleTask(std::string name, std::string assetType) {
    opening_.insert(name);
    // A request for the manifest record type skips the dependencies, as does a load without a
    // manifest.
    if (assetType != AssetBundleManifest::kRecordType && manifest) {
        std::vector<std::string> dependencies = manifest->GetAllDependencies(name);
        for (auto& dependency : dependencies) dependency = PreferredVariant(dependency);
        if (!dependencies.empty()) m_Dependencies.emplace(name, dependencies);
        for (const auto& dependency : dependencies) {
            // A dependency that its own task is opening counts once it is open.
            while (opening_.count(dependency)) co_await NextFrame{};
            LoadAssetBundle(dependency);
        }
    }
    co_await NextFrame{};  // the bundle opens in a later frame
    std::string error;
    std::shared_ptr<AssetBundle> bundle = OpenBundle(name, error);
    if (bundle && !DependenciesLoaded(name)) {
        // at() cannot throw here: DependenciesLoaded returns false only when a list is stored for
        // the name.
        for (const auto& dependency : m_Dependencies.at(name)) {
            if (!m_LoadedAssetBundles.count(dependency)) {
                error = "bundle " + dependency + ", which it depends on, could not be loaded";
                bundle = nullptr;
                break;
            }
        }
    }
    // Cleared on success and failure alike, or dependants would wait forever in the loop above.
    // Nothing suspends between here and the end, so they see the final state of the tables.
    opening_.erase(name);
    if (!bundle) {
        Log::ErrorF("ResourcesManager: bundle {0} was not loaded: {1}", name, error);
        Forget(name);
        co_return;
    }
    // operator[] creates an empty entry for a new name, so a null bundle pointer means this task
    // is the first to register it.
    auto& info = m_LoadedAssetBundles[name];
    if (info.m_AssetBundle) {
        // The synchronous load and this task each took their own references on the dependencies,
        // so the bundle needs one for each as well.
        ++info.m_ReferencedCount;  // loaded synchronously while this task waited
    } else {
        info = AssetBundleInfo{bundle, 1};
    }
}

// Serves the queue of one bundle until it is empty. The first request's asset type decides whether
// BundleTask loads dependencies.
Task ResourcesManager::LoadTask(std::string name) {
    const bool wasLoaded = IsLoadedWithDependencies(name);
    if (!wasLoaded) {
        const std::string assetType = m_LoadRequests.at(name).front().assetType;
        co_await BundleTask(name, assetType);
        if (!IsLoadedWithDependencies(name)) {
            AnswerDropped(name);
            co_return;
        }
    }
    // The list is looked up again by index on each round, because requests can be added during the
    // awaits and the callbacks, which would invalidate a kept iterator or reference. A request
    // made for this bundle inside a callback is served in a later round.
    for (std::size_t i = 0;; ++i) {
        auto pending = m_LoadRequests.find(name);
        if (pending == m_LoadRequests.end() || i >= pending->second.size()) break;
        LoadAssetRequest request = std::move(pending->second[i]);
        auto loaded = m_LoadedAssetBundles.find(name);
        // A bundle that was loaded beforehand gains one reference per request, so three requests
        // raise a count of 1 to 4. On a first load BundleTask has already taken the reference, and
        // the requests queued meanwhile share it.
        if (wasLoaded && loaded != m_LoadedAssetBundles.end()) {
            ++loaded->second.m_ReferencedCount;
            LoadDependencies(name);
        }
        std::shared_ptr<AssetBundle> bundle =
            loaded != m_LoadedAssetBundles.end() ? loaded->second.m_AssetBundle : nullptr;
        std::vector<AssetPtr> assets;
        assets.reserve(request.assetNames.size());
        for (const auto& assetName : request.assetNames) {
            std::string error;
            std::shared_ptr<AssetHandle> handle =
                bundle ? bundle->LoadAssetAsync(assetName, request.assetType, error) : nullptr;
            if (!handle) {
                Log::WarningF("ResourcesManager: {0}", bundle ? error : "bundle " + name + " is gone");
                // A failed name leaves a null in its place, so that the result keeps the same
                // length and order as assetNames.
                assets.push_back(nullptr);
                continue;
            }
            // Waits at least one frame even for a handle that is already done. Names load one
            // after another, so three handles take at least three frames.
            do {
                co_await NextFrame{};
            } while (handle->IsValid() && !handle->IsDone());
            assets.push_back(handle->GetAssetObject());
        }
        Answer(request, assets);
    }
    // Nothing suspends between the loop's last look at the queue and this erase, so no request can
    // slip in and be lost.
    m_LoadRequests.erase(name);
    // An unload that came while requests waited takes effect now.
    if (auto loaded = m_LoadedAssetBundles.find(name);
        loaded != m_LoadedAssetBundles.end() && loaded->second.m_ReferencedCount <= 0) {
        std::shared_ptr<AssetBundle> bundle = std::move(loaded->second.m_AssetBundle);
        m_LoadedAssetBundles.erase(loaded);
        // Just the list is dropped: the UnloadAssetBundle call that brought the count to 0 has
        // already given back the references on the dependencies.
        m_Dependencies.erase(name);
        if (bundle) bundle->Unload(true);
    }
}

// ---- queries
std::int32_t ResourcesManager::GetReferencedCount(const std::string& abName) const {
    const auto loaded = m_LoadedAssetBundles.find(BundleNameOf(abName));
    return loaded == m_LoadedAssetBundles.end() ? 0 : loaded->second.m_ReferencedCount;
}

bool ResourcesManager::IsLoaded(const std::string& abName) const {
    return m_LoadedAssetBundles.count(BundleNameOf(abName)) != 0;
}

// Requests already answered still count until LoadTask finishes, since it empties them in place
// and erases the whole list at the end.
std::size_t ResourcesManager::PendingRequestCount(const std::string& abName) const {
    const auto pending = m_LoadRequests.find(BundleNameOf(abName));
    return pending == m_LoadRequests.end() ? 0 : pending->second.size();
}

// ---- reflection
namespace {

void ScriptInitialize(ResourcesManager& manager) { manager.StartCoroutine(manager.Initialize()); }

void ScriptLoadAssetAsyns(ResourcesManager& manager, const std::string& assetType, const std::string& abName,
                          const std::vector<std::string>& assetNames, LuaFunction func) {
    manager.LoadAssetAsyns(assetType, abName, assetNames, nullptr, std::move(func));
}

}  // namespace

void ResourcesManager::Reflect(ClassBuilder<ResourcesManager>& c) {
    c.Doc("Bundles by bundle name with dependencies and reference counts.");
    c.StaticField("instance", &ResourcesManager::instance).Doc("the component created last");
    c.StaticMethod("GetInstance", &ResourcesManager::GetInstance);
    c.StaticMethod("BundleNameOf", &ResourcesManager::BundleNameOf)
        .Args({"path"})
        .Doc("\"Build/UI/Bag\" -> \"build_ui_bag\" .. ApplicationConst.ExtName");
    c.Field("m_BaseDownloadingURL", &ResourcesManager::m_BaseDownloadingURL, kUsageScript);
    c.Field("m_Variants", &ResourcesManager::m_Variants, kUsageScript)
        .Doc("preferred bundle variants, most preferred first");
    c.Field("shared", &ResourcesManager::shared, kUsageScript);
    c.Field("assetbundle", &ResourcesManager::assetbundle, kUsageScript).Doc("the manifest bundle");
    c.Field("m_Dependencies", &ResourcesManager::m_Dependencies, kUsageScript)
        .Doc("bundle name -> the dependencies remembered when it was loaded");
    c.Method("Initialize", &ScriptInitialize).Doc("starts loading the bundle manifest (bundle mode)");
    c.Method("LoadAssetBundle", &ResourcesManager::LoadAssetBundle)
        .Args({"abName", "mainAb"})
        .Doc("the bundle, loaded with its dependencies (one reference), or nil");
    // A member function pointer carries no default arguments, so the form without `mainAb` is
    // registered as an overload of its own; UnloadAssetBundle below does the same.
    c.Method(
         "LoadAssetBundle", +[](ResourcesManager& manager,
                                const std::string& abName) { return manager.LoadAssetBundle(abName); })
        .Args({"abName"});
    c.Method("UnloadAssetBundle", &ResourcesManager::UnloadAssetBundle)
        .Args({"abName", "isThorough"})
        .Doc("takes one reference away; unloads at 0");
    c.Method(
         "UnloadAssetBundle",
         +[](ResourcesManager& manager, const std::string& abName) { manager.UnloadAssetBundle(abName); })
        .Args({"abName"});
    c.Method("UnloadAsset", &ResourcesManager::UnloadAsset).Args({"pathName"});
    c.Method("LoadAsset", &ResourcesManager::LoadAsset)
        .Args({"assetType", "pathName", "assetName"})
        .Doc("the asset from the bundle of pathName (one reference), or nil");
    c.Method("LoadAssetAsyns", &ScriptLoadAssetAsyns)
        .Args({"assetType", "abName", "assetNames", "func"})
        .Doc("func(assets) once, in a later frame, the assets in name order");
    c.Method("GetReferencedCount", &ResourcesManager::GetReferencedCount).Args({"abName"});
    c.Method("IsLoaded", &ResourcesManager::IsLoaded).Args({"abName"});
    c.Method("PendingRequestCount", &ResourcesManager::PendingRequestCount).Args({"abName"});
}

}  // namespace tessary
