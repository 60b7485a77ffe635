#pragma once
// A finite state machine that owns its states, plus a blackboard of named values.
//
// Each state class is added once (AddNode<T>()): the machine creates the object,
// names it after its class ("FsmInitializePackage") and calls OnCreate(this).
// Run/ChangeState switch states within the call:
//
//     ChangeState(B):  A.OnExit()  ->  previous = A, current = B  ->  B.OnEnter()
//
// Re-entrancy: a change requested while a switch is in progress (from OnExit or
// OnEnter) is queued and applied, in request order, as soon as the running
// OnEnter returns, still inside the outermost Run/ChangeState call. So every
// OnEnter runs to completion before its OnExit, and the caller sees the final
// state when its call returns. A change from OnUpdate, a message handler or a
// task is not inside a switch and applies immediately. Changing to the current
// state leaves and re-enters it. A switch chain longer than kMaxChainedChanges
// in one call (a state that always moves on) is cut with an error instead of
// spinning forever.
//
// Main thread only. The machine must outlive every callback it is running.
#include <any>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/fsm/BlackboardValue.h"
#include "platform/fsm/IStateNode.h"
#include "platform/fsm/TypeName.h"

namespace tessary {

class StateMachine {
public:
    static constexpr int kMaxChainedChanges = 1000;

    // `owner` is whatever object runs the machine (typically a pointer to it), read back through Owner<T>().
    explicit StateMachine(std::any owner = {});
    ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // The owner when it was given as a T*, else null.
    template <class T>
    T* Owner() const {
        const auto* pointer = std::any_cast<T*>(&owner_);
        return pointer ? *pointer : nullptr;
    }

    // Creates the state, calls its OnCreate(this) and returns it; a class added
    // twice logs an error and returns the existing state.
    template <class TNode, class... Args>
    TNode* AddNode(Args&&... args) {
        if (IStateNode* existing = FindNode(typeid(TNode))) {
            ReportDuplicate(ShortClassName<TNode>());
            return static_cast<TNode*>(existing);
        }
        auto node = std::make_unique<TNode>(std::forward<Args>(args)...);
        TNode* raw = node.get();
        Insert(std::move(node));
        return raw;
    }
    // Adds a state created elsewhere, named after its dynamic class. False (with an error) for null or a
    // duplicate.
    bool AddNode(std::unique_ptr<IStateNode> node);

    template <class TNode>
    TNode* GetNode() const {
        return static_cast<TNode*>(FindNode(typeid(TNode)));
    }
    IStateNode* GetNode(std::string_view name) const;

    // Enters the start state. Same switch as ChangeState: when already running,
    // the current state is left first. An unknown state logs an error and changes nothing.
    template <class TNode>
    bool Run() {
        return ChangeTo(IndexOf(typeid(TNode)), ShortClassName<TNode>());
    }
    bool Run(std::string_view name);

    // Leaves the current state and enters the named one (see the re-entrancy rules above).
    template <class TNode>
    bool ChangeState() {
        return ChangeTo(IndexOf(typeid(TNode)), ShortClassName<TNode>());
    }
    bool ChangeState(std::string_view name);

    // Calls the current state's OnUpdate; nothing before the first Run.
    void Update();

    bool IsRunning() const { return current_ >= 0; }
    // Class names of the current and the previous state; empty when there is none.
    const std::string& CurrentNode() const;
    const std::string& PreviousNode() const;

    // A value set again replaces the old one, whatever its kind.
    void SetBlackboardValue(std::string_view key, BlackboardValue value);
    // The stored value, or a None value for an unknown key.
    BlackboardValue GetBlackboardValue(std::string_view key) const;
    bool HasBlackboardValue(std::string_view key) const;

private:
    struct Entry {
        std::string name;
        std::type_index type;
        std::unique_ptr<IStateNode> node;
    };

    IStateNode* FindNode(const std::type_info& type) const;
    int IndexOf(const std::type_info& type) const;
    int IndexOf(std::string_view name) const;
    void Insert(std::unique_ptr<IStateNode> node);
    void ReportDuplicate(const std::string& name) const;
    bool ChangeTo(int index, std::string_view requested);
    void ApplyPending();

    std::any owner_;
    std::vector<Entry> nodes_;
    int current_ = -1;
    int previous_ = -1;
    bool switching_ = false;
    std::deque<int> pending_;
    std::map<std::string, BlackboardValue, std::less<>> blackboard_;
};

}  // namespace tessary
