/*
 * Reads a stored value back in two ways: the As methods hand out a copy only when exactly that
 * alternative is held, while ToString renders any kind as text.
 */
#include "platform/fsm/BlackboardValue.h"

#include <fmt/format.h>

#include "platform/fsm/TypeName.h"

namespace tessary {

std::optional<std::string> BlackboardValue::AsString() const {
    if (const auto* text = std::get_if<std::string>(&value_)) return *text;
    return std::nullopt;
}

std::optional<std::int64_t> BlackboardValue::AsInt() const {
    if (const auto* number = std::get_if<std::int64_t>(&value_)) return *number;
    return std::nullopt;
}

std::optional<bool> BlackboardValue::AsBool() const {
    if (const auto* flag = std::get_if<bool>(&value_)) return *flag;
    return std::nullopt;
}

// An integer 3 gives an empty optional here, not 3.0; only values stored as float or double match.
std::optional<double> BlackboardValue::AsFloat() const {
    if (const auto* number = std::get_if<double>(&value_)) return *number;
    return std::nullopt;
}

std::string BlackboardValue::ToString() const {
    switch (kind()) {
        case Kind::None:
            return "";
        case Kind::Text:
            return std::get<std::string>(value_);
        case Kind::Integer:
            return std::to_string(std::get<std::int64_t>(value_));
        case Kind::Boolean:
            return std::get<bool>(value_) ? "true" : "false";
        case Kind::Float:
            return fmt::format("{}", std::get<double>(value_));
        case Kind::Object:
            return "<" + ShortClassName(std::get<Object>(value_).type.name()) + ">";
    }
    // Reached when no case matches, as with a variant left valueless by a throwing assignment,
    // whose index corresponds to no Kind.
    return "";
}

}  // namespace tessary
