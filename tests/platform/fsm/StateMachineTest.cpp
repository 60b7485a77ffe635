/*
 * Drives a state machine through small state nodes that log their own callbacks, then compares the
 * log with the exact order expected. The log lives in a Recorder that the machine holds as its
 * owner, so a node reaches it through the machine pointer it got at creation. Blackboard text
 * tells a node which changes to request from inside its entry, which is how nested, endless and
 * failing chains are set up without a class for each case. Tests clear the log after their setup
 * steps so that the comparison covers just the change under test. The blackboard tests at the end
 * use a bare machine with no owner and no nodes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/fsm/StateMachine.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

// The machine's owner: records every callback as "<State>.<callback>" plus what
// the machine reported as current/previous at that moment.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<std::string> seen;  // "current/previous" at each enter and exit
};

// Each state records its callbacks; the blackboard key "<State>.enterTo"
// (text, several names joined by ",") makes OnEnter request those changes.
template <class Self>
class RecordingState : public IStateNode {
public:
    // Stores the machine before recording, because Record reaches the owner through machine_ and
    // would dereference null in the other order.
    void OnCreate(StateMachine* machine) override {
        machine_ = machine;
        ++createCount;
        Record("create");
    }
    // Records the entry first, then requests one change per listed name. Because "enter.end"
    // follows the requests, its place in the log shows whether a requested change ran inside
    // ChangeState or waited for this entry to return.
    void OnEnter() override {
        Record("enter");
        Seen();
        // A key that is missing or holds something other than text yields no string, and value_or
        // turns that into an empty list, so a plain entry requests nothing.
        std::string targets =
            machine_->GetBlackboardValue(ShortClassName<Self>() + ".enterTo").AsString().value_or("");
        // With "StateB,StateC" the first pass cuts at 6 and moves start to 7. The second finds no
        // comma, takes the rest up to 13 and moves start to 14, which ends the loop.
        for (size_t start = 0; start < targets.size();) {
            size_t comma = targets.find(',', start);
            if (comma == std::string::npos) comma = targets.size();
            machine_->ChangeState(targets.substr(start, comma - start));
            start = comma + 1;
        }
        // Recorded just for entries that requested something, so ordinary entries add a single
        // line to the log.
        if (!targets.empty()) Record("enter.end");
    }
    void OnUpdate() override { Record("update"); }
    void OnExit() override {
        Record("exit");
        Seen();
    }

    StateMachine* machine_ = nullptr;
    int createCount = 0;

protected:
    void Record(const std::string& what) {
        // Needs a machine whose owner is a Recorder; Owner gives null for another type, and a node
        // of this kind would then crash here.
        machine_->Owner<Recorder>()->calls.push_back(ShortClassName<Self>() + "." + what);
    }
    void Seen() {
        // Asks the machine at the moment of the callback, so the entries show when current and
        // previous switch relative to exit and enter.
        machine_->Owner<Recorder>()->seen.push_back(machine_->CurrentNode() + "/" + machine_->PreviousNode());
    }
};

// Each state passes itself as Self, which gives it its own log prefix and its own
// "<State>.enterTo" key although the behaviour is shared.
class StateA : public RecordingState<StateA> {};
class StateB : public RecordingState<StateB> {};
class StateC : public RecordingState<StateC> {};
// Never registered in the tests, so it stands for a type that compiles but has no node in the
// machine.
class NotAdded : public RecordingState<NotAdded> {};

// Changes state from its per-frame step and notes what the machine reports right after.
class Stepper : public RecordingState<Stepper> {
public:
    void OnUpdate() override {
        // Runs while the machine is inside Update. The node object outlives its own exit, so
        // writing afterChange on the next line is still valid.
        machine_->ChangeState<StateB>();
        afterChange = machine_->CurrentNode();
    }
    std::string afterChange;
};

class Thrower : public RecordingState<Thrower> {
public:
    // Throws before anything is recorded, so a failed entry leaves no "Thrower.enter" in the log;
    // its exit is still the inherited, recording one.
    void OnEnter() override { throw std::runtime_error("enter failed"); }
};

using Calls = std::vector<std::string>;

class StateMachineTest : public ::testing::Test {
protected:
    // Adding a node runs OnCreate at once, which records "<State>.create". Clearing the calls here
    // lets each test start from an empty log.
    StateMachineTest() : machine(&recorder) {
        machine.AddNode<StateA>();
        machine.AddNode<StateB>();
        machine.AddNode<StateC>();
        recorder.calls.clear();
    }
    // Must stay declared before machine: it is built first, and destroyed after the machine that
    // points to it.
    Recorder recorder;
    StateMachine machine;
};

// Names are the bare class name, so the namespace-qualified form finds nothing. Owner is checked
// by type as well: asking for int gives null rather than a wrongly typed pointer.
TEST_F(StateMachineTest, NodesAreCreatedOnceAndNamedAfterTheirClass) {
    StateA* a = machine.GetNode<StateA>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->machine_, &machine);
    EXPECT_EQ(a->createCount, 1);
    EXPECT_EQ(machine.GetNode("StateA"), a);
    EXPECT_EQ(machine.GetNode<NotAdded>(), nullptr);
    EXPECT_EQ(machine.GetNode("tessary::StateA"), nullptr);
    EXPECT_EQ(machine.Owner<Recorder>(), &recorder);
    EXPECT_EQ(machine.Owner<int>(), nullptr);

    // Capturing starts here so the count covers the three refused additions below: StateA again, a
    // second StateB, and null.
    ScopedLogCapture capture;
    // A repeated typed add hands back the node already registered and does not run OnCreate again,
    // which the unchanged createCount confirms.
    EXPECT_EQ(machine.AddNode<StateA>(), a);
    EXPECT_EQ(a->createCount, 1);
    EXPECT_FALSE(machine.AddNode(std::make_unique<StateB>()));
    EXPECT_FALSE(machine.AddNode(nullptr));
    EXPECT_EQ(capture->Count(LogLevel::Error), 3u);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "StateA"));
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(StateMachineTest, RunEntersStartStateAndUpdateStepsIt) {
    machine.Update();  // not running yet: nothing to step
    EXPECT_FALSE(machine.IsRunning());
    EXPECT_EQ(machine.CurrentNode(), "");
    ASSERT_TRUE(machine.Run<StateB>());
    machine.Update();
    machine.Update();
    EXPECT_EQ(recorder.calls, (Calls{"StateB.enter", "StateB.update", "StateB.update"}));
    EXPECT_EQ(machine.CurrentNode(), "StateB");
    EXPECT_EQ(machine.PreviousNode(), "");
}

TEST_F(StateMachineTest, ChangeStateExitsThenEntersWithinTheCall) {
    machine.Run("StateA");
    recorder.calls.clear();
    // Run has already noted "StateA/" for its entry; without this the list compared below would
    // have a third item.
    recorder.seen.clear();
    ASSERT_TRUE(machine.ChangeState<StateC>());
    EXPECT_EQ(recorder.calls, (Calls{"StateA.exit", "StateC.enter"}));
    // During the exit the old state is still current; during the entry the new one is, with the old as
    // previous.
    EXPECT_EQ(recorder.seen, (Calls{"StateA/", "StateC/StateA"}));
    machine.Update();
    EXPECT_EQ(recorder.calls.back(), "StateC.update");
    ASSERT_TRUE(machine.ChangeState("StateB"));
    EXPECT_EQ(machine.CurrentNode(), "StateB");
    EXPECT_EQ(machine.PreviousNode(), "StateC");
}

// A change to the current state is a full exit and entry, not a no-op, and the state then becomes
// its own previous.
TEST_F(StateMachineTest, ChangingToTheCurrentStateReentersIt) {
    machine.Run<StateA>();
    recorder.calls.clear();
    machine.ChangeState<StateA>();
    EXPECT_EQ(recorder.calls, (Calls{"StateA.exit", "StateA.enter"}));
    EXPECT_EQ(machine.PreviousNode(), "StateA");
}

TEST_F(StateMachineTest, RunWhileRunningLeavesTheCurrentState) {
    machine.Run<StateA>();
    machine.Run<StateB>();
    EXPECT_EQ(recorder.calls, (Calls{"StateA.enter", "StateA.exit", "StateB.enter"}));
}

// A failed lookup is refused before the current state is left, so no exit is recorded. The three
// errors come from "Missing", "FsmNowhere" and NotAdded; the valid Run in between adds none.
TEST_F(StateMachineTest, UnknownStateLogsAnErrorAndChangesNothing) {
    ScopedLogCapture capture;
    EXPECT_FALSE(machine.Run("Missing"));
    EXPECT_FALSE(machine.IsRunning());
    machine.Run<StateA>();
    recorder.calls.clear();
    EXPECT_FALSE(machine.ChangeState("FsmNowhere"));
    EXPECT_FALSE(machine.ChangeState<NotAdded>());
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(machine.CurrentNode(), "StateA");
    EXPECT_EQ(capture->Count(LogLevel::Error), 3u);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Missing"));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "FsmNowhere"));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "NotAdded"));
}

TEST_F(StateMachineTest, ChangeFromOnEnterIsAppliedAfterTheEntryReturns) {
    machine.SetBlackboardValue("StateB.enterTo", "StateC");
    machine.Run<StateA>();
    recorder.calls.clear();
    recorder.seen.clear();
    machine.ChangeState<StateB>();
    EXPECT_EQ(recorder.calls,
              (Calls{"StateA.exit", "StateB.enter", "StateB.enter.end", "StateB.exit", "StateC.enter"}));
    // Four notes for two changes: A's exit, B's entry, B's exit, C's entry. B reads
    // "StateB/StateA" twice because the queued change to C has not touched current or previous
    // until B has exited.
    EXPECT_EQ(recorder.seen, (Calls{"StateA/", "StateB/StateA", "StateB/StateA", "StateC/StateB"}));
    EXPECT_EQ(machine.CurrentNode(), "StateC");
    EXPECT_EQ(machine.PreviousNode(), "StateB");
}

// Both requests are queued during A's entry. The second is not resolved against A: by the time it
// runs, B is current, so B is entered and left on the way to C.
TEST_F(StateMachineTest, SeveralChangesFromOneEntryApplyInRequestOrder) {
    machine.SetBlackboardValue("StateA.enterTo", "StateB,StateC");
    machine.Run<StateA>();
    EXPECT_EQ(recorder.calls, (Calls{"StateA.enter", "StateA.enter.end", "StateA.exit", "StateB.enter",
                                     "StateB.exit", "StateC.enter"}));
}

TEST_F(StateMachineTest, ChangeFromOnUpdateIsImmediate) {
    Stepper* stepper = machine.AddNode<Stepper>();
    machine.Run<Stepper>();
    machine.Update();
    EXPECT_EQ(stepper->afterChange, "StateB");
    EXPECT_EQ(machine.CurrentNode(), "StateB");
}

TEST_F(StateMachineTest, EndlessChainIsCutWithAnError) {
    // StateA requests itself on each entry, so the queue never runs dry and only the machine's
    // limit can end the chain. The initial Run counts towards that limit.
    machine.SetBlackboardValue("StateA.enterTo", "StateA");
    ScopedLogCapture capture;
    machine.Run<StateA>();
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "chained state changes"));
    // Exactly the limit was applied: the first entry (enter, enter.end), then exit, enter, enter.end each.
    EXPECT_EQ(recorder.calls.size(), 2u + 3u * (StateMachine::kMaxChainedChanges - 1));
    // The machine is still usable.
    machine.SetBlackboardValue("StateA.enterTo", "");
    recorder.calls.clear();
    machine.ChangeState<StateB>();
    EXPECT_EQ(recorder.calls, (Calls{"StateA.exit", "StateB.enter"}));
}

TEST_F(StateMachineTest, ThrowingEntryLeavesTheMachineUsable) {
    machine.AddNode<Thrower>();
    // Run enters StateA, which queues two changes. The first enters Thrower and throws out of Run
    // while StateB is still waiting.
    machine.SetBlackboardValue("StateA.enterTo", "Thrower,StateB");
    EXPECT_THROW(machine.Run<StateA>(), std::runtime_error);
    // The machine switches its current state before calling OnEnter, so the state whose entry
    // failed stays current and gets a normal exit on the next change.
    EXPECT_EQ(machine.CurrentNode(), "Thrower");
    recorder.calls.clear();
    machine.ChangeState<StateC>();  // the queued StateB was dropped with the exception
    EXPECT_EQ(recorder.calls, (Calls{"Thrower.exit", "StateC.enter"}));
}

struct Downloader {
    int files = 3;
};

// Covers storing, strict reading and replacing by key. The As... reads of plain values return
// optionals, so comparing with false demands a stored bool, while EXPECT_FALSE on the read itself
// means no value of that kind.
TEST(Blackboard, ValuesOfEachKindAndReplacement) {
    StateMachine machine;
    auto downloader = std::make_shared<Downloader>();
    // The literal has to land as text; a pointer to char also converts to bool, so the value type
    // must keep the two apart.
    machine.SetBlackboardValue("PackageName", "DefaultPackage");
    machine.SetBlackboardValue("PlayMode", 2);
    machine.SetBlackboardValue("CanEnterGame", false);
    machine.SetBlackboardValue("Downloader", downloader);

    EXPECT_EQ(machine.GetBlackboardValue("PackageName").AsString(), "DefaultPackage");
    EXPECT_EQ(machine.GetBlackboardValue("PlayMode").AsInt(), 2);
    EXPECT_EQ(machine.GetBlackboardValue("CanEnterGame").AsBool(), false);
    EXPECT_EQ(machine.GetBlackboardValue("Downloader").AsObject<Downloader>(), downloader);

    // Reads are strict about the kind stored.
    EXPECT_FALSE(machine.GetBlackboardValue("PlayMode").AsBool());
    EXPECT_FALSE(machine.GetBlackboardValue("PlayMode").AsString());
    EXPECT_FALSE(machine.GetBlackboardValue("CanEnterGame").AsInt());
    EXPECT_EQ(machine.GetBlackboardValue("Downloader").AsObject<std::string>(), nullptr);

    machine.SetBlackboardValue("CanEnterGame", true);
    EXPECT_EQ(machine.GetBlackboardValue("CanEnterGame").AsBool(), true);
    machine.SetBlackboardValue("Downloader", std::make_shared<Downloader>(Downloader{7}));
    EXPECT_EQ(machine.GetBlackboardValue("Downloader").AsObject<Downloader>()->files, 7);
    EXPECT_EQ(downloader.use_count(), 1);  // the replaced object was released
    machine.SetBlackboardValue("PlayMode", "text now");
    EXPECT_EQ(machine.GetBlackboardValue("PlayMode").kind(), BlackboardValue::Kind::Text);

    EXPECT_TRUE(machine.GetBlackboardValue("Unknown").IsNone());
    EXPECT_FALSE(machine.HasBlackboardValue("Unknown"));
    EXPECT_TRUE(machine.HasBlackboardValue("PackageName"));
}

// An object prints as its short type name in angle brackets, while a null object pointer prints
// the same as a value that was never set.
TEST(Blackboard, TextForLogs) {
    struct Case {
        BlackboardValue value;
        std::string text;
    };
    for (const Case& c :
         {Case{BlackboardValue(), ""}, Case{"2025-03-03", "2025-03-03"},
          Case{std::int64_t{20250303}, "20250303"}, Case{true, "true"}, Case{0.5, "0.5"},
          Case{std::make_shared<Downloader>(), "<Downloader>"}, Case{std::shared_ptr<Downloader>(), ""}}) {
        EXPECT_EQ(c.value.ToString(), c.text);
    }
}

}  // namespace
}  // namespace tessary
