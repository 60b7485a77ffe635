/*
 * Runs queued downloads on one worker thread and delivers their outcomes through the component's
 * frame update. AddDownLoadEvent fills a queue that Run empties one event per pass; OnDownloadFile
 * only starts the request, so several downloads can be under way at once. Their progress and
 * completion callbacks come back through DispatchCompleted on the same worker, and outcomes
 * collect in notifications_ until Update hands them to the receiver. Stop is final: once stop_ is
 * set, StartTask no longer starts a worker.
 */
#include "filetools/GameUpdate.h"

#include <fmt/format.h>

#include "filetools/DownloadFileHandler.h"
#include "platform/log/Log.h"
#include "platform/script/LuaFunction.h"
#include "platform/web/WebClient.h"

namespace tessary {
namespace {

// Guards the two display values below, which are process-wide: whichever download reported last,
// in whichever component, is the one shown.
std::mutex gProcessLock;
float gProcessValue = 0;
std::string gProcessText;

constexpr const char* kDownloadEvent = "UPDATE_DOWNLOAD";

}  // namespace

// One download of the worker: its own path, stopwatch and receiver.
struct GameUpdate::Download {
    std::string path;
    std::chrono::steady_clock::time_point started;
    uint64_t startLength = 0;  // bytes already in the temporary file when it started
    std::shared_ptr<DownloadFileHandler> handler;
};

GameUpdate::GameUpdate() = default;

GameUpdate::~GameUpdate() { Stop(); }

void GameUpdate::OnDestroy() { Stop(); }

// Runs from OnDestroy and again from the destructor; the second pass finds no joinable thread and
// an empty list. The order matters: downloads_ belongs to the worker and has no lock, so it is
// touched only after the join. The join also has to come before the members go, because the
// callbacks capture `this` and destroying a joinable std::thread terminates the process.
void GameUpdate::Stop() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    for (auto& download : downloads_) download->handler->CloseTemp();
    downloads_.clear();
}

void GameUpdate::AddDownLoadEvent(const ThreadEvent& ev, std::function<void(const NotiData&)> receiver) {
    std::lock_guard lock(m_lockObject);
    // There is one receiver for the whole component: a later call also redirects the notifications
    // of events queued earlier, and an empty function silences them.
    func = std::move(receiver);
    events.push_back(ev);
}

void GameUpdate::StartTask() {
    if (worker_.joinable() || stop_) return;
    // Created before the thread starts, so the worker can use client_ without a lock.
    client_ = std::make_unique<WebClient>();
    worker_ = std::thread([this] { Run(); });
}

void GameUpdate::Run() {
    while (!stop_) {
        {
            std::lock_guard lock(m_lockObject);
            if (!events.empty()) {
                // Taken off the queue before it is handled, so an event that throws is logged and
                // not tried again.
                ThreadEvent ev = std::move(events.front());
                events.pop_front();
                // An exception leaving a thread function would end the process, hence the catch
                // around the handling of an event.
                try {
                    if (ev.Key == "UPDATE_EXTRACT")
                        OnExtractFile();
                    else if (ev.Key == kDownloadEvent)
                        OnDownloadFile(ev.evParams);
                } catch (const std::exception& e) {
                    Log::Error(e.what());
                }
            }
        }
        // Progress and completion of the downloads run here, on the worker.
        client_->DispatchCompleted();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs with m_lockObject held by Run, so it may write currDownFile_ and call m_SyncEvent directly
// but must not lock again. It prepares the temporary file, wires the callbacks and starts the
// request without waiting for it.
void GameUpdate::OnDownloadFile(const std::vector<std::string>& evParams) {
    if (evParams.size() < 2) {
        Log::Error("[GameUpdate.OnDownloadFile]: the event needs a URL and a local file path");
        return;
    }
    const std::string& url = evParams[0];
    auto download = std::make_shared<Download>();
    download->path = evParams[1];
    download->handler = std::make_shared<DownloadFileHandler>(download->path);
    currDownFile_ = download->path;  // m_lockObject is held by the caller
    if (!download->handler->IsOpen()) {
        Log::Error("[GameUpdate.OnDownloadFile]: " + download->handler->OpenError());
        // A file that cannot be opened is still reported, with an empty path, so the receiver is
        // not left waiting.
        m_SyncEvent(NotiData{kDownloadEvent, "", 0});
        return;
    }
    // Read before the request starts, so that resumed bytes can be left out of the speed.
    download->startLength = download->handler->DownedLength();
    download->started = std::chrono::steady_clock::now();
    // The handler keeps these callbacks and the Download keeps the handler; a shared pointer
    // captured here would close a cycle and neither would be freed.
    std::weak_ptr<Download> weak = download;
    download->handler->RegisteProgressBack([weak](float progress) {
        const auto self = weak.lock();
        if (!self) return;
        const double received = static_cast<double>(self->handler->DownedLength());
        const double total = static_cast<double>(self->handler->ContentLength());
        Log::InfoF("{0} MB's / {1} MB's", fmt::format("{:.2f}", received / 1024 / 1024),
                   fmt::format("{:.2f}", total / 1024 / 1024));
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - self->started).count();
        // Only bytes received in this run count. With 3 MB already on disk, 5 MB now and 2 seconds
        // gone, fresh is 2 MB and SpeedText gives "1024.00 kb/s".
        const double fresh = received - static_cast<double>(self->startLength);
        const std::string speed = SpeedText(fresh, elapsed);
        std::lock_guard lock(gProcessLock);
        gProcessText = "更新文件下载中.." + speed;
        gProcessValue = progress;
    });
    download->handler->RegisteCompleteBack([this, weak](const std::string& finalPath) {
        if (const auto self = weak.lock()) self->started = std::chrono::steady_clock::now();
        std::lock_guard lock(m_lockObject);
        m_SyncEvent(NotiData{kDownloadEvent, finalPath, 0});
    });
    HttpRequestOptions options;
    options.timeoutSeconds = 20000;
    // Asks the server for the part that the temporary file does not have yet.
    options.headers["Range"] = download->handler->RangeHeader();
    auto handler = download->handler;
    options.onBodyBlock = [handler](const HttpResponse& head, std::string_view block) {
        return handler->ReceiveBlock(head, block);
    };
    // The lambda owns the Download until the request ends, so erasing it from downloads_ after
    // HandleEnd does not destroy it in the middle of the call.
    client_->Get(url, options, [this, download](const HttpResponse& response) {
        download->handler->HandleEnd(response);
        std::erase(downloads_, download);
    });
    downloads_.push_back(download);
}

void GameUpdate::OnExtractFile() { m_SyncEvent(NotiData{kDownloadEvent, "", 0}); }

// The caller must hold m_lockObject; this method only appends, and Update delivers later.
void GameUpdate::m_SyncEvent(NotiData data) { notifications_.push_back(std::move(data)); }

void GameUpdate::Update() {
    std::vector<NotiData> ready;
    {
        std::lock_guard lock(m_lockObject);
        if (notifications_.empty()) return;
        // The whole batch is swapped out and the lock dropped before delivery, so a receiver may
        // call AddDownLoadEvent without blocking on itself.
        ready.swap(notifications_);
    }
    for (const NotiData& data : ready) OnSyncEvent(data);
}

void GameUpdate::OnSyncEvent(const NotiData& data) {
    std::function<void(const NotiData&)> receiver;
    {
        std::lock_guard lock(m_lockObject);
        // Copied under the lock and called outside it, so the receiver may replace func while it
        // is running.
        receiver = func;
    }
    if (receiver) receiver(data);
}

// For example, 3072 bytes in 2 seconds give "1.50 kb/s".
std::string GameUpdate::SpeedText(double bytes, double seconds) {
    // No time has passed on the first block: the speed is not known yet, never infinite.
    return fmt::format("{:.2f} kb/s", seconds > 0 ? bytes / 1024 / seconds : 0.0);
}

float GameUpdate::processvalue() {
    std::lock_guard lock(gProcessLock);
    return gProcessValue;
}

std::string GameUpdate::processtext() {
    std::lock_guard lock(gProcessLock);
    return gProcessText;
}

std::string GameUpdate::currDownFile() const {
    std::lock_guard lock(m_lockObject);
    return currDownFile_;
}

void ThreadEvent::Reflect(ClassBuilder<ThreadEvent>& c) {
    c.ValueType().Doc("An event for the GameUpdate worker: Key and its parameters.");
    c.Constructor<>();
    c.Field("Key", &ThreadEvent::Key)
        .Doc("\"UPDATE_DOWNLOAD\" (evParams: URL, local path) or \"UPDATE_EXTRACT\"");
    c.Field("evParams", &ThreadEvent::evParams);
}

void NotiData::Reflect(ClassBuilder<NotiData>& c) {
    c.ValueType().Doc("A GameUpdate notification.");
    c.Constructor<>();
    c.Field("evName", &NotiData::evName);
    c.Field("evParam", &NotiData::evParam).Doc("the downloaded file's path; empty on a failure");
    c.Field("evPercent", &NotiData::evPercent);
}

void GameUpdate::Reflect(ClassBuilder<GameUpdate>& c) {
    c.Doc("Background worker for queued download events; func(NotiData) runs on the main thread.");
    c.Method(
         "AddDownLoadEvent",
         +[](GameUpdate& self, const ThreadEvent& ev, const LuaFunction& func) {
             // Held until another AddDownLoadEvent replaces it or the component goes.
             std::function<void(const NotiData&)> receiver;
             // Without a script function the receiver stays empty, and OnSyncEvent then drops the
             // notifications.
             if (func) receiver = [func](const NotiData& data) { func.Call(data); };
             self.AddDownLoadEvent(ev, std::move(receiver));
         })
        .Args({"ev", "func"});
    c.Method("StartTask", &GameUpdate::StartTask).Doc("starts the worker");
    c.StaticProperty("processvalue", &GameUpdate::processvalue).Doc("latest download progress, 0 to 1");
    c.StaticProperty("processtext", &GameUpdate::processtext).Doc("latest progress text with the speed");
    c.Property("currDownFile", &GameUpdate::currDownFile);
}

}  // namespace tessary
