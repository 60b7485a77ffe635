#pragma once
// Internal: a sequence, a tween whose "value" is a timeline of nested tweens and callbacks.
//
//   time 0 ───────────────────────────────────────────────► duration
//   [ item a: Append         ]
//   [ item b: Join (starts with a) ]
//                            [ item c: Append (after the longest so far) ]
//            ^ callback: InsertCallback(t)
//
// Items keep their insertion order: moving forwards drives them first to last, moving backwards
// (odd Yoyo loops) last to first, so tweens on the same property resolve the same way every
// time. A nested tween is driven to (sequence time - item start), clamped to its length
// (delay + all loops); it reads its start values when first reached. Callbacks fire when
// forward play passes their time (from < t <= to; a loop that starts afresh counts as coming
// from before 0) and never when playing backwards.
//
// A sequence's own ease (Linear unless set) maps its clock onto the timeline, so SetEase(InQuad)
// makes the whole timeline start slowly; each nested tween keeps its own ease too.
//
// Loops: Restart (and Incremental, which restarts for sequences) rewinds every nested tween
// silently before the next loop; Yoyo plays the timeline backwards on odd loops. A step that
// spans several loops finishes the current loop and plays the last one from its start; the
// loops in between are skipped.
#include <vector>

#include "platform/tween/TweenCore.h"

namespace tessary::tween_detail {

class SequenceCore final : public TweenCore {
public:
    static constexpr CoreKind kKind = CoreKind::Sequence;
    SequenceCore() : TweenCore(kKind) {}

    struct Item {
        double start = 0.0;
        double length = 0.0;
        TweenCore* tween = nullptr;  // null for a callback item
        TweenCallback callback;
    };

    std::vector<Item> items;
    double lastStart = 0.0;  // where Join puts the next item
    bool fresh = true;       // no item has been driven since the start of this loop

    // Adds at `at`; the sequence grows to cover the item.
    void InsertTween(double at, TweenCore* tween);
    void InsertCallback(double at, TweenCallback callback);
    // Shifts every item by `by` and grows the sequence by it.
    void ShiftAll(double by);
    // Puts an item at time 0 before all others (the others are shifted by its length).
    void PrependTween(TweenCore* tween);
    void PrependCallback(TweenCallback callback);

    void ResetForReuse() override;
    void KillNested() override;

protected:
    void Startup() override { fresh = true; }
    void Render(std::int64_t fromLoop, double fromPos, Events events) override;
    void RenderStart(bool resetStarted) override;

private:
    // Timeline position shown at (loop, pos): mirrored on odd Yoyo loops, then mapped through the
    // sequence's own ease (Linear by default) and kept inside the timeline.
    double PlayTime(std::int64_t loop, double pos) const;
    // Moves every item from sequence time `from` to `to`.
    void Drive(double from, double to, Events events);
};

}  // namespace tessary::tween_detail
