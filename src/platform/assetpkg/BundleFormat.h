#pragma once
// The bundle container (format version 1). All integers little-endian; the
// whole file is then scrambled byte-wise (see BundleStream.h).
//
//   offset  size  field
//   0       4     magic "TSBN"
//   4       2     format version (1)
//   6       2     flags (0)
//   8       4     entry count
//   12      4     table-of-contents size in bytes
//   16      8     payload area size in bytes
//   24      4     CRC-32 of the table of contents
//   28      4     CRC-32 of header bytes 0..27
//   32      ...   table of contents, one record per entry, sorted by address (byte order):
//                   u16 address length, address (UTF-8), u8 type length, type,
//                   u64 payload offset (from the start of the payload area),
//                   u64 payload length, u32 CRC-32 of the payload
//   32+toc  ...   payloads, contiguous, in table order
//
// The file length is exactly 32 + toc size + payload size.
#include <cstddef>
#include <cstdint>

namespace tessary::bundle_format {

inline constexpr char kMagic[4] = {'T', 'S', 'B', 'N'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 32;
inline constexpr uint32_t kMaxEntries = 1u << 20;
inline constexpr uint32_t kMaxTocSize = 64u << 20;
inline constexpr size_t kMaxAddressLength = 1024;
inline constexpr size_t kMaxTypeLength = 32;
// Fixed bytes of one table record besides the address and type texts.
inline constexpr size_t kEntryFixedSize = 2 + 1 + 8 + 8 + 4;

}  // namespace tessary::bundle_format
