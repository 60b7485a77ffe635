/*
 * Keeps one listener list per message class, plus a map from id to class so that removal needs
 * only the id. While a dispatch is running, removals merely mark entries, and the outermost
 * SendMessage compacts the lists when it ends. This keeps list positions steady for nested sends
 * and for listeners that change the bus.
 */
#include "platform/fsm/EventBus.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tessary {

EventBus::~EventBus() = default;

EventBus& EventBus::Default() {
    static EventBus* bus = new EventBus();
    return *bus;
}

MessageListenerId EventBus::Add(std::type_index type, Callback callback) {
    if (!callback) {
        Log::Error(Format("EventBus.AddListener: empty listener for {0}", ShortClassName(type.name())));
        return kInvalidListener;
    }
    // Ids count up from 1 and are not reused, so a stale id cannot remove a newer listener and 0
    // stays free for kInvalidListener.
    MessageListenerId id = nextId_++;
    listeners_[type].push_back(Listener{id, std::make_shared<const Callback>(std::move(callback))});
    owners_.emplace(id, type);
    return id;
}

bool EventBus::RemoveListener(MessageListenerId id) {
    auto owner = owners_.find(id);
    if (owner == owners_.end()) return false;
    auto& list = listeners_[owner->second];
    // Forgetting the id at once makes a second removal return false, even while the marked entry
    // still waits for compaction.
    owners_.erase(owner);
    auto it = std::find_if(list.begin(), list.end(), [id](const Listener& l) { return l.id == id; });
    if (it == list.end()) return false;
    if (dispatchDepth_ > 0) {
        // A dispatch may be walking this list by index: mark now, erase when it ends.
        it->removed = true;
        it->callback.reset();
        needsCompact_ = true;
    } else {
        list.erase(it);
    }
    return true;
}

void EventBus::RemoveAllListener() {
    owners_.clear();
    if (dispatchDepth_ > 0) {
        // Clearing the map here would destroy the very list a running SendMessage is walking.
        for (auto& [type, list] : listeners_) {
            for (auto& listener : list) {
                listener.removed = true;
                listener.callback.reset();
            }
        }
        needsCompact_ = true;
    } else {
        listeners_.clear();
    }
}

void EventBus::SendMessage(const IEventMessage& message) {
    auto found = listeners_.find(typeid(message));
    if (found == listeners_.end()) return;
    // Map nodes are stable, so the list outlives insertions of other classes during the dispatch.
    std::vector<Listener>& list = found->second;
    struct DepthGuard {
        EventBus& bus;
        ~DepthGuard() {
            // Runs on an exception too. In a nested send the depth drops from 2 to 1, so nothing
            // is erased under the outer loop.
            if (--bus.dispatchDepth_ == 0 && bus.needsCompact_) bus.Compact();
        }
    };
    ++dispatchDepth_;
    DepthGuard guard{*this};
    const size_t count = list.size();  // listeners added from here on wait for the next send
    for (size_t i = 0; i < count; ++i) {
        if (list[i].removed) continue;
        // The local copy keeps the callback alive if the listener removes itself or an addition
        // reallocates the list during the call.
        std::shared_ptr<const Callback> callback = list[i].callback;
        (*callback)(message);
    }
}

size_t EventBus::Count(std::type_index type) const {
    auto found = listeners_.find(type);
    if (found == listeners_.end()) return 0;
    return static_cast<size_t>(std::count_if(found->second.begin(), found->second.end(),
                                             [](const Listener& l) { return !l.removed; }));
}

void EventBus::Compact() {
    needsCompact_ = false;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Listener& l) { return l.removed; }),
                   list.end());
        // Dropping an emptied list would invalidate the reference held by SendMessage, so this
        // must run only at depth 0.
        it = list.empty() ? listeners_.erase(it) : std::next(it);
    }
}

}  // namespace tessary
