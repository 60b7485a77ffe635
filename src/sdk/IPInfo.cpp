/*
 * Parses the location service's JSON into an IPInfo through two tables that pair member names with
 * field addresses, one for texts and one for numbers. The first member of a wrong type stops the
 * reading with an error, and unknown members are ignored.
 */
#include "sdk/IPInfo.h"

#include <nlohmann/json.hpp>

#include "platform/json/JsonRead.h"

namespace tessary {

bool IPInfo::FromJson(std::string_view text, IPInfo& out, std::string& error) {
    nlohmann::json json;
    if (!ReadJson(text, "IPInfo", json, error)) return false;
    if (!json.is_object()) {
        error = "IPInfo: the answer is not a JSON object";
        return false;
    }
    // Filled apart from out, so a failure part-way leaves the caller's value as it was. With lat
    // 12 and regionName 5, the texts are read first and the error names IPInfo.regionName.
    IPInfo info;
    const std::pair<const char*, std::optional<std::string>*> texts[] = {
        {"status", &info.status},       {"country", &info.country}, {"countryCode", &info.countryCode},
        {"region", &info.region},       {"regionName", &info.regionName}, {"city", &info.city},
        {"zip", &info.zip},             {"timezone", &info.timezone}, {"isp", &info.isp},
        {"org", &info.org},             {"query", &info.query}};
    for (const auto& [name, field] : texts) {
        const auto it = json.find(name);
        if (it == json.end() || it->is_null()) continue;
        if (!it->is_string()) {
            error = std::string("IPInfo.") + name + " must be a text";
            return false;
        }
        *field = it->get<std::string>();
    }
    const std::pair<const char*, float*> numbers[] = {{"lat", &info.lat}, {"lon", &info.lon}};
    for (const auto& [name, field] : numbers) {
        const auto it = json.find(name);
        // A missing or null coordinate keeps 0, which cannot be told from a real 0.
        if (it == json.end() || it->is_null()) continue;
        if (!it->is_number()) {
            error = std::string("IPInfo.") + name + " must be a number";
            return false;
        }
        *field = it->get<float>();
    }
    out = std::move(info);
    return true;
}

}  // namespace tessary
