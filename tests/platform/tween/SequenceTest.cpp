// Sequences: placement (append, join, insert, prepend, intervals, callbacks), loops, kill and
// completion, and the rules for what may be nested.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

using Events = std::vector<std::string>;

// Adds three floats for the sequences to move, next to the manager, Step, log and x that come from
// the base fixture. The values start at 0 and the tweens mostly run to 1, so a value reads
// directly as the fraction played.
class SequenceFixture : public tween_test::TweenFixture {
protected:
    // The lambdas hold v by reference, so v must outlive the tween. Linear easing overrides the
    // default curve and keeps the expected values simple fractions of the elapsed time.
    Tweener LinearOn(float& v, float end, float duration) {
        return manager.To([&v] { return v; }, [&v](float n) { v = n; }, end, duration).SetEase(Ease::Linear);
    }
    float a = 0, b = 0, c = 0;
};

TEST_F(SequenceFixture, AppendAndJoinPlaceItemsAndSetTheDuration) {
    // a: 0..1, b joins a: 0..0.5, c after the longest so far: 1..2.
    Sequence s = manager.NewSequence();
    // Join starts an item together with the one appended before it, while Append starts at the
    // current end of the whole sequence.
    s.Append(LinearOn(a, 1, 1)).Join(LinearOn(b, 1, 0.5f)).Append(LinearOn(c, 1, 1));
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    Step(0.25);
    EXPECT_EQ(a, 0.25f);
    EXPECT_EQ(b, 0.5f);
    EXPECT_EQ(c, 0.0f);
    Step(0.75);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    Step(0.5);
    EXPECT_EQ(c, 0.5f);
    Step(0.5);
    EXPECT_EQ(c, 1.0f);
    // A sequence that has played to its end is no longer active, without any call to Kill.
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceFixture, JoinOfALongerTweenExtendsTheSequence) {
    Sequence s = manager.NewSequence();
    s.Append(LinearOn(a, 1, 1)).Join(LinearOn(b, 1, 3)).Append(LinearOn(c, 1, 1));
    // b runs 0..3 and outlasts a, so c is placed at 3..4 and is halfway at 3.5.
    EXPECT_FLOAT_EQ(s.Duration(), 4.0f);
    Step(3.5);
    EXPECT_EQ(c, 0.5f);
}

TEST_F(SequenceFixture, IntervalsInsertAndPrependShiftTheTimeline) {
    Sequence s = manager.NewSequence();
    s.AppendInterval(0.5f)
        .Append(LinearOn(a, 1, 1))        // 0.5..1.5, then 1.5..2.5 after the prepend
        .Insert(0.0f, LinearOn(b, 1, 1))  // 0..1, then 1..2
        .PrependInterval(1.0f)
        .Prepend(LinearOn(c, 1, 0.5f));  // 0..0.5, everything else +0.5
    // Final placement: c at 0..0.5, b at 1.5..2.5, a at 2..3. Insert takes an absolute time and
    // did not lengthen the sequence, because b ended before a.
    EXPECT_FLOAT_EQ(s.Duration(), 3.0f);
    Step(0.5);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(b, 0.0f);
    Step(1.0);  // 1.5
    EXPECT_EQ(b, 0.0f);
    Step(0.5);  // 2.0
    EXPECT_EQ(b, 0.5f);
    EXPECT_EQ(a, 0.0f);
    Step(1.0);  // 3.0
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(SequenceFixture, CallbacksFireOnceWhenPlayPassesThem) {
    // Callbacks take no time, so prepending one shifts nothing. The timeline holds "first" at 0,
    // "half" at 0.5, "after a" at 1, and the end at 2.
    Sequence s = manager.NewSequence();
    s.Append(LinearOn(a, 1, 1))
        .AppendCallback(log.Record("after a"))
        .InsertCallback(0.5f, log.Record("half"))
        .PrependCallback(log.Record("first"))
        .AppendInterval(1.0f)
        .OnComplete(log.Record("complete"));
    Step(0.25);
    EXPECT_EQ(log.events, (Events{"first"}));
    // Play lands exactly on 0.5 here, and reaching a callback's time is enough to fire it.
    Step(0.25);
    EXPECT_EQ(log.events, (Events{"first", "half"}));
    Step(0.4, 2);  // 1.3: past the end of a
    EXPECT_EQ(log.events, (Events{"first", "half", "after a"}));
    Step(0.7);
    EXPECT_EQ(log.events, (Events{"first", "half", "after a", "complete"}));
}

TEST_F(SequenceFixture, AppendedMovesOfOneValueChainFromEachEnd) {
    // Two moves of the same value one after the other: the second starts where the first ended.
    Sequence s = manager.NewSequence();
    s.Append(Linear(5.0f, 1.0f)).Append(Linear(10.0f, 1.0f));
    Step(0.5);
    EXPECT_EQ(x, 2.5f);
    Step(1.0);
    // The second move reads its start value when play reaches it, not when it is built: halfway
    // from 5 to 10 is 7.5. A start read early would be 0 and give 5.
    EXPECT_EQ(x, 7.5f);
    Step(0.5);
    EXPECT_EQ(x, 10.0f);
}

TEST_F(SequenceFixture, NestedTweenCallbacksAndDelayRunOnTheSequenceClock) {
    Sequence s = manager.NewSequence();
    Tweener t = LinearOn(a, 1, 1).SetDelay(0.5f);
    log.Watch(t, "t.");
    s.Append(t).Append(LinearOn(b, 1, 1));
    // The nested delay counts towards the length: 0.5 + 1 for t, then 1 for b.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    EXPECT_TRUE(t.IsNested());
    Step(0.25);
    EXPECT_TRUE(log.events.empty());
    Step(0.5);
    EXPECT_EQ(a, 0.25f);
    Step(1.0);  // 1.75
    // The frame at 0.75 gives start and the first update. The frame at 1.75 passes the end of t at
    // 1.5, so it gives the last update, then step and complete.
    EXPECT_EQ(log.events, (Events{"t.start", "t.update", "t.update", "t.step", "t.complete"}));
    EXPECT_EQ(b, 0.25f);
}

TEST_F(SequenceFixture, RestartLoopsRewindTheItems) {
    Sequence s = manager.NewSequence();
    s.Append(LinearOn(a, 1, 1)).Append(LinearOn(b, 1, 1)).AppendCallback(log.Record("end")).SetLoops(2);
    Step(1.5);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.5f);
    // Crossing the loop end at 2.0 within one frame must still fire "end" before the items rewind.
    Step(1.0);  // 2.5: loop 1 at 0.5, b rewound to its start
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(log.Count("end"), 1);
    Step(1.5);
    EXPECT_EQ(log.Count("end"), 2);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceFixture, YoyoLoopsPlayTheTimelineBackwards) {
    Sequence s = manager.NewSequence();
    // Each pass lasts 2 s, so in the second pass the timeline position is 4 minus the elapsed
    // time.
    s.Append(LinearOn(a, 1, 1)).Append(LinearOn(b, 1, 1)).SetLoops(2, LoopType::Yoyo);
    Step(1.5);
    EXPECT_EQ(b, 0.5f);
    Step(1.0);  // 2.5: backwards at 1.5
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.5f);
    Step(1.0);  // 3.5: backwards at 0.5
    // Going backwards past its start at 1.0 returns b to its initial value, not just to the last
    // value drawn.
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(a, 0.5f);
    Step(0.5);
    EXPECT_EQ(a, 0.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceFixture, ASequenceEaseMapsTheWholeTimeline) {
    Sequence s = manager.NewSequence();
    s.Append(LinearOn(a, 1, 1)).Append(LinearOn(b, 1, 1));
    Step(0.5);
    EXPECT_EQ(a, 0.5f);  // sequences are Linear by default
    // The first sequence must be gone before the values are reset, or it would keep writing to a
    // and b alongside the new one.
    manager.KillAll();
    a = b = 0;
    Sequence eased = manager.NewSequence();
    eased.Append(LinearOn(a, 1, 1)).Append(LinearOn(b, 1, 1)).SetEase(Ease::InQuad);
    Step(1.0);  // half of 2 s: InQuad gives a quarter of the timeline, 0.5 s
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.0f);
    Step(1.0);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(SequenceFixture, KillEndsTheNestedTweensSilently) {
    Sequence s = manager.NewSequence();
    Tweener t = LinearOn(a, 1, 1);
    s.Append(t);
    // This handler must stay silent: killing the sequence deactivates t but reports only the
    // sequence's own kill. The value stays at 0.5, as nothing is completed.
    t.OnKill(log.Record("t.kill"));
    s.OnKill(log.Record("s.kill"));
    Step(0.5);
    s.Kill();
    EXPECT_FALSE(t.IsActive());
    Step(0.5);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(log.events, (Events{"s.kill"}));
}

TEST_F(SequenceFixture, CompleteDrivesEveryItemToItsEndInOrder) {
    Sequence s = manager.NewSequence();
    Tweener ta = LinearOn(a, 1, 1), tb = LinearOn(b, 1, 1);
    ta.OnComplete(log.Record("a"));
    tb.OnComplete(log.Record("b"));
    s.Append(ta).AppendCallback(log.Record("between")).Append(tb).OnComplete(log.Record("s"));
    // Passing true completes before killing. No frame has run yet, so this one call has to start
    // and finish each item in timeline order, including the callback between them, before the
    // sequence's own completion.
    s.Kill(true);
    EXPECT_EQ(log.events, (Events{"a", "between", "b", "s"}));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(SequenceFixture, SequencesNest) {
    Sequence inner = manager.NewSequence();
    inner.Append(LinearOn(a, 1, 1)).Append(LinearOn(b, 1, 1));
    Sequence outer = manager.NewSequence();
    // The inner sequence counts as one item of 2 s, so c occupies 2..3 and is halfway at 2.5.
    outer.Append(inner).Append(LinearOn(c, 1, 1));
    EXPECT_FLOAT_EQ(outer.Duration(), 3.0f);
    Step(1.5);
    EXPECT_EQ(b, 0.5f);
    Step(1.0);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 0.5f);
}

TEST_F(SequenceFixture, NestedItemsWithADeadTargetAreSkipped) {
    bool alive = true;
    // The target is judged alive by calling this function, which reads the flag through the
    // context pointer. The flag must therefore outlive the sequence.
    const TweenTarget target(
        9, [](const void* ctx, std::uint64_t) { return *static_cast<const bool*>(ctx); }, &alive);
    Sequence s = manager.NewSequence();
    s.Append(LinearOn(a, 1, 1).SetTarget(target)).Join(LinearOn(b, 1, 1));
    Step(0.5);
    alive = false;
    Step(0.25);
    // a freezes at its last value from before the target died, while b and the sequence play on.
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.75f);
    EXPECT_TRUE(s.IsActive());
}

TEST_F(SequenceFixture, RefusedNestings) {
    ScopedLogCapture capture;
    Sequence s = manager.NewSequence();
    Tweener t = LinearOn(a, 1, 1);
    s.Append(t);
    // The same tween twice, a sequence in itself, a started tween, a started sequence.
    s.Append(t);
    EXPECT_TRUE(
        capture->Contains(LogLevel::Warning, "Sequence.Append ignored: the tween is already in a sequence"));
    s.Join(s);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "a sequence cannot contain itself"));
    Tweener started = LinearOn(b, 1, 1);
    // This frame starts both the free tween and s, which is what makes the next two calls fail.
    Step(0.5);
    Sequence late = manager.NewSequence();
    late.Append(started);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "the tween has already started"));
    s.AppendInterval(5.0f);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "the sequence has already started"));
    // Refused calls leave the sequence as it was: still the one second of t, with no trace of the
    // duplicate, the self-join or the interval.
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    // A nested tween is controlled by its sequence.
    t.Kill();
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Tween.Kill ignored"));
}

TEST_F(SequenceFixture, InfiniteNestedLoopsPlayOnce) {
    ScopedLogCapture capture;
    Sequence s = manager.NewSequence();
    s.Append(LinearOn(a, 1, 1).SetLoops(-1));
    // An endless item would leave the sequence without a finite end, so its loop count is cut to
    // one pass and a warning is logged.
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "cannot loop forever"));
}

}  // namespace
}  // namespace tessary
