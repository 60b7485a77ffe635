#pragma once
// One attempt at one file of a FileDownloader batch, on the worker thread.
//
//   Prepare ── destination claimed by another transfer ──► Busy (the batch waits and tries again)
//      │
//      ├── part + matching meta ──► hash the part ─┬─ complete & correct ──► AlreadyComplete
//      │                                                └─ shorter ──► Ready (Range: bytes=N-, If-Range)
//      └── none / stale ──► remove them ──► Ready (plain GET)
//   (after waiting for another transfer, a destination already complete and correct ──► AlreadyComplete)
//
//   first body bytes ──► check the answer: 206 continuing the part → append,
//                        200 → start over, anything else → fail
//   each chunk ──► length limit, write, CRC-32/SHA-256
//   Done ──► size + checksums of what was received, then size + CRC-32 of the part as it is
//            on disk ──► rename part → destination
//
// The destination stays claimed (DestinationClaim.h) from Prepare until the part is renamed,
// kept or removed, so no other transfer in the process touches the part meanwhile.
//
// The part survives a failure only when it can be resumed (a validator is
// known, bytes are on disk, and no check or write failed); its resume record
// is written then, or as soon as the part passes 1 MiB.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/web/FileDownloader.h"
#include "platform/web/DestinationClaim.h"
#include "platform/web/detail/ResponseHead.h"
#include "platform/web/detail/StreamChecksum.h"
#include "platform/web/detail/TransferWorker.h"

namespace tessary::webdetail {

class FileTransfer : public TransferWorker::Transfer {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // From Done(); the listener may destroy the transfer here.
        virtual void OnTransferEnd(FileTransfer& transfer, bool succeeded, const std::string& error) = 0;
        // Bytes of this file now on disk changed by `delta` (progress).
        virtual void AddLiveBytes(int64_t delta) = 0;
    };

    enum class Prepared { Ready, AlreadyComplete, Busy, Failed };

    FileTransfer(const DownloadFile& file, size_t index, std::string url, double timeoutSeconds,
                 Listener& listener);
    ~FileTransfer() override;
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;

    // Looks at an earlier part and sets the request up; on Failed, `error` says why.
    // `knownFolders` remembers the destination folders already known to exist.
    // Busy: another transfer in this process holds the destination; nothing was touched.
    Prepared Prepare(std::string& error, std::unordered_set<std::string>& knownFolders);
    // Before Prepare, when this file waited for another transfer of it: a destination that is
    // already complete and correct is taken as it is.
    void AcceptCompleteDestination() { acceptCompleteDestination_ = true; }
    // The owner took the handle out of the worker: close the part, keeping it when resumable.
    void Abort();

    size_t Index() const { return index_; }
    // Bytes this attempt counts towards progress (the part's current length).
    uint64_t CountedBytes() const { return offset_; }
    bool Resumed() const { return resumeFrom_ > 0; }

    CURL* Easy() const override { return easy_; }
    void Done(CURLcode result) override;

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    size_t Write(const char* data, size_t size);
    bool BeginBody();
    bool OpenPart(bool append);
    bool HashFile(const std::string& path, uint64_t length);
    bool ChecksumsMatch() const;
    bool DestinationComplete();
    bool VerifyWrittenPart();
    bool Finalize();
    bool SaveMeta();
    void KeepOrRemovePart();
    void Fail(std::string error, bool removePart);
    void ClosePart();
    void RemovePart();
    bool Resumable() const { return !validator_.empty() && offset_ > 0 && !removePart_; }

    const DownloadFile& file_;
    size_t index_;
    std::string url_;
    double timeoutSeconds_;
    Listener& listener_;
    std::string partPath_;
    std::string metaPath_;
    std::string expectedSha_;

    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    ResponseHead head_;
    StreamChecksum checksum_;
    int fd_ = -1;
    uint64_t offset_ = 0;      // bytes of the file in the part
    uint64_t resumeFrom_ = 0;  // part length asked to be continued, 0 = whole file
    std::string validator_;
    bool bodyStarted_ = false;
    bool failed_ = false;
    bool removePart_ = false;
    bool metaOnDisk_ = false;
    bool acceptCompleteDestination_ = false;
    std::string error_;
    DestinationClaim claim_;
    double traceStart_;  // trace time of the start, or -1 when not tracing
};

}  // namespace tessary::webdetail
