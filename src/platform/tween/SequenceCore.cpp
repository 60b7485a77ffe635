/*
 * Plays a timeline of nested tweens and callbacks as if it were one tween's value. The insert and
 * prepend methods fill the item list and keep duration and lastStart in step with it. Render gets
 * the loop and position it comes from, while loopIndex and position already hold the new ones;
 * PlayTime turns both into timeline times, and Drive moves the items between them.
 */
#include "platform/tween/SequenceCore.h"

#include <algorithm>
#include <utility>

namespace tessary::tween_detail {

// The length, delay and loops included, is measured once here, so those must be set before the
// tween is added. A 3 s tween put at 1 in a 2 s sequence makes it 4 s long.
void SequenceCore::InsertTween(double at, TweenCore* tween) {
    Item item;
    item.start = at;
    item.length = tween->OuterDuration();
    item.tween = tween;
    tween->parent = this;
    items.push_back(std::move(item));
    duration = std::max(duration, at + items.back().length);
    lastStart = at;
}

void SequenceCore::InsertCallback(double at, TweenCallback callback) {
    Item item;
    item.start = at;
    item.callback = std::move(callback);
    items.push_back(std::move(item));
    duration = std::max(duration, at);
}

void SequenceCore::ShiftAll(double by) {
    for (Item& item : items) item.start += by;
    duration += by;
    lastStart += by;
}

void SequenceCore::PrependTween(TweenCore* tween) {
    const double length = tween->OuterDuration();
    ShiftAll(length);
    Item item;
    item.length = length;
    item.tween = tween;
    tween->parent = this;
    items.insert(items.begin(), std::move(item));
    // ShiftAll has moved lastStart too; zero makes a following Join start with the prepended
    // tween.
    lastStart = 0.0;
}

void SequenceCore::PrependCallback(TweenCallback callback) {
    Item item;
    item.callback = std::move(callback);
    items.insert(items.begin(), std::move(item));
}

void SequenceCore::ResetForReuse() {
    TweenCore::ResetForReuse();
    items.clear();
    lastStart = 0.0;
    fresh = true;
}

void SequenceCore::KillNested() {
    for (Item& item : items) {
        if (item.tween == nullptr || item.tween->killed) continue;
        item.tween->killed = true;
        // Handles look a tween up by slot and generation, so the new number cuts off those still
        // held.
        ++item.tween->generation;
        item.tween->KillNested();
    }
}

double SequenceCore::PlayTime(std::int64_t loop, double pos) const {
    // With a duration of 4, position 1 of an odd Yoyo loop shows time 3.
    if (loopType == LoopType::Yoyo && (loop & 1) != 0) pos = duration - pos;
    if (ease == Ease::Linear || !(duration > 0.0)) return pos;
    const float eased = EaseEvaluate(ease, static_cast<float>(pos * inverseDuration), easeParam, easePeriod);
    return std::clamp(static_cast<double>(eased) * duration, 0.0, duration);
}

void SequenceCore::Render(std::int64_t fromLoop, double fromPos, Events events) {
    // Starting from -1 lets a callback at time 0 count as passed.
    const double from = fresh ? -1.0 : PlayTime(fromLoop, fromPos);
    fresh = false;
    if (loopIndex == fromLoop) {
        Drive(from, PlayTime(loopIndex, position), events);
        return;
    }
    // Finish the loop that was playing, then start the new one.
    const double reached = PlayTime(fromLoop, duration);
    Drive(from, reached, events);
    if (killed) return;
    double next = -1.0;
    if (loopType == LoopType::Yoyo) {
        // Going from loop 0 to 1, both times are the full duration and nothing needs moving. From
        // 0 to 2, the old loop ended at the duration but the new one begins at 0.
        const double begin = PlayTime(loopIndex, 0.0);
        if (begin != reached) {
            // Loops were skipped: bring the items silently to where the new loop begins.
            if (begin == 0.0)
                RenderStart(false);
            else
                Drive(-1.0, duration, Events::None);
        }
        next = begin == 0.0 ? -1.0 : duration;
    } else {
        RenderStart(false);
    }
    Drive(next, PlayTime(loopIndex, position), events);
}

void SequenceCore::RenderStart(bool resetStarted) {
    // Last to first, so that when two items share a property the earlier one's start value is
    // written last and stays.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->tween != nullptr) it->tween->RewindState(resetStarted);
    fresh = true;
}

void SequenceCore::Drive(double from, double to, Events events) {
    if (to >= from) {
        // Indexing, not iterators: a callback may not add items (the sequence is locked once
        // it plays), but it can run arbitrary code.
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& item = items[i];
            const double at = item.start - kTimeTolerance;
            if (item.tween == nullptr) {
                if (events == Events::All && from < at && at <= to) {
                    Fire(item.callback);
                    if (killed) return;
                }
                continue;
            }
            // A step that leaps over an item still takes it to its end: for an item from 1 to 3,
            // going from 0 to 5 clamps 4 to 2.
            if (to >= at && from < item.start + item.length) {
                item.tween->GotoChild(std::clamp(to - item.start, 0.0, item.length), events);
                if (killed) return;
            }
        }
        return;
    }
    const Events back = events == Events::All ? Events::UpdateOnly : events;
    for (std::size_t i = items.size(); i-- > 0;) {
        Item& item = items[i];
        if (item.tween == nullptr) continue;
        if (from > item.start && to < item.start + item.length) {
            item.tween->GotoChild(std::clamp(to - item.start, 0.0, item.length), back);
            if (killed) return;
        }
    }
}

}  // namespace tessary::tween_detail
