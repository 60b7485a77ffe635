#pragma once
// Debug-build check that a thunk leaves the Lua stack where it promised: its entry height plus the
// results it returns (or plus one error message).
//
//   TESSARY_LUA_STACK_MARK(L);                         // at entry: remembers the height
//   ... results = the work ...
//   TESSARY_LUA_STACK_EXPECT(L, "Class.Method", results);  // before returning or raising
//
// The mark is a plain integer, not an object with a destructor, so a Lua error (a longjmp) may unwind
// the frame holding it.
#include <lua.hpp>

#ifndef NDEBUG
#include <cassert>

#include "platform/log/Log.h"
#endif

namespace tessary::lua_bridge {

#ifndef NDEBUG
inline void ExpectStack(lua_State* L, int start, const char* where, int results) {
    const int expected = start + (results < 0 ? 1 : results);
    if (lua_gettop(L) != expected) {
        Log::ErrorF("Lua stack imbalance in {0}: expected {1} slots, found {2}", where, expected,
                    lua_gettop(L));
        assert(false && "Lua stack imbalance");
    }
}
#define TESSARY_LUA_STACK_MARK(L) const int luaStackStart_ = lua_gettop(L)
#define TESSARY_LUA_STACK_EXPECT(L, where, results) \
    ::tessary::lua_bridge::ExpectStack((L), luaStackStart_, (where), (results))
#else
#define TESSARY_LUA_STACK_MARK(L) ((void)0)
#define TESSARY_LUA_STACK_EXPECT(L, where, results) ((void)0)
#endif

}  // namespace tessary::lua_bridge
