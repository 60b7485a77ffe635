#pragma once
// Reflection helpers shared by the file reader and writer.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/reflect/ClassInfo.h"
#include "platform/serial/AssetRef.h"

namespace tessary::serial {

// The properties a file holds for `cls`: saved and writable (a read-only one could not be read back),
// bases first, in registration order.
std::vector<const PropertyInfo*> SavedProperties(const ClassInfo& cls);

// Every object key inside `json` names a saved property of its value class (also inside lists and
// maps), so a misspelt key in a nested value is an error rather than silently ignored.
bool CheckSavedKeys(const TypeDesc& type, const nlohmann::json& json, std::string& error);

// Resolves the AssetRef values held by property `p` of `self` (directly, in lists, maps or value
// classes) through `resolver`; without a resolver nothing happens.
bool ResolveAssetRefs(const ClassInfo& cls, void* self, const PropertyInfo& p, const AssetResolver& resolver,
                      std::string& error);

}  // namespace tessary::serial
