#include "PatchWindowPresenter.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "update/PatchWindow.h"

namespace tessary::client {

void PatchWindowPresenter::Update(World& world) {
    PatchWindow* window = Current(world);
    if (!window) return;
    line_.Update(window->TipsText(), window->Progress(), ProgressLine::Clock::now());
    ObserveMessages(*window);
}

bool PatchWindowPresenter::ConfirmOldest(World& world) {
    PatchWindow* window = Current(world);
    if (!window) return false;
    // The box ConfirmOldestMessage presses. The press hides it and its action may show it again at
    // once, with the same text; it is marked hidden first so that such a showing is reported too.
    // The log line comes first, so it reads before whatever the action shows.
    const auto& boxes = window->MessageBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i] && boxes[i]->ActiveSelf()) {
            Log::InfoF("tessary-client: confirmed the message \"{0}\"", boxes[i]->Content());
            shown_.Observe(i, false, {});
            break;
        }
    }
    if (!window->ConfirmOldestMessage()) return false;
    if (PatchWindow* same = Current(world)) ObserveMessages(*same);
    return true;
}

void PatchWindowPresenter::Finish() {
    if (presenting_) line_.Finish();
    presenting_ = false;
    window_.Reset();
    shown_.Reset();
}

PatchWindow* PatchWindowPresenter::Current(World& world) {
    // A hidden window, or one whose destruction is under way, counts as gone.
    const auto shown = [](PatchWindow* window) {
        return window && !window->IsPendingDestroy() && window->sceneObject() &&
               !window->sceneObject()->IsPendingDestroy() && window->sceneObject()->activeInHierarchy();
    };
    if (presenting_) {
        PatchWindow* window = window_.TryGet();
        if (shown(window)) return window;
        Finish();
    }
    PatchWindow* window = world.FindObjectOfType<PatchWindow>();
    if (!shown(window)) return nullptr;
    window_ = window;
    presenting_ = true;
    return window;
}

void PatchWindowPresenter::ObserveMessages(const PatchWindow& window) {
    const auto& boxes = window.MessageBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PatchWindow::MessageBox* box = boxes[i].get();
        const bool visible = box && box->ActiveSelf();
        if (shown_.Observe(i, visible, visible ? box->Content() : std::string_view()))
            line_.Message(box->Content());
    }
}

}  // namespace tessary::client
