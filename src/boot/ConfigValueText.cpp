/*
 * Gives each kind of JSON value one plain text form.
 */
#include "boot/ConfigValueText.h"

namespace tessary {

std::string ConfigValueText(const nlohmann::json& value) {
    switch (value.type()) {
        // dump() would wrap a string in quotes and escape it, so strings are taken out directly.
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "True" : "False";
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            return {};
        default:
            return value.dump();
    }
}

}  // namespace tessary
