#include "OptionChecks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tessary::client {

CLI::Validator WholeNumber(long long min, long long max) {
    const std::string expected =
        "a whole number from " + std::to_string(min) + " to " + std::to_string(max) + " expected";
    return CLI::Validator(
        [min, max, expected](std::string& text) -> std::string {
            long long value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
                return "'" + text + "': " + expected;
            return {};
        },
        "INT in " + std::to_string(min) + ".." + std::to_string(max));
}

CLI::Validator Seconds(double min, double max, bool minIncluded) {
    const auto number = [](double v) {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    };
    const std::string expected = std::string("a number of seconds ") + (minIncluded ? "from " : "above ") +
                                 number(min) + (minIncluded ? " to " : " up to ") + number(max) + " expected";
    return CLI::Validator(
        [min, max, minIncluded, expected](std::string& text) -> std::string {
            char* stop = nullptr;
            const double value = text.empty() ? NAN : std::strtod(text.c_str(), &stop);
            const bool whole = stop && *stop == '\0';
            if (!whole || !std::isfinite(value) || value > max || value < min ||
                (!minIncluded && value == min))
                return "'" + text + "': " + expected;
            return {};
        },
        "SECONDS");
}

CLI::Validator OneOf(std::initializer_list<const char*> words) {
    std::vector<std::string> list(words.begin(), words.end());
    std::string expected;
    for (std::size_t i = 0; i < list.size(); ++i) {
        expected += (i == 0 ? "" : i + 1 == list.size() ? " or " : ", ") + list[i];
    }
    return CLI::Validator(
        [list, expected](std::string& text) -> std::string {
            for (const std::string& word : list) {
                if (text == word) return {};
            }
            return "'" + text + "': " + expected + " expected";
        },
        expected);
}

}  // namespace tessary::client
