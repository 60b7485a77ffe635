#pragma once
// Parses a bundle's header and table of contents and reads entry payloads.
// Every offset, length and text is checked before use; a damaged, truncated or
// padded bundle is refused with an error naming what is wrong.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assetpkg/BundleSource.h"

namespace tessary {

struct BundleEntry {
    std::string address;
    std::string type;
    uint64_t offset = 0;  // from the start of the payload area
    uint64_t length = 0;
    uint32_t crc32 = 0;
};

class BundleReader {
public:
    // Reads and validates the header and the table of contents of `source`, which must
    // outlive the reader. Null with `error` when the bundle is not valid.
    static std::unique_ptr<BundleReader> Open(BundleSource& source, std::string& error);

    const std::vector<BundleEntry>& Entries() const { return entries_; }
    const BundleEntry* Find(std::string_view address) const;

    // Reads a whole payload; with `verify` its CRC-32 is checked too.
    bool ReadEntry(const BundleEntry& entry, std::vector<uint8_t>& out, bool verify, std::string& error);
    // Reads part of a payload (asynchronous loads read large payloads in pieces).
    bool ReadEntryPart(const BundleEntry& entry, uint64_t offset, std::span<uint8_t> destination,
                       std::string& error);

private:
    BundleReader(BundleSource& source, uint64_t payloadStart)
        : source_(source), payloadStart_(payloadStart) {}

    BundleSource& source_;
    uint64_t payloadStart_;
    std::vector<BundleEntry> entries_;
};

}  // namespace tessary
