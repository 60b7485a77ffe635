/*
 * Publishes the script module's C++ classes to the reflection registry and prepares Lua
 * environments to use them. RegisterScriptTypes does the process-wide part behind a flag: the
 * classes, the LuaUtil families, a component and the loader for the repository's data records.
 * OpenScriptLibs runs that first and then installs the JSON functions into one environment, so it
 * can be called again for each new environment.
 */
#include "script/ScriptTypes.h"

#include <any>
#include <string>
#include <vector>

#include "platform/assetpkg/AssetTypeRegistry.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/script/LuaEnv.h"
#include "script/EventDelay.h"
#include "script/JsonHelper.h"
#include "script/LuaCodeEncryData.h"
#include "script/LuaCodeEncryDataRepository.h"
#include "script/LuaJson.h"
#include "script/LuaReader.h"
#include "script/LuaUtil.h"
#include "script/LuaUtilHttp.h"
#include "script/LuaUtilSceneObjects.h"
#include "script/LuaUtilServices.h"
#include "script/RC4Crypto.h"
#include "script/StringEx.h"
#include "script/StringExtensions.h"

namespace tessary {
namespace {

// Handed to Register explicitly by RegisterScriptTypes, unlike the other classes there, which pass
// just a name.
void ReflectLuaReader(ClassBuilder<LuaReader>& c) {
    c.Doc("Where require finds the game's Lua modules: script assets, or loose files in file mode.");
    c.StaticField("LuaSourceCodeFileExt", &LuaReader::LuaSourceCodeFileExt);
    c.StaticField("LuaAssetsFolder", &LuaReader::LuaAssetsFolder);
    c.StaticField("LuaAssetsName", &LuaReader::LuaAssetsName);
    c.StaticField("LuaShareBattleExt", &LuaReader::LuaShareBattleExt);
    c.StaticProperty(
         "LuaCodeFolder", +[] { return LuaReader::GetLuaCodeFolder(); })
        .Doc("root of loose module files, ending with '/'");
    c.StaticMethod(
         "ConvertLuaPathToFilePath",
         +[](const std::string& name) { return LuaReader::ConvertLuaPathToFilePath(name); })
        .Args({"name"});
    c.StaticMethod(
         "ConvertFilePathToLuaPath",
         +[](const std::string& path) { return LuaReader::ConvertFilePathToLuaPath(path); })
        .Args({"path"});
    c.StaticMethod(
         "VerifyLuaFunction", +[](const std::string& key) { return LuaReader::VerifyLuaFunction(key); })
        .Args({"key"})
        .Doc("whether the module index holds the key (App.Main)");
}

}  // namespace

void RegisterScriptTypes() {
    static bool registered = false;
    // Repeated calls return here, so no class is registered twice. The flag is a plain bool
    // without a lock, so calls must not overlap on different threads.
    if (registered) return;
    registered = true;
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<RC4Crypto>("RC4Crypto");
    r.Register<LuaCodeEncryData>("LuaCodeEncryData");
    r.Register<LuaCodeEncryDataRepository>("LuaCodeEncryDataRepository");
    r.Register<LuaReader>("LuaReader", &ReflectLuaReader);
    r.Register<JsonHelper>("JsonHelper");
    r.Register<StringEx>("StringEx");
    r.Register<StringExtensions>("StringExtensions");
    // native.LuaUtil: its shared state, then its families.
    r.Register<LuaUtil>("LuaUtil");
    RegisterLuaUtilSceneObjects();
    RegisterLuaUtilServices();
    RegisterLuaUtilHttp();
    RegisterComponent<EventDelay>();

    AssetTypeRegistry::Default().RegisterDataRecordType(
        LuaCodeEncryDataRepository::TemplateName,
        [](const nlohmann::json& record, std::string& error) -> std::any {
            // An empty any stands for a record that could not be turned into a repository. On
            // success the any holds exactly the type FromJson returns, and a reader has to
            // any_cast to that same type.
            auto repository = LuaCodeEncryDataRepository::FromJson(record, error);
            if (!repository) return {};
            return repository;
        });
}

void OpenScriptLibs(LuaEnv& env) {
    RegisterScriptTypes();
    // Goes into this one Lua state, so a second environment needs its own call.
    lua_json::Install(env.state());
}

}  // namespace tessary
