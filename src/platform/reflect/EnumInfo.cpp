/*
 * Translates between an enumeration's names and integers by scanning its entries in the order
 * added, so the first match wins.
 */
#include "platform/reflect/EnumInfo.h"

namespace tessary {

std::optional<std::int64_t> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [n, v] : values_) {
        if (n == name) return v;
    }
    return std::nullopt;
}

std::string_view EnumInfo::NameOf(std::int64_t value) const {
    for (const auto& [n, v] : values_) {
        if (v == value) return n;
    }
    return {};
}

}  // namespace tessary
