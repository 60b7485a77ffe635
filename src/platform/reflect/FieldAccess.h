#pragma once
// Generic field access over a class description, for consumers that are not templates: the
// scene-file serializer, Instantiate, editors and tests.
//
// `object` always points to an instance whose static class is `cls` (a derived instance seen as
// `cls` is fine); properties declared on a base are reached through the base chain.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/Variant.h"

namespace tessary {

// Re-points engine-object references while copying (Instantiate maps references inside the copied
// tree to the copies). Handles it does not know come back unchanged.
class ObjectRemap {
public:
    virtual ~ObjectRemap() = default;
    virtual ObjectHandle Map(ObjectHandle handle) const = 0;
};

// The property's value, copied out (getters are called).
Variant ReadProperty(const ClassInfo& cls, void* object, const PropertyInfo& property);
// Assigns value (storage of property.type). False for read-only properties.
bool WriteProperty(const ClassInfo& cls, void* object, const PropertyInfo& property, const void* value);

// By name, through the base chain. Empty when there is no such property.
std::optional<Variant> GetField(const ClassInfo& cls, void* object, std::string_view name);
// False when there is no such property, it is read-only, or value's type differs from it.
bool SetField(const ClassInfo& cls, void* object, std::string_view name, const Variant& value);

// dst = src for one value of `type`, re-pointing engine-object handles (also inside lists and maps)
// through remap when given.
void CopyValue(const TypeDesc& type, void* dst, const void* src, const ObjectRemap* remap);
// Every writable instance property marked kUsageClone, in registration order with the bases' first.
std::vector<const PropertyInfo*> ClonedProperties(const ClassInfo& cls);
// Copies `properties` (of cls or its bases; read-only ones are skipped) from src to dst, both
// instances of cls, in the order given: fields are assigned, getter/setter properties are read from
// src and written to dst through their setters (so a class registers the values others depend on
// first, as scene files need too). Handles and object pointers, also inside lists and maps, are
// re-pointed through remap when given.
void CopyProperties(const ClassInfo& cls, const std::vector<const PropertyInfo*>& properties, void* dst,
                    void* src, const ObjectRemap* remap = nullptr);
// CopyProperties of ClonedProperties(cls).
void CopyClonedFields(const ClassInfo& cls, void* dst, void* src, const ObjectRemap* remap = nullptr);

}  // namespace tessary
