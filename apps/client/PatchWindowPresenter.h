#pragma once
// PatchWindowPresenter: the headless face of the update window. After each frame it reads the world's
// PatchWindow (if one is active) and shows its status line and bar fill through a ProgressLine, and
// each new showing of a message box as "[message] <text>"; when the window goes away the line is
// finished. It also presses the window's confirm buttons for --auto-confirm and "confirm" events.
#include "MessageShowings.h"
#include "ProgressLine.h"
#include "platform/scene/Handle.h"

namespace tessary {
class PatchWindow;
class World;
}  // namespace tessary

namespace tessary::client {

class PatchWindowPresenter {
public:
    explicit PatchWindowPresenter(ProgressLine& line) : line_(line) {}

    // Once per frame, after it ran.
    void Update(World& world);
    // Presses the confirm button of the window's oldest visible message box and logs its text
    // ("tessary-client: confirmed the message \"<text>\""); false when no window or no visible box
    // is there. `unattended` presses (--auto-confirm, every frame) only press in a window Update has
    // already found.
    bool ConfirmOldest(World& world, bool unattended = false);
    // The end of the run: finishes the line of a window still open.
    void Finish();

private:
    // While no window is shown, the world is searched for one only every kSearchInterval frames: the
    // search visits every object, and for most of a run there is no window at all.
    static constexpr int kSearchInterval = 10;

    // The window presented so far while it stays shown, else the world's first active one (searched
    // for when `search`); the line of a window that went away is finished.
    PatchWindow* Current(World& world, bool search = true);
    void ObserveMessages(const PatchWindow& window);

    ProgressLine& line_;
    MessageShowings shown_;
    Handle<PatchWindow> window_;
    bool presenting_ = false;
    int idleFrames_ = 0;
};

}  // namespace tessary::client
