#pragma once
// Destinations with a download in flight, process-wide.
//
// A transfer writes "<destination>.part" and renames it into place; two transfers of one file at
// the same time (two downloaders asking for the same tag, a retry while the first is still
// running) would write into the same part and could rename a mix of both. A transfer therefore
// claims its destination first, keyed by the normalised absolute path, and holds the claim until
// its part is closed, renamed or removed. FileDownloader's transfers wait for a claimed destination;
// a single-file download (DownloadFileHandler) refuses to start, as when its file cannot be opened.
#include <string>

namespace tessary {

class DestinationClaim {
public:
    DestinationClaim() = default;
    ~DestinationClaim() { Release(); }
    DestinationClaim(DestinationClaim&& other) noexcept : key_(std::move(other.key_)) { other.key_.clear(); }
    DestinationClaim& operator=(DestinationClaim&& other) noexcept;
    DestinationClaim(const DestinationClaim&) = delete;
    DestinationClaim& operator=(const DestinationClaim&) = delete;

    // Claims `destinationPath`; an empty claim when another transfer in this process holds it.
    static DestinationClaim TryClaim(const std::string& destinationPath);
    // The key a path is claimed under: absolute, with "." / ".." and symbolic links of the
    // existing folders resolved.
    static std::string KeyOf(const std::string& destinationPath);

    explicit operator bool() const { return !key_.empty(); }
    void Release();

private:
    explicit DestinationClaim(std::string key) : key_(std::move(key)) {}
    std::string key_;
};

}  // namespace tessary
