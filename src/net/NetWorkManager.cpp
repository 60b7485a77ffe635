/*
 * Carries connection events from the thread that produces them to the script handler on the main
 * thread. The shared queue is an array plus head_, the index of the oldest waiting event; lock_
 * guards both, and spare_ too. Producers append single events or batches, and Update takes events
 * one at a time into mBuffValue before calling the script. The socket client is made at the first
 * connect or send and closed when the component is destroyed.
 */
#include "net/NetWorkManager.h"

#include <iterator>
#include <stdexcept>

#include "net/ByteBuffer.h"
#include "net/SocketClient.h"
#include "platform/log/Log.h"
#include "script/ScriptHost.h"

namespace tessary {

NetWorkManager::NetWorkManager() = default;
NetWorkManager::~NetWorkManager() = default;

NetWorkManager* NetWorkManager::GetInstance() { return instance_.TryGet(); }

void NetWorkManager::AddEvent(std::int32_t id, std::shared_ptr<ByteBuffer> buffer) {
    std::lock_guard lock(lock_);
    queue_.push_back(SocketEvent{id, std::move(buffer)});
}

void NetWorkManager::Append(std::vector<SocketEvent>& events) {
    if (head_ == queue_.size()) {
        // Nothing waits: take the batch whole and give the producer the empty array back.
        queue_.clear();
        head_ = 0;
        queue_.swap(events);
        return;
    }
    // Moved-out events before head_ are dropped once they are most of the array.
    if (head_ >= 1024 && head_ * 2 >= queue_.size()) {
        // With head_ at 1024 and 2000 entries, 2048 >= 2000 holds: 1024 spent entries go and 976
        // waiting ones slide down. No more entries move than are dropped, which keeps the cost per
        // event low.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    queue_.insert(queue_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
}

void NetWorkManager::AddEvents(std::vector<SocketEvent>& events) {
    {
        std::lock_guard lock(lock_);
        Append(events);
    }
    // After the insert path the array still holds moved-out events; they are removed here, outside
    // the lock.
    events.clear();
}

std::size_t NetWorkManager::PendingEvents() {
    std::lock_guard lock(lock_);
    return queue_.size() - head_;
}

void NetWorkManager::ClearEvents() {
    // Declared outside the locked block, so the buffers are destroyed after the lock is released.
    std::vector<SocketEvent> dropped;
    {
        std::lock_guard lock(lock_);
        dropped.swap(queue_);
        head_ = 0;
    }
}

bool NetWorkManager::TakeEvent(SocketEvent& out) {
    std::lock_guard lock(lock_);
    if (head_ == queue_.size()) return false;
    out = std::move(queue_[head_++]);
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    }
    return true;
}

std::size_t NetWorkManager::TakeAllEvents(std::vector<SocketEvent>& out) {
    std::lock_guard lock(lock_);
    const std::size_t n = queue_.size() - head_;
    // A swap with head_ at 3 would also hand out three moved-out events, so that case takes the
    // slower path below.
    if (out.empty() && head_ == 0) {
        // The whole array changes hands; the caller's (empty, with its capacity) becomes the queue.
        queue_.swap(out);
        return n;
    }
    out.insert(out.end(), std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(head_)),
               std::make_move_iterator(queue_.end()));
    queue_.clear();
    head_ = 0;
    return n;
}

std::size_t NetWorkManager::TakeAllEvents(std::deque<SocketEvent>& out) {
    // The waiting array is taken whole under the lock and emptied outside it, so the I/O thread is
    // not held up while the events move; its capacity then comes back as the spare array.
    std::vector<SocketEvent> taken;
    std::size_t head = 0;
    {
        std::lock_guard lock(lock_);
        taken.swap(queue_);
        queue_.swap(spare_);
        head = head_;
        head_ = 0;
    }
    const std::size_t n = taken.size() - head;
    for (std::size_t i = head; i < taken.size(); ++i) out.push_back(std::move(taken[i]));
    taken.clear();
    std::lock_guard lock(lock_);
    // The array with the larger capacity is kept; the other is freed after the lock is released,
    // since taken was declared before it.
    if (spare_.capacity() < taken.capacity()) spare_.swap(taken);
    return n;
}

void NetWorkManager::Awake() { instance_ = this; }

// The lock is free while the script runs, so events added meanwhile, even by the handler itself,
// are dispatched in the same call.
void NetWorkManager::Update() {
    LuaEnv* env = ScriptHost::Get();
    while (TakeEvent(mBuffValue)) {
        if (!env) {
            Log::Error("Network.OnSocket: no script environment; the event is dropped");
            continue;
        }
        if (!onSocket_.IsValid()) onSocket_ = env->Compile("Network.OnSocket()", "chunk");
        // The event that failed has already left the queue and is not tried again; the ones behind
        // it wait for the next Update.
        if (!onSocket_.IsValid() || !onSocket_.Call()) return;
    }
}

void NetWorkManager::OnDestroy() {
    if (socket_) socket_->Close();
    // A component that woke later has replaced the handle and must keep it.
    if (instance_.TryGet() == this) instance_.Reset();
}

SocketClient& NetWorkManager::socket() {
    if (!socket_) socket_ = std::make_unique<SocketClient>();
    return *socket_;
}

void NetWorkManager::SendConnect() { socket().SendConnect(); }

void NetWorkManager::SendMessage(const std::shared_ptr<ByteBuffer>& buffer) {
    if (!buffer) throw std::invalid_argument("NetWorkManager.SendMessage: no buffer");
    socket().SendMessage(*buffer);
}

void NetWorkManager::Close() {
    // Goes past socket(), which would create a client and its I/O thread only to close it.
    if (socket_) socket_->Close();
}

LuaResult NetWorkManager::CallMethod(const std::string& text) {
    LuaEnv* env = ScriptHost::Get();
    if (!env) {
        LuaResult result;
        result.ok = false;
        result.error = "NetWorkManager.CallMethod: no script environment";
        Log::Error(result.error);
        return result;
    }
    return env->DoString(text, "chunk");
}

void NetWorkManager::Reflect(ClassBuilder<NetWorkManager>& c) {
    c.Doc("The game-server connection: connect, send, close; its events reach Network.OnSocket().");
    c.StaticMethod("GetInstance", &NetWorkManager::GetInstance);
    c.StaticMethod("AddEvent", &NetWorkManager::AddEvent).Args({"id", "buffer"});
    // Read in place: one userdata for the whole session, no copy per event (ClassBuilder.h).
    c.Field("mBuffValue", &NetWorkManager::mBuffValue, kUsageScript)
        .InPlace()
        .Doc("the event being dispatched: Key = id, Value = buffer (always the current event, not a copy)");
    c.Method("SendConnect", &NetWorkManager::SendConnect)
        .Doc("connects to ApplicationConst.SocketAddress:SocketPort, closing any connection first");
    c.Method("SendMessage", &NetWorkManager::SendMessage).Args({"buffer"}).Doc("sends one frame; closes the buffer");
    c.Method("Close", &NetWorkManager::Close);
    c.Method("OnInit", &NetWorkManager::OnInit);
    c.Method("Unload", &NetWorkManager::Unload);
}

}  // namespace tessary
