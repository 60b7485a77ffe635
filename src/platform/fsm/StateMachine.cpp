/*
 * Looks up states by class or by short name, and both lookups give an index into nodes_. Run and
 * ChangeState hand that index to ChangeTo, which queues it and, unless a switch is already under
 * way, lets ApplyPending drain the queue. Indices stay valid while queued because nodes_ only
 * grows. Blackboard values live in their own map and take no part in switching.
 */
#include "platform/fsm/StateMachine.h"

#include "platform/log/Log.h"

namespace tessary {
namespace {

// CurrentNode and PreviousNode return references, so "no state" needs a string that outlives the
// call.
const std::string kNoNode;

}  // namespace

StateMachine::StateMachine(std::any owner) : owner_(std::move(owner)) {}

StateMachine::~StateMachine() = default;

bool StateMachine::AddNode(std::unique_ptr<IStateNode> node) {
    if (!node) {
        Log::Error("StateMachine.AddNode: the state node is null");
        return false;
    }
    // typeid on a reference to a polymorphic object gives its dynamic class, so the state is
    // registered as what it really is, not as IStateNode.
    const IStateNode& added = *node;
    const std::type_info& type = typeid(added);
    if (FindNode(type)) {
        ReportDuplicate(ShortClassName(type));
        return false;
    }
    Insert(std::move(node));
    return true;
}

// The entry is stored before OnCreate runs, so OnCreate can already find its own state or switch
// to it. The raw pointer is taken first because the move empties node.
void StateMachine::Insert(std::unique_ptr<IStateNode> node) {
    IStateNode* raw = node.get();
    const IStateNode& added = *raw;
    const std::type_info& type = typeid(added);
    nodes_.push_back(Entry{ShortClassName(type), std::type_index(type), std::move(node)});
    raw->OnCreate(this);
}

void StateMachine::ReportDuplicate(const std::string& name) const {
    Log::Error(Format("StateMachine.AddNode: state node {0} already exists", name));
}

IStateNode* StateMachine::FindNode(const std::type_info& type) const {
    int index = IndexOf(type);
    return index < 0 ? nullptr : nodes_[static_cast<size_t>(index)].node.get();
}

int StateMachine::IndexOf(const std::type_info& type) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].type == type) return static_cast<int>(i);
    }
    return -1;
}

// Names carry no namespace, so of two classes with the same short name this finds the one added
// first; the lookup by type tells them apart.
int StateMachine::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

IStateNode* StateMachine::GetNode(std::string_view name) const {
    int index = IndexOf(name);
    return index < 0 ? nullptr : nodes_[static_cast<size_t>(index)].node.get();
}

bool StateMachine::Run(std::string_view name) { return ChangeTo(IndexOf(name), name); }

bool StateMachine::ChangeState(std::string_view name) { return ChangeTo(IndexOf(name), name); }

bool StateMachine::ChangeTo(int index, std::string_view requested) {
    if (index < 0) {
        Log::Error(Format("StateMachine: state node {0} not found (current state: {1})", requested,
                          CurrentNode().empty() ? "none" : CurrentNode()));
        return false;
    }
    // During a switch this only queues, so true means the request was accepted, not that the state
    // has been entered yet.
    pending_.push_back(index);
    if (!switching_) ApplyPending();
    return true;
}

void StateMachine::ApplyPending() {
    // Clears the switch flag and the queue even when a state's callback throws,
    // so the machine stays usable after the exception reaches the caller.
    struct Guard {
        StateMachine& machine;
        ~Guard() {
            machine.switching_ = false;
            machine.pending_.clear();
        }
    } guard{*this};
    switching_ = true;
    int changes = 0;
    while (!pending_.empty()) {
        // Changes 1 to 1000 are applied; request 1001 stops the loop in the state just entered,
        // and the guard drops whatever is still queued.
        if (++changes > kMaxChainedChanges) {
            Log::Error(Format("StateMachine: more than {0} chained state changes in one call, stopped in {1}",
                              kMaxChainedChanges, CurrentNode()));
            return;
        }
        int next = pending_.front();
        pending_.pop_front();
        // OnExit still sees the old state as current, while OnEnter sees the new one. On the first
        // run current_ is -1, so nothing is left and previous_ stays -1.
        if (current_ >= 0) nodes_[static_cast<size_t>(current_)].node->OnExit();
        previous_ = current_;
        current_ = next;
        nodes_[static_cast<size_t>(next)].node->OnEnter();
    }
}

void StateMachine::Update() {
    if (current_ >= 0) nodes_[static_cast<size_t>(current_)].node->OnUpdate();
}

const std::string& StateMachine::CurrentNode() const {
    return current_ < 0 ? kNoNode : nodes_[static_cast<size_t>(current_)].name;
}

const std::string& StateMachine::PreviousNode() const {
    return previous_ < 0 ? kNoNode : nodes_[static_cast<size_t>(previous_)].name;
}

void StateMachine::SetBlackboardValue(std::string_view key, BlackboardValue value) {
    auto it = blackboard_.find(key);
    if (it != blackboard_.end()) {
        it->second = std::move(value);
    } else {
        blackboard_.emplace(std::string(key), std::move(value));
    }
}

BlackboardValue StateMachine::GetBlackboardValue(std::string_view key) const {
    auto it = blackboard_.find(key);
    // An unknown key looks the same as a stored None value here; HasBlackboardValue tells them
    // apart.
    return it == blackboard_.end() ? BlackboardValue() : it->second;
}

bool StateMachine::HasBlackboardValue(std::string_view key) const {
    return blackboard_.find(key) != blackboard_.end();
}

}  // namespace tessary
