/*
 * Converts between JSON text and nlohmann trees, writes script tables as JSON, and registers the
 * functions scripts see. Trees are written through DumpTo and text is read through Parse; both
 * catch the library's JSON exceptions and report false, which ToObject turns into a JsonError.
 * Tables are pushed on their own Lua stack and passed to lua_json::Encode. On failure the ToJson
 * forms log and return an empty string, while the TryToJson forms here return false without
 * logging.
 */
#include "script/JsonHelper.h"

#include <lua.hpp>
#include <vector>

#include "platform/json/JsonRead.h"
#include "platform/reflect/ClassBuilder.h"
#include "script/LuaJson.h"
#include "script/LuaJsonFunctions.h"

namespace tessary {

// The result is false in every case, so a caller can return this call directly. Clearing json
// keeps text from an earlier use out of a failed result.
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
    // The result can be ignored: on failure Fail has already logged the error and emptied json.
    DumpTo(value, json, true);
    return json;
}

bool JsonHelper::TryToJson(const nlohmann::json& value, std::string& json) {
    return DumpTo(value, json, false);
}

bool JsonHelper::TryToJson(const LuaTable& table, std::string& json) {
    // Cleared before the first check, so the early returns below also leave an empty text.
    json.clear();
    lua_State* L = table.ref() ? table.ref()->state() : nullptr;
    if (!L) return false;
    const int top = lua_gettop(L);
    // Lua does not grow its stack on a push, so room must be reserved before lua_rawgeti.
    if (!lua_checkstack(L, 4)) return false;
    // The LuaTable holds a registry reference, and this pushes the table itself. With 3 values on
    // the stack the table lands at index 4, and lua_settop(L, 3) later removes it together with
    // whatever else was left above.
    lua_rawgeti(L, LUA_REGISTRYINDEX, table.ref()->ref());
    std::string error;
    const bool ok = lua_json::Encode(L, lua_gettop(L), json, error);
    lua_settop(L, top);
    // Encode writes straight into json, so text produced before an error is dropped.
    if (!ok) json.clear();
    return ok;
}

// Takes the same steps as TryToJson for tables, but keeps each reason for the log. The stack is
// restored before the result is examined, so both outcomes leave it as it was.
std::string JsonHelper::ToJson(const LuaTable& table) {
    lua_State* L = table.ref() ? table.ref()->state() : nullptr;
    if (!L) {
        Log::Error("JsonHelper.ToJson: the table is not valid");
        return {};
    }
    std::string json;
    std::string error;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 4)) {
        Log::Error("JsonHelper.ToJson: the Lua stack cannot grow");
        return {};
    }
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
    // The depth is checked on the text itself, before the parser builds a tree from it. npos means
    // that no place in the text goes beyond the limit.
    if (FindJsonTooDeep(json, MaxDepth) != std::string_view::npos) {
        error = "JSON nested deeper than " + std::to_string(MaxDepth) + " levels";
        return false;
    }
    try {
        // out is assigned only once parsing has succeeded; after an error it still holds the
        // caller's value.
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
    // Both kinds of failure, too deep and malformed, arrive here as text and become the
    // exception's message.
    if (!Parse(json, tree, error)) throw JsonError(error);
    return tree;
}

bool JsonHelper::IsNull(std::string_view text) {
    // The comparison is exact: "nULL" or " null" with a leading space does not match.
    for (const std::string& n : Nulls) {
        if (text == n) return true;
    }
    return false;
}

void JsonHelper::Reflect(ClassBuilder<JsonHelper>& c) {
    c.Doc(
        "JSON text <-> script values. Arrays read from text carry the mark ArrayMeta (NewArray and "
        "MarkArray set it on script tables); JSON null reads as Null. Both are set per environment.");
    c.StaticMethod(
         "IsNull", +[](const std::string& text) { return JsonHelper::IsNull(text); })
        .Args({"text"})
        .Doc("true for exactly \"null\", \"NULL\" or \"Null\"");
    c.StaticProperty(
        "Nulls",
        +[] { return std::vector<std::string>(JsonHelper::Nulls.begin(), JsonHelper::Nulls.end()); });
    c.StaticProperty(
        "MaxDepth", +[] { return JsonHelper::MaxDepth; });
    // The raw methods are registered with argument and result types written out by hand, so a
    // change to one of the lua_json functions has to be repeated in its entry here.
    c.RawStaticMethod("To", &lua_json::ScriptTo, {{"json", "string?"}}, {"any"})
        .Doc(
            "the value of the JSON text; nil with the error logged (\"Parse failed!\" for nil, \"\" or "
            "null)");
    c.RawStaticMethod("TryTo", &lua_json::ScriptTryTo, {{"json", "string?"}}, {"boolean", "any"})
        .Doc("true and the value, or false and nil");
    c.RawStaticMethod("ToObject", &lua_json::ScriptToObject, {{"json", "string"}}, {"any"})
        .Doc("the value of the JSON text; raises for invalid text, naming the line and column");
    c.RawStaticMethod("ToJson", &lua_json::ScriptToJson, {{"value", "any"}}, {"string"})
        .Doc("compact JSON of the value; \"\" with the error logged when JSON cannot hold it");
    c.RawStaticMethod("TryToJson", &lua_json::ScriptTryToJson, {{"value", "any"}}, {"boolean", "string"})
        .Doc("true and the JSON text, or false and \"\"");
    c.RawStaticMethod("NewArray", &lua_json::ScriptNewArray, {{"size", "integer?"}}, {"table"})
        .Doc("an empty table written as a JSON array (size: a preallocation hint)");
    c.RawStaticMethod("MarkArray", &lua_json::ScriptMarkArray, {{"t", "table"}}, {"table"})
        .Doc("marks t to be written as a JSON array and returns it");
    c.RawStaticMethod("IsArray", &lua_json::ScriptIsArray, {{"t", "any"}}, {"boolean"})
        .Doc("whether t carries the array mark");
}

}  // namespace tessary
