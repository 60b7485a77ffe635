/*
 * Serves small blocks from per-size free lists and refills an empty list by carving up a new slab.
 * Allocation pops the head of a list and release pushes the block back, so the most recently freed
 * block is reused first. One mutex guards all the lists and the slab record. Both directions
 * derive the list from the size, so a block must be released with a size of the same class it was
 * allocated with.
 */
#include "platform/scene/ComponentAllocator.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace tessary::detail {
namespace {

constexpr std::size_t kClasses = ComponentAllocator::kMaxPooledSize / ComponentAllocator::kGranule;
constexpr std::size_t kSlabBytes = 16 * 1024;

// The link is stored inside the free block itself, overwriting its old contents; the 16-byte
// minimum block leaves room for it.
struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
    std::vector<void*> slabs;  // kept reachable for the process lifetime
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: components may outlive static destructors
    return *pool;
}

// Rounds up to a zero-based class: 1 to 16 give 0, 17 gives 1 and 1024 gives 63, the last list.
// Size 0 would wrap around, so callers divert it first.
std::size_t ClassOf(std::size_t size) {
    return (size + ComponentAllocator::kGranule - 1) / ComponentAllocator::kGranule - 1;
}

}  // namespace

void* ComponentAllocator::Allocate(std::size_t size) {
    if (!kPoolingEnabled || size == 0 || size > kMaxPooledSize) return ::operator new(size);
    return AllocatePooled(size);
}

void ComponentAllocator::Deallocate(void* block, std::size_t size) noexcept {
    if (!block) return;
    // Must mirror the test in Allocate, or a block would go back to the wrong allocator.
    if (!kPoolingEnabled || size == 0 || size > kMaxPooledSize) {
        ::operator delete(block);
        return;
    }
    DeallocatePooled(block, size);
}

void* ComponentAllocator::AllocatePooled(std::size_t size) {
    if (size == 0 || size > kMaxPooledSize) return ::operator new(size);
    const std::size_t cls = ClassOf(size);
    const std::size_t blockSize = (cls + 1) * kGranule;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (!pool.free[cls]) {
        // For 48-byte blocks this gives 341 per slab; for 1024-byte blocks it gives exactly 16.
        const std::size_t count = std::max<std::size_t>(16, kSlabBytes / blockSize);
        char* slab = static_cast<char*>(::operator new(count* blockSize));
        pool.slabs.push_back(slab);
        // Thread the new blocks in address order so consecutive allocations are adjacent.
        for (std::size_t i = count; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
            block->next = pool.free[cls];
            pool.free[cls] = block;
        }
    }
    FreeBlock* block = pool.free[cls];
    pool.free[cls] = block->next;
    return block;
}

void ComponentAllocator::DeallocatePooled(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0 || size > kMaxPooledSize) {
        ::operator delete(block);
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    const std::size_t cls = ClassOf(size);
    freed->next = pool.free[cls];
    pool.free[cls] = freed;
}

}  // namespace tessary::detail
