#include "PatchWindowPresenter.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "update/PatchWindow.h"

namespace tessary::client {
namespace {

// A hidden window, or one whose destruction is under way, counts as gone.
bool Shown(const PatchWindow* window) {
    return window && !window->IsPendingDestroy() && window->sceneObject() &&
           !window->sceneObject()->IsPendingDestroy() && window->sceneObject()->activeInHierarchy();
}

}  // namespace

PatchWindowPresenter::PatchWindowPresenter(ProgressLine& line) : line_(line) {
    PatchWindow::SetStatusListener([this](PatchWindow& window) { OnStatus(window); });
}

PatchWindowPresenter::~PatchWindowPresenter() { PatchWindow::SetStatusListener({}); }

void PatchWindowPresenter::OnStatus(PatchWindow& window) {
    if (window_.TryGet() != &window) {
        if (presenting_) Finish();
        window_ = &window;
        presenting_ = true;
    }
    line_.Update(window.TipsText(), window.Progress(), ProgressLine::Clock::now());
}

void PatchWindowPresenter::Update() {
    PatchWindow* window = Current();
    if (!window) return;
    line_.Update(window->TipsText(), window->Progress(), ProgressLine::Clock::now());
    ObserveMessages(*window);
}

bool PatchWindowPresenter::ConfirmOldest() {
    PatchWindow* window = Current();
    if (!window) return false;
    // The box ConfirmOldestMessage presses, and its text before the press changes it.
    const auto& boxes = window->MessageBoxes();
    std::size_t pressedBox = boxes.size();
    std::string text;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i] && boxes[i]->ActiveSelf()) {
            pressedBox = i;
            text = boxes[i]->Content();
            break;
        }
    }
    // False too while the button's click debounce refuses the press.
    if (pressedBox == boxes.size() || !window->ConfirmOldestMessage()) return false;
    Log::InfoF("tessary-client: confirmed the message \"{0}\"", text);
    // The press hid the box and its action may have shown it again at once, with the same text: it is
    // marked hidden so that such a showing is reported too.
    shown_.Observe(pressedBox, false, {});
    if (PatchWindow* same = Current()) ObserveMessages(*same);
    return true;
}

void PatchWindowPresenter::Finish() {
    if (presenting_) line_.Finish();
    presenting_ = false;
    window_.Reset();
    shown_.Reset();
}

PatchWindow* PatchWindowPresenter::Current() {
    if (!presenting_) return nullptr;
    PatchWindow* window = window_.TryGet();
    if (Shown(window)) return window;
    Finish();
    return nullptr;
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
