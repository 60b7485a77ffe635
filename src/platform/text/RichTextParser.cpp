/*
 * Finds rich text tags in a UTF-32 string and returns those that count as markup, in text order.
 * Parse first collects every candidate whose body ParseTagBody accepts, then drops opening and
 * closing tags that have no partner. The value helpers report malformed input by returning false,
 * which rejects the whole tag and leaves its characters as literal text. The scratch buffers of
 * the pairing pass are thread-local and reset on each call, so one call's state does not reach the
 * next.
 */
#include "platform/text/RichTextParser.h"

#include <array>
#include <charconv>

#include "platform/text/Utf8.h"

namespace tessary {

namespace {

using View = std::u32string_view;

// Longest numeral accepted in a tag value; longer ones are malformed.
constexpr std::size_t kMaxNumeralLength = 24;
// Bound on quad uv coordinates, which keeps every derived float finite.
constexpr double kMaxCoordinate = 1e6;

bool StartsWith(View text, std::u32string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

View Unquote(View v) {
    // The length check keeps a lone quote from matching itself as both ends; unmatched quotes stay
    // in the value.
    if (v.size() >= 2 && (v.front() == U'"' || v.front() == U'\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// ASCII copy of v into a small buffer; false for non-ASCII or too long.
bool ToAscii(View v, std::array<char, 32>& buffer, std::size_t& length) {
    if (v.size() > buffer.size()) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] >= 0x80) return false;
        buffer[i] = static_cast<char>(v[i]);
    }
    length = v.size();
    return true;
}

// Digits with an optional fraction ("12", "0.5", ".5"), optionally with a leading '-'.
bool ParseNumber(View v, bool allowNegative, double& out) {
    if (v.empty() || v.size() > kMaxNumeralLength) return false;
    std::size_t i = 0;
    if (v[0] == U'-') {
        if (!allowNegative) return false;
        i = 1;
    }
    // This scan is stricter than from_chars, which would also take exponents, inf and nan; here
    // 1e5, 1.2.3 and a lone point all fail.
    bool digit = false, point = false;
    for (std::size_t k = i; k < v.size(); ++k) {
        if (v[k] >= U'0' && v[k] <= U'9') {
            digit = true;
        } else if (v[k] == U'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    std::array<char, 32> buffer{};
    std::size_t length = 0;
    if (!ToAscii(v, buffer, length)) return false;
    const auto result = std::from_chars(buffer.data(), buffer.data() + length, out);
    return result.ec == std::errc() && result.ptr == buffer.data() + length;
}

bool ParseInt(View v, int& out) {
    // At most nine digits, so the largest value, 999999999, fits a 32-bit int and the loop cannot
    // overflow.
    if (v.empty() || v.size() > 9) return false;
    int value = 0;
    for (char32_t c : v) {
        if (c < U'0' || c > U'9') return false;
        value = value * 10 + static_cast<int>(c - U'0');
    }
    out = value;
    return true;
}

bool ParseColorValue(View v, Color& out) {
    if (v.empty()) return false;
    // Only the seven- and nine-character hex forms pass, so #f00 is refused here; values without #
    // are left for ColorUtility to judge.
    if (v[0] == U'#' && v.size() != 7 && v.size() != 9) return false;
    std::array<char, 32> buffer{};
    std::size_t length = 0;
    if (!ToAscii(v, buffer, length)) return false;
    return ColorUtility::TryParseHtmlString(std::string_view(buffer.data(), length), out);
}

bool ParseSizeValue(View v, float& out) {
    double value = 0.0;
    if (!ParseNumber(v, false, value) || value <= 0.0 || value > RichTextParser::kMaxTagSize) return false;
    out = static_cast<float>(value);
    return true;
}

bool AssignQuadAttribute(View name, View value, RichTextQuad& quad) {
    if (name == U"name") {
        // Clearing first makes a repeated name attribute replace the earlier one instead of
        // appending to it.
        quad.name.clear();
        for (char32_t c : value) Utf8::Append(c, quad.name);
        return true;
    }
    if (name == U"material") return ParseInt(value, quad.material);
    double number = 0.0;
    if (name == U"size") {
        if (!ParseNumber(value, false, number) || number > RichTextParser::kMaxTagSize) return false;
        quad.size = static_cast<float>(number);
        return true;
    }
    const bool isX = name == U"x", isY = name == U"y", isW = name == U"width", isH = name == U"height";
    if (!isX && !isY && !isW && !isH) return true;  // unknown attributes are ignored
    // Only x and y may be negative; width and height fail at the minus sign.
    if (!ParseNumber(value, isX || isY, number) || number > kMaxCoordinate || number < -kMaxCoordinate) {
        return false;
    }
    const auto f = static_cast<float>(number);
    (isX ? quad.x : isY ? quad.y : isW ? quad.width : quad.height) = f;
    return true;
}

// The attribute list after "quad": (spaces name=value)* with an optional trailing "/".
bool ParseQuadAttributes(View rest, RichTextQuad& quad) {
    // Dropped before splitting, so an unquoted last value does not swallow it: name=a/ yields a.
    if (!rest.empty() && rest.back() == U'/') rest.remove_suffix(1);
    std::size_t i = 0;
    while (i < rest.size()) {
        // Each attribute needs a space or tab before it, even after a closing quote:
        // name="a"size=5 fails at the s.
        if (!IsSpace(rest[i])) return false;
        while (i < rest.size() && IsSpace(rest[i])) ++i;
        if (i == rest.size()) break;
        const std::size_t nameStart = i;
        while (i < rest.size() && rest[i] != U'=' && !IsSpace(rest[i])) ++i;
        if (i == nameStart || i == rest.size() || rest[i] != U'=') return false;
        const View name = rest.substr(nameStart, i - nameStart);
        ++i;
        View value;
        // A quoted value may contain spaces; an unquoted one ends at the next space and may be
        // empty, which numeric attributes then refuse.
        if (i < rest.size() && (rest[i] == U'"' || rest[i] == U'\'')) {
            const char32_t quote = rest[i];
            const std::size_t close = rest.find(quote, i + 1);
            if (close == View::npos) return false;
            value = rest.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t valueStart = i;
            while (i < rest.size() && !IsSpace(rest[i])) ++i;
            value = rest.substr(valueStart, i - valueStart);
        }
        if (!AssignQuadAttribute(name, value, quad)) return false;
    }
    return true;
}

// Exact match against the kinds that come in pairs; quad is absent, so a closing quad is rejected.
bool ClosableType(View name, RichTextTagType& type) {
    if (name == U"b") {
        type = RichTextTagType::Bold;
    } else if (name == U"i") {
        type = RichTextTagType::Italic;
    } else if (name == U"color") {
        type = RichTextTagType::Color;
    } else if (name == U"size") {
        type = RichTextTagType::Size;
    } else if (name == U"material") {
        type = RichTextTagType::Material;
    } else {
        return false;
    }
    return true;
}

// body is the text between '<' and '>'.
bool ParseTagBody(View body, RichTextTag& tag) {
    if (StartsWith(body, U"/")) {
        tag.closing = true;
        return ClosableType(body.substr(1), tag.type);
    }
    if (body == U"b" || body == U"i") return ClosableType(body, tag.type);
    if (StartsWith(body, U"color=")) {
        tag.type = RichTextTagType::Color;
        return ParseColorValue(Unquote(body.substr(6)), tag.color);
    }
    if (StartsWith(body, U"size=")) {
        tag.type = RichTextTagType::Size;
        return ParseSizeValue(Unquote(body.substr(5)), tag.size);
    }
    if (StartsWith(body, U"material=")) {
        tag.type = RichTextTagType::Material;
        return ParseInt(Unquote(body.substr(9)), tag.material);
    }
    // The character after quad must be a space, tab or slash, so quadx is not taken for a quad
    // with attributes.
    if (StartsWith(body, U"quad") && (body.size() == 4 || IsSpace(body[4]) || body[4] == U'/')) {
        tag.type = RichTextTagType::Quad;
        return ParseQuadAttributes(body.substr(4), tag.quad);
    }
    return false;
}

}  // namespace

void RichTextParser::Parse(std::u32string_view text, std::vector<RichTextTag>& out) {
    out.clear();
    // Pass 1: every well-formed tag is a candidate. A candidate ends at the first '>' and
    // may not contain '<', so each position is scanned at most twice.
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != U'<') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != U'<' && text[j] != U'>') ++j;
        if (j == text.size()) break;
        // A second opening bracket makes the first one literal and restarts the scan there, so a
        // stray bracket cannot hide a real tag after it.
        if (text[j] == U'<') {
            i = j;
            continue;
        }
        RichTextTag tag;
        if (ParseTagBody(text.substr(i + 1, j - i - 1), tag)) {
            tag.start = i;
            tag.length = j - i + 1;
            out.push_back(std::move(tag));
        }
        i = j + 1;
    }

    // Pass 2: pair opening and closing tags per kind; unpaired ones are literal text.
    thread_local std::vector<unsigned char> keep;
    // Indexed by tag type, so the five paired kinds must have enum values 0 to 4; quad is handled
    // before the lookup.
    thread_local std::array<std::vector<std::size_t>, 5> open;
    keep.assign(out.size(), 0);
    for (auto& stack : open) stack.clear();
    for (std::size_t k = 0; k < out.size(); ++k) {
        const RichTextTag& tag = out[k];
        if (tag.type == RichTextTagType::Quad) {
            keep[k] = 1;
            continue;
        }
        // A closing tag pairs with the nearest open one of its kind. With two b openings at 0 and
        // 1 and one closing at 2, entries 1 and 2 are kept and 0 becomes literal. Separate stacks
        // let different kinds overlap without nesting.
        auto& stack = open[static_cast<int>(tag.type)];
        if (!tag.closing) {
            stack.push_back(k);
        } else if (!stack.empty()) {
            keep[stack.back()] = 1;
            keep[k] = 1;
            stack.pop_back();
        }
    }
    // Compacts in place and keeps text order; kept never passes k, so no unread entry is
    // overwritten. Flags 1, 0, 1 move entry 2 to slot 1 and leave two tags. The kept != k check
    // avoids moving a tag onto itself.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (keep[k]) {
            if (kept != k) out[kept] = std::move(out[k]);
            ++kept;
        }
    }
    out.resize(kept);
}

std::vector<RichTextTag> RichTextParser::Parse(std::u32string_view text) {
    std::vector<RichTextTag> out;
    Parse(text, out);
    return out;
}

}  // namespace tessary
