#pragma once
// A copy of a short list (an object's behaviours, its children) taken before callbacks that may
// change the original run over it. The first N items stay on the stack; a longer list leases a
// vector from a ScratchVectors pool, so neither case allocates once the pool is warm.
#include <cstddef>
#include <optional>

#include "platform/scene/ScratchVectors.h"

namespace tessary {

template <class T, std::size_t N>
class InlineSnapshot {
public:
    explicit InlineSnapshot(ScratchVectors<T>& pool) : pool_(pool) {}
    InlineSnapshot(const InlineSnapshot&) = delete;
    InlineSnapshot& operator=(const InlineSnapshot&) = delete;

    void push_back(T item) {
        if (!lease_) {
            if (size_ < N) {
                inline_[size_++] = item;
                return;
            }
            lease_.emplace(pool_);
            (*lease_)->assign(inline_, inline_ + N);
        }
        (*lease_)->push_back(item);
        ++size_;
    }
    T* begin() { return lease_ ? (*lease_)->data() : inline_; }
    T* end() { return begin() + size_; }
    std::size_t size() const { return size_; }

private:
    ScratchVectors<T>& pool_;
    T inline_[N];
    std::size_t size_ = 0;
    std::optional<typename ScratchVectors<T>::Lease> lease_;
};

}  // namespace tessary
