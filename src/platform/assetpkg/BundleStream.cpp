#include "platform/assetpkg/BundleStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/assetpkg/Checksum.h"

namespace tessary {

std::string BundleStream::KEY;

namespace {

// destination[i] = source[i] XOR the key byte of file position filePosition + i (the two may be
// the same buffer). An 8-byte pattern starting at key[filePosition mod 4] repeats exactly every 8
// bytes, so the bulk of the buffer is XORed a word at a time.
void XorInto(uint8_t* destination, const uint8_t* source, size_t count, uint64_t filePosition,
             const BundleKeyBytes& key) {
    const size_t phase = static_cast<size_t>(filePosition & 3);
    uint8_t pattern[8];
    for (size_t j = 0; j < 8; ++j) pattern[j] = key[(phase + j) & 3];
    uint64_t word;
    std::memcpy(&word, pattern, 8);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, source + i, 8);
        chunk ^= word;
        std::memcpy(destination + i, &chunk, 8);
    }
    for (; i < count; ++i) destination[i] = source[i] ^ pattern[i & 7];
}

}  // namespace

void XorScramble(uint8_t* data, size_t count, uint64_t filePosition, const BundleKeyBytes& key) {
    XorInto(data, data, count, filePosition, key);
}

bool ParseBundleKey(std::string_view text, BundleKeyBytes& key) {
    if (text.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        key[i] = static_cast<uint8_t>(c);
    }
    return true;
}

BundleStream::BundleStream(const std::string& path) { Open(path, KEY); }

BundleStream::BundleStream(const std::string& path, std::string_view key) { Open(path, key); }

BundleStream::~BundleStream() {
    if (fd_ >= 0) ::close(fd_);
}

void BundleStream::Open(const std::string& path, std::string_view key) {
    path_ = path;
    if (!ParseBundleKey(key, _keyBytes)) {
        error_ = "the bundle scrambling key must be 4 ASCII letters (check the settings file)";
        return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = path + " is not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    length_ = static_cast<uint64_t>(st.st_size);
}

int64_t BundleStream::Read(uint8_t* buffer, size_t offset, size_t count) {
    if (fd_ < 0) return -1;
    ssize_t n;
    do {
        n = ::pread(fd_, buffer + offset, count, static_cast<off_t>(position_));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    position_ += static_cast<uint64_t>(n);
    if (n >= 1) {
        // The first delivered byte sat at the position after the read minus n.
        XorScramble(buffer + offset, static_cast<size_t>(n), position_ - static_cast<uint64_t>(n), _keyBytes);
    }
    return n;
}

bool BundleStream::Seek(uint64_t position) {
    if (fd_ < 0) return false;
    position_ = position;
    return true;
}

bool BundleStream::PreloadWithCrc(uint32_t& storedCrc) {
    if (fd_ < 0) return false;
    if (length_ > kPreloadLimit) {
        error_ = path_ + " is too large to be checked in memory";
        return false;
    }
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(length_) + 1);
    // Pieces small enough to stay in the cache between the read, the checksum and the XOR.
    constexpr size_t kPiece = 64u << 10;
    uint32_t crc = 0;
    uint64_t done = 0;
    while (done < length_) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, length_ - done));
        ssize_t n;
        do {
            n = ::pread(fd_, bytes.get() + done, want, static_cast<off_t>(done));
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            error_ = "cannot read " + path_ + (n < 0 ? std::string(": ") + std::strerror(errno) : ": the file got shorter");
            return false;
        }
        crc = Crc32(bytes.get() + done, static_cast<size_t>(n), crc);
        done += static_cast<uint64_t>(n);
    }
    storedCrc = crc;
    preload_ = std::move(bytes);
    return true;
}

bool BundleStream::ReadAt(uint64_t position, uint8_t* destination, size_t count) {
    if (fd_ < 0 || position > length_ || count > length_ - position) return false;
    if (preload_) {
        // Descrambled while copied out: the stored bytes are gone over once more, not twice.
        XorInto(destination, preload_.get() + position, count, position, _keyBytes);
        return true;
    }
    Seek(position);
    size_t done = 0;
    while (done < count) {
        const int64_t n = Read(destination, done, count - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tessary
