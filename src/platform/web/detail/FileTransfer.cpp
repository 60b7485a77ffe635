/*
 * Downloads one file into a part beside its destination, resuming an earlier part where it can,
 * and renames it into place once length and checksums are right. Prepare claims the destination,
 * checks any part and sets up the libcurl handle; libcurl then feeds OnHeader and OnBody, and Done
 * or Abort settles the files and releases the claim. offset_, checksum_ and the bytes reported to
 * the listener advance together, so they describe the same prefix of the file. A failure is
 * latched in failed_ with its first message, and removePart_ records whether one asked for the
 * part's removal.
 */
#include "platform/web/detail/FileTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/trace/FrameTrace.h"
#include "platform/web/HttpRange.h"
#include "platform/web/detail/CurlOptions.h"
#include "platform/web/detail/DurableFiles.h"
#include "platform/web/detail/PartMeta.h"

namespace tessary::webdetail {
namespace {

constexpr long kReceiveBufferBytes = 256 * 1024;
// The resume record is written once a part is this long, or when a transfer stops early.
// Below it a crash only costs the part (the next run starts the file over), and short files
// are spared two file operations each.
constexpr uint64_t kEagerMetaBytes = 1 << 20;

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}

// A validator usable with If-Range: a strong ETag, else Last-Modified.
std::string ValidatorOf(const ResponseHead& head) {
    // A weak ETag (prefix W/) does not promise identical bytes, which resuming needs, so it is
    // passed over for Last-Modified. With neither, the result is empty and no early resume record
    // is written.
    if (const std::string* etag = head.Find("etag"); etag && !etag->empty() && etag->rfind("W/", 0) != 0) {
        return *etag;
    }
    if (const std::string* modified = head.Find("last-modified"); modified && !modified->empty()) {
        return *modified;
    }
    return {};
}

}  // namespace

// Both work files lie beside the destination, so the final rename stays within one folder. A start
// time of -1 makes Done skip the trace.
FileTransfer::FileTransfer(const DownloadFile& file, size_t index, std::string url, double timeoutSeconds,
                           Listener& listener)
    : file_(file),
      index_(index),
      url_(std::move(url)),
      timeoutSeconds_(timeoutSeconds),
      listener_(listener),
      partPath_(file.destinationPath + ".part"),
      metaPath_(file.destinationPath + ".part.meta"),
      expectedSha_(ToLowerAscii(file.sha256)),
      checksum_(!file.sha256.empty()),
      traceStart_(trace::On() ? trace::NowMicros() : -1.0) {}

FileTransfer::~FileTransfer() {
    ClosePart();
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(headerList_);
}

FileTransfer::Prepared FileTransfer::Prepare(std::string& error,
                                             std::unordered_set<std::string>& knownFolders) {
    if (file_.destinationPath.empty()) {
        error = "no destination path";
        return Prepared::Failed;
    }
    if (url_.empty()) {
        error = "no address";
        return Prepared::Failed;
    }
    std::filesystem::path parent = std::filesystem::path(file_.destinationPath).parent_path();
    if (!parent.empty() && !knownFolders.count(parent.native())) {
        std::error_code ec;
        if (!std::filesystem::is_directory(parent, ec)) std::filesystem::create_directories(parent, ec);
        if (ec) {
            error = "cannot create folder " + parent.string() + ": " + ec.message();
            return Prepared::Failed;
        }
        knownFolders.insert(parent.native());
    }

    // Taken before the destination or the part is looked at, so no other transfer holding the
    // claim can be changing them meanwhile.
    claim_ = DestinationClaim::TryClaim(file_.destinationPath);
    if (!claim_) return Prepared::Busy;
    if (acceptCompleteDestination_ && DestinationComplete()) {
        claim_.Release();
        offset_ = file_.size;
        listener_.AddLiveBytes(static_cast<int64_t>(offset_));
        return Prepared::AlreadyComplete;
    }

    struct stat st {};
    if (::stat(partPath_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        auto meta = PartMeta::Load(metaPath_);
        metaOnDisk_ = meta.has_value();
        uint64_t length = static_cast<uint64_t>(st.st_size);
        // The record must describe the same expected file, and the part must hold between 1 and
        // size bytes. HashFile comes last because it reads the whole part; it also leaves
        // checksum_ at the state after those bytes, so the download only adds the rest.
        bool usable = meta && meta->size == file_.size && meta->crc32 == file_.crc32 &&
                      meta->sha256 == expectedSha_ && !meta->validator.empty() && length > 0 &&
                      length <= file_.size && HashFile(partPath_, length);
        if (usable && length == file_.size) {
            // An earlier run received everything but stopped before the rename.
            offset_ = length;
            if (Finalize()) {
                claim_.Release();
                listener_.AddLiveBytes(static_cast<int64_t>(offset_));
                return Prepared::AlreadyComplete;
            }
            // Finalize latched its failure, and Write would refuse every block while failed_ is
            // set. Clearing it lets a fresh download follow.
            failed_ = removePart_ = false;
            error_.clear();
            usable = false;
        }
        if (usable) {
            offset_ = resumeFrom_ = length;
            validator_ = meta->validator;
            listener_.AddLiveBytes(static_cast<int64_t>(offset_));
        } else {
            RemovePart();
            checksum_.Reset();
            offset_ = 0;
        }
    } else {
        ::unlink(metaPath_.c_str());
    }

    easy_ = curl_easy_init();
    if (!easy_) {
        error = "cannot create a transfer";
        return Prepared::Failed;
    }
    ApplyCommonOptions(easy_, errorBuffer_, url_);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    if (timeoutSeconds_ > 0) {
        // A transfer may take long as a whole; it fails when no data arrives for the time-out.
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, SecondsToMs(timeoutSeconds_));
        // Fails when the speed stays below 1 byte per second for the period. libcurl takes whole
        // seconds here and 0 would switch the check off, so 0.3 becomes 1 and 2.5 becomes 3.
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, static_cast<long>(std::ceil(timeoutSeconds_))));
    }
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &FileTransfer::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &FileTransfer::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (resumeFrom_ > 0) {
        // Byte positions start at 0, so a part of 400 bytes asks for "bytes=400-". If-Range makes
        // the server send the rest only if its file is unchanged, and otherwise the whole file
        // with status 200; BeginBody handles both.
        headerList_ =
            curl_slist_append(headerList_, ("Range: bytes=" + std::to_string(resumeFrom_) + "-").c_str());
        headerList_ = curl_slist_append(headerList_, ("If-Range: " + validator_).c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
    }
    return Prepared::Ready;
}

// True when the destination holds exactly the expected file (a transfer waited for finished it).
bool FileTransfer::DestinationComplete() {
    struct stat st {};
    if (::stat(file_.destinationPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != file_.size) {
        return false;
    }
    bool complete = HashFile(file_.destinationPath, file_.size) && ChecksumsMatch();
    // The check borrowed the download's own checksum state, which must start empty again if the
    // file has to be fetched after all.
    checksum_.Reset();
    return complete;
}

bool FileTransfer::ChecksumsMatch() const {
    return checksum_.Crc32() == file_.crc32 && (expectedSha_.empty() || checksum_.Sha256Hex() == expectedSha_);
}

// Adds the first `length` bytes to checksum_ and ignores what follows: for 300000 bytes the first
// full read gives 262144 and the second at most 37856. A shorter file returns false with checksum_
// partly advanced, so the caller has to reset it.
bool FileTransfer::HashFile(const std::string& path, uint64_t length) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> buffer(256 * 1024);
    uint64_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size_t take = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), length - done));
        checksum_.Update(buffer.data(), take);
        done += take;
    }
    ::close(fd);
    return done == length;
}

size_t FileTransfer::OnHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<FileTransfer*>(user)->head_.AddLine(std::string_view(data, size * count));
    return size * count;
}

size_t FileTransfer::OnBody(char* data, size_t size, size_t count, void* user) {
    return static_cast<FileTransfer*>(user)->Write(data, size * count);
}

size_t FileTransfer::Write(const char* data, size_t size) {
    if (!bodyStarted_) {
        bodyStarted_ = true;
        if (!BeginBody()) return CURL_WRITEFUNC_ERROR;
    }
    if (failed_) return CURL_WRITEFUNC_ERROR;
    // offset_ never exceeds the expected size, so the subtraction cannot wrap. With 100 bytes
    // expected and 90 received, a block of 16 is refused before any of it is written.
    if (size > file_.size - offset_) {
        Fail("the answer is longer than the expected " + std::to_string(file_.size) + " bytes", true);
        return CURL_WRITEFUNC_ERROR;
    }
    size_t written = 0;
    while (written < size) {
        ssize_t n = ::write(fd_, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(SystemError("cannot write", partPath_), true);
            return CURL_WRITEFUNC_ERROR;
        }
        written += static_cast<size_t>(n);
    }
    // Advanced only after the whole block is written, so the checksum never covers bytes missing
    // from the part.
    checksum_.Update(data, size);
    offset_ += size;
    listener_.AddLiveBytes(static_cast<int64_t>(size));
    // The record holds no length, so one save stays valid while the part grows. After a crash,
    // Prepare takes the length from the part itself.
    if (!metaOnDisk_ && offset_ >= kEagerMetaBytes && !validator_.empty() && !SaveMeta()) {
        return CURL_WRITEFUNC_ERROR;
    }
    return size;
}

bool FileTransfer::BeginBody() {
    long status = head_.status;
    bool append = false;
    if (resumeFrom_ > 0 && status == 206) {
        const std::string* field = head_.Find("content-range");
        auto range = field ? ParseContentRange(*field) : std::nullopt;
        // The range must start where the part ends and run to the end of the file: with 400 of
        // 1000 bytes present, only 400-999 fits. A complete length is compared only if the server
        // gave one.
        if (!range || range->first != resumeFrom_ || range->last + 1 != file_.size ||
            (range->completeLength && *range->completeLength != file_.size)) {
            Fail("the answer to a range request does not continue the part (Content-Range: " +
                     (field ? *field : std::string("none")) + ")",
                 true);
            return false;
        }
        append = true;
    } else if (status == 200) {
        if (resumeFrom_ > 0) {
            // The server sent the whole file (changed, or no range support): start over.
            listener_.AddLiveBytes(-static_cast<int64_t>(offset_));
            offset_ = 0;
            resumeFrom_ = 0;
            checksum_.Reset();
        }
    } else {
        // 416: the part does not fit the file on the server any more.
        Fail("HTTP status " + std::to_string(status), status == 416);
        return false;
    }
    // For a resumed transfer this is the length of the rest, so 400 bytes present and 700
    // announced exceed 1000. Checked before OpenPart, which would truncate an existing part.
    if (auto length = head_.ContentLength(); length && *length > file_.size - offset_) {
        Fail("the answer of " + std::to_string(offset_ + *length) + " bytes is longer than the expected " +
                 std::to_string(file_.size) + " bytes",
             true);
        return false;
    }
    if (!OpenPart(append)) return false;
    if (!append) {
        validator_ = ValidatorOf(head_);
        if (metaOnDisk_) {
            ::unlink(metaPath_.c_str());  // it named the part this answer replaces
            metaOnDisk_ = false;
        }
    }
    return true;
}

bool FileTransfer::SaveMeta() {
    std::string error;
    if (!PartMeta{file_.size, file_.crc32, expectedSha_, validator_}.Save(metaPath_, error)) {
        Fail(error, true);
        return false;
    }
    metaOnDisk_ = true;
    return true;
}

bool FileTransfer::OpenPart(bool append) {
    // Readable too: Finalize reads the part back through this descriptor.
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    fd_ = ::open(partPath_.c_str(), flags, 0644);
    if (fd_ < 0) {
        Fail(SystemError("cannot write", partPath_), true);
        return false;
    }
    return true;
}

// Runs once libcurl has ended the transfer. Finalize can itself fail, so failed_ is tested again
// before the part's fate is decided.
void FileTransfer::Done(CURLcode result) {
    if (!failed_ && result == CURLE_OK && !bodyStarted_) {
        bodyStarted_ = true;  // an empty body never reached the write callback
        BeginBody();
    }
    if (!failed_ && result != CURLE_OK) {
        // Set without Fail, leaving removePart_ alone: a dropped connection does not spoil the
        // bytes already received.
        failed_ = true;
        error_ = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result);
    }
    if (!failed_) Finalize();
    ClosePart();
    if (failed_) KeepOrRemovePart();
    // Released only when the part is settled, so a transfer waiting for this destination finds the
    // files in their final state.
    claim_.Release();
    if (traceStart_ >= 0 && trace::On()) {
        trace::Complete("download", trace::WithoutQuery(url_), traceStart_,
                        failed_ ? "\"succeeded\": false" : "\"succeeded\": true");
    }
    // Has to stay last: the listener takes over ownership and may start further transfers from
    // inside this call.
    listener_.OnTransferEnd(*this, !failed_, error_);
}

bool FileTransfer::Finalize() {
    if (offset_ != file_.size) {
        Fail("received " + std::to_string(offset_) + " of " + std::to_string(file_.size) + " bytes", true);
        return false;
    }
    if (checksum_.Crc32() != file_.crc32) {
        Fail("CRC-32 mismatch: expected " + Hex32(file_.crc32) + ", got " + Hex32(checksum_.Crc32()), true);
        return false;
    }
    if (!expectedSha_.empty()) {
        std::string actual = checksum_.Sha256Hex();
        if (actual != expectedSha_) {
            Fail("SHA-256 mismatch: expected " + expectedSha_ + ", got " + actual, true);
            return false;
        }
    }
    if (fd_ >= 0) {
        if (!VerifyWrittenPart()) return false;
        // The batch flushes every file in one pass before it reports success (DurableFiles.h); the
        // write-back starts now so that pass finds little left to do.
        StartWriteBack(fd_);
        // A delayed write error may show only at close, so its result counts. fd_ is reset first
        // so that ClosePart cannot close the number a second time.
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) {
            Fail(SystemError("cannot write", partPath_), true);
            return false;
        }
    }
    // A folder where the file belongs (a damaged cache) would make every later download fail: the
    // verified file takes its place.
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is replaced by the rename and
    // the folder it points to is not emptied.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(file_.destinationPath, ec)))
        std::filesystem::remove_all(file_.destinationPath, ec);
    if (std::rename(partPath_.c_str(), file_.destinationPath.c_str()) != 0) {
        Fail(SystemError("cannot rename the download to", file_.destinationPath), true);
        return false;
    }
    // Removed after the rename: a crash in between leaves a record without a part, which the next
    // Prepare deletes.
    if (metaOnDisk_) ::unlink(metaPath_.c_str());
    metaOnDisk_ = false;
    return true;
}

void FileTransfer::Abort() {
    ClosePart();
    KeepOrRemovePart();
    claim_.Release();
}

// The received bytes passed their checks; this checks the bytes the rename will put in place: the
// part at its path is still the file written through `fd_`, and its length and CRC-32 are right.
bool FileTransfer::VerifyWrittenPart() {
    struct stat written {};
    struct stat atPath {};
    if (::fstat(fd_, &written) != 0 || ::stat(partPath_.c_str(), &atPath) != 0 ||
        written.st_dev != atPath.st_dev || written.st_ino != atPath.st_ino) {
        Fail("the part " + partPath_ + " was replaced while it was written", true);
        return false;
    }
    if (static_cast<uint64_t>(written.st_size) != file_.size) {
        Fail("the part " + partPath_ + " holds " + std::to_string(written.st_size) + " bytes, not " +
                 std::to_string(file_.size),
             true);
        return false;
    }
    std::vector<unsigned char> buffer(256 * 1024);
    uint32_t crc = 0;
    uint64_t done = 0;
    while (done < file_.size) {
        // Reads at explicit positions, so the descriptor's own offset, left at the end by writing,
        // does not matter. A file that shrank or grew meanwhile fails the length test below.
        ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        crc = Crc32Update(crc, buffer.data(), static_cast<size_t>(n));
        done += static_cast<uint64_t>(n);
    }
    if (done != file_.size) {
        Fail("cannot read the part " + partPath_ + " back", true);
        return false;
    }
    if (crc != file_.crc32) {
        Fail("CRC-32 mismatch in " + partPath_ + ": expected " + Hex32(file_.crc32) + ", got " + Hex32(crc),
             true);
        return false;
    }
    return true;
}

void FileTransfer::KeepOrRemovePart() {
    // A part without a record is useless, since Prepare would discard it; if the record cannot be
    // saved, the part goes too.
    if (Resumable() && (metaOnDisk_ || SaveMeta())) return;
    RemovePart();
}

void FileTransfer::Fail(std::string error, bool removePart) {
    // The first message wins because later failures are usually consequences of it, while a
    // request to remove the part is never withdrawn.
    if (!failed_) error_ = std::move(error);
    failed_ = true;
    removePart_ = removePart_ || removePart;
}

void FileTransfer::ClosePart() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void FileTransfer::RemovePart() {
    ::unlink(partPath_.c_str());
    ::unlink(metaPath_.c_str());
    metaOnDisk_ = false;
}

}  // namespace tessary::webdetail
