// Native values -> Lua: PushNative for every kind of reflected storage (numbers, strings, enums,
// boxes of instances, lists and maps as tables, bytes as strings, held script references).
//
// PushNative allocates, so it may raise a memory error: callers that hold C++ objects use
// PushNativeProtected, or for a string HoldResultText and PushHeldText.
#include <cstdint>
#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaValue.h"
#include "platform/script/LuaProtected.h"

namespace tessary::lua_bridge {
namespace {

// CString covers two storages, a const char* and a std::string_view. PushNative tells them apart
// by comparing the descriptor's address with this one, which relies on TypeOf returning the same
// object for a type each time.
const TypeDesc& ConstCharType() { return TypeOf<const char*>(); }

// Carries the state and the element type into the mapForEach callback, which is a captureless
// lambda and sees only a void pointer.
struct MapPushContext {
    lua_State* L;
    const TypeDesc* element;
};

// The held string result; a large capacity is given back after its push.
thread_local std::string tHeldText;
// Compared with the capacity, not the length: a buffer above 65536 bytes is freed after its push,
// a smaller one stays for the next result on this thread.
constexpr std::size_t kKeepTextCapacity = 64 * 1024;

}  // namespace

// Reads value as the storage that type.kind stands for and leaves one Lua value on the stack, with
// nil where the storage has no script form. Lists and maps call back into this function for their
// elements, so a nested container becomes a nested table.
void PushNative(lua_State* L, const TypeDesc& type, const void* value) {
    switch (type.kind) {
        case TypeKind::Void:
            lua_pushnil(L);
            return;
        case TypeKind::Bool:
            lua_pushboolean(L, *static_cast<const bool*>(value));
            return;
        case TypeKind::Int8:
            lua_pushinteger(L, *static_cast<const std::int8_t*>(value));
            return;
        case TypeKind::Int16:
            lua_pushinteger(L, *static_cast<const std::int16_t*>(value));
            return;
        case TypeKind::Int32:
            lua_pushinteger(L, *static_cast<const std::int32_t*>(value));
            return;
        case TypeKind::Int64:
            lua_pushinteger(L, *static_cast<const std::int64_t*>(value));
            return;
        case TypeKind::UInt8:
            lua_pushinteger(L, *static_cast<const std::uint8_t*>(value));
            return;
        case TypeKind::UInt16:
            lua_pushinteger(L, *static_cast<const std::uint16_t*>(value));
            return;
        case TypeKind::UInt32:
            lua_pushinteger(L, *static_cast<const std::uint32_t*>(value));
            return;
        case TypeKind::UInt64:
            // Values above the signed maximum wrap: 2^64 - 1 arrives in Lua as -1. ToNative stores
            // -1 back as 2^64 - 1, so the round trip keeps the bits.
            lua_pushinteger(L, static_cast<lua_Integer>(*static_cast<const std::uint64_t*>(value)));
            return;
        case TypeKind::Float:
            // Widening to double is exact, so a float set from 0.1 shows in Lua as about
            // 0.10000000149, not 0.1.
            lua_pushnumber(L, *static_cast<const float*>(value));
            return;
        case TypeKind::Double:
            lua_pushnumber(L, *static_cast<const double*>(value));
            return;
        case TypeKind::String: {
            const auto& s = *static_cast<const std::string*>(value);
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case TypeKind::CString: {
            if (&type == &ConstCharType()) {
                const char* s = *static_cast<const char* const*>(value);
                if (s) {
                    lua_pushstring(L, s);
                } else {
                    lua_pushnil(L);
                }
            } else {
                const auto& s = *static_cast<const std::string_view*>(value);
                lua_pushlstring(L, s.data(), s.size());
            }
            return;
        }
        case TypeKind::Enum:
            lua_pushinteger(L, type.enumGet(value));
            return;
        case TypeKind::Value: {
            const ClassInfo* cls = type.Class();
            // Tested before a box is made, so a class that cannot be boxed gives nil and nothing
            // else on the stack.
            if (!cls || !cls->selfType()) {
                lua_pushnil(L);
                return;
            }
            Box* box = NewValueBox(L, *cls);
            type.copyConstruct(box->ptr, value);
            // Set only after the copy has succeeded. If copyConstruct throws, the box is already
            // on the Lua stack but is not marked as holding an instance.
            box->live = true;
            return;
        }
        case TypeKind::Object: {
            const ClassInfo* cls = type.Class();
            // The storage holds a pointer, so the pointed-to object is pushed, not a copy as in
            // the Value case.
            void* object = *static_cast<void* const*>(value);
            if (!cls) {
                lua_pushnil(L);
                return;
            }
            PushObject(L, *cls, object);
            return;
        }
        case TypeKind::Handle: {
            const ClassInfo* cls = type.Class();
            if (!cls) {
                lua_pushnil(L);
                return;
            }
            PushHandle(L, *cls, type.handleGet(value));
            return;
        }
        case TypeKind::Shared: {
            const ClassInfo* cls = type.Class();
            if (!cls) {
                lua_pushnil(L);
                return;
            }
            PushShared(L, *cls, type, value);
            return;
        }
        case TypeKind::List: {
            // Each nesting level reserves its own slots. lua_checkstack reports failure instead of
            // raising, so a level that gets no room becomes nil inside its parent table.
            if (!lua_checkstack(L, 3)) {
                lua_pushnil(L);
                return;
            }
            const std::size_t n = type.listSize(value);
            lua_createtable(L, static_cast<int>(n), 0);
            // listAt takes a mutable list; the elements are only read here.
            void* list = const_cast<void*>(value);
            for (std::size_t i = 0; i < n; ++i) {
                PushNative(L, *type.element, type.listAt(list, i));
                // Element 0 goes to index 1. An element pushed as nil leaves a hole, so the
                // script's # may then differ from the native size.
                lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
            }
            return;
        }
        case TypeKind::Map: {
            if (!lua_checkstack(L, 4)) {
                lua_pushnil(L);
                return;
            }
            lua_createtable(L, 0, static_cast<int>(type.mapSize(value)));
            MapPushContext context{L, type.element};
            type.mapForEach(value, &context, [](void* c, const std::string& key, const void* item) {
                auto* ctx = static_cast<MapPushContext*>(c);
                // The key goes on before the value because lua_rawset wants the value on top and
                // the key below it, with the table at -3. It pops both, so the next call finds the
                // table on top again.
                lua_pushlstring(ctx->L, key.data(), key.size());
                PushNative(ctx->L, *ctx->element, item);
                lua_rawset(ctx->L, -3);
            });
            return;
        }
        case TypeKind::Bytes: {
            std::size_t size = 0;
            const std::uint8_t* data = type.bytesData(value, &size);
            // The size is passed explicitly, so zero bytes inside the data survive.
            lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
            return;
        }
        case TypeKind::LuaFunction:
        case TypeKind::LuaTable: {
            const auto& ref = type.kind == TypeKind::LuaFunction
                                  ? static_cast<const LuaFunction*>(value)->ref()
                                  : static_cast<const LuaTable*>(value)->ref();
            // A registry index means something only in the environment that issued it. state() is
            // null once the reference is released or the environment closed, and the link
            // comparison rejects a reference from another environment, whose number could name an
            // unrelated value here. All these cases push nil.
            if (ref && ref->state() && ref->link() == ImplOf(L).link.get()) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, ref->ref());
            } else {
                lua_pushnil(L);
            }
            return;
        }
        case TypeKind::LuaValue: {
            const auto& v = *static_cast<const LuaValue*>(value);
            // Scalars and strings are pushed from the LuaValue itself; the other types leave the
            // switch and go through their registry reference, under the same test as held
            // functions and tables.
            switch (v.type()) {
                case LuaValue::Type::Nil: lua_pushnil(L); return;
                case LuaValue::Type::Boolean: lua_pushboolean(L, v.AsBool() ? 1 : 0); return;
                case LuaValue::Type::Integer: lua_pushinteger(L, static_cast<lua_Integer>(v.AsInteger())); return;
                case LuaValue::Type::Number: lua_pushnumber(L, static_cast<lua_Number>(v.AsNumber())); return;
                case LuaValue::Type::String: {
                    const std::string s = v.AsString();
                    lua_pushlstring(L, s.data(), s.size());
                    return;
                }
                default: break;
            }
            const auto& ref = v.ref();
            if (ref && ref->state() && ref->link() == ImplOf(L).link.get()) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, ref->ref());
            } else {
                lua_pushnil(L);
            }
            return;
        }
    }
    // Reached only by a kind that no case handles; it keeps the one-value result that the table
    // code relies on for its indices.
    lua_pushnil(L);
}

// Moving the text here lets the caller's own string be destroyed before PushHeldText makes a call
// that may raise. Both calls must happen on the same thread, with no other HoldResultText between
// them, as it would replace the text.
void HoldResultText(std::string&& text) noexcept { tHeldText = std::move(text); }

void PushHeldText(lua_State* L) {
    lua_pushlstring(L, tHeldText.data(), tHeldText.size());
    // Swapping with an empty temporary gives the memory back, where clear() would normally keep
    // the capacity.
    if (tHeldText.capacity() > kKeepTextCapacity) std::string().swap(tHeldText);
}

bool PushNativeProtected(lua_State* L, const TypeDesc& type, const void* value) {
    struct Push {
        const TypeDesc* type;
        const void* value;
    } push{&type, value};
    // Either way one value is pushed: the converted one on true, the error object on false, which
    // the caller must then raise or pop. The context is a plain struct on this frame, valid
    // because Run finishes the work before it returns.
    return lua_protected::Run(
               L, 0,
               [](lua_State* s, void* c) {
                   const auto* p = static_cast<const Push*>(c);
                   PushNative(s, *p->type, p->value);
               },
               &push) == LUA_OK;
}

}  // namespace tessary::lua_bridge
