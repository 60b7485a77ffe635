#pragma once
// Random-access reading of a bundle's plain bytes. The bundle reader works on
// this interface, so the same parser serves scrambled files (BundleStream),
// files with a leading header (FileOffsetDecryption) and memory (tools, fuzzing).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessary {

class BundleSource {
public:
    virtual ~BundleSource() = default;
    // Number of bundle bytes.
    virtual uint64_t Length() const = 0;
    // Reads exactly `count` plain bytes starting at bundle position `position`; false when the
    // range is outside the bundle or the file cannot be read.
    virtual bool ReadAt(uint64_t position, uint8_t* destination, size_t count) = 0;
    // Drops bytes a source holds in memory for the reads that follow its opening (see
    // BundleStream::PreloadWithCrc); later reads go to the file.
    virtual void ReleaseCache() {}
};

// A bundle held in memory (not scrambled).
class MemoryBundleSource : public BundleSource {
public:
    explicit MemoryBundleSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Length() const override { return bytes_.size(); }
    bool ReadAt(uint64_t position, uint8_t* destination, size_t count) override;

private:
    std::span<const uint8_t> bytes_;
};

// A plain (not scrambled) bundle inside a file, starting `offset` bytes into it.
class OffsetFileSource : public BundleSource {
public:
    OffsetFileSource(const std::string& path, uint64_t offset);
    ~OffsetFileSource() override;
    OffsetFileSource(const OffsetFileSource&) = delete;
    OffsetFileSource& operator=(const OffsetFileSource&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }
    uint64_t Length() const override { return length_; }
    bool ReadAt(uint64_t position, uint8_t* destination, size_t count) override;

private:
    int fd_ = -1;
    uint64_t offset_ = 0;
    uint64_t length_ = 0;
    std::string error_;
};

}  // namespace tessary
