/*
 * Converts between UTF-8 bytes and code points. Both decoding and counting step through the input
 * with DecodeOne, so CodePointCount agrees with the length Decode produces, even for malformed
 * text. Encode goes the other way through Append, one code point at a time. Neither direction
 * fails: bad input turns into U+FFFD.
 */
#include "platform/text/Utf8.h"

namespace tessary {

namespace {

// Decodes one code point at utf8[pos]; returns the number of bytes consumed (at least 1).
std::size_t DecodeOne(std::string_view utf8, std::size_t pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    // pos must be below utf8.size(); both calling loops check this first.
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length;
    char32_t value;
    char32_t minimum;
    // C0 and C1 are excluded because they could only start overlong two-byte forms, and leads
    // above F4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        cp = Utf8::kReplacement;
        return 1;
    }
    if (pos + length > utf8.size()) {
        cp = Utf8::kReplacement;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            cp = Utf8::kReplacement;
            // Only the lead is consumed, so the byte that broke the sequence is decoded afresh: E2
            // 41 gives U+FFFD, then 'A'.
            return 1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 is overlong, ED A0 80 is a surrogate and
    // F4 90 80 80 is 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        cp = Utf8::kReplacement;
        return 1;
    }
    cp = value;
    return length;
}

}  // namespace

void Utf8::Decode(std::string_view utf8, std::u32string& out) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        pos += DecodeOne(utf8, pos, cp);
        out.push_back(cp);
    }
}

std::u32string Utf8::Decode(std::string_view utf8) {
    std::u32string out;
    // Every code point uses at least one byte, so this is an upper bound.
    out.reserve(utf8.size());
    Decode(utf8, out);
    return out;
}

void Utf8::Append(char32_t cp, std::string& out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf8::Encode(std::u32string_view text) {
    std::string out;
    // A lower bound only; non-ASCII text can make the string grow further.
    out.reserve(text.size());
    for (char32_t cp : text) Append(cp, out);
    return out;
}

std::size_t Utf8::CodePointCount(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        pos += DecodeOne(utf8, pos, cp);
        ++count;
    }
    return count;
}

}  // namespace tessary
