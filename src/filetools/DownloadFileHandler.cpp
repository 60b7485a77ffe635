/*
 * Receives one file into savePath plus ".temp" and renames it into place once it is complete. The
 * constructor claims the target and opens the temporary file for appending, so bytes from an
 * earlier attempt count. ReceiveBlock takes the body and HandleEnd its end; both go through Begin,
 * which judges the first answer and fixes the mode. The counts _downedLength, expectedEnd_ and
 * _contentLength then decide the outcome. Success and failure both end in Report, which closes the
 * handler to further input and lets its listeners go.
 */
#include "filetools/DownloadFileHandler.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/script/LuaFunction.h"
#include "platform/web/HttpRange.h"

namespace fs_ = std::filesystem;

namespace tessary {
namespace {

std::string TempPathOf(const std::string& savePath) { return savePath + ".temp"; }

// Accepts the text only if digits use it up completely: "1234" gives 1234, while "", "-5", "12a"
// and a number beyond 64 bits are refused. out may have changed even then, as "12a" leaves 12 in
// it.
bool ParseLength(const std::string& text, uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

DownloadFileHandler::DownloadFileHandler(const std::string& path) : savePath(path) {
    for (char& c : savePath) {
        if (c == '\\') c = '/';
    }
    const size_t slash = savePath.rfind('/');
    _fileName = slash == std::string::npos ? savePath : savePath.substr(slash + 1);
    const std::string temp = TempPathOf(savePath);
    std::error_code ec;
    const fs_::path dir = fs_::path(temp).parent_path();
    // A failure here is not reported by itself: the fopen below then fails and supplies the
    // message.
    if (!dir.empty()) fs_::create_directories(dir, ec);
    // The claim comes before the open, so a second handler for the same target never touches a
    // temporary file that is being written.
    claim_ = DestinationClaim::TryClaim(savePath);
    if (!claim_) {
        openError_ = temp + ": another download of " + savePath + " is running";
        return;
    }
    // Append mode creates a missing file and keeps an existing one; "wb" would throw away the
    // bytes a resume builds on.
    fs = std::fopen(temp.c_str(), "ab");
    if (!fs) {
        openError_ = temp + ": " + std::strerror(errno);
        return;
    }
    const auto size = fs_::file_size(temp, ec);
    // The existing size is the resume offset: with 1000 bytes on disk, a 206 answer must start at
    // byte 1000.
    _downedLength = ec ? 0 : size;
}

DownloadFileHandler::~DownloadFileHandler() { CloseTemp(); }

std::string DownloadFileHandler::DirectoryPath() const {
    const size_t slash = savePath.rfind('/');
    return slash == std::string::npos ? std::string() : savePath.substr(0, slash);
}

void DownloadFileHandler::RegisteReceiveTotalLengthBack(std::function<void(uint64_t)> back) {
    if (back) _eventTotalLength.push_back(std::move(back));
}
void DownloadFileHandler::RegisteProgressBack(std::function<void(float)> back) {
    if (back) _eventProgress.push_back(std::move(back));
}
void DownloadFileHandler::RegisteCompleteBack(std::function<void(const std::string&)> back) {
    if (back) _eventComplete.push_back(std::move(back));
}

void DownloadFileHandler::CloseTemp() {
    // May run several times, for example in Complete and again in the destructor; the null pointer
    // turns later calls into no-ops.
    if (fs) std::fclose(fs);
    fs = nullptr;
}

void DownloadFileHandler::AnnounceTotal(uint64_t total) {
    // The total is stored before the listeners run, so one that asks for the content length
    // already sees it.
    _contentLength = total;
    for (auto& back : _eventTotalLength) back(total);
}

bool DownloadFileHandler::Append(std::string_view bytes) {
    if (bytes.empty()) {
        Log::Error("没有获取到数据缓存！");
        return false;
    }
    // Written in blocks of the receive buffer's size, each reported as it lands.
    for (size_t at = 0; at < bytes.size(); at += kReceiveBufferSize) {
        // The last piece is whatever remains: with a buffer of 4096, 10000 bytes go out as 4096,
        // 4096 and 1808.
        const size_t n = std::min(kReceiveBufferSize, bytes.size() - at);
        if (std::fwrite(bytes.data() + at, 1, n, fs) != n) return false;
        _downedLength += n;
        // Bytes from earlier attempts count, so a download resumed at 600 of 1000 bytes starts out
        // above 0.6. With no known total the progress stays 0, which also avoids a division by
        // zero.
        const float progress =
            _contentLength ? static_cast<float>(_downedLength) / static_cast<float>(_contentLength) : 0.0f;
        for (auto& back : _eventProgress) back(progress);
    }
    // fwrite may only have filled the stream's buffer. Flushing makes a write error show here,
    // since CloseTemp does not look at the result of fclose.
    return std::fflush(fs) == 0;
}

bool DownloadFileHandler::Restart() {
    CloseTemp();
    // Mode "wb" empties the file, and the count must return to 0 with it because the length checks
    // rely on the two agreeing.
    fs = std::fopen(TempPathOf(savePath).c_str(), "wb");
    _downedLength = 0;
    return fs != nullptr;
}

// Decides from the status and headers what the body is worth, before any byte is written.
bool DownloadFileHandler::Begin(const HttpResponse& head) {
    // Only the first call decides; later blocks and the end get the same verdict without a second
    // report.
    if (mode_ != Mode::Unknown) return mode_ != Mode::Refused;
    // Refused is set in advance, so each failing return below leaves the right mode and only the
    // accepting branches replace it.
    mode_ = Mode::Refused;
    if (!fs) {
        Fail(openError_.empty() ? "temporary file closed" : openError_);
        return false;
    }
    if (head.status == 206) {
        const auto field = head.headers.find("content-range");
        const auto range = field == head.headers.end() ? std::nullopt : ParseContentRange(field->second);
        // With 1000 bytes on disk, "bytes 1000-4999/5000" is accepted, giving a total of 5000 and
        // an expectedEnd_ of 4999 + 1 = 5000. Another start would leave a gap or an overlap, and
        // an unknown total could not be checked at the end.
        if (!range || range->first != _downedLength || !range->completeLength) {
            Fail("206 answer that does not continue the temporary file");
            return false;
        }
        AnnounceTotal(*range->completeLength);
        expectedEnd_ = range->last + 1;
        mode_ = Mode::Append;
        return true;
    }
    if (head.status == 200) {
        // The server ignored the range: what is in the temporary file is not a prefix we can trust.
        if (_downedLength > 0 && !Restart()) {
            Fail("cannot restart the temporary file");
            return false;
        }
        const auto lengthField = head.headers.find("content-length");
        if (lengthField != head.headers.end()) {
            if (!ParseLength(lengthField->second, expectedEnd_)) {
                Fail("bad Content-Length " + lengthField->second);
                return false;
            }
            AnnounceTotal(expectedEnd_);
        }
        mode_ = Mode::Append;
        return true;
    }
    // A 416 answer can mean that the temporary file already holds everything, which HandleEnd
    // settles from the headers. With nothing on disk it is an ordinary failure.
    if (head.status == 416 && _downedLength > 0) {
        mode_ = Mode::Check416;  // its body is only a message
        return true;
    }
    // If the answer carries a transport error nothing is reported here; HandleEnd reports it with
    // its own text.
    if (head.error.empty()) Fail("HTTP status " + std::to_string(head.status));
    return false;
}

bool DownloadFileHandler::ReceiveBlock(const HttpResponse& head, std::string_view block) {
    if (reported_) return false;
    if (!Begin(head)) return false;
    // The text of a 416 answer is accepted and dropped, so the request runs on to HandleEnd.
    if (mode_ != Mode::Append) return true;
    // An expectedEnd_ of 0 means no known length and skips the test. With 600 of 1000 bytes on
    // disk, a block of 400 fits, while one of 401 is refused before any of it is written.
    if (expectedEnd_ && block.size() > expectedEnd_ - _downedLength) {
        Fail("answer longer than it announced");
        return false;
    }
    if (!Append(block)) {
        Fail("cannot write the temporary file");
        return false;
    }
    return true;
}

void DownloadFileHandler::HandleEnd(const HttpResponse& response) {
    if (reported_) return;
    // A transport error keeps what was written: the next attempt resumes after it.
    if (!response.error.empty()) return Fail(response.error);
    // An answer without a body never passed through ReceiveBlock, so its status is judged here.
    if (!Begin(response)) return;
    if (mode_ == Mode::Check416) {
        const auto field = response.headers.find("content-range");
        uint64_t complete = 0;
        const std::string prefix = "bytes */";
        if (field != response.headers.end() && field->second.rfind(prefix, 0) == 0 &&
            ParseLength(field->second.substr(prefix.size()), complete) && complete == _downedLength) {
            AnnounceTotal(complete);
            // No block was appended on this path, so the listeners get their final progress here.
            for (auto& back : _eventProgress) back(1.0f);
            return Complete();
        }
        return Fail("HTTP status 416");
    }
    if (expectedEnd_ && _downedLength != expectedEnd_) return Fail("body shorter than announced");
    // A 206 answer may cover only part of the rest: "bytes 1000-2999/5000" ends as announced at
    // 3000 bytes, yet 2000 are missing. The temporary file stays for the next resume.
    if (response.status == 206 && _downedLength != _contentLength) return Fail("file still incomplete");
    return Complete();
}

void DownloadFileHandler::HandleResponse(const HttpResponse& response) {
    // Feeds a whole answer through the same path as a streamed one, with its body as a single
    // block.
    if (!response.body.empty() && !ReceiveBlock(response, response.body)) return;
    HandleEnd(response);
}

void DownloadFileHandler::Complete() {
    const std::string finalPath = DirectoryPath().empty() ? _fileName : DirectoryPath() + "/" + _fileName;
    // The file is closed before the rename so that its buffered bytes are written, and because
    // some platforms refuse to rename an open file.
    CloseTemp();
    const std::string temp = TempPathOf(savePath);
    std::error_code ec;
    if (!fs_::exists(temp, ec)) {
        Log::Error("生成文件失败=>下载的文件不存在！");
        // The reason has just been logged, and the empty text keeps Fail from logging a second
        // line.
        return Fail("");
    }
    // rename replaces the final file in one step: it is never left half written.
    fs_::rename(temp, finalPath, ec);
    if (ec) return Fail(finalPath + ": " + ec.message());
    Report(finalPath);
}

void DownloadFileHandler::Fail(const std::string& why) {
    if (!why.empty()) Log::Error("[DownloadFileHandler] " + savePath + ": " + why);
    CloseTemp();  // a later StartDownload of the same target reopens it for appending
    Report("");
}

void DownloadFileHandler::Report(const std::string& finalPath) {
    // Set before the listeners run, so a block or an end that still arrives is ignored.
    reported_ = true;
    claim_.Release();  // a listener may start the same download again
    // The completion is the last call: every listener is let go once it has run.
    auto complete = std::move(_eventComplete);
    // A moved-from vector has no guaranteed content, hence the explicit clear. Emptying the lists
    // also frees whatever the listeners captured, which may include this handler.
    _eventComplete.clear();
    _eventProgress.clear();
    _eventTotalLength.clear();
    for (auto& back : complete) back(finalPath);
}

void DownloadFileHandler::Reflect(ClassBuilder<DownloadFileHandler>& c) {
    c.Doc("The receiver of one resumable download; its listeners are let go after the completion.");
    c.Property("ContentLength", &DownloadFileHandler::ContentLength).Doc("total size of the file in bytes");
    c.Property("DownedLength", &DownloadFileHandler::DownedLength).Doc("bytes in the temporary file");
    c.Property("FileName", &DownloadFileHandler::FileName);
    c.Property("FileNameTemp", &DownloadFileHandler::FileNameTemp);
    c.Property("DirectoryPath", &DownloadFileHandler::DirectoryPath);
    c.Method(
         "RegisteReceiveTotalLengthBack",
         +[](DownloadFileHandler& h, const LuaFunction& back) {
             // The test must be made on the script function itself, because the lambda around it
             // would count as a set callback even for nil.
             if (back) h.RegisteReceiveTotalLengthBack([back](uint64_t total) { back.Call(total); });
         })
        .Args({"back"});
    c.Method(
         "RegisteProgressBack",
         +[](DownloadFileHandler& h, const LuaFunction& back) {
             if (back) h.RegisteProgressBack([back](float progress) { back.Call(progress); });
         })
        .Args({"back"});
    c.Method(
         "RegisteCompleteBack",
         +[](DownloadFileHandler& h, LuaFunction back) {
             if (!back) return;
             // Held until the completion, its last call; then released.
             h.RegisteCompleteBack([back](const std::string& path) mutable {
                 back.Call(path);
                 back.Release();
             });
         })
        .Args({"back"})
        .Doc("back(finalPath) when the file is in place, back('') on a failure");
}

}  // namespace tessary
