#pragma once
// GUID text: 36 characters, lowercase hex in groups 8-4-4-4-12, version 4.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary {

// A fresh random GUID from a per-thread generator seeded by the operating
// system's entropy source, independent of Random::Default() (so a script that
// re-seeds the shared generator cannot make GUIDs repeat). Thread-safe.
std::string NewGuid();

// Formats 16 bytes as GUID text after setting the version (4) and variant (10xx) bits.
std::string FormatGuid(std::array<std::uint8_t, 16> bytes);

// True for the canonical text form produced above: 8-4-4-4-12 lowercase hex
// digits, version digit 4 and variant digit 8, 9, a or b.
bool IsGuidText(std::string_view text);

}  // namespace tessary
