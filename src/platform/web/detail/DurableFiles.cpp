#include "platform/web/detail/DurableFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace tessary::webdetail {
namespace {

// fsync (or fdatasync) of the file or folder at path; false with errno set on failure.
bool Flush(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    int rc = folder ? ::fsync(fd) : ::fdatasync(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    // Some file systems cannot flush a folder; the files' own data is what must not be lost.
    return rc == 0 || (folder && (errno == EINVAL || errno == EROFS));
}

}  // namespace

void StartWriteBack(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

bool SyncFiles(const std::vector<std::string>& paths, std::string& error) {
    bool ok = true;
    auto fail = [&](const std::string& what, const std::string& path) {
        if (ok) error = "cannot flush " + what + " " + path + " to disk: " + std::strerror(errno);
        ok = false;
    };
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        if (!Flush(path, false)) fail("the download", path);
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        folders.insert(parent.empty() ? std::string(".") : parent.string());
    }
    for (const std::string& folder : folders) {
        if (!Flush(folder, true)) fail("the folder", folder);
    }
    return ok;
}

}  // namespace tessary::webdetail
