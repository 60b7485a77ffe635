/*
 * Converts reflected objects to JSON and back, driven by their type descriptions. Writing walks
 * the properties selected by a usage mask and recurses through ValueToJson; reading walks the
 * kUsageSave properties and recurses through ValueFromJson, so both directions must agree on the
 * form of each TypeKind. References to engine objects are left to the caller's JsonObjectCodec.
 * Errors travel upward as text, and each level puts its own position in front, giving messages
 * such as 'Outer.items: [2]: Inner.size: number expected, got string'.
 */
#include "platform/reflect/JsonFields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/reflect/EnumInfo.h"
#include "platform/reflect/FieldAccess.h"
#include "platform/reflect/Variant.h"

namespace tessary {
namespace {

using nlohmann::json;

// A character's position is the 6-bit value it stands for, from A = 0 to / = 63; the encoder
// indexes the string and the decoder searches it.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes at a time into 24 bits and emits them as four 6-bit characters. Missing bytes
// at the end count as zero and their characters become '='. For the single byte 77, n is 0x4D0000,
// the first two indices are 19 and 16, and the result is 'TQ=='.
std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give 6 / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (i + 1 < size ? data[i + 1] << 8 : 0) |
                                (i + 2 < size ? data[i + 2] : 0);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < size ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kBase64[n & 63] : '=';
    }
    return out;
}

// Strict inverse of Base64Encode: the length must be a multiple of four, and line breaks or spaces
// are refused. Empty text is valid and gives no bytes. After a failure out may hold the groups
// decoded so far, so the caller must not use it.
bool Base64Decode(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    auto value = [](char c) -> int {
        // strchr also finds the terminating zero of the alphabet, so a zero character in the text
        // has to be excluded by testing c.
        if (const char* p = std::strchr(kBase64, c); p && c) return static_cast<int>(p - kBase64);
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding is accepted only as the third or fourth character of the last group. Once
            // one '=' was seen, the branch below refuses anything else, so 'TQ=A' fails.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad > 0 || (v[k] = value(c)) < 0) {
                return false;
            }
        }
        const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        // Each '=' stands for one byte that was not there: 'TQ==' has pad 2 and yields only the
        // byte 77.
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return true;
}

// A float written as the shortest decimal that reads back as the same float.
json FloatToJson(float f) {
    // JSON has no notation for NaN or infinity, so both are written as null.
    if (!std::isfinite(f)) return nullptr;
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    if (ec != std::errc()) return static_cast<double>(f);
    double d = 0;
    // Parsing the short text as a double gives the number the JSON writer will print briefly: 0.1f
    // becomes '0.1' and then the double 0.1, where a direct cast would print as
    // 0.10000000149011612.
    std::from_chars(buffer, end, d);
    return d;
}

// The cast does not check anything; ReadInteger tests the range before calling this.
template <class T>
void StoreInt(void* at, std::int64_t v) {
    *static_cast<T*>(at) = static_cast<T>(v);
}

// Reads a JSON number into an integer of the given kind. The number is first brought into a signed
// and an unsigned 64-bit view plus a sign flag, because neither type alone covers both INT64_MIN
// and UINT64_MAX. The range test then picks the view that is valid for the sign, and storage is
// written only when the number fits.
bool ReadInteger(const json& j, TypeKind kind, void* at, std::string& error) {
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    bool negative = false;
    // This test must come before is_number_integer, which is true for unsigned numbers as well;
    // reading those as int64 would wrap values above INT64_MAX.
    if (j.is_number_unsigned()) {
        unsignedValue = j.get<std::uint64_t>();
    } else if (j.is_number_integer()) {
        signedValue = j.get<std::int64_t>();
        negative = signedValue < 0;
        unsignedValue = static_cast<std::uint64_t>(signedValue);
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // Whole floats such as 3.0 are accepted and 3.5 is not. NaN fails the first test because
        // it differs from itself, and infinity fails the second. The limits are -2^63 inclusive
        // and 2^64 exclusive, outside which the casts below would be undefined.
        if (std::floor(d) != d || !(d >= -9223372036854775808.0 && d < 18446744073709551616.0)) {
            error = "number has no integer representation";
            return false;
        }
        negative = d < 0;
        if (negative) {
            signedValue = static_cast<std::int64_t>(d);
            unsignedValue = static_cast<std::uint64_t>(signedValue);
        } else {
            unsignedValue = static_cast<std::uint64_t>(d);
        }
    } else {
        error = std::string("number expected, got ") + j.type_name();
        return false;
    }
    // Above INT64_MAX this wraps to a negative number, but inSigned judges non-negative input by
    // unsignedValue and refuses it before the wrapped value could be stored.
    if (!negative) signedValue = static_cast<std::int64_t>(unsignedValue);

    // For Int8, 200 is compared as 200 <= 127 and refused, while -128 passes lo. A negative number
    // needs no test against hi, since hi is positive for each kind.
    auto inSigned = [&](std::int64_t lo, std::int64_t hi) {
        if (negative) return signedValue >= lo;
        return unsignedValue <= static_cast<std::uint64_t>(hi);
    };
    // The sign flag is needed even for UInt64: -1 has the unsigned view 18446744073709551615,
    // which would pass the comparison.
    auto inUnsigned = [&](std::uint64_t hi) { return !negative && unsignedValue <= hi; };
    bool ok = true;
    switch (kind) {
        case TypeKind::Int8:
            ok = inSigned(INT8_MIN, INT8_MAX);
            if (ok) StoreInt<std::int8_t>(at, signedValue);
            break;
        case TypeKind::Int16:
            ok = inSigned(INT16_MIN, INT16_MAX);
            if (ok) StoreInt<std::int16_t>(at, signedValue);
            break;
        case TypeKind::Int32:
            ok = inSigned(INT32_MIN, INT32_MAX);
            if (ok) StoreInt<std::int32_t>(at, signedValue);
            break;
        case TypeKind::Int64:
            ok = inSigned(INT64_MIN, INT64_MAX);
            if (ok) StoreInt<std::int64_t>(at, signedValue);
            break;
        case TypeKind::UInt8:
            ok = inUnsigned(UINT8_MAX);
            if (ok) *static_cast<std::uint8_t*>(at) = static_cast<std::uint8_t>(unsignedValue);
            break;
        case TypeKind::UInt16:
            ok = inUnsigned(UINT16_MAX);
            if (ok) *static_cast<std::uint16_t*>(at) = static_cast<std::uint16_t>(unsignedValue);
            break;
        case TypeKind::UInt32:
            ok = inUnsigned(UINT32_MAX);
            if (ok) *static_cast<std::uint32_t*>(at) = static_cast<std::uint32_t>(unsignedValue);
            break;
        case TypeKind::UInt64:
            ok = inUnsigned(UINT64_MAX);
            if (ok) *static_cast<std::uint64_t*>(at) = unsignedValue;
            break;
        default:
            break;
    }
    if (!ok) error = "number out of range for " + std::string(TypeKindName(kind));
    return ok;
}

// With defaults, which must be another instance of cls, a property equal to its counterpart there
// is left out. Types without an equality function cannot be compared and are written regardless.
json ClassToJson(const ClassInfo& cls, void* object, std::uint32_t usageMask, const JsonObjectCodec* codec,
                 void* defaults) {
    // The default nlohmann object sorts its keys, so the output does not show registration order.
    // Loading does not depend on it, because ClassFromJson follows the registered order.
    json out = json::object();
    for (const PropertyInfo* p : cls.CollectProperties(usageMask)) {
        if (defaults && p->type->equal) {
            Variant a = ReadProperty(cls, object, *p);
            Variant b = ReadProperty(cls, defaults, *p);
            if (p->type->equal(a.data(), b.data())) continue;
            // Reuses the value already read, so the getter is not called a second time.
            out[p->name] = ValueToJson(*p->type, a.data(), codec);
            continue;
        }
        out[p->name] = PropertyToJson(cls, object, *p, codec);
    }
    return out;
}

// Iterates over the registered properties and not over the JSON keys, so setters run in
// registration order, unknown keys are ignored and absent ones keep their current value. Stops at
// the first bad property; those before it stay assigned.
bool ClassFromJson(const ClassInfo& cls, void* object, const json& j, std::string& error,
                   const JsonObjectCodec* codec) {
    if (!j.is_object()) {
        error = cls.name() + ": object expected, got " + j.type_name();
        return false;
    }
    for (const PropertyInfo* p : cls.CollectProperties(kUsageSave)) {
        auto it = j.find(p->name);
        if (it == j.end() || p->readOnly || !p->set) continue;
        std::string inner;
        if (!PropertyFromJson(cls, object, *p, *it, inner, codec)) {
            error = cls.name() + "." + p->name + ": " + inner;
            return false;
        }
    }
    return true;
}

}  // namespace

json ValueToJson(const TypeDesc& type, const void* value, const JsonObjectCodec* codec) {
    // Accessors such as listAt take a non-const pointer; the value is only read here.
    void* v = const_cast<void*>(value);
    switch (type.kind) {
        case TypeKind::Void:
            return nullptr;
        case TypeKind::Bool:
            return *static_cast<const bool*>(value);
        case TypeKind::Int8:
            return *static_cast<const std::int8_t*>(value);
        case TypeKind::Int16:
            return *static_cast<const std::int16_t*>(value);
        case TypeKind::Int32:
            return *static_cast<const std::int32_t*>(value);
        case TypeKind::Int64:
            return *static_cast<const std::int64_t*>(value);
        case TypeKind::UInt8:
            return *static_cast<const std::uint8_t*>(value);
        case TypeKind::UInt16:
            return *static_cast<const std::uint16_t*>(value);
        case TypeKind::UInt32:
            return *static_cast<const std::uint32_t*>(value);
        case TypeKind::UInt64:
            return *static_cast<const std::uint64_t*>(value);
        case TypeKind::Float:
            return FloatToJson(*static_cast<const float*>(value));
        case TypeKind::Double: {
            const double d = *static_cast<const double*>(value);
            return std::isfinite(d) ? json(d) : json(nullptr);
        }
        case TypeKind::String:
            return *static_cast<const std::string*>(value);
        case TypeKind::Enum:
            // Enumerations are written as integers, so renaming a member does not affect stored
            // data.
            return type.enumGet(value);
        case TypeKind::Value: {
            const ClassInfo* cls = type.Class();
            // A nested record uses kUsageSave and no defaults, whatever the outer call was given.
            // If one of its fields differs from the outer defaults, the whole record is written.
            return cls ? ClassToJson(*cls, v, kUsageSave, codec, nullptr) : json(nullptr);
        }
        case TypeKind::Shared: {
            const ClassInfo* cls = type.Class();
            void* object = type.sharedGet(value);
            // The pointed-to object is written inline, not as a reference: two properties sharing
            // one object each write their own full copy.
            return cls && object ? ClassToJson(*cls, object, kUsageSave, codec, nullptr) : json(nullptr);
        }
        case TypeKind::Handle: {
            const ClassInfo* cls = type.Class();
            const ObjectHandle h = type.handleGet(value);
            // A reference can be written only with a codec and a registered class; otherwise, and
            // for a null handle, the result is null.
            return codec && cls && !h.IsNull() ? codec->Encode(*cls, h) : json(nullptr);
        }
        case TypeKind::Object: {
            const ClassInfo* cls = type.Class();
            void* object = *static_cast<void* const*>(value);
            const ObjectHandleTraits* traits = cls ? cls->handleTraits() : nullptr;
            if (!codec || !traits || !object) return nullptr;
            // handleOf works on the handle root, so the pointer is cast there first. The codec
            // then sees the same kind of handle as for TypeKind::Handle, and both forms look alike
            // in the JSON.
            return codec->Encode(*cls, traits->handleOf(cls->CastTo(object, *cls->handleRoot())));
        }
        case TypeKind::List: {
            json out = json::array();
            const std::size_t n = type.listSize(value);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(ValueToJson(*type.element, type.listAt(v, i), codec));
            return out;
        }
        case TypeKind::Map: {
            struct Context {
                json* out;
                const TypeDesc* element;
                const JsonObjectCodec* codec;
            };
            json out = json::object();
            // Passed by pointer because the callback cannot capture; it lives until mapForEach
            // returns.
            Context context{&out, type.element, codec};
            type.mapForEach(value, &context, [](void* c, const std::string& key, const void* item) {
                auto* ctx = static_cast<Context*>(c);
                (*ctx->out)[key] = ValueToJson(*ctx->element, item, ctx->codec);
            });
            return out;
        }
        case TypeKind::Bytes: {
            std::size_t size = 0;
            const std::uint8_t* data = type.bytesData(value, &size);
            return Base64Encode(data, size);
        }
        // These kinds have no stored form. ValueFromJson accepts whatever it finds for them and
        // leaves the value alone, so this null loads without an error.
        case TypeKind::CString:
        case TypeKind::LuaFunction:
        case TypeKind::LuaTable:
        case TypeKind::LuaValue:
            return nullptr;
    }
    return nullptr;
}

// Stores j into value, which must already be a constructed object of the type. On failure it
// returns false with error set, and a list, map or record may be partly filled; PropertyFromJson
// keeps that from a property by working on a variant.
bool ValueFromJson(const TypeDesc& type, const json& j, void* value, std::string& error,
                   const JsonObjectCodec* codec) {
    switch (type.kind) {
        case TypeKind::Void:
        case TypeKind::CString:
        case TypeKind::LuaFunction:
        case TypeKind::LuaTable:
        case TypeKind::LuaValue:
            return true;
        case TypeKind::Bool:
            // Only true and false are accepted; 0 and 1 are not converted.
            if (!j.is_boolean()) {
                error = std::string("boolean expected, got ") + j.type_name();
                return false;
            }
            *static_cast<bool*>(value) = j.get<bool>();
            return true;
        case TypeKind::Int8:
        case TypeKind::Int16:
        case TypeKind::Int32:
        case TypeKind::Int64:
        case TypeKind::UInt8:
        case TypeKind::UInt16:
        case TypeKind::UInt32:
        case TypeKind::UInt64:
            return ReadInteger(j, type.kind, value, error);
        case TypeKind::Float:
        case TypeKind::Double: {
            if (!j.is_number()) {
                error = std::string("number expected, got ") + j.type_name();
                return false;
            }
            const double d = j.get<double>();
            if (type.kind == TypeKind::Float) {
                // Converting a double beyond the float range is undefined; the limit is the largest
                // float plus half its last step, so every float written (3.4028235e38) reads back.
                constexpr double kFloatRoundingLimit = 3.4028235677973366e38;
                if (!(std::abs(d) < kFloatRoundingLimit)) {
                    error = "number out of the range of a float";
                    return false;
                }
                *static_cast<float*>(value) = static_cast<float>(d);
            } else {
                *static_cast<double*>(value) = d;
            }
            return true;
        }
        case TypeKind::String:
            if (!j.is_string()) {
                error = std::string("string expected, got ") + j.type_name();
                return false;
            }
            *static_cast<std::string*>(value) = j.get<std::string>();
            return true;
        case TypeKind::Enum: {
            // Names are accepted besides the integers that ValueToJson writes, so a hand-written
            // file may use either. An unknown name is an error, while an integer is taken as it
            // is, even if no name belongs to it.
            if (j.is_string()) {
                const EnumInfo* e = type.Enum();
                auto v = e ? e->ValueOf(j.get<std::string>()) : std::nullopt;
                if (!v) {
                    error = "unknown enumeration member '" + j.get<std::string>() + "'";
                    return false;
                }
                type.enumSet(value, *v);
                return true;
            }
            std::int64_t raw = 0;
            if (!ReadInteger(j, TypeKind::Int64, &raw, error)) return false;
            type.enumSet(value, raw);
            return true;
        }
        case TypeKind::Value: {
            const ClassInfo* cls = type.Class();
            if (!cls) {
                error = "unregistered class";
                return false;
            }
            return ClassFromJson(*cls, value, j, error, codec);
        }
        case TypeKind::Shared: {
            const ClassInfo* cls = type.Class();
            if (j.is_null()) {
                // Null drops the object held so far. This is tested before the class, so null
                // loads even when the class is not registered.
                type.sharedSet(value, nullptr, nullptr);
                return true;
            }
            if (!cls) {
                error = "unregistered class";
                return false;
            }
            // An object already held is filled in place, so properties absent from the JSON keep
            // their values. A new one is made only when there is none, and that fails for a class
            // MakeShared cannot create.
            std::shared_ptr<void> owner = type.sharedOwner(value);
            if (!owner) owner = cls->MakeShared();
            if (!owner) {
                error = cls->name() + " cannot be created from a file";
                return false;
            }
            if (!ClassFromJson(*cls, owner.get(), j, error, codec)) return false;
            type.sharedSet(value, owner, owner.get());
            return true;
        }
        case TypeKind::Handle:
        case TypeKind::Object: {
            const ClassInfo* cls = type.Class();
            if (!cls) {
                error = "unregistered class";
                return false;
            }
            ObjectHandle h;
            // For null, h stays as default-constructed and no codec is needed, so files without
            // references load without one.
            if (!j.is_null()) {
                if (!codec) {
                    error = "object references need a codec";
                    return false;
                }
                if (!codec->Decode(j, *cls, h, error)) return false;
            }
            // A handle is stored without being resolved, so its target need not exist yet. The raw
            // pointer below is resolved at once: the target must already exist, or the pointer
            // becomes null without an error.
            if (type.kind == TypeKind::Handle) {
                type.handleSet(value, h);
                return true;
            }
            const ObjectHandleTraits* traits = cls->handleTraits();
            void* root = traits && !h.IsNull() ? traits->resolve(h) : nullptr;
            *static_cast<void**>(value) = root ? cls->CastFrom(root, *cls->handleRoot()) : nullptr;
            return true;
        }
        case TypeKind::List: {
            if (!j.is_array()) {
                error = std::string("array expected, got ") + j.type_name();
                return false;
            }
            // The list takes the length of the array, so entries beyond it are dropped.
            type.listResize(value, j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                std::string inner;
                if (!ValueFromJson(*type.element, j[i], type.listAt(value, i), inner, codec)) {
                    // The index goes in front of the inner message, so a bad third element reads
                    // '[2]: ...'.
                    error = "[" + std::to_string(i) + "]: " + inner;
                    return false;
                }
            }
            return true;
        }
        case TypeKind::Map: {
            if (!j.is_object()) {
                error = std::string("object expected, got ") + j.type_name();
                return false;
            }
            // The JSON replaces the map and is not merged into it.
            type.mapClear(value);
            for (auto it = j.begin(); it != j.end(); ++it) {
                std::string inner;
                if (!ValueFromJson(*type.element, it.value(), type.mapInsert(value, it.key()), inner,
                                   codec)) {
                    error = "[" + it.key() + "]: " + inner;
                    return false;
                }
            }
            return true;
        }
        case TypeKind::Bytes: {
            // Decoded into a separate buffer, so malformed text leaves the value unchanged.
            std::vector<std::uint8_t> bytes;
            if (!j.is_string() || !Base64Decode(j.get<std::string>(), bytes)) {
                error = "base64 string expected";
                return false;
            }
            type.bytesAssign(value, bytes.data(), bytes.size());
            return true;
        }
    }
    return true;
}

// A field is written straight from its address without a copy; a getter property has no address,
// so its result is first held in a variant. The static case passes null because there is no object
// to cast.
json PropertyToJson(const ClassInfo& cls, void* object, const PropertyInfo& property,
                    const JsonObjectCodec* codec) {
    if (property.isField) {
        void* self = property.isStatic ? nullptr : cls.CastTo(object, *property.owner);
        return ValueToJson(*property.type, property.address(property.member, self), codec);
    }
    Variant value = ReadProperty(cls, object, property);
    return ValueToJson(*property.type, value.data(), codec);
}

// The variant starts with the current value and not an empty one, so a nested record whose JSON
// lacks some keys keeps those fields. The setter runs once, after the whole value was read without
// error.
bool PropertyFromJson(const ClassInfo& cls, void* object, const PropertyInfo& property, const json& j,
                      std::string& error, const JsonObjectCodec* codec) {
    if (property.readOnly || !property.set) {
        error = "read-only";
        return false;
    }
    // Through a temporary, so a bad value leaves the property as it was.
    Variant value = ReadProperty(cls, object, property);
    if (!ValueFromJson(*property.type, j, value.data(), error, codec)) return false;
    return WriteProperty(cls, object, property, value.data());
}

// The usage mask and defaults apply to the properties of this object only; nested records and
// shared objects are written with kUsageSave and in full.
json ObjectToJson(const ClassInfo& cls, void* object, std::uint32_t usageMask, const JsonObjectCodec* codec,
                  void* defaults) {
    return ClassToJson(cls, object, usageMask, codec, defaults);
}

// Only kUsageSave properties are read, so whatever ObjectToJson wrote under another mask alone is
// ignored here. On false, error names the path to the bad value.
bool ObjectFromJson(const ClassInfo& cls, void* object, const json& j, std::string& error,
                    const JsonObjectCodec* codec) {
    return ClassFromJson(cls, object, j, error, codec);
}

}  // namespace tessary
