/*
 * Runs HTTP requests through libcurl on a worker and hands their results to the thread that calls
 * DispatchCompleted. Get and Post register a PendingRequest, then post a task that builds the
 * HttpTransfer on the worker. Received bytes and the final response go back into the pending entry
 * under the mutex, and an entry in the order list tells DispatchCompleted what to deliver. An id
 * missing from pending means cancelled or already delivered, and both sides then drop whatever
 * still arrives for it. Callbacks run without the mutex held, so they may start or cancel requests
 * or destroy the client.
 */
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

using BlockCallback = std::function<bool(const HttpResponse&, std::string_view)>;

// What the main thread holds of a request: its callback and, once finished, the response. A
// streamed request also holds the head of the answer and the bytes not yet handed over.
struct PendingRequest {
    WebClient::Callback callback;
    HttpResponse response;
    BlockCallback onBodyBlock;
    // Separate from response, which is filled at the end, so block callbacks can see the status
    // and headers while the body is still arriving.
    HttpResponse head;
    std::string streamed;
    bool blockQueued = false;  // an entry for the streamed bytes is in the order list
};

// One entry of the main thread's order list: a request's streamed bytes, or its end.
struct DispatchItem {
    uint64_t id = 0;
    bool block = false;
};

}  // namespace

struct WebClient::Impl {
    class HttpTransfer;

    ~Impl() {
        *alive = false;
        // Posted tasks hold a raw Impl pointer and use transfers, so the worker has to stop before
        // this thread clears the map.
        worker.Stop();
        transfers.clear();
    }

    void Start(uint64_t id, std::unique_ptr<HttpTransfer> transfer);
    void OnTransferDone(uint64_t id, CURLcode result);
    void Finish(uint64_t id, HttpResponse response);
    void Stream(uint64_t id, const ResponseHead& head, const char* data, size_t size);
    uint64_t Start(const std::string& url, HttpRequestOptions options, WebClient::Callback callback,
                   const std::shared_ptr<std::string>& postBody, std::string contentType);

    TransferWorker worker;
    mutable std::mutex mutex;
    std::unordered_map<uint64_t, std::shared_ptr<PendingRequest>> pending;  // guarded by mutex
    std::vector<DispatchItem> order;                                        // guarded by mutex
    std::atomic<uint64_t> nextId{1};
    std::unordered_map<uint64_t, std::unique_ptr<HttpTransfer>> transfers;  // worker thread only
    // Cleared on destruction, so DispatchCompleted() notices a callback that destroyed the client.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// One request on the worker: the easy handle and the bytes received so far.
class WebClient::Impl::HttpTransfer : public TransferWorker::Transfer {
public:
    HttpTransfer(Impl* owner, uint64_t id, const std::string& url, const HttpRequestOptions& options,
                 bool streamed)
        : owner_(owner), id_(id), maxBody_(options.maxBodyBytes), streamed_(streamed) {
        if (trace::On()) {
            traceName_ = trace::WithoutQuery(url);
            traceStart_ = trace::NowMicros();
        }
        easy_ = curl_easy_init();
        webdetail::ApplyCommonOptions(easy_, errorBuffer_, url);
        // With zero or less, no limit on the total transfer time is set here.
        if (options.timeoutSeconds > 0) {
            curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, webdetail::SecondsToMs(options.timeoutSeconds));
        }
        if (!options.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, options.caFile.c_str());
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
        // libcurl keeps this raw pointer for its callbacks, so the object must stay at one
        // address; the unique_ptr in transfers sees to that.
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        for (const auto& [name, value] : options.headers) AddHeader(name + ": " + value);
    }
    ~HttpTransfer() override {
        // The handle goes first, because libcurl refers to the header list without copying it.
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headerList_);
    }

    void SetPost(std::string body, const std::string& contentType) {
        // CURLOPT_POSTFIELDS stores just the pointer, so the body must sit in the member before
        // data() is taken and stay unchanged until the transfer ends.
        postBody_ = std::move(body);
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, postBody_.data());
        // The explicit size lets a body contain NUL bytes; without it libcurl would measure the
        // text with strlen.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        if (!contentType.empty()) AddHeader("Content-Type: " + contentType);
        AddHeader("Expect:");  // no 100-continue round trip for larger bodies
    }

    // Has to follow the last AddHeader: the list head is null until the first append, so setting
    // the option earlier could pass an empty list.
    void FinishHeaders() { curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_); }

    CURL* Easy() const override { return easy_; }
    void Done(CURLcode result) override {
        // A request that began while tracing was off has traceStart_ at -1 and is left out, since
        // it has no start time.
        if (traceStart_ >= 0 && trace::On()) {
            trace::Complete("web", traceName_, traceStart_, "\"status\": " + std::to_string(head_.status));
        }
        // Must stay the last statement, as this object may be destroyed when the call returns.
        owner_->OnTransferDone(id_, result);
    }

    // Moves the headers and body out, so it can be used once per transfer. A streamed request gets
    // an empty body here, because its bytes went through Stream.
    HttpResponse TakeResponse(CURLcode result) {
        HttpResponse response;
        response.status = head_.status;
        response.headers = std::move(head_.headers);
        response.body = std::move(body_);
        // Tested before result, because stopping an overlong body also makes libcurl report a
        // write error, whose text would hide the real cause.
        if (tooLong_) {
            response.error = "response body exceeds " + std::to_string(maxBody_) + " bytes";
        } else if (result != CURLE_OK) {
            response.error = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result);
        }
        // A failure before any status leaves no usable answer, so partial headers are dropped; a
        // failure after it keeps both status and headers.
        if (!response.error.empty() && response.status == 0) response.headers.clear();
        return response;
    }

private:
    void AddHeader(const std::string& line) { headerList_ = curl_slist_append(headerList_, line.c_str()); }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HttpTransfer*>(user);
        size_t n = size * count;
        // Counts received_ and not body_.size(), since body_ stays empty when streaming. With a
        // limit of 100 and 90 bytes received, a block of 10 passes, while a block of 20 is refused
        // whole and ends the transfer. A limit of 0 means none.
        if (self->maxBody_ > 0 && self->received_ + n > self->maxBody_) {
            self->tooLong_ = true;
            return CURL_WRITEFUNC_ERROR;
        }
        self->received_ += n;
        if (self->streamed_)
            self->owner_->Stream(self->id_, self->head_, data, n);
        else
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
    uint64_t received_ = 0;
    uint64_t maxBody_;
    bool streamed_;
    bool tooLong_ = false;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

void WebClient::Impl::Start(uint64_t id, std::unique_ptr<HttpTransfer> transfer) {
    std::string error;
    HttpTransfer* raw = transfer.get();
    // Stored before Add, so that OnTransferDone can find the transfer by id once the worker runs
    // it.
    transfers.emplace(id, std::move(transfer));
    if (!worker.Add(raw, error)) {
        transfers.erase(id);
        HttpResponse response;
        response.error = error;
        // A transfer that could not be added still ends through Finish, so its caller gets a
        // response with the error text.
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
    // The entry stays in pending until it is dispatched, so a cancel can still suppress the
    // callback of a finished request.
    order.push_back({id, false});
}

void WebClient::Impl::Stream(uint64_t id, const ResponseHead& head, const char* data, size_t size) {
    std::lock_guard lock(mutex);
    auto it = pending.find(id);
    if (it == pending.end()) return;  // cancelled meanwhile
    PendingRequest& request = *it->second;
    request.head.status = head.status;
    // Headers are copied with the first block and kept for later ones, which saves copying them
    // per block.
    if (request.head.headers.empty()) request.head.headers = head.headers;
    request.streamed.append(data, size);
    // At most one block entry is queued per request. If blocks of 10 and 20 bytes arrive between
    // two dispatches, the callback gets 30 bytes once. The end entry is pushed later, so the
    // completion callback follows the last bytes.
    if (!request.blockQueued) {
        request.blockQueued = true;
        order.push_back({id, true});
    }
}

uint64_t WebClient::Impl::Start(const std::string& url, HttpRequestOptions options,
                                WebClient::Callback callback, const std::shared_ptr<std::string>& postBody,
                                std::string contentType) {
    const uint64_t id = nextId++;
    auto request = std::make_shared<PendingRequest>();
    request->callback = std::move(callback);
    // The block callback stays on the main thread's side: the worker only learns that it exists.
    request->onBodyBlock = std::move(options.onBodyBlock);
    options.onBodyBlock = nullptr;
    const bool streamed = static_cast<bool>(request->onBodyBlock);
    {
        // The entry must exist before the task is posted; otherwise a quick Finish would find no
        // id and discard the response as cancelled.
        std::lock_guard lock(mutex);
        pending.emplace(id, std::move(request));
    }
    Impl* impl = this;
    worker.Post([impl, id, url, options, streamed, postBody, contentType = std::move(contentType)] {
        auto transfer = std::make_unique<Impl::HttpTransfer>(impl, id, url, options, streamed);
        // Moving the body out leaves the shared string empty, so the task is good for one run. Get
        // passes a null holder and skips this.
        if (postBody) transfer->SetPost(std::move(*postBody), contentType);
        transfer->FinishHeaders();
        impl->Start(id, std::move(transfer));
    });
    return id;
}

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}
WebClient::~WebClient() = default;

uint64_t WebClient::Get(const std::string& url, const HttpRequestOptions& options, Callback callback) {
    return impl_->Start(url, options, std::move(callback), nullptr, {});
}

uint64_t WebClient::Post(const std::string& url, std::string body, std::string contentType,
                         const HttpRequestOptions& options, Callback callback) {
    // The body moves into the task through a shared holder: std::function needs a copyable lambda.
    return impl_->Start(url, options, std::move(callback), std::make_shared<std::string>(std::move(body)),
                        std::move(contentType));
}

void WebClient::Cancel(uint64_t id) {
    {
        std::lock_guard lock(impl_->mutex);
        // Erasing the entry is what silences the request: from here on Stream and Finish ignore
        // the id. An unknown or already delivered id ends here.
        if (impl_->pending.erase(id) == 0) return;
    }
    Impl* impl = impl_.get();
    // The rest is posted because transfers belongs to the worker. The transfer may have ended by
    // then, in which case the lookup finds nothing.
    impl_->worker.Post([impl, id] {
        auto it = impl->transfers.find(id);
        if (it == impl->transfers.end()) return;
        // The worker was given a raw pointer, so it must let go of the transfer before erase
        // destroys it.
        impl->worker.Remove(it->second.get());
        impl->transfers.erase(it);
    });
}

void WebClient::DispatchCompleted() {
    std::vector<DispatchItem> items;
    {
        std::lock_guard lock(impl_->mutex);
        // Swapping keeps the lock short, and entries queued while the callbacks run wait for the
        // next call.
        items.swap(impl_->order);
    }
    std::shared_ptr<bool> alive = impl_->alive;
    for (const DispatchItem& item : items) {
        if (!*alive) return;
        std::shared_ptr<PendingRequest> request;
        std::string block;
        HttpResponse head;
        {
            std::lock_guard lock(impl_->mutex);
            auto it = impl_->pending.find(item.id);
            if (it == impl_->pending.end()) continue;  // cancelled by an earlier callback
            // This shared reference keeps the callback and response alive during the call, even if
            // the callback cancels the request or destroys the client.
            request = it->second;
            if (item.block) {
                block.swap(request->streamed);
                // Cleared together with taking the bytes, under one lock, so the next block to
                // arrive queues a new entry.
                request->blockQueued = false;
                head.status = request->head.status;
                head.headers = request->head.headers;
            } else {
                // Removed before the callback runs, so PendingCount() no longer includes the
                // request and cancelling its own id there does nothing.
                impl_->pending.erase(it);
            }
        }
        if (item.block) {
            // A block callback that returns false cancels the request, and its completion callback
            // then does not run. The flag is read after the call because Cancel needs a client
            // that still exists.
            if (!block.empty() && request->onBodyBlock && !request->onBodyBlock(head, block) && *alive) {
                Cancel(item.id);
            }
            continue;
        }
        if (request->callback) request->callback(request->response);
    }
}

size_t WebClient::PendingCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pending.size();
}

WebClient& WebClient::Default() {
    // Created on the first call and shared by later callers; C++ makes this initialisation
    // thread-safe.
    static WebClient client;
    return client;
}

}  // namespace tessary
