/*
 * Accepts or refuses names by their length and bytes, and reads version numbers and extensions out
 * of text, without touching the file system. The path checks build on each other: an address is a
 * relative path under a fixed root, and a relative path is a run of file names. No state is
 * shared; the checks refuse with false, the version number with -1.
 */
#include "platform/assetpkg/PathRules.h"

#include <cctype>
#include <limits>

namespace tessary {

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.size() > 1024) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading, doubled or trailing '/' gives an empty part, which is refused here. For "a/"
        // start becomes 2, the size of the path, where substr still returns an empty view instead
        // of throwing.
        if (!IsSafeFileName(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool IsValidAddress(std::string_view address) {
    constexpr std::string_view kRoot = "Assets/";
    return address.size() > kRoot.size() && address.substr(0, kRoot.size()) == kRoot &&
           IsSafeRelativePath(address);
}

bool IsSafeIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 64 || text[0] == '.') return false;
    for (unsigned char c : text) {
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    }
    return text != "..";
}

bool IsValidTypeName(std::string_view type) {
    if (type.empty() || type.size() > 32) return false;
    for (unsigned char c : type) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool IsValidTag(std::string_view tag) {
    if (tag.empty() || tag.size() > 64 || tag.front() == ' ' || tag.back() == ' ') return false;
    for (unsigned char c : tag) {
        if (c < 0x20 || c == 0x7f || c == ';') return false;
    }
    return true;
}

int64_t ResourceVersionNumber(std::string_view version) {
    if (version.empty()) return -1;
    int64_t value = 0;
    bool anyDigit = false;
    for (char c : version) {
        if (c == '-') continue;
        if (c < '0' || c > '9') return -1;
        const int digit = c - '0';
        // Tests before multiplying, since signed overflow is undefined. With value
        // 922337203685477580 a next digit 7 just reaches the 64-bit maximum, while 8 gives the
        // limit 922337203685477579 and is refused.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return -1;
        value = value * 10 + digit;
        anyDigit = true;
    }
    // A text of nothing but '-' has no number; without anyDigit it would pass as version 0.
    return anyDigit ? value : -1;
}

// Stricter than ResourceVersionNumber about grouping: "1--2" has the number 12 there but is
// refused here.
bool IsResourceVersionText(std::string_view version) {
    if (version.empty() || version.size() > 64 || version.front() == '-' || version.back() == '-')
        return false;
    for (size_t i = 0; i < version.size(); ++i) {
        const char c = version[i];
        if (c == '-') {
            // The index cannot go below 0, because a leading '-' was refused above.
            if (version[i - 1] == '-') return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return ResourceVersionNumber(version) >= 0;
}

std::string_view AddressStem(std::string_view address) {
    const size_t slash = address.rfind('/');
    const size_t dot = address.rfind('.');
    // A dot before the last '/' belongs to a folder, so "Assets/UI.v2/Login" is returned whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return address;
    // A leading dot names a hidden file, not an extension.
    if (dot == (slash == std::string_view::npos ? 0 : slash + 1)) return address;
    return address.substr(0, dot);
}

std::string AddressExtension(std::string_view address) {
    const std::string_view stem = AddressStem(address);
    // The stem is a prefix of the address, so the rest is the extension: ".PNG" for
    // "Assets/A.PNG", returned as ".png".
    std::string ext(address.substr(stem.size()));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace tessary
