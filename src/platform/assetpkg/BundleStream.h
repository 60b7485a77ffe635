#pragma once
// A read-only file stream over a scrambled bundle file.
//
// Byte k of the file (k counted from 0 at the start of the file) is stored as
//     stored[k] = plain[k] XOR key[k mod 4]
// with the 4 key bytes the UTF-8 encoding of a 4-letter text shared with the
// content build. Applying the scrambling twice gives the plain byte back, so
// Read descrambles whatever it delivers using the file position of each byte.
// The key text is a setting (BundleStream::KEY, set at start-up from the
// settings file), never a literal in the code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assetpkg/BundleSource.h"

namespace tessary {

using BundleKeyBytes = std::array<uint8_t, 4>;

// XORs `count` bytes in place as if they sat at file position `filePosition`.
void XorScramble(uint8_t* data, size_t count, uint64_t filePosition, const BundleKeyBytes& key);
// True and the bytes of `text` when it is exactly 4 ASCII letters.
bool ParseBundleKey(std::string_view text, BundleKeyBytes& key);

class BundleStream : public BundleSource {
public:
    // The scrambling key text used by streams opened without an explicit key.
    static std::string KEY;

    // Opens `path` for reading (shared read access) with the key of KEY.
    explicit BundleStream(const std::string& path);
    BundleStream(const std::string& path, std::string_view key);
    ~BundleStream() override;
    BundleStream(const BundleStream&) = delete;
    BundleStream& operator=(const BundleStream&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

    // Reads up to `count` bytes into buffer[offset...] from the current position and
    // descrambles them. Returns the number of bytes delivered (0 at the end), -1 on error.
    int64_t Read(uint8_t* buffer, size_t offset, size_t count);
    bool Seek(uint64_t position);
    uint64_t Position() const { return position_; }

    // Files up to this size are checked by PreloadWithCrc; larger ones are checked in blocks
    // before they are opened, so that memory stays bounded.
    static constexpr uint64_t kPreloadLimit = 16u << 20;

    // Reads the whole file once: `storedCrc` gets the CRC-32 of its stored (scrambled) bytes and
    // the bytes serve ReadAt (descrambled as they are copied out) until ReleaseCache(), so the
    // first open of a bundle checks and loads it in one pass. False (see Error()) when the file
    // cannot be read whole.
    bool PreloadWithCrc(uint32_t& storedCrc);

    uint64_t Length() const override { return length_; }
    bool ReadAt(uint64_t position, uint8_t* destination, size_t count) override;
    void ReleaseCache() override { preload_.reset(); }

private:
    void Open(const std::string& path, std::string_view key);

    int fd_ = -1;
    uint64_t position_ = 0;
    uint64_t length_ = 0;
    BundleKeyBytes _keyBytes{};
    std::string error_;
    std::string path_;
    std::unique_ptr<uint8_t[]> preload_;  // the whole file as stored (PreloadWithCrc)
};

}  // namespace tessary
