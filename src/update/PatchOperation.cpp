/*
 * Wires user events to the update state machine and finishes the operation when the flow is over.
 * The constructor subscribes one handler to six events, registers the nine states and fills the
 * blackboard; OnStart picks the first state and OnUpdate polls the machine from then on. Retries
 * arrive through OnHandleEventMessage, which changes state only if TakeOffer accepts the event.
 * The blackboard links both sides: states read the package name there, and the operation reads the
 * finish flag.
 */
#include "update/PatchOperation.h"

#include <stdexcept>
#include <utility>

#include "platform/log/Log.h"
#include "update/FsmGetRemoteConfig.h"
#include "update/FsmInitializePackage.h"
#include "update/PatchStates.h"
#include "update/UserEventDefine.h"

namespace tessary {

using namespace UserEventDefine;

// The owner is handed over as UserEventOffer*, the type PatchStateNode::Operation asks the machine
// for. With two base classes that address can differ from this, so the cast must match the type in
// the lookup.
PatchOperation::PatchOperation(const std::string& packageName, const std::string& buildPipelineName,
                               int playMode)
    : _eventGroup(std::make_unique<EventGroup>()),
      _machine(std::make_unique<StateMachine>(static_cast<UserEventOffer*>(this))) {
    const auto handler = [this](const IEventMessage& message) { OnHandleEventMessage(message); };
    _eventGroup->AddListener<UserTryGetRemoteConfig>(handler);
    _eventGroup->AddListener<UserTryInitialize>(handler);
    _eventGroup->AddListener<UserTryUpdatePackageVersion>(handler);
    _eventGroup->AddListener<UserTryUpdatePatchManifest>(handler);
    _eventGroup->AddListener<UserTryDownloadWebFiles>(handler);
    _eventGroup->AddListener<UserBeginDownloadWebFiles>(handler);

    _machine->AddNode<FsmGetRemoteConfig>();
    _machine->AddNode<FsmInitializePackage>();
    _machine->AddNode<FsmUpdatePackageVersion>();
    _machine->AddNode<FsmUpdatePackageManifest>();
    _machine->AddNode<FsmCreatePackageDownloader>();
    _machine->AddNode<FsmDownloadPackageFiles>();
    _machine->AddNode<FsmDownloadPackageOver>();
    _machine->AddNode<FsmClearPackageCache>();
    _machine->AddNode<FsmUpdaterDone>();

    _machine->SetBlackboardValue("PackageName", packageName);
    _machine->SetBlackboardValue("PlayMode", playMode);
    _machine->SetBlackboardValue("BuildPipeline", buildPipelineName);
    _machine->SetBlackboardValue("CanEnterGame", false);
}

// The machine goes first: its states stop their tasks before the subscriptions disappear.
PatchOperation::~PatchOperation() { _machine.reset(); }

void PatchOperation::OnStart() {
    _steps = ESteps::Update;
    const std::int64_t playMode = _machine->GetBlackboardValue("PlayMode").AsInt().value_or(0);
    // A missing mode reads as 0 and, like 1, starts directly at package initialisation.
    if (playMode == 2 || playMode == 3) {
        _machine->Run<FsmGetRemoteConfig>();
    } else {
        _machine->Run<FsmInitializePackage>();
    }
}

void PatchOperation::OnUpdate() {
    if (_steps != ESteps::Update) return;
    _machine->Update();
    // FsmUpdaterDone sets this flag from its own task, so the operation has to look for it on each
    // update.
    if (_machine->GetBlackboardValue("CanEnterGame").AsBool().value_or(false)) {
        // The listeners go before Finish, so a late confirmation cannot restart a completed flow.
        _eventGroup->RemoveAllListener();
        _steps = ESteps::Done;
        Finish(EOperationStatus::Succeed);
    }
}

void PatchOperation::OnHandleEventMessage(const IEventMessage& message) {
    // Each user event and the state it sends the machine to.
    using Change = bool (StateMachine::*)();
    static const std::pair<std::type_index, Change> kNextState[] = {
        {typeid(UserTryGetRemoteConfig), &StateMachine::ChangeState<FsmGetRemoteConfig>},
        {typeid(UserTryInitialize), &StateMachine::ChangeState<FsmInitializePackage>},
        {typeid(UserTryUpdatePackageVersion), &StateMachine::ChangeState<FsmUpdatePackageVersion>},
        {typeid(UserTryUpdatePatchManifest), &StateMachine::ChangeState<FsmUpdatePackageManifest>},
        {typeid(UserTryDownloadWebFiles), &StateMachine::ChangeState<FsmCreatePackageDownloader>},
        {typeid(UserBeginDownloadWebFiles), &StateMachine::ChangeState<FsmDownloadPackageFiles>},
    };
    // typeid on the reference yields the dynamic type and the match is exact, so a class derived
    // from a listed event would not be found.
    const std::type_index type(typeid(message));
    for (const auto& [event, change] : kNextState) {
        if (event != type) continue;
        // The offer is taken only after the event is found in the table, so an unknown message
        // uses up no pending offer.
        if (!TakeOffer(typeid(message))) {
            Log::WarningF("update flow: {0} ignored (the flow is in {1} and did not offer it)",
                          MessageName(message), _machine->CurrentNode());
            return;
        }
        (_machine.get()->*change)();
        return;
    }
    throw std::logic_error(Format("{0}", MessageName(message)));
}

}  // namespace tessary
