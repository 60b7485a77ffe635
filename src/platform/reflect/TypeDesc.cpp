/*
 * Maps a type kind to a fixed word for messages; the words are string literals, so the returned
 * view stays valid for the life of the program.
 */
#include "platform/reflect/TypeDesc.h"

namespace tessary {

std::string_view TypeKindName(TypeKind kind) {
    switch (kind) {
        case TypeKind::Void:
            return "void";
        case TypeKind::Bool:
            return "bool";
        case TypeKind::Int8:
            return "int8";
        case TypeKind::Int16:
            return "int16";
        case TypeKind::Int32:
            return "int32";
        case TypeKind::Int64:
            return "int64";
        case TypeKind::UInt8:
            return "uint8";
        case TypeKind::UInt16:
            return "uint16";
        case TypeKind::UInt32:
            return "uint32";
        case TypeKind::UInt64:
            return "uint64";
        case TypeKind::Float:
            return "float";
        case TypeKind::Double:
            return "double";
        case TypeKind::String:
            return "string";
        case TypeKind::CString:
            // Shares its word with String, so a name cannot be mapped back to a single kind.
            return "string";
        case TypeKind::Enum:
            return "enum";
        case TypeKind::Value:
            return "value";
        case TypeKind::Object:
            return "object";
        case TypeKind::Handle:
            return "handle";
        case TypeKind::Shared:
            return "shared";
        case TypeKind::List:
            return "list";
        case TypeKind::Map:
            return "map";
        case TypeKind::Bytes:
            return "bytes";
        case TypeKind::LuaFunction:
            return "LuaFunction";
        case TypeKind::LuaTable:
            return "LuaTable";
        case TypeKind::LuaValue:
            return "LuaValue";
    }
    // Reached when kind holds a number outside the enumeration, for example after a cast from an
    // integer. The switch has no default label, so compilers that check enum switches can warn
    // when a new kind is added without a name.
    return "?";
}

}  // namespace tessary
