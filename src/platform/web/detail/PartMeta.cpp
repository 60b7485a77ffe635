/*
 * Turns the resume record of a partial download into short text and back. Saving serialises the
 * fields and writes them out; loading reads a bounded amount and hands it to the parser. The
 * parser is strict: a wrong first line, an unknown, repeated or missing key, or a bad number gives
 * no result at all, so a caller never receives a record with a field missing.
 */
#include "platform/web/detail/PartMeta.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/web/detail/ResponseHead.h"

namespace tessary::webdetail {
namespace {

constexpr std::string_view kMagic = "tessary-part 1";
constexpr size_t kMaxFileBytes = 4096;

bool ValidText(std::string_view text) {
    for (char c : text) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

std::string PartMeta::Serialize() const {
    std::string out(kMagic);
    out += "\nsize " + std::to_string(size);
    out += "\ncrc32 " + std::to_string(crc32);
    out += "\nsha256 " + (sha256.empty() ? std::string("-") : sha256);
    out += "\nvalidator " + validator + "\n";
    return out;
}

std::optional<PartMeta> PartMeta::Parse(std::string_view text) {
    PartMeta meta;
    bool haveMagic = false, haveSize = false, haveCrc = false, haveSha = false, haveValidator = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is taken too; after it, or after the final newline, the
        // text is empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!haveMagic) {
            if (line != kMagic) return std::nullopt;
            haveMagic = true;
            continue;
        }
        size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        std::string_view key = line.substr(0, space);
        // Only the first space splits the line, so a validator that contains spaces stays whole.
        std::string_view value = line.substr(space + 1);
        if (!ValidText(value)) return std::nullopt;
        if (key == "size" && !haveSize) {
            auto n = ParseDecimal(value);
            if (!n) return std::nullopt;
            meta.size = *n;
            haveSize = true;
        } else if (key == "crc32" && !haveCrc) {
            auto n = ParseDecimal(value);
            // The field is 32 bits wide: 4294967295 passes, while 4294967296 is refused instead of
            // being cut down to 0 by the cast.
            if (!n || *n > 0xffffffffu) return std::nullopt;
            meta.crc32 = static_cast<uint32_t>(*n);
            haveCrc = true;
        } else if (key == "sha256" && !haveSha) {
            if (value != "-") meta.sha256 = std::string(value);
            haveSha = true;
        } else if (key == "validator" && !haveValidator) {
            meta.validator = std::string(value);
            haveValidator = true;
        } else {
            // Reached by an unknown key and also by a second copy of a known one, whose flag is
            // already set.
            return std::nullopt;
        }
    }
    if (!haveSize || !haveCrc || !haveSha || !haveValidator) return std::nullopt;
    return meta;
}

std::optional<PartMeta> PartMeta::Load(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The extra byte tells a full record from an oversized one: 4096 bytes pass, but once a 4097th
    // is read the file is refused.
    char buffer[kMaxFileBytes + 1];
    size_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer + total, sizeof(buffer) - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<size_t>(n);
        if (total == sizeof(buffer)) break;
    }
    ::close(fd);
    if (total > kMaxFileBytes) return std::nullopt;
    return Parse(std::string_view(buffer, total));
}

bool PartMeta::Save(const std::string& path, std::string& error) const {
    std::string text = Serialize();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close and unlink, since either may change errno.
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // A delayed write error may surface only at close, so its result counts as part of the write.
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace tessary::webdetail
