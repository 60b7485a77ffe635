#pragma once
// PatchWindowPresenter: the headless face of the update window. The window tells it of every status
// line as it is set, and after each frame it reads the bar fill; both go to a ProgressLine, and each
// new showing of a message box is printed as "[message] <text>"; when the window goes away the line
// is finished. It also presses the window's confirm buttons for --auto-confirm and "confirm" events.
#include "MessageShowings.h"
#include "ProgressLine.h"
#include "platform/scene/Handle.h"

namespace tessary {
class PatchWindow;
}  // namespace tessary

namespace tessary::client {

class PatchWindowPresenter {
public:
    // Listens to every update window of the process while it lives.
    explicit PatchWindowPresenter(ProgressLine& line);
    ~PatchWindowPresenter();
    PatchWindowPresenter(const PatchWindowPresenter&) = delete;
    PatchWindowPresenter& operator=(const PatchWindowPresenter&) = delete;

    // Once per frame, after it ran.
    void Update();
    // Presses the confirm button of the window's oldest visible message box and logs its text
    // ("tessary-client: confirmed the message \"<text>\""); false when no window or no visible box
    // is there.
    bool ConfirmOldest();
    // The end of the run: finishes the line of a window still open.
    void Finish();

private:
    // A status line was set on `window`: it becomes the window presented.
    void OnStatus(PatchWindow& window);
    // The window presented while it stays shown; the line of a window that went away is finished.
    PatchWindow* Current();
    void ObserveMessages(const PatchWindow& window);

    ProgressLine& line_;
    MessageShowings shown_;
    Handle<PatchWindow> window_;
    bool presenting_ = false;
};

}  // namespace tessary::client
