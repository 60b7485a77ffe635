#pragma once
// NetWorkManager: the component that hands the game-server connection's events to the scripts.
//
// I/O threads append (event id, message buffer) pairs to one shared queue under its lock
// (AddEvent); every frame, on the main thread, the component takes the pairs one by one (the lock
// is held only for each removal), stores the pair in `mBuffValue` and runs "Network.OnSocket()" in
// the script environment. When a script error stops one dispatch, the rest of the queue waits for
// the next frame.
//
// The connection itself (SocketClient) is not part of this component yet: SendConnect,
// SendMessage and Close arrive with it.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaEnv.h"

namespace tessary {

class ByteBuffer;

class NetWorkManager : public Behaviour {
    TESSARY_COMPONENT(NetWorkManager, Behaviour)

public:
    using SocketEvent = std::pair<std::int32_t, std::shared_ptr<ByteBuffer>>;

    // The live instance, or null once it has been destroyed.
    static NetWorkManager* GetInstance();
    // Any thread: appends the pair to the queue.
    static void AddEvent(std::int32_t id, std::shared_ptr<ByteBuffer> buffer);
    static std::size_t PendingEvents();
    // Drops every queued event (tests).
    static void ClearEvents();

    // The pair being dispatched.
    SocketEvent mBuffValue;

    // Runs `text` as a chunk named "chunk" in the script environment and returns its results.
    LuaResult CallMethod(const std::string& text);
    void OnInit() {}
    void Unload() {}

    static void Reflect(ClassBuilder<NetWorkManager>& c);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline std::mutex lock_;
    static inline std::deque<SocketEvent> queue_;
    static inline Handle<NetWorkManager> instance_;
};

}  // namespace tessary
