#pragma once
// Storage for components: size-class slabs, so components of similar size (typically all the
// behaviours of a scene) sit next to each other and the per-frame walk over them stays in cache.
//
// Sizes up to kMaxPooledSize are rounded up to 16 bytes and served from 16 KB slabs (at least 16
// objects each); freed blocks go back to their class's free list and slabs are kept for the process
// lifetime. Larger sizes use the global allocator. Under AddressSanitizer every request goes to the
// global allocator so use-after-free of a component is still reported.
#include <cstddef>

namespace tessary::detail {

class ComponentAllocator {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxPooledSize = 1024;

    static void* Allocate(std::size_t size);
    static void Deallocate(void* block, std::size_t size) noexcept;

    // The slab path itself, whatever the build (tests exercise it under sanitizers too).
    static void* AllocatePooled(std::size_t size);
    static void DeallocatePooled(void* block, std::size_t size) noexcept;
    static constexpr bool kPoolingEnabled =
#if defined(__SANITIZE_ADDRESS__)
        false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        false;
#else
        true;
#endif
#else
        true;
#endif
};

}  // namespace tessary::detail
