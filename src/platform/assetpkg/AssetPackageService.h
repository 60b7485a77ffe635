#pragma once
// The asset package service: global start and shutdown, the packages by name,
// and the operation loop that the engine advances once per frame.
//
//   AssetPackageService::Initialize(logger);          // once, at start-up
//   AssetPackageService::SetSettings({...folders...});
//   auto package = AssetPackageService::CreatePackage("Main");
//   package->InitializeAsync(parameters);             // completes in a later Update()
//   ... every frame: AssetPackageService::Update();
//
// Main thread only.
#include <memory>
#include <string>

#include "platform/assetpkg/AssetLogger.h"
#include "platform/assetpkg/AssetPackage.h"
#include "platform/assetpkg/AsyncOperation.h"
#include "platform/assetpkg/PackageTypes.h"

namespace tessary {

class PackageManifest;

class AssetPackageService {
public:
    // The one build pipeline tessary-pack implements (play mode 0 simulates it).
    static constexpr const char* DefaultBuildPipeline = "TessaryPack";

    // Starts the service with a log adapter (the engine log when null). A second call only
    // replaces the adapter.
    static void Initialize(std::shared_ptr<IAssetLogger> logger = nullptr);
    static bool IsInitialized();
    // Aborts every operation, drops every package (handles stay usable, their bundles close
    // when released) and stops the service.
    static void Destroy();

    static void SetSettings(const AssetServiceSettings& settings);
    static const AssetServiceSettings& Settings();

    // One frame: advances asynchronous loads, then every running operation.
    static void Update();
    // Starts an operation and runs it in the loop until it finishes.
    static void StartOperation(std::shared_ptr<AsyncOperationBase> operation);

    // Null (with an error log) when the service is not started or the name is taken/invalid.
    static std::shared_ptr<AssetPackage> CreatePackage(const std::string& packageName);
    // Null (with an error log) when there is no such package.
    static std::shared_ptr<AssetPackage> GetPackage(const std::string& packageName);
    static std::shared_ptr<AssetPackage> TryGetPackage(const std::string& packageName);
    static bool ContainsPackage(const std::string& packageName);

    // The manifest of play mode 0: the source tree under Settings().simulationSourceRoot,
    // arranged by the pack configuration Settings().simulationPackConfig when one is set.
    // Null (with an error log) when the pipeline is unknown or the tree cannot be read.
    static std::shared_ptr<const PackageManifest> SimulateBuild(const std::string& buildPipelineName,
                                                                const std::string& packageName);
};

}  // namespace tessary
