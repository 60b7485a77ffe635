#pragma once
// Plugs a tween manager into a world's frame: step 5 (FramePhase::Tweens), after the resumable
// tasks and before the late callbacks. Each frame the manager advances by the frame's scaled
// delta (time scale and maximum delta applied) and, for tweens on unscaled time, by the frame's
// unscaled delta.
//
// Attach each manager to one world only; two worlds driving one manager would run it twice.
#include "platform/scene/World.h"
#include "platform/tween/TweenManager.h"

namespace tessary {

// `manager` must outlive the world or be detached with World::RemovePhaseHandler.
PhaseHandlerId AttachTweens(World& world, TweenManager& manager);
// Runs Tweens::Manager() as it is at each frame (the process-wide manager unless one is installed).
PhaseHandlerId AttachTweens(World& world);

}  // namespace tessary
