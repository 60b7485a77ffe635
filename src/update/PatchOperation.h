#pragma once
// PatchOperation: the start-up content update, run as a long-running operation of the package
// service. It drives a state machine of nine states and succeeds once the last one has set
// "CanEnterGame":
//
//   [FsmGetRemoteConfig] ─► FsmInitializePackage ─► FsmUpdatePackageVersion ─► FsmUpdatePackageManifest
//        (modes 2, 3)              │ no update needed                                   │
//                                  ▼                                                   ▼
//                           FsmUpdaterDone ◄── FsmClearPackageCache ◄── FsmDownloadPackageOver
//                                  ▲                                          ▲
//                                  └── nothing to download ── FsmCreatePackageDownloader ─►
//                                  FsmDownloadPackageFiles
//
// A failing state sends its patch event and waits; the update window answers with a user event, which
// sends the machine back into the failed state (or on into the download). The operation accepts only
// the user event that the latest failure (or the download offer) asked for, once: any other is logged
// and ignored, so two message boxes confirmed one after the other cannot start two downloaders.
//
// Main thread only; created once per start of the client.
#include <memory>
#include <string>

#include "platform/assetpkg/AsyncOperation.h"
#include "platform/fsm/EventGroup.h"
#include "platform/fsm/StateMachine.h"
#include "update/UserEventOffer.h"

namespace tessary {

class IEventMessage;

class PatchOperation : public GameAsyncOperation, public UserEventOffer {
public:
    enum class ESteps { None = 0, Update = 1, Done = 2 };

    PatchOperation(const std::string& packageName, const std::string& buildPipelineName, int playMode);
    ~PatchOperation() override;

    ESteps Steps() const { return _steps; }
    StateMachine& Machine() { return *_machine; }

    // The user-event handler: moves the machine to the state the event names. A message of a class
    // that is no user event raises std::logic_error with the class name.
    void OnHandleEventMessage(const IEventMessage& message);

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override {}

private:
    std::unique_ptr<EventGroup> _eventGroup;
    std::unique_ptr<StateMachine> _machine;
    ESteps _steps = ESteps::None;
};

}  // namespace tessary
