#pragma once
// AssetsSwitches: the process-wide configuration values the bundle and resource managers read. They
// belong to ApplicationConst (boot), which sits above this module, so the boot module installs
// pointers to its statics at start-up (RegisterBootTypes); until then the values below are used.
//
//   AssetbundleMode  true       templates load by their packed address (CreatePanel adds no ".prefab",
//                               UnLoadPanel releases, ResourcesManager works on bundles)
//   ReadInData       false      ResourcesManager's download folder is DataPath instead of the
//                               built-in content folder
//   DataPath         the application's writable data folder + "/"
//   ExtName          ".vexa3d"  the bundle name extension
//   AssetDir         "StreamingAssets"  the built-in content folder's name, also the manifest bundle's
//
// Main thread only.
#include <string>

namespace tessary {

struct AssetsSwitches {
    const bool* assetbundleMode = nullptr;
    const bool* readInData = nullptr;
    const std::string& (*dataPath)() = nullptr;
    const std::string* extName = nullptr;
    const std::string* assetDir = nullptr;

    static void Install(const AssetsSwitches& switches);

    static bool AssetbundleMode();
    static bool ReadInData();
    static std::string DataPath();
    static const std::string& ExtName();
    static const std::string& AssetDir();
};

}  // namespace tessary
