/*
 * Converts colours between float components, bytes, HSV and HTML text. Float to byte conversion
 * goes through ToByte, so the Color32 constructor and the HTML writers round alike. Parsing takes
 * either a name from a fixed table or hex digits, builds a Color32 and widens it to Color, writing
 * the result only on success.
 */
#include "platform/math/Color.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "platform/math/VectorDetail.h"

namespace tessary {

namespace {

std::uint8_t ToByte(float component) {
    // Clamping first keeps the narrowing cast in range; otherwise 1.2 would become 306 and wrap to
    // 50. A component of 0.5 gives 127.5, which rounds to 128, and NaN gives 0.
    return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(component) * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    Color32 value;
};

// Names must be lower case, because the lookup lowers only the caller's text. These values follow
// HTML and can differ from the Color constants: "green" is (0, 128, 0), while Color::green()
// matches "lime".
constexpr std::array<NamedColor, 23> kNamedColors = {{
    {"aqua", {0, 255, 255, 255}},    {"black", {0, 0, 0, 255}},           {"blue", {0, 0, 255, 255}},
    {"brown", {165, 42, 42, 255}},   {"cyan", {0, 255, 255, 255}},        {"darkblue", {0, 0, 160, 255}},
    {"fuchsia", {255, 0, 255, 255}}, {"green", {0, 128, 0, 255}},         {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},  {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},
    {"magenta", {255, 0, 255, 255}}, {"maroon", {128, 0, 0, 255}},        {"navy", {0, 0, 128, 255}},
    {"olive", {128, 128, 0, 255}},   {"orange", {255, 165, 0, 255}},      {"purple", {128, 0, 128, 255}},
    {"red", {255, 0, 0, 255}},       {"silver", {192, 192, 192, 255}},    {"teal", {0, 128, 128, 255}},
    {"white", {255, 255, 255, 255}}, {"yellow", {255, 255, 0, 255}},
}};

// Only a is lowered, so b must already be lower case. The folding covers ASCII letters and does
// not depend on the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

std::string HexBytes(std::initializer_list<std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        // High four bits first: 165 becomes "A5".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace

// The order defines what indices 0 to 3 mean for both index operators.
constexpr float Color::* const kColorComponents[] = {&Color::r, &Color::g, &Color::b, &Color::a};

float Color::operator[](int index) const {
    return math_detail::ComponentAt(*this, kColorComponents, index, "Color");
}

float& Color::operator[](int index) {
    return math_detail::ComponentAt(*this, kColorComponents, index, "Color");
}

std::string Color::ToString() const { return "RGBA" + math_detail::FormatComponents<4>({r, g, b, a}, 3); }

// The outputs must not refer to components of rgb, because v and s are written before the hue step
// reads rgb again. Alpha is ignored.
void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    const float max = rgb.maxColorComponent();
    const float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    const float delta = max - min;
    v = max;
    s = max > 0.0f ? delta / max : 0.0f;
    // Greys have no hue, and returning here avoids dividing by a zero delta.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sixths;
    // The largest component picks the base sector and the other two give the offset from it. (1,
    // 0.5, 0) gives 0.5 sixths, a hue of about 0.083.
    if (max == rgb.r) {
        sixths = (rgb.g - rgb.b) / delta;
    } else if (max == rgb.g) {
        sixths = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        sixths = 4.0f + (rgb.r - rgb.g) / delta;
    }
    // Red with more blue than green gives negative sixths: (1, 0, 0.5) gives -0.5, which wraps to
    // about 0.917.
    h = Mathf::Repeat(sixths / 6.0f, 1.0f);
    // Repeat can return its upper limit through rounding, so 1 is folded to 0, the same hue.
    if (h >= 1.0f) h = 0.0f;
}

Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0.0f) return {v, v, v, 1.0f};
    const float sixths = Mathf::Repeat(h, 1.0f) * 6.0f;
    // A wrapped hue of exactly 1 gives 6 sixths. The clamp makes that sector 5 with f = 1, which
    // yields the same colour as hue 0.
    const int sector = Mathf::Clamp(Mathf::FloorToInt(sixths), 0, 5);
    const float f = sixths - static_cast<float>(sector);
    // p is the lowest component, q falls across the sector and t rises. For h = 0.25, s = v = 1,
    // sector 1 has f = 0.5 and gives (0.5, 1, 0).
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::LerpUnclamped(const Color32& x, const Color32& y, float t) {
    const auto component = [t](std::uint8_t from, std::uint8_t to) {
        const double v = std::trunc(from + (static_cast<double>(to) - from) * t);
        // Converting a non-finite value to an integer is undefined, so it becomes 0.
        if (!std::isfinite(v)) return std::uint8_t{0};
        double wrapped = std::fmod(v, 256.0);
        // fmod keeps the sign of its input, so negatives are shifted up: -100 becomes 156, while
        // 300 has already become 44.
        if (wrapped < 0.0) wrapped += 256.0;
        return static_cast<std::uint8_t>(wrapped);
    };
    return {component(x.r, y.r), component(x.g, y.g), component(x.b, y.b), component(x.a, y.a)};
}

std::string Color32::ToString() const {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "RGBA(%d, %d, %d, %d)", r, g, b, a);
    return buffer;
}

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    if (text.empty()) return false;
    // Text without '#' must match a whole name; spaces are not trimmed.
    if (text[0] != '#') {
        for (const NamedColor& named : kNamedColors) {
            if (EqualsIgnoreCase(text, named.name)) {
                color = Color(named.value);
                return true;
            }
        }
        return false;
    }
    const std::string_view hex = text.substr(1);
    int digits[8];
    // This check also keeps the loop below within the eight slots of digits.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0) return false;
    }
    // Alpha starts opaque and is overwritten only when the text has a fourth channel.
    std::uint8_t channels[4] = {0, 0, 0, 255};
    const bool shortForm = hex.size() <= 4;
    // Number of channels given, 3 or 4. "#F80" yields 255, 136, 0 and keeps alpha 255.
    const std::size_t count = shortForm ? hex.size() : hex.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        // "#RGB" repeats each digit: F -> FF.
        channels[i] = shortForm ? static_cast<std::uint8_t>(digits[i] * 17)
                                : static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    color = Color(Color32(channels[0], channels[1], channels[2], channels[3]));
    return true;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color) {
    const Color32 c(color);
    return HexBytes({c.r, c.g, c.b});
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) {
    const Color32 c(color);
    return HexBytes({c.r, c.g, c.b, c.a});
}

}  // namespace tessary
