#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/scene/ComponentAllocator.h"

namespace tessary::detail {
namespace {

TEST(ComponentAllocator, SlabBlocksAreAlignedDistinctAdjacentAndReused) {
    for (std::size_t size : {1u, 16u, 56u, 64u, 200u, 1024u}) {
        std::vector<void*> blocks;
        std::set<std::uintptr_t> distinct;
        for (int i = 0; i < 100; ++i) {  // crosses slab boundaries for the big sizes
            void* b = ComponentAllocator::AllocatePooled(size);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u) << size;
            std::memset(b, 0xAB, size);  // the whole requested size is usable
            blocks.push_back(b);
            distinct.insert(reinterpret_cast<std::uintptr_t>(b));
        }
        EXPECT_EQ(distinct.size(), blocks.size()) << size;
        // Fresh blocks of one class come out in address order.
        const std::size_t rounded = (size + 15) / 16 * 16;
        EXPECT_EQ(reinterpret_cast<char*>(blocks[1]) - reinterpret_cast<char*>(blocks[0]),
                  static_cast<std::ptrdiff_t>(rounded));
        void* last = blocks.back();
        ComponentAllocator::DeallocatePooled(last, size);
        EXPECT_EQ(ComponentAllocator::AllocatePooled(size), last);  // LIFO reuse
        // Freed in reverse, the free list is back in address order for the next size of this class.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            ComponentAllocator::DeallocatePooled(*it, size);
    }
    // Oversized requests bypass the slabs.
    void* big = ComponentAllocator::AllocatePooled(4096);
    ASSERT_NE(big, nullptr);
    ComponentAllocator::DeallocatePooled(big, 4096);
}

}  // namespace
}  // namespace tessary::detail
