#pragma once
// A set of subscriptions on one bus that are removed together: by
// RemoveAllListener(), or when the group is destroyed. The bus must outlive the group.
#include <vector>

#include "platform/fsm/EventBus.h"

namespace tessary {

class EventGroup {
public:
    explicit EventGroup(EventBus& bus = EventBus::Default()) : bus_(&bus) {}
    ~EventGroup() { RemoveAllListener(); }
    EventGroup(const EventGroup&) = delete;
    EventGroup& operator=(const EventGroup&) = delete;

    template <class TMessage, class F>
    MessageListenerId AddListener(F&& callback) {
        MessageListenerId id = bus_->AddListener<TMessage>(std::forward<F>(callback));
        if (id != kInvalidListener) ids_.push_back(id);
        return id;
    }

    void RemoveAllListener();
    size_t Count() const { return ids_.size(); }

private:
    EventBus* bus_;
    std::vector<MessageListenerId> ids_;
};

}  // namespace tessary
