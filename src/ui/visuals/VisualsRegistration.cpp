/*
 * Registers the visual components with the scene system in a single pass that runs once per
 * process. The platform's UI, animation and effect groups go first, followed by the components
 * that build on them.
 */
#include "ui/visuals/VisualsRegistration.h"

#include "platform/anim/AnimRegistration.h"
#include "platform/fx/FxRegistration.h"
#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"
#include "ui/visuals/AdaptComponents.h"
#include "ui/visuals/ColorBlend.h"
#include "ui/visuals/EffectShow.h"
#include "ui/visuals/GuideMaskController.h"
#include "ui/visuals/PlayUIAnimation.h"
#include "ui/visuals/SpriteSequences.h"
#include "ui/visuals/TransTween.h"
#include "ui/visuals/UIDrawnMeshes.h"

namespace tessary {

void RegisterVisualsTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call made from within one of the registrations returns at
    // once instead of recursing.
    registered = true;
    RegisterUIClasses();
    RegisterAnimTypes();
    RegisterFxTypes();
    RegisterComponent<ImageBanner>();
    RegisterComponent<UguiSequenceFrame>();
    RegisterComponent<ChangeSprite>();
    RegisterComponent<AlphaUITrans>();
    RegisterComponent<AlphaTrans>();
    RegisterComponent<PlayUIAnimation>();
    // Ties the clip-event handler to the component's type; without it, events planted by AddEvent
    // would have no handler from this class.
    PlayUIAnimation::RegisterEventReceiver();
    RegisterComponent<GuideMaskController>();
    RegisterComponent<SuperUIMesh>();
    RegisterComponent<SuperUIParticle>();
    RegisterComponent<EffectAdaptUI>();
    RegisterComponent<TransTween>();
    RegisterComponent<EffectShow>();
    RegisterComponent<AdaptSprite>();
    RegisterComponent<ignoreTimeScale>();
    RegisterComponent<UISetting>();
}

}  // namespace tessary
