/*
 * Wraps POSIX and std::filesystem calls for reading, examining, creating and removing files and
 * folders. Failures come back as false, with a message where the function takes an error string,
 * instead of as filesystem exceptions.
 */
#include "platform/assetpkg/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tessary {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

bool ReadFileCapped(const std::string& path, uint64_t maxSize, std::string& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + ErrnoText();
        return false;
    }
    struct stat st {};
    // Examining the open descriptor, not the path, ensures that the file tested is the one read,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        ::close(fd);
        return false;
    }
    // Tested before the buffer is sized, so an oversized file costs no memory; a file of exactly
    // maxSize bytes passes.
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        error = path + " is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                std::to_string(maxSize) + ")";
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // One read may return fewer bytes than asked, so reading goes on until the size seen by fstat
    // is reached. An interrupted call is repeated, and 0 before that point means the file became
    // shorter.
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot read " + path + (n < 0 ? ": " + ErrnoText() : ": file shrank while reading");
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

bool EnsureDirectory(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories also returns false for a folder that already exists, so success is judged
    // by the error code and by what is now at the path.
    if (ec || !std::filesystem::is_directory(path, ec)) {
        error = "cannot create folder " + path + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

bool RemoveTree(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) {
        error = "cannot remove " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StatFile(const std::string& path, uint64_t& size, int64_t& mtimeNs) {
    struct stat st {};
    // On false, both outputs keep their old values.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

std::string JoinPath(std::string_view a, std::string_view b) {
    // An empty first part adds no slash, which would turn a relative path into an absolute one.
    if (a.empty()) return std::string(b);
    std::string out(a);
    // "a" and "a/" joined with "b" both give "a/b".
    if (out.back() != '/') out.push_back('/');
    out.append(b);
    return out;
}

}  // namespace tessary
