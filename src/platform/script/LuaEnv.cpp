#include "platform/script/LuaEnv.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "platform/log/Log.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"
#include "platform/script/LuaStackGuard.h"
#include "platform/trace/FrameTrace.h"

namespace tessary {
namespace {

using lua_bridge::ImplOf;
using lua_protected::CatchAll;

// The error object on top as text (protected calls leave strings; anything else is named).
const char* ErrorTextOnTop(lua_State* L) {
    return lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
}

}  // namespace

// Message handler of every protected call: the error text plus the Lua traceback. It runs with the
// memory cap lifted (CallScript restores the depth however the handler ends).
int lua_bridge::Traceback(lua_State* L) {
    ImplOf(L).scriptDepth = 0;
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            message = lua_tostring(L, -1);
        } else {
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}

namespace {

// The state's allocator: realloc/free with an account of the bytes held. While scripts run (a call
// from the framework into Lua) growth past the cap is refused, and Lua raises its memory error after
// an emergency collection. Shrinking and freeing never fail, as Lua requires.
void* Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) noexcept {
    auto* impl = static_cast<LuaEnv::Impl*>(ud);
    // Without a block, oldSize is a type tag, not a size.
    const std::size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        impl->memoryUsed -= held;
        return nullptr;
    }
    if (newSize > held && impl->memoryLimit != 0 && impl->scriptDepth > 0 &&
        impl->memoryUsed - held + newSize > impl->memoryLimit) {
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown) return nullptr;
    impl->memoryUsed = impl->memoryUsed - held + newSize;
    return grown;
}

// An error outside any protected call: Lua aborts after this returns; the log says why first.
int Panic(lua_State* L) {
    try {
        Log::Error(std::string("unprotected Lua error: ") + ErrorTextOnTop(L));
    } catch (...) {
        // Nothing more can be reported; Lua aborts next.
    }
    return 0;
}

// Lua warnings ("error in __gc" and warn()) go to the log; "@off" / "@on" switch them.
void Warn(void* ud, const char* message, int toContinue) noexcept {
    auto* impl = static_cast<LuaEnv::Impl*>(ud);
    try {
        impl->warnPending += message;
        if (toContinue) return;
        if (impl->warnPending == "@off") {
            impl->warnEnabled = false;
        } else if (impl->warnPending == "@on") {
            impl->warnEnabled = true;
        } else if (impl->warnEnabled && (impl->warnPending.empty() || impl->warnPending[0] != '@')) {
            Log::Warning("Lua warning: " + impl->warnPending);
        }
    } catch (...) {
        // A warning that cannot be kept is dropped.
    }
    impl->warnPending.clear();
}

// Pushes a loaded chunk's file name as require's second value; on failure replaces the chunk (just
// below) with the message. 2, or -1 with the message pushed.
int PushChunkFile(lua_State* L, const std::string& fileName) {
    if (lua_protected::Protect(L, 0, [&fileName](lua_State* s) {
            lua_pushlstring(s, fileName.data(), fileName.size());
        }) == LUA_OK) {
        return 2;
    }
    lua_remove(L, -2);
    return -1;
}

// The searcher installed before the file searchers: asks each custom loader in turn. The loaders'
// results are alive while the chunk is loaded, so what is pushed then is protected.
int Searcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    TESSARY_LUA_STACK_MARK(L);
    int results = 0;
    try {
        for (const LuaLoader& loader : ImplOf(L).loaders) {
            std::optional<LuaChunk> chunk = loader(name);
            if (!chunk) continue;
            const std::string chunkName = "@" + chunk->fileName;
            if (luaL_loadbuffer(L, chunk->bytes.data(), chunk->bytes.size(), chunkName.c_str()) != LUA_OK) {
                const std::string message = std::string("error loading module '") + name + "' from file '" +
                                            chunk->fileName + "':\n\t" + ErrorTextOnTop(L);
                lua_pop(L, 1);
                lua_protected::PushText(L, message);
                results = -1;
                break;
            }
            results = PushChunkFile(L, chunk->fileName);
            break;
        }
    } catch (const std::exception& e) {
        lua_settop(L, 1);
        lua_protected::PushText(L, std::string("error loading module '") + name + "': " + e.what());
        results = -1;
    } catch (...) {
        lua_settop(L, 1);
        lua_protected::PushText(L,
                                std::string("error loading module '") + name + "': unknown native exception");
        results = -1;
    }
    if (results == 0) {
        lua_pushfstring(L, "no custom loader provides '%s'", name);
        results = 1;
    }
    TESSARY_LUA_STACK_EXPECT(L, "require", results);
    if (results < 0) return lua_error(L);
    return results;
}

void InstallSearcher(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    // Insert at position 2: after the preload searcher, before the Lua and C file searchers.
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, &CatchAll<&Searcher>);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

}  // namespace

namespace lua_bridge {

bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string* error) {
    const int function = lua_gettop(L) - nargs;
    lua_pushcfunction(L, &CatchAll<&lua_bridge::Traceback>);
    lua_insert(L, function);
    const int status = CallScript(L, nargs, nresults, function);
    lua_remove(L, function);
    if (status == LUA_OK) return true;
    ReportCallError(L, error);
    return false;
}

void ReportCallError(lua_State* L, std::string* error) {
    std::string message = ErrorTextOnTop(L);
    lua_pop(L, 1);
    ++ImplOf(L).scriptErrors;
    Log::Error(message);
    if (error) *error = std::move(message);
}

}  // namespace lua_bridge

LuaEnv::LuaEnv() : impl_(std::make_unique<Impl>()) {
    lua_State* L = lua_newstate(&Allocate, impl_.get());
    if (!L) throw std::bad_alloc();
    lua_atpanic(L, &Panic);
    impl_->L = L;
    impl_->owner = this;
    impl_->link = std::make_shared<script_detail::LuaLink>();
    impl_->link->state = L;
    *static_cast<Impl**>(lua_getextraspace(L)) = impl_.get();
    static_assert(LUA_EXTRASPACE >= sizeof(void*));
    lua_setwarnf(L, &Warn, impl_.get());
    luaL_openlibs(L);
    InstallSearcher(L);
    lua_bridge::InstallNative(L);
}

LuaEnv::~LuaEnv() {
    // Finalisers run by lua_close may drop LuaFunction/LuaTable handles: with the link dead they
    // no longer touch the closing state.
    impl_->link->state = nullptr;
    lua_close(impl_->L);
}

lua_State* LuaEnv::state() const { return impl_->L; }

LuaEnv* LuaEnv::From(lua_State* L) { return ImplOf(L).owner; }

std::size_t LuaEnv::ScriptErrorCount() const { return impl_->scriptErrors; }

void LuaEnv::AddLoader(LuaLoader loader) { impl_->loaders.push_back(std::move(loader)); }

LuaResult LuaEnv::DoString(std::string_view code, std::string_view chunkName) {
    lua_State* L = impl_->L;
    LuaResult result;
    const int top = lua_gettop(L);
    const std::string name(chunkName);
    // Compiling counts as running the script: the memory cap applies (lua_load is protected itself).
    ++impl_->scriptDepth;
    const int loaded = luaL_loadbuffer(L, code.data(), code.size(), name.c_str());
    --impl_->scriptDepth;
    if (loaded != LUA_OK) {
        result.ok = false;
        result.error = ErrorTextOnTop(L);
        lua_settop(L, top);
        ++impl_->scriptErrors;
        Log::Error(result.error);
        return result;
    }
    bool ran = false;
    {
        const trace::Scope traced("script", name);
        ran = lua_bridge::ProtectedCall(L, 0, LUA_MULTRET, &result.error);
    }
    if (!ran) {
        result.ok = false;
        lua_settop(L, top);
        return result;
    }
    const int count = lua_gettop(L) - top;
    result.values.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) result.values.push_back(lua_bridge::ToLuaValue(L, top + i));
    lua_settop(L, top);
    return result;
}

LuaFunction LuaEnv::Compile(std::string_view code, std::string_view chunkName) {
    lua_State* L = impl_->L;
    const int top = lua_gettop(L);
    const std::string name(chunkName);
    ++impl_->scriptDepth;
    const int loaded = luaL_loadbuffer(L, code.data(), code.size(), name.c_str());
    --impl_->scriptDepth;
    if (loaded != LUA_OK) {
        ++impl_->scriptErrors;
        Log::Error(ErrorTextOnTop(L));
        lua_settop(L, top);
        return LuaFunction();
    }
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, top);
    if (ref == LUA_REFNIL || ref == LUA_NOREF) return LuaFunction();
    return LuaFunction(std::make_shared<script_detail::LuaRef>(impl_->link, ref));
}

// The globals below are reached under protection: native code run by a script may call them, and a
// memory error must not unwind its frames.

bool LuaEnv::SetGlobalErased(std::string_view name, const TypeDesc& type, const void* value) {
    lua_State* L = impl_->L;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 4)) return false;
    const int status = lua_protected::Protect(L, 0, [&](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushlstring(s, name.data(), name.size());
        lua_bridge::PushNative(s, type, value);
        lua_rawset(s, -3);
        lua_pop(s, 1);
    });
    if (status != LUA_OK) Log::ErrorF("SetGlobal {0}: {1}", name, ErrorTextOnTop(L));
    lua_settop(L, top);
    return status == LUA_OK;
}

namespace {

// Pushes globals[name] (nil when the name cannot be allocated).
void PushGlobal(lua_State* L, std::string_view name) {
    if (lua_protected::Protect(L, 0, [name](lua_State* s) {
            lua_rawgeti(s, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
            lua_pushlstring(s, name.data(), name.size());
            lua_rawget(s, -2);
            lua_remove(s, -2);
        }) != LUA_OK) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

}  // namespace

bool LuaEnv::GetGlobalErased(std::string_view name, const TypeDesc& type, void* out) const {
    lua_State* L = impl_->L;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 4)) return false;
    PushGlobal(L, name);
    std::string message;
    const bool ok = lua_bridge::ToNative(L, -1, type, out, message) == lua_bridge::Conv::Ok;
    lua_settop(L, top);
    return ok;
}

LuaValue LuaEnv::GetGlobalValue(std::string_view name) const {
    lua_State* L = impl_->L;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 4)) return LuaValue();
    PushGlobal(L, name);
    LuaValue value = lua_bridge::ToLuaValue(L, -1);
    lua_settop(L, top);
    return value;
}

LuaTable LuaEnv::NewTable() {
    lua_State* L = impl_->L;
    if (!lua_checkstack(L, 3)) return LuaTable();
    if (lua_protected::Protect(L, 0, [](lua_State* s) { lua_newtable(s); }) != LUA_OK) {
        lua_pop(L, 1);
        return LuaTable();
    }
    const int ref = lua_protected::Ref(L);
    if (ref == LUA_NOREF) return LuaTable();
    return LuaTable(std::make_shared<script_detail::LuaRef>(impl_->link, ref));
}

void LuaEnv::Tick() { lua_gc(impl_->L, LUA_GCSTEP, impl_->gcStep); }

void LuaEnv::SetGcStepSize(int kilobytes) { impl_->gcStep = kilobytes > 0 ? kilobytes : 1; }

void LuaEnv::SetMemoryLimit(std::size_t bytes) { impl_->memoryLimit = bytes; }

std::size_t LuaEnv::MemoryLimit() const { return impl_->memoryLimit; }

std::size_t LuaEnv::MemoryBytes() const {
    lua_State* L = impl_->L;
    return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024u +
           static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
}

}  // namespace tessary
