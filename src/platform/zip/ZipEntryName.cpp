/*
 * Checks and normalises one entry name. Refusals that concern the whole name come first; then the
 * name is split at its separators and the kept parts are joined again. A refusal returns at once
 * with relative still empty, because that field is filled only after the last check.
 */
#include "platform/zip/ZipEntryName.h"

#include <vector>

namespace tessary {

ZipEntryPath CheckZipEntryName(std::string_view name) {
    ZipEntryPath out;
    if (name.find('\0') != std::string_view::npos) {
        out.error = "entry name contains a NUL byte";
        return out;
    }
    std::string unified(name);
    for (char& c : unified) {
        if (c == '\\') c = '/';
    }
    if (!unified.empty() && unified[0] == '/') {
        out.error = "absolute entry name: " + std::string(name);
        return out;
    }
    if (unified.size() >= 2 && unified[1] == ':' &&
        ((unified[0] >= 'A' && unified[0] <= 'Z') || (unified[0] >= 'a' && unified[0] <= 'z'))) {
        out.error = "entry name with a drive letter: " + std::string(name);
        return out;
    }
    // The parts are views into unified, so unified must stay alive and unchanged until the join
    // below. For example "a\.\b//c" gives the parts a, b and c, and then "a/b/c".
    std::vector<std::string_view> parts;
    std::string_view rest(unified);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Even a ".." that would stay inside ("a/../b") is refused: no honest packer writes it.
            out.error = "entry name leaves the output folder: " + std::string(name);
            return out;
        }
        parts.push_back(part);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.relative += '/';
        out.relative += parts[i];
    }
    return out;
}

}  // namespace tessary
