#pragma once
// Debug-build check that a thunk leaves the Lua stack where it promised: its entry height plus the
// results it returns (or plus one error message). Must live in the thunk's inner scope, never in a
// frame a Lua error unwinds.
#include <lua.hpp>

#ifndef NDEBUG
#include <cassert>

#include "platform/log/Log.h"
#endif

namespace tessary::lua_bridge {

#ifndef NDEBUG
class LuaStackGuard {
public:
    LuaStackGuard(lua_State* L, const char* where, const int& results)
        : L_(L), where_(where), results_(results), start_(lua_gettop(L)) {}
    ~LuaStackGuard() {
        const int expected = start_ + (results_ < 0 ? 1 : results_);
        if (lua_gettop(L_) != expected) {
            Log::ErrorF("Lua stack imbalance in {0}: expected {1} slots, found {2}", where_, expected,
                        lua_gettop(L_));
            assert(false && "Lua stack imbalance");
        }
    }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* L_;
    const char* where_;
    const int& results_;
    int start_;
};
#define TESSARY_LUA_STACK_CHECK(L, where, results) \
    ::tessary::lua_bridge::LuaStackGuard stackGuard_((L), (where), (results))
#else
#define TESSARY_LUA_STACK_CHECK(L, where, results) ((void)0)
#endif

}  // namespace tessary::lua_bridge
