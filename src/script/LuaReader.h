#pragma once
// LuaReader: where `require` finds the game's Lua modules.
//
//   bundle mode (ApplicationConst.AssetbundleMode)      file mode
//   ------------------------------------------------    ------------------------------------------
//   text asset  Assets/LuaAssets/App/Main               LuaCodeFolder + "App/Main.lua"
//   (AssetsManager.LoadLuaAsset("LuaAssets", name))     else LuaCodeFolder + "share_battle/App/Main.lua"
//   else the record "App.Main" of the repository        else "找不到Lua文件<path>" (not for "/perf/"
//   Assets/LuaAssets/LuaCodeSources.asset (decoded)          nor the support-module folder)
//
// A module name uses "." or "/" as separators (App.Main, App/Main); its key is the dotted form. The
// module index (LuaSourceCodeDict) is built once: from the repository data asset in bundle mode, from a
// walk of LuaCodeFolder in file mode.
//
// The asset manager and the application configuration live above this module, so they reach it
// through LuaReaderHooks, bound once at start-up by the boot code:
//
//   LuaReader::SetHooks({
//       .loadLuaAsset = [](const std::string& folder, const std::string& name) {
//           return AssetsManager::Instance()->LoadLuaAsset(folder, name); },
//       .loadAsset = [](const std::string& folder, const std::string& name) { ...data asset... },
//       .assetbundleMode = [] { return ApplicationConst::AssetbundleMode; }});
//   env.AddLoader(&LuaReader::RepositoryLoader);
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/script/LuaEnv.h"

namespace tessary {

class TextAsset;
class DataAsset;
class LuaCodeEncryData;

struct LuaReaderHooks {
    // AssetsManager.LoadLuaAsset(folder, name): the script's text asset, or null when there is none.
    std::function<std::shared_ptr<const TextAsset>(const std::string& folder, const std::string& name)>
        loadLuaAsset;
    // AssetsManager.LoadAsset(folder, name) of a data asset (the repository), or null.
    std::function<std::shared_ptr<const DataAsset>(const std::string& folder, const std::string& name)>
        loadAsset;
    // ApplicationConst.AssetbundleMode. Unbound: true, the configuration's default.
    std::function<bool()> assetbundleMode;
};

using LuaSourceCodeMap = std::map<std::string, std::shared_ptr<LuaCodeEncryData>, std::less<>>;

class LuaReader {
public:
    static inline const std::string LuaSourceCodeFileExt = ".lua";
    static inline const std::string LuaAssetsFolder = "LuaAssets";
    static inline const std::string LuaAssetsName = "LuaCodeSources.asset";
    static inline const std::string LuaShareBattleExt = "share_battle/";
    // Root of loose module files, ending with "/". Empty until first use, when it becomes the
    // application's data path + "/LuaCode/"; a client may set it before (tessary-client --lua-dir).
    static inline std::string LuaCodeFolder;

    // The module loader of the script environment (usable directly as a LuaLoader): the module's UTF-8
    // text, named after its file in file mode and after its name ("App/Main") in bundle mode. Nothing
    // when this loader has no such module, so the environment tries its other searchers.
    static std::optional<LuaChunk> RepositoryLoader(std::string_view moduleName);

    // Bundle mode when the configuration says so, else file mode. `fullpath` receives the file used
    // (file mode) or the name looked for when nothing was found.
    static std::optional<std::string> GetLuaSourceCode(std::string_view filepath, std::string& fullpath);
    // Where the modules found so far came from.
    struct SourceCounts {
        std::size_t files = 0;       // loose files (file mode)
        std::size_t textAssets = 0;  // plain text assets of the content
        std::size_t repository = 0;  // the encrypted script repository
    };
    static SourceCounts Counts();
    static std::optional<std::string> ReadLuaSourceCodeFromBundle(std::string_view key,
                                                                  std::string& fullPath);
    // Names with ".." or absolute paths are refused (logged, nothing returned).
    static std::optional<std::string> ReadLuaSourceCodeFromFileDirectly(std::string_view name,
                                                                        std::string& fullPath);

    // "App.Main" -> LuaCodeFolder + "App/Main.lua".
    static std::string ConvertLuaPathToFilePath(std::string_view name);
    // LuaCodeFolder + "App/Main.lua" (or "App\Main.lua") -> "App.Main".
    static std::string ConvertFilePathToLuaPath(std::string_view path);
    // False for an empty key (without building the index), else whether the index holds it.
    static bool VerifyLuaFunction(std::string_view key);

    // The module index, built on first use.
    static const LuaSourceCodeMap& LuaSourceCodeDict();
    // The walk of file mode filling key -> text and key -> full path instead of records.
    static void CollectLuaSourceFiles(std::map<std::string, std::string>& texts,
                                      std::map<std::string, std::string>& paths);

    struct DecodeReport {
        std::size_t decoded = 0;
        std::size_t failed = 0;  // each failure is logged with its module key
    };
    // Decodes every record of the index now (start-up warm-up): a bad record is logged and skipped.
    static DecodeReport DecodeRepository();

    static const std::string& GetLuaCodeFolder();
    static bool IsBundleMode();
    static void SetHooks(LuaReaderHooks hooks);
    // Forgets the cached folder and index (tests; a process that switches content).
    static void Reset();
};

}  // namespace tessary
