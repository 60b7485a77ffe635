#pragma once
// DownlaodFile: the download manager component - resumable downloads of single files by URL (see
// DownloadFileHandler) and the per-frame unpacking task (UnzipTask.h). One per process: the first
// Instance() creates a scene object "Download" in the current world (not kept across scene
// changes). Requests go through a web client (the process one unless a test hands another); their
// blocks and answers arrive on the main thread when the frame loop dispatches that client.
// Destroying the component closes every temporary file and cancels every request.
#include <map>
#include <memory>
#include <string>

#include "filetools/DownloadFileHandler.h"
#include "filetools/UnzipTask.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class DownlaodFile : public Behaviour {
    TESSARY_COMPONENT(DownlaodFile, Behaviour)

public:
    // Null when there is no world to create it in.
    static DownlaodFile* Instance();
    ~DownlaodFile() override;

    // The client requests go through from now on (tests); running requests stay with the old one.
    void UseWebClient(WebClient& client) { client_ = &client; }

    // None when `url` is already downloading or the temporary file cannot be opened.
    std::shared_ptr<DownloadFileHandler> StartDownload(const std::string& url, const std::string& savePath);
    void StopDownload(const std::string& url);
    size_t RunningCount() const { return listRequest.size(); }

    void UnzipWithPath(const std::string& filename, const std::string& outputPath, UnzipSucess sucessFunc,
                       UnzipProgress callback);
    Task UnzipWith(std::shared_ptr<std::istream> inputStream, const std::string& outputPath,
                   UnzipSucess sucessFunc, UnzipProgress callback, const std::string& password);

    static void Reflect(ClassBuilder<DownlaodFile>& c);

protected:
    void OnDestroy() override;

private:
    struct Running {
        uint64_t id = 0;
        WebClient* client = nullptr;
        std::shared_ptr<DownloadFileHandler> handler;
    };
    void StopAll();

    static inline Handle<DownlaodFile> instance_;
    WebClient* client_ = &WebClient::Default();
    std::map<std::string, Running> listRequest;
};

}  // namespace tessary
