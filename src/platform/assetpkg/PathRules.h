#pragma once
// Rules for names that come from outside (manifests, bundles, version files,
// pack configurations). Everything the package turns into a file path passes
// one of these checks first, so no entry can reach outside its folder.
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary {

// One path component: 1..255 bytes, not "." or "..", no '/', '\\', ':', NUL or control character.
bool IsSafeFileName(std::string_view name);
// Components joined by '/', each a safe file name; no leading or trailing '/', at most 1024 bytes.
bool IsSafeRelativePath(std::string_view path);
// An asset address: "Assets/" followed by a safe relative path.
bool IsValidAddress(std::string_view address);
// Package names and versions become file names: letters, digits, '_', '-', '.'; 1..64 bytes; no leading '.'.
bool IsSafeIdentifier(std::string_view text);
// Asset type names: lowercase letters, digits and '_', 1..32 bytes.
bool IsValidTypeName(std::string_view type);
// Tags: 1..64 bytes, no ';' (tag lists are joined with it), no control characters, no surrounding spaces.
bool IsValidTag(std::string_view tag);

// A resource version is decimal digits optionally grouped by '-'; its number is the
// 64-bit integer left when the '-' are removed. -1 for an empty text, a text with
// another character, or a number that does not fit.
int64_t ResourceVersionNumber(std::string_view version);
// True when `version` has the form above (what tessary-pack accepts as a version).
bool IsResourceVersionText(std::string_view version);

// The address without the extension of its last component ("Assets/UI/Login.prefab" -> "Assets/UI/Login").
std::string_view AddressStem(std::string_view address);
// The extension of the last component including the dot, lowercased; empty when there is none.
std::string AddressExtension(std::string_view address);

}  // namespace tessary
