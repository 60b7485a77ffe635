/*
 * Keeps the process-wide class and enumeration descriptions and answers lookups by name. The maps
 * serve lookups and the order vectors keep registration order; both hand out raw pointers that
 * stay valid as the containers grow, because unique_ptrs own the objects. Classes and top-level
 * enumerations share one set of names, so a clash is logged and yields null.
 */
#include "platform/reflect/ClassRegistry.h"

#include "platform/log/Log.h"

namespace tessary {

ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry registry;
    return registry;
}

const ClassInfo* ClassRegistry::FindClass(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

bool ClassRegistry::HasNestedNames(std::string_view prefix) const {
    std::string start(prefix);
    // The dot lets 'Patch' match 'Patch.Start' but not 'PatchStart'.
    start += '.';
    auto it = classes_.lower_bound(start);
    return it != classes_.end() && std::string_view(it->first).starts_with(start);
}

const EnumInfo* ClassRegistry::FindEnum(std::string_view name) const {
    auto it = topEnums_.find(name);
    return it == topEnums_.end() ? nullptr : it->second;
}

ClassInfo* ClassRegistry::CreateClass(std::string_view name) {
    if (classes_.count(name) || topEnums_.count(name)) {
        Log::ErrorF("reflection: the name '{0}' is already registered by another type", name);
        return nullptr;
    }
    // The number passed is the count before push_back, so it equals the class's position in
    // Classes().
    auto info =
        std::make_unique<ClassInfo>(std::string(name), static_cast<std::uint32_t>(classOrder_.size()));
    ClassInfo* raw = info.get();
    classes_.emplace(std::string(name), std::move(info));
    classOrder_.push_back(raw);
    return raw;
}

EnumInfo* ClassRegistry::CreateEnum(std::string_view name, const ClassInfo* scope) {
    // Scoped enumerations skip the check, so two classes may each declare one with the same name.
    if (!scope && (topEnums_.count(name) || classes_.count(name))) {
        Log::ErrorF("reflection: the name '{0}' is already registered by another type", name);
        return nullptr;
    }
    enums_.push_back(std::make_unique<EnumInfo>(std::string(name), scope));
    EnumInfo* raw = enums_.back().get();
    if (!scope) topEnums_.emplace(std::string(name), raw);
    enumOrder_.push_back(raw);
    return raw;
}

}  // namespace tessary
