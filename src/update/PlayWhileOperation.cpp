/*
 * Runs a content download as an asynchronous operation by driving a state machine that shares data
 * through its blackboard. OnStart enters the download state, and OnUpdate ticks the machine until
 * CanEnterGame reads true, which ends the operation as succeeded. User events come in through the
 * event group and count only in the Update step and only when a state offered them. Success, a
 * retry after a failed file and Stop all finish through End.
 */
#include "update/PlayWhileOperation.h"

#include "boot/ApplicationConst.h"
#include "platform/assetpkg/ResourceDownloaderOperation.h"
#include "platform/log/Log.h"
#include "update/PatchStates.h"
#include "update/UserEventDefine.h"

namespace tessary {

using namespace UserEventDefine;

PlayWhileOperation::PlayWhileOperation(std::shared_ptr<ResourceDownloaderOperation> downloader)
    : _eventGroup(std::make_unique<EventGroup>()),
      _machine(std::make_unique<StateMachine>(static_cast<UserEventOffer*>(this))),
      downloader_(std::move(downloader)) {
    const auto handler = [this](const IEventMessage& message) { OnHandleEventMessage(message); };
    _eventGroup->AddListener<UserBeginDownloadWebFiles>(handler);
    _eventGroup->AddListener<UserTryDownloadWebFiles>(handler);

    _machine->AddNode<FsmDownloadPackageFiles>();
    _machine->AddNode<FsmDownloadPackageOver>();
    _machine->AddNode<FsmClearPackageCache>();
    _machine->AddNode<FsmUpdaterDone>();

    // Filled before OnStart enters the first state, so the values are there from its first step; a
    // null downloader gives an empty package name.
    _machine->SetBlackboardValue("LocalAppVersion", ApplicationConst::AppVer());
    _machine->SetBlackboardValue("LocalPackageVersion", ApplicationConst::ResVer());
    _machine->SetBlackboardValue("Downloader", downloader_);
    _machine->SetBlackboardValue("PackageName", downloader_ ? downloader_->PackageName() : std::string());
    _machine->SetBlackboardValue("CanEnterGame", false);
}

// The machine goes first: its states stop their tasks (and the download) before anything else.
PlayWhileOperation::~PlayWhileOperation() { _machine.reset(); }

void PlayWhileOperation::OnStart() {
    _steps = ESteps::Update;
    _machine->Run<FsmDownloadPackageFiles>();
}

void PlayWhileOperation::OnUpdate() {
    // Stop leaves the step at Done and _machine null, so this check has to come before the machine
    // is touched.
    if (_steps != ESteps::Update) return;
    _machine->Update();
    // A value that does not read as a bool counts as not finished yet.
    if (_machine->GetBlackboardValue("CanEnterGame").AsBool().value_or(false)) {
        End(EOperationStatus::Succeed, {});
    }
}

void PlayWhileOperation::Stop() {
    if (_steps == ESteps::Done) return;
    End(EOperationStatus::Failed, "stopped");
    _machine.reset();
    if (downloader_ && !downloader_->IsDone()) downloader_->CancelDownload();
}

void PlayWhileOperation::End(EOperationStatus status, std::string error) {
    _eventGroup->RemoveAllListener();
    // Done is set before Finish, so a Stop reached from there returns at once.
    _steps = ESteps::Done;
    Finish(status, std::move(error));
}

void PlayWhileOperation::OnHandleEventMessage(const IEventMessage& message) {
    if (_steps != ESteps::Update) return;
    // TakeOffer uses the offer up, so a second identical confirm is only logged; an event that was
    // not offered leaves the pending offer in place.
    if (!TakeOffer(typeid(message))) {
        Log::WarningF("foreground download: {0} ignored (it is in {1} and did not offer it)",
                      MessageName(message), _machine->CurrentNode());
        return;
    }
    if (typeid(message) == typeid(UserBeginDownloadWebFiles)) {
        _machine->ChangeState<FsmDownloadPackageFiles>();
        return;
    }
    // The window's retry after a failed file: the caller starts again with a new downloader.
    End(EOperationStatus::Failed, downloader_ ? downloader_->Error() : std::string("no downloader"));
}

}  // namespace tessary
