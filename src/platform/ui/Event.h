#pragma once
// Event<Args...>: the widgets' listener lists (a button's onClick, a slider's onValueChanged...).
//
//   ListenerId id = button->onClick.AddListener([] { ... });
//   button->onClick.RemoveListener(id);
//
// Invoke calls the listeners in the order they were added. A listener added during an Invoke is
// first called by the next Invoke; one removed during an Invoke is not called any more, even in the
// running one. A listener that throws is logged as an error and the others still run. Invoking
// allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/scene/CallbackGuard.h"

namespace tessary {

struct ListenerId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ListenerId, ListenerId) = default;
};

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) {
        if (!listener) return {};
        const ListenerId id{++lastId_};
        entries_.push_back({id, std::make_shared<Listener>(std::move(listener)), false});
        return id;
    }
    // False when the id is unknown (or already removed).
    bool RemoveListener(ListenerId id) {
        for (Entry& e : entries_) {
            if (e.id == id && !e.removed) {
                e.removed = true;
                ++removedCount_;
                Compact();
                return true;
            }
        }
        return false;
    }
    void RemoveAllListeners() {
        for (Entry& e : entries_) {
            if (!e.removed) {
                e.removed = true;
                ++removedCount_;
            }
        }
        Compact();
    }
    int GetListenerCount() const { return static_cast<int>(entries_.size() - removedCount_); }

    void Invoke(Args... args) {
        ++invoking_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].removed) continue;
            // The entry may move when a listener adds another one: hold the listener itself.
            const std::shared_ptr<Listener> fn = entries_[i].fn;
            detail::CallGuarded([&] { (*fn)(args...); });
        }
        --invoking_;
        Compact();
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> fn;
        bool removed;
    };
    void Compact() {
        if (invoking_ > 0 || removedCount_ == 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        removedCount_ = 0;
    }

    std::vector<Entry> entries_;
    std::size_t removedCount_ = 0;
    std::uint64_t lastId_ = 0;
    int invoking_ = 0;
};

}  // namespace tessary
