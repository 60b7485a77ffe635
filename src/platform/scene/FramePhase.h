#pragma once
// The ten phases of a frame, in order (World::RunFrame). Phases without built-in work exist so that
// other modules (UI events, physics, tweens, canvases, cameras) plug in with World::AddPhaseHandler
// without the scene depending on them.
//
//  1 Input        injected input applied                      then: UI event processing
//  2 FixedStep    per due fixed step: FixedUpdate             then: physics triggers (per step)
//  3 Update       Start of pending behaviours, then Update
//  4 Tasks        resumable tasks, then timed invocations
//  5 Tweens       -                                           tweens
//  6 LateUpdate   LateUpdate                                  (scroll inertia etc.)
//  7 CanvasUpdate -                                           layout pass, graphic rebuild
//  8 Render       -                                           cameras: pre-render, effects, post-render
//  9 EndOfFrame   EndOfFrame waits
// 10 Destroy      deferred destroys that are due
#include <string_view>

namespace tessary {

enum class FramePhase : int {
    None = 0,
    Input = 1,
    FixedStep = 2,
    Update = 3,
    Tasks = 4,
    Tweens = 5,
    LateUpdate = 6,
    CanvasUpdate = 7,
    Render = 8,
    EndOfFrame = 9,
    Destroy = 10,
};

inline constexpr int kFramePhaseCount = 10;

constexpr std::string_view FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::None:
            return "None";
        case FramePhase::Input:
            return "Input";
        case FramePhase::FixedStep:
            return "FixedStep";
        case FramePhase::Update:
            return "Update";
        case FramePhase::Tasks:
            return "Tasks";
        case FramePhase::Tweens:
            return "Tweens";
        case FramePhase::LateUpdate:
            return "LateUpdate";
        case FramePhase::CanvasUpdate:
            return "CanvasUpdate";
        case FramePhase::Render:
            return "Render";
        case FramePhase::EndOfFrame:
            return "EndOfFrame";
        case FramePhase::Destroy:
            return "Destroy";
    }
    return "None";
}

}  // namespace tessary
