// Lua -> native storage: ToNative for every kind of reflected storage, with the standard messages
// for values of the wrong type or range.
//
// ToNative runs while argument storage is alive, so it never raises: it reads the stack without
// converting slots in place (numbers become text here, as tostring writes them), and the registry
// references of held functions and tables are made under protection.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/EnumInfo.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaValue.h"
#include "platform/script/LuaProtected.h"

namespace tessary::lua_bridge {
namespace {

template <class T>
bool InRange(lua_Integer v) {
    // In the unsigned branch negatives are rejected before the cast, which would otherwise turn -1
    // into a huge value. For UInt8, 255 passes and 256 does not.
    if constexpr (std::numeric_limits<T>::is_signed) {
        return v >= static_cast<lua_Integer>(std::numeric_limits<T>::min()) &&
               v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
    } else {
        return v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
    }
}

template <class T>
Conv StoreInteger(lua_Integer v, void* out, TypeKind kind, std::string& message) {
    // 64-bit targets skip the range test, as each lua_Integer has a bit pattern there. For
    // narrower ones a failure leaves out untouched: 300 for an Int8 returns Bad.
    if constexpr (sizeof(T) < sizeof(lua_Integer)) {
        if (!InRange<T>(v)) {
            message = "number out of range for " + std::string(TypeKindName(kind));
            return Conv::Bad;
        }
    }
    // 64-bit unsigned values cross as their two's-complement bit pattern (lua_Integer is signed).
    *static_cast<T*>(out) = static_cast<T>(v);
    return Conv::Ok;
}

// Returns Bad so that a caller can report and leave in one statement. List and Map add the
// position to a Bad message as it passes outwards; a Plain message stays as written.
Conv Mismatch(lua_State* L, int idx, const TypeDesc& type, std::string& message) {
    message = ExpectedName(type) + " expected, got " + TypeNameAt(L, idx);
    return Conv::Bad;
}

// The object in the box at idx as an instance of the type's class; Plain error when destroyed.
Conv BoxedInstance(lua_State* L, int idx, const TypeDesc& type, void*& object, Box*& boxOut,
                   std::string& message) {
    const ClassInfo* cls = type.Class();
    Box* box = ToBox(L, idx);
    // The class is tested before the object is fetched, so a destroyed object of the wrong class
    // is reported as a mismatch, not as destroyed.
    if (!cls || !box || !box->cls->IsA(*cls)) return Mismatch(L, idx, type, message);
    object = BoxObject(box, *cls);
    boxOut = box;
    if (!object) {
        message = DestroyedMessage(box);
        return Conv::Plain;
    }
    return Conv::Ok;
}

// The text Lua's tostring gives the number at idx: integers in decimal, floats with 14 significant
// digits and ".0" when they would read as integers.
void AssignNumberText(lua_State* L, int idx, std::string& out) {
    char buffer[64];
    int length = 0;
    if (lua_isinteger(L, idx)) {
        length = lua_integer2str(buffer, sizeof buffer, lua_tointeger(L, idx));
    } else {
        // Two bytes are held back for the ".0" that may be added below.
        length = lua_number2str(buffer, sizeof buffer - 2, lua_tonumber(L, idx));
        // The span reaches the terminator only if the text is all digits and minus signs. So 3.0
        // is first written as "3" and becomes "3.0", while "0.5", "1e+15" and "inf" stop the span
        // early and stay as they are. The added characters overwrite the terminator, which is why
        // the text is assigned by length.
        if (length > 0 && buffer[std::strspn(buffer, "-0123456789")] == '\0') {
            buffer[length++] = lua_getlocaledecpoint();
            buffer[length++] = '0';
        }
    }
    out.assign(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

// A registry reference to the value at idx for a held function or table; null when the registry
// could not grow (the message says so).
std::shared_ptr<script_detail::LuaRef> HoldReference(lua_State* L, int idx, std::string& message) {
    // Ref pops what it references, so it is given a copy and the slot at idx stays in place.
    lua_pushvalue(L, idx);
    const int ref = lua_protected::Ref(L);
    if (ref == LUA_NOREF) {
        message = "not enough memory";
        return nullptr;
    }
    try {
        return std::make_shared<script_detail::LuaRef>(ImplOf(L).link, ref);
    } catch (...) {
        // Until the LuaRef exists nothing owns the registry entry, so a failed allocation must
        // give it back here before the exception goes on.
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        throw;
    }
}

}  // namespace

// Writes the value at idx into out, which must already be constructed storage of the given type,
// since most cases assign to it. A result other than Ok comes with a message. Lists and maps
// recurse for their elements and pop what they pushed before each return, but a failure midway
// leaves the elements converted so far in out.
Conv ToNative(lua_State* L, int idx, const TypeDesc& type, void* out, std::string& message) {
    const int luaType = lua_type(L, idx);
    switch (type.kind) {
        case TypeKind::Void:
            return Conv::Ok;
        case TypeKind::Bool:
            // There is no truthiness here: nil, 0 or a string is a mismatch, not false or true.
            if (luaType != LUA_TBOOLEAN) return Mismatch(L, idx, type, message);
            *static_cast<bool*>(out) = lua_toboolean(L, idx) != 0;
            return Conv::Ok;
        case TypeKind::Int8:
        case TypeKind::Int16:
        case TypeKind::Int32:
        case TypeKind::Int64:
        case TypeKind::UInt8:
        case TypeKind::UInt16:
        case TypeKind::UInt32:
        case TypeKind::UInt64: {
            int isInteger = 0;
            // Accepts 3.0 and numeric strings such as "10" as well as integers, and leaves the
            // slot unchanged. When it fails, lua_isnumber separates 3.5, which has no integer
            // form, from a value that is no number at all.
            const lua_Integer v = lua_tointegerx(L, idx, &isInteger);
            if (!isInteger) {
                if (!lua_isnumber(L, idx)) return Mismatch(L, idx, type, message);
                message = "number has no integer representation";
                return Conv::Bad;
            }
            switch (type.kind) {
                case TypeKind::Int8:
                    return StoreInteger<std::int8_t>(v, out, type.kind, message);
                case TypeKind::Int16:
                    return StoreInteger<std::int16_t>(v, out, type.kind, message);
                case TypeKind::Int32:
                    return StoreInteger<std::int32_t>(v, out, type.kind, message);
                case TypeKind::Int64:
                    return StoreInteger<std::int64_t>(v, out, type.kind, message);
                case TypeKind::UInt8:
                    return StoreInteger<std::uint8_t>(v, out, type.kind, message);
                case TypeKind::UInt16:
                    return StoreInteger<std::uint16_t>(v, out, type.kind, message);
                case TypeKind::UInt32:
                    return StoreInteger<std::uint32_t>(v, out, type.kind, message);
                // The outer case labels leave only UInt64 for the default.
                default:
                    return StoreInteger<std::uint64_t>(v, out, type.kind, message);
            }
        }
        case TypeKind::Float:
        case TypeKind::Double: {
            int isNumber = 0;
            // Numeric strings such as "2.5" are accepted too.
            const lua_Number n = lua_tonumberx(L, idx, &isNumber);
            if (!isNumber) return Mismatch(L, idx, type, message);
            if (type.kind == TypeKind::Float) {
                *static_cast<float*>(out) = static_cast<float>(n);
            } else {
                *static_cast<double*>(out) = n;
            }
            return Conv::Ok;
        }
        case TypeKind::String: {
            // Numbers convert like luaL_checkstring, into the text tostring gives them.
            if (luaType == LUA_TNUMBER) {
                AssignNumberText(L, idx, *static_cast<std::string*>(out));
                return Conv::Ok;
            }
            if (luaType != LUA_TSTRING) return Mismatch(L, idx, type, message);
            std::size_t size = 0;
            // The slot is known to hold a string, so this call neither converts nor allocates.
            // Using the size keeps zero bytes inside the text.
            const char* s = lua_tolstring(L, idx, &size);
            static_cast<std::string*>(out)->assign(s, size);
            return Conv::Ok;
        }
        case TypeKind::CString:
            // CString storage is a pointer or a view that owns nothing, while Lua may collect the
            // text once no script value refers to it.
            message = "a string view cannot be read from a script";
            return Conv::Plain;
        case TypeKind::Enum: {
            int isInteger = 0;
            const lua_Integer v = lua_tointegerx(L, idx, &isInteger);
            if (!isInteger) {
                if (!lua_isnumber(L, idx)) return Mismatch(L, idx, type, message);
                message = "number has no integer representation";
                return Conv::Bad;
            }
            // type.size is in bytes: a signed enum of size 1 takes -128 to 127, an unsigned one 0
            // to 255. Sizes of 8 and more leave the expression first, so the shift stays below 64
            // bits. Only the width is tested, not whether an enumerator has the value.
            const bool fits =
                type.size >= 8 || (type.enumSigned ? (v >= -(lua_Integer{1} << (type.size * 8 - 1)) &&
                                                      v < (lua_Integer{1} << (type.size * 8 - 1)))
                                                   : (v >= 0 && v < (lua_Integer{1} << (type.size * 8))));
            if (!fits) {
                const EnumInfo* e = type.Enum();
                message = "number out of range for " + (e ? e->name() : std::string("enum"));
                return Conv::Bad;
            }
            type.enumSet(out, v);
            return Conv::Ok;
        }
        case TypeKind::Value: {
            void* object = nullptr;
            Box* box = nullptr;
            const Conv c = BoxedInstance(L, idx, type, object, box, message);
            if (c != Conv::Ok) return c;
            type.copy(out, object);
            return Conv::Ok;
        }
        case TypeKind::Object: {
            // For a nonNull type nil is not taken as null; it goes on to BoxedInstance like any
            // other value.
            if (luaType == LUA_TNIL && !type.nonNull) {
                *static_cast<void**>(out) = nullptr;
                return Conv::Ok;
            }
            // The pointer stored from here is borrowed: nothing in this case takes a share in the
            // object's lifetime.
            void* object = nullptr;
            Box* box = nullptr;
            const Conv c = BoxedInstance(L, idx, type, object, box, message);
            if (c != Conv::Ok) return c;
            *static_cast<void**>(out) = object;
            return Conv::Ok;
        }
        case TypeKind::Handle: {
            if (luaType == LUA_TNIL) {
                type.handleSet(out, ObjectHandle{});
                return Conv::Ok;
            }
            const ClassInfo* cls = type.Class();
            Box* box = ToBox(L, idx);
            // Only a box of kind Handle is read for its handle, so an instance of the right class
            // in another kind of box is a mismatch. The object itself is not looked up, which is
            // why a destroyed one is no error here, unlike in the Object case.
            if (!cls || !box || box->kind != BoxKind::Handle || !box->cls->IsA(*cls)) {
                return Mismatch(L, idx, type, message);
            }
            // A destroyed object is stored as its (dead) handle: the field then tests null.
            type.handleSet(out, box->handle);
            return Conv::Ok;
        }
        case TypeKind::Shared: {
            if (luaType == LUA_TNIL) {
                type.sharedSet(out, nullptr, nullptr);
                return Conv::Ok;
            }
            void* object = nullptr;
            Box* box = nullptr;
            const Conv c = BoxedInstance(L, idx, type, object, box, message);
            if (c != Conv::Ok) return c;
            if (box->kind == BoxKind::View) {
                // A view of an owned object: shares the ownership the field has now.
                std::shared_ptr<void> owner;
                ViewObject(box, &owner);
                // Without an owner the view falls through to the kind test below and is refused as
                // not owned.
                if (owner) {
                    // The owner supplies the lifetime and object the address, so the two may
                    // differ, as for a member inside a larger object.
                    type.sharedSet(out, owner, object);
                    return Conv::Ok;
                }
            }
            // This test must come before the payload is read as a shared_ptr, because other kinds
            // of box need not hold one.
            if (box->kind != BoxKind::Shared) {
                message = "shared " + ExpectedName(type) + " expected, got a " + box->cls->name() +
                          " it does not own";
                return Conv::Bad;
            }
            type.sharedSet(out, *static_cast<std::shared_ptr<void>*>(Payload(box)), object);
            return Conv::Ok;
        }
        case TypeKind::List: {
            if (luaType != LUA_TTABLE) return Mismatch(L, idx, type, message);
            if (!lua_checkstack(L, 2)) {
                message = "table nested too deeply";
                return Conv::Plain;
            }
            // The raw length is a border, so in a table with holes the elements past it may be
            // left out, and a nil before it is passed to the element conversion.
            const auto n = static_cast<std::size_t>(lua_rawlen(L, idx));
            // Sized before the loop so that listAt has an element to return for each index.
            type.listResize(out, n);
            // The caller may pass a relative index such as -1, which would name the pushed element
            // instead of the table once lua_rawgeti has run.
            const int absolute = lua_absindex(L, idx);
            for (std::size_t i = 0; i < n; ++i) {
                lua_rawgeti(L, absolute, static_cast<lua_Integer>(i + 1));
                const Conv c = ToNative(L, -1, *type.element, type.listAt(out, i), message);
                lua_pop(L, 1);
                if (c != Conv::Ok) {
                    // The innermost position is added first: for a list of integer lists, {{1, 2},
                    // {3, 4, "x"}} gives a message ending in "at index 3 at index 2".
                    if (c == Conv::Bad) message += " at index " + std::to_string(i + 1);
                    return c;
                }
            }
            return Conv::Ok;
        }
        case TypeKind::Map: {
            if (luaType != LUA_TTABLE) return Mismatch(L, idx, type, message);
            if (!lua_checkstack(L, 3)) {
                message = "table nested too deeply";
                return Conv::Plain;
            }
            // Old entries are dropped so that none survive next to the new ones. This follows the
            // type test, so a value that is not a table leaves the map as it was.
            type.mapClear(out);
            const int absolute = lua_absindex(L, idx);
            lua_pushnil(L);
            while (lua_next(L, absolute) != 0) {
                // The key's type is tested without converting it: lua_tolstring on a numeric key
                // would change it in place and confuse lua_next. An array such as {10, 20} is
                // therefore refused, and both key and value are popped.
                if (lua_type(L, -2) != LUA_TSTRING) {
                    message = "string keys expected, got a " + std::string(luaL_typename(L, -2)) + " key";
                    lua_pop(L, 2);
                    return Conv::Bad;
                }
                std::size_t size = 0;
                const char* key = lua_tolstring(L, -2, &size);
                const Conv c =
                    ToNative(L, -1, *type.element, type.mapInsert(out, std::string(key, size)), message);
                // Pops the value and keeps the key, which lua_next needs to go on.
                lua_pop(L, 1);
                if (c != Conv::Ok) {
                    // key points into the string in the Lua slot, so the slot is popped only after
                    // the message has been built.
                    if (c == Conv::Bad) message += " at key '" + std::string(key, size) + "'";
                    lua_pop(L, 1);
                    return c;
                }
            }
            return Conv::Ok;
        }
        case TypeKind::Bytes: {
            // Numbers are refused here, while the String case turns them into text.
            if (luaType != LUA_TSTRING) return Mismatch(L, idx, type, message);
            std::size_t size = 0;
            const char* s = lua_tolstring(L, idx, &size);
            type.bytesAssign(out, reinterpret_cast<const std::uint8_t*>(s), size);
            return Conv::Ok;
        }
        case TypeKind::LuaFunction:
        case TypeKind::LuaTable: {
            const bool isFunction = type.kind == TypeKind::LuaFunction;
            // nil empties the holder instead of making a reference to nil.
            if (luaType == LUA_TNIL) {
                if (isFunction) {
                    *static_cast<LuaFunction*>(out) = LuaFunction();
                } else {
                    *static_cast<LuaTable*>(out) = LuaTable();
                }
                return Conv::Ok;
            }
            // The exact Lua type is required, so a table or userdata with a __call metamethod does
            // not pass as a function.
            if (luaType != (isFunction ? LUA_TFUNCTION : LUA_TTABLE)) return Mismatch(L, idx, type, message);
            // What is held is a reference to the script's own function or table, not a copy, so
            // later changes to the table show on both sides. On null the message is already set,
            // and an exception from here passes through to the caller.
            auto ref = HoldReference(L, idx, message);
            if (!ref) return Conv::Plain;
            if (isFunction) {
                *static_cast<LuaFunction*>(out) = LuaFunction(std::move(ref));
            } else {
                *static_cast<LuaTable*>(out) = LuaTable(std::move(ref));
            }
            return Conv::Ok;
        }
        // Takes a value of whatever Lua type is at idx, so there is no mismatch to report.
        case TypeKind::LuaValue:
            *static_cast<LuaValue*>(out) = ToLuaValue(L, idx);
            return Conv::Ok;
    }
    // Reached only by a kind that no case above handles; out is left alone.
    return Mismatch(L, idx, type, message);
}

}  // namespace tessary::lua_bridge
