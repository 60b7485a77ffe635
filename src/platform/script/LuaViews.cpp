// Views: in-place fields of boxed objects (PropertyInfo::inPlace; box layout in LuaBridge.h).
//
// Reading such a field gives one userdata per (owner, field), made on the first read and found again
// afterwards, so a field refreshed and read all the time (the event being dispatched) costs lookups
// and no allocation. The cache is a registry table with weak keys, the owner userdata, whose values
// are per-owner tables { [PropertyInfo*] = view }; a view holds its owner as its user value. The
// pair is an ephemeron: it goes once scripts hold neither the owner nor the view.
//
// A view resolves owner -> field -> object on every use, so it always stands for the field's current
// value (for a shared pointer, the object it points to now), and it can never point at freed memory:
// a destroyed owner or an empty pointer makes it raise like a destroyed object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"

namespace tessary::lua_bridge {
namespace {

const ViewOf& ViewPayload(const Box* view) {
    return *static_cast<const ViewOf*>(Payload(const_cast<Box*>(view)));
}

void PushViewCache(lua_State* L) {
    LuaEnv::Impl& impl = ImplOf(L);
    if (impl.viewCache != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, impl.viewCache);
        return;
    }
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    impl.viewCache = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Recently read views, by a hash of (owner, field): a weak-valued array in front of the cache, so
// reading the same field again costs two integer lookups. An entry is used only when the view it
// holds is the one for this owner and field; while a view exists its owner does too, so a match
// can never be a view of an owner that is gone and whose box address was reused.
constexpr int kMemoSlots = 64;

void PushViewMemo(lua_State* L) {
    LuaEnv::Impl& impl = ImplOf(L);
    if (impl.viewMemo != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, impl.viewMemo);
        return;
    }
    lua_createtable(L, kMemoSlots, 0);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    impl.viewMemo = luaL_ref(L, LUA_REGISTRYINDEX);
}

lua_Integer MemoSlot(const Box* owner, const PropertyInfo& p) {
    const auto mix = reinterpret_cast<std::uintptr_t>(owner) / alignof(std::max_align_t) * 31u +
                     reinterpret_cast<std::uintptr_t>(&p) / alignof(PropertyInfo);
    return static_cast<lua_Integer>(mix % kMemoSlots) + 1;
}

}  // namespace

void* ViewObject(const Box* view, std::shared_ptr<void>* keep) {
    const ViewOf& v = ViewPayload(view);
    const Box* owner = v.owner;
    const ClassInfo& fieldOwner = *v.field->owner;
    const bool shared = v.field->type->kind == TypeKind::Shared;
    void* self;
    if (owner->kind == BoxKind::View) {
        self = ViewObject(owner, keep);
        if (self && owner->cls != &fieldOwner) self = owner->cls->CastTo(self, fieldOwner);
    } else {
        self = BoxObject(owner, fieldOwner);
        // A value inside an object a box owns lives as long as that ownership.
        if (keep && self && !shared && owner->kind == BoxKind::Shared)
            *keep = *static_cast<const std::shared_ptr<void>*>(Payload(const_cast<Box*>(owner)));
    }
    if (!self) return nullptr;
    void* field = v.field->address(v.field->member, self);
    if (!shared) return field;
    void* object = v.field->type->sharedGet(field);
    if (keep && object) *keep = v.field->type->sharedOwner(field);
    return object;
}

std::string EmptyViewMessage(const Box* view) {
    const ViewOf& v = ViewPayload(view);
    if (!BoxAlive(v.owner)) return DestroyedMessage(v.owner);
    return "attempt to use an empty " + v.field->owner->name() + "." + v.field->name + " (it holds no " +
           view->cls->name() + " now)";
}

int PushView(lua_State* L, int ownerIndex, const PropertyInfo& p) {
    ownerIndex = lua_absindex(L, ownerIndex);
    const Box* owner = ToBox(L, ownerIndex);
    void* self = owner ? BoxObject(owner, *p.owner) : nullptr;
    if (!self) {
        lua_protected::PushText(L, owner ? DestroyedMessage(owner) : "bad self for member access");
        return -1;
    }
    const ClassInfo* cls = p.type->Class();
    void* field = p.address(p.member, self);
    if (!cls || (p.type->kind == TypeKind::Shared && !p.type->sharedGet(field))) {
        lua_pushnil(L);
        return 1;
    }
    const lua_Integer slot = MemoSlot(owner, p);
    PushViewMemo(L);
    if (lua_rawgeti(L, -1, slot) == LUA_TUSERDATA) {
        const Box* view = ToBox(L, -1);
        if (view && view->kind == BoxKind::View && ViewPayload(view).owner == owner &&
            ViewPayload(view).field == &p) {
            lua_remove(L, -2);
            return 1;
        }
    }
    lua_pop(L, 1);
    // memo; then the cache and the owner's table of views
    PushViewCache(L);
    lua_pushvalue(L, ownerIndex);
    if (lua_rawget(L, -2) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        lua_pushvalue(L, ownerIndex);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    // memo, cache, per-owner table
    if (lua_rawgetp(L, -1, &p) != LUA_TUSERDATA) {
        lua_pop(L, 1);
        auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box) + sizeof(ViewOf), 1));
        box->magic = kBoxMagic;
        box->kind = BoxKind::View;
        box->live = true;
        box->cls = cls;
        box->ptr = nullptr;
        *static_cast<ViewOf*>(Payload(box)) = ViewOf{owner, &p};
        lua_pushvalue(L, ownerIndex);
        lua_setiuservalue(L, -2, 1);
        PushMetatable(L, *cls);
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, &p);
    }
    // memo, cache, per-owner table, view
    lua_replace(L, -3);
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, slot);
    lua_remove(L, -2);
    return 1;
}

}  // namespace tessary::lua_bridge
