#pragma once
// Asynchronous HTTP GET and POST on one worker thread (libcurl multi), with
// the results handed to the main thread.
//
// Completion: a request never completes inside the call that started it. When
// its transfer ends (answer, transport error or time-out) the result waits in
// a queue until the next DispatchCompleted(), which the main thread calls once
// per frame; the callback runs there, once. Cancel() and the destructor make
// sure a callback is never called afterwards.
//
// Connections are reused between requests to the same host; redirects are
// followed (http and https only, at most 5); HTTPS certificates are always
// verified.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tessary {

struct HttpResponse {
    long status = 0;  // 0 when no answer arrived
    std::string body;
    // Header fields of the final answer, names in lower case ("content-type"); repeated fields joined by ",
    // ".
    std::map<std::string, std::string> headers;
    std::string error;  // transport error text, empty on transport success

    // No transport error and a 2xx status.
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
};

struct HttpRequestOptions {
    double timeoutSeconds = 60;  // whole request; 0 or less = no limit
    std::map<std::string, std::string> headers;
    uint64_t maxBodyBytes = 0;  // a longer answer fails with an error; 0 = no limit
    // PEM file of the certificate authorities to trust instead of the system's (a private server's
    // own authority); empty = the system's. Certificates are verified either way.
    std::string caFile;
    // When set, the body is handed over in blocks as it arrives instead of being collected in
    // HttpResponse::body. Each call runs on the main thread inside DispatchCompleted, before the
    // request's callback, with the answer's status and headers (`head.body` empty) and the bytes
    // received since the last call. Returning false cancels the request: no further call, no callback.
    std::function<bool(const HttpResponse& head, std::string_view block)> onBodyBlock;
};

class WebClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    WebClient();   // starts the worker
    ~WebClient();  // cancels pending requests (their callbacks are never called) and stops the worker
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Start a request; the returned id (never 0) can cancel it. Thread-safe.
    uint64_t Get(const std::string& url, const HttpRequestOptions& options, Callback callback);
    uint64_t Post(const std::string& url, std::string body, std::string contentType,
                  const HttpRequestOptions& options, Callback callback);

    // The callback of this request is never called; unknown or finished ids are ignored. Thread-safe.
    void Cancel(uint64_t id);
    // Main thread, once per frame: hands streamed blocks over and runs the callbacks of the requests
    // that finished, in the order it happened (a request's blocks always come before its callback).
    // A callback may start or cancel requests, and may destroy the client (the rest are then dropped).
    void DispatchCompleted();
    // Requests started and neither dispatched nor cancelled yet.
    size_t PendingCount() const;

    // The process-wide instance.
    static WebClient& Default();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
