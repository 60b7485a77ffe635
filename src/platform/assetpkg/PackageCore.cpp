/*
 * Turns an address into a decoded asset behind a handle. Load resolves the address through the
 * manifest, shares or creates a provider for that address and type, and acquires the bundles it
 * needs; Step then waits for them to open, reads the payload and decodes it. A synchronous load
 * repeats Step until it is done, while an asynchronous one waits in `loading` for UpdateLoads to
 * advance it. Providers share bundle loaders through bundleLoaders, with a count of the holders.
 * The rest finds and checks bundle files and makes the active version the persisted one.
 */
#include "platform/assetpkg/PackageCore.h"

#include <algorithm>
#include <filesystem>

#include "platform/assetpkg/AssetHandle.h"
#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/AssetObject.h"
#include "platform/assetpkg/AssetProvider.h"
#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/assetpkg/BundleLoader.h"
#include "platform/assetpkg/CacheCheck.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/FileStreamDecryption.h"
#include "platform/assetpkg/FileUtil.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"
#include "platform/trace/FrameTrace.h"

namespace tessary {

namespace {

// Payload bytes an asynchronous load reads per frame.
constexpr uint64_t kAsyncReadBudget = 4ull << 20;
constexpr uint64_t kMaxSourceFileSize = 2ull << 30;

// The line break keeps pairs apart that would join to the same text, such as "a" with "bc" and
// "ab" with "c".
std::string ProviderKey(const std::string& address, const std::string& type) { return address + '\n' + type; }

std::string JoinTags(const std::vector<std::string>& tags) {
    std::string out;
    for (const auto& t : tags) out += (out.empty() ? "" : ";") + t;
    return out;
}

}  // namespace

std::string PackageCore::BuiltinFolder() const {
    return JoinPath(JoinPath(settings.builtinContentFolder, StreamingAssetsDefine::RootFolderName), name);
}

std::string PackageCore::BuiltinPath(const std::string& fileName) const {
    return JoinPath(BuiltinFolder(), fileName);
}

std::string PackageCore::CacheRoot() const {
    return JoinPath(JoinPath(settings.writableDataFolder, PackageCache::kFolderName), name);
}

// Without a service from the caller, a FileStreamDecryption is created on first use and kept in
// params for later calls.
IDecryptionServices& PackageCore::Decryption() {
    if (!params.decryptionServices) params.decryptionServices = std::make_shared<FileStreamDecryption>();
    return *params.decryptionServices;
}

// Gives the caller a handle even when no load can start. The provider has no key and is not
// entered in `providers`, so it is never shared. In the asynchronous case the failure is delivered
// by a later UpdateLoads instead of inside Load; `error` must not be empty then, because Step
// recognises the failure by that text.
std::shared_ptr<AssetHandle> PackageCore::FailedLoad(const std::string& address, const std::string& type,
                                                     std::string error, bool async) {
    auto provider = std::make_shared<AssetProvider>(weak_from_this(), std::string(), address, type, type, -1);
    auto handle = std::make_shared<AssetHandle>(provider);
    if (async) {
        provider->Watch(handle);
        provider->pendingError = std::move(error);
        loading.push_back(provider);
    } else {
        assetlog::Error("Failed to load asset " + address + ": " + error);
        provider->Fail(std::move(error));
    }
    return handle;
}

// Returns a handle on every path, so a failure is read from the handle's provider and not from a
// null result.
std::shared_ptr<AssetHandle> PackageCore::Load(const std::string& address, const std::string& type,
                                               bool async) {
    if (!IsInitialized()) return FailedLoad(address, type, "package " + name + " is not initialised", async);
    std::string error;
    const PackageAsset* asset = manifest->ResolveAddress(address, error);
    if (!asset) return FailedLoad(address, type, error, async);
    // An empty type asks for the type the manifest gives the asset.
    const std::string requested = type.empty() ? asset->assetType : type;
    if (!AssetTypeRegistry::Default().IsCompatible(asset->assetType, requested)) {
        return FailedLoad(
            address, type,
            "asset " + asset->address + " is of type '" + asset->assetType + "', not '" + requested + "'",
            async);
    }
    // Built from the resolved address, not the caller's text, so requests that resolve to the same
    // asset share one provider.
    const std::string key = ProviderKey(asset->address, requested);

    if (auto it = providers.find(key); it != providers.end()) {
        std::shared_ptr<AssetProvider> provider = it->second;
        if (provider->Status() == EOperationStatus::Succeed) {
            // A cached asset nobody used: its bundles must be open again while it is in use.
            if (provider->holdsBundles || AcquireBundles(*provider, false, error)) {
                return std::make_shared<AssetHandle>(provider);
            }
            // The bundles could not be opened again, so the entry is dropped and the load starts
            // afresh below, which also reports the error.
            providers.erase(it);
        } else if (provider->Status() == EOperationStatus::Processing) {
            auto handle = std::make_shared<AssetHandle>(provider);
            provider->Watch(handle);
            // A synchronous request for a load already under way finishes it here; it then leaves
            // `loading` so that UpdateLoads does not handle it a second time.
            if (!async) {
                while (!Step(*provider, UINT64_MAX)) {
                }
                std::erase(loading, provider);
                if (provider->Status() == EOperationStatus::Failed) {
                    assetlog::Error("Failed to load asset " + provider->Address() + ": " + provider->Error());
                    if (providers[key] == provider) providers.erase(key);
                    ReleaseBundles(*provider);
                }
            }
            return handle;
        } else {
            // An earlier attempt that did not succeed is not reused; a new provider takes its
            // place.
            providers.erase(it);
        }
    }

    auto provider = std::make_shared<AssetProvider>(weak_from_this(), key, asset->address, asset->assetType,
                                                    requested, asset->bundleID);
    // The provider keeps the manifest it was resolved with, because its bundle numbers are indexes
    // into that manifest and must not be applied to another one later.
    provider->manifest = manifest;
    auto handle = std::make_shared<AssetHandle>(provider);
    provider->Watch(handle);
    providers[key] = provider;
    // An asynchronous failure is stored for Step to report, so the caller gets its handle before
    // the load fails.
    if (!AcquireBundles(*provider, async, error)) {
        if (async) {
            provider->pendingError = error;
            loading.push_back(provider);
            return handle;
        }
        provider->Fail(error);
    } else if (async) {
        loading.push_back(provider);
        return handle;
    } else {
        while (!Step(*provider, UINT64_MAX)) {
        }
    }
    // A failed provider leaves the table so that the next Load tries again.
    if (provider->Status() == EOperationStatus::Failed) {
        assetlog::Error("Failed to load asset " + provider->Address() + ": " + provider->Error());
        providers.erase(key);
        ReleaseBundles(*provider);
    }
    return handle;
}

// Takes all bundles or none. Each loader is counted once for this provider; if the third of three
// cannot be opened, the two counts already taken are given back, and a loader that falls to zero
// leaves the table.
bool PackageCore::AcquireBundles(AssetProvider& provider, bool async, std::string& error) {
    if (provider.holdsBundles) return true;
    // Simulation reads source files directly, so there is nothing to open and the flag alone is
    // set.
    if (IsSimulation()) {
        provider.holdsBundles = true;
        return true;
    }
    std::vector<std::shared_ptr<BundleLoader>> acquired;
    for (int id : provider.manifest->BundleClosure(provider.BundleID())) {
        auto loader = OpenBundle(*provider.manifest, id, async, error);
        if (!loader) {
            for (auto& l : acquired) {
                if (--l->refCount <= 0) {
                    auto it = bundleLoaders.find(l->FileName());
                    // The entry is erased only if it is still this loader: OpenBundle may have put
                    // a new one under the same file name after a failure.
                    if (it != bundleLoaders.end() && it->second == l) bundleLoaders.erase(it);
                }
            }
            return false;
        }
        ++loader->refCount;
        acquired.push_back(std::move(loader));
    }
    provider.bundles = std::move(acquired);
    provider.holdsBundles = true;
    return true;
}

// Returns the shared loader for the bundle's file, or a new one. The count is left to the caller.
// With `async` the loader may still be opening when it is returned, and a failure to open then
// shows up in Step; without it, a failure gives null and an error here.
std::shared_ptr<BundleLoader> PackageCore::OpenBundle(const PackageManifest& source, int bundleID, bool async,
                                                      std::string& error) {
    const PackageBundle& bundle = source.bundles[static_cast<size_t>(bundleID)];
    if (auto it = bundleLoaders.find(bundle.fileName); it != bundleLoaders.end()) {
        // A failed loader is replaced instead of shared, so the file gets another try; providers
        // that hold the old one keep their own reference.
        if (it->second->GetState() != BundleLoader::State::Failed) return it->second;
        bundleLoaders.erase(it);
    }
    DecryptFileInfo info;
    if (!LocateBundle(bundle, info, error)) return nullptr;
    auto loader = std::make_shared<BundleLoader>(bundleID, bundle.fileName);
    loader->info = info;
    if (async) {
        loader->BeginAsync(Decryption().LoadAssetBundleAsync(info));
    } else {
        loader->Complete(Decryption().LoadAssetBundle(info));
        if (loader->GetState() == BundleLoader::State::Failed) {
            error = loader->Error();
            DiscardIfCached(*loader);
            return nullptr;
        }
        // Recorded only after the bundle opened with its CRC check on, so later opens in this run
        // can skip the check. Asynchronous opens are recorded in Step.
        if (info.CheckCRC) verifiedThisRun.insert(info.FileLoadPath);
    }
    bundleLoaders[bundle.fileName] = loader;
    return loader;
}

// Chooses the file to open: a cached copy goes before the built-in one. `info` gets a path only
// when this returns true.
bool PackageCore::LocateBundle(const PackageBundle& bundle, DecryptFileInfo& info, std::string& error) {
    info.BundleName = bundle.name;
    info.FileLoadCRC = bundle.fileCRC;
    if (IsBundleCached(bundle)) {
        info.FileLoadPath = cache->BundlePath(bundle.fileName);
        // The index tracks size and time only: the bytes are checked once per run when first opened.
        info.CheckCRC = verifiedThisRun.count(info.FileLoadPath) == 0;
        return true;
    }
    if (IsBundleBuiltin(bundle)) {
        info.FileLoadPath = BuiltinPath(bundle.fileName);
        info.CheckCRC = verifiedThisRun.count(info.FileLoadPath) == 0;
        return true;
    }
    error = "bundle " + bundle.name + " (" + bundle.fileName + ") is neither downloaded nor built in";
    if (IsOnline()) error += "; download its tags first (" + JoinTags(bundle.tags) + ")";
    return false;
}

// Acts only when the loader's path is the cache's path for that file, so a built-in copy is never
// removed.
void PackageCore::DiscardIfCached(const BundleLoader& loader) {
    if (!cache || loader.info.FileLoadPath != cache->BundlePath(loader.FileName())) return;
    std::error_code ec;
    // The error_code form reports a failed removal through `ec` instead of throwing.
    std::filesystem::remove_all(loader.info.FileLoadPath, ec);
    // With the record gone, IsBundleCached answers false, and the next LocateBundle turns to the
    // built-in copy or reports the bundle as missing.
    cache->Forget(loader.FileName());
    SaveCacheIndex();
    assetlog::Warning("cached bundle " + loader.FileName() + " is damaged (" + loader.Error() +
                      "); it was removed and the next update downloads it again");
}

std::vector<std::string> PackageCore::CheckCachedBundlesNow(const PackageManifest& version) {
    std::vector<std::string> lost;
    if (!cache) return lost;
    const CacheCheckResult checked = CheckCachedBundles(*cache, version);
    // Files found intact count as verified, so opening them later in this run does not compute
    // their CRC again.
    for (const auto& fileName : checked.intact) verifiedThisRun.insert(cache->BundlePath(fileName));
    // Bundles that were never downloaded (those of tags fetched on demand) are not lost: only a
    // damaged one that no built-in copy replaces is.
    for (const PackageBundle& bundle : version.bundles) {
        if (std::find(checked.damaged.begin(), checked.damaged.end(), bundle.fileName) ==
            checked.damaged.end())
            continue;
        assetlog::Warning("cached bundle " + bundle.fileName + " is damaged; it was removed");
        if (!IsBundleBuiltin(bundle)) lost.push_back(bundle.fileName);
    }
    SaveCacheIndex();
    return lost;
}

// May read the whole file: Contains computes the CRC when the index does not know it.
bool PackageCore::IsBundleCached(const PackageBundle& bundle) {
    return cache && cache->Contains(bundle.fileName, bundle.fileSize, bundle.fileCRC);
}

bool PackageCore::IsBundleBuiltin(const PackageBundle& bundle) {
    if (settings.builtinContentFolder.empty()) return false;
    // A query service, when set, decides alone. Otherwise only the size is compared here, and the
    // CRC is left to the check LocateBundle asks for at the first opening.
    if (params.buildinQueryServices) {
        return params.buildinQueryServices->Query(name, bundle.fileName, Crc32Text(bundle.fileCRC));
    }
    uint64_t size = 0;
    int64_t mtime = 0;
    return StatFile(BuiltinPath(bundle.fileName), size, mtime) && size == bundle.fileSize;
}

// Advances one load. True means the provider is done, whether it succeeded or failed; false means
// Step must be called again. `budget` limits the payload bytes read by this call, and UINT64_MAX
// also means synchronous, which makes bundles finish opening instead of being polled.
bool PackageCore::Step(AssetProvider& provider, uint64_t budget) {
    if (provider.IsDone()) return true;
    const trace::Scope traced("asset", provider.Address());
    // A failure stored by Load or FailedLoad is reported here, before anything else of the
    // provider is used, as it may have neither manifest nor bundles.
    if (!provider.pendingError.empty()) {
        provider.Fail(std::move(provider.pendingError));
        return true;
    }
    const bool sync = budget == UINT64_MAX;
    // In simulation the source file is read whole and decoded in a single step, whatever the
    // budget.
    if (IsSimulation()) {
        std::string bytes, error;
        const std::string path = JoinPath(settings.simulationSourceRoot, provider.Address());
        if (!ReadFileCapped(path, kMaxSourceFileSize, bytes, error)) {
            provider.Fail(error);
            return true;
        }
        Decode(provider, bytes);
        return true;
    }
    bool opening = false;
    // The loop goes on past a loader that is still opening, so all of them are polled in the same
    // step; reading starts only when none is left opening.
    for (auto& loader : provider.bundles) {
        if (loader->GetState() == BundleLoader::State::Opening) {
            if (sync) {
                loader->FinishNow(Decryption(), loader->info);
            } else {
                loader->Poll();
            }
            if (loader->GetState() == BundleLoader::State::Open && loader->info.CheckCRC) {
                verifiedThisRun.insert(loader->info.FileLoadPath);
            }
        }
        if (loader->GetState() == BundleLoader::State::Failed) {
            provider.Fail(loader->Error());
            DiscardIfCached(*loader);
            return true;
        }
        opening = opening || loader->GetState() == BundleLoader::State::Opening;
    }
    if (opening) return false;

    // The asset is looked up in the first loader, so BundleClosure must list the asset's own
    // bundle before the others.
    BundleLoader& main = *provider.bundles.front();
    const BundleEntry* entry = main.Reader()->Find(provider.Address());
    const std::string& bundleName = provider.manifest->bundles[static_cast<size_t>(main.BundleID())].name;
    if (!entry) {
        provider.Fail("bundle " + bundleName + " has no entry for " + provider.Address() +
                      " (the manifest and the bundle disagree)");
        return true;
    }
    // Compared with the type in the manifest, not the requested one, which may differ as long as
    // it is compatible.
    if (entry->type != provider.StoredType()) {
        provider.Fail("bundle " + bundleName + " stores " + provider.Address() + " as '" + entry->type +
                      "' but the manifest says '" + provider.StoredType() + "'");
        return true;
    }
    if (!provider.payloadStarted) {
        // Keeps the cast to size_t below from cutting off a 64-bit length where size_t has 32
        // bits.
        if (entry->length > SIZE_MAX / 2) {
            provider.Fail("asset " + provider.Address() + " is too large");
            return true;
        }
        provider.payload.resize(static_cast<size_t>(entry->length));
        provider.payloadRead = 0;
        provider.payloadStarted = true;
    }
    // With a budget of 4 MiB an entry of 10 MiB is read as 4, 4 and 2 MiB: the first two steps
    // report progress 0.4 and 0.8, and the third decodes. An empty entry reads nothing and is
    // decoded at once, so the division below never sees a length of zero.
    const uint64_t count = std::min<uint64_t>(budget, entry->length - provider.payloadRead);
    std::string error;
    if (!main.Reader()->ReadEntryPart(
            *entry, provider.payloadRead,
            std::span<uint8_t>(reinterpret_cast<uint8_t*>(provider.payload.data()) + provider.payloadRead,
                               static_cast<size_t>(count)),
            error)) {
        provider.Fail(error);
        return true;
    }
    provider.payloadRead += count;
    if (provider.payloadRead < entry->length) {
        provider.SetProgress(static_cast<float>(provider.payloadRead) / static_cast<float>(entry->length));
        return false;
    }
    for (auto& loader : provider.bundles) loader->ReleaseCache();
    Decode(provider, provider.payload);
    return true;
}

// The decoder is chosen by the requested type, so one stored asset can be decoded in different
// ways by providers with different keys. On return the provider has either succeeded or failed.
void PackageCore::Decode(AssetProvider& provider, std::string& payload) {
    const AssetDecoder* decoder = AssetTypeRegistry::Default().FindDecoder(provider.RequestedType());
    if (!decoder) {
        provider.Fail("no decoder is registered for asset type '" + provider.RequestedType() + "' (asset " +
                      provider.Address() + ")");
        return;
    }
    std::string error;
    std::shared_ptr<AssetObject> asset;
    // A standard exception from a decoder becomes a failed load instead of leaving Load or
    // UpdateLoads, where it would cut off the remaining providers of the batch.
    try {
        asset = (*decoder)(payload, provider.Address(), error);
    } catch (const std::exception& e) {
        error = provider.Address() + " cannot be decoded: " + e.what();
    }
    if (!asset) {
        provider.Fail(error.empty() ? provider.Address() + " cannot be decoded" : error);
        return;
    }
    // Set before Succeed, so the asset already carries its address and type when the provider
    // receives it.
    asset->SetIdentity(provider.Address(), provider.RequestedType());
    provider.Succeed(std::move(asset));
}

// Gives each waiting provider one step per call. The list is moved out first, so a load added
// while the loop runs goes into the new list and waits for the next call. The budget applies per
// provider: three loads may read up to 12 MiB together in one call.
void PackageCore::UpdateLoads() {
    auto batch = std::move(loading);
    loading.clear();
    for (auto& provider : batch) {
        if (!Step(*provider, kAsyncReadBudget)) {
            loading.push_back(provider);
            continue;
        }
        if (provider->Status() == EOperationStatus::Failed) {
            assetlog::Error("Failed to load asset " + provider->Address() + ": " + provider->Error());
            auto it = providers.find(provider->Key());
            // The key may belong to a newer provider by now, which must stay.
            if (it != providers.end() && it->second == provider) providers.erase(it);
            ReleaseBundles(*provider);
        } else if (provider->RefCount() == 0) {
            ReleaseBundles(*provider);
        }
    }
}

// Gives back this provider's counts; a loader nobody counts leaves the table. A second call does
// nothing because holdsBundles is already false.
void PackageCore::ReleaseBundles(AssetProvider& provider) {
    if (!provider.holdsBundles) return;
    for (auto& loader : provider.bundles) {
        if (--loader->refCount <= 0) {
            auto it = bundleLoaders.find(loader->FileName());
            if (it != bundleLoaders.end() && it->second == loader) bundleLoaders.erase(it);
        }
    }
    provider.bundles.clear();
    provider.holdsBundles = false;
}

// Loads still running stay even without a handle, since UpdateLoads goes on stepping them.
void PackageCore::UnloadUnusedAssets() {
    std::erase_if(providers,
                  [](const auto& entry) { return entry.second->RefCount() == 0 && entry.second->IsDone(); });
}

void PackageCore::TryUnloadUnusedAsset(const std::string& address) {
    if (!IsInitialized()) return;
    std::string error;
    const PackageAsset* asset = manifest->ResolveAddress(address, error);
    if (!asset) {
        assetlog::Warning("TryUnloadUnusedAsset: " + error);
        return;
    }
    // The address alone is compared, so the providers of this asset for all requested types are
    // removed, provided they are done and have no references.
    std::erase_if(providers, [&](const auto& entry) {
        return entry.second->Address() == asset->address && entry.second->RefCount() == 0 &&
               entry.second->IsDone();
    });
}

// A failed lookup leaves the other fields empty and its reason in info.error.
AssetInfo PackageCore::GetAssetInfo(const std::string& address) const {
    AssetInfo info;
    if (!IsInitialized()) {
        info.error = "package " + name + " is not initialised";
        return info;
    }
    const PackageAsset* asset = manifest->ResolveAddress(address, info.error);
    if (!asset) return info;
    const PackageBundle& bundle = manifest->bundles[static_cast<size_t>(asset->bundleID)];
    info.address = asset->address;
    info.assetType = asset->assetType;
    info.bundleName = bundle.name;
    info.tags = bundle.tags;
    return info;
}

// A failed save is only a warning: without the index, files have to be checked again, but none are
// lost.
void PackageCore::SaveCacheIndex() {
    std::string error;
    if (cache && !cache->SaveIndex(error)) assetlog::Warning(error);
}

// Makes the active version the one the cache's version pointer names. The manifest is written
// before the pointer, so an interruption in between leaves the pointer on the earlier version
// instead of naming a manifest that is not there yet.
bool PackageCore::SavePackageVersion(std::string& error) {
    if (IsSimulation()) return true;
    if (!IsInitialized() || !activeVersionFile) {
        error = "package " + name + " has no manifest version to save";
        return false;
    }
    if (!cache) {
        error = "package " + name + " has no cache folder (no writable data folder is set)";
        return false;
    }
    const std::string destination = cache->ManifestPath(activeVersionFile->manifestFileName);
    if (activeManifestPath != destination) {
        std::string text;
        if (!ReadFileCapped(activeManifestPath, PackageManifest::kMaxFileSize, text, error)) return false;
        // The manifest is read again from where it was loaded, so its hash is compared before the
        // copy; a file altered in the meantime must not be stored under this version.
        if (Sha256Hex(text.data(), text.size()) != activeVersionFile->manifestSha256) {
            error = "manifest " + activeManifestPath + " changed since it was loaded";
            return false;
        }
        if (!WriteFileAtomically(destination, text, error)) return false;
        activeManifestPath = destination;
    }
    if (!WriteFileAtomically(cache->VersionPointerPath(name), activeVersionFile->ToJsonText(), error))
        return false;
    // Updated only after the pointer is on disk, so a failed save leaves the earlier version
    // recorded as persisted.
    persistedVersionFile = activeVersionFile;
    return true;
}

// Saves what the cache has learnt, then drops the shared tables. Unfinished loads get no further
// steps from UpdateLoads. A provider still held elsewhere can release its bundles later, as
// ReleaseBundles looks the loader up before erasing it.
void PackageCore::Reset() {
    SaveCacheIndex();
    loading.clear();
    providers.clear();
    bundleLoaders.clear();
}

}  // namespace tessary
