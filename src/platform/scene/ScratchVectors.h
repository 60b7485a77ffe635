#pragma once
// Reusable work lists for engine code that callbacks may re-enter (activation runs Awake and
// OnEnable, which may activate other objects). Each lease takes a vector from the pool, or makes one,
// and gives it back cleared with its capacity kept, so a warm pool allocates nothing however deep
// the calls nest.
#include <utility>
#include <vector>

namespace tessary {

template <class T>
class ScratchVectors {
public:
    class Lease {
    public:
        explicit Lease(ScratchVectors& pool) : pool_(pool), items_(pool.Take()) {}
        ~Lease() { pool_.Give(std::move(items_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::vector<T>& operator*() { return items_; }
        std::vector<T>* operator->() { return &items_; }

    private:
        ScratchVectors& pool_;
        std::vector<T> items_;
    };

private:
    std::vector<T> Take() {
        if (free_.empty()) return {};
        std::vector<T> items = std::move(free_.back());
        free_.pop_back();
        return items;
    }
    void Give(std::vector<T>&& items) {
        items.clear();
        free_.push_back(std::move(items));
    }

    std::vector<std::vector<T>> free_;
};

}  // namespace tessary
