/*
 * Runs work under lua_pcall and turns C++ exceptions into Lua errors by way of plain character
 * buffers. Run places Trampoline and a pointer to a Call in its own frame below the arguments;
 * Trampoline takes the pointer off, runs the work and returns whatever is left on the stack. An
 * exception is copied into a per-thread buffer inside the catch block and raised only after the
 * block closes, so the longjmp skips no live exception object.
 */
#include "platform/script/LuaProtected.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <lua.hpp>

namespace tessary::lua_protected {
namespace {

struct Call {
    Work work;
    void* context;
};

// The text of the last exception caught by a catch-all, until it is raised.
thread_local char tCaught[512];

// The protected C function: argument 1 is the Call, the work's arguments follow it.
int Trampoline(lua_State* L) {
    const auto* call = static_cast<const Call*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    try {
        call->work(L, call->context);
        return lua_gettop(L);
    } catch (...) {
        CaptureCurrentException();
    }
    lua_settop(L, 0);
    return RaiseCaptured(L);
}

void Append(char* buffer, std::size_t size, std::size_t& used, std::string_view piece) {
    // One byte is kept for the terminator: with size 512 and used 510, one more character fits. A
    // size of 0 would wrap, so CaptureException returns early on it.
    const std::size_t n = std::min(piece.size(), size - 1 - used);
    std::memcpy(buffer + used, piece.data(), n);
    used += n;
}

}  // namespace

int Run(lua_State* L, int nargs, Work work, void* context) {
    Call call{work, context};
    lua_pushcfunction(L, &Trampoline);
    lua_pushlightuserdata(L, &call);
    // Below the arguments: function, Call, arguments...
    if (nargs > 0) lua_rotate(L, -(nargs + 2), 2);
    // With two arguments the stack a b f c has been rotated to f c a b. The Call pointer counts as
    // an argument, hence nargs + 1.
    return lua_pcall(L, nargs + 1, LUA_MULTRET, 0);
}

void CaptureCurrentException() noexcept { CaptureException(tCaught, sizeof tCaught, {}); }

int RaiseCaptured(lua_State* L) {
    lua_pushstring(L, tCaught);
    return lua_error(L);
}

void PushText(lua_State* L, std::string_view text) {
    // On failure the error object (the memory-error message) is the one string pushed.
    Protect(L, 0, [text](lua_State* s) { lua_pushlstring(s, text.data(), text.size()); });
}

int Ref(lua_State* L) {
    int ref = LUA_NOREF;
    if (Protect(L, 1, [&ref](lua_State* s) { ref = luaL_ref(s, LUA_REGISTRYINDEX); }) != LUA_OK) {
        // The protected call has already consumed the value, so only the error message is left to
        // pop.
        lua_pop(L, 1);
        return LUA_NOREF;
    }
    return ref;
}

namespace {
bool NamesItself(std::string_view name, std::string_view what) {
    // The strict size test keeps the index in range: "Foo" matches "Foo: bad" but neither "Foo"
    // nor "Foobar: bad".
    return !name.empty() && what.size() > name.size() && what.starts_with(name) && what[name.size()] == ':';
}
}  // namespace

std::string InContext(std::string_view name, std::string_view what) {
    if (name.empty() || NamesItself(name, what)) return std::string(what);
    std::string out;
    out.reserve(name.size() + 2 + what.size());
    out.append(name).append(": ").append(what);
    return out;
}

void CaptureException(char* buffer, std::size_t size, std::string_view prefix) noexcept {
    if (size == 0) return;
    std::size_t used = 0;
    try {
        // Rethrows the exception being handled so that the handlers below can sort it by type.
        throw;
    } catch (const std::exception& e) {
        if (!prefix.empty() && !NamesItself(prefix, e.what())) {
            Append(buffer, size, used, prefix);
            Append(buffer, size, used, ": ");
        }
        Append(buffer, size, used, e.what());
    } catch (...) {
        if (!prefix.empty()) {
            Append(buffer, size, used, prefix);
            Append(buffer, size, used, ": ");
        }
        Append(buffer, size, used, "unknown native exception");
    }
    buffer[used] = '\0';
}

}  // namespace tessary::lua_protected
