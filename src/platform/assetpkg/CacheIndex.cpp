/*
 * Converts cache index records to file bytes and back. Parsing checks the checksum of the whole
 * buffer before it decodes a field, then reads the header and records through a bounds-checked
 * cursor. Writing appends the same fields in the same order to one string and closes it with the
 * checksum. The two sides must change together, and a changed layout needs a new kIndexVersion,
 * because the parser refuses other numbers.
 */
#include "platform/assetpkg/CacheIndex.h"

#include <cstring>

#include "platform/assetpkg/Checksum.h"
#include "platform/assetpkg/PathRules.h"

namespace tessary {

namespace {

constexpr char kIndexMagic[4] = {'T', 'S', 'C', 'I'};
constexpr uint32_t kIndexVersion = 1;

template <class T>
void PutLE(std::string& out, T v) {
    // Shifting the value instead of copying its memory gives the same bytes on every host: a
    // 16-bit 0x0102 is stored as 02 01.
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff));
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    bool Get(T& v) {
        // Compares with what is left instead of adding to at_, so a huge size cannot overflow; at_
        // never passes the end.
        if (bytes_.size() - at_ < sizeof(T)) return false;
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
        v = static_cast<T>(value);
        at_ += sizeof(T);
        return true;
    }
    bool Text(size_t n, std::string& out) {
        if (bytes_.size() - at_ < n) return false;
        out.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    size_t Remaining() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

bool IsBundleFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".bundle";
    // The strict size test refuses a bare ".bundle" and keeps the substr start from wrapping below
    // zero.
    return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix &&
           IsSafeFileName(name) && name[0] != '.';
}

bool ParseCacheIndex(std::string_view bytes, CacheIndexRecords& out) {
    out.clear();
    auto fail = [&] {
        out.clear();
        return false;
    };
    // 16 bytes are magic, version, count and checksum, an index with no records; the subtractions
    // below rely on this minimum.
    if (bytes.size() < 16 || std::memcmp(bytes.data(), kIndexMagic, 4) != 0) return fail();
    Reader tail(bytes.substr(bytes.size() - 4));
    uint32_t storedCrc = 0;
    tail.Get(storedCrc);
    if (Crc32(bytes.data(), bytes.size() - 4) != storedCrc) return fail();
    Reader r(bytes.substr(4, bytes.size() - 8));
    uint32_t version = 0, count = 0;
    if (!r.Get(version) || version != kIndexVersion || !r.Get(count)) return fail();
    // A record is at least a name length, a one-byte name, size, time and checksum: a count the bytes
    // cannot hold is damage, refused before anything is reserved for it.
    constexpr size_t kSmallestRecord = sizeof(uint16_t) + 1 + sizeof(CacheIndexRecord::size) +
                                       sizeof(CacheIndexRecord::mtimeNs) + sizeof(CacheIndexRecord::crc);
    // The smallest record takes 2 + 1 + 8 + 8 + 4 = 23 bytes, so 100 remaining bytes allow a count
    // of at most 4.
    if (count > r.Remaining() / kSmallestRecord) return fail();
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t nameLength = 0;
        std::string name;
        CacheIndexRecord rec;
        if (!r.Get(nameLength) || !r.Text(nameLength, name) || !r.Get(rec.size) || !r.Get(rec.mtimeNs) ||
            !r.Get(rec.crc)) {
            return fail();
        }
        // Tested after all fields are read, so a skipped record still leaves the reader at the
        // next one. Of two records with one name, the first stays.
        if (IsBundleFileName(name)) out.emplace(std::move(name), rec);
    }
    return true;
}

CacheIndexWriter::CacheIndexWriter(uint32_t count) {
    out_.reserve(static_cast<size_t>(count) * 96 + 16);
    out_.append(kIndexMagic, 4);
    PutLE<uint32_t>(out_, kIndexVersion);
    PutLE<uint32_t>(out_, count);
}

void CacheIndexWriter::Add(std::string_view name, const CacheIndexRecord& record) {
    PutLE<uint16_t>(out_, static_cast<uint16_t>(name.size()));
    out_.append(name);
    PutLE<uint64_t>(out_, record.size);
    PutLE<int64_t>(out_, record.mtimeNs);
    PutLE<uint32_t>(out_, record.crc);
}

std::string CacheIndexWriter::Finish() {
    // The checksum is computed before its own bytes are appended. The buffer is then moved out, so
    // a writer serves for one index.
    PutLE<uint32_t>(out_, Crc32(out_.data(), out_.size()));
    return std::move(out_);
}

}  // namespace tessary
