#pragma once
// LuaTableParser: JSON text -> a nested string-keyed map, for the analytics calls.
//
//   {"a":1,"b":[{"c":true},2.5]}  ->  a = int64 1,  b = list(map(c = true), double 2.5)
//
// Member values: a nested map for an object, a list for an array, else the plain value (int64 for a
// JSON integer, double for other numbers, string, bool, null). Arrays convert one level: their object
// elements become maps, nested arrays stay JSON array values.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessary {

struct JsonDictionaryValue;
using JsonDictionary = std::map<std::string, JsonDictionaryValue>;
using JsonList = std::vector<JsonDictionaryValue>;

struct JsonDictionaryValue {
    // nlohmann::json holds a nested array inside an array, as the JSON library's value.
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, std::shared_ptr<JsonDictionary>,
                 JsonList, nlohmann::json>
        value;

    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T& As() const {
        return std::get<T>(value);
    }
};

// The JSON form of a dictionary (JsonHelper::ToJson accepts it through this conversion).
void to_json(nlohmann::json& j, const JsonDictionaryValue& v);

class LuaTableParser {
public:
    // Null for an empty text; else the text parsed as a JSON object. Throws JsonError when the text is
    // not JSON, not an object, or nested too deep.
    static std::shared_ptr<JsonDictionary> JsonToDictionary(std::string_view json);
    // The conversion of one object node.
    static std::shared_ptr<JsonDictionary> JObjectToDictionary(const nlohmann::json& node);
};

}  // namespace tessary
