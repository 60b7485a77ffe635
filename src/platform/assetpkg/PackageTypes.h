#pragma once
// Play modes, initialisation parameters and service settings of the package service.
#include <memory>
#include <string>
#include <vector>

#include "platform/assetpkg/PackageServices.h"

namespace tessary {

class PackageManifest;

enum class EPlayMode {
    EditorSimulateMode = 0,  // loads read the source tree (Assets/...) directly
    OfflinePlayMode = 1,     // built-in content + cache, no network
    HostPlayMode = 2,        // remote repository + built-in content + cache
    WebPlayMode = 3,         // as HostPlayMode
};

struct InitializeParameters {
    EPlayMode playMode = EPlayMode::OfflinePlayMode;
    // Play mode 0: the manifest from AssetPackageService::SimulateBuild.
    std::shared_ptr<const PackageManifest> simulatedManifest;
    // How bundle files are opened; FileStreamDecryption when not given.
    std::shared_ptr<IDecryptionServices> decryptionServices;
    // Which files ship inside the application; without it a file counts as shipped when it is
    // present in the built-in content folder with the manifest's size.
    std::shared_ptr<IBuildinQueryServices> buildinQueryServices;
    // Play modes 2 and 3: where repository files are.
    std::shared_ptr<IRemoteServices> remoteServices;
};

// Folders the service works in, set once at start-up from the application's paths and settings.
struct AssetServiceSettings {
    // The cache lives in <writableDataFolder>/ContentCache/<package>/.
    std::string writableDataFolder;
    // Shipped content: <builtinContentFolder>/qmbr/<package>/ and
    // <builtinContentFolder>/BuildinFileManifest.asset.
    std::string builtinContentFolder;
    // Play mode 0: the folder holding Assets/, and optionally the pack configuration whose
    // bundle rules and tags the simulated manifest follows.
    std::string simulationSourceRoot;
    std::string simulationPackConfig;
};

// What the manifest says about one address.
struct AssetInfo {
    std::string address;  // resolved, with extension
    std::string assetType;
    std::string bundleName;
    std::vector<std::string> tags;  // the tags of the asset's bundle
    std::string error;              // why the address did not resolve
    bool IsValid() const { return error.empty(); }
};

}  // namespace tessary
