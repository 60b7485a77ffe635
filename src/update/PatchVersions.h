#pragma once
// Version numbers of the update check.
//
// Application version "p0.p1.p2" -> p0*1000 + p1*100 + p2, "p0.p1" -> p0*100 + p1, any other count of
// parts -> 0. The content build numbers its application versions with these weights, so they stay
// 1000 and 100 even though a minor part above 9 overlaps the next major value. The empty text gives
// -1 (error log "app version is empty!!!"), a text without '.' gives -1 (error log "app version {0}
// is wrong format string!!!").
//
// Resource (package) version: decimal digits, optionally grouped by '-'; the number is what remains
// when every '-' is removed. The empty text gives -1.
//
// A part that is not a decimal number (or overflows) raises VersionFormatError, so the caller can
// treat it as the failure of its step instead of comparing nonsense.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessary {

class VersionFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::int64_t AppVersionNumber(const std::string& version);
std::int64_t ResVersionNumber(const std::string& version);

}  // namespace tessary
