/*
 * Keeps one set of pointers for the process and follows them on each call, so a changed setting
 * shows at the next read. A null pointer selects the default.
 */
#include "assets/AssetsSwitches.h"

#include "platform/app/Application.h"

namespace tessary {

namespace {

AssetsSwitches& Installed() {
    static AssetsSwitches switches;
    return switches;
}

}  // namespace

// Replaces the whole set: a member left null returns to its default. The pointed-to values must
// outlive all later reads.
void AssetsSwitches::Install(const AssetsSwitches& switches) { Installed() = switches; }

bool AssetsSwitches::AssetbundleMode() {
    const bool* value = Installed().assetbundleMode;
    return value ? *value : true;
}

bool AssetsSwitches::ReadInData() {
    const bool* value = Installed().readInData;
    return value ? *value : false;
}

std::string AssetsSwitches::DataPath() {
    if (auto path = Installed().dataPath) return path();
    return Application::Current().persistentDataPath() + "/";
}

const std::string& AssetsSwitches::ExtName() {
    static const std::string kDefault = ".vexa3d";
    const std::string* value = Installed().extName;
    return value ? *value : kDefault;
}

const std::string& AssetsSwitches::AssetDir() {
    static const std::string kDefault = "StreamingAssets";
    const std::string* value = Installed().assetDir;
    return value ? *value : kDefault;
}

}  // namespace tessary
