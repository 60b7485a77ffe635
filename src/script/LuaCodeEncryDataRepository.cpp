/*
 * Converts the script repository between its object form and the JSON of a data asset, using the
 * reflected field lists instead of hand-written parsing. ToJson adds the "$type" tag that FromJson
 * demands before it reads any field. FromAsset prefers a typed record the asset already carries
 * and parses the JSON only when there is none.
 */
#include "script/LuaCodeEncryDataRepository.h"

#include <nlohmann/json.hpp>

#include "platform/assetpkg/AssetObject.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/JsonFields.h"
#include "script/ScriptTypes.h"

namespace tessary {
namespace {

const ClassInfo& RepositoryClass() {
    // Registration has to come before the lookup, whose result is dereferenced unchecked. It runs
    // on every call, so it must tolerate being repeated.
    RegisterScriptTypes();
    return *ClassRegistry::Of<LuaCodeEncryDataRepository>();
}

}  // namespace

nlohmann::json LuaCodeEncryDataRepository::ToJson() const {
    // The const_cast only satisfies the parameter type of ObjectToJson; writing JSON is meant to
    // leave the repository as it is.
    nlohmann::json j = ObjectToJson(RepositoryClass(), const_cast<LuaCodeEncryDataRepository*>(this));
    j["$type"] = TemplateName;
    return j;
}

std::shared_ptr<LuaCodeEncryDataRepository> LuaCodeEncryDataRepository::FromJson(const nlohmann::json& record,
                                                                                 std::string& error) {
    if (!record.is_object()) {
        error = "the script repository is not a JSON object";
        return nullptr;
    }
    auto type = record.find("$type");
    // A "$type" that is not a string compares unequal to TemplateName, so it ends in the same
    // error.
    if (type == record.end() || *type != TemplateName) {
        error = "the data asset is not a " + TemplateName;
        return nullptr;
    }
    auto repository = std::make_shared<LuaCodeEncryDataRepository>();
    std::string problem;
    if (!ObjectFromJson(RepositoryClass(), repository.get(), record, problem)) {
        error = "invalid script repository: " + problem;
        return nullptr;
    }
    return repository;
}

std::shared_ptr<LuaCodeEncryDataRepository> LuaCodeEncryDataRepository::FromAsset(const DataAsset& asset,
                                                                                  std::string& error) {
    if (auto typed = asset.TypedRecord<LuaCodeEncryDataRepository>()) return typed;
    return FromJson(asset.Record(), error);
}

void LuaCodeEncryDataRepository::Reflect(ClassBuilder<LuaCodeEncryDataRepository>& c) {
    c.Doc("The script repository data asset: one LuaCodeEncryData per module.");
    c.Constructor<>();
    c.Field("Note", &LuaCodeEncryDataRepository::Note);
    // The records are saved by value (each one an object of its own saved fields).
    c.Field("LuaCodeEncryDatas", &LuaCodeEncryDataRepository::LuaCodeEncryDatas).Usage(kUsageDefault);
}

}  // namespace tessary
