#pragma once
// NetWorkManager: the component that connects the scripts to the game server.
//
// The I/O thread of the connection (SocketClient) appends (event id, message buffer) pairs to one
// shared queue under its lock (AddEvent); every frame, on the main thread, the component takes the
// pairs one by one (the lock is held only for each removal), stores the pair in `mBuffValue` and
// runs "Network.OnSocket()" in the script environment. When a script error stops one dispatch, the
// rest of the queue waits for the next frame. Scripts drive the connection with SendConnect,
// SendMessage and Close; destroying the component closes the connection.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/SocketEvent.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaEnv.h"

namespace tessary {

class ByteBuffer;
class SocketClient;

class NetWorkManager : public Behaviour {
    TESSARY_COMPONENT(NetWorkManager, Behaviour)

public:
    NetWorkManager();
    ~NetWorkManager() override;

    // The live instance, or null once it has been destroyed.
    static NetWorkManager* GetInstance();
    // Any thread: appends the pair to the queue.
    static void AddEvent(std::int32_t id, std::shared_ptr<ByteBuffer> buffer);
    // Any thread: appends the events in order under one lock, leaving `events` empty.
    static void AddEvents(std::vector<SocketEvent>& events);
    static std::size_t PendingEvents();
    // Drops every queued event (tests).
    static void ClearEvents();
    // Takes the oldest event (tools and benchmarks that drain the queue without scripts).
    static bool TakeEvent(SocketEvent& out);
    // Appends every queued event to `out`; returns how many.
    static std::size_t TakeAllEvents(std::deque<SocketEvent>& out);
    // The same into an array: O(1) when `out` is empty (the arrays trade places, so a caller that
    // clears `out` after each batch allocates nothing in steady traffic).
    static std::size_t TakeAllEvents(std::vector<SocketEvent>& out);

    // The pair being dispatched. Scripts read it (and its Value) in place: one userdata each that
    // always stands for the current event, so dispatching allocates nothing on the script side.
    SocketEvent mBuffValue;

    // Connects to ApplicationConst.SocketAddress:SocketPort, closing any connection first.
    void SendConnect();
    // Frames and sends the buffer's bytes, then closes the buffer.
    void SendMessage(const std::shared_ptr<ByteBuffer>& buffer);
    void Close();
    // Runs `text` as a chunk named "chunk" in the script environment and returns its results.
    LuaResult CallMethod(const std::string& text);
    void OnInit() {}
    void Unload() {}

    // The connection (created on first use).
    SocketClient& socket();

    static void Reflect(ClassBuilder<NetWorkManager>& c);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Appends the moved events to the queue (lock held).
    static void Append(std::vector<SocketEvent>& events);

    static inline std::mutex lock_;
    // The events from head_ on wait; the array keeps its capacity (and, when the queue is empty,
    // trades it with the producer's batch), so steady traffic allocates nothing here.
    static inline std::vector<SocketEvent> queue_;
    // An empty array with capacity, given to the queue when TakeAllEvents takes it whole.
    static inline std::vector<SocketEvent> spare_;
    static inline std::size_t head_ = 0;
    static inline Handle<NetWorkManager> instance_;

    std::unique_ptr<SocketClient> socket_;
    // "Network.OnSocket()" compiled once per script environment.
    LuaFunction onSocket_;
};

}  // namespace tessary
