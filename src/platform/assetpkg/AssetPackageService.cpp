/*
 * Keeps the whole asset service in one process-wide state and routes the static calls to it.
 * Initialize has to come before CreatePackage, and Update does nothing until then. Each frame
 * steps the loads of the packages before the operations, so an operation that waits for a load can
 * see its result in the same frame. SimulateBuild stands apart: it reads only the settings and
 * returns a manifest without touching the registered packages.
 */
#include "platform/assetpkg/AssetPackageService.h"

#include <map>

#include "platform/assetpkg/PackageManifest.h"
#include "platform/assetpkg/PathRules.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"
#include "platform/assetpkg/pack/ContentPlanner.h"
#include "platform/assetpkg/pack/PackConfig.h"

namespace tessary {

namespace {

struct ServiceState {
    bool initialized = false;
    AssetServiceSettings settings;
    OperationSystem operations;
    std::map<std::string, std::shared_ptr<AssetPackage>> packages;
};

// The state is built on first use, so a call made while other statics are being constructed still
// finds it ready.
ServiceState& State() {
    static ServiceState state;
    return state;
}

}  // namespace

void AssetPackageService::Initialize(std::shared_ptr<IAssetLogger> logger) {
    assetlog::SetLogger(std::move(logger));
    State().initialized = true;
}

bool AssetPackageService::IsInitialized() { return State().initialized; }

void AssetPackageService::Destroy() {
    ServiceState& state = State();
    // Operations end while the packages still exist, because their abort steps and completion
    // callbacks run here and may use them. The logger goes last, so messages logged on the way
    // still reach the adapter. The settings are not reset and carry over to a later Initialize.
    state.operations.AbortAll();
    for (auto& [name, package] : state.packages) package->Shutdown();
    state.packages.clear();
    state.initialized = false;
    assetlog::SetLogger(nullptr);
}

void AssetPackageService::SetSettings(const AssetServiceSettings& settings) {
    State().settings = settings;
    // The helper is told about this folder separately, so changing the stored settings by another
    // route would leave it with the old one.
    StreamingAssetsHelper::SetBuiltinContentFolder(settings.builtinContentFolder);
}

const AssetServiceSettings& AssetPackageService::Settings() { return State().settings; }

void AssetPackageService::Update() {
    ServiceState& state = State();
    if (!state.initialized) return;
    for (auto& [name, package] : state.packages) package->UpdateLoads();
    state.operations.Update();
}

void AssetPackageService::StartOperation(std::shared_ptr<AsyncOperationBase> operation) {
    if (!State().initialized) {
        assetlog::Error("AssetPackageService is not initialised; the operation cannot start");
    }
    State().operations.StartOperation(std::move(operation));
}

std::shared_ptr<AssetPackage> AssetPackageService::CreatePackage(const std::string& packageName) {
    ServiceState& state = State();
    if (!state.initialized) {
        assetlog::Error("AssetPackageService is not initialised; cannot create package " + packageName);
        return nullptr;
    }
    if (!IsSafeIdentifier(packageName)) {
        assetlog::Error("invalid package name '" + packageName + "'");
        return nullptr;
    }
    // A taken name gives null, not the existing package: creating "Main" twice returns a package
    // the first time and null the second.
    if (state.packages.count(packageName)) {
        assetlog::Error("package " + packageName + " already exists");
        return nullptr;
    }
    auto package = std::make_shared<AssetPackage>(packageName);
    state.packages.emplace(packageName, package);
    return package;
}

std::shared_ptr<AssetPackage> AssetPackageService::GetPackage(const std::string& packageName) {
    auto package = TryGetPackage(packageName);
    // The log line is the only difference from TryGetPackage, so use that one where a missing
    // package is a normal case.
    if (!package) assetlog::Error("package " + packageName + " does not exist");
    return package;
}

std::shared_ptr<AssetPackage> AssetPackageService::TryGetPackage(const std::string& packageName) {
    auto it = State().packages.find(packageName);
    return it == State().packages.end() ? nullptr : it->second;
}

bool AssetPackageService::ContainsPackage(const std::string& packageName) {
    return State().packages.count(packageName) != 0;
}

std::shared_ptr<const PackageManifest> AssetPackageService::SimulateBuild(
    const std::string& buildPipelineName, const std::string& packageName) {
    if (buildPipelineName != DefaultBuildPipeline) {
        assetlog::Error("SimulateBuild: unknown build pipeline '" + buildPipelineName + "'");
        return nullptr;
    }
    const AssetServiceSettings& settings = State().settings;
    PackConfig config;
    std::string error;
    if (!settings.simulationPackConfig.empty()) {
        if (!PackConfig::Load(settings.simulationPackConfig, config, error)) {
            assetlog::Error("SimulateBuild: " + error);
            return nullptr;
        }
        // The configuration file names its own package. Without this check, asking for "Main" with
        // a file that describes "Extra" would return the wrong package's content under the
        // caller's name.
        if (config.packageName != packageName) {
            assetlog::Error("SimulateBuild: " + settings.simulationPackConfig + " describes package " +
                            config.packageName + ", not " + packageName);
            return nullptr;
        }
    } else {
        config = PackConfig::Default(packageName);
    }
    ContentPlan plan;
    if (!ContentPlanner::Plan(config, settings.simulationSourceRoot, plan, error)) {
        assetlog::Error("SimulateBuild: " + error);
        return nullptr;
    }
    auto manifest = plan.ToManifest("Simulate", error);
    if (!manifest) assetlog::Error("SimulateBuild: " + error);
    return manifest;
}

}  // namespace tessary
