#pragma once
// ApplicationConst: the process-wide configuration. Fixed names of files and folders, start-up
// switches copied from the boot component, the game-server endpoint, the content repository's base
// address and the versions the update flow settles. Everything public is readable and writable by
// the scripts (native.ApplicationConst).
//
// Values that are deployment settings (the two built-in repository base addresses, the default
// game-server host and port) come from the settings file through ApplySettings, called once at
// start-up before the boot scene loads.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class Settings;

class ApplicationConst {
public:
    // ---- constants
    static inline const std::string ExtName = ".vexa3d";
    static inline const std::string AssetDir = "StreamingAssets";

    // ---- statics
    static inline std::string AppVersion = "0.0.1";
    static inline bool FightTestMode = false;
    static inline bool AssetbundleMode = true;
    static inline bool ReadInData = false;
    static inline std::string SocketAddress;
    static inline std::int32_t SocketPort = 8000;
    static inline bool IsDebug = true;
    static inline bool IsLocalServer = true;
    static inline bool ShowGuide = true;
    static inline bool autoBattle = false;
    static inline bool ShowAdventureGuide = true;
    static inline bool ShowBattleAttr = true;
    static inline bool IsOpenGM = true;
    static inline bool IsDebugWithLocalLua = true;
    static inline bool IsUseOptimazeConfig = false;
    static inline bool IsUseUpdate = false;
    static inline std::string PatchListFile = "patch_list.txt";
    static inline std::string BaseSettingFile = "base_setting.txt";

    // ---- properties
    static bool UseAssetDateBase() { return useAssetDateBase_; }
    static void SetUseAssetDateBase(bool value) { useAssetDateBase_ = value; }
    static const std::string& AppVer() { return appVer_; }
    static void SetAppVer(const std::string& value) { appVer_ = value; }
    static const std::string& ResVer() { return resVer_; }
    static void SetResVer(const std::string& value) { resVer_ = value; }

    // One value of the platform SDK's game configuration (a JSON object): a string as it is, a
    // number as its decimal text, a boolean as "True"/"False"; the empty text when the SDK is off,
    // the configuration is empty or the key is absent. Fetched and parsed on every call. Logs
    // "jscfg:" with the key and whether it was found - never the configuration itself.
    static std::string GetConfig(const std::string& key);
    // Base address of the content repository, ending in "/": the configuration's "asset_repo_url",
    // else the built-in development (IsLocalServer) or production repository.
    static std::string WebUrl();
    // The per-user data folder, ending in "/" (computed once).
    static const std::string& DataPath();
    // The read-only application data folder followed by "/".
    static std::string dataRoot();

    // ---- start-up
    // Reads /repository/development, /repository/production, /gameServer/host and /gameServer/port.
    static void ApplySettings(const Settings& settings);
    static const std::string& DevelopmentRepository() { return developmentRepository_; }
    static const std::string& ProductionRepository() { return productionRepository_; }
    // Every static back to its initial value, the settings forgotten (tests).
    static void ResetStatics();

    static void Reflect(ClassBuilder<ApplicationConst>& c);

private:
    static constexpr const char* dataname = "Tessary";

    static inline bool useAssetDateBase_ = false;
    static inline std::string appVer_;
    static inline std::string resVer_;
    static inline std::string _datapath;
    static inline std::string developmentRepository_;
    static inline std::string productionRepository_;
};

}  // namespace tessary
