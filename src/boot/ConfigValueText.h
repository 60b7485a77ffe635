#pragma once
// How configuration values read as text: strings unchanged, integers in decimal, other numbers in
// their shortest round-trip form, booleans "True"/"False" (the platform's spelling, which is why a
// JSON true never equals the text "true"), null as the empty text, arrays and objects as JSON.
#include <nlohmann/json.hpp>
#include <string>

namespace tessary {

std::string ConfigValueText(const nlohmann::json& value);

}  // namespace tessary
