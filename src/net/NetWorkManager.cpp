#include "net/NetWorkManager.h"

#include "platform/log/Log.h"
#include "script/ScriptHost.h"

namespace tessary {

NetWorkManager* NetWorkManager::GetInstance() { return instance_.TryGet(); }

void NetWorkManager::AddEvent(std::int32_t id, std::shared_ptr<ByteBuffer> buffer) {
    std::lock_guard lock(lock_);
    queue_.emplace_back(id, std::move(buffer));
}

std::size_t NetWorkManager::PendingEvents() {
    std::lock_guard lock(lock_);
    return queue_.size();
}

void NetWorkManager::ClearEvents() {
    std::lock_guard lock(lock_);
    queue_.clear();
}

void NetWorkManager::Awake() { instance_ = this; }

void NetWorkManager::Update() {
    LuaEnv* env = ScriptHost::Get();
    while (true) {
        {
            std::lock_guard lock(lock_);
            if (queue_.empty()) return;
            mBuffValue = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!env) {
            Log::Error("Network.OnSocket: no script environment; the event is dropped");
            continue;
        }
        if (!env->DoString("Network.OnSocket()", "chunk").ok) return;
    }
}

void NetWorkManager::OnDestroy() {
    if (instance_.TryGet() == this) instance_.Reset();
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
    c.Doc("Hands the game-server connection's events to Network.OnSocket().");
    c.StaticMethod("GetInstance", &NetWorkManager::GetInstance);
    c.Method("OnInit", &NetWorkManager::OnInit);
    c.Method("Unload", &NetWorkManager::Unload);
}

}  // namespace tessary
