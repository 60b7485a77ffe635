#pragma once
// IPInfo: the IP location service's JSON answer, read by member name. A text member that is absent
// (or null) stays empty-as-none, so a script is handed nil for it.
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

struct IPInfo {
    std::optional<std::string> status;
    std::optional<std::string> country;
    std::optional<std::string> countryCode;
    std::optional<std::string> region;
    std::optional<std::string> regionName;
    std::optional<std::string> city;
    std::optional<std::string> zip;
    float lat = 0;
    float lon = 0;
    std::optional<std::string> timezone;
    std::optional<std::string> isp;
    std::optional<std::string> org;
    std::optional<std::string> query;

    // False with `error` for text that is not a JSON object or a member of the wrong type.
    static bool FromJson(std::string_view text, IPInfo& out, std::string& error);
};

}  // namespace tessary
