/*
 * Checks the message bus, the groups that own subscriptions on it, and a state machine driven by
 * its messages. Listeners append to a local list or counter, which shows who ran and in what
 * order. Several tests change the subscriptions, send again or throw from inside a listener, since
 * a running dispatch must cope with all three. The last test joins the parts: a state's entry
 * sends a message whose handlers ask for that same state again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/fsm/EventBus.h"
#include "platform/fsm/EventGroup.h"
#include "platform/fsm/StateMachine.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

struct Tick : IEventMessage {
    int value = 0;
    explicit Tick(int v) : value(v) {}
};
struct Tock : IEventMessage {};
// Derives from Tick to show that listeners of a base class aren't called. The value 99 would
// appear in the list if a Tick listener were reached.
struct SpecialTick : Tick {
    SpecialTick() : Tick(99) {}
};

using Calls = std::vector<std::string>;

TEST(EventBus, DeliversToListenersOfTheExactClassInSubscriptionOrder) {
    EventBus bus;
    Calls calls;
    bus.AddListener<Tick>([&](const Tick& t) { calls.push_back("first " + std::to_string(t.value)); });
    bus.AddListener<Tock>([&](const Tock&) { calls.push_back("tock"); });
    bus.AddListener<Tick>([&](const Tick& t) { calls.push_back("second " + std::to_string(t.value)); });
    bus.AddListener<SpecialTick>([&](const SpecialTick&) { calls.push_back("special"); });

    bus.SendMessage(Tick(1));
    EXPECT_EQ(calls, (Calls{"first 1", "second 1"}));
    calls.clear();
    // Dispatch follows the dynamic class, not the static type of the reference.
    const IEventMessage& message = SpecialTick();
    // The reference extends the temporary's lifetime, so the message is still alive here.
    bus.SendMessage(message);
    EXPECT_EQ(calls, (Calls{"special"}));
    EXPECT_EQ(bus.ListenerCount<Tick>(), 2u);
}

TEST(EventBus, RemovedListenersAreNotCalled) {
    EventBus bus;
    int calls = 0;
    MessageListenerId id = bus.AddListener<Tock>([&](const Tock&) { ++calls; });
    // Adding 10 rather than 1 tells the two listeners apart: a total of 10 means that only this
    // one ran.
    bus.AddListener<Tock>([&](const Tock&) { calls += 10; });
    EXPECT_TRUE(bus.RemoveListener(id));
    EXPECT_FALSE(bus.RemoveListener(id));
    EXPECT_FALSE(bus.RemoveListener(kInvalidListener));
    bus.SendMessage(Tock());
    EXPECT_EQ(calls, 10);
    bus.RemoveAllListener();
    bus.SendMessage(Tock());
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(bus.ListenerCount<Tock>(), 0u);
}

TEST(EventBus, SubscriptionChangesDuringDispatch) {
    EventBus bus;
    Calls calls;
    // Both ids are declared before the listeners that capture them by reference. They are assigned
    // when AddListener returns, before the first send reads them.
    MessageListenerId third = kInvalidListener;
    MessageListenerId self = kInvalidListener;
    bus.AddListener<Tick>([&](const Tick&) {
        calls.push_back("adds");
        bus.AddListener<Tick>([&](const Tick&) { calls.push_back("added"); });
    });
    self = bus.AddListener<Tick>([&](const Tick&) {
        calls.push_back("removes itself and the next");
        bus.RemoveListener(self);
        bus.RemoveListener(third);
    });
    third = bus.AddListener<Tick>([&](const Tick&) { calls.push_back("removed"); });

    bus.SendMessage(Tick(1));
    // The added listener waits for the next send; the removed one is skipped at once.
    EXPECT_EQ(calls, (Calls{"adds", "removes itself and the next"}));
    calls.clear();
    bus.SendMessage(Tick(2));
    EXPECT_EQ(calls, (Calls{"adds", "added"}));
    // Three listeners start; the first send adds one and removes two, leaving two. The second send
    // adds another, which makes three, though that newest one hasn't been called yet.
    EXPECT_EQ(bus.ListenerCount<Tick>(), 3u);
}

TEST(EventBus, RemoveAllDuringDispatchStopsTheRest) {
    EventBus bus;
    Calls calls;
    bus.AddListener<Tock>([&](const Tock&) {
        calls.push_back("clears");
        // Clearing the bus also removes the listener that is running, so the second send reaches
        // only the one added after the clear.
        bus.RemoveAllListener();
        bus.AddListener<Tock>([&](const Tock&) { calls.push_back("new"); });
    });
    bus.AddListener<Tock>([&](const Tock&) { calls.push_back("old"); });
    bus.SendMessage(Tock());
    bus.SendMessage(Tock());
    EXPECT_EQ(calls, (Calls{"clears", "new"}));
}

TEST(EventBus, NestedSendRunsInsideTheOuterListener) {
    EventBus bus;
    Calls calls;
    bus.AddListener<Tick>([&](const Tick& t) {
        calls.push_back("tick " + std::to_string(t.value));
        // The check on 1 ends the recursion, since the nested Tick(2) reaches this listener again.
        // The nested send finishes completely, so "late 2" comes before the outer send's "late 1".
        if (t.value == 1) {
            bus.SendMessage(Tock());
            bus.SendMessage(Tick(2));  // same class, nested
        }
    });
    bus.AddListener<Tock>([&](const Tock&) { calls.push_back("tock"); });
    bus.AddListener<Tick>([&](const Tick& t) { calls.push_back("late " + std::to_string(t.value)); });
    bus.SendMessage(Tick(1));
    EXPECT_EQ(calls, (Calls{"tick 1", "tock", "tick 2", "late 2", "late 1"}));
}

TEST(EventBus, ThrowingListenerPropagatesAndTheBusStaysConsistent) {
    EventBus bus;
    int later = 0;
    MessageListenerId victim = kInvalidListener;
    bus.AddListener<Tock>([&](const Tock&) {
        // The removal comes before the throw, so it must hold even though the dispatch is cut
        // short. Only the throwing listener is left, hence a count of 1.
        bus.RemoveListener(victim);
        throw std::logic_error("UserTryNothing");
    });
    victim = bus.AddListener<Tock>([&](const Tock&) { ++later; });
    EXPECT_THROW(bus.SendMessage(Tock()), std::logic_error);
    EXPECT_EQ(bus.ListenerCount<Tock>(), 1u);
    EXPECT_EQ(later, 0);
}

TEST(EventBus, EmptyListenerIsRejected) {
    EventBus bus;
    ScopedLogCapture capture;
    // Calling an empty std::function would throw std::bad_function_call, so it's refused at
    // subscription, with the message class named in the error.
    EXPECT_EQ(bus.AddListener<Tock>(std::function<void(const Tock&)>()), kInvalidListener);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Tock"));
    bus.SendMessage(Tock());  // nothing subscribed: no call, no crash
    EXPECT_EQ(&EventBus::Default(), &EventBus::Default());
}

TEST(EventBus, MessageNameIsTheClassName) {
    // The name comes without its namespaces, though both structs are nested in tessary and an
    // unnamed namespace.
    EXPECT_EQ(MessageName(Tick(0)), "Tick");
    EXPECT_EQ(MessageName(SpecialTick()), "SpecialTick");
}

TEST(EventGroup, RemovesOnlyItsOwnSubscriptionsTogether) {
    EventBus bus;
    Calls calls;
    bus.AddListener<Tick>([&](const Tick&) { calls.push_back("outside"); });
    {
        EventGroup group(bus);
        group.AddListener<Tick>([&](const Tick&) { calls.push_back("group tick"); });
        group.AddListener<Tock>([&](const Tock&) { calls.push_back("group tock"); });
        // The count spans message classes: one Tick and one Tock subscription.
        EXPECT_EQ(group.Count(), 2u);
        bus.SendMessage(Tick(0));
        bus.SendMessage(Tock());
        EXPECT_EQ(calls, (Calls{"outside", "group tick", "group tock"}));

        group.RemoveAllListener();
        calls.clear();
        bus.SendMessage(Tick(0));
        bus.SendMessage(Tock());
        EXPECT_EQ(calls, (Calls{"outside"}));

        // A group can be used again after RemoveAllListener. This subscription is left in place so
        // that only the destructor can remove it.
        group.AddListener<Tock>([&](const Tock&) { calls.push_back("again"); });
    }
    // Destroying the group removed its last subscription too.
    calls.clear();
    bus.SendMessage(Tock());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bus.ListenerCount<Tick>(), 1u);
}

// A failure reported from a state's entry is answered at once by a retry
// message whose handler changes state: the change lands after the entry returns.
struct RetryFailed : IEventMessage {};
struct UserRetry : IEventMessage {};

class Failing : public IStateNode {
public:
    explicit Failing(EventBus& bus) : bus_(bus) {}
    void OnCreate(StateMachine* machine) override { machine_ = machine; }
    void OnEnter() override {
        ++entries;
        // Only the first entry reports a failure; without this check each retry would cause
        // another one.
        if (entries == 1) bus_.SendMessage(RetryFailed());
        // Set only once the send has returned, so until then it lags behind entries and marks the
        // entry as unfinished.
        finishedEntries = entries;
    }
    void OnUpdate() override {}
    // Adds 1 only when the latest entry has run to its end. An exit made from inside the first
    // send would compare 0 with 1 and add nothing.
    void OnExit() override { exitsSeenAfterEntry += finishedEntries == entries; }
    int entries = 0;
    int finishedEntries = 0;
    int exitsSeenAfterEntry = 0;

private:
    EventBus& bus_;
    StateMachine* machine_ = nullptr;
};

TEST(EventGroup, RetryFromInsideAnEntryReentersAfterItReturns) {
    EventBus bus;
    StateMachine machine;
    Failing* failing = machine.AddNode<Failing>(bus);
    // The bus is declared before both groups and so outlives them, which their destructors need in
    // order to unsubscribe.
    EventGroup window(bus);
    window.AddListener<RetryFailed>([&](const RetryFailed&) { bus.SendMessage(UserRetry()); });
    EventGroup operation(bus);
    operation.AddListener<UserRetry>([&](const IEventMessage& message) {
        if (MessageName(message) == "UserRetry") machine.ChangeState<Failing>();
    });
    // Run enters the state with entries at 1, and RetryFailed leads to UserRetry and then to
    // ChangeState, all inside OnEnter. The change waits until OnEnter returns, so the exit
    // compares 1 with 1 and counts. The second entry sends nothing, and the previous node is the
    // state itself.
    machine.Run<Failing>();
    EXPECT_EQ(failing->entries, 2);
    EXPECT_EQ(failing->exitsSeenAfterEntry, 1);
    EXPECT_EQ(machine.PreviousNode(), "Failing");
}

}  // namespace
}  // namespace tessary
