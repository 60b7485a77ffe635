// Conversions between Lua values and reflected storage, and the pushing of native instances.
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "platform/log/Log.h"
#include "platform/reflect/ClassInfo.h"
#include "platform/reflect/EnumInfo.h"
#include "platform/script/LuaBridge.h"

namespace tessary::lua_bridge {
namespace {

// Converts in both directions between Lua stack values and native storage described by a TypeDesc.
// Native instances cross as boxes, userdata that start with a Box header: PushNative picks a
// branch by type kind and ends in PushHandle, PushObject or PushShared, while ToNative and
// MatchScore get back to the object through ToBox and BoxObject. Weak caches in the environment's
// Impl, keyed by handle or by address, let a repeated push return the box a script already holds.
// Failed conversions return a Conv and fill in a message instead of raising a Lua error, so the
// caller decides how to report them.
const TypeDesc& ConstCharType() { return TypeOf<const char*>(); }

// The weak-valued cache table behind a registry reference, created on first use; pushed.
void PushCache(lua_State* L, int& ref) {
    // LUA_NOREF marks a cache not built yet. The reference is written back through ref, so later
    // calls take this early path and push the same table.
    if (ref != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    // Weak values let the collector drop a box once no script holds it. With strong values, each
    // object ever pushed would keep its box for the life of the state.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    // luaL_ref pops what it stores, so a copy is registered and the table itself stays on the
    // stack for the caller.
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// The cached box at the top (a cache hit) serves `cls` when it boxes the same class, a derived one, or
// a base (then it is upgraded to cls). An unrelated class at the same address (a record and its first
// member) gets its own box.
bool ReuseCachedBox(lua_State* L, const ClassInfo& cls, bool owning) {
    // No magic check is needed here, since the cache tables receive nothing but boxes made in
    // PushObject and PushShared.
    auto* box = static_cast<Box*>(lua_touserdata(L, -1));
    // An owning push must not be served by a box that does not own the object.
    if (owning && box->kind != BoxKind::Shared) return false;
    if (box->cls->IsA(cls)) return true;
    if (!cls.IsA(*box->cls)) return false;
    // The box was made for a base and is now known to be a cls. Its class and its metatable must
    // change together: the class drives the casts and type checks, the metatable decides which
    // members a script can see. Scripts already holding this userdata see the added members too.
    box->cls = &cls;
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    return true;
}

// Pushes a userdata with the header first and payload bytes after it, but no metatable yet. It
// starts with live false because GcThunk skips such a box: if constructing the payload throws, the
// collector won't destroy an object that never came to exist. Callers set live once the content is
// in place.
Box* NewBox(lua_State* L, std::size_t payload, BoxKind kind, const ClassInfo& cls) {
    auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box) + payload, 0));
    box->magic = kBoxMagic;
    box->kind = kind;
    box->live = false;
    box->cls = &cls;
    box->ptr = nullptr;
    box->handle = {};
    return box;
}

// Tests whether v fits T before it is narrowed. For std::int8_t, 127 passes and 128 fails; for
// std::uint32_t, -1 fails at the v >= 0 test, which also makes the cast to std::uint64_t
// value-preserving.
template <class T>
bool InRange(lua_Integer v) {
    if constexpr (std::numeric_limits<T>::is_signed) {
        return v >= static_cast<lua_Integer>(std::numeric_limits<T>::min()) &&
               v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
    } else {
        return v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
    }
}

template <class T>
Conv StoreInteger(lua_Integer v, void* out, TypeKind kind, std::string& message) {
    // 64-bit targets skip the range test, so -1 stored as UInt64 becomes 18446744073709551615.
    // PushNative applies the reverse cast, and the script reads -1 back.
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

// Reports a wrong type as Conv::Bad, which lets callers add context: SetProperty puts "bad
// argument #1 to ..." around the text, and the list and map branches append the index or key.
// Conv::Plain messages go through unchanged.
Conv Mismatch(lua_State* L, int idx, const TypeDesc& type, std::string& message) {
    message = ExpectedName(type) + " expected, got " + TypeNameAt(L, idx);
    return Conv::Bad;
}

// The object in the box at idx as an instance of the type's class; Plain error when destroyed.
Conv BoxedInstance(lua_State* L, int idx, const TypeDesc& type, void*& object, Box*& boxOut,
                   std::string& message) {
    const ClassInfo* cls = type.Class();
    Box* box = ToBox(L, idx);
    // The class is tested before liveness, so a destroyed object of the wrong class is reported as
    // a type mismatch and not as destroyed.
    if (!cls || !box || !box->cls->IsA(*cls)) return Mismatch(L, idx, type, message);
    // BoxObject returns the pointer already cast to cls, which may differ from the address kept in
    // the box, so callers must use object and not box->ptr.
    object = BoxObject(box, *cls);
    boxOut = box;
    if (!object) {
        message = DestroyedMessage(box);
        return Conv::Plain;
    }
    return Conv::Ok;
}

// Carries the state and the element type into the mapForEach callback in PushNative, whose lambda
// captures nothing and gets them through its void* argument.
struct MapPushContext {
    lua_State* L;
    const TypeDesc* element;
};

}  // namespace

// Returns the box at idx, or null for anything else. The length is checked before the magic is
// read, because a userdata from another library may be smaller than a Box. Light userdata has its
// own Lua type and fails the first test.
Box* ToBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) < sizeof(Box)) return nullptr;
    auto* box = static_cast<Box*>(lua_touserdata(L, idx));
    return box->magic == kBoxMagic ? box : nullptr;
}

// A handle box is looked up again on each call, since its object can go away while the script
// still holds the box; its live flag plays no part. A Raw box always counts as alive, because it
// doesn't own its object and has nothing to ask. Value and Shared boxes go by live, which GcThunk
// clears.
bool BoxAlive(const Box* box) {
    if (box->kind != BoxKind::Handle) return box->kind == BoxKind::Raw || box->live;
    const ObjectHandleTraits* traits = box->cls->handleTraits();
    return traits && traits->resolve(box->handle) != nullptr;
}

// Yields the object as a target pointer, or null when it is gone. Handles resolve to a pointer of
// the root class, so that is first cast down to the box's class and then, if target differs, on to
// target. Don't keep the result across calls that may destroy the object.
void* BoxObject(const Box* box, const ClassInfo& target) {
    void* object;
    if (box->kind == BoxKind::Handle) {
        const ClassInfo* root = box->cls->handleRoot();
        void* resolved = root ? root->handleTraits()->resolve(box->handle) : nullptr;
        if (!resolved) return nullptr;
        object = box->cls->CastFrom(resolved, *root);
    } else {
        if (!box->live && box->kind != BoxKind::Raw) return nullptr;
        object = box->ptr;
    }
    // The common case of an exact class match skips the cast.
    return box->cls == &target ? object : box->cls->CastTo(object, target);
}

// For a handle box, deadTypeName is asked first. When it is absent or gives an empty name, the
// box's own class name is used, so the message always names a class.
std::string DestroyedMessage(const Box* box) {
    std::string_view name;
    if (box->kind == BoxKind::Handle) {
        const ObjectHandleTraits* traits = box->cls->handleTraits();
        if (traits && traits->deadTypeName) name = traits->deadTypeName(box->handle);
    }
    if (name.empty()) name = box->cls->name();
    return "attempt to use a destroyed " + std::string(name);
}

// Pushes a box whose payload has room for one value, still unconstructed. The caller must
// construct the value at box->ptr and then set live, as PushObject and GetProperty do. cls must
// have a selfType, since its size is read here without a check.
Box* NewValueBox(lua_State* L, const ClassInfo& cls) {
    Box* box = NewBox(L, cls.selfType()->size, BoxKind::Value, cls);
    box->ptr = Payload(box);
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    return box;
}

void PushHandle(lua_State* L, const ClassInfo& cls, ObjectHandle handle) {
    const ClassInfo* root = cls.handleRoot();
    // A class without a handle root, a null handle and a handle that no longer resolves all become
    // nil, so scripts get no new box for a dead object.
    void* object = root && !handle.IsNull() ? root->handleTraits()->resolve(handle) : nullptr;
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const ObjectHandleTraits* traits = root->handleTraits();
    // The object may be of a more derived class than the declared one. Boxing it under that class
    // gives scripts the derived members even when the property or result is typed as a base.
    const ClassInfo* dynamic = traits->dynamicClass ? traits->dynamicClass(object) : nullptr;
    if (!dynamic || !dynamic->IsA(cls)) dynamic = &cls;

    LuaEnv::Impl& impl = ImplOf(L);
    // Caches are indexed by the root class's id, so handles from different roots can't collide on
    // the same packed value. New slots start as LUA_NOREF, which makes PushCache build the table
    // on first use.
    if (impl.handleCaches.size() <= root->id()) impl.handleCaches.resize(root->id() + 1, LUA_NOREF);
    PushCache(L, impl.handleCaches[root->id()]);
    const auto key = static_cast<lua_Integer>(handle.Packed());
    if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
        auto* box = static_cast<Box*>(lua_touserdata(L, -1));
        // An existing box only ever moves to a more derived class. A later push that knows no more
        // than a base leaves the derived class and metatable in place.
        if (box->cls != dynamic && dynamic->IsA(*box->cls)) {
            box->cls = dynamic;
            PushMetatable(L, *dynamic);
            lua_setmetatable(L, -2);
        }
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    Box* box = NewBox(L, 0, BoxKind::Handle, *dynamic);
    box->handle = handle;
    box->live = true;
    PushMetatable(L, *dynamic);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    // The copy made above is stored, so the stack is cache, box, copy and the cache sits at -3.
    // Removing the cache afterwards leaves only the box.
    lua_rawseti(L, -3, key);
    lua_remove(L, -2);
}

// Tries three ways in order: classes with a handle root go through their handle, values are copied
// into a box of their own, and other objects get a box that refers to them without owning them.
// For the last kind the object must outlive its use by scripts, since BoxAlive can't tell that a
// raw pointer has gone stale.
void PushObject(lua_State* L, const ClassInfo& cls, void* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if (const ClassInfo* root = cls.handleRoot()) {
        PushHandle(L, cls, root->handleTraits()->handleOf(cls.CastTo(object, *root)));
        return;
    }
    if (cls.kind() == ClassKind::Value && cls.selfType()) {
        Box* box = NewValueBox(L, cls);
        cls.selfType()->copyConstruct(box->ptr, object);
        // Set only after the copy constructor has returned; if it throws, the collector finds live
        // false and leaves the payload alone.
        box->live = true;
        return;
    }
    LuaEnv::Impl& impl = ImplOf(L);
    PushCache(L, impl.pointerCache);
    // The cached box may also be a Shared one, which serves a non-owning push just as well. On a
    // miss, or when the cached class is unrelated, the new box below takes over the entry for this
    // address.
    if (lua_rawgetp(L, -1, object) == LUA_TUSERDATA && ReuseCachedBox(L, cls, false)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    Box* box = NewBox(L, 0, BoxKind::Raw, cls);
    box->ptr = object;
    box->live = true;
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

// Pushes a box that holds a copy of owner, so the object stays alive as long as the box does. If
// the cache has a Raw box for the same address, ReuseCachedBox refuses it and the owning box
// replaces it in the cache; the old Raw box stays valid for scripts that hold it but keeps nothing
// alive.
void PushShared(lua_State* L, const ClassInfo& cls, const std::shared_ptr<void>& owner, void* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    LuaEnv::Impl& impl = ImplOf(L);
    PushCache(L, impl.pointerCache);
    if (lua_rawgetp(L, -1, object) == LUA_TUSERDATA && ReuseCachedBox(L, cls, true)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    Box* box = NewBox(L, sizeof(std::shared_ptr<void>), BoxKind::Shared, cls);
    // The box memory is raw, so the shared_ptr is built in place. GcThunk runs its destructor by
    // hand, which gives up this share of the ownership.
    new (Payload(box)) std::shared_ptr<void>(owner);
    box->ptr = object;
    box->live = true;
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

// Pushes exactly one Lua value for the native value at value, whatever its kind; anything that
// can't be represented becomes nil. Callers that set table entries straight after the call, like
// the list and map branches here, rely on that count.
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
            // Values above the lua_Integer maximum appear negative in Lua: 18446744073709551615 is
            // pushed as -1, and ToNative turns it back.
            lua_pushinteger(L, static_cast<lua_Integer>(*static_cast<const std::uint64_t*>(value)));
            return;
        case TypeKind::Float:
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
            // Two C++ types share this kind, const char* and std::string_view, and their storage
            // differs. The descriptor's address tells them apart; reading one as the other would
            // misinterpret the bytes.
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
            if (!cls || !cls->selfType()) {
                lua_pushnil(L);
                return;
            }
            Box* box = NewValueBox(L, *cls);
            type.copyConstruct(box->ptr, value);
            box->live = true;
            return;
        }
        case TypeKind::Object: {
            const ClassInfo* cls = type.Class();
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
            void* object = type.sharedGet(value);
            if (!cls || !object) {
                lua_pushnil(L);
                return;
            }
            PushShared(L, *cls, type.sharedOwner(value), object);
            return;
        }
        case TypeKind::List: {
            // Nested lists recurse, and each level keeps its table on the stack. When the stack
            // can't grow, the inner value becomes nil instead of overrunning it.
            if (!lua_checkstack(L, 3)) {
                lua_pushnil(L);
                return;
            }
            const std::size_t n = type.listSize(value);
            lua_createtable(L, static_cast<int>(n), 0);
            void* list = const_cast<void*>(value);
            for (std::size_t i = 0; i < n; ++i) {
                PushNative(L, *type.element, type.listAt(list, i));
                // Native indices start at 0 and Lua's at 1. An element that pushes nil, such as a
                // null object, leaves a hole in the table.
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
                lua_pushlstring(ctx->L, key.data(), key.size());
                PushNative(ctx->L, *ctx->element, item);
                // Key and value lie above the table, so it is at -3. This holds only because
                // PushNative adds exactly one value for the item.
                lua_rawset(ctx->L, -3);
            });
            return;
        }
        case TypeKind::Bytes: {
            std::size_t size = 0;
            const std::uint8_t* data = type.bytesData(value, &size);
            lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
            return;
        }
        case TypeKind::LuaFunction:
        case TypeKind::LuaTable: {
            const auto& ref = type.kind == TypeKind::LuaFunction
                                  ? static_cast<const LuaFunction*>(value)->ref()
                                  : static_cast<const LuaTable*>(value)->ref();
            // A registry index means something only in the Lua state that issued it. Comparing the
            // links keeps a reference from another environment from picking up an unrelated value
            // here; it is pushed as nil instead.
            if (ref && ref->state() && ref->link() == ImplOf(L).link.get()) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, ref->ref());
            } else {
                lua_pushnil(L);
            }
            return;
        }
    }
    lua_pushnil(L);
}

// Converts the value at idx into out, which must already hold a constructed object of the type,
// because strings and containers are assigned to. Scalars are written only on success, but a list
// or map that fails partway leaves out partly filled; SetProperty therefore converts such types
// into a temporary Variant first.
Conv ToNative(lua_State* L, int idx, const TypeDesc& type, void* out, std::string& message) {
    const int luaType = lua_type(L, idx);
    switch (type.kind) {
        case TypeKind::Void:
            return Conv::Ok;
        case TypeKind::Bool:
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
            const lua_Integer v = lua_tointegerx(L, idx, &isInteger);
            if (!isInteger) {
                // Two failures are told apart: "abc" is no number at all and gives a type
                // mismatch, while 2.5 is a number without an integer value. 3.0 and the string "3"
                // both convert to 3.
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
                default:
                    return StoreInteger<std::uint64_t>(v, out, type.kind, message);
            }
        }
        case TypeKind::Float:
        case TypeKind::Double: {
            int isNumber = 0;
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
            // Numbers convert like luaL_checkstring; the value at idx is an argument copy.
            if (luaType != LUA_TSTRING && luaType != LUA_TNUMBER) return Mismatch(L, idx, type, message);
            std::size_t size = 0;
            const char* s = lua_tolstring(L, idx, &size);
            static_cast<std::string*>(out)->assign(s, size);
            return Conv::Ok;
        }
        case TypeKind::CString:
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
            // When the type is nonNull, nil falls through to BoxedInstance, which reports it as a
            // mismatch naming the expected class.
            if (luaType == LUA_TNIL && !type.nonNull) {
                *static_cast<void**>(out) = nullptr;
                return Conv::Ok;
            }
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
            // BoxedInstance isn't used here because it rejects destroyed objects, and a handle may
            // be stored even when its object is gone. Only handle boxes qualify, as other kinds
            // carry no usable handle.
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
            // A Raw or Value box has no shared_ptr in its payload, so reading one at the line
            // below would be invalid. The script has to pass an object that reached it through
            // PushShared.
            if (box->kind != BoxKind::Shared) {
                message = "shared " + ExpectedName(type) + " expected, got a " + box->cls->name() +
                          " it does not own";
                return Conv::Bad;
            }
            // Owner and pointer are passed separately because object has been cast to the type's
            // class and may not equal the pointer held by the owner.
            type.sharedSet(out, *static_cast<std::shared_ptr<void>*>(Payload(box)), object);
            return Conv::Ok;
        }
        case TypeKind::List: {
            if (luaType != LUA_TTABLE) return Mismatch(L, idx, type, message);
            if (!lua_checkstack(L, 2)) {
                message = "table nested too deeply";
                return Conv::Plain;
            }
            // The raw length ignores any __len metamethod. A nil inside that length is converted
            // like any other element, so it fails for a number list and becomes null for a
            // nullable object list.
            const auto n = static_cast<std::size_t>(lua_rawlen(L, idx));
            type.listResize(out, n);
            // Nested calls pass idx as -1, which would name a different slot once an element is
            // pushed, so it is made absolute before the loop.
            const int absolute = lua_absindex(L, idx);
            for (std::size_t i = 0; i < n; ++i) {
                lua_rawgeti(L, absolute, static_cast<lua_Integer>(i + 1));
                const Conv c = ToNative(L, -1, *type.element, type.listAt(out, i), message);
                lua_pop(L, 1);
                if (c != Conv::Ok) {
                    // Each level adds its own position on the way out, innermost first. For a list
                    // of integer lists, {{1, "x"}} gives "number expected, got string at index 2
                    // at index 1".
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
            type.mapClear(out);
            const int absolute = lua_absindex(L, idx);
            lua_pushnil(L);
            while (lua_next(L, absolute) != 0) {
                // The key's type is tested rather than converted: lua_tolstring would turn a
                // numeric key into a string on the stack and confuse the next lua_next.
                if (lua_type(L, -2) != LUA_TSTRING) {
                    message = "string keys expected, got a " + std::string(luaL_typename(L, -2)) + " key";
                    lua_pop(L, 2);
                    return Conv::Bad;
                }
                std::size_t size = 0;
                const char* key = lua_tolstring(L, -2, &size);
                const Conv c =
                    ToNative(L, -1, *type.element, type.mapInsert(out, std::string(key, size)), message);
                // Only the value is popped; the key must stay for lua_next. It also keeps the key
                // text valid, which is why the error path below builds its message before popping
                // it.
                lua_pop(L, 1);
                if (c != Conv::Ok) {
                    if (c == Conv::Bad) message += " at key '" + std::string(key, size) + "'";
                    lua_pop(L, 1);
                    return c;
                }
            }
            return Conv::Ok;
        }
        case TypeKind::Bytes: {
            if (luaType != LUA_TSTRING) return Mismatch(L, idx, type, message);
            std::size_t size = 0;
            const char* s = lua_tolstring(L, idx, &size);
            type.bytesAssign(out, reinterpret_cast<const std::uint8_t*>(s), size);
            return Conv::Ok;
        }
        case TypeKind::LuaFunction:
        case TypeKind::LuaTable: {
            const bool isFunction = type.kind == TypeKind::LuaFunction;
            if (luaType == LUA_TNIL) {
                if (isFunction) {
                    *static_cast<LuaFunction*>(out) = LuaFunction();
                } else {
                    *static_cast<LuaTable*>(out) = LuaTable();
                }
                return Conv::Ok;
            }
            if (luaType != (isFunction ? LUA_TFUNCTION : LUA_TTABLE)) return Mismatch(L, idx, type, message);
            // luaL_ref pops its argument, so a copy is referenced and the stack is left as it was.
            // The registry entry keeps the function or table reachable after the script drops it.
            lua_pushvalue(L, idx);
            auto ref =
                std::make_shared<script_detail::LuaRef>(ImplOf(L).link, luaL_ref(L, LUA_REGISTRYINDEX));
            if (isFunction) {
                *static_cast<LuaFunction*>(out) = LuaFunction(std::move(ref));
            } else {
                *static_cast<LuaTable*>(out) = LuaTable(std::move(ref));
            }
            return Conv::Ok;
        }
    }
    return Mismatch(L, idx, type, message);
}

// Rates how well an argument fits a parameter without converting it: 2 for an exact fit, 1 for an
// acceptable one, 0 for none. The integer 3 scores 2 for Int32 and 1 for Float, 3.0 scores the
// reverse, and 3.5 scores 0 for Int32. It is stricter than ToNative about strings, as "3" scores 0
// for numbers, and it doesn't check integer ranges.
int MatchScore(lua_State* L, int idx, const TypeDesc& type) {
    const int luaType = lua_type(L, idx);
    switch (type.kind) {
        case TypeKind::Bool:
            return luaType == LUA_TBOOLEAN ? 2 : 0;
        case TypeKind::Int8:
        case TypeKind::Int16:
        case TypeKind::Int32:
        case TypeKind::Int64:
        case TypeKind::UInt8:
        case TypeKind::UInt16:
        case TypeKind::UInt32:
        case TypeKind::UInt64:
        case TypeKind::Enum: {
            if (luaType != LUA_TNUMBER) return 0;
            if (lua_isinteger(L, idx)) return 2;
            int isInteger = 0;
            lua_tointegerx(L, idx, &isInteger);
            return isInteger ? 1 : 0;
        }
        case TypeKind::Float:
        case TypeKind::Double:
            if (luaType != LUA_TNUMBER) return 0;
            return lua_isinteger(L, idx) ? 1 : 2;
        case TypeKind::String:
        case TypeKind::Bytes:
            return luaType == LUA_TSTRING ? 2 : 0;
        case TypeKind::Value:
        case TypeKind::Object:
        case TypeKind::Handle:
        case TypeKind::Shared: {
            // nil fits a nullable object parameter only weakly. A Value has no null state, so nil
            // never matches it.
            if (luaType == LUA_TNIL) return type.kind == TypeKind::Value || type.nonNull ? 0 : 1;
            const ClassInfo* cls = type.Class();
            const Box* box = ToBox(L, idx);
            // Liveness is left out on purpose of the score: a destroyed object still matches by
            // class, and the conversion afterwards can report it as destroyed.
            if (!cls || !box || !box->cls->IsA(*cls)) return 0;
            if (type.kind == TypeKind::Handle && box->kind != BoxKind::Handle) return 0;
            return box->cls == cls ? 2 : 1;
        }
        case TypeKind::List:
        case TypeKind::Map:
            return luaType == LUA_TTABLE ? 2 : 0;
        case TypeKind::LuaTable:
            return luaType == LUA_TTABLE ? 2 : luaType == LUA_TNIL ? 1 : 0;
        case TypeKind::LuaFunction:
            return luaType == LUA_TFUNCTION ? 2 : luaType == LUA_TNIL ? 1 : 0;
        default:
            return 0;
    }
}

// Names types as a script author knows them, so all integer, floating-point and enum kinds fall to
// "number" at the end.
std::string ExpectedName(const TypeDesc& type) {
    switch (type.kind) {
        case TypeKind::Bool:
            return "boolean";
        case TypeKind::String:
        case TypeKind::CString:
        case TypeKind::Bytes:
            return "string";
        case TypeKind::Value:
        case TypeKind::Object:
        case TypeKind::Handle:
        case TypeKind::Shared: {
            const ClassInfo* cls = type.Class();
            return cls ? cls->name() : "object";
        }
        case TypeKind::List:
        case TypeKind::Map:
        case TypeKind::LuaTable:
            return "table";
        case TypeKind::LuaFunction:
            return "function";
        case TypeKind::Void:
            return "nothing";
        default:
            return "number";
    }
}

// Gives a box its class name, where Lua alone would say only "userdata".
std::string TypeNameAt(lua_State* L, int idx) {
    if (const Box* box = ToBox(L, idx)) return box->cls->name();
    return luaL_typename(L, idx);
}

// Copies nil, booleans, numbers and strings by value. Everything else is kept as a registry
// reference, so the LuaValue refers to the same table or function and sees later changes to it.
// Integers and floats stay distinct, so 3 and 3.0 don't merge.
LuaValue ToLuaValue(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE:
            return LuaValue();
        case LUA_TBOOLEAN:
            return LuaValue::Boolean(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) return LuaValue::Integer(lua_tointeger(L, idx));
            return LuaValue::Number(lua_tonumber(L, idx));
        case LUA_TSTRING: {
            std::size_t size = 0;
            const char* s = lua_tolstring(L, idx, &size);
            return LuaValue::String(std::string(s, size));
        }
        default: {
            const int t = lua_type(L, idx);
            // Threads and light userdata end up as Other.
            const LuaValue::Type type = t == LUA_TTABLE      ? LuaValue::Type::Table
                                        : t == LUA_TFUNCTION ? LuaValue::Type::Function
                                        : t == LUA_TUSERDATA ? LuaValue::Type::Userdata
                                                             : LuaValue::Type::Other;
            lua_pushvalue(L, idx);
            auto ref =
                std::make_shared<script_detail::LuaRef>(ImplOf(L).link, luaL_ref(L, LUA_REGISTRYINDEX));
            return LuaValue::Reference(type, std::move(ref));
        }
    }
}

}  // namespace tessary::lua_bridge
