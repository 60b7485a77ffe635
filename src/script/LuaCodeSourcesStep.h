#pragma once
// The content build's script step (tessary-pack): every .lua file under Assets/LuaAssets becomes one
// record of the script repository Assets/LuaAssets/LuaCodeSources.asset (UTF-16LE, one bzip2 stream,
// RC4 with the pass string), and stays a plain LuaAssets text asset unless "textAssets" is false.
//
// Pack configuration ("extensions"; the step does nothing without its section):
//
//   "luaScripts": {
//     "passFrom": {"file": "scenes/settings.json", "pointer": "/scripts/rc4Pass"},  // or "pass": "..."
//     "bundle": "lua",                // default: the bundle of the first script, else "lua"
//     "tags": ["Base"],               // tags of a bundle the step has to create (default ["Base"])
//     "textAssets": true,             // keep the scripts as text assets too (default true)
//     "note": ""                      // the repository's Note
//   }
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/assetpkg/pack/ContentBuilder.h"
#include "script/LuaCodeEncryDataRepository.h"

namespace tessary {

class LuaCodeSourcesStep : public IPackStep {
public:
    static inline const std::string kName = "luaScripts";

    std::string Name() const override { return kName; }
    bool Run(PackContext& context, std::string& error) override;

    // The repository of (key, UTF-8 text) pairs, in the given order. Throws LuaCodeDecodeError for a
    // text that is not UTF-8.
    static LuaCodeEncryDataRepository BuildRepository(
        const std::vector<std::pair<std::string, std::string>>& modules, std::string_view pass,
        std::string note = {});
    // "Assets/LuaAssets/App/Main.lua" under folder "Assets/LuaAssets" -> "App.Main".
    static std::string ModuleKey(std::string_view address, std::string_view folder);
};

}  // namespace tessary
