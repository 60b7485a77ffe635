/*
 * Four small components that adjust their node once at a lifecycle event and do no work per frame.
 * Two fit sizes, one to a UI rectangle and one to the screen's proportions; the other two set up
 * particle timing and the input components a UI node needs. They share no state.
 */
#include "ui/visuals/AdaptComponents.h"

#include "platform/app/Application.h"
#include "platform/events/EventSystem.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/GraphicRaycaster.h"

namespace tessary {

// The rectangle's height drives the z scale, as the effect lies flat in the x-z plane. A 200 x 100
// rectangle with factors of 0.01 gives (2, 1, 1). A rectangle resized later is only followed at
// the next enable.
void EffectAdaptUI::OnEnable() {
    const RectTransform* rect = _rect.TryGet();
    if (!rect) {
        Log::Error(sceneObject()->name() + " rect is null");
        return;
    }
    const Rect r = rect->rect();
    transform()->SetLocalScale({r.width * _3dToUISize.x, 1.0f, r.height * _3dToUISize.y});
}

void AdaptSprite::Adapt() {
    SpriteRenderer* r = sceneObject()->GetComponent<SpriteRenderer>();
    render = Handle<SpriteRenderer>(r);
    if (!r) return;
    defaltsize = r->size();
    const Screen& screen = Application::Current().screen();
    // Each of these values ends up in a divisor below, so a zero would give an infinite or
    // undefined height; the sprite then keeps its size.
    if (screen.width() <= 0 || defaultwidth <= 0.0f || defaultheight <= 0.0f) return;
    const float screenRatio = static_cast<float>(screen.height()) / static_cast<float>(screen.width());
    const float designRatio = defaultheight / defaultwidth;
    // Width stays and only height changes. A 1080 x 2400 screen has ratio 2.222 against the
    // design's 1.779, so a height of 10 becomes about 12.5.
    r->SetSize({defaltsize.x, screenRatio / designRatio * defaltsize.y});
}

// Static, so scripts can apply it to a node without this component. Particle systems added below
// the node afterwards are not affected.
void ignoreTimeScale::Ignore(SceneObject* node) {
    if (!node) return;
    for (ParticleSystem* ps : node->GetComponentsInChildren<ParticleSystem>(true)) ps->useUnscaledTime = true;
}

void UISetting::Start() {
    SceneObject* o = sceneObject();
    // Each component is looked for first, so one placed by the content author is kept with its
    // settings and not doubled.
    if (!o->GetComponent<GraphicRaycaster>()) o->AddComponent<GraphicRaycaster>();
    if (!o->GetComponent<EventSystem>()) o->AddComponent<EventSystem>();
    if (!o->GetComponent<StandaloneInputModule>()) o->AddComponent<StandaloneInputModule>();
}

void EffectAdaptUI::Reflect(ClassBuilder<EffectAdaptUI>& c) {
    c.Doc("Scales a flat effect to the size of a UI rectangle when enabled.");
    c.Field("_rect", &EffectAdaptUI::_rect).Doc("the rectangle to fit");
    c.Field("_3dToUISize", &EffectAdaptUI::_3dToUISize).Doc("effect units per canvas unit, per axis");
}

void AdaptSprite::Reflect(ClassBuilder<AdaptSprite>& c) {
    c.Doc("Stretches a background picture designed for a 750 x 1334 screen to the screen's proportions.");
    c.Field("defaultwidth", &AdaptSprite::defaultwidth);
    c.Field("defaultheight", &AdaptSprite::defaultheight);
    c.Field("defaltsize", &AdaptSprite::defaltsize, kUsageScript).Doc("the renderer's size as authored");
}

void ignoreTimeScale::Reflect(ClassBuilder<ignoreTimeScale>& c) {
    c.Doc("Makes every particle system on its node and below run in real time.");
    c.StaticMethod("Ignore", &ignoreTimeScale::Ignore).Args({"node"});
}

void UISetting::Reflect(ClassBuilder<UISetting>& c) {
    c.Doc("Adds a graphic ray caster, an event system and a standalone input module to its node.");
}

}  // namespace tessary
