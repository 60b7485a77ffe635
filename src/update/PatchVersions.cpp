/*
 * Turns version texts into single integers that can be compared. Application versions are split at
 * the dots and summed with a weight for each part, while resource versions lose their dashes and
 * are read as one number. Both rely on DecimalPart, which throws on malformed text.
 */
#include "update/PatchVersions.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace tessary {
namespace {

std::int64_t DecimalPart(std::string_view part, const std::string& version) {
    std::int64_t value = 0;
    const char* end = part.data() + part.size();
    // from_chars would accept a leading minus for a signed type, so "-5" is ruled out here along
    // with the empty part. Overflow shows up in ec.
    const bool digitsOnly = !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    const auto [ptr, ec] = std::from_chars(part.data(), end, value);
    if (!digitsOnly || ec != std::errc() || ptr != end) {
        throw VersionFormatError(Format("version \"{0}\" has a part that is not a decimal number", version));
    }
    return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and DecimalPart then rejects the middle one.
// The views point into the given text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::int64_t AppVersionNumber(const std::string& version) {
    if (version.empty()) {
        Log::Error("app version is empty!!!");
        return -1;
    }
    if (version.find('.') == std::string::npos) {
        Log::ErrorF("app version {0} is wrong format string!!!", version);
        return -1;
    }
    const std::vector<std::string_view> parts = Split(version, '.');
    if (parts.size() != 2 && parts.size() != 3) return 0;
    // Weights from the most significant part: 1000, 100, 1 for three parts; 100, 1 for two.
    static constexpr std::int64_t kThree[] = {1000, 100, 1};
    static constexpr std::int64_t kTwo[] = {100, 1};
    const std::int64_t* weights = parts.size() == 3 ? kThree : kTwo;
    std::int64_t number = 0;
    // "1.2.3" becomes 1000 + 200 + 3 = 1203, and "1.2" becomes 100 + 2 = 102.
    for (size_t i = 0; i < parts.size(); ++i) {
        std::int64_t term = 0;
        if (__builtin_mul_overflow(DecimalPart(parts[i], version), weights[i], &term) ||
            __builtin_add_overflow(number, term, &number)) {
            throw VersionFormatError(Format("version \"{0}\" is too large", version));
        }
    }
    return number;
}

std::int64_t ResVersionNumber(const std::string& version) {
    if (version.empty()) return -1;
    std::string digits;
    digits.reserve(version.size());
    for (char ch : version) {
        if (ch != '-') digits.push_back(ch);
    }
    // "12-03-4" is read as 12034. A text of dashes only leaves nothing to parse and throws,
    // whereas the empty text returned -1 above.
    return DecimalPart(digits, version);
}

}  // namespace tessary
