#pragma once
// The guards of the JSON reader and writer (internal to LuaJson*): how deep documents and tables may
// nest, how much Lua stack each level needs, and how large a per-thread buffer may stay between
// documents. A problem is recorded in a Status and unwinds by ordinary returns.
#include <cstddef>
#include <lua.hpp>

#include "script/JsonHelper.h"

namespace tessary::lua_json {

struct Status {
    const char* message;  // static text; null while fine
    const char* at;       // where in the input (reader) or null
};

// What a conversion came to.
enum class Outcome {
    Done,    // the result is pushed
    Failed,  // bad input, or nesting too deep: the Status says what and where; nothing is pushed
    Raised,  // a Lua error (memory exhaustion) stopped it: its error object is pushed instead
};

// A per-thread buffer grown past this is freed after its document.
constexpr std::size_t kKeepCapacity = 1u << 20;

enum class Nesting {
    Ok,
    TooDeep,  // past JsonHelper::MaxDepth
    NoStack,  // the Lua stack cannot hold another level
};

// Enters one more level of nesting (`depth` counts the levels entered) that needs `slots` stack slots.
inline Nesting EnterNesting(lua_State* L, int& depth, int slots) {
    if (++depth > JsonHelper::MaxDepth) return Nesting::TooDeep;
    return lua_checkstack(L, slots) ? Nesting::Ok : Nesting::NoStack;
}

}  // namespace tessary::lua_json
