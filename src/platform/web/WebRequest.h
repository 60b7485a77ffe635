#pragma once
// WebRequest: one GET through WebClient::Default(), polled by its owner (a task awaits it with
// co_await WaitFor(request)). Destroying the request before its answer cancels it, so the callback
// never reaches a request that is gone. Not copyable or movable: the callback points at it.
//
//   WebRequest request(url, options);
//   co_await WaitFor(request);
//   if (request.Response().Ok()) Use(request.Response().body);
#include <cstdint>
#include <string>

#include "platform/web/WebClient.h"

namespace tessary {

class WebRequest {
public:
    WebRequest(const std::string& url, const HttpRequestOptions& options);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool IsDone() const { return done_; }
    // The answer once IsDone().
    const HttpResponse& Response() const { return response_; }

private:
    std::uint64_t id_ = 0;
    bool done_ = false;
    HttpResponse response_;
};

}  // namespace tessary
