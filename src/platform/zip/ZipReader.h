#pragma once
// Read access to one zip archive (file or bytes in memory), with the traditional and AES
// password schemes the zip library decrypts. Errors are returned as text, never thrown.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

struct ZipEntryInfo {
    std::string name;  // as stored in the archive
    std::time_t time = 0;
    uint64_t size = 0;  // uncompressed size the archive declares
    uint64_t compressedSize = 0;
    bool isDirectory = false;
    bool isLink = false;  // a symbolic link (Unix mode in the external attributes)
    bool encrypted = false;
};

class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool OpenFile(const std::string& path, std::string& error);
    // The bytes are copied: the reader does not depend on the caller's buffer.
    bool OpenBytes(std::string_view bytes, std::string& error);
    void SetPassword(const std::string& password);  // empty: none
    void Close();

    const std::vector<ZipEntryInfo>& Entries() const { return entries_; }

    // Streams the entry's bytes to `sink` in blocks of at most `blockSize`; `sink` returns false to
    // stop (the read then fails with its error text). A wrong password or corrupt data is an error.
    bool ReadEntry(size_t index, size_t blockSize,
                   const std::function<bool(const char* data, size_t size, std::string& error)>& sink,
                   std::string& error);

    // The same, a block at a time (for callers that spread the work over frames): open one entry,
    // read until 0, then close, which checks the data (CRC). One entry is open at a time; opening
    // another, Close() or destruction closes it without the check.
    bool OpenEntry(size_t index, std::string& error);
    // Bytes read (0 at the end of the entry), or -1 with `error` set.
    int64_t ReadOpenEntry(char* data, size_t size, std::string& error);
    bool CloseEntry(std::string& error);

private:
    bool LoadEntries(std::string& error);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<ZipEntryInfo> entries_;
};

}  // namespace tessary
