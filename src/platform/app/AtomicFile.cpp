/*
 * Replaces a file with POSIX calls in a fixed order: write the temporary, fsync, close, rename,
 * then fsync the folder. The first step to fail before or at the rename sets the error text and
 * skips the later ones.
 */
#include "platform/app/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tessary {
namespace {

// Reads errno, so call it right after the failing step, before another call changes it.
std::string ErrnoText(const char* step, const std::filesystem::path& file) {
    return std::string("cannot ") + step + " " + file.string() + ": " + std::strerror(errno);
}

// A single write may take only part of the data: if 60 of 100 bytes go out, the loop sends the
// other 40. A call interrupted by a signal is repeated.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string& error) {
    // Unique per process and call, so concurrent writers of one file never share a temporary.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    // Appends to the file name itself, which keeps the temporary in the target's folder; rename
    // cannot cross file systems.
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = ErrnoText("open", temporary);
        return false;
    }
    bool ok = WriteAll(fd, data);
    if (!ok) error = ErrnoText("write", temporary);
    // Must come before the rename, or a power loss could leave the new name pointing at incomplete
    // data.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = ErrnoText("fsync", temporary);
    }
    // Runs even after a failure so the descriptor is released; testing ok last keeps the first
    // error text.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = ErrnoText("close", temporary);
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = ErrnoText("rename", temporary);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent part and lies in the working directory.
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace tessary
