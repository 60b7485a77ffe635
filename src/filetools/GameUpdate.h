#pragma once
// GameUpdate: a background worker for queued download events.
//
//   main thread                       worker thread (StartTask)
//   AddDownLoadEvent(ev, func) --lock--> events --> "UPDATE_DOWNLOAD": download ev.evParams[0]
//                                                    into ev.evParams[1] (resumable, own client)
//                                                    "UPDATE_EXTRACT": notify at once
//   Update(): notifications --lock--<-- progress / completion of each download
//   func(NotiData) on the main thread
//
// `events`, `func` and the notification queue are guarded by m_lockObject; processvalue and
// processtext (display values of the latest progress) by their own lock. Each download keeps its
// own path and stopwatch, so overlapping downloads never report each other's file. Destroying the
// component stops the worker and its downloads (temporary files stay for a later resume).
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class WebClient;

struct ThreadEvent {
    std::string Key;
    std::vector<std::string> evParams;
    friend bool operator==(const ThreadEvent&, const ThreadEvent&) = default;
    static void Reflect(ClassBuilder<ThreadEvent>& c);
};

struct NotiData {
    std::string evName;
    std::string evParam;  // the downloaded file's path; empty when the download failed or for an extract
    float evPercent = 0;
    friend bool operator==(const NotiData&, const NotiData&) = default;
    static void Reflect(ClassBuilder<NotiData>& c);
};

class GameUpdate : public Behaviour {
    TESSARY_COMPONENT(GameUpdate, Behaviour)

public:
    GameUpdate();
    ~GameUpdate() override;

    // Any thread: queues the event and makes `func` the receiver of the notifications.
    void AddDownLoadEvent(const ThreadEvent& ev, std::function<void(const NotiData&)> func);
    // Starts the worker; a second call does nothing.
    void StartTask();

    // The latest progress, for display (any thread).
    static float processvalue();
    static std::string processtext();
    // "<kilobytes per second, two decimals> kb/s"; "0.00 kb/s" when no time has passed.
    static std::string SpeedText(double bytes, double seconds);
    // The file of the download started last.
    std::string currDownFile() const;

    static void Reflect(ClassBuilder<GameUpdate>& c);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Download;
    void Run();
    void OnDownloadFile(const std::vector<std::string>& evParams);
    void OnExtractFile();
    void m_SyncEvent(NotiData data);
    void OnSyncEvent(const NotiData& data);
    void Stop();

    mutable std::mutex m_lockObject;
    std::deque<ThreadEvent> events;                     // m_lockObject
    std::function<void(const NotiData&)> func;          // m_lockObject
    std::vector<NotiData> notifications_;               // m_lockObject
    std::string currDownFile_;                          // m_lockObject
    std::vector<std::shared_ptr<Download>> downloads_;  // worker thread only
    std::unique_ptr<WebClient> client_;                 // dispatched by the worker
    std::thread worker_;
    std::atomic<bool> stop_{false};
};

}  // namespace tessary
