/*
 * Converts between UTF-8 and UTF-16LE one code point at a time and rejects malformed input instead
 * of replacing it. Utf16LeToUtf8 joins surrogate pairs and writes through AppendUtf8;
 * Utf8ToUtf16Le and IsValidUtf8 share NextCodePoint, so both accept the same input. When a
 * conversion fails, the output still holds what was converted before the bad spot.
 */
#include "script/TextEncoding.h"

namespace tessary::text_encoding {
namespace {

// Does no checking of its own: the caller must pass a code point up to 0x10FFFF that is not a
// surrogate. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One code point from UTF-8 at text[i]; advances i. False for an invalid sequence.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        c = b0;
        i += 1;
        return true;
    }
    int length = 0;
    // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to
    // 0, which is below 0x80.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // Has to come before the loop, which would otherwise read past the end of a sequence cut
    // short.
    if (i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // Moved on success only, so after a failure i still marks the start of the bad sequence.
    i += static_cast<std::size_t>(length);
    return true;
}

}  // namespace

bool Utf16LeToUtf8(std::span<const std::uint8_t> bytes, std::string& out, std::string& error) {
    out.clear();
    if (bytes.size() % 2 != 0) {
        error = "invalid UTF-16: odd byte count " + std::to_string(bytes.size());
        return false;
    }
    const std::size_t units = bytes.size() / 2;
    // One and a half bytes per unit is a starting size, not a limit; text of three-byte characters
    // grows beyond it.
    out.reserve(units + units / 2);
    const auto unit = [&](std::size_t k) -> char16_t {
        return static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    };
    std::size_t k = 0;
    // Only a mark at the very start is dropped; a later FEFF is converted like other text.
    if (units > 0 && unit(0) == 0xFEFF) k = 1;
    for (; k < units; ++k) {
        const char16_t u = unit(k);
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (k + 1 < units) {
                const char16_t low = unit(k + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                    // Skips the low half; the loop's own step then passes the high half.
                    ++k;
                    continue;
                }
            }
            error = "invalid UTF-16: unpaired high surrogate at unit " + std::to_string(k);
            return false;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            error = "invalid UTF-16: unpaired low surrogate at unit " + std::to_string(k);
            return false;
        }
        AppendUtf8(out, u);
    }
    return true;
}

bool Utf8ToUtf16Le(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    // An upper bound: sequences of one to three bytes become two bytes, and four bytes become
    // four.
    out.reserve(text.size() * 2);
    const auto put = [&](char16_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const std::size_t at = i;
        if (!NextCodePoint(text, i, c)) {
            error = "invalid UTF-8 at byte " + std::to_string(at);
            return false;
        }
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else {
            // The reverse of the pairing above: 0x1F600 leaves 0xF600, whose upper ten bits give
            // D83D and lower ten DE00.
            c -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (c >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return true;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!NextCodePoint(text, i, c)) return false;
    }
    return true;
}

}  // namespace tessary::text_encoding
