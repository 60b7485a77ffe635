#pragma once
// Checks an archive entry name before anything is written for it. Archives come from outside
// (downloads, script bytes), so a name must stay inside the output folder: no absolute path, no
// drive letter, no ".." that climbs out, with "\" counted as a separator like "/".
#include <string>
#include <string_view>

namespace tessary {

struct ZipEntryPath {
    std::string relative;  // "/"-separated, no "." or empty parts; empty when the name is only separators
    std::string error;     // why the name is refused; empty when it is accepted
    bool ok() const { return error.empty(); }
};

ZipEntryPath CheckZipEntryName(std::string_view name);

}  // namespace tessary
