// Per-class metatables, class tables under `native`, and the metamethod thunks.
//
// Every lua_CFunction here is installed through CatchAll (LuaProtected.h), so a C++ exception never
// crosses Lua's frames. Pushes made while a C++ object is alive (a property value in its slot, an
// error text) are protected; table building (metatables, class tables) keeps no C++ object alive.
#include <exception>
#include <new>
#include <string>

#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/EnumInfo.h"
#include "platform/reflect/Variant.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"
#include "platform/script/LuaStackGuard.h"

namespace tessary::lua_bridge {
namespace {

constexpr const char* kArithmeticEvents[] = {"__add",  "__sub", "__mul", "__div", "__mod",    "__pow",
                                             "__idiv", "__unm", "__lt",  "__le",  "__concat", "__len"};

using lua_protected::CatchAll;

// Messages are pushed while their strings are alive.
void PushMessage(lua_State* L, const std::string& s) { lua_protected::PushText(L, s); }

std::string Qualified(const PropertyInfo& p) { return p.owner->name() + "." + p.name; }

void EnsureSlots(LuaEnv::Impl& impl, const ClassInfo& cls) {
    const std::size_t n = std::max<std::size_t>(cls.id() + 1, ClassRegistry::Instance().Classes().size());
    if (impl.metatables.size() < n) {
        impl.metatables.resize(n, LUA_NOREF);
        impl.members.resize(n, LUA_NOREF);
        impl.classTables.resize(n, LUA_NOREF);
    }
}

// Reads a string property and holds the text for PushHeldText (its storage is gone on return).
void GetIntoHeldText(const PropertyInfo& p, void* self) {
    alignas(std::string) unsigned char storage[sizeof(std::string)];
    p.get(p.member, self, storage);
    auto* text = std::launder(reinterpret_cast<std::string*>(storage));
    HoldResultText(std::move(*text));
    text->~basic_string();
}

// Pushes the value of a property (self null for statics). -1 with a message on failure. Fields and
// value boxes are pushed directly (nothing of ours is alive then), strings through the held text,
// other values from a slot, under protection.
int GetProperty(lua_State* L, const Box* box, const PropertyInfo& p) {
    const int top = lua_gettop(L);
    try {
        void* self = nullptr;
        if (!p.isStatic) {
            self = BoxObject(box, *p.owner);
            if (!self) {
                PushMessage(L, DestroyedMessage(box));
                return -1;
            }
        }
        if (p.isField) {
            PushNative(L, *p.type, p.address(p.member, self));
            return 1;
        }
        const ClassInfo* valueClass = p.type->kind == TypeKind::Value ? p.type->Class() : nullptr;
        if (valueClass && valueClass->selfType()) {
            Box* out = NewValueBox(L, *valueClass);
            p.get(p.member, self, out->ptr);
            out->live = true;
            return 1;
        }
        const TypeDesc& type = *p.type;
        if (type.kind == TypeKind::String) {
            GetIntoHeldText(p, self);
            PushHeldText(L);
            return 1;
        }
        alignas(16) unsigned char inlineSlot[64];
        void* slot =
            type.size <= sizeof inlineSlot ? inlineSlot : ::operator new(type.size, std::align_val_t(16));
        struct Release {
            const TypeDesc& type;
            void* slot;
            void* heapSlot;
            bool constructed = false;
            ~Release() {
                if (constructed && !type.trivial) type.destroy(slot);
                if (heapSlot) ::operator delete(heapSlot, std::align_val_t(16));
            }
        } release{type, slot, slot == inlineSlot ? nullptr : slot};
        p.get(p.member, self, slot);
        release.constructed = true;
        // The slot is alive while its value is copied into Lua.
        return PushNativeProtected(L, type, slot) ? 1 : -1;
    } catch (const std::exception& e) {
        lua_settop(L, top);
        PushMessage(L, lua_protected::InContext(Qualified(p), e.what()));
    } catch (...) {
        lua_settop(L, top);
        PushMessage(L, Qualified(p) + ": unknown native exception");
    }
    return -1;
}

// Assigns the value at valueIndex to a property. 0, or -1 with a message.
int SetProperty(lua_State* L, const Box* box, const PropertyInfo& p, int valueIndex) {
    const int top = lua_gettop(L);
    try {
        if (p.readOnly || !p.set) {
            PushMessage(L, "cannot assign to read-only property '" + Qualified(p) + "'");
            return -1;
        }
        void* self = nullptr;
        if (!p.isStatic) {
            self = BoxObject(box, *p.owner);
            if (!self) {
                PushMessage(L, DestroyedMessage(box));
                return -1;
            }
        }
        std::string message;
        Conv c;
        if (p.isField && p.type->trivial) {
            // Scalars are written only once fully converted, so the field is never half-set.
            c = ToNative(L, valueIndex, *p.type, p.address(p.member, self), message);
        } else {
            Variant value(*p.type);
            c = ToNative(L, valueIndex, *p.type, value.data(), message);
            if (c == Conv::Ok) p.set(p.member, self, value.data());
        }
        if (c == Conv::Bad) message = "bad argument #1 to '" + Qualified(p) + "' (" + message + ")";
        if (c != Conv::Ok) {
            PushMessage(L, message);
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        lua_settop(L, top);
        PushMessage(L, lua_protected::InContext(Qualified(p), e.what()));
    } catch (...) {
        lua_settop(L, top);
        PushMessage(L, Qualified(p) + ": unknown native exception");
    }
    return -1;
}

int OperatorThunk(lua_State* L) {
    const auto* g = static_cast<const MethodGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Unary events (__unm, __len) receive their operand twice.
    if (lua_toboolean(L, lua_upvalueindex(2))) lua_settop(L, 1);
    TESSARY_LUA_STACK_MARK(L);
    const int results = InvokeGroup(L, *g, 0, 1, 0);
    TESSARY_LUA_STACK_EXPECT(L, g->qualifiedName.c_str(), results);
    if (results < 0) return RaiseError(L);
    return results;
}

// __eq: engine objects are equal only when both are alive and name the same object; values use the
// class's __eq operator when it has one for these operands; anything else compares identities.
int EqThunk(lua_State* L) {
    lua_settop(L, 2);
    const Box* a = ToBox(L, 1);
    const Box* b = ToBox(L, 2);
    if (!a || !b) {
        lua_pushboolean(L, 0);
        return 1;
    }
    if (a->kind == BoxKind::Handle || b->kind == BoxKind::Handle) {
        const bool same = a->kind == b->kind && a->cls->handleRoot() == b->cls->handleRoot() &&
                          a->handle == b->handle && BoxAlive(a);
        lua_pushboolean(L, same);
        return 1;
    }
    const auto* g = static_cast<const MethodGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (g) {
        bool applicable = false;
        for (const MethodInfo& m : g->overloads) {
            if (m.Arity() == 2 && MatchScore(L, 1, *m.params[0]) && MatchScore(L, 2, *m.params[1]))
                applicable = true;
        }
        if (applicable) {
            TESSARY_LUA_STACK_MARK(L);
            const int results = InvokeGroup(L, *g, 0, 1, 0);
            TESSARY_LUA_STACK_EXPECT(L, "__eq", results);
            if (results < 0) return RaiseError(L);
            return results;
        }
        lua_pushboolean(L, 0);
        return 1;
    }
    // Boxes of one object (a view and the object's own box, say) are equal.
    void* objectA = BoxObject(a, *a->cls);
    lua_pushboolean(L, objectA && objectA == BoxObject(b, *b->cls));
    return 1;
}

int ToStringThunk(lua_State* L) {
    lua_settop(L, 1);
    const auto* g = static_cast<const MethodGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    const Box* box = ToBox(L, 1);
    if (g && box && BoxAlive(box)) {
        TESSARY_LUA_STACK_MARK(L);
        const int results = InvokeGroup(L, *g, 0, 1, 0);
        TESSARY_LUA_STACK_EXPECT(L, "__tostring", results);
        if (results < 0) return RaiseError(L);
        return results;
    }
    if (!box) {
        lua_pushliteral(L, "?");
    } else if (!BoxAlive(box)) {
        lua_pushfstring(L, "%s (destroyed)", box->cls->name().c_str());
    } else if (box->kind == BoxKind::Handle) {
        lua_pushfstring(L, "%s: %d:%d", box->cls->name().c_str(), static_cast<int>(box->handle.index),
                        static_cast<int>(box->handle.generation));
    } else {
        lua_pushfstring(L, "%s: %p", box->cls->name().c_str(), BoxObject(box, *box->cls));
    }
    return 1;
}

int GcThunk(lua_State* L) {
    Box* box = ToBox(L, 1);
    if (!box || !box->live) return 0;
    box->live = false;
    try {
        if (box->kind == BoxKind::Shared) {
            static_cast<std::shared_ptr<void>*>(Payload(box))->~shared_ptr();
        } else if (box->kind == BoxKind::Value && box->cls->selfType() && !box->cls->selfType()->trivial) {
            box->cls->selfType()->destroy(box->ptr);
        }
    } catch (...) {
        // A destructor that throws cannot be reported from a finaliser; the object is gone either way.
    }
    return 0;
}

int RaiseDestroyed(lua_State* L, const Box* box) {
    PushMessage(L, DestroyedMessage(box));
    return RaiseError(L);
}

// __index of instances: upvalue 1 is the class's members table. Method lookups return the cached
// closure; properties (light userdata) are read through the class description.
int IndexThunk(lua_State* L) {
    lua_pushvalue(L, 2);
    const int t = lua_rawget(L, lua_upvalueindex(1));
    if (t != LUA_TLIGHTUSERDATA) return 1;  // a method closure, or nil
    const Box* box = ToBox(L, 1);
    if (!box)
        return luaL_error(L, "bad self for member access (native object expected, got %s)",
                          luaL_typename(L, 1));
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    TESSARY_LUA_STACK_MARK(L);
    int results = 0;
    void* self = p->isField && !p->inPlace ? BoxObject(box, *p->owner) : nullptr;
    if (self && FastPush(L, *p->type, p->address(p->member, self))) {
        results = 1;
    } else if (p->inPlace) {
        results = PushView(L, 1, *p);
    } else {
        results = GetProperty(L, box, *p);
    }
    TESSARY_LUA_STACK_EXPECT(L, p->name.c_str(), results);
    if (results < 0) return RaiseError(L);
    return 1;
}

// __index of engine objects: every access first checks that the object is alive.
int HandleIndexThunk(lua_State* L) {
    const Box* box = ToBox(L, 1);
    if (!box)
        return luaL_error(L, "bad self for member access (native object expected, got %s)",
                          luaL_typename(L, 1));
    if (!BoxAlive(box)) return RaiseDestroyed(L, box);
    lua_pushvalue(L, 2);
    const int t = lua_rawget(L, lua_upvalueindex(1));
    if (t != LUA_TLIGHTUSERDATA) return 1;
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    TESSARY_LUA_STACK_MARK(L);
    const int results = p->inPlace ? PushView(L, 1, *p) : GetProperty(L, box, *p);
    TESSARY_LUA_STACK_EXPECT(L, p->name.c_str(), results);
    if (results < 0) return RaiseError(L);
    return 1;
}

int NewIndexThunk(lua_State* L) {
    const Box* box = ToBox(L, 1);
    if (!box)
        return luaL_error(L, "bad self for member access (native object expected, got %s)",
                          luaL_typename(L, 1));
    if (box && box->kind == BoxKind::Handle && !BoxAlive(box)) return RaiseDestroyed(L, box);
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    const int t = lua_rawget(L, lua_upvalueindex(1));
    if (t != LUA_TLIGHTUSERDATA) {
        lua_pop(L, 1);
        const char* key = lua_tostring(L, 2);
        lua_pushfstring(L, "cannot set unknown member '%s' of '%s'", key ? key : luaL_typename(L, 2),
                        box->cls->name().c_str());
        return RaiseError(L);
    }
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // A writable scalar field takes a value that converts directly in place (the conversion writes
    // only once it succeeded); anything else, errors included, goes the general way.
    if (p->isField && p->set && !p->readOnly && p->type->trivial) {
        if (void* self = BoxObject(box, *p->owner)) {
            if (FastToNative(L, 3, p->type->kind, p->address(p->member, self))) return 0;
        }
    }
    TESSARY_LUA_STACK_MARK(L);
    const int results = SetProperty(L, box, *p, 3);
    TESSARY_LUA_STACK_EXPECT(L, p->name.c_str(), results);
    if (results < 0) return RaiseError(L);
    return 0;
}

// __index / __newindex of class tables: upvalue 1 is the static properties table.
int StaticIndexThunk(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 1;
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    TESSARY_LUA_STACK_MARK(L);
    const int results = GetProperty(L, nullptr, *p);
    TESSARY_LUA_STACK_EXPECT(L, p->name.c_str(), results);
    if (results < 0) return RaiseError(L);
    return 1;
}

int StaticNewIndexThunk(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
        lua_pop(L, 1);
        const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
        const char* key = lua_tostring(L, 2);
        lua_pushfstring(L, "cannot set unknown static member '%s' of '%s'", key ? key : luaL_typename(L, 2),
                        cls->name().c_str());
        return RaiseError(L);
    }
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    TESSARY_LUA_STACK_MARK(L);
    const int results = SetProperty(L, nullptr, *p, 3);
    TESSARY_LUA_STACK_EXPECT(L, p->name.c_str(), results);
    if (results < 0) return RaiseError(L);
    return 0;
}

// native.IsNull(x): true for nil (or no value) and for destroyed engine objects.
int IsNullThunk(lua_State* L) {
    const Box* box = ToBox(L, 1);
    lua_pushboolean(L, lua_isnoneornil(L, 1) || (box && !BoxAlive(box)));
    return 1;
}

// __index of `native`: builds class and enumeration tables on first use.
int GroupIndexThunk(lua_State* L);

// Pushes what `native.<name>` is: a class table, an enumeration table, a group table for the prefix
// of dotted class names, or nil.
void PushNativeName(lua_State* L, std::string_view name) {
    const ClassRegistry& registry = ClassRegistry::Instance();
    if (const ClassInfo* cls = registry.FindClass(name)) {
        PushClassTable(L, *cls);
    } else if (const EnumInfo* e = registry.FindEnum(name)) {
        PushEnumTable(L, *e);
    } else if (registry.HasNestedNames(name)) {
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushcclosure(L, &CatchAll<&GroupIndexThunk>, 1);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
    } else {
        lua_pushnil(L);
    }
}

// __index of `native` and of its group tables: resolves the name once and caches it in the table. The
// full name is built as a Lua string (group prefix "." key), so no C++ string is alive while the
// tables are pushed.
int ResolveAndCache(lua_State* L, bool grouped) {
    lua_settop(L, 2);
    if (lua_type(L, 2) != LUA_TSTRING) {
        lua_pushnil(L);
        return 1;
    }
    if (grouped) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushliteral(L, ".");
        lua_pushvalue(L, 2);
        lua_concat(L, 3);
    } else {
        lua_pushvalue(L, 2);
    }
    std::size_t size = 0;
    const char* name = lua_tolstring(L, 3, &size);
    PushNativeName(L, std::string_view(name, size));
    if (lua_isnil(L, -1)) return 1;
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

int GroupIndexThunk(lua_State* L) { return ResolveAndCache(L, true); }

int NativeIndexThunk(lua_State* L) { return ResolveAndCache(L, false); }

void PushMembers(lua_State* L, const ClassInfo& cls) {
    LuaEnv::Impl& impl = ImplOf(L);
    EnsureSlots(impl, cls);
    if (impl.members[cls.id()] == LUA_NOREF) {
        PushMetatable(L, cls);
        lua_pop(L, 1);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, impl.members[cls.id()]);
}

// The group a class (or its nearest base) registers for an operator event, or null.
const MethodGroup* FindOperator(const ClassInfo& cls, std::string_view name) {
    for (const ClassInfo* c = &cls; c; c = c->base()) {
        for (const auto& g : c->operators()) {
            if (g->name == name) return g.get();
        }
    }
    return nullptr;
}

// The static functions, static properties and enumerations of cls and its bases (bases first, so a
// redeclaration replaces the base's entry) into the class table and the statics table.
void AddStatics(lua_State* L, const ClassInfo& cls, int table, int statics) {
    if (const ClassInfo* base = cls.base()) AddStatics(L, *base, table, statics);
    for (const auto& g : cls.staticMethods()) {
        if (!(g->usage & kUsageScript)) continue;
        lua_pushlstring(L, g->name.data(), g->name.size());
        if (g->raw) {
            // A function that works on the stack itself (ClassBuilder::RawStaticMethod).
            lua_pushcfunction(L, g->raw);
        } else {
            lua_pushlightuserdata(L, g.get());
            lua_pushcclosure(L, &StaticThunk, 1);
        }
        lua_rawset(L, table);
    }
    for (const auto& p : cls.staticProperties()) {
        if (!p->Has(kUsageScript)) continue;
        lua_pushlstring(L, p->name.data(), p->name.size());
        lua_pushlightuserdata(L, p.get());
        lua_rawset(L, statics);
    }
    for (const EnumInfo* e : cls.enums()) {
        lua_pushlstring(L, e->name().data(), e->name().size());
        PushEnumTable(L, *e);
        lua_rawset(L, table);
    }
}

void SetClosure(lua_State* L, const char* name, lua_CFunction fn, const void* upvalue) {
    if (upvalue) {
        lua_pushlightuserdata(L, const_cast<void*>(upvalue));
    } else {
        lua_pushnil(L);
    }
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
}

}  // namespace

void BuildMetatable(lua_State* L, const ClassInfo& cls) {
    LuaEnv::Impl& impl = ImplOf(L);
    EnsureSlots(impl, cls);
    if (impl.metatables[cls.id()] != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, impl.metatables[cls.id()]);
        return;
    }
    lua_checkstack(L, 8);
    // Members: the base's first, then this class's (a redeclaration replaces the base's entry).
    lua_newtable(L);
    const int members = lua_gettop(L);
    if (const ClassInfo* base = cls.base()) {
        PushMembers(L, *base);
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, members);
        }
        lua_pop(L, 1);
    }
    for (const auto& p : cls.properties()) {
        if (!p->Has(kUsageScript)) continue;
        lua_pushlstring(L, p->name.data(), p->name.size());
        lua_pushlightuserdata(L, p.get());
        lua_rawset(L, members);
    }
    for (const auto& g : cls.methods()) {
        if (!(g->usage & kUsageScript)) continue;
        lua_pushlstring(L, g->name.data(), g->name.size());
        lua_pushlightuserdata(L, g.get());
        lua_pushcclosure(L, &MethodThunk, 1);
        lua_rawset(L, members);
    }
    lua_pushvalue(L, members);
    // A members table left by an attempt that a memory error cut short is replaced.
    const int stale = impl.members[cls.id()];
    impl.members[cls.id()] = luaL_ref(L, LUA_REGISTRYINDEX);
    if (stale != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, stale);

    lua_createtable(L, 0, 8);
    lua_pushlstring(L, cls.name().data(), cls.name().size());
    lua_setfield(L, -2, "__name");
    // Without instance properties, __index is the members table itself: method lookups stay in
    // the VM. Engine objects always go through the liveness check.
    bool hasProperties = false;
    for (const ClassInfo* c = &cls; c && !hasProperties; c = c->base()) {
        for (const auto& p : c->properties()) hasProperties = hasProperties || p->Has(kUsageScript);
    }
    lua_pushvalue(L, members);
    if (cls.handleRoot()) {
        lua_pushcclosure(L, &CatchAll<&HandleIndexThunk>, 1);
    } else if (hasProperties) {
        lua_pushcclosure(L, &CatchAll<&IndexThunk>, 1);
    }
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, members);
    lua_pushcclosure(L, &CatchAll<&NewIndexThunk>, 1);
    lua_setfield(L, -2, "__newindex");
    for (const char* event : kArithmeticEvents) {
        const MethodGroup* g = FindOperator(cls, event);
        if (!g) continue;
        lua_pushlightuserdata(L, const_cast<MethodGroup*>(g));
        lua_pushboolean(L, std::string_view(event) == "__unm" || std::string_view(event) == "__len");
        lua_pushcclosure(L, &CatchAll<&OperatorThunk>, 2);
        lua_setfield(L, -2, event);
    }
    SetClosure(L, "__eq", &CatchAll<&EqThunk>, FindOperator(cls, "__eq"));
    SetClosure(L, "__tostring", &CatchAll<&ToStringThunk>, FindOperator(cls, "__tostring"));
    const bool needsGc = cls.kind() == ClassKind::Value ? cls.selfType() && !cls.selfType()->trivial
                                                        : cls.handleRoot() == nullptr;
    if (needsGc) {
        lua_pushcfunction(L, &CatchAll<&GcThunk>);
        lua_setfield(L, -2, "__gc");
    }
    lua_remove(L, members);
    lua_pushvalue(L, -1);
    impl.metatables[cls.id()] = luaL_ref(L, LUA_REGISTRYINDEX);
}

void PushEnumTable(lua_State* L, const EnumInfo& info) {
    lua_createtable(L, 0, static_cast<int>(info.values().size()));
    for (const auto& [name, value] : info.values()) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushinteger(L, value);
        lua_rawset(L, -3);
    }
}

void PushClassTable(lua_State* L, const ClassInfo& cls) {
    LuaEnv::Impl& impl = ImplOf(L);
    EnsureSlots(impl, cls);
    if (impl.classTables[cls.id()] != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, impl.classTables[cls.id()]);
        return;
    }
    lua_checkstack(L, 8);
    lua_newtable(L);
    const int table = lua_gettop(L);
    // Instance methods are reachable as Class.Method(obj, ...) too; statics take precedence.
    PushMembers(L, cls);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, table);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);

    lua_newtable(L);
    const int statics = lua_gettop(L);
    AddStatics(L, cls, table, statics);

    lua_createtable(L, 0, 4);
    lua_pushliteral(L, "native.");
    lua_pushlstring(L, cls.name().data(), cls.name().size());
    lua_concat(L, 2);
    lua_setfield(L, -2, "__name");
    lua_pushvalue(L, statics);
    lua_pushcclosure(L, &CatchAll<&StaticIndexThunk>, 1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, statics);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
    lua_pushcclosure(L, &CatchAll<&StaticNewIndexThunk>, 2);
    lua_setfield(L, -2, "__newindex");
    if (const MethodGroup* ctors = cls.constructors()) {
        lua_pushlightuserdata(L, const_cast<MethodGroup*>(ctors));
        lua_pushcclosure(L, &ConstructThunk, 1);
        lua_setfield(L, -2, "__call");
    }
    lua_setmetatable(L, table);
    lua_pop(L, 1);  // statics
    lua_pushvalue(L, table);
    impl.classTables[cls.id()] = luaL_ref(L, LUA_REGISTRYINDEX);
}

void InstallNative(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, &CatchAll<&IsNullThunk>);
    lua_setfield(L, -2, "IsNull");
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CatchAll<&NativeIndexThunk>);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "native");
}

}  // namespace tessary::lua_bridge
