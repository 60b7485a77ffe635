/*
 * Collects checked assets in a map ordered by address and lays them out as one bundle. Add copies
 * the payload, so the caller's buffer is not needed afterwards. Finish walks the map twice in the
 * same order, first for the table and its offsets and then for the payloads, which is why each
 * offset matches the place its payload lands.
 */
#include "platform/assetpkg/BundleWriter.h"

#include <cstring>

#include "platform/assetpkg/BundleFormat.h"
#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    // The cast keeps the low byte, so 0x1234 goes out as 34 12 (hex), the order U16 in the reader
    // expects.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool BundleWriter::Add(const std::string& address, const std::string& type, std::span<const uint8_t> payload,
                       std::string& error) {
    // The length limit also keeps the size within the 16-bit field Finish writes it to.
    if (!IsValidAddress(address) || address.size() > bundle_format::kMaxAddressLength) {
        error = "invalid asset address '" + address + "'";
        return false;
    }
    if (!IsValidTypeName(type)) {
        error = "invalid asset type '" + type + "' for " + address;
        return false;
    }
    if (entries_.count(address) != 0) {
        error = "asset " + address + " is added twice";
        return false;
    }
    // BundleReader::Open refuses a larger count.
    if (entries_.size() >= bundle_format::kMaxEntries) {
        error = "too many assets in one bundle";
        return false;
    }
    entries_.emplace(address, Entry{type, std::vector<uint8_t>(payload.begin(), payload.end())});
    return true;
}

std::vector<uint8_t> BundleWriter::Finish() const {
    std::vector<uint8_t> toc;
    uint64_t offset = 0;
    for (const auto& [address, entry] : entries_) {
        Put16(toc, static_cast<uint16_t>(address.size()));
        toc.insert(toc.end(), address.begin(), address.end());
        toc.push_back(static_cast<uint8_t>(entry.type.size()));
        toc.insert(toc.end(), entry.type.begin(), entry.type.end());
        // Written before this payload's size is added: payloads of 10 and 5 bytes get offsets 0
        // and 10.
        Put64(toc, offset);
        Put64(toc, entry.payload.size());
        Put32(toc, Crc32(entry.payload.data(), entry.payload.size()));
        offset += entry.payload.size();
    }
    std::vector<uint8_t> header;
    header.reserve(bundle_format::kHeaderSize);
    for (char c : bundle_format::kMagic) header.push_back(static_cast<uint8_t>(c));
    Put16(header, bundle_format::kVersion);
    Put16(header, 0);
    Put32(header, static_cast<uint32_t>(entries_.size()));
    Put32(header, static_cast<uint32_t>(toc.size()));
    Put64(header, offset);
    Put32(header, Crc32(toc.data(), toc.size()));
    // Computed before Put32 appends anything, so it covers the 28 bytes written so far, the table
    // checksum among them. It has to stay the last field.
    Put32(header, Crc32(header.data(), header.size()));
    std::vector<uint8_t> out;
    out.reserve(header.size() + toc.size() + offset);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), toc.begin(), toc.end());
    for (const auto& [address, entry] : entries_)
        out.insert(out.end(), entry.payload.begin(), entry.payload.end());
    return out;
}

}  // namespace tessary
