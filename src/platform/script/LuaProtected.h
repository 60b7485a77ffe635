#pragma once
// Protected pieces of work on the Lua C API, for code that holds C++ objects while it talks to Lua.
//
// Debian's Lua is built as C, so a Lua error is a longjmp, and any API function that allocates can
// raise one (a memory error). A frame that holds an object with a destructor (a result string, an
// argument frame, a buffer lease) must therefore not call such a function itself. It hands the raising
// part to Run instead, which calls it under lua_pcall in a C function of its own: an error stops at
// that protected call and the caller's frames unwind by ordinary returns.
//
//   caller (C++ objects alive) -> Run -> lua_pcall -> trampoline -> work(L, context)
//                                        ^ a Lua error stops here   (plain frames only)
//
// A C++ exception thrown by the work is caught in the trampoline and becomes a Lua error carrying its
// text, so exceptions never cross Lua's C frames either.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

struct lua_State;

namespace tessary::lua_protected {

using Work = void (*)(lua_State* L, void* context);

// Runs work(L, context) protected. The `nargs` values on top of the stack become the work's stack
// (indices 1..nargs) and are popped. Returns LUA_OK with whatever the work left on its stack pushed,
// or the error status with the error object (the message) pushed instead. Needs two free stack slots
// beyond the arguments (lua_checkstack first where that is not known).
int Run(lua_State* L, int nargs, Work work, void* context);

// Run for a callable taking the lua_State (captures by reference are fine: it runs before Run returns).
template <class F>
int Protect(lua_State* L, int nargs, F&& body) {
    using Body = std::remove_reference_t<F>;
    return Run(
        L, nargs, [](lua_State* s, void* c) { (*static_cast<Body*>(c))(s); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

// Pushes the text. When Lua cannot allocate it, the memory-error message is pushed instead, so there
// is always exactly one string more on the stack.
void PushText(lua_State* L, std::string_view text);

// "<name>: <what>", or `what` alone when it already begins with "<name>:" (a native function that
// names itself in its errors is not named twice).
std::string InContext(std::string_view name, std::string_view what);

// luaL_ref of the value on top into the registry; the value is popped either way. LUA_NOREF when the
// registry could not grow.
int Ref(lua_State* L);

// Copies "<prefix>: <what()>" of the exception being handled into buffer (truncated, always
// terminated). Call only inside a catch block; the copy outlives the exception without a destructor.
void CaptureException(char* buffer, std::size_t size, std::string_view prefix) noexcept;

// CaptureException into a per-thread buffer, and the Lua error carrying that text: call RaiseCaptured
// after the catch block has closed, with nothing of ours alive.
void CaptureCurrentException() noexcept;
int RaiseCaptured(lua_State* L);

// The lua_CFunction Fn with a catch-all: a C++ exception escaping it becomes a Lua error carrying its
// text instead of crossing Lua's C frames. Costs nothing while nothing is thrown.
template <int (*Fn)(lua_State*)>
int CatchAll(lua_State* L) {
    try {
        return Fn(L);
    } catch (...) {
        CaptureCurrentException();
    }
    return RaiseCaptured(L);
}

}  // namespace tessary::lua_protected
