#pragma once
// LuaCodeEncryDataRepository: the script repository data asset (Assets/LuaAssets/LuaCodeSources.asset),
// a JSON data asset with "$type" "LuaCodeEncryDataRepository":
//
//   {"$type": "LuaCodeEncryDataRepository", "Note": "",
//    "LuaCodeEncryDatas": [{"FunctionKey": "App.Main", "_Datas": "<base64>"}, ...]}
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/reflect/ClassBuilder.h"
#include "script/LuaCodeEncryData.h"

namespace tessary {

class DataAsset;

class LuaCodeEncryDataRepository {
public:
    static inline const std::string TemplateName = "LuaCodeEncryDataRepository";

    std::string Note;
    std::vector<std::shared_ptr<LuaCodeEncryData>> LuaCodeEncryDatas;

    // The data asset's JSON (with "$type").
    nlohmann::json ToJson() const;
    // Null with `error` when the record is not a repository.
    static std::shared_ptr<LuaCodeEncryDataRepository> FromJson(const nlohmann::json& record,
                                                                std::string& error);
    // The typed record of a loaded data asset (built by the registered record hook, or read now).
    static std::shared_ptr<LuaCodeEncryDataRepository> FromAsset(const DataAsset& asset, std::string& error);

    static void Reflect(ClassBuilder<LuaCodeEncryDataRepository>& c);
};

}  // namespace tessary
