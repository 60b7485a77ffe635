/*
 * Stores a copy of the answer before raising the done flag, and cancels on destruction only while
 * that flag is unset.
 */
#include "platform/web/WebRequest.h"

namespace tessary {

WebRequest::WebRequest(const std::string& url, const HttpRequestOptions& options) {
    id_ = WebClient::Default().Get(url, options, [this](const HttpResponse& response) {
        response_ = response;
        done_ = true;
    });
}

WebRequest::~WebRequest() {
    if (!done_) WebClient::Default().Cancel(id_);
}

}  // namespace tessary
