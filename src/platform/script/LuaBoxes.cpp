// The userdata boxes of native instances (layout in LuaBridge.h): making them, finding the object
// a box holds, and the identity caches that keep one object one userdata.
//
//   handle boxes   cached per handle family root, keyed by the packed (index, generation)
//   raw / shared   cached in one table keyed by the object's address (a light userdata)
//   value boxes    never cached: each push is a copy
//   views          cached per owner userdata and field (LuaViews.cpp)
//
// The caches are weak-valued tables in the registry, made on first use.
#include <new>
#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/script/LuaBridge.h"

namespace tessary::lua_bridge {
namespace {

// The weak-valued cache table behind a registry reference, created on first use; pushed.
void PushCache(lua_State* L, int& ref) {
    if (ref != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// The cached box at the top (a cache hit) serves `cls` when it boxes the same class, a derived one, or
// a base (then it is upgraded to cls). An unrelated class at the same address (a record and its first
// member) gets its own box.
bool ReuseCachedBox(lua_State* L, const ClassInfo& cls, bool owning) {
    auto* box = static_cast<Box*>(lua_touserdata(L, -1));
    // An owning push must not be served by a box that does not own the object.
    if (owning && box->kind != BoxKind::Shared) return false;
    if (box->cls->IsA(cls)) return true;
    if (!cls.IsA(*box->cls)) return false;
    box->cls = &cls;
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    return true;
}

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

}  // namespace

Box* ToBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) < sizeof(Box)) return nullptr;
    auto* box = static_cast<Box*>(lua_touserdata(L, idx));
    return box->magic == kBoxMagic ? box : nullptr;
}

bool BoxAlive(const Box* box) {
    if (box->kind == BoxKind::View) return ViewObject(box) != nullptr;
    if (box->kind != BoxKind::Handle) return box->kind == BoxKind::Raw || box->live;
    const ObjectHandleTraits* traits = box->cls->handleTraits();
    return traits && traits->resolve(box->handle) != nullptr;
}

void* BoxObject(const Box* box, const ClassInfo& target) {
    void* object;
    if (box->kind == BoxKind::Handle) {
        const ClassInfo* root = box->cls->handleRoot();
        void* resolved = root ? root->handleTraits()->resolve(box->handle) : nullptr;
        if (!resolved) return nullptr;
        object = box->cls->CastFrom(resolved, *root);
    } else if (box->kind == BoxKind::View) {
        object = ViewObject(box);
        if (!object) return nullptr;
    } else {
        if (!box->live && box->kind != BoxKind::Raw) return nullptr;
        object = box->ptr;
    }
    return box->cls == &target ? object : box->cls->CastTo(object, target);
}

std::string DestroyedMessage(const Box* box) {
    if (box->kind == BoxKind::View) return EmptyViewMessage(box);
    std::string_view name;
    if (box->kind == BoxKind::Handle) {
        const ObjectHandleTraits* traits = box->cls->handleTraits();
        if (traits && traits->deadTypeName) name = traits->deadTypeName(box->handle);
    }
    if (name.empty()) name = box->cls->name();
    return "attempt to use a destroyed " + std::string(name);
}

Box* NewValueBox(lua_State* L, const ClassInfo& cls) {
    Box* box = NewBox(L, cls.selfType()->size, BoxKind::Value, cls);
    box->ptr = Payload(box);
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    return box;
}

void PushHandle(lua_State* L, const ClassInfo& cls, ObjectHandle handle) {
    const ClassInfo* root = cls.handleRoot();
    void* object = root && !handle.IsNull() ? root->handleTraits()->resolve(handle) : nullptr;
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const ObjectHandleTraits* traits = root->handleTraits();
    const ClassInfo* dynamic = traits->dynamicClass ? traits->dynamicClass(object) : nullptr;
    if (!dynamic || !dynamic->IsA(cls)) dynamic = &cls;

    LuaEnv::Impl& impl = ImplOf(L);
    if (impl.handleCaches.size() <= root->id()) impl.handleCaches.resize(root->id() + 1, LUA_NOREF);
    PushCache(L, impl.handleCaches[root->id()]);
    const auto key = static_cast<lua_Integer>(handle.Packed());
    if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
        auto* box = static_cast<Box*>(lua_touserdata(L, -1));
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
    lua_rawseti(L, -3, key);
    lua_remove(L, -2);
}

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
        box->live = true;
        return;
    }
    LuaEnv::Impl& impl = ImplOf(L);
    PushCache(L, impl.pointerCache);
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

void PushShared(lua_State* L, const ClassInfo& cls, const TypeDesc& type, const void* value) {
    void* object = type.sharedGet(value);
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
    // The finaliser is in place before the box owns anything, and the owner is copied straight into
    // the box (no temporary lives while Lua allocates): a memory error leaves nothing to release.
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
    new (Payload(box)) std::shared_ptr<void>(type.sharedOwner(value));
    box->ptr = object;
    box->live = true;
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

}  // namespace tessary::lua_bridge
