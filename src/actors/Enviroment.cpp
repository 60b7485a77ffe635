/*
 * Blends the global fog and ambient light towards a chosen preset. SetTrigger copies the preset
 * into target fields and restarts the clock; Update then compares those fields with RenderSettings
 * each frame and writes what differs. Start selects preset 0, so the list's first entry is the
 * initial look.
 */
#include "actors/Enviroment.h"

#include <algorithm>

#include "platform/reflect/ClassBuilder.h"
#include "platform/time/Time.h"

namespace tessary {

void Enviroment::SetTrigger(int index) {
    // A bad index or an empty entry leaves the current targets and their blend untouched.
    if (index < 0 || index >= static_cast<int>(renderDataList.size())) return;
    const RenderData* preset = renderDataList[static_cast<std::size_t>(index)].get();
    if (!preset) return;
    transtime = 0.0f;
    fogColor = preset->fogColor;
    fogMode = preset->fogMode;
    fogDensity = preset->fogDensity;
    startDistance = preset->startDistance;
    endDistance = preset->endDistance;
    ambientLight = preset->ambientLight;
}

void Enviroment::Start() {
    instance_ = this;
    SetTrigger(0);
}

void Enviroment::OnDestroy() {
    // A newer instance may have taken over the slot, and it must not be cleared by the older one's
    // end.
    if (instance_.TryGet() == this) instance_.Reset();
}

void Enviroment::Update() {
    // With fog off the clock stands still too, and the ambient light is not updated; the blend
    // resumes when fog returns.
    if (!RenderSettings::fog()) return;
    transtime += static_cast<float>(Time::deltaTime());
    // The share of the way done: reaches 1 once `smoothtime` seconds have passed since SetTrigger.
    const float t = smoothtime > 0.0f ? std::min(1.0f, transtime / smoothtime) : 1.0f;
    // The blend starts from the current colour, not from the one at SetTrigger, so it runs ahead
    // of linear: with smoothtime 1 and steps of 0.1, the way done is 0.1, then 0.1 + 0.9 * 0.2 =
    // 0.28. At t = 1 the target is met.
    if (!(RenderSettings::fogColor() == fogColor))
        RenderSettings::SetFogColor(Color::Lerp(RenderSettings::fogColor(), fogColor, t));
    // Mode, density and distances are not blended; they switch on the first update after
    // SetTrigger.
    if (RenderSettings::fogMode() != fogMode) RenderSettings::SetFogMode(fogMode);
    if (RenderSettings::fogDensity() != fogDensity) RenderSettings::SetFogDensity(fogDensity);
    if (RenderSettings::fogStartDistance() != startDistance) RenderSettings::SetFogStartDistance(startDistance);
    if (RenderSettings::fogEndDistance() != endDistance) RenderSettings::SetFogEndDistance(endDistance);
    if (!(RenderSettings::ambientLight() == ambientLight))
        RenderSettings::SetAmbientLight(Color::Lerp(RenderSettings::ambientLight(), ambientLight, t));
}

void RenderData::Reflect(ClassBuilder<RenderData>& c) {
    c.Doc("A fog and ambient-light preset.");
    c.Constructor<>();
    c.Field("isFog", &RenderData::isFog);
    c.Field("fogColor", &RenderData::fogColor);
    c.Field("fogMode", &RenderData::fogMode);
    c.Field("startDistance", &RenderData::startDistance);
    c.Field("endDistance", &RenderData::endDistance);
    c.Field("fogDensity", &RenderData::fogDensity);
    c.Field("ambientLight", &RenderData::ambientLight);
}

void Enviroment::Reflect(ClassBuilder<Enviroment>& c) {
    c.Doc("Fog and ambient-light presets, switched smoothly by SetTrigger.");
    c.StaticMethod("GetInstance", &Enviroment::GetInstance);
    c.Field("smoothtime", &Enviroment::smoothtime).Doc("seconds to reach a new preset's colours");
    c.Field("renderDataList", &Enviroment::renderDataList).Usage(kUsageDefault);
    // Only a getter is given here; the plus sign turns the lambda into a plain function pointer.
    c.Property("transtime", +[](const Enviroment& e) { return e.transtime; });
    c.Method("SetTrigger", &Enviroment::SetTrigger).Args({"index"});
    c.StaticMethod("EnableFog", &Enviroment::EnableFog).Args({"enable"});
}

}  // namespace tessary
