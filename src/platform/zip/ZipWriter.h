#pragma once
// Writes one zip archive. Nothing reaches the target path until Finish succeeds; Discard (or
// destruction without Finish) leaves no partial archive behind.
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace tessary {

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool Create(const std::string& path, std::string& error);
    void SetCompressionLevel(int level) { level_ = level; }
    // Entries added after this are encrypted: traditional zip encryption when the library can
    // write it, else AES-256 (both read by common unzip tools with the same password).
    void SetPassword(const std::string& password) { password_ = password; }
    bool AddDirectory(const std::string& name, std::time_t time, std::string& error);
    bool AddFile(const std::string& name, std::string_view bytes, std::time_t time, std::string& error);
    bool Finish(std::string& error);
    void Discard();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string password_;
    int level_ = 6;
};

}  // namespace tessary
