#include "platform/script/LuaEnv.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaStackGuard.h"

namespace tessary {
namespace {

using lua_bridge::ImplOf;

}  // namespace

// Message handler of every protected call: the error text plus the Lua traceback.
int lua_bridge::Traceback(lua_State* L) {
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

// Lua warnings ("error in __gc" and warn()) go to the log; "@off" / "@on" switch them.
void Warn(void* ud, const char* message, int toContinue) {
    auto* impl = static_cast<LuaEnv::Impl*>(ud);
    impl->warnPending += message;
    if (toContinue) return;
    if (impl->warnPending == "@off") {
        impl->warnEnabled = false;
    } else if (impl->warnPending == "@on") {
        impl->warnEnabled = true;
    } else if (impl->warnEnabled && (impl->warnPending.empty() || impl->warnPending[0] != '@')) {
        Log::Warning("Lua warning: " + impl->warnPending);
    }
    impl->warnPending.clear();
}

// The searcher installed before the file searchers: asks each custom loader in turn.
int Searcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    int results = 0;
    {
        TESSARY_LUA_STACK_CHECK(L, "require", results);
        LuaEnv::Impl& impl = ImplOf(L);
        try {
            for (const LuaLoader& loader : impl.loaders) {
                std::optional<LuaChunk> chunk = loader(name);
                if (!chunk) continue;
                const std::string chunkName = "@" + chunk->fileName;
                if (luaL_loadbuffer(L, chunk->bytes.data(), chunk->bytes.size(), chunkName.c_str()) !=
                    LUA_OK) {
                    const std::string message = std::string("error loading module '") + name +
                                                "' from file '" + chunk->fileName + "':\n\t" +
                                                lua_tostring(L, -1);
                    lua_pop(L, 1);
                    lua_pushlstring(L, message.data(), message.size());
                    results = -1;
                    break;
                }
                lua_pushlstring(L, chunk->fileName.data(), chunk->fileName.size());
                results = 2;
                break;
            }
            if (results == 0) {
                lua_pushfstring(L, "no custom loader provides '%s'", name);
                results = 1;
            }
        } catch (const std::exception& e) {
            const std::string message = std::string("error loading module '") + name + "': " + e.what();
            lua_pushlstring(L, message.data(), message.size());
            results = -1;
        }
    }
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
    lua_pushcfunction(L, &Searcher);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

}  // namespace

namespace lua_bridge {

bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string* error) {
    const int function = lua_gettop(L) - nargs;
    lua_pushcfunction(L, &lua_bridge::Traceback);
    lua_insert(L, function);
    const int status = lua_pcall(L, nargs, nresults, function);
    lua_remove(L, function);
    if (status == LUA_OK) return true;
    ReportCallError(L, error);
    return false;
}

void ReportCallError(lua_State* L, std::string* error) {
    std::string message;
    if (const char* text = lua_tostring(L, -1)) {
        message = text;
    } else {
        message = "(error object is not a string)";
    }
    lua_pop(L, 1);
    ++ImplOf(L).scriptErrors;
    Log::Error(message);
    if (error) *error = std::move(message);
}

}  // namespace lua_bridge

LuaEnv::LuaEnv() : impl_(std::make_unique<Impl>()) {
    lua_State* L = luaL_newstate();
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
    if (luaL_loadbuffer(L, code.data(), code.size(), name.c_str()) != LUA_OK) {
        result.ok = false;
        const char* text = lua_tostring(L, -1);
        result.error = text ? text : "(error object is not a string)";
        lua_settop(L, top);
        ++impl_->scriptErrors;
        Log::Error(result.error);
        return result;
    }
    if (!lua_bridge::ProtectedCall(L, 0, LUA_MULTRET, &result.error)) {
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

bool LuaEnv::SetGlobalErased(std::string_view name, const TypeDesc& type, const void* value) {
    lua_State* L = impl_->L;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(L, name.data(), name.size());
    try {
        lua_bridge::PushNative(L, type, value);
    } catch (const std::exception& e) {
        Log::ErrorF("SetGlobal {0}: {1}", name, e.what());
        lua_settop(L, top);
        return false;
    }
    lua_rawset(L, -3);
    lua_settop(L, top);
    return true;
}

bool LuaEnv::GetGlobalErased(std::string_view name, const TypeDesc& type, void* out) const {
    lua_State* L = impl_->L;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    std::string message;
    const bool ok = lua_bridge::ToNative(L, -1, type, out, message) == lua_bridge::Conv::Ok;
    lua_settop(L, top);
    return ok;
}

LuaValue LuaEnv::GetGlobalValue(std::string_view name) const {
    lua_State* L = impl_->L;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    LuaValue value = lua_bridge::ToLuaValue(L, -1);
    lua_settop(L, top);
    return value;
}

LuaTable LuaEnv::NewTable() {
    lua_State* L = impl_->L;
    lua_newtable(L);
    return LuaTable(std::make_shared<script_detail::LuaRef>(impl_->link, luaL_ref(L, LUA_REGISTRYINDEX)));
}

void LuaEnv::Tick() { lua_gc(impl_->L, LUA_GCSTEP, impl_->gcStep); }

void LuaEnv::SetGcStepSize(int kilobytes) { impl_->gcStep = kilobytes > 0 ? kilobytes : 1; }

std::size_t LuaEnv::MemoryBytes() const {
    lua_State* L = impl_->L;
    return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024u +
           static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
}

}  // namespace tessary
