#pragma once
// UTF-8 <-> code points for the text module. Texts are UTF-8 throughout the engine; the
// text generator indexes characters by code point, so callers that count characters
// (link ranges, visible-character checks) count with CodePointCount.
#include <cstddef>
#include <string>
#include <string_view>

namespace tessary {

struct Utf8 {
    // U+FFFD, what every invalid byte decodes to.
    static constexpr char32_t kReplacement = 0xFFFD;

    // Appends the code points of utf8 to out (not cleared). A byte that does not start a
    // complete, shortest-form sequence of a scalar value decodes to one U+FFFD and
    // decoding resumes at the next byte.
    static void Decode(std::string_view utf8, std::u32string& out);
    static std::u32string Decode(std::string_view utf8);
    // Appends the UTF-8 form of cp; surrogates and values above U+10FFFF become U+FFFD.
    static void Append(char32_t cp, std::string& out);
    static std::string Encode(std::u32string_view text);
    // Number of code points Decode would produce.
    static std::size_t CodePointCount(std::string_view utf8);
};

}  // namespace tessary
