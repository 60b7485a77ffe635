#include "update/PatchStateNode.h"

#include "boot/CoroutineMono.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "update/PatchOperation.h"

namespace tessary {
namespace {

Behaviour* TaskHost() {
    if (CoroutineMono* host = CoroutineMono::instance.TryGet()) return host;
    World* world = World::Current();
    if (!world) return nullptr;
    // Outside the boot scene (tools, tests): a host of the same kind, kept across scene loads.
    SceneObject* object = world->CreateObject("CoroutineMono");
    object->AddComponent<CoroutineMono>();
    return CoroutineMono::instance.TryGet();
}

}  // namespace

PatchStateNode::~PatchStateNode() { StopTask(); }

void PatchStateNode::StartTask(Task task) {
    StopTask();
    Behaviour* host = TaskHost();
    if (!host) {
        Log::Error("update flow: no task host and no current world; the state cannot run");
        return;
    }
    host_ = Handle<Behaviour>(host);
    task_ = host->StartCoroutine(std::move(task));
}

void PatchStateNode::StopTask() {
    if (!task_) return;
    if (Behaviour* host = host_.TryGet()) host->StopCoroutine(task_);
    task_ = {};
}

std::string PatchStateNode::Text(std::string_view key) const {
    return _machine->GetBlackboardValue(key).AsString().value_or(std::string());
}

PatchOperation* PatchStateNode::Operation() const { return _machine->Owner<PatchOperation>(); }

void PatchStateNode::Offer(const std::type_info& userEvent) const {
    if (PatchOperation* operation = Operation()) operation->OfferRetry(userEvent);
}

}  // namespace tessary
