/*
 * Serves positioned reads from memory or from a file past its leading header, giving the full
 * count or false.
 */
#include "platform/assetpkg/BundleSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessary {

bool MemoryBundleSource::ReadAt(uint64_t position, uint8_t* destination, size_t count) {
    if (position > bytes_.size() || count > bytes_.size() - position) return false;
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (count > 0) std::memcpy(destination, bytes_.data() + position, count);
    return true;
}

OffsetFileSource::OffsetFileSource(const std::string& path, uint64_t offset) : offset_(offset) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    struct stat st {};
    // The size test keeps the subtraction below from wrapping; a file of exactly offset bytes
    // gives length 0.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) < offset) {
        error_ = path + " is not a bundle file with a " + std::to_string(offset) + "-byte header";
        ::close(fd_);
        // Makes IsOpen false and keeps the destructor from closing the descriptor again.
        fd_ = -1;
        return;
    }
    length_ = static_cast<uint64_t>(st.st_size) - offset;
}

OffsetFileSource::~OffsetFileSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool OffsetFileSource::ReadAt(uint64_t position, uint8_t* destination, size_t count) {
    if (fd_ < 0 || position > length_ || count > length_ - position) return false;
    size_t done = 0;
    while (done < count) {
        // pread may deliver less than asked, so the loop goes on from done; 0 means the file ended
        // early.
        const ssize_t n =
            ::pread(fd_, destination + done, count - done, static_cast<off_t>(offset_ + position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tessary
