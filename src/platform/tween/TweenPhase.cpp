/*
 * Registers tween-phase handlers that pass a world's scaled and unscaled frame deltas to a
 * manager's Update.
 */
#include "platform/tween/TweenPhase.h"

#include "platform/tween/Tweens.h"

namespace tessary {

PhaseHandlerId AttachTweens(World& world, TweenManager& manager) {
    return world.AddPhaseHandler(FramePhase::Tweens, [&manager](World& w) {
        manager.Update(w.time().frameDeltaTime(), w.time().unscaledDeltaTime());
    });
}

PhaseHandlerId AttachTweens(World& world) {
    // Looks the manager up on each frame, so a later SetManager takes effect without attaching
    // again.
    return world.AddPhaseHandler(FramePhase::Tweens, [](World& w) {
        Tweens::Manager().Update(w.time().frameDeltaTime(), w.time().unscaledDeltaTime());
    });
}

}  // namespace tessary
