/*
 * Keeps one running request per URL and connects the web client, which delivers blocks and the end
 * of the answer, with a handler that writes and reports them. An entry stays in listRequest until
 * its handler reports or the download is stopped. Stopping closes the temporary file and cancels
 * the request without a completion call. Unpacking is passed on to the shared unzip functions.
 */
#include "filetools/DownlaodFile.h"

#include "filetools/UnzipHost.h"
#include "platform/log/Log.h"

namespace tessary {

DownlaodFile* DownlaodFile::Instance() { return FindOrCreateUnzipHost(instance_, "Download"); }

// Stops everything here as well as in OnDestroy, because the handlers' listeners capture this
// manager; a second StopAll finds the list empty.
DownlaodFile::~DownlaodFile() { StopAll(); }

void DownlaodFile::OnDestroy() { StopAll(); }

void DownlaodFile::StopAll() {
    for (auto& [url, running] : listRequest) {
        running.handler->CloseTemp();
        // Each entry carries the client it was started on, so the cancel reaches the right one
        // even after UseWebClient has switched.
        running.client->Cancel(running.id);
    }
    listRequest.clear();
}

std::shared_ptr<DownloadFileHandler> DownlaodFile::StartDownload(const std::string& url,
                                                                 const std::string& savePath) {
    Log::InfoF("url = {0}, savePath = {1}", url, savePath);
    // The URL alone is the key, so the same URL with another savePath is refused as well. Two URLs
    // with the same savePath are caught below, when the second handler cannot claim the path.
    if (listRequest.count(url)) {
        Log::Error("下载列表已经存在路径=>" + url);
        return nullptr;
    }
    auto handler = std::make_shared<DownloadFileHandler>(savePath);
    if (!handler->IsOpen()) {
        Log::Error("[DownlaodFile.StartDownload]: " + handler->OpenError());
        return nullptr;
    }
    // The manager's own listener comes first: the URL leaves the list before the scripts hear of
    // the end, so a listener may start the same URL again. `this` stays valid for it: destroying
    // the manager cancels the request, and a cancelled request never reports.
    const DownloadFileHandler* raw = handler.get();
    // The listener holds a raw pointer for comparison only; a shared one would make the handler
    // own itself through its listener list.
    handler->RegisteCompleteBack([this, url, raw](const std::string&) {
        const auto it = listRequest.find(url);
        // After a stop and a new start the URL may belong to a newer handler, whose entry must
        // stay.
        if (it != listRequest.end() && it->second.handler.get() == raw) listRequest.erase(it);
    });
    HttpRequestOptions options;
    options.timeoutSeconds = 20000;
    // The range is asked for after the constructor has measured the temporary file, so an earlier
    // partial download is continued.
    options.headers["Range"] = handler->RangeHeader();
    // The callbacks hold the handler, not the manager's entry: StopDownload may drop the entry first
    // (the web client then never calls back).
    options.onBodyBlock = [handler](const HttpResponse& head, std::string_view block) {
        if (handler->ReceiveBlock(head, block)) return true;
        Log::Info("responseCode:" + std::to_string(head.status));
        return false;
    };
    const uint64_t id = client_->Get(url, options, [handler](const HttpResponse& response) {
        Log::Info("responseCode:" + std::to_string(response.status));
        handler->HandleEnd(response);
    });
    // The entry can be filed after Get because answers arrive only when the frame loop dispatches
    // the client. That also gives the caller time to register listeners on the returned handler.
    listRequest[url] = Running{id, client_, handler};
    return handler;
}

void DownlaodFile::StopDownload(const std::string& url) {
    const auto it = listRequest.find(url);
    if (it == listRequest.end()) {
        Log::Error("不存在下载的请求=>" + url);
        return;
    }
    // The entry is moved out before the erase, so the handler and client stay reachable for the
    // two calls below.
    Running running = std::move(it->second);
    listRequest.erase(it);
    running.handler->CloseTemp();
    running.client->Cancel(running.id);
}

void DownlaodFile::UnzipWithPath(const std::string& filename, const std::string& outputPath,
                                 UnzipSucess sucessFunc, UnzipProgress callback) {
    // The qualified name selects the free function; an unqualified one would find this method and
    // stop there.
    tessary::UnzipWithPath(*this, filename, outputPath, std::move(sucessFunc), std::move(callback));
}

Task DownlaodFile::UnzipWith(std::shared_ptr<std::istream> inputStream, const std::string& outputPath,
                             UnzipSucess sucessFunc, UnzipProgress callback, const std::string& password) {
    return tessary::UnzipWith(std::move(inputStream), outputPath, std::move(sucessFunc), std::move(callback),
                              password);
}

void DownlaodFile::Reflect(ClassBuilder<DownlaodFile>& c) {
    c.Doc("Resumable single-file downloads into a target path, and per-frame unpacking.");
    c.StaticMethod("Instance", &DownlaodFile::Instance).Doc("the download manager (created on first use)");
    c.Method("StartDownload", &DownlaodFile::StartDownload)
        .Args({"url", "savePath"})
        .Doc("starts or resumes the download into savePath (through savePath.temp); nil when already listed");
    c.Method("StopDownload", &DownlaodFile::StopDownload)
        .Args({"url"})
        .Doc("aborts the download, keeping the temporary file for a later resume");
    c.Property("RunningCount", &DownlaodFile::RunningCount).Doc("downloads in progress");
    ReflectUnzipWithPath(c);
}

}  // namespace tessary
