// Live tweens update without touching the heap. This file replaces the global allocation
// functions of the test program with counting ones; counting is on only inside a CountScope.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/math/Vector3.h"
#include "platform/tween/TweenManager.h"

namespace {
// The flag and the counter are plain globals without synchronisation, so the counted code has to
// stay on one thread.
bool g_counting = false;
long g_allocations = 0;

// malloc(0) may return null, which would look like a failure here, so an empty request asks for
// one byte. Real failure has to throw, because this form of operator new must not return null.
void* CountedAlloc(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// The forms are replaced as a set: memory that comes from malloc must go back through free,
// whichever delete the compiler picks, sized or not.
void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tessary {
namespace {

// Entering resets the counter, so scopes must not be nested. The count stays readable after the
// scope ends.
struct CountScope {
    CountScope() {
        g_allocations = 0;
        g_counting = true;
    }
    ~CountScope() { g_counting = false; }
};

TEST(TweenAllocation, LiveTweensUpdateWithoutAllocating) {
    TweenManager manager;
    // Both vectors get their full size up front, since the lambdas index into them for as long as
    // the tweens run.
    std::vector<float> floats(200);
    std::vector<Vector3> vectors(200);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        manager.To([&floats, i] { return floats[i]; }, [&floats, i](float v) { floats[i] = v; }, 1.0f, 0.7f)
            .SetLoops(-1, LoopType::Yoyo)
            .OnUpdate([] {});
        manager
            .To([&vectors, i] { return vectors[i]; }, [&vectors, i](Vector3 v) { vectors[i] = v; },
                Vector3(1, 2, 3), 0.3f)
            .SetLoops(-1)
            .SetEase(Ease::OutBounce);
    }
    Sequence s = manager.NewSequence();
    s.Append(manager.To([&floats] { return floats[0]; }, [&floats](float v) { floats[0] = v; }, 2.0f, 0.5f))
        .AppendCallback([] {})
        .SetLoops(-1, LoopType::Yoyo);
    // The first update runs uncounted, so work done once when a tween starts is kept out of the
    // measurement.
    manager.Update(0.016, 0.016);
    long allocations;
    {
        CountScope count;
        // 300 updates of 0.016 s make 4.8 s, so even the 0.7 s tweens cross several loop ends
        // while being counted.
        for (int frame = 0; frame < 300; ++frame) manager.Update(0.016, 0.016);
        allocations = g_allocations;
    }
    EXPECT_EQ(allocations, 0);
    // Two tweens for each of 200 indices plus the sequence give 401. The tween appended to the
    // sequence is not counted on its own.
    EXPECT_EQ(manager.ActiveCount(), 401);
}

TEST(TweenAllocation, FinishedTweensAreRecycled) {
    TweenManager manager;
    float v = 0.0f;
    // Each 0.2 s update finishes the ten 0.1 s tweens of its round, and the next round takes their
    // objects again. Without reuse the pool would hold 500 after 50 rounds.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 10; ++i) manager.To([&] { return v; }, [&](float n) { v = n; }, 1.0f, 0.1f);
        manager.Update(0.2, 0.2);
    }
    EXPECT_EQ(manager.PooledCount(), 10u);
    EXPECT_EQ(manager.ActiveCount(), 0);
}

}  // namespace
}  // namespace tessary
