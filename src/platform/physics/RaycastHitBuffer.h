#pragma once
// RaycastHitBuffer: a fixed number of hit slots that scripts fill with Physics.RaycastNonAlloc and
// read back by index, so a cast every frame allocates nothing. Capacity 1..1024.
#include <vector>

#include "platform/physics/RaycastHit.h"

namespace tessary {

class RaycastHitBuffer {
public:
    explicit RaycastHitBuffer(int capacity = 10);
    int capacity() const { return static_cast<int>(hits_.size()); }
    // Hits written by the latest cast.
    int count() const { return count_; }
    // Slot i (0-based) of the latest cast; an empty hit outside 0..count-1.
    RaycastHit Get(int index) const;
    std::vector<RaycastHit>& slots() { return hits_; }
    void SetCount(int n) { count_ = n; }

private:
    std::vector<RaycastHit> hits_;
    int count_ = 0;
};

}  // namespace tessary
