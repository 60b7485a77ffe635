#include "filetools/DownlaodFile.h"

#include "platform/log/Log.h"

namespace tessary {

DownlaodFile& DownlaodFile::Instance() {
    static DownlaodFile instance(WebClient::Default());
    return instance;
}

DownlaodFile::DownlaodFile(WebClient& client) : client_(client) {}

DownlaodFile::~DownlaodFile() {
    for (auto& [url, running] : listRequest) {
        running.handler->CloseTemp();
        client_.Cancel(running.id);
    }
    listRequest.clear();
}

std::shared_ptr<DownloadFileHandler> DownlaodFile::StartDownload(const std::string& url,
                                                                 const std::string& savePath) {
    Log::InfoF("url = {0}, savePath = {1}", url, savePath);
    if (listRequest.count(url)) {
        Log::Error("下载列表已经存在路径=>" + url);
        return nullptr;
    }
    auto handler = std::make_shared<DownloadFileHandler>(savePath);
    if (!handler->IsOpen()) {
        Log::Error("[DownlaodFile.StartDownload]: " + handler->OpenError());
        return nullptr;
    }
    HttpRequestOptions options;
    options.timeoutSeconds = 20000;
    options.headers["Range"] = handler->RangeHeader();
    // The callback holds the handler, not the manager's entry: StopDownload may drop the entry first
    // (the web client then never calls back).
    const uint64_t id = client_.Get(url, options, [this, url, handler](const HttpResponse& response) {
        Log::Info("responseCode:" + std::to_string(response.status));
        listRequest.erase(url);
        handler->HandleResponse(response);
    });
    listRequest[url] = Running{id, handler};
    return handler;
}

void DownlaodFile::StopDownload(const std::string& url) {
    const auto it = listRequest.find(url);
    if (it == listRequest.end()) {
        Log::Error("不存在下载的请求=>" + url);
        return;
    }
    Running running = std::move(it->second);
    listRequest.erase(it);
    running.handler->CloseTemp();
    client_.Cancel(running.id);
}

}  // namespace tessary
