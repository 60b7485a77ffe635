// Fuzzes the JSON readers: the script-table reader against nlohmann::json (what one accepts within the
// depth limit, the other must accept), the stability of its writer (text -> table -> text -> table ->
// text gives the same document twice), and JsonHelper / LuaTableParser on the same input.
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "script/JsonHelper.h"
#include "script/LuaJson.h"
#include "script/LuaTableParser.h"

namespace {

lua_State* State() {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        return s;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    tessary::Log::SetMinimumLevel(tessary::LogLevel::Error);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lua_State* L = State();
    lua_settop(L, 0);

    std::string error;
    const bool ours = lua_json::Decode(L, text, error);
    const bool tooDeep = !ours && error.find("nested too deep") != std::string::npos;
    // nlohmann::json takes a NUL byte for the end of the text; ours refuses it: compare without NULs.
    if (!tooDeep && text.find('\0') == std::string_view::npos &&
        ours != nlohmann::json::accept(text.begin(), text.end())) {
        __builtin_trap();
    }

    if (ours) {
        std::string first;
        std::string second;
        if (!lua_json::Encode(L, -1, first, error)) __builtin_trap();  // everything read can be written
        lua_settop(L, 0);
        if (!lua_json::Decode(L, first, error)) __builtin_trap();
        if (!lua_json::Encode(L, -1, second, error)) __builtin_trap();
        if (nlohmann::json::parse(first) != nlohmann::json::parse(second)) __builtin_trap();
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCSTEP, 64);

    try {
        (void)JsonHelper::ToObject(text);
    } catch (const JsonError&) {
    }
    try {
        (void)LuaTableParser::JsonToDictionary(text);
    } catch (const JsonError&) {
    }
    return 0;
}
