/*
 * Walks the archive's directory and stops at the first entry that breaks a rule, leaving the
 * reason in error.
 */
#include "filetools/ArchiveCheck.h"

#include "platform/zip/ZipEntryName.h"

namespace tessary {

bool CheckArchive(const std::vector<ZipEntryInfo>& entries, const ZipUtility::Limits& limits,
                  std::string& error) {
    uint64_t total = 0;
    for (const ZipEntryInfo& e : entries) {
        if (e.name.empty()) continue;
        const ZipEntryPath path = CheckZipEntryName(e.name);
        if (!path.ok()) {
            error = path.error;
            return false;
        }
        if (e.isLink) {
            error = "entry is a link, only regular files are unpacked: " + e.name;
            return false;
        }
        if (e.isDirectory) continue;
        if (e.size > limits.maxEntrySize) {
            error = "entry larger than the size limit: " + e.name;
            return false;
        }
        // The division rounds down and the limit itself is refused: with a maxRatio of 100, 9999
        // bytes packed into 100 give 99 and pass, while 10000 give 100 and fail. Content with a
        // packed size of 0 is refused before the division.
        if (e.size > 0 && (e.compressedSize == 0 || e.size / e.compressedSize >= limits.maxRatio)) {
            error = "entry compression ratio over the limit: " + e.name;
            return false;
        }
        // The sum is tested after each entry, so it passes maxTotalSize by at most one entry.
        total += e.size;
        if (total > limits.maxTotalSize) {
            error = "archive larger than the size limit";
            return false;
        }
    }
    return true;
}

}  // namespace tessary
