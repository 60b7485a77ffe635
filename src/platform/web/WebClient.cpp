#include "platform/web/WebClient.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/trace/FrameTrace.h"
#include "platform/web/detail/CurlOptions.h"
#include "platform/web/detail/ResponseHead.h"
#include "platform/web/detail/TransferWorker.h"

namespace tessary {

using webdetail::ResponseHead;
using webdetail::TransferWorker;

namespace {

// What the main thread holds of a request: its callback and, once finished, the response.
struct PendingRequest {
    WebClient::Callback callback;
    HttpResponse response;
};

}  // namespace

struct WebClient::Impl {
    class HttpTransfer;

    ~Impl() {
        *alive = false;
        worker.Stop();
        transfers.clear();
    }

    void Start(uint64_t id, std::unique_ptr<HttpTransfer> transfer);
    void OnTransferDone(uint64_t id, CURLcode result);
    void Finish(uint64_t id, HttpResponse response);

    TransferWorker worker;
    mutable std::mutex mutex;
    std::unordered_map<uint64_t, std::shared_ptr<PendingRequest>> pending;  // guarded by mutex
    std::vector<uint64_t> finishedOrder;                                    // guarded by mutex
    std::atomic<uint64_t> nextId{1};
    std::unordered_map<uint64_t, std::unique_ptr<HttpTransfer>> transfers;  // worker thread only
    // Cleared on destruction, so DispatchCompleted() notices a callback that destroyed the client.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// One request on the worker: the easy handle and the bytes received so far.
class WebClient::Impl::HttpTransfer : public TransferWorker::Transfer {
public:
    HttpTransfer(Impl* owner, uint64_t id, const std::string& url, const HttpRequestOptions& options)
        : owner_(owner), id_(id), maxBody_(options.maxBodyBytes) {
        if (trace::On()) {
            traceName_ = trace::WithoutQuery(url);
            traceStart_ = trace::NowMicros();
        }
        easy_ = curl_easy_init();
        webdetail::ApplyCommonOptions(easy_, errorBuffer_, url);
        if (options.timeoutSeconds > 0) {
            curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, webdetail::SecondsToMs(options.timeoutSeconds));
        }
        if (!options.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, options.caFile.c_str());
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        for (const auto& [name, value] : options.headers) AddHeader(name + ": " + value);
    }
    ~HttpTransfer() override {
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headerList_);
    }

    void SetPost(std::string body, const std::string& contentType) {
        postBody_ = std::move(body);
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, postBody_.data());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        if (!contentType.empty()) AddHeader("Content-Type: " + contentType);
        AddHeader("Expect:");  // no 100-continue round trip for larger bodies
    }

    void FinishHeaders() { curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_); }

    CURL* Easy() const override { return easy_; }
    void Done(CURLcode result) override {
        if (traceStart_ >= 0 && trace::On()) {
            trace::Complete("web", traceName_, traceStart_, "\"status\": " + std::to_string(head_.status));
        }
        owner_->OnTransferDone(id_, result);
    }

    HttpResponse TakeResponse(CURLcode result) {
        HttpResponse response;
        response.status = head_.status;
        response.headers = std::move(head_.headers);
        response.body = std::move(body_);
        if (tooLong_) {
            response.error = "response body exceeds " + std::to_string(maxBody_) + " bytes";
        } else if (result != CURLE_OK) {
            response.error = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result);
        }
        if (!response.error.empty() && response.status == 0) response.headers.clear();
        return response;
    }

private:
    void AddHeader(const std::string& line) { headerList_ = curl_slist_append(headerList_, line.c_str()); }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HttpTransfer*>(user);
        size_t n = size * count;
        if (self->maxBody_ > 0 && self->body_.size() + n > self->maxBody_) {
            self->tooLong_ = true;
            return CURL_WRITEFUNC_ERROR;
        }
        self->body_.append(data, n);
        return n;
    }
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HttpTransfer*>(user);
        size_t n = size * count;
        self->head_.AddLine(std::string_view(data, n));
        return n;
    }

    Impl* owner_;
    std::string traceName_;     // the address without its query (which may carry keys)
    double traceStart_ = -1.0;  // trace time of the start, or -1 when not tracing
    uint64_t id_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    std::string postBody_;
    ResponseHead head_;
    std::string body_;
    uint64_t maxBody_;
    bool tooLong_ = false;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

void WebClient::Impl::Start(uint64_t id, std::unique_ptr<HttpTransfer> transfer) {
    std::string error;
    HttpTransfer* raw = transfer.get();
    transfers.emplace(id, std::move(transfer));
    if (!worker.Add(raw, error)) {
        transfers.erase(id);
        HttpResponse response;
        response.error = error;
        Finish(id, std::move(response));
    }
}

void WebClient::Impl::OnTransferDone(uint64_t id, CURLcode result) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    HttpResponse response = it->second->TakeResponse(result);
    transfers.erase(it);  // destroys the transfer whose Done() called us; nothing touches it after
    Finish(id, std::move(response));
}

void WebClient::Impl::Finish(uint64_t id, HttpResponse response) {
    std::lock_guard lock(mutex);
    auto it = pending.find(id);
    if (it == pending.end()) return;  // cancelled meanwhile
    it->second->response = std::move(response);
    finishedOrder.push_back(id);
}

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}
WebClient::~WebClient() = default;

uint64_t WebClient::Get(const std::string& url, const HttpRequestOptions& options, Callback callback) {
    uint64_t id = impl_->nextId++;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->pending.emplace(id, std::make_shared<PendingRequest>(PendingRequest{std::move(callback), {}}));
    }
    Impl* impl = impl_.get();
    impl_->worker.Post([impl, id, url, options] {
        auto transfer = std::make_unique<Impl::HttpTransfer>(impl, id, url, options);
        transfer->FinishHeaders();
        impl->Start(id, std::move(transfer));
    });
    return id;
}

uint64_t WebClient::Post(const std::string& url, std::string body, std::string contentType,
                         const HttpRequestOptions& options, Callback callback) {
    uint64_t id = impl_->nextId++;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->pending.emplace(id, std::make_shared<PendingRequest>(PendingRequest{std::move(callback), {}}));
    }
    Impl* impl = impl_.get();
    // The body moves into the task through a shared holder: std::function needs a copyable lambda.
    auto payload = std::make_shared<std::string>(std::move(body));
    impl_->worker.Post([impl, id, url, options, payload, contentType = std::move(contentType)] {
        auto transfer = std::make_unique<Impl::HttpTransfer>(impl, id, url, options);
        transfer->SetPost(std::move(*payload), contentType);
        transfer->FinishHeaders();
        impl->Start(id, std::move(transfer));
    });
    return id;
}

void WebClient::Cancel(uint64_t id) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->pending.erase(id) == 0) return;
    }
    Impl* impl = impl_.get();
    impl_->worker.Post([impl, id] {
        auto it = impl->transfers.find(id);
        if (it == impl->transfers.end()) return;
        impl->worker.Remove(it->second.get());
        impl->transfers.erase(it);
    });
}

void WebClient::DispatchCompleted() {
    std::vector<uint64_t> finished;
    {
        std::lock_guard lock(impl_->mutex);
        finished.swap(impl_->finishedOrder);
    }
    std::shared_ptr<bool> alive = impl_->alive;
    for (uint64_t id : finished) {
        if (!*alive) return;
        std::shared_ptr<PendingRequest> request;
        {
            std::lock_guard lock(impl_->mutex);
            auto it = impl_->pending.find(id);
            if (it == impl_->pending.end()) continue;  // cancelled by an earlier callback
            request = std::move(it->second);
            impl_->pending.erase(it);
        }
        if (request->callback) request->callback(request->response);
    }
}

size_t WebClient::PendingCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pending.size();
}

WebClient& WebClient::Default() {
    static WebClient client;
    return client;
}

}  // namespace tessary
