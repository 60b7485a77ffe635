/*
 * Holds the process-wide settings as statics and works out the addresses and folders that depend
 * on them. ApplySettings has to run first, because it fills in the two repository addresses WebUrl
 * falls back on when GetConfig yields nothing. DataPath is worked out on first use and then kept,
 * while GetConfig, WebUrl and dataRoot do their work again on each call. Reflect hands the same
 * statics to the scripts, so a writable value can change while the game runs.
 */
#include "boot/ApplicationConst.h"

#include <nlohmann/json.hpp>

#include "boot/ConfigValueText.h"
#include "platform/app/Application.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "net/SocketClient.h"
#include "sdk/SDKProxy.h"

namespace tessary {
namespace {

// "repo" becomes "repo/", "repo/" stays as it is and an empty address becomes "/". The empty test
// has to come first, since back() on an empty string is undefined.
std::string WithSlash(std::string address) {
    if (address.empty() || address.back() != '/') address += '/';
    return address;
}

}  // namespace

// Each early exit returns the empty text, so a caller cannot tell an absent key from one whose
// value is null or "". WebUrl treats all of these as "not configured".
std::string ApplicationConst::GetConfig(const std::string& key) {
    if (!SDKProxy::useSDK) return {};
    const std::string text = SDKProxy::GetGameConfig();
    if (text.empty()) {
        Log::Info("jscfg:" + key + " not found (empty configuration)");
        return {};
    }
    nlohmann::json config;
    std::string error;
    if (!ReadJson(text, "game configuration", config, error)) {
        // The parser's message may quote the text it read (secrets): only the position is logged.
        Log::ErrorF("jscfg:{0} the game configuration is not JSON ({1})", key,
                    error.substr(0, error.find(": invalid JSON")));
        return {};
    }
    // Valid JSON may also be an array or a bare number. find would simply return end() for those,
    // and the log would then report a missing key instead of a malformed configuration.
    if (!config.is_object()) {
        Log::ErrorF("jscfg:{0} the game configuration is not a JSON object", key);
        return {};
    }
    const auto found = config.find(key);
    if (found == config.end()) {
        Log::Info("jscfg:" + key + " not found");
        return {};
    }
    Log::Info("jscfg:" + key + " found");
    return ConfigValueText(*found);
}

// A configured address wins over IsLocalServer, which only chooses between the two built-in
// repositories. Reading this fetches and parses the SDK configuration and writes log lines, so it
// costs more than a plain getter.
std::string ApplicationConst::WebUrl() {
    const std::string configured = GetConfig("asset_repo_url");
    Log::Info("repo:" + configured);
    if (!configured.empty()) return configured;
    return WithSlash(IsLocalServer ? developmentRepository_ : productionRepository_);
}

const std::string& ApplicationConst::DataPath() {
    // An empty string marks the folder as not yet computed. Both branches end in dataname plus
    // "/", so a computed value can never be mistaken for that mark.
    if (_datapath.empty()) {
        const Application& app = Application::Current();
        if (app.isEditor() && app.platform() == "OSXEditor") {
            // The macOS editor keeps the data beside the project rather than inside it.
            const std::string& data = app.dataPath();
            // The cut keeps everything up to the last slash: "/work/Game/Assets" gives
            // "/work/Game/Tessary/". A path without a slash gives the relative folder "Tessary/".
            const std::size_t slash = data.rfind('/');
            _datapath =
                (slash == std::string::npos ? std::string() : data.substr(0, slash + 1)) + dataname + "/";
        } else {
            _datapath = app.persistentDataPath() + "/" + dataname + "/";
        }
    }
    return _datapath;
}

std::string ApplicationConst::dataRoot() { return Application::Current().dataPath() + "/"; }

void ApplicationConst::ApplySettings(const Settings& settings) {
    developmentRepository_ = settings.RequireString("/repository/development");
    productionRepository_ = settings.RequireString("/repository/production");
    SocketAddress = settings.RequireString("/gameServer/host");
    // The port stays 64 bits wide until its range is checked. Narrowed first, 4294975296 would
    // turn into 8000 and pass as a valid port.
    const std::int64_t port = settings.GetInt("/gameServer/port", SocketPort);
    if (port < 1 || port > 65535) {
        Log::ErrorF("{0}: /gameServer/port must be 1..65535, keeping {1}", settings.sourceName(), SocketPort);
    } else {
        SocketPort = static_cast<std::int32_t>(port);
    }
    // The longest frame the game server may send; a longer one ends the connection (event 102).
    const std::int64_t maxFrame = settings.GetInt("/gameServer/maxFrameBytes", SocketClient::MaxFrameLength());
    // The same order matters here: 4294967300 narrowed to 32 bits would be 4 and slip through. A
    // refused value leaves the limit already in force.
    if (maxFrame < 4 || maxFrame > 0x7FFFFFFF) {
        Log::ErrorF("{0}: /gameServer/maxFrameBytes must be 4..2147483647, keeping {1}", settings.sourceName(),
                    SocketClient::MaxFrameLength());
    } else {
        // SocketClient owns this limit, so ResetStatics below does not touch it.
        SocketClient::SetMaxFrameLength(static_cast<std::uint32_t>(maxFrame));
    }
}

// These literals repeat the initialisers in the header. A default changed in one place must be
// changed in the other, or a reset gives different values from a fresh start.
void ApplicationConst::ResetStatics() {
    AppVersion = "0.0.1";
    FightTestMode = false;
    AssetbundleMode = true;
    ReadInData = false;
    SocketAddress.clear();
    SocketPort = 8000;
    IsDebug = true;
    IsLocalServer = true;
    ShowGuide = true;
    autoBattle = false;
    ShowAdventureGuide = true;
    ShowBattleAttr = true;
    IsOpenGM = true;
    IsDebugWithLocalLua = true;
    IsUseOptimazeConfig = false;
    IsUseUpdate = false;
    PatchListFile = "patch_list.txt";
    BaseSettingFile = "base_setting.txt";
    useAssetDateBase_ = false;
    appVer_.clear();
    resVer_.clear();
    // Emptying the cached folder makes the next DataPath call compute it again from the current
    // Application.
    _datapath.clear();
    developmentRepository_.clear();
    productionRepository_.clear();
}

// The quoted names are what scripts use, so renaming one breaks the scripts that read it even
// though the C++ still builds.
void ApplicationConst::Reflect(ClassBuilder<ApplicationConst>& c) {
    c.Doc("Process-wide configuration: switches, server endpoint, repository address and versions.");
    c.StaticField("ExtName", &ApplicationConst::ExtName).Doc("file extension of asset bundles");
    c.StaticField("AssetDir", &ApplicationConst::AssetDir).Doc("name of the built-in content folder");
    c.StaticField("AppVersion", &ApplicationConst::AppVersion);
    c.StaticField("FightTestMode", &ApplicationConst::FightTestMode);
    c.StaticField("AssetbundleMode", &ApplicationConst::AssetbundleMode);
    c.StaticField("ReadInData", &ApplicationConst::ReadInData);
    c.StaticField("SocketAddress", &ApplicationConst::SocketAddress).Doc("game-server host");
    c.StaticField("SocketPort", &ApplicationConst::SocketPort).Doc("game-server port");
    c.StaticField("IsDebug", &ApplicationConst::IsDebug);
    c.StaticField("IsLocalServer", &ApplicationConst::IsLocalServer)
        .Doc("chooses the development repository when none is configured");
    c.StaticField("ShowGuide", &ApplicationConst::ShowGuide);
    c.StaticField("autoBattle", &ApplicationConst::autoBattle);
    c.StaticField("ShowAdventureGuide", &ApplicationConst::ShowAdventureGuide);
    c.StaticField("ShowBattleAttr", &ApplicationConst::ShowBattleAttr);
    c.StaticField("IsOpenGM", &ApplicationConst::IsOpenGM);
    c.StaticField("IsDebugWithLocalLua", &ApplicationConst::IsDebugWithLocalLua);
    c.StaticField("IsUseOptimazeConfig", &ApplicationConst::IsUseOptimazeConfig);
    c.StaticField("IsUseUpdate", &ApplicationConst::IsUseUpdate);
    c.StaticField("PatchListFile", &ApplicationConst::PatchListFile);
    c.StaticField("BaseSettingFile", &ApplicationConst::BaseSettingFile);
    c.StaticProperty("UseAssetDateBase", &ApplicationConst::UseAssetDateBase,
                     &ApplicationConst::SetUseAssetDateBase);
    c.StaticProperty("AppVer", &ApplicationConst::AppVer, &ApplicationConst::SetAppVer)
        .Doc("the application version settled by the update flow");
    c.StaticProperty("ResVer", &ApplicationConst::ResVer, &ApplicationConst::SetResVer)
        .Doc("the resource version settled by the update flow");
    // Registered with a getter and no setter: the value is derived, and a script changes it
    // through its inputs, such as IsLocalServer.
    c.StaticProperty("WebUrl", &ApplicationConst::WebUrl).Doc("content repository base address, ending in /");
    c.StaticProperty("DataPath", &ApplicationConst::DataPath).Doc("per-user data folder, ending in /");
    c.StaticProperty("dataRoot", &ApplicationConst::dataRoot).Doc("read-only data folder, ending in /");
    c.StaticMethod("GetConfig", &ApplicationConst::GetConfig).Args({"key"});
}

}  // namespace tessary
