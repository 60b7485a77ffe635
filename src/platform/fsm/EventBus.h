#pragma once
// A typed, synchronous message bus.
//
// SendMessage calls every listener of the message's exact class (its dynamic
// type; listeners of base classes are not called) immediately, in the
// sender's call, in subscription order.
//
// Changes during a dispatch:
// - a listener added while a message is being dispatched is first called by
//   the next SendMessage (a nested send from inside a listener counts as next);
// - a listener removed while a message is being dispatched is not called again,
//   not even later in the same dispatch: whoever removed it may be gone already.
// A listener's exception propagates to the sender; the bus stays consistent.
//
// Each bus is an instance (tests make fresh ones); EventBus::Default() is the
// process-wide one. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/fsm/IEventMessage.h"

namespace tessary {

using MessageListenerId = std::uint64_t;
constexpr MessageListenerId kInvalidListener = 0;

class EventBus {
public:
    EventBus() = default;
    ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Never destroyed, so groups and listeners held by other statics stay valid at exit.
    static EventBus& Default();

    // Subscribes `callback` (callable with const TMessage&) to messages of class
    // TMessage. An empty callback logs an error and returns kInvalidListener.
    template <class TMessage, class F>
    MessageListenerId AddListener(F&& callback) {
        static_assert(std::is_base_of_v<IEventMessage, TMessage>, "messages derive from IEventMessage");
        std::function<void(const TMessage&)> typed(std::forward<F>(callback));
        if (!typed) return Add(typeid(TMessage), nullptr);
        return Add(typeid(TMessage), [typed = std::move(typed)](const IEventMessage& message) {
            typed(static_cast<const TMessage&>(message));
        });
    }

    // False when the id is not (or no longer) subscribed.
    bool RemoveListener(MessageListenerId id);
    // Removes every listener of every class.
    void RemoveAllListener();

    void SendMessage(const IEventMessage& message);

    template <class TMessage>
    size_t ListenerCount() const {
        return Count(typeid(TMessage));
    }

private:
    using Callback = std::function<void(const IEventMessage&)>;
    struct Listener {
        MessageListenerId id;
        std::shared_ptr<const Callback> callback;  // shared: a call survives the vector growing under it
        bool removed = false;
    };

    MessageListenerId Add(std::type_index type, Callback callback);
    size_t Count(std::type_index type) const;
    void Compact();

    std::unordered_map<std::type_index, std::vector<Listener>> listeners_;
    std::unordered_map<MessageListenerId, std::type_index> owners_;
    MessageListenerId nextId_ = 1;
    int dispatchDepth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace tessary
