/*
 * Writes a canvas group's alpha from the current step of a shared step list. Enabling finds the
 * group and loads the first step; each physics step writes the alpha, advances the time and loads
 * the next step when the duration is reached. The alpha is set outright, so steps do not add up
 * and values written by other code are replaced.
 */
#include "ui/effects/Formating2.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/effects/FloatingText.h"

namespace tessary {

void Formating2::OnEnable() {
    if (!floatcfg) return;
    // A node without a canvas group still runs through its steps; only the alpha write is skipped.
    CanvasGroup* group = sceneObject()->GetComponent<CanvasGroup>();
    _canvasGroup = group ? Handle<CanvasGroup>(group) : Handle<CanvasGroup>();
    StartStep();
}

void Formating2::StartStep() {
    const FloatingText* cfg = floatcfg.TryGet();
    // When the list is used up the last step stays loaded, and its curve is read with u beyond 1
    // from then on.
    if (!cfg || index < 0 || index >= static_cast<int>(cfg->floatitems.size())) return;
    const FloatingItem& item = cfg->floatitems[static_cast<std::size_t>(index)];
    timer = 0.0f;
    timeBase = 0.0f;
    alphaCurve = item.AlphaTransCurve;
    speed = item.duration > 0.0f ? 1.0f / item.duration : 0.0f;
    duration = item.duration;
    alphaDirection = item.Alphadirection;
    ++index;
}

void Formating2::FixedUpdate() {
    if (index == 0 || !floatcfg) return;  // no step has started
    if (CanvasGroup* group = _canvasGroup.TryGet()) {
        // With w = -1, a curve value of 0.25 gives an alpha of 0.75. Disabling does not restore
        // the alpha, so the last value written here remains.
        group->SetAlpha(alphaCurve.Evaluate(StepProgress(speed, timeBase, timer, duration)) * alphaDirection.w + 1.0f);
    }
    timeBase += static_cast<float>(Time::fixedDeltaTime());
    if (duration <= timeBase) StartStep();
}

void Formating2::Reflect(ClassBuilder<Formating2>& c) {
    c.Doc("Drives its canvas group's alpha through the steps of a FloatingText (physics steps).");
    c.Field("floatcfg", &Formating2::floatcfg).Doc("the step list; none leaves the alpha alone");
    c.Field("index", &Formating2::index, kUsageScript).Doc("the next step to start");
    c.Field("_canvasGroup", &Formating2::_canvasGroup, kUsageScript);
    c.Field("timer", &Formating2::timer, kUsageScript);
    c.Field("timeBase", &Formating2::timeBase, kUsageScript);
    c.Field("speed", &Formating2::speed, kUsageScript);
    c.Field("duration", &Formating2::duration, kUsageScript);
    c.Field("alphaDirection", &Formating2::alphaDirection, kUsageScript);
}

}  // namespace tessary
