/*
 * Converts parsed JSON objects into nested dictionaries and back into JSON. JsonToDictionary
 * parses and checks the text, then JObjectToDictionary walks the members, calling itself for
 * objects and using Plain for scalars. The to_json overload lets the JSON library serialize the
 * result, nested maps and lists included.
 */
#include "script/LuaTableParser.h"

#include "script/JsonHelper.h"

namespace tessary {
namespace {

JsonDictionaryValue Plain(const nlohmann::json& node) {
    JsonDictionaryValue v;
    switch (node.type()) {
        case nlohmann::json::value_t::boolean:
            v.value = node.get<bool>();
            break;
        case nlohmann::json::value_t::number_integer:
            v.value = node.get<std::int64_t>();
            break;
        case nlohmann::json::value_t::number_unsigned: {
            const auto u = node.get<std::uint64_t>();
            // The JSON library parses non-negative integers as unsigned, so an ordinary 1 arrives
            // here and becomes int64 1. 9223372036854775807 still fits; 9223372036854775808
            // becomes a double, and larger values may be rounded.
            if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
                v.value = static_cast<std::int64_t>(u);
            } else {
                v.value = static_cast<double>(u);
            }
            break;
        }
        case nlohmann::json::value_t::number_float:
            v.value = node.get<double>();
            break;
        case nlohmann::json::value_t::string:
            v.value = node.get<std::string>();
            break;
        default:
            v.value = nullptr;
            break;
    }
    return v;
}

}  // namespace

void to_json(nlohmann::json& j, const JsonDictionaryValue& v) {
    std::visit(
        [&j](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::shared_ptr<JsonDictionary>>) {
                // Building JSON from the map calls this conversion again for its values, so
                // nesting unwinds by recursion; a null pointer becomes JSON null.
                j = x ? nlohmann::json(*x) : nlohmann::json();
            } else {
                j = x;
            }
        },
        v.value);
}

std::shared_ptr<JsonDictionary> LuaTableParser::JsonToDictionary(std::string_view json) {
    // Empty text gives null rather than an error, so callers must check the pointer.
    if (json.empty()) return nullptr;
    const nlohmann::json node = JsonHelper::ToObject(json);
    if (!node.is_object()) {
        throw JsonError(std::string("JSON object expected, got ") + node.type_name());
    }
    return JObjectToDictionary(node);
}

std::shared_ptr<JsonDictionary> LuaTableParser::JObjectToDictionary(const nlohmann::json& node) {
    auto map = std::make_shared<JsonDictionary>();
    // A node that is not an object gives an empty map, never null; the type error is raised by
    // JsonToDictionary alone.
    if (!node.is_object()) return map;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const nlohmann::json& member = it.value();
        JsonDictionaryValue v;
        if (member.is_object()) {
            v.value = JObjectToDictionary(member);
        } else if (member.is_array()) {
            JsonList list;
            list.reserve(member.size());
            for (const nlohmann::json& element : member) {
                if (element.is_object()) {
                    list.push_back(JsonDictionaryValue{JObjectToDictionary(element)});
                } else if (element.is_array()) {
                    // Kept as raw JSON: [[1],2] becomes a list of the JSON array [1] and int64 2.
                    list.push_back(JsonDictionaryValue{element});
                } else {
                    list.push_back(Plain(element));
                }
            }
            v.value = std::move(list);
        } else {
            v = Plain(member);
        }
        if (!map->emplace(it.key(), std::move(v)).second)
            throw JsonError("repeated member '" + it.key() + "'");
    }
    return map;
}

}  // namespace tessary
