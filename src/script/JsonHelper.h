#pragma once
// JsonHelper: JSON text to and from native values (nlohmann::json), compact output, standard syntax.
//
//   JsonHelper::ToJson({{"inner_version", "12"}})          -> {"inner_version":"12"}
//   JsonHelper::To<std::map<std::string, int>>(text)       -> the map, or {} with the error logged
//   JsonHelper::ToObject(text)                             -> the tree; throws JsonError when invalid
//   JsonHelper::ToJson(luaTable)                           -> a script table as JSON (see LuaJson.h)
//   native.JsonHelper.To(json) / ToJson(t) ...             -> the same for scripts (LuaJsonFunctions.h)
//
// Documents nested deeper than MaxDepth are refused as errors (no recursion runs away on them).
#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"
#include "platform/reflect/JsonFields.h"
#include "platform/reflect/TypeDesc.h"
#include "platform/script/LuaTable.h"

namespace tessary {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class ClassBuilder;

class JsonHelper {
public:
    // Texts that count as an empty JSON value.
    static inline const std::array<std::string, 3> Nulls = {"null", "NULL", "Null"};
    static constexpr int MaxDepth = kMaxJsonDepth;

    // Compact JSON of a value; on a JSON error (invalid UTF-8 in a string) the error is logged and the
    // empty string returned.
    static std::string ToJson(const nlohmann::json& value);
    // A script table (arrays marked or sequences, objects, the Null sentinel); errors as above.
    static std::string ToJson(const LuaTable& table);
    // A registered class through its reflected fields.
    template <class T>
    requires reflect_detail::kIsRegisteredClass<T>
    static std::string ToJson(const T& obj) {
        std::string json;
        if (!TryToJson(obj, json, true)) return {};
        return json;
    }

    static bool TryToJson(const nlohmann::json& value, std::string& json);
    static bool TryToJson(const LuaTable& table, std::string& json);
    template <class T>
    requires reflect_detail::kIsRegisteredClass<T>
    static bool TryToJson(const T& obj, std::string& json, bool log = false) {
        nlohmann::json tree;
        try {
            tree = ValueToJson(TypeOf<T>(), &obj);
        } catch (const std::exception& e) {
            return Fail(e.what(), json, log);
        }
        return DumpTo(tree, json, log);
    }

    // The JSON value as a tree; JsonError for invalid JSON (the parser's message) or too deep nesting.
    static nlohmann::json ToObject(std::string_view json);

    // The text read as T (nlohmann::json, a registered class, or any type nlohmann reads). Empty or
    // null-like text logs "Parse failed!"; a JSON error is logged; both give T's default.
    template <class T>
    static T To(std::string_view json) {
        if (json.empty() || IsNull(json)) {
            Log::Error("Parse failed!");
            return T{};
        }
        T value{};
        std::string error;
        if (!ReadAs(json, value, error)) {
            Log::Error(error);
            return T{};
        }
        return value;
    }
    // True and the value; false and T's default for empty or null-like text or any error.
    template <class T>
    static bool TryTo(std::string_view json, T& value) {
        std::string error;
        if (!json.empty() && !IsNull(json) && ReadAs(json, value, error)) return true;
        value = T{};
        return false;
    }

    // True when text is exactly one of Nulls.
    static bool IsNull(std::string_view text);

    // What scripts see as native.JsonHelper: IsNull, Nulls, MaxDepth, and the table <-> JSON functions
    // of LuaJsonFunctions.h.
    static void Reflect(ClassBuilder<JsonHelper>& c);

private:
    static bool Fail(const std::string& what, std::string& json, bool log);
    static bool DumpTo(const nlohmann::json& tree, std::string& json, bool log);
    // Parses with the depth limit; false with the error text.
    static bool Parse(std::string_view json, nlohmann::json& out, std::string& error);

    template <class T>
    static bool ReadAs(std::string_view json, T& value, std::string& error) {
        nlohmann::json tree;
        if (!Parse(json, tree, error)) return false;
        if constexpr (std::is_same_v<T, nlohmann::json>) {
            value = std::move(tree);
            return true;
        } else if constexpr (reflect_detail::kIsRegisteredClass<T>) {
            T read{};
            if (!ValueFromJson(TypeOf<T>(), tree, &read, error)) return false;
            value = std::move(read);
            return true;
        } else {
            try {
                value = tree.get<T>();
                return true;
            } catch (const nlohmann::json::exception& e) {
                error = e.what();
                return false;
            }
        }
    }
};

}  // namespace tessary
