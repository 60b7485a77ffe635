#pragma once
// The receiver of one resumable download into `savePath`.
//
// Bytes go to "<savePath>.temp", opened for appending, so a stopped or failed transfer resumes at
// its length ("Range: bytes=<length>-"). The temporary file is moved over the final path only
// when the answer proves the file complete:
//   206 whose Content-Range continues the temporary file and reaches the complete length;
//   200 with its whole body (a 200 to a range request restarts the file from zero);
//   416 whose "bytes */N" equals the temporary file's length (it was already complete).
// Anything else keeps the temporary file, leaves an existing final file alone and reports
// _eventComplete(""). Bytes are written as they arrive (ReceiveBlock), so a cut transfer keeps what
// came and the next attempt resumes after it. The handler is used from one thread at a time: the
// main thread for DownlaodFile, the worker for GameUpdate.
// One download per file in the process: while another download of `savePath` runs (another handler,
// or a FileDownloader transfer), the handler does not open the temporary file (OpenError says so);
// the claim ends with the completion report or the handler.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/ClassBuilder.h"
#include "platform/web/DestinationClaim.h"
#include "platform/web/WebClient.h"

namespace tessary {

class DownloadFileHandler {
public:
    static constexpr size_t kReceiveBufferSize = 204800;

    explicit DownloadFileHandler(const std::string& savePath);
    ~DownloadFileHandler();
    DownloadFileHandler(const DownloadFileHandler&) = delete;
    DownloadFileHandler& operator=(const DownloadFileHandler&) = delete;

    uint64_t ContentLength() const { return _contentLength; }
    uint64_t DownedLength() const { return _downedLength; }
    const std::string& FileName() const { return _fileName; }
    std::string FileNameTemp() const { return _fileName + ".temp"; }
    std::string DirectoryPath() const;
    bool IsOpen() const { return fs != nullptr; }
    // Why the temporary file could not be opened; empty when it is open.
    const std::string& OpenError() const { return openError_; }

    // A missing (empty) listener is ignored.
    void RegisteReceiveTotalLengthBack(std::function<void(uint64_t)> back);
    void RegisteProgressBack(std::function<void(float)> back);
    void RegisteCompleteBack(std::function<void(const std::string&)> back);

    // The value of the Range field for the request.
    std::string RangeHeader() const { return "bytes=" + std::to_string(_downedLength) + "-"; }
    // One block of the body as it arrives; `head` carries the answer's status and headers. False
    // when the answer cannot complete the file (already reported): the transfer should stop.
    bool ReceiveBlock(const HttpResponse& head, std::string_view block);
    // The end of the transfer (status, headers, transport error; the body was streamed). Reports
    // completion exactly once.
    void HandleEnd(const HttpResponse& response);
    // A whole answer at once: its body as one block, then its end.
    void HandleResponse(const HttpResponse& response);
    bool Reported() const { return reported_; }
    void CloseTemp();

    static void Reflect(ClassBuilder<DownloadFileHandler>& c);

private:
    enum class Mode { Unknown, Append, Check416, Refused };
    bool Begin(const HttpResponse& head);
    bool Append(std::string_view bytes);
    bool Restart();
    void Complete();
    void Fail(const std::string& why);
    void Report(const std::string& finalPath);
    void AnnounceTotal(uint64_t total);

    std::FILE* fs = nullptr;
    uint64_t _contentLength = 0;
    uint64_t _downedLength = 0;
    std::string _fileName;
    std::string savePath;
    std::vector<std::function<void(uint64_t)>> _eventTotalLength;
    std::vector<std::function<void(float)>> _eventProgress;
    std::vector<std::function<void(const std::string&)>> _eventComplete;
    std::string openError_;
    bool reported_ = false;
    DestinationClaim claim_;  // held while this handler may write the temporary file
    Mode mode_ = Mode::Unknown;
    uint64_t expectedEnd_ = 0;  // length the temporary file reaches with the whole body; 0 = unknown
};

}  // namespace tessary
