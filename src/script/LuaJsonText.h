#pragma once
// The text rules the JSON reader and writer share (internal to LuaJson*): UTF-8 validation and the
// classes of string bytes.
namespace tessary::lua_json {

// UTF-8 validation of one multi-byte sequence at p (p < end, *p >= 0x80). Returns its length or 0.
inline int Utf8Sequence(const unsigned char* p, const unsigned char* end) {
    const unsigned char b0 = p[0];
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return end - p >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (b0 == 0xED && p[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return 0;
        if (b0 == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Character classes of the bytes in a string: the fast loops of both directions skip kPlain runs.
enum : unsigned char { kPlain = 0, kQuote = 1, kEscape = 2, kControl = 3, kHigh = 4 };

struct CharClasses {
    unsigned char table[256];
    constexpr CharClasses() : table{} {
        for (int c = 0; c < 256; ++c) {
            table[c] = c < 0x20 ? kControl : c >= 0x80 ? kHigh : kPlain;
        }
        table[static_cast<unsigned char>('"')] = kQuote;
        table[static_cast<unsigned char>('\\')] = kEscape;
    }
};
inline constexpr CharClasses kClasses;

}  // namespace tessary::lua_json
