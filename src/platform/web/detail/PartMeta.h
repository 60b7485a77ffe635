#pragma once
// The record kept beside a partial download ("<destination>.part.meta"): which
// file the part belongs to and the server's validator to resume it with. A part
// is resumed only when the record names the same expected file.
//
//   tessary-part 1
//   size 1048576
//   crc32 3735928559
//   sha256 <64 hex digits, or ->
//   validator "5e1f-17a2b"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::webdetail {

struct PartMeta {
    uint64_t size = 0;
    uint32_t crc32 = 0;
    std::string sha256;     // lowercase, may be empty
    std::string validator;  // the ETag or Last-Modified value, sent back as If-Range

    std::string Serialize() const;
    static std::optional<PartMeta> Parse(std::string_view text);

    static std::optional<PartMeta> Load(const std::string& path);
    // Writes the file whole; false with `error` set on failure.
    bool Save(const std::string& path, std::string& error) const;
};

}  // namespace tessary::webdetail
