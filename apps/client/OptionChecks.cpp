/*
 * Builds the command-line validators and the parsers behind them. WholeNumber, Seconds and OneOf
 * copy their limits or words and a prepared message into a lambda, which answers an empty string
 * for a good value, or else the quoted text with what was expected. ScreenSize and PixelRect run
 * the same ParseScreenSize and ParsePixelRect that callers use to get the numbers, so checking and
 * reading follow one rule; both parsers rest on ParseInts.
 */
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
            // from_chars skips no spaces, takes no plus sign and stops at the first foreign
            // character, so "12x" fails because stop is short of end; a value too large for long
            // long sets error.
            if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
                return "'" + text + "': " + expected;
            return {};
        },
        "INT in " + std::to_string(min) + ".." + std::to_string(max));
}

CLI::Validator Seconds(double min, double max, bool minIncluded) {
    const auto number = [](double v) {
        std::string text = std::to_string(v);
        // to_string writes six decimals: 0.500000 shrinks to 0.5 and 1.000000 to "1.", whose point
        // goes next. The point also shields the zeros of a whole number such as 1000.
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
            // strtod also reads "inf" and "nan", which isfinite refuses; for empty text stop stays
            // null, so whole is false.
            if (!whole || !std::isfinite(value) || value > max || value < min ||
                (!minIncluded && value == min))
                return "'" + text + "': " + expected;
            return {};
        },
        "SECONDS");
}

namespace {

constexpr long long kMaxPixels = 100000;

// Whole numbers separated by `separator`, each in [min, kMaxPixels].
bool ParseInts(const std::string& text, char separator, std::vector<long long> mins, std::vector<int>& out) {
    out.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < mins.size(); ++i) {
        // For "1920x1080" the first field ends at the x, index 4, and the last runs to index 9,
        // the end of the text. A third part, as in "1920x1080x2", thus lands in the last field and
        // makes it fail.
        const std::size_t end = i + 1 < mins.size() ? text.find(separator, start) : text.size();
        if (end == std::string::npos) return false;
        long long value = 0;
        const auto [stop, error] = std::from_chars(text.data() + start, text.data() + end, value);
        if (end == start || error != std::errc() || stop != text.data() + end || value < mins[i] ||
            value > kMaxPixels)
            return false;
        // The upper limit checked above keeps the cast to int in range.
        out.push_back(static_cast<int>(value));
        start = end + 1;
    }
    return true;
}

}  // namespace

bool ParseScreenSize(const std::string& text, int& width, int& height) {
    std::vector<int> values;
    if (!ParseInts(text, 'x', {1, 1}, values)) return false;
    width = values[0];
    height = values[1];
    return true;
}

bool ParsePixelRect(const std::string& text, int& x, int& y, int& width, int& height) {
    std::vector<int> values;
    if (!ParseInts(text, ',', {0, 0, 1, 1}, values)) return false;
    x = values[0];
    y = values[1];
    width = values[2];
    height = values[3];
    return true;
}

CLI::Validator ScreenSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int w = 0, h = 0;
            if (!ParseScreenSize(text, w, h))
                return "'" + text + "': WIDTHxHEIGHT in whole pixels (1 to 100000 each) expected";
            return {};
        },
        "WxH");
}

CLI::Validator PixelRect() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int x = 0, y = 0, w = 0, h = 0;
            if (!ParsePixelRect(text, x, y, w, h))
                return "'" + text + "': x,y,width,height in whole pixels (width and height at least 1) expected";
            return {};
        },
        "x,y,w,h");
}

CLI::Validator OneOf(std::initializer_list<const char*> words) {
    std::vector<std::string> list(words.begin(), words.end());
    std::string expected;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The words wifi, mobile, none are joined as "wifi, mobile or none".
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
