/*
 * Turns the plain bytes of a BundleSource into a checked table of entries and serves payload reads
 * from it. Open goes from the header to the table's size and checksum and then to the records,
 * which it parses with Cursor, and gives up at the first rule broken. Find depends on the strict
 * address order Open enforces. ReadEntry goes through ReadEntryPart, which turns an offset inside
 * an entry into a position in the source. Payload checksums play no part in Open; ReadEntry
 * compares them when asked to.
 */
#include "platform/assetpkg/BundleReader.h"

#include <algorithm>
#include <cstring>

#include "platform/assetpkg/BundleFormat.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace fmt_ = bundle_format;

namespace {

// Assembled byte by byte, so the result does not depend on the host's byte order or on alignment:
// the bytes 34 12 (hex) give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    // Each byte is widened before its shift; left as a promoted int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) {
    return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

// A bounds-checked cursor over the table of contents.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Take(size_t n, const uint8_t*& out) {
        // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + n could for a
        // huge n. A refused Take leaves the position and out as they were.
        if (n > bytes_.size() - at_) return false;
        out = bytes_.data() + at_;
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

}  // namespace

std::unique_ptr<BundleReader> BundleReader::Open(BundleSource& source, std::string& error) {
    const uint64_t length = source.Length();
    uint8_t header[fmt_::kHeaderSize];
    if (length < fmt_::kHeaderSize || !source.ReadAt(0, header, sizeof header)) {
        error = "bundle is truncated: " + std::to_string(length) + " bytes is shorter than its header";
        return nullptr;
    }
    if (std::memcmp(header, fmt_::kMagic, 4) != 0) {
        error = "not a bundle file (bad magic; is the scrambling key right?)";
        return nullptr;
    }
    // Bytes 28..31 hold this checksum, so it covers the 28 before them. Checked ahead of the other
    // fields, it reports a flipped bit as damage and not as a strange version or size.
    if (Crc32(header, 28) != U32(header + 28)) {
        error = "bundle header is damaged (header checksum mismatch)";
        return nullptr;
    }
    const uint16_t version = U16(header + 4);
    if (version != fmt_::kVersion) {
        error = "unsupported bundle format version " + std::to_string(version);
        return nullptr;
    }
    const uint32_t count = U32(header + 8);
    const uint32_t tocSize = U32(header + 12);
    const uint64_t payloadSize = U64(header + 16);
    // Bounds the memory reserved below before any of it is allocated: at most 64 MiB for the raw
    // table and 1048576 entries.
    if (count > fmt_::kMaxEntries || tocSize > fmt_::kMaxTocSize) {
        error = "bundle table of contents is oversized";
        return nullptr;
    }
    // A record takes 23 bytes before its texts, so 10 entries need a table of at least 230 bytes.
    // This keeps a small table from reserving room for a huge count.
    if (static_cast<uint64_t>(count) * fmt_::kEntryFixedSize > tocSize) {
        error = "bundle entry count does not fit its table of contents";
        return nullptr;
    }
    const uint64_t expected = fmt_::kHeaderSize + static_cast<uint64_t>(tocSize);
    // The first test keeps the sum from wrapping round to a value that could match the length. A
    // table of 100 bytes and payloads of 50 need a file of exactly 32 + 100 + 50 = 182 bytes.
    if (payloadSize > UINT64_MAX - expected || expected + payloadSize != length) {
        error = length < expected + payloadSize
                    ? "bundle is truncated: " + std::to_string(length) + " bytes, header says " +
                          std::to_string(expected + payloadSize)
                    : "bundle is oversized: " + std::to_string(length) + " bytes, header says " +
                          std::to_string(expected + payloadSize);
        return nullptr;
    }
    std::vector<uint8_t> toc(tocSize);
    if (!source.ReadAt(fmt_::kHeaderSize, toc.data(), toc.size())) {
        error = "cannot read the bundle table of contents";
        return nullptr;
    }
    if (Crc32(toc.data(), toc.size()) != U32(header + 24)) {
        error = "bundle table of contents is damaged (checksum mismatch)";
        return nullptr;
    }

    // The constructor is private, so make_unique cannot reach it. The end of the table, expected,
    // is where the payload area starts.
    std::unique_ptr<BundleReader> reader(new BundleReader(source, expected));
    reader->entries_.reserve(count);
    Cursor cursor(toc);
    uint64_t nextOffset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = nullptr;
        BundleEntry entry;
        // Leaving the loop early leaves fewer than count entries, which the size check after the
        // loop turns into the error.
        if (!cursor.Take(2, p)) break;
        const size_t addressLength = U16(p);
        if (addressLength == 0 || addressLength > fmt_::kMaxAddressLength || !cursor.Take(addressLength, p)) {
            error = "bundle entry " + std::to_string(i) + " has a bad address length";
            return nullptr;
        }
        entry.address.assign(reinterpret_cast<const char*>(p), addressLength);
        if (!cursor.Take(1, p)) break;
        const size_t typeLength = *p;
        if (typeLength == 0 || typeLength > fmt_::kMaxTypeLength || !cursor.Take(typeLength, p)) {
            error = "bundle entry " + std::to_string(i) + " has a bad type length";
            return nullptr;
        }
        entry.type.assign(reinterpret_cast<const char*>(p), typeLength);
        // The fixed tail of a record: 8 bytes of offset, 8 of length and 4 of checksum.
        if (!cursor.Take(20, p)) break;
        entry.offset = U64(p);
        entry.length = U64(p + 8);
        entry.crc32 = U32(p + 16);
        if (!IsValidAddress(entry.address)) {
            error = "bundle entry " + std::to_string(i) + " has an invalid address";
            return nullptr;
        }
        if (!IsValidTypeName(entry.type)) {
            error = "bundle entry " + entry.address + " has an invalid type";
            return nullptr;
        }
        // Requiring strictly rising addresses refuses repeats as well as disorder, and the binary
        // search in Find needs that order.
        if (!reader->entries_.empty() && !(reader->entries_.back().address < entry.address)) {
            error = "bundle entries are not sorted or repeat an address: " + entry.address;
            return nullptr;
        }
        // Each payload must start where the one before it ended: after payloads of 10 and 5 bytes
        // the next offset is 15. nextOffset never exceeds payloadSize, so the subtraction cannot
        // wrap. An empty payload is accepted and leaves the next offset unchanged.
        if (entry.offset != nextOffset || entry.length > payloadSize - nextOffset) {
            error = "bundle entry " + entry.address + " points outside the payload area";
            return nullptr;
        }
        nextOffset += entry.length;
        reader->entries_.push_back(std::move(entry));
    }
    if (reader->entries_.size() != count) {
        error = "bundle table of contents ends in the middle of an entry";
        return nullptr;
    }
    if (!cursor.AtEnd()) {
        error = "bundle table of contents has trailing bytes";
        return nullptr;
    }
    if (nextOffset != payloadSize) {
        error = "bundle payload area has bytes no entry uses";
        return nullptr;
    }
    return reader;
}

// Binary search for the first address not below the wanted one, which may be a different address
// or the end; both give null. The pointer refers into entries_, so it must not be used after the
// reader is gone.
const BundleEntry* BundleReader::Find(std::string_view address) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), address,
                               [](const BundleEntry& e, std::string_view a) { return e.address < a; });
    return it != entries_.end() && it->address == address ? &*it : nullptr;
}

bool BundleReader::ReadEntry(const BundleEntry& entry, std::vector<uint8_t>& out, bool verify,
                             std::string& error) {
    // Can be true only where size_t is narrower than 64 bits; there the cast below would cut the
    // length short.
    if (entry.length > SIZE_MAX) {
        error = "bundle entry " + entry.address + " is too large for this machine";
        return false;
    }
    // out keeps its new size when the read or the checksum fails, so its content counts only after
    // true.
    out.resize(static_cast<size_t>(entry.length));
    if (!ReadEntryPart(entry, 0, out, error)) return false;
    if (verify && Crc32(out.data(), out.size()) != entry.crc32) {
        error = "bundle entry " + entry.address + " is damaged (checksum mismatch)";
        return false;
    }
    return true;
}

bool BundleReader::ReadEntryPart(const BundleEntry& entry, uint64_t offset, std::span<uint8_t> destination,
                                 std::string& error) {
    // Compared by subtraction so that a large offset cannot wrap. In a 10-byte entry, offset 8
    // allows at most 2 bytes, and offset 10 allows an empty read only.
    if (offset > entry.length || destination.size() > entry.length - offset) {
        error = "read outside bundle entry " + entry.address;
        return false;
    }
    if (!source_.ReadAt(payloadStart_ + entry.offset + offset, destination.data(), destination.size())) {
        error = "cannot read bundle entry " + entry.address;
        return false;
    }
    return true;
}

}  // namespace tessary
