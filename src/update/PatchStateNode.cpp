/*
 * Gives each state at most one running coroutine and a route to the operation for its retry
 * offers. StartTask ends the previous task first, and StopTask ends it on the same host that
 * started it.
 */
#include "update/PatchStateNode.h"

#include "platform/log/Log.h"
#include "platform/scene/PersistentTaskHost.h"
#include "update/UserEventOffer.h"

namespace tessary {

PatchStateNode::~PatchStateNode() { StopTask(); }

void PatchStateNode::StartTask(Task task) {
    StopTask();
    Behaviour* host = PersistentTaskHost::Get();
    if (!host) {
        Log::Error("update flow: no task host and no current world; the state cannot run");
        return;
    }
    host_ = Handle<Behaviour>(host);
    task_ = host->StartCoroutine(std::move(task));
}

void PatchStateNode::StopTask() {
    if (!task_) return;
    // The host may have been destroyed meanwhile; then only the stored task handle is cleared.
    if (Behaviour* host = host_.TryGet()) host->StopCoroutine(task_);
    task_ = {};
}

std::string PatchStateNode::Text(std::string_view key) const {
    return _machine->GetBlackboardValue(key).AsString().value_or(std::string());
}

UserEventOffer* PatchStateNode::Operation() const { return _machine->Owner<UserEventOffer>(); }

void PatchStateNode::Offer(const std::type_info& userEvent) const {
    // Without an operation the offer is dropped silently.
    if (UserEventOffer* operation = Operation()) operation->OfferRetry(userEvent);
}

}  // namespace tessary
