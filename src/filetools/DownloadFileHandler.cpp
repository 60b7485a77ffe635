#include "filetools/DownloadFileHandler.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/web/HttpRange.h"

namespace fs_ = std::filesystem;

namespace tessary {
namespace {

std::string TempPathOf(const std::string& savePath) { return savePath + ".temp"; }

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
    if (!dir.empty()) fs_::create_directories(dir, ec);
    fs = std::fopen(temp.c_str(), "ab");
    if (!fs) {
        openError_ = temp + ": " + std::strerror(errno);
        return;
    }
    const auto size = fs_::file_size(temp, ec);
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
    if (fs) std::fclose(fs);
    fs = nullptr;
}

void DownloadFileHandler::AnnounceTotal(uint64_t total) {
    _contentLength = total;
    for (auto& back : _eventTotalLength) back(total);
}

bool DownloadFileHandler::Append(const std::string& bytes) {
    if (bytes.empty()) {
        Log::Error("没有获取到数据缓存！");
        return false;
    }
    // Written in blocks of the receive buffer's size so the progress moves as it would while streaming.
    for (size_t at = 0; at < bytes.size(); at += kReceiveBufferSize) {
        const size_t n = std::min(kReceiveBufferSize, bytes.size() - at);
        if (std::fwrite(bytes.data() + at, 1, n, fs) != n) return false;
        _downedLength += n;
        const float progress =
            _contentLength ? static_cast<float>(_downedLength) / static_cast<float>(_contentLength) : 0.0f;
        for (auto& back : _eventProgress) back(progress);
    }
    return std::fflush(fs) == 0;
}

bool DownloadFileHandler::Restart() {
    CloseTemp();
    fs = std::fopen(TempPathOf(savePath).c_str(), "wb");
    _downedLength = 0;
    return fs != nullptr;
}

void DownloadFileHandler::HandleResponse(const HttpResponse& response) {
    if (reported_) return;
    if (!fs) return Fail(openError_.empty() ? "temporary file closed" : openError_);
    if (!response.error.empty()) return Fail(response.error);
    const auto lengthField = response.headers.find("content-length");
    uint64_t bodyLength = response.body.size();
    if (lengthField != response.headers.end() && !ParseLength(lengthField->second, bodyLength)) {
        return Fail("bad Content-Length " + lengthField->second);
    }
    if (bodyLength != response.body.size()) return Fail("body shorter than its Content-Length");

    if (response.status == 206) {
        const auto field = response.headers.find("content-range");
        const auto range = field == response.headers.end() ? std::nullopt : ParseContentRange(field->second);
        if (!range || range->first != _downedLength || !range->completeLength ||
            range->last + 1 - range->first != response.body.size()) {
            return Fail("206 answer that does not continue the temporary file");
        }
        AnnounceTotal(*range->completeLength);
        if (!Append(response.body)) return Fail("cannot write the temporary file");
        if (_downedLength != _contentLength) return Fail("file still incomplete");
        return Complete();
    }
    if (response.status == 200) {
        // The server ignored the range: what is in the temporary file is not a prefix we can trust.
        if (_downedLength > 0 && !Restart()) return Fail("cannot restart the temporary file");
        AnnounceTotal(bodyLength);
        if (!response.body.empty() && !Append(response.body)) return Fail("cannot write the temporary file");
        return Complete();
    }
    if (response.status == 416 && _downedLength > 0) {
        const auto field = response.headers.find("content-range");
        uint64_t complete = 0;
        const std::string prefix = "bytes */";
        if (field != response.headers.end() && field->second.rfind(prefix, 0) == 0 &&
            ParseLength(field->second.substr(prefix.size()), complete) && complete == _downedLength) {
            AnnounceTotal(complete);
            for (auto& back : _eventProgress) back(1.0f);
            return Complete();
        }
    }
    Fail("HTTP status " + std::to_string(response.status));
}

void DownloadFileHandler::Complete() {
    const std::string finalPath = DirectoryPath().empty() ? _fileName : DirectoryPath() + "/" + _fileName;
    CloseTemp();
    const std::string temp = TempPathOf(savePath);
    std::error_code ec;
    if (!fs_::exists(temp, ec)) {
        Log::Error("生成文件失败=>下载的文件不存在！");
        return Fail("");
    }
    // rename replaces the final file in one step: it is never left half written.
    fs_::rename(temp, finalPath, ec);
    if (ec) return Fail(finalPath + ": " + ec.message());
    reported_ = true;
    for (auto& back : _eventComplete) back(finalPath);
}

void DownloadFileHandler::Fail(const std::string& why) {
    if (!why.empty()) Log::Error("[DownloadFileHandler] " + savePath + ": " + why);
    CloseTemp();  // a later StartDownload of the same target reopens it for appending
    reported_ = true;
    for (auto& back : _eventComplete) back("");
}

}  // namespace tessary
