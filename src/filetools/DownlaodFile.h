#pragma once
// The one download manager: resumable downloads of single files by URL (see DownloadFileHandler).
// Requests go through the process web client; their answers arrive on the main thread when the
// frame loop dispatches the client.
#include <map>
#include <memory>
#include <string>

#include "filetools/DownloadFileHandler.h"

namespace tessary {

class DownlaodFile {
public:
    static DownlaodFile& Instance();
    explicit DownlaodFile(WebClient& client);
    ~DownlaodFile();  // closes every temporary file and cancels every request
    DownlaodFile(const DownlaodFile&) = delete;
    DownlaodFile& operator=(const DownlaodFile&) = delete;

    // None when `url` is already downloading or the temporary file cannot be opened.
    std::shared_ptr<DownloadFileHandler> StartDownload(const std::string& url, const std::string& savePath);
    void StopDownload(const std::string& url);
    size_t RunningCount() const { return listRequest.size(); }

private:
    struct Running {
        uint64_t id = 0;
        std::shared_ptr<DownloadFileHandler> handler;
    };
    WebClient& client_;
    std::map<std::string, Running> listRequest;
};

}  // namespace tessary
