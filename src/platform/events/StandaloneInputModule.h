#pragma once
// StandaloneInputModule: touches, the mouse and the keyboard of the world's input.
//
// Each frame (Process):
//   1. update-selected to the selected object;
//   2. every touch (pointer id = finger id), or - in frames without touches - the mouse: the left
//      button's pointer (id -1) gets press, move (enter/exit, even with no button held) and drag;
//      the right (-2) and middle (-3) buttons press and drag; a scroll delta goes to the scroll
//      handler (self or ancestor) of the object under the pointer;
//   3. when the event system sends navigation events and nothing used the update-selected event:
//      a move event for the arrow keys (on the press, then repeating while held; none for opposite
//      keys together), unless used, then submit (submitKey or alternateSubmitKey) and cancel
//      (cancelKey) to the selected object.
// The mouse counts as present once it was used (moved away from the origin, a button, a scroll)
// since the module was enabled, or when forced with SetMousePresent; so a touch-only session has no
// phantom mouse pointer at (0, 0).
#include "platform/events/PointerInputModule.h"
#include "platform/input/KeyCode.h"

namespace tessary {

class StandaloneInputModule : public PointerInputModule {
    TESSARY_COMPONENT(StandaloneInputModule, PointerInputModule)

public:
    void Process() override;
    void UpdateModule() override;
    void ActivateModule() override;

    KeyCode submitKey = KeyCode::Return;
    KeyCode alternateSubmitKey = KeyCode::KeypadEnter;
    KeyCode cancelKey = KeyCode::Escape;
    // A held arrow key repeats its move after repeatDelay seconds, then inputActionsPerSecond times a
    // second (unscaled time).
    double repeatDelay = 0.5;
    double inputActionsPerSecond = 10.0;

    bool mousePresent() const { return mousePresent_; }
    void SetMousePresent(bool present) { mousePresent_ = present; }

protected:
    void OnEnable() override;

    bool ProcessTouchEvents();
    void ProcessMouseEvent();
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();

private:
    bool mousePresent_ = false;
    double nextMoveTime_ = 0.0;
    int consecutiveMoves_ = 0;
};

}  // namespace tessary
