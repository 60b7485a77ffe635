#pragma once
// UTF-8 <-> UTF-16LE for the script repository (module texts are stored as UTF-16LE).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::text_encoding {

// False with `error` for an odd byte count or an unpaired surrogate. A leading byte order mark is dropped.
bool Utf16LeToUtf8(std::span<const std::uint8_t> bytes, std::string& out, std::string& error);
// False with `error` for invalid UTF-8 (bad sequences, overlong forms, surrogates).
bool Utf8ToUtf16Le(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);
// Whether text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace tessary::text_encoding
