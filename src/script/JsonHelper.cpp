#include "script/JsonHelper.h"

#include <lua.hpp>

#include "script/LuaJson.h"

namespace tessary {
namespace {

// The deepest nesting of a text, counted outside strings; stops early past `limit`. Lets the parsers
// refuse deep documents before any recursion starts.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

bool JsonHelper::Fail(const std::string& what, std::string& json, bool log) {
    json.clear();
    if (log) Log::Error(what);
    return false;
}

bool JsonHelper::DumpTo(const nlohmann::json& tree, std::string& json, bool log) {
    try {
        json = tree.dump();
        return true;
    } catch (const nlohmann::json::exception& e) {
        return Fail(e.what(), json, log);
    }
}

std::string JsonHelper::ToJson(const nlohmann::json& value) {
    std::string json;
    DumpTo(value, json, true);
    return json;
}

bool JsonHelper::TryToJson(const nlohmann::json& value, std::string& json) {
    return DumpTo(value, json, false);
}

bool JsonHelper::TryToJson(const LuaTable& table, std::string& json) {
    json.clear();
    lua_State* L = table.ref() ? table.ref()->state() : nullptr;
    if (!L) return false;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 4)) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, table.ref()->ref());
    std::string error;
    const bool ok = lua_json::Encode(L, lua_gettop(L), json, error);
    lua_settop(L, top);
    if (!ok) json.clear();
    return ok;
}

std::string JsonHelper::ToJson(const LuaTable& table) {
    lua_State* L = table.ref() ? table.ref()->state() : nullptr;
    if (!L) {
        Log::Error("JsonHelper.ToJson: the table is not valid");
        return {};
    }
    std::string json;
    std::string error;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, table.ref()->ref());
    const bool ok = lua_json::Encode(L, lua_gettop(L), json, error);
    lua_settop(L, top);
    if (!ok) {
        Log::Error("JsonHelper.ToJson: " + error);
        return {};
    }
    return json;
}

bool JsonHelper::Parse(std::string_view json, nlohmann::json& out, std::string& error) {
    if (!NestingWithin(json, MaxDepth)) {
        error = "JSON nested deeper than " + std::to_string(MaxDepth) + " levels";
        return false;
    }
    try {
        out = nlohmann::json::parse(json.begin(), json.end());
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
}

nlohmann::json JsonHelper::ToObject(std::string_view json) {
    nlohmann::json tree;
    std::string error;
    if (!Parse(json, tree, error)) throw JsonError(error);
    return tree;
}

bool JsonHelper::IsNull(std::string_view text) {
    for (const std::string& n : Nulls) {
        if (text == n) return true;
    }
    return false;
}

}  // namespace tessary
