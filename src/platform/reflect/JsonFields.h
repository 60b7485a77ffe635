#pragma once
// Reflected values <-> JSON, for scene and template files.
//
//   bool, integers, floats   JSON numbers (integers are range-checked when read; floats are written
//                            in their shortest round-trip form)
//   string                   JSON string        enum      its integer (a member name is also read)
//   value class, shared obj  object of the class's saved properties (unknown keys are ignored)
//   list / map               array / object     bytes     base64 string
//   engine-object handle     whatever the JsonObjectCodec makes of it (null without a codec)
//   script function / table  not saved (null)
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/reflect/ClassInfo.h"

namespace tessary {

// How a file names engine objects (file-local ids, paths...). The serializer provides it.
class JsonObjectCodec {
public:
    virtual ~JsonObjectCodec() = default;
    virtual nlohmann::json Encode(const ClassInfo& cls, ObjectHandle handle) const = 0;
    // False (with a message) when json does not name an object of `expected`; null json is the null handle.
    virtual bool Decode(const nlohmann::json& json, const ClassInfo& expected, ObjectHandle& out,
                        std::string& error) const = 0;
};

nlohmann::json ValueToJson(const TypeDesc& type, const void* value, const JsonObjectCodec* codec = nullptr);
// Writes into existing storage of `type`. On failure returns false with `error` naming the problem
// (the value may be partly written).
bool ValueFromJson(const TypeDesc& type, const nlohmann::json& json, void* value, std::string& error,
                   const JsonObjectCodec* codec = nullptr);

// One property of an instance of cls.
nlohmann::json PropertyToJson(const ClassInfo& cls, void* object, const PropertyInfo& property,
                              const JsonObjectCodec* codec = nullptr);
bool PropertyFromJson(const ClassInfo& cls, void* object, const PropertyInfo& property,
                      const nlohmann::json& json, std::string& error, const JsonObjectCodec* codec = nullptr);

// Every property with a usage bit in `usageMask` as one JSON object. With `defaults` (an instance of
// cls, e.g. freshly created), values equal to the default's are skipped where the type has ==.
nlohmann::json ObjectToJson(const ClassInfo& cls, void* object, std::uint32_t usageMask = kUsageSave,
                            const JsonObjectCodec* codec = nullptr, void* defaults = nullptr);
// Reads the keys of json that name saved, writable properties; other keys are ignored. Stops at the
// first bad value: false, with error "Class.field: problem".
bool ObjectFromJson(const ClassInfo& cls, void* object, const nlohmann::json& json, std::string& error,
                    const JsonObjectCodec* codec = nullptr);

}  // namespace tessary
