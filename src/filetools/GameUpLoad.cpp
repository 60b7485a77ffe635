/*
 * Posts one local file to the configured web address as a multipart form. Start applies
 * StartUpload to a fixed path, and StartUpload reads the whole file into memory, picks a boundary,
 * builds the body and sends it. Success and failure are only logged, so a caller gets no result.
 */
#include "filetools/GameUpLoad.h"

#include <fstream>
#include <random>
#include <sstream>

#include "boot/ApplicationConst.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/web/WebClient.h"

namespace tessary {
namespace {

const char* const kFailed = "文件上传失败: ";

// The boundary must not occur in the content, or the receiver would end the file part there; a
// random candidate is drawn until one is absent.
std::string NewBoundary(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        std::string boundary = "----tessary-upload-";
        for (int i = 0; i < 24; ++i) boundary += kDigits[random() % 16];
        if (bytes.find(boundary) == std::string::npos) return boundary;
    }
}

// A file name as a quoted form value: quotes, backslashes and line breaks cannot end the field.
std::string QuotedName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // Each such character becomes an underscore: a"b.txt is sent as a_b.txt.
        if (c == '"' || c == '\\' || c == '\r' || c == '\n')
            out += '_';
        else
            out += c;
    }
    return out;
}

}  // namespace

void GameUpLoad::Start() {
    StartUpload(Application::Current().dataPath() + "/DiffSteamingAssets/version.txt", "version.txt");
}

// `boundary` must be the one named in the request's content type. The line break before the
// closing delimiter belongs to the delimiter, so the file's bytes arrive without an addition.
std::string GameUpLoad::MultipartBody(const std::string& boundary, const std::string& fileName,
                                      const std::string& bytes) {
    std::string body = "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + QuotedName(fileName) + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

void GameUpLoad::StartUpload(const std::string& filepath, const std::string& filename) {
    (void)filename;
    // Binary mode keeps line endings as they are on disk.
    std::ifstream in(filepath, std::ios::binary);
    std::ostringstream read;
    if (in) read << in.rdbuf();
    // An empty file passes: inserting no characters marks `read` as failed, not `in`.
    if (!in || in.bad()) {
        Log::Error(kFailed + std::string("cannot read ") + filepath);
        return;
    }
    const std::string bytes = read.str();
    // Either separator counts, so "a/b\c.txt" gives "c.txt"; a path without one is used whole.
    const size_t slash = filepath.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? filepath : filepath.substr(slash + 1);
    const std::string boundary = NewBoundary(bytes);
    // A client that is already set is kept; the default only fills a null pointer.
    if (!client_) client_ = &WebClient::Default();
    std::string address;
    try {
        address = ApplicationConst::WebUrl();
    } catch (const std::exception& e) {
        Log::Error(kFailed + std::string(e.what()));
        return;
    }
    HttpRequestOptions options;
    // The answer is only logged, so the callback needs nothing of this component.
    client_->Post(
        address, MultipartBody(boundary, name, bytes), "multipart/form-data; boundary=" + boundary, options,
        [](const HttpResponse& response) {
            if (response.Ok()) {
                Log::Info("文件上传成功");
            } else {
                // A transport error text wins; without one the status is logged, such as "HTTP
                // 500".
                Log::Error(kFailed + (response.error.empty() ? "HTTP " + std::to_string(response.status)
                                                             : response.error));
            }
        });
}

void GameUpLoad::Reflect(ClassBuilder<GameUpLoad>& c) {
    c.Doc("Uploads one file to ApplicationConst.WebUrl as a multipart form (field \"file\").");
    c.Method("StartUpload", &GameUpLoad::StartUpload)
        .Args({"filepath", "filename"})
        .Doc("uploads filepath; the name sent is taken from the path");
}

}  // namespace tessary
